#pragma once

#include "Shared/framework/CArray.h"
#include "Shared/framework/CObject.h"
#include "Shared/framework/CString.h"

#include <windows.h>

class CSStatusBar;
class CStatusMessageScope;
class CWnd;

// One pane of a status bar: a fixed pixel width or a percentage of the free
// width, its own text and link, and a stack of scoped messages (not owned;
// the last one is shown).
class StatusPane
{
public:
    StatusPane();
    virtual ~StatusPane();

    // False, changing nothing (the link included), when the text is the same.
    bool SetText(const CString& strText, const CString& strLink);
    // The topmost message's text, else the pane's own.
    const CString& GetShownText() const;
    // The pane's own link; a message's link is never returned.
    const CString& GetLink() const { return m_strLink; }

    CSStatusBar* m_pOwner;
    UINT64 m_nId;
    int m_nWidth;
    bool m_bPercent;
    RECT m_rect; // where the text was last drawn
    CString m_strText;
    CString m_strLink;
    UINT m_nCommandId;
    CArray<CStatusMessageScope*, CStatusMessageScope*> m_messages;
};

// The panes that a skinned window shows in its bottom frame. Lookups by id
// find the first pane with that id. Drawing and clicks come with the skinned
// window base; until then the bar keeps its panes and texts and asks its
// owner window to repaint when a shown text changes.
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

    bool IsVisible() const { return m_bVisible; }
    void SetVisible(bool bVisible) { m_bVisible = bVisible; }
    // Nothing when hidden or without an owner window.
    void Invalidate(bool bImmediate);

    // Used by CStatusMessageScope only; exceptions are swallowed.
    void PushMessage(CStatusMessageScope* pScope);
    void PopMessage(CStatusMessageScope* pScope);

    CSStatusBar(const CSStatusBar&) = delete;
    CSStatusBar& operator=(const CSStatusBar&) = delete;

private:
    void RecalcFixedWidth();

    CWnd* m_pOwner;
    CArray<StatusPane*, StatusPane*> m_panes; // owned
    int m_nFixedWidth;
    bool m_bVisible;
};

// The main window's status bar, null while there is no main window. The
// main window publishes its bar when it creates it and clears it at the end.
CSStatusBar* GetMainStatusBar();
void SetMainStatusBar(CSStatusBar* pBar);
