// Options pages 2, 8 and 9: miscellaneous (tray, always on top, cursor,
// interface scaling), startup (autostart) and internet (paste source,
// update check, web search provider).
#include "app/dialogs/OptionsDlg.h"

#include "app/core/Prefs.h"
#include "app/dialogs/DialogControls.h"
#include "app/dialogs/OptionsChoiceRules.h"
#include "app/dialogs/OptionsHostActions.h"
#include "app/dialogs/SearchProviders.h"

#include "Shared/controls/CheckBox.h"
#include "Shared/controls/SDropButtonEx.h"
#include "Shared/controls/StaticText.h"
#include "Shared/controls/UILayout.h"
#include "Shared/controls/WindowRegistry.h"
#include "Shared/core/AppEvents.h"
#include "Shared/editor/dialogs/DialogText.h"
#include "Shared/themes/ScreenMetrics.h"
#include "Shared/themes/Skin.h"

namespace
{
const int kScalingWidth = 140; // at 100 % DPI
const UINT kMiscFirstId = 40000;
// The order is shared by the values array in CreateMiscPage, the tray flags in SaveMiscPage and
// the fixed indexes 4 and 5 used for always on top and the cursor. Entry i also gets the command
// id kMiscFirstId + i, so 40000 to 40005. Moving a key means changing all of these together.
const LPCWSTR kMiscKeys[6] = {L"OPTIONSDLG_PAGE_MISC_SHOW_TRAY_ICON", L"OPTIONSDLG_PAGE_MISC_MINIMIZE_TO_TRAY",
                              L"OPTIONSDLG_PAGE_MISC_CLOSE_TO_TRAY",
                              L"OPTIONSDLG_PAGE_MISC_SHOW_TRAY_RIGHT_CLICK_ONLY",
                              L"OPTIONSDLG_PAGE_MISC_ALWAYS_ON_TOP", L"OPTIONSDLG_PAGE_MISC_ANIMATED_CURSOR"};

const int kWrapWidth = 400; // multi-line check boxes wrap here at 100 % DPI

// A multi-line check box gets its natural size and a wrap width, so that its height can follow the
// wrapped text. Other controls, for which the cast gives null or IsMultiLine is false, fill the
// width.
void AddTop(CUILayout* pLayout, CWnd* pControl, bool bTabStop)
{
    auto* pCheck = dynamic_cast<CCheckBox*>(pControl);
    if (pCheck != nullptr && pCheck->IsMultiLine())
    {
        pLayout->AddCell(CLayoutCell(pControl, LayoutAlignTop, bTabStop, LayoutSizeNatural, LayoutSizeNatural,
                                     ScaleX(kWrapWidth)));
        return;
    }
    pLayout->AddCell(CLayoutCell(pControl, LayoutAlignTop, bTabStop, LayoutSizeFill, LayoutSizeNatural));
}

// A null pointer or a control without a window is skipped, because EnableWindow needs a live
// handle.
void Enable(CWnd* pWnd, bool bEnable)
{
    if (pWnd != nullptr && pWnd->GetSafeHwnd() != nullptr)
    {
        pWnd->EnableWindow(bEnable ? TRUE : FALSE);
    }
}
} // namespace

// ---- page 2 ----

void COptionsDlg::CreateMiscPage()
{
    CPrefs* pPrefs = GetAppPrefs();
    if (pPrefs == nullptr)
    {
        return;
    }
    const bool values[6] = {pPrefs->m_bSysTrayShow,        pPrefs->m_bSysTrayMin,
                            pPrefs->m_bSysTrayClose,       pPrefs->m_bSysTrayRightClkOnly,
                            pPrefs->m_bAlwaysOnTop,        pPrefs->m_bRichTextAnimatedCursorHighlightingEffect};
    for (int i = 0; i < 6; ++i)
    {
        m_pMiscChecks[i] = MakeCheck(kMiscKeys[i], kMiscFirstId + i, false);
        m_pMiscChecks[i]->SetCheck(values[i]);
    }
    CStaticText* pLabel = AddDialogLabel(this, m_pLanguage, L"OPTIONSDLG_PAGE_MISC_INTERFACE_SCALING_LABEL");
    m_pScaling = MakeChoice();
    // The automatic choice takes id 1. The other entries use their percentage as the id, so
    // SaveMiscPage can read the setting from the id alone.
    m_pScaling->AddChoice(DialogText(m_pLanguage, L"OPTIONSDLG_PAGE_MISC_INTERFACE_SCALING_AUTO"), 1);
    for (const int nPercent : kScalingPercents)
    {
        CString strText;
        strText.Format(L"%d%%", nPercent);
        m_pScaling->AddChoice(strText, nPercent);
    }
    bool bStandard = true;
    const int nId = ScalingChoiceId(pPrefs->m_nViewInterfaceScalingPercents, &bStandard);
    // A stored percentage outside the standard list gets an entry of its own, so that it can be
    // selected and survives a save. For an id of 130 the text is "130%", the doubled percent sign
    // in the format printing one.
    if (!bStandard)
    {
        CString strText;
        strText.Format(L"%d%%", nId);
        m_pScaling->AddChoice(strText, nId);
    }
    m_pScaling->SelectItemById(nId);

    CUILayout* pPage = m_pPages[kPageMisc - 1];
    for (int i = 0; i < 4; ++i)
    {
        AddTop(pPage, m_pMiscChecks[i], true);
    }
    pPage->AddSpacer(LayoutAlignTop);
    AddTop(pPage, m_pMiscChecks[4], true);
    pPage->AddSpacer(LayoutAlignTop);
    AddTop(pPage, m_pMiscChecks[5], true);
    pPage->AddSpacer(LayoutAlignTop);
    pPage->AddCell(CLayoutCell(pLabel, LayoutAlignTop, false, LayoutSizeNatural, LayoutSizeNatural));
    pPage->AddCell(CLayoutCell(m_pScaling, LayoutAlignTop, true, LayoutSizeFixed, LayoutSizeNatural,
                               ScaleX(kScalingWidth)));
}

bool COptionsDlg::SaveMiscPage(CPrefs& prefs)
{
    if (m_pScaling == nullptr)
    {
        return true;
    }
    const COptionsHostActions& host = GetOptionsHostActions();
    bool* trayFlags[4] = {&prefs.m_bSysTrayShow, &prefs.m_bSysTrayMin, &prefs.m_bSysTrayClose,
                          &prefs.m_bSysTrayRightClkOnly};
    bool bTrayChanged = false;
    // The four tray flags are compared first and copied afterwards, so the host is called once for
    // the whole group, and not at all if none differs.
    for (int i = 0; i < 4; ++i)
    {
        bTrayChanged = bTrayChanged || *trayFlags[i] != m_pMiscChecks[i]->m_bChecked;
    }
    if (bTrayChanged)
    {
        for (int i = 0; i < 4; ++i)
        {
            *trayFlags[i] = m_pMiscChecks[i]->m_bChecked;
        }
        // The flags are written before this call, so a host that reads the prefs finds the new
        // state. The host actions are optional: with a null pointer the setting is stored and
        // nothing more happens.
        if (host.m_pfnUpdateTrayState != nullptr)
        {
            host.m_pfnUpdateTrayState();
        }
    }
    if (prefs.m_bAlwaysOnTop != m_pMiscChecks[4]->m_bChecked)
    {
        prefs.m_bAlwaysOnTop = m_pMiscChecks[4]->m_bChecked;
        if (host.m_pfnSetAlwaysOnTop != nullptr)
        {
            host.m_pfnSetAlwaysOnTop(prefs.m_bAlwaysOnTop);
        }
    }
    prefs.m_bRichTextAnimatedCursorHighlightingEffect = m_pMiscChecks[5]->m_bChecked;
    const int nId = m_pScaling->GetSelectedId();
    // Translates the choice id to the stored form: 1, the automatic choice, becomes 0, while 150
    // stays 150. CreateMiscPage makes the opposite step through ScalingChoiceId.
    const int nValue = nId > 1 ? nId : 0;
    prefs.m_nViewInterfaceScalingPercents = nValue;
    CSkin* pSkin = CSkin::GetSkin();
    // The percentage is stored before UpdateScale, which is not given it as an argument. If
    // UpdateScale returns true, the fonts are rebuilt first, then listeners are told and the
    // windows refreshed, so both find the new fonts in place.
    if (nValue != 0 && pSkin != nullptr && pSkin->UpdateScale())
    {
        pSkin->CreateFonts();
        BroadcastAppEvent(APPEVT_DISPLAY_CHANGED, nullptr);
        RefreshAllWindows();
    }
    return true;
}

// ---- page 8 ----

void COptionsDlg::CreateStartupPage()
{
    CPrefs* pPrefs = GetAppPrefs();
    if (pPrefs == nullptr)
    {
        return;
    }
    m_pAutostart = MakeCheck(L"OPTIONSDLG_PAGE_STARTUP_CHECK_AUTOSTART", 40032, true);
    m_pAutostart->SetCheck(pPrefs->m_bStartupRunWithOSStart);
    m_pHideOnAutostart = MakeCheck(L"OPTIONSDLG_PAGE_STARTUP_CHECK_HIDEONAUTOSTART", 40033, false);
    m_pHideOnAutostart->SetCheck(pPrefs->m_bStartupHideWhenRunWithOSStart);
    CUILayout* pPage = m_pPages[kPageStartup - 1];
    AddTop(pPage, m_pAutostart, true);
    AddTop(pPage, m_pHideOnAutostart, true);
    // Needs both boxes and their check marks, so it closes the page's construction.
    UpdateStartupPage();
}

// Hiding at start matters only with autostart, so its box follows the autostart box. Only the
// enabled state changes; the mark is kept and SaveStartupPage stores it even while the box is
// disabled.
void COptionsDlg::UpdateStartupPage()
{
    if (m_pAutostart != nullptr)
    {
        Enable(m_pHideOnAutostart, m_pAutostart->m_bChecked);
    }
}

void COptionsDlg::OnStartupCommand()
{
    UpdateStartupPage();
}

// The registry call comes after the prefs are set and takes its value from them, so the two agree
// on what was asked for.
bool COptionsDlg::SaveStartupPage(CPrefs& prefs)
{
    if (m_pAutostart == nullptr)
    {
        return true;
    }
    prefs.m_bStartupRunWithOSStart = m_pAutostart->m_bChecked;
    prefs.m_bStartupHideWhenRunWithOSStart = m_pHideOnAutostart->m_bChecked;
    // Written (or removed) on every apply, changed or not.
    SetAutostartRegistry(prefs.m_bStartupRunWithOSStart);
    return true;
}

// ---- page 9 ----

void COptionsDlg::CreateInternetPage()
{
    CPrefs* pPrefs = GetAppPrefs();
    if (pPrefs == nullptr)
    {
        return;
    }
    m_pPasteSource = MakeCheck(L"OPTIONSDLG_PAGE_INTERNET_INCLUDE_SOURCE_URL_ON_PASTING_TEXT", 40036, true);
    m_pPasteSource->SetCheck(pPrefs->m_bRichTextPasteSourcePageURL);
    m_pAutoUpdate = MakeCheck(L"OPTIONSDLG_PAGE_INTERNET_CHECK_AUTOUPDATE", 40037, true);
    m_pAutoUpdate->SetCheck(pPrefs->m_bInternetCheckForAutoUpdate);
    m_pBeta = MakeCheck(L"OPTIONSDLG_PAGE_INTERNET_CHECK_BETAUPDATE", 40038, true);
    m_pBeta->SetCheck(pPrefs->m_bInternetIncludeBetaWhenCheck);
    CStaticText* pLabel = AddDialogLabel(this, m_pLanguage, L"OPTIONSDLG_PAGE_INTERNET_SEARCH_ENGINE_NAME_HEADER");
    m_pSearch = MakeChoice();
    const int nCount = GetSearchProviderCount();
    int nSelected = 0;
    for (int i = 0; i < nCount; ++i)
    {
        m_pSearch->AddChoice(GetSearchProvider(i).m_pszName, i + 1);
        // Providers are matched by name, and the id is the index plus 1, which leaves 0 free to
        // mean that none matched.
        if (pPrefs->m_strInternetSearchProviderName == GetSearchProvider(i).m_pszName)
        {
            nSelected = i + 1;
        }
    }
    // A stored provider that is not in the table is listed under its own name with the id after
    // the last one: with 4 providers it gets id 5. SaveInternetPage recognises it by that id.
    if (nSelected == 0)
    {
        nSelected = nCount + 1;
        m_pSearch->AddChoice(pPrefs->m_strInternetSearchProviderName, nSelected);
    }
    m_pSearch->SelectItemById(nSelected);
    CUILayout* pPage = m_pPages[kPageInternet - 1];
    AddTop(pPage, m_pPasteSource, true);
    pPage->AddSpacer(LayoutAlignTop);
    AddTop(pPage, m_pAutoUpdate, true);
    pPage->AddSpacer(LayoutAlignTop);
    pPage->AddSpacer(LayoutAlignTop);
    AddTop(pPage, m_pBeta, true);
    pPage->AddSpacer(LayoutAlignTop);
    pPage->AddCell(CLayoutCell(pLabel, LayoutAlignTop, false, LayoutSizeNatural, LayoutSizeNatural));
    pPage->AddCell(CLayoutCell(m_pSearch, LayoutAlignTop, true, LayoutSizePercent, LayoutSizeNatural, 40));
    UpdateInternetPage();
}

// The beta box has a meaning only while update checks are on. It is disabled otherwise, but keeps
// its mark, which is still saved.
void COptionsDlg::UpdateInternetPage()
{
    if (m_pAutoUpdate != nullptr)
    {
        Enable(m_pBeta, m_pAutoUpdate->m_bChecked);
    }
}

void COptionsDlg::OnInternetCommand()
{
    UpdateInternetPage();
}

// A null m_pSearch means that the page was not built; the result is then true and prefs stays as
// it is. No step here refuses a value, so a built page returns true as well.
bool COptionsDlg::SaveInternetPage(CPrefs& prefs)
{
    if (m_pSearch == nullptr)
    {
        return true;
    }
    prefs.m_bInternetCheckForAutoUpdate = m_pAutoUpdate->m_bChecked;
    prefs.m_bInternetIncludeBetaWhenCheck = m_pBeta->m_bChecked;
    prefs.m_bRichTextPasteSourcePageURL = m_pPasteSource->m_bChecked;
    const int nId = m_pSearch->GetSelectedId();
    // Only ids from the table are turned back into an index. The extra entry for an unknown
    // provider, id 5 with 4 providers, falls outside the range, so its stored name and query
    // pattern are both kept. For a known one, both come from the same table entry, which keeps
    // name and pattern matched.
    if (nId >= 1 && nId <= GetSearchProviderCount())
    {
        prefs.m_strInternetSearchProviderName = GetSearchProvider(nId - 1).m_pszName;
        prefs.m_strInternetSearchProviderQueryPattern = GetSearchProvider(nId - 1).m_pszQueryPattern;
    }
    return true;
}
