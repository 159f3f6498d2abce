#pragma once

#include "Shared/core/AppEvents.h"
#include "Shared/core/OwnedControls.h"
#include "Shared/framework/CBitmap.h"
#include "Shared/framework/CPoint.h"
#include "Shared/framework/CString.h"
#include "Shared/framework/CWnd.h"
#include "Shared/outline/TreeNodeArray.h"
#include "app/model/ImportedItem.h"

#include <set>
#include <vector>

class CAppSkin;
class CDataCenter;
class CFxEdit;
class CLanguage;
class CNotesTreeCtl;
class CSButton;
class CSMenu;
class CSScrollBar;
class CStaticImage;
class CStaticText;
class CTreeCtl;
class CTreeFolderNode;
class CTreeNode;
class CUILayout;
class CUILayoutBase;

// The main window's folder view: the children of one folder as a grid of
// cards (a folder card counts its notes and folders, a note card previews
// its text), with a current card, a multi-selection, commands on the
// selection and card resizing by dragging the gaps. A locked folder shows a
// notice panel with buttons instead. Card indexes are 0-based; -1 is none.
// Node pointers are not owned; the cards are rebuilt by Refresh.
class CFolderViewList : public CWnd, public CAppEventSink
{
    DECLARE_DYNAMIC(CFolderViewList)
    DECLARE_MESSAGE_MAP()

public:
    static const UINT kControlId = 0xE901;
    static const int kScrollBarId = 44700;
    // Panel buttons.
    static const int kOpenFolderButton = 44701;
    static const int kChangePasswordButton = 44702;
    static const int kRemovePasswordButton = 44703;
    // Commands.
    static const int kCmdCut = 2020;
    static const int kCmdCopy = 2021;
    static const int kCmdPaste = 2022;
    static const int kCmdDelete = 2024;
    static const int kCmdEmptyRecycleBin = 2026;
    static const int kCmdItemProperties = 2031;
    static const int kCmdOpen = 2450;
    static const int kCmdNewNote = 2481;
    static const int kCmdNewFolder = 2482;
    static const int kCmdExport = 1053;
    static const int kCmdPrint = 1080;
    // Resize states.
    enum ResizeState
    {
        kResizeNone = 0,
        kResizeWidth = 1,
        kResizeHeight = 2,
        kResizeBoth = 3
    };

    // One card: the item, its kind (5 folder, 6 note) and its texts. The
    // size walks the item's whole subtree: it is made when the card is first
    // read (painted), not for every card of the folder.
    struct Card
    {
        CTreeNode* m_pNode = nullptr;
        int m_nKind = 0;
        CString m_strHeader;
        mutable CString m_strSize;
        mutable bool m_bSized = false;
    };

    // Links are not owned. The tree may be null (commands that need it do
    // nothing); the owner layout, when given, gets the panel's cell.
    CFolderViewList(CDataCenter* pDataCenter, CLanguage* pLanguage, CNotesTreeCtl* pTree, CUILayoutBase* pOwnerLayout);
    ~CFolderViewList() override;

    using CWnd::Create;
    BOOL Create(CWnd* pParent);
    BOOL PreTranslateMessage(MSG* pMsg) override;
    bool OnAppEvent(const CAppEvent& event) override;

    // ---- content ----
    // Nothing when the same folder is already shown in the same mode.
    void ShowFolder(CTreeFolderNode* pFolder, int nMode);
    void Refresh(int nMode);
    void Clear();
    // True when the node has a card, which becomes current.
    bool SelectCardOfNode(CTreeNode* pNode);
    CTreeNode* GetCurrentNode() const;
    // The current card's node first (unless also in the set), then the set.
    void GetSelectedNodes(CTreeNodeArray& nodes) const;
    int GetSelectedCount() const;
    // Selects every card (the main window's Select all).
    void SelectAll();
    // Inserts the records after the shown folder's last child.
    void InsertImportedItems(const CImportedItemArray& items);

    // The main window's editor, for pasting the clipboard into a new note;
    // null disables that paste.
    void SetEditor(CFxEdit* pEditor) { m_pEditor = pEditor; }

    // ---- state, for the owner and tests ----
    CTreeFolderNode* GetFolder() const { return m_pFolder; }
    int GetMode() const { return m_nMode; }
    int GetCardCount() const { return static_cast<int>(m_cards.size()); }
    const Card& GetCard(int nIndex) const;
    int GetCurrentCard() const { return m_nCurrentCard; }
    const std::set<int>& GetSelectedSet() const { return m_selectedCards; }
    const CString& GetNoticeText() const { return m_strNotice; }
    bool IsPanelShown() const;
    int GetCardWidth() const { return m_nCardWidth; }
    int GetCardHeight() const { return m_nCardHeight; }
    void SetCardSize(int nWidth, int nHeight);
    int GetColumns() const { return m_nColumns; }
    int GetRowsPerPage() const { return m_nRowsPerPage; }
    const RECT& GetContentRect() const { return m_contentRect; }
    const RECT& GetScrollBarRect() const { return m_scrollBarRect; }
    bool IsScrollBarShown() const;
    int GetScrollPos() const;
    // Client rectangle of a card; right and bottom exclusive.
    RECT GetCardRect(int nIndex) const;
    int CardAt(CPoint point) const;
    // kResizeNone .. kResizeBoth for a client point.
    int ResizeZoneAt(CPoint point) const;
    int GetResizeState() const { return m_nResizeState; }
    // An application event asked for a refresh at the next paint.
    bool IsRefreshPending() const { return m_bNeedsRefresh; }
    CSMenu* GetContextMenu() const { return m_pContextMenu; }
    CWnd* GetPanelButton(int nId) const;
    // The recycle bin as the data model knows it (not by caption).
    bool IsRecycleBin(const CTreeNode* pNode) const;
    // True when a cut may delete the nodes: no default folder among or below them.
    static bool CanCutNodes(CTreeNodeArray& nodes);
    // The folder card text for the counts, from the language's template.
    CString FormatFolderContent(int nNotes, int nFolders) const;
    // The template is read once per process; tests make it read again.
    static void ForgetContentTemplate();
    // Runs a command as a menu or the keyboard would.
    void RunCommand(int nId);
    void ShowContextMenu(CPoint pointClient);
    // The item properties dialog on the current card's item.
    void ShowItemProperties();

    CFolderViewList(const CFolderViewList&) = delete;
    CFolderViewList& operator=(const CFolderViewList&) = delete;

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnSize(UINT nType, int cx, int cy);
    void OnSetFocus(CWnd* pOldWnd);
    void OnKillFocus(CWnd* pNewWnd);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnMouseLeave();
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnRButtonDown(UINT nFlags, CPoint point);
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint point);
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    void OnCaptureChanged(CWnd* pWnd);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnScrollBarScrolled(WPARAM wParam, LPARAM lParam);
    LRESULT OnPopupClosed(WPARAM wParam, LPARAM lParam);

private:
    // Content.
    bool IsLocked() const;
    void BuildCards(std::vector<Card>& cards) const;
    Card MakeCard(CTreeNode* pNode) const;
    void MakeCardSize(const Card& card) const;
    void RefreshContent(int nMode);
    // Layout.
    int Scale() const;
    void RecalcLayout();
    void LayoutPanel();
    void UpdatePanelIcon();
    void EnsureCardVisible(int nIndex);
    int ContentHeightFor(int nColumns) const;
    int ColumnsFor(int nWidth) const;
    // Panel.
    void CreatePanel();
    void ShowPanel(bool bShow);
    // Painting.
    bool LooksActive() const;
    void PaintContent(CDC* pDC);
    void PaintCards(CDC* pDC, bool bActive);
    // Selection.
    void SetCurrentCard(int nIndex, bool bNotify);
    void NotifySelectionChanged();
    void AddRange(int nFrom, int nTo);
    bool IsCardSelected(int nIndex) const;
    void HandleButtonDown(UINT nFlags, CPoint point);
    // Keys.
    bool OnKeyDown(UINT nVirtKey);
    bool MoveByKey(UINT nVirtKey);
    int TargetOfKey(UINT nVirtKey, int nCurrent) const;
    // Resizing.
    void StartResize(int nState, CPoint point);
    void TrackResize(CPoint point);
    // Commands.
    void CopyOrCut(bool bCut);
    void DeleteSelected();
    void Paste();
    void PasteAsNewNote();
    void EmptyRecycleBin();
    void OpenCurrent();
    void NewItem(int nKind);
    void RenameFolder();
    void TogglePanelFolder();
    void PostToTree(int nCommand);
    void PostToMainWindow(int nCommand);
    void CloseContextMenu();
    CTreeCtl* Tree() const;
    void RebuildTree();
    CWnd* GetNotifyWindow() const;

    CDataCenter* m_pDataCenter;
    CLanguage* m_pLanguage;
    CNotesTreeCtl* m_pTree;
    CUILayoutBase* m_pOwnerLayout;
    CFxEdit* m_pEditor = nullptr;
    CAppSkin* m_pSkin;

    CTreeFolderNode* m_pFolder = nullptr;
    int m_nMode = 0;
    std::vector<Card> m_cards;
    int m_nCurrentCard = -1;
    std::set<int> m_selectedCards;
    int m_nCardWidth = 200;
    int m_nCardHeight = 220;
    int m_nColumns = 1;
    int m_nRowsPerPage = 1;
    RECT m_contentRect = {};
    RECT m_scrollBarRect = {};
    SIZE m_cardMinSize = {};
    CString m_strNotice;

    CUILayout* m_pPanel = nullptr;
    CStaticImage* m_pPanelIcon = nullptr;
    CStaticText* m_pPanelText = nullptr;
    CSButton* m_pPanelButtons[3] = {};
    bool m_bPanelShown = false;
    COwnedControls m_owned;

    CSScrollBar* m_pScrollBar;
    CSMenu* m_pContextMenu = nullptr;
    bool m_bHover = false;
    bool m_bNeedsRefresh = false;
    int m_nResizeState = kResizeNone;
    CPoint m_pressPoint;
    int m_nPressWidth = 0;
    int m_nPressHeight = 0;
    int m_nPressScroll = 0;
    int m_nResizeColumns = 1;
    int m_nResizeRows = 1;
    CBitmap m_backBuffer;
};
