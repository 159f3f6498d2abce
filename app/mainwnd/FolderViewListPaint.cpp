// CFolderViewList: painting from the skin into a double-buffered DC.
#include "app/mainwnd/FolderViewList.h"

#include "Shared/controls/SScrollBar.h"
#include "Shared/core/MirroredLayout.h"
#include "Shared/framework/CDC.h"
#include "Shared/outline/TreeNode.h"
#include "Shared/themes/BufferedPaintDC.h"
#include "app/themes/AppSkin.h"

#include <algorithm>

namespace
{
// What a card asks of its item, answered from the tree node.
class CNodeCardItem : public ICardItem
{
public:
    // Keeps the bare pointer, so the node must outlive this object. PaintCards creates one on the
    // stack for each card it draws.
    explicit CNodeCardItem(CTreeNode* pNode) : m_pNode(pNode) {}

    int GetCardIconCount() const override { return std::max(0, m_pNode->GetIconCount()); }
    int GetCardIcon(int n) const override { return m_pNode->GetIcon(n); }
    COLORREF GetCardHeaderColor() const override
    {
        // The default text colour, which stands if the node leaves the value alone.
        int nText = 0xFEFFFF;
        m_pNode->GetDisplayAttributes(&nText, nullptr, nullptr, nullptr);
        return static_cast<COLORREF>(nText);
    }

private:
    CTreeNode* m_pNode;
};
} // namespace

// True while the view has the focus, the mouse is over it or its scroll bar is being dragged, even
// if the drag has left the view. The null test keeps a missing focus window from matching a view
// without a window.
bool CFolderViewList::LooksActive() const
{
    const HWND hFocus = ::GetFocus();
    if (hFocus != nullptr && hFocus == m_hWnd)
    {
        return true;
    }
    return m_bHover || m_pScrollBar->IsCaptured();
}

// Reports the background as erased, because PaintContent fills it in the buffer and a separate
// erase would flicker.
BOOL CFolderViewList::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CFolderViewList::OnPaint()
{
    m_pScrollBar->BeginOwnerPaint();
    try
    {
        // A pending refresh runs before the buffer is opened, so this paint already shows the new
        // cards.
        if (m_bNeedsRefresh)
        {
            Refresh(m_nMode);
        }
        // The buffered DC ends with the try block, before EndOwnerPaint, which is reached even
        // when painting throws.
        CBufferedPaintDC dc(this, true, &m_backBuffer);
        PaintContent(&dc);
    }
    catch (...)
    {
    }
    m_pScrollBar->EndOwnerPaint();
}

void CFolderViewList::PaintContent(CDC* pDC)
{
    if (m_pSkin == nullptr)
    {
        return;
    }
    RECT client = {};
    GetClientRect(&client);
    m_cardMinSize = m_pSkin->GetCardMinSize();
    // The panel's own controls draw its contents, so only the background behind them is filled
    // here.
    if (m_bPanelShown)
    {
        pDC->FillSolidRect(&client, m_pSkin->GetColor(SkinColorWindowBackground));
        return;
    }
    const bool bActive = LooksActive();
    m_pSkin->DrawInnerBorder(pDC, client, bActive, false);
    pDC->FillSolidRect(&m_contentRect, m_pSkin->GetColor(SkinColorViewBackground));
    if (!m_strNotice.IsEmpty())
    {
        // The saved state restores the font, text colour and background mode before the cards are
        // drawn.
        const int nSaved = pDC->SaveDC();
        pDC->SelectObject(m_pSkin->GetBoldFont());
        pDC->SetBkMode(TRANSPARENT);
        pDC->SetTextColor(m_pSkin->GetColor(SkinColorInactiveFont));
        RECT text = m_contentRect;
        pDC->DrawText(m_strNotice, &text,
                      DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX |
                          (IsMirroredLayout(false) ? DT_RTLREADING : 0));
        pDC->RestoreDC(nSaved);
    }
    PaintCards(pDC, bActive);
}

void CFolderViewList::PaintCards(CDC* pDC, bool bActive)
{
    const int nSaved = pDC->SaveDC();
    // Clips cards that are only partly inside the content, so they cannot paint over the border or
    // the scroll bar.
    pDC->IntersectClipRect(&m_contentRect);
    const int nColumns = std::max(1, m_nColumns);
    for (int i = 0; i < GetCardCount(); ++i)
    {
        RECT card = GetCardRect(i);
        // Skips to the last card of the row, and the loop's increment then enters the next one.
        // With 3 columns, i = 3 becomes 5 and then 6.
        if (card.bottom < m_contentRect.top)
        {
            // The whole row ends above the content.
            i += nColumns - 1 - i % nColumns;
            continue;
        }
        if (card.top >= m_contentRect.bottom)
        {
            break;
        }
        const Card& c = GetCard(i);
        const CNodeCardItem item(c.m_pNode);
        // The skin is given the last pixel inside the card, whereas GetCardRect returns right and
        // bottom edges just outside it.
        RECT inclusive = card;
        inclusive.right -= 1;
        inclusive.bottom -= 1;
        m_pSkin->DrawListCard(pDC, c.m_nKind == kTreeKindFolderItem, inclusive, c.m_pNode->GetTitle(true),
                              c.m_strHeader, c.m_strSize, item, bActive && IsCardSelected(i));
    }
    pDC->RestoreDC(nSaved);
}
