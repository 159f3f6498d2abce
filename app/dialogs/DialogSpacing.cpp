/*
 * Reads a skin's spacing and margin once, at construction, and applies them to layouts on request.
 * The numbers are not refreshed, so a skin or scale change needs a new object.
 */
#include "app/dialogs/DialogSpacing.h"

#include "Shared/controls/StaticImage.h"
#include "Shared/controls/UILayoutBase.h"
#include "Shared/editor/dialogs/DialogText.h"
#include "Shared/themes/Skin.h"

CDialogSpacing::CDialogSpacing(const CSkin* pSkin)
    : m_pSkin(pSkin), m_nSpacing(DialogSpacing(pSkin)), m_nMargin(DialogMargin(pSkin))
{
}

void CDialogSpacing::Apart(std::initializer_list<CUILayoutBase*> layouts, bool bVisibleOnly) const
{
    for (CUILayoutBase* pLayout : layouts)
    {
        if (pLayout != nullptr)
        {
            pLayout->SetSpacing(m_nSpacing, 0, bVisibleOnly);
        }
    }
}

// Unlike in Apart, pLayout must not be null. With bTop and bLeft set, the margins are m_nMargin,
// 0, m_nMargin, 0.
void CDialogSpacing::Framed(CUILayoutBase* pLayout, bool bTop, bool bBottom, bool bLeft, bool bRight) const
{
    pLayout->SetSpacingAndMargins(m_nSpacing, bTop ? m_nMargin : 0, bBottom ? m_nMargin : 0, bLeft ? m_nMargin : 0,
                                  bRight ? m_nMargin : 0, false);
}

void CDialogSpacing::SetIcon(CStaticImage* pImage, int nIcon) const
{
    if (m_pSkin != nullptr && pImage != nullptr)
    {
        pImage->SetSkinImage(m_pSkin->GetIconRect(nIcon));
    }
}
