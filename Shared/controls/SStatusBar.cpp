#include "SStatusBar.h"

#include "Shared/controls/StatusMessageScope.h"
#include "Shared/framework/CException.h"
#include "Shared/framework/CWnd.h"

namespace
{
CSStatusBar* g_pMainStatusBar = nullptr;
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

CSStatusBar::CSStatusBar(CWnd* pOwner) : m_pOwner(pOwner), m_nFixedWidth(0), m_bVisible(true)
{
}

CSStatusBar::~CSStatusBar()
{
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
    try
    {
        m_panes.Add(pPane);
    }
    catch (...)
    {
        delete pPane;
        throw;
    }
    RecalcFixedWidth();
    if (m_bVisible)
    {
        Invalidate(false);
    }
}

void CSStatusBar::RemovePane(UINT64 nId)
{
    int nIndex = IndexOfPane(nId);
    if (nIndex < 0)
    {
        return;
    }
    delete m_panes[nIndex];
    m_panes.RemoveAt(nIndex);
    RecalcFixedWidth();
    if (m_bVisible)
    {
        Invalidate(false);
    }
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

// The bar lies in the owner's frame: the frame is redrawn with the window.
void CSStatusBar::Invalidate(bool bImmediate)
{
    HWND hWnd = m_pOwner != nullptr ? m_pOwner->GetSafeHwnd() : nullptr;
    if (!m_bVisible || hWnd == nullptr || !::IsWindow(hWnd))
    {
        return;
    }
    UINT nFlags = RDW_INVALIDATE | RDW_FRAME | (bImmediate ? RDW_UPDATENOW : 0);
    ::RedrawWindow(hWnd, nullptr, nullptr, nFlags);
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
