#pragma once

#include "Shared/framework/CArray.h"
#include "Shared/framework/CObject.h"
#include "Shared/framework/CString.h"
#include "Shared/themes/Skin.h"

#include <windows.h>

class CSStatusBar;
class CStatusMessageScope;
class CWnd;

// One pane of a status bar: a fixed pixel width or a percentage of the free
// width, its own text and link, and a stack of scoped messages (not owned;
// the last one is shown). The skin measures and draws it through the
// SkinStatusPane interface.
class StatusPane : public SkinStatusPane
{
public:
    StatusPane();
    ~StatusPane() override;

    // False, changing nothing (the link included), when the text is the same.
    bool SetText(const CString& strText, const CString& strLink);
    // The topmost message's text, else the pane's own.
    const CString& GetShownText() const;
    // The pane's own link; a message's link is never returned.
    const CString& GetLink() const { return m_strLink; }

    // Pixels: a fixed pane's width, or its percentage of what the fixed
    // panes and the gaps between all panes leave of nAvailable.
    int GetWidth(int nAvailable, CSkin* pSkin) override;
    // Draws the shown text into rect (clipped) and remembers rect for clicks.
    void Draw(CDC* pDC, const RECT& rect, CSkin* pSkin) override;

    CSStatusBar* m_pOwner;
    UINT64 m_nId;
    int m_nWidth;
    bool m_bPercent;
    RECT m_rect; // where the text was last drawn, owner coordinates
    CString m_strText;
    CString m_strLink;
    UINT m_nCommandId;
    CArray<CStatusMessageScope*, CStatusMessageScope*> m_messages;
};

// The panes that a skinned window shows in its bottom frame; the owner
// draws them through GetSkinStatusBar and passes its clicks to OnClick.
// Lookups by id find the first pane with that id.
class CSStatusBar : public CObject
{
public:
    explicit CSStatusBar(CWnd* pOwner);
    ~CSStatusBar() override;

    void AddPane(UINT64 nId, int nWidth, bool bPercent, UINT nCommandId);
    void RemovePane(UINT64 nId);
    StatusPane* FindPane(UINT64 nId);
    int IndexOfPane(UINT64 nId) const;
    // Throws CInvalidArgException for an index outside the panes.
    StatusPane* GetPane(int nIndex);
    int GetPaneCount() const { return static_cast<int>(m_panes.GetSize()); }
    int GetFixedWidth() const { return m_nFixedWidth; }
    CWnd* GetOwner() const { return m_pOwner; }

    bool IsVisible() const { return m_bVisible; }
    // The owner lays itself out again: a hidden bar reserves no frame height.
    void SetVisible(bool bVisible) { m_bVisible = bVisible; }
    // Redraws the bar's strip at the bottom of the owner; nothing when
    // hidden or without an owner window.
    void Invalidate(bool bImmediate);
    // The records the skin draws the bar from; valid until panes change.
    const SkinStatusBar* GetSkinStatusBar();

    // A click at a point in the owner's coordinates; true when it hit a pane.
    bool OnClick(POINT point);

    // Used by CStatusMessageScope only; exceptions are swallowed.
    void PushMessage(CStatusMessageScope* pScope);
    void PopMessage(CStatusMessageScope* pScope);

    CSStatusBar(const CSStatusBar&) = delete;
    CSStatusBar& operator=(const CSStatusBar&) = delete;

private:
    void RecalcFixedWidth();
    void OnPanesChanged();
    void OpenPaneLink(const CString& strLink);

    CWnd* m_pOwner;
    CArray<StatusPane*, StatusPane*> m_panes; // owned
    int m_nFixedWidth;
    bool m_bVisible;
    CArray<SkinStatusPane*, SkinStatusPane*> m_skinPanes; // m_panes as the skin sees them
    SkinStatusBar m_skinBar;
};

// The main window's status bar, null while there is no main window. The
// main window publishes its bar when it creates it and clears it at the end.
CSStatusBar* GetMainStatusBar();
void SetMainStatusBar(CSStatusBar* pBar);
