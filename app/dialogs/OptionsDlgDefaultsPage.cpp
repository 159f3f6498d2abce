// Options page 1: the rich-text editor's defaults (font, colour, tab width,
// bullet, date and time stamp forms).
#include "app/dialogs/OptionsDlg.h"

#include "app/core/Prefs.h"
#include "app/dialogs/DialogControls.h"
#include "app/dialogs/OptionsChoiceRules.h"

#include "Shared/controls/SColorButton.h"
#include "Shared/controls/SDropButtonEx.h"
#include "Shared/controls/StaticText.h"
#include "Shared/controls/UILayout.h"
#include "Shared/core/AppEvents.h"
#include "Shared/core/FormatUtils.h"
#include "Shared/document/RichTextLine.h"
#include "Shared/editor/dialogs/DialogText.h"
#include "Shared/themes/InstalledFontList.h"
#include "Shared/themes/ScreenMetrics.h"

#include <cwchar>

namespace
{
const int kNarrowWidth = 70; // at 100 % DPI

CString NumberText(int nValue)
{
    CString strText;
    strText.Format(L"%d", nValue);
    return strText;
}

// The number doubles as the id of its choice, so SaveDefaultsPage gets the size or tab width
// straight from GetSelectedId, with no parsing of the text.
void FillNumbers(CSDropButtonEx* pChoice, const std::vector<int>& values, int nCurrent)
{
    for (const int nValue : values)
    {
        pChoice->AddChoice(NumberText(nValue), nValue);
    }
    pChoice->SelectItemById(nCurrent);
}

CString ChoiceText(CSDropButtonEx* pChoice)
{
    CString strText;
    pChoice->GetWindowText(strText);
    return strText;
}
} // namespace

// Fills each list and then selects the stored value. Without prefs nothing is created, and
// SaveDefaultsPage takes a null m_pFontName as the sign of that.
void COptionsDlg::CreateDefaultsPage()
{
    CPrefs* pPrefs = GetAppPrefs();
    if (pPrefs == nullptr)
    {
        return;
    }
    CStaticText* pHeader = AddDialogLabel(this, m_pLanguage, L"OPTIONSDLG_PAGE_DEFAULTS_TEXT_EDITOR_DEFS_HEADER");
    pHeader->SetStyle(false, true, CLR_INVALID);

    CStaticText* pFontLabel = AddDialogLabel(this, m_pLanguage, L"OPTIONSDLG_PAGE_DEFAULTS_DEF_FONT_NAME");
    m_pFontName = MakeChoice();
    CInstalledFontList fonts;
    fonts.Enumerate();
    for (int i = 0; i < fonts.m_names.GetSize(); ++i)
    {
        m_pFontName->AddChoice(fonts.m_names[i], i + 1);
        // The comparison is exact, letter case included, so a stored name in another case selects
        // no item here. The ids only serve this selection: SaveDefaultsPage reads the font from
        // the control's text.
        if (fonts.m_names[i] == pPrefs->m_strDefaultPrefsFontName)
        {
            m_pFontName->SelectItemById(i + 1);
        }
    }
    // An uninstalled stored font still shows by name.
    m_pFontName->SetWindowText(pPrefs->m_strDefaultPrefsFontName);

    CStaticText* pSizeLabel = AddDialogLabel(this, m_pLanguage, L"OPTIONSDLG_PAGE_DEFAULTS_DEF_FONT_SIZE");
    m_pFontSize = MakeChoice();
    const int nSize = std::max(1, pPrefs->m_nDefaultPrefsFontSize);
    FillNumbers(m_pFontSize, FontSizeChoices(nSize), nSize);

    CStaticText* pColorLabel = AddDialogLabel(this, DialogText(m_pLanguage, L"EDITCTL_FONT_COLOR") + L":");
    m_pFontColor = new CSColorButton();
    GetOwnedControls().Add(m_pFontColor);
    m_pFontColor->Create(L"", pPrefs->m_crDefaultPrefsFontColor, this, 0);

    CStaticText* pTabLabel = AddDialogLabel(this, m_pLanguage, L"OPTIONSDLG_PAGE_DEFAULTS_TAB_WIDTH_IN_SPACES");
    m_pTabWidth = MakeChoice();
    // Brings the stored width into 1 to 100 before it is offered: 0 becomes 1 and 250 becomes 100.
    // SaveDefaultsPage compares the selected id with the stored width, so with 100 selected a
    // stored 250 is replaced even if the user changed nothing.
    const int nTab = std::clamp(pPrefs->m_nRichTextSpacesNumInSingleTabChar, 1, 100);
    FillNumbers(m_pTabWidth, TabWidthChoices(nTab), nTab);

    CStaticText* pBulletLabel = AddDialogLabel(this, m_pLanguage, L"OPTIONSDLG_PAGE_DEFAULTS_BULLET_CHAR_LABEL");
    m_pBullet = MakeChoice();
    const wchar_t* pszBullets = GetBulletCharacters();
    // A null set counts as empty; the list then holds just the stored bullet, added below with id
    // 1.
    const int nBullets = pszBullets != nullptr ? static_cast<int>(std::wcslen(pszBullets)) : 0;
    int nBulletId = 0;
    for (int i = 0; i < nBullets; ++i)
    {
        const CString strBullet(pszBullets[i]);
        m_pBullet->AddChoice(strBullet, i + 1);
        if (strBullet == pPrefs->m_strRichTextBulletCharacter)
        {
            nBulletId = i + 1;
        }
    }
    // Ids start at 1, so 0 can mean "no match". A stored bullet outside the set gets its own entry
    // with the next free id: with 5 characters in the set it becomes id 6. Without that entry the
    // list could not show the current setting.
    if (nBulletId == 0)
    {
        nBulletId = nBullets + 1;
        m_pBullet->AddChoice(pPrefs->m_strRichTextBulletCharacter, nBulletId);
    }
    m_pBullet->SelectItemById(nBulletId);

    const COleDateTime sample(2012, 3, 20, 7, 30, 0);
    const CString strShort = DialogText(m_pLanguage, L"OPTIONSDLG_PAGE_DEFAULTS_DATE_TIME_FORMAT_SHORT");
    const CString strLong = DialogText(m_pLanguage, L"OPTIONSDLG_PAGE_DEFAULTS_DATE_TIME_FORMAT_LONG");
    CStaticText* pDateLabel = AddDialogLabel(this, m_pLanguage, L"OPTIONSDLG_PAGE_DEFAULTS_DATE_STAMP_HEADER");
    m_pDateStamp = MakeChoice();
    // The id is the stored format plus 1: a stored 1 selects the short form, id 2, and a stored 0
    // the long form, id 1. The short form is listed first although its id is higher, so list
    // position must not be taken for the format. The fixed sample, 20 March 2012 at 7:30, shows
    // how each form looks.
    m_pDateStamp->AddChoice(strShort + L" (" + FormatDate(sample, true) + L")", 2);
    m_pDateStamp->AddChoice(strLong + L" (" + FormatDate(sample, false) + L")", 1);
    m_pDateStamp->SelectItemById(pPrefs->m_nDefaultDateStampFormat + 1);
    CStaticText* pTimeLabel = AddDialogLabel(this, m_pLanguage, L"OPTIONSDLG_PAGE_DEFAULTS_TIME_STAMP_HEADER");
    m_pTimeStamp = MakeChoice();
    m_pTimeStamp->AddChoice(strShort + L" (" + FormatTime(sample, true) + L")", 2);
    m_pTimeStamp->AddChoice(strLong + L" (" + FormatTime(sample, false) + L")", 1);
    m_pTimeStamp->SelectItemById(pPrefs->m_nDefaultTimeStampFormat + 1);

    const double dNarrow = ScaleX(kNarrowWidth);
    // Puts a label above its control. A positive dWidth fixes the control's width, while 0 lets it
    // fill the column. bGap adds a spacer above the pair and is false for the first pair of a
    // column.
    auto addPair = [](CUILayout* pColumn, CStaticText* pLabel, CWnd* pControl, double dWidth, bool bGap) {
        if (bGap)
        {
            pColumn->AddSpacer(LayoutAlignTop);
        }
        pColumn->AddCell(CLayoutCell(pLabel, LayoutAlignTop, false, LayoutSizeNatural, LayoutSizeNatural));
        pColumn->AddCell(CLayoutCell(pControl, LayoutAlignTop, true, dWidth > 0 ? LayoutSizeFixed : LayoutSizeFill,
                                     LayoutSizeNatural, dWidth));
    };
    CUILayout* pLeft = NewLayout();
    addPair(pLeft, pFontLabel, m_pFontName, 0, false);
    addPair(pLeft, pSizeLabel, m_pFontSize, dNarrow, true);
    addPair(pLeft, pColorLabel, m_pFontColor, dNarrow, true);
    addPair(pLeft, pTabLabel, m_pTabWidth, dNarrow, true);
    CUILayout* pRight = NewLayout();
    addPair(pRight, pDateLabel, m_pDateStamp, 0, false);
    addPair(pRight, pTimeLabel, m_pTimeStamp, 0, true);
    addPair(pRight, pBulletLabel, m_pBullet, dNarrow, true);
    CUILayout* pPage = m_pPages[kPageDefaults - 1];
    pPage->AddCell(CLayoutCell(pHeader, LayoutAlignTop, false, LayoutSizeNatural, LayoutSizeNatural));
    // The left column takes half of the width and the right one fills what remains, so the order
    // of these two cells decides which is which.
    pPage->AddCell(CLayoutCell(pLeft, LayoutAlignLeft, true, LayoutSizePercent, LayoutSizeNatural, 50));
    pPage->AddCell(CLayoutCell(pRight, LayoutAlignLeft, true, LayoutSizeFill, LayoutSizeNatural));
}

bool COptionsDlg::SaveDefaultsPage(CPrefs& prefs)
{
    if (m_pFontName == nullptr)
    {
        return true;
    }
    bool bChanged = false;
    const int nSize = m_pFontSize->GetSelectedId();
    const COLORREF crColor = m_pFontColor->GetColor();
    const CString strName = ChoiceText(m_pFontName);
    // Any difference in the three font settings enters the block, but an empty name or a size
    // below 1 leaves its stored value alone.
    if (strName != prefs.m_strDefaultPrefsFontName || nSize != prefs.m_nDefaultPrefsFontSize ||
        crColor != prefs.m_crDefaultPrefsFontColor)
    {
        if (!strName.IsEmpty())
        {
            prefs.m_strDefaultPrefsFontName = strName;
        }
        if (nSize > 0)
        {
            prefs.m_nDefaultPrefsFontSize = nSize;
        }
        prefs.m_crDefaultPrefsFontColor = crColor;
        // Called after the name, size and colour are stored, so that the font description is built
        // from the new values.
        prefs.BuildDefaultPrefsLogFont();
        bChanged = true;
    }
    // Undoes the plus 1 of the choice ids: id 2 is stored as 1 and id 1 as 0. An id below 1 also
    // gives 0, the long form.
    prefs.m_nDefaultDateStampFormat = std::max(0, m_pDateStamp->GetSelectedId() - 1);
    prefs.m_nDefaultTimeStampFormat = std::max(0, m_pTimeStamp->GetSelectedId() - 1);
    const CString strBullet = ChoiceText(m_pBullet);
    if (!strBullet.IsEmpty())
    {
        prefs.m_strRichTextBulletCharacter = strBullet;
    }
    const int nTab = m_pTabWidth->GetSelectedId();
    if (nTab > 0 && nTab != prefs.m_nRichTextSpacesNumInSingleTabChar)
    {
        prefs.m_nRichTextSpacesNumInSingleTabChar = nTab;
        bChanged = true;
    }
    // Font and tab changes share one event, sent after both are stored. The stamp formats and the
    // bullet do not set bChanged.
    if (bChanged)
    {
        BroadcastAppEvent(APPEVT_EDITOR_OPTIONS_CHANGED, nullptr);
    }
    return true;
}
