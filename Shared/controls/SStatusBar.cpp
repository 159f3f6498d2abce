/*
 * Keeps the panes of a status bar, measures and draws them for the skin, and turns clicks on them
 * into opened links or commands. Adding or removing a pane refreshes the fixed-width total and the
 * skin's parallel pointer list, which GetSkinStatusBar then hands to the drawing code. Drawing
 * records where a pane landed, and OnClick depends on those rectangles. Scoped messages are
 * stacked on a pane and cover its own text until they are popped. A bar can also be published as
 * the main one, through a global pointer that does not own it.
 */
#include "SStatusBar.h"

#include "Shared/controls/StatusMessageScope.h"
#include "Shared/core/Launcher.h"
#include "Shared/core/Logger.h"
#include "Shared/core/MirroredLayout.h"
#include "Shared/framework/CException.h"
#include "Shared/framework/CWnd.h"
#include "Shared/themes/SkinText.h"
#include "Shared/themes/UISound.h"

namespace
{
CSStatusBar* g_pMainStatusBar = nullptr;

bool HasPrefixNoCase(const CString& strText, LPCWSTR pszPrefix)
{
    const int nLength = static_cast<int>(::wcslen(pszPrefix));
    return strText.GetLength() >= nLength && strText.Left(nLength).CompareNoCase(pszPrefix) == 0;
}

int SkinScale(const CSkin* pSkin)
{
    return pSkin != nullptr ? pSkin->GetScale() : 1;
}
} // namespace

CSStatusBar* GetMainStatusBar()
{
    return g_pMainStatusBar;
}

void SetMainStatusBar(CSStatusBar* pBar)
{
    g_pMainStatusBar = pBar;
}

StatusPane::StatusPane()
    : m_pOwner(nullptr), m_nId(0), m_nWidth(0), m_bPercent(false), m_rect(), m_nCommandId(0)
{
}

StatusPane::~StatusPane() = default;

// Compares with the pane's own text, not the shown one. While a scoped message covers the pane,
// the new text is stored but becomes visible only after the message is popped.
bool StatusPane::SetText(const CString& strText, const CString& strLink)
{
    if (m_strText.Compare(strText) == 0)
    {
        return false;
    }
    m_strText = strText;
    m_strLink = strLink;
    if (m_pOwner != nullptr && m_pOwner->IsVisible())
    {
        m_pOwner->Invalidate(false);
    }
    return true;
}

const CString& StatusPane::GetShownText() const
{
    return m_messages.IsEmpty() ? m_strText : m_messages[m_messages.GetSize() - 1]->GetText();
}

// Example: 500 pixels available, two panes, a scaled gap of 10 and a fixed total of 90 leave 500 -
// 10 - 90 = 400, so a 25 percent pane gets 100. The fraction is cut off, not rounded.
int StatusPane::GetWidth(int nAvailable, CSkin* pSkin)
{
    if (!m_bPercent)
    {
        return m_nWidth;
    }
    int nFree = nAvailable;
    const int nPanes = m_pOwner != nullptr ? m_pOwner->GetPaneCount() : 1;
    if (nPanes > 1 && pSkin != nullptr)
    {
        nFree -= SkinScale(pSkin) * pSkin->GetDistBetweenStatusbarSections() * (nPanes - 1);
    }
    nFree -= m_pOwner != nullptr ? m_pOwner->GetFixedWidth() : 0;
    return static_cast<int>(static_cast<double>(nFree * m_nWidth) / 100.0);
}

void StatusPane::Draw(CDC* pDC, const RECT& rect, CSkin* pSkin)
{
    // Text and link are taken from the same source, so a message without a link is drawn in the
    // plain colour even if the pane itself has one.
    const bool bMessage = !m_messages.IsEmpty();
    const CStatusMessageScope* pTop = bMessage ? m_messages[m_messages.GetSize() - 1] : nullptr;
    const CString& strText = bMessage ? pTop->GetText() : m_strText;
    const CString& strLink = bMessage ? pTop->GetLink() : m_strLink;
    if (pDC != nullptr && pSkin != nullptr)
    {
        const COLORREF crText = pSkin->GetColor(strLink.IsEmpty() ? SkinColorStatusBarText : SkinColorHyperlinkText);
        UINT nFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
        if (IsMirroredLayout(false))
        {
            nFormat |= DT_RIGHT | DT_RTLREADING;
        }
        DrawSkinText(pDC->GetSafeHdc(), pSkin->GetNormalFont(), crText, strText, rect, nFormat);
    }
    // Stored even when there was no DC or skin to draw with, because OnClick tests points against
    // it.
    m_rect = rect;
}

CSStatusBar::CSStatusBar(CWnd* pOwner) : m_pOwner(pOwner), m_nFixedWidth(0), m_bVisible(true), m_skinBar()
{
}

CSStatusBar::~CSStatusBar()
{
    // Withdraws the global pointer first, so GetMainStatusBar does not return a destroyed bar.
    // Another bar published meanwhile is left alone.
    if (g_pMainStatusBar == this)
    {
        g_pMainStatusBar = nullptr;
    }
    for (INT_PTR i = 0; i < m_panes.GetSize(); ++i)
    {
        delete m_panes[i];
    }
}

void CSStatusBar::AddPane(UINT64 nId, int nWidth, bool bPercent, UINT nCommandId)
{
    StatusPane* pPane = new StatusPane();
    pPane->m_pOwner = this;
    pPane->m_nId = nId;
    pPane->m_nWidth = nWidth;
    pPane->m_bPercent = bPercent;
    pPane->m_nCommandId = nCommandId;
    // Until Add succeeds the array does not own the pane, so a failure to grow must free it here.
    try
    {
        m_panes.Add(pPane);
    }
    catch (...)
    {
        delete pPane;
        throw;
    }
    OnPanesChanged();
}

// OnPanesChanged must follow at once, because m_skinPanes still holds the deleted pointer until it
// is rebuilt. Message scopes that name the pane may outlive it: PopMessage then finds nothing to
// remove.
void CSStatusBar::RemovePane(UINT64 nId)
{
    int nIndex = IndexOfPane(nId);
    if (nIndex < 0)
    {
        return;
    }
    delete m_panes[nIndex];
    m_panes.RemoveAt(nIndex);
    OnPanesChanged();
}

StatusPane* CSStatusBar::FindPane(UINT64 nId)
{
    int nIndex = IndexOfPane(nId);
    return nIndex >= 0 ? m_panes[nIndex] : nullptr;
}

int CSStatusBar::IndexOfPane(UINT64 nId) const
{
    for (INT_PTR i = 0; i < m_panes.GetSize(); ++i)
    {
        if (m_panes[i]->m_nId == nId)
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

StatusPane* CSStatusBar::GetPane(int nIndex)
{
    return m_panes[nIndex]; // throws for a bad index
}

void CSStatusBar::RecalcFixedWidth()
{
    m_nFixedWidth = 0;
    for (INT_PTR i = 0; i < m_panes.GetSize(); ++i)
    {
        if (!m_panes[i]->m_bPercent)
        {
            m_nFixedWidth += m_panes[i]->m_nWidth;
        }
    }
}

void CSStatusBar::OnPanesChanged()
{
    RecalcFixedWidth();
    m_skinPanes.RemoveAll();
    for (INT_PTR i = 0; i < m_panes.GetSize(); ++i)
    {
        m_skinPanes.Add(m_panes[i]);
    }
    if (m_bVisible)
    {
        Invalidate(false);
    }
}

const SkinStatusBar* CSStatusBar::GetSkinStatusBar()
{
    // Refilled on each call because GetData points into a buffer that may move when panes are
    // added.
    m_skinBar.panes = m_skinPanes.GetData();
    m_skinBar.count = static_cast<int>(m_skinPanes.GetSize());
    m_skinBar.visible = m_bVisible;
    return &m_skinBar;
}

// The bar lies in the owner's bottom frame: only that strip is redrawn.
void CSStatusBar::Invalidate(bool bImmediate)
{
    HWND hWnd = m_pOwner != nullptr ? m_pOwner->GetSafeHwnd() : nullptr;
    if (!m_bVisible || hWnd == nullptr || !::IsWindow(hWnd))
    {
        return;
    }
    // The window rectangle is in screen coordinates and includes the frame; the redraw calls below
    // expect client coordinates.
    RECT area;
    ::GetWindowRect(hWnd, &area);
    ::MapWindowPoints(nullptr, hWnd, reinterpret_cast<POINT*>(&area), 2);
    const CSkin* pSkin = CSkin::GetSkin();
    const int nHeight = pSkin != nullptr ? pSkin->GetPieces().statusBar.height : 0;
    // Example: bottom 600, scale 2 and height 20 give a top of 600 - 40 - 1 = 559, one row more
    // than the bar itself.
    area.top = area.bottom - SkinScale(pSkin) * nHeight - 1;
    // The immediate form paints before returning, so a message appears even if the caller then
    // works for a long time without handling window messages.
    if (bImmediate)
    {
        ::RedrawWindow(hWnd, &area, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    else
    {
        ::InvalidateRect(hWnd, &area, FALSE);
    }
}

// The first pane containing the point takes the click, and a link wins over a command. A pane with
// neither still counts as hit. A pane not drawn yet has an empty rectangle and cannot be hit.
bool CSStatusBar::OnClick(POINT point)
{
    if (!m_bVisible)
    {
        return false;
    }
    for (INT_PTR i = 0; i < m_panes.GetSize(); ++i)
    {
        StatusPane* pPane = m_panes[i];
        if (!::PtInRect(&pPane->m_rect, point))
        {
            continue;
        }
        if (!pPane->GetLink().IsEmpty())
        {
            PlayUISound(L"Select", 0, 170);
            OpenPaneLink(pPane->GetLink());
        }
        else if (pPane->m_nCommandId != 0)
        {
            PlayUISound(L"Select", 0, 170);
            // The command is sent, not posted, so its handler runs inside this call and may change
            // the panes; the loop returns without touching pPane again.
            HWND hWnd = m_pOwner != nullptr ? m_pOwner->GetSafeHwnd() : nullptr;
            if (hWnd != nullptr)
            {
                ::SendMessageW(hWnd, WM_COMMAND, MAKEWPARAM(pPane->m_nCommandId, 0), 0);
            }
        }
        return true;
    }
    return false;
}

// Pane links may come from the update server's notices: only web addresses open.
void CSStatusBar::OpenPaneLink(const CString& strLink)
{
    if (!HasPrefixNoCase(strLink, L"http://") && !HasPrefixNoCase(strLink, L"https://"))
    {
        LogPrintf(L"Warning: Status bar link is not a web address and was not opened: %s", strLink.GetString());
        return;
    }
    OpenLink(strLink, m_pOwner != nullptr ? m_pOwner->GetSafeHwnd() : nullptr);
}

void CSStatusBar::PushMessage(CStatusMessageScope* pScope)
{
    try
    {
        StatusPane* pPane = pScope != nullptr ? FindPane(pScope->GetPaneId()) : nullptr;
        if (pPane == nullptr)
        {
            return;
        }
        // Copied before the stack changes. Comparing afterwards saves a synchronous repaint when
        // the new message reads the same as what it covers.
        CString strBefore = pPane->GetShownText();
        pPane->m_messages.Add(pScope);
        if (m_bVisible && strBefore.Compare(pPane->GetShownText()) != 0)
        {
            Invalidate(true);
        }
    }
    catch (...)
    {
    }
}

void CSStatusBar::PopMessage(CStatusMessageScope* pScope)
{
    try
    {
        StatusPane* pPane = pScope != nullptr ? FindPane(pScope->GetPaneId()) : nullptr;
        if (pPane == nullptr)
        {
            return;
        }
        // Scopes need not end in reverse order, so the stack is searched from the top. With A, B,
        // C stacked, popping B leaves C shown and repaints nothing. A scope whose push failed is
        // simply not found.
        for (INT_PTR i = pPane->m_messages.GetSize() - 1; i >= 0; --i)
        {
            if (pPane->m_messages[i] == pScope)
            {
                CString strBefore = pPane->GetShownText();
                pPane->m_messages.RemoveAt(i);
                if (m_bVisible && strBefore.Compare(pPane->GetShownText()) != 0)
                {
                    Invalidate(true);
                }
                return;
            }
        }
    }
    catch (...)
    {
    }
}
