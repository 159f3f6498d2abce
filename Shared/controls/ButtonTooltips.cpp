/*
 * Manages a button's tooltip window with a single tool, which is added by the first
 * SetButtonTooltipTool call and changed in place by later ones.
 */
#include "Shared/controls/ButtonPopups.h"

#include "Shared/controls/SToolTips.h"

namespace
{
const int kTooltipId = 1;
} // namespace

CSToolTips* CreateButtonTooltip(CWnd* pButton)
{
    return new CSToolTips(pButton);
}

void DeleteButtonTooltip(CSToolTips* pTooltip)
{
    delete pTooltip;
}

void SetButtonTooltipTool(CSToolTips* pTooltip, const CString& strText, const RECT& rect)
{
    if (pTooltip == nullptr)
    {
        return;
    }
    // Adding only a missing tool keeps repeated calls from entering the same id twice.
    if (pTooltip->HasTool(kTooltipId))
    {
        pTooltip->SetToolText(strText, kTooltipId);
        pTooltip->SetToolRect(rect, kTooltipId);
    }
    else
    {
        pTooltip->AddTool(strText, rect, kTooltipId);
    }
}

void SetButtonTooltipRect(CSToolTips* pTooltip, const RECT& rect)
{
    if (pTooltip != nullptr)
    {
        pTooltip->SetToolRect(rect, kTooltipId);
    }
}
