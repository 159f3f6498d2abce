#pragma once

#include "Shared/core/AppEvents.h"
#include "Shared/core/RecordId.h"
#include "Shared/framework/CBitmap.h"
#include "Shared/framework/CPoint.h"
#include "Shared/framework/CWnd.h"
#include "Shared/outline/TreeNodeArray.h"

#include <cstdint>
#include <set>
#include <vector>
#include <windows.h>

class CDC;
class CLanguage;
class CSkin;
class CSScrollBar;
class CTreeFolderNode;
class CTreeNode;
class CTreeRenameEdit;

// The skinned outline control: shows a tree of nodes as a flat list of
// displayed rows with a current row, an optional multi-selection (ids), a
// back/forward history of visited ids and two filter modes, and tells its
// owner (else its parent) when the current item changes. Rows are 0-based;
// the current row is -1 or a valid row. Node pointers in rows are valid
// until the next rebuild.
class CTreeCtl : public CWnd, public CAppEventSink
{
    DECLARE_DYNAMIC(CTreeCtl)
    DECLARE_MESSAGE_MAP()

public:
    static const UINT kControlId = 0xE900;
    static const int kScrollBarId = 1;
    // Connector codes of a level cell (see the painting).
    enum Connector
    {
        kStub = 0,
        kStubDown = 1,
        kLineDown = 2,
        kThrough = 3,
        kBranch = 4,
        kLastBranch = 5,
        kNone = 6
    };

    // The root is not owned; the language must be loaded.
    CTreeCtl(CTreeFolderNode* pRoot, bool bShowRoot, CLanguage* pLanguage, bool bUseEditFont);
    ~CTreeCtl() override;

    using CWnd::Create;
    BOOL Create(CWnd* pParent);
    void PreSubclassWindow() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // ---- virtual operations (slot order) ----
    virtual void SetFilterMode(int nMode);
    // Toggles a folder row; see the rows file.
    virtual bool ActivateRow(bool bRedraw, int nRow);
    virtual void OnSelectionChanged(bool bPushHistory, bool bPlaySound);
    virtual void OnFilterModeChanged();
    // True when the key was used.
    virtual bool OnKeyDown(UINT nVirtKey);
    virtual bool OnIconClicked(int nRow, int nIcon, CPoint point, bool bLeftButton);
    virtual bool DeleteSelection(bool bConfirm, bool bWholeItems, bool bContentsOnly);
    virtual bool OnDropFiles(HDROP hDrop, CPoint point);
    virtual bool OnDropFileName(HGLOBAL hGlobal, CPoint point);

    // ---- rows and selection ----
    void RebuildRows(bool bResetCurrentIfLost, bool bEnsureVisible);
    // Forgets every row, the current row and the multi-selection (before the
    // nodes go away); the next rebuild shows the tree again.
    void ClearRows();
    bool SelectNode(CTreeNode* pNode, bool bNotify, bool bRevealHidden);
    bool SelectNodeById(const CRecordId& id, bool bNotify, bool bRevealHidden);
    CTreeNode* GetSelectedNode() const;
    void GetSelectedNodes(CTreeNodeArray& nodes) const;
    int GetSelectedCount() const;
    bool IsNodeSelected(const CTreeNode* pNode) const;
    void ClearMultiSelection();
    int GetFilterMode() const { return m_nFilterMode; }
    int RowOfNode(const CTreeNode* pNode) const;
    int RowOfId(const CRecordId& id) const;
    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    int GetCurrentRow() const { return m_nCurrentRow; }
    CTreeNode* GetRowNode(int nRow) const;
    int GetRowDepth(int nRow) const;
    // Line and highlight code of a row's level (0 .. depth - 1).
    int GetLineCode(int nRow, int nLevel) const;
    int GetHighlightCode(int nRow, int nLevel) const;
    const std::vector<CRecordId>& GetMultiSelection() const { return m_multiSelection; }
    bool IsNeedsRebuild() const { return m_bNeedsRebuild; }

    // ---- history ----
    bool CanGoBack() const;
    bool CanGoForward() const;
    void GoBack();
    void GoForward();
    void ClearHistory();
    void PushHistory();
    const std::vector<CRecordId>& GetHistory() const { return m_history; }
    int GetHistoryCursor() const { return m_nHistoryCursor; }

    // ---- layout and hit testing (client pixels) ----
    void EnsureRowVisible(bool bInvalidate);
    void RecalcLayout();
    int GetRowHeight() const { return m_nRowHeight; }
    const RECT& GetRowsArea() const { return m_rowsArea; }
    const RECT& GetBannerRect() const { return m_bannerRect; }
    int GetScrollPos() const;
    // Top of the row in client pixels.
    int GetRowTop(int nRow) const;
    int RowAtY(int y, bool bClamp) const;
    int LevelAtX(int x) const;
    // Horizontal geometry of a row in client pixels: the base icon's left
    // edge (its right edge when mirrored) and the title rectangle.
    int GetIndent(int nRow) const;
    RECT GetIconRect(int nRow) const;
    RECT GetAttributeIconRect(int nRow, int nIcon) const;
    RECT GetTitleRect(int nRow) const;
    CSScrollBar* GetScrollBar() const { return m_pScrollBar; }

    // ---- configuration ----
    void EnableBanner(bool bEnable, const CString& strText);
    void EnableMultiSelection(bool bEnable) { m_bMultiSelectEnabled = bEnable; }
    void EnableDrag(bool bEnable) { m_bDragEnabled = bEnable; }
    bool IsDragArmed() const { return m_bDragArmed; }
    CTreeFolderNode* GetRoot() const { return m_pRoot; }
    bool IsRootShown() const { return m_bShowRoot; }
    CLanguage* GetLanguage() const { return m_pLanguage; }
    // The drop marker above nMarkerRow (may equal the row count) for a drop
    // into a folder of depth nTargetDepth; the drag and drop code sets it.
    void ShowDropMarker(int nMarkerRow, int nTargetDepth);
    void HideDropMarker();

    // ---- rename ----
    void BeginRename();
    void EndRename(bool bKeepOpen, bool bFocusTree);
    bool IsRenaming() const { return m_pRenameEdit != nullptr; }
    CTreeRenameEdit* GetRenameEdit() const { return m_pRenameEdit; }
    // The editor factory of a higher layer; null puts the plain one back.
    using RenameEditFactory = CTreeRenameEdit* (*)();
    static void SetRenameEditFactory(RenameEditFactory pfnFactory);

    bool OnAppEvent(const CAppEvent& event) override;

    CTreeCtl(const CTreeCtl&) = delete;
    CTreeCtl& operator=(const CTreeCtl&) = delete;

protected:
    // The index of the node's icon in the skin's tree-icon strip.
    virtual int GetNodeIcon(CTreeNode* pNode);
    // The window that gets the notifications: the owner, else the parent.
    CWnd* GetNotifyWindow() const;
    bool LooksActive() const;
    bool IsMultiSelected(int nRow) const;
    int Scale() const;
    int TreeIconWidth() const;
    int TreeIconHeight() const;
    CSkin* GetSkinPtr() const { return m_pSkin; }

    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnSetFocus(CWnd* pOldWnd);
    void OnKillFocus(CWnd* pNewWnd);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnMouseLeave();
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnRButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint point);
    void OnSize(UINT nType, int cx, int cy);
    void OnTimer(UINT_PTR nIDEvent);
    LRESULT OnScrollBarScrolled(WPARAM wParam, LPARAM lParam);
    LRESULT OnEditKillFocus(WPARAM wParam, LPARAM lParam);
    LRESULT OnEditEnter(WPARAM wParam, LPARAM lParam);

private:
    struct Row
    {
        CTreeNode* node;
        int depth;
        int parent;   // row of the nearest shallower row above, -1 for none
        size_t codes; // index of the row's first stored code pair in m_codes
        int low;      // first level stored; levels outside the stored ones are 6
        int count;    // levels stored
    };

    void CreateScrollBar();
    void SetCurrent(int nRow);
    bool FolderExpandedWithChildren(const CTreeNode* pNode) const;
    // Connectors.
    void ComputeConnectors();
    void ComputeLineCodes();
    void ComputeHighlightCodes();
    // A code of a level that is not stored reads 6 and takes no writes.
    uint8_t& CodeAt(int nRow, int nLevel, int nWhich);
    uint8_t& LineCode(int nRow, int nLevel) { return CodeAt(nRow, nLevel, 0); }
    uint8_t& HighlightCode(int nRow, int nLevel) { return CodeAt(nRow, nLevel, 1); }
    void AssignCodeStorage();
    int TopDepth() const { return m_bShowRoot ? 1 : 2; }
    // History.
    void PruneHistory();
    bool ExistsUnderRoot(const CRecordId& id) const;
    // Painting.
    void PaintRows(CDC* pDC, const RECT& clip);
    void PaintRow(CDC* pDC, int nRow, int y, bool bActive, const RECT& clip);
    void PaintBackgroundBlock(CDC* pDC, int nRow, int y, COLORREF crBack);
    void PaintConnectors(CDC* pDC, int nRow, int y, bool bActive, const RECT& clip);
    void DrawConnector(CDC* pDC, int nCode, const RECT& cell);
    void PaintBanner(CDC* pDC);
    void PaintDropMarker(CDC* pDC);
    int AttributeStripStart(int nRow) const;
    int TextStart(int nRow) const;
    // Mirrors an x range given from the rows-area left into client pixels.
    RECT RowRange(int nFrom, int nTo, int nTop, int nBottom) const;
    // Mouse and keys.
    void HandleButtonDown(CPoint point, bool bLeft);
    void HandleCtrlClick(int nRow);
    int AttributeIconAt(int nRow, int x) const;
    bool MoveByKey(UINT nVirtKey, int& nRow);
    bool ExpandOrCollapseByKey(UINT nVirtKey, int& nRow, bool& bRedrawOnly);
    void AddRangeToMultiSelection(int nFrom, int nTo, bool bReplace);
    void StartDrag();

    CTreeFolderNode* m_pRoot;
    bool m_bShowRoot;
    CLanguage* m_pLanguage;
    bool m_bUseEditFont;
    bool m_bBannerEnabled;
    CString m_strBanner;
    bool m_bMultiSelectEnabled;
    bool m_bDragEnabled;

    std::vector<Row> m_rows;
    std::vector<uint8_t> m_codes; // (line, highlight) per stored level of every row
    uint8_t m_nSpareCode;
    int m_nCurrentRow;
    std::vector<CRecordId> m_multiSelection;
    std::set<CRecordId> m_multiSet; // the same ids, for lookups
    int m_nFilterMode;
    std::vector<CRecordId> m_history;
    int m_nHistoryCursor;
    bool m_bNeedsRebuild;
    bool m_bHover;
    int m_nRowHeight;
    RECT m_bannerRect;
    RECT m_bannerTextRect;
    RECT m_rowsArea;
    int m_nBannerOffset;

    CTreeRenameEdit* m_pRenameEdit;
    int m_nRenameRow;
    CRecordId m_renamingId;

    bool m_bDragArmed;
    bool m_bButtonDown;
    CPoint m_pressPoint;
    bool m_bDropMarker;
    int m_nDropRow;
    int m_nDropDepth;

    CSScrollBar* m_pScrollBar;
    CSkin* m_pSkin;
    CBitmap m_backBuffer;
    bool m_bCreatedByCreate;
};
