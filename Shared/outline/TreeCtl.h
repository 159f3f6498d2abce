#pragma once

#include "Shared/core/AppEvents.h"
#include "Shared/core/RecordId.h"
#include "Shared/framework/CBitmap.h"
#include "Shared/framework/CPoint.h"
#include "Shared/framework/CWnd.h"
#include "Shared/outline/TreeDropPosition.h"
#include "Shared/outline/TreeNodeArray.h"

#include <cstdint>
#include <functional>
#include <set>
#include <vector>
#include <windows.h>

class CDC;
class CLanguage;
class CRichTextDocument;
class CSkin;
class CSScrollBar;
class CTreeFolderNode;
class CTreeNode;
class CTreeDropTarget;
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
    // Auto-scroll timers while something is dragged over the tree (200 ms).
    static const UINT_PTR kScrollUpTimer = 3139;
    static const UINT_PTR kScrollDownTimer = 3140;
    static const UINT kScrollTimerMs = 200;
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
    // A drag of the selected nodes has started (the rename is already ended);
    // the drag source of a higher layer runs it. The base does nothing.
    virtual void OnStartDrag(const CTreeNodeArray& nodes);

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
    bool IsDragEnabled() const { return m_bDragEnabled; }
    bool IsDragArmed() const { return m_bDragArmed; }
    CTreeFolderNode* GetRoot() const { return m_pRoot; }
    bool IsRootShown() const { return m_bShowRoot; }
    CLanguage* GetLanguage() const { return m_pLanguage; }

    // ---- drop position, drop marker and auto-scroll (client pixels) ----
    // bExternal: the dragged data holds no tree items (the selection then
    // does not restrict the position).
    TreeDropPosition HitTestDrop(CPoint point, bool bExternal) const;
    // Stores the point and shows the marker where it gives a position; near
    // the top or bottom edge it runs the matching auto-scroll timer. True
    // when the point gives a position.
    bool UpdateDropMarker(CPoint point, bool bExternal);
    // Kills both timers and clears the marker.
    void HideDropMarker();
    bool IsDropMarkerShown() const { return m_bDropMarker; }
    // Moves the items with the ids (a drag that started in this tree) to the
    // drop position of the point, in the order given, and selects the first
    // one moved. False when the point gives no position (or a protected
    // target stays closed); nothing moves then.
    bool DropMovedItems(const std::vector<CRecordId>& ids, CPoint point);
    // The items of a drag that started in this tree, set by the drag source
    // while its drag runs: a move of tree data then moves them instead of
    // inserting copies. bDefaultFolder: one is a default folder (always moved).
    void SetDragSourceItems(const std::vector<CRecordId>& ids, bool bDefaultFolder);
    void ClearDragSourceItems();
    // Drops of the drop target (blocks are the caller's); true when the point
    // gave a position and something was read.
    bool DropTreeData(HGLOBAL hData, DWORD dwDropEffect, CPoint point);
    // A new note with the document's body at the position; false for an
    // empty document or no position.
    bool DropDocument(const CRichTextDocument& document, CPoint point);
    bool DropRichTextData(HGLOBAL hData, CPoint point);
    bool DropHtml(HGLOBAL hData, CPoint point);
    bool DropRtf(HGLOBAL hData, CPoint point);
    bool DropText(HGLOBAL hData, CPoint point);
    // A packed device-independent bitmap.
    bool DropImage(HGLOBAL hData, CPoint point);
    CTreeDropTarget* GetDropTarget() const { return m_pDropTarget; }
    bool IsTimerRunning(UINT_PTR nId) const;
    // Test seam: while set, the control hands the starts (bStart) and stops
    // of its timers to the hook instead of the system; tests fire them by
    // sending WM_TIMER. An empty hook puts the system timers back.
    using TimerHook = std::function<void(CTreeCtl* pTree, UINT_PTR nId, bool bStart)>;
    static void SetTimerHook(TimerHook hook);

    // ---- rename ----
    void BeginRename();
    void EndRename(bool bKeepOpen, bool bFocusTree);
    bool IsRenaming() const { return m_pRenameEdit != nullptr; }
    CTreeRenameEdit* GetRenameEdit() const { return m_pRenameEdit; }
    // The editor factory of a higher layer; null puts the plain one back.
    // It makes a field that is not yet created; the tree creates, owns and
    // destroys it.
    using RenameEditFactory = CTreeRenameEdit* (*)(CTreeCtl& tree);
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
    // Drag and drop.
    int DisplayedChildIndex(const CTreeNode* pNode) const;
    void StartTimer(UINT_PTR nId);
    void StopTimer(UINT_PTR nId);
    void OnAutoScrollTimer(UINT_PTR nId);
    // Opens a protected collapsed target with a password request; false
    // when it stays closed.
    bool OpenDropTarget(CTreeFolderNode* pTarget);
    void ShowDroppedItem(CTreeFolderNode* pTarget, CTreeNode* pFirst);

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
    CPoint m_dropPoint;
    bool m_bDropExternal;
    int m_nDropIndex; // the last index and marker row shown
    int m_nDropRow;
    bool m_bScrollUpTimer;
    bool m_bScrollDownTimer;
    std::vector<CRecordId> m_draggedIds;
    bool m_bDraggedDefaultFolder;
    CTreeDropTarget* m_pDropTarget; // owned

    CSScrollBar* m_pScrollBar;
    CSkin* m_pSkin;
    CBitmap m_backBuffer;
    bool m_bCreatedByCreate;
};
