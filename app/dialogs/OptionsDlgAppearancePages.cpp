// Options pages 5, 6 and 7: skin theme, interface sounds and language module.
#include "app/dialogs/OptionsDlg.h"

#include "app/core/Prefs.h"
#include "app/dialogs/DialogControls.h"
#include "app/dialogs/LanguageEditorDlg.h"

#include "Shared/appbase/AppBase.h"
#include "Shared/controls/CheckBox.h"
#include "Shared/controls/HyperLink.h"
#include "Shared/controls/ListRow.h"
#include "Shared/controls/MsgBoxes.h"
#include "Shared/controls/SButton.h"
#include "Shared/controls/SimpleTextList.h"
#include "Shared/controls/SoundsCustomizeList.h"
#include "Shared/controls/UILayout.h"
#include "Shared/core/AppEvents.h"
#include "Shared/core/Language.h"
#include "Shared/core/LanguagesMgr.h"
#include "Shared/core/Logger.h"
#include "Shared/editor/dialogs/DialogText.h"
#include "Shared/themes/ResourceFolders.h"
#include "Shared/themes/ScreenMetrics.h"
#include "Shared/themes/Skin.h"
#include "Shared/themes/SkinList.h"

#include <memory>

namespace
{
// Fills the skin, sound and language pages and carries out their choices on apply. The skin and
// language pages share one scheme: a catalogue object is kept in a member, and a list row's id is
// the catalogue index plus one, so rows can be sorted while CurrentIndex still finds the entry.
// Their save methods do nothing without a selection or when the preference already holds it;
// otherwise they store the name and load it at once. The sound list instead loads from and saves
// to the sound manager itself, with UpdateSoundsPage keeping its buttons in step. None of the
// three save methods refuses a value.
const int kListMinWidth = 250;  // at 100 % DPI
const int kListMinHeight = 200;
const wchar_t kSkinsAddress[] = L"https://www.quillmarsh.example/skins/";
const wchar_t kNotImplemented[] = L"Sorry, this feature is unimplemented yet in this application version. Please "
                                  L"sorry for inconvenience, and expect it to be working in future builds.";

// Indexes into m_pSoundButtons, in the order of the buttons on the row. The command ids run
// differently: SoundReset is the last index, 4, but its command is 40025.
enum SoundButton
{
    SoundPlay = 0,
    SoundEnable = 1,
    SoundDisable = 2,
    SoundBrowse = 3,
    SoundReset = 4
};

// The list belongs to owned, not to the caller. It starts unsorted; the page adds its rows first
// and then calls SortKeepingCurrent.
CSimpleTextList* MakeNameList(COwnedControls& owned, CWnd* pParent, const CString& strTitle)
{
    CSimpleTextList* pList = new CSimpleTextList();
    owned.Add(pList);
    pList->Create(pParent, false);
    pList->SetColumnCount(1, false);
    pList->SetColumnTitle(0, strTitle);
    pList->SetColumnWidth(0, true, 100);
    // Named by its title for screen readers and test drivers.
    pList->SetWindowText(strTitle);
    return pList;
}

// Callers pass the catalogue index plus one as nId, which CurrentIndex reverses. The row is handed
// to the list and not used here afterwards.
void AddNameRow(CSimpleTextList* pList, int nId, const CString& strText)
{
    CListRow* pRow = new CListRow(1, CRecordId(static_cast<unsigned>(nId)), 0);
    pRow->SetColumnText(0, strText);
    pList->AddRow(pRow, false);
}

// The catalogue index of the current row; -1 when there is none.
int CurrentIndex(CSimpleTextList* pList, int nCount)
{
    if (pList == nullptr || pList->GetCurRow() < 0)
    {
        return -1;
    }
    CRecordId id;
    pList->GetCurRowId(id);
    // The row's position says nothing about the entry once the list is sorted, so the id is
    // matched instead: entry 2 has id 3 and yields 2 on whichever row it stands. nCount must be
    // the size of the catalogue that filled the list.
    for (int i = 0; i < nCount; ++i)
    {
        if (id == CRecordId(static_cast<unsigned>(i + 1)))
        {
            return i;
        }
    }
    return -1;
}

// Sorting moves rows, so the current one is remembered by id and selected again afterwards; its
// row number could point at another entry by then.
void SortKeepingCurrent(CSimpleTextList* pList)
{
    CRecordId current;
    const bool bHasCurrent = pList->GetCurRow() >= 0;
    if (bHasCurrent)
    {
        pList->GetCurRowId(current);
    }
    pList->EnableSorting();
    pList->SortByColumn(0, true);
    if (bHasCurrent)
    {
        pList->SelectRowById(current);
    }
}
} // namespace

// ---- page 5 ----

void COptionsDlg::CreateSkinsPage()
{
    m_pSkinList = MakeNameList(GetOwnedControls(), this, DialogText(m_pLanguage, L"OPTIONSDLG_PAGE_SKINS_LIST_TITLE"));
    m_pSkinLink = new CHyperLink();
    GetOwnedControls().Add(m_pSkinLink);
    m_pSkinLink->Create(DialogText(m_pLanguage, L"OPTIONSDLG_PAGE_SKINS_CREATE_URL"), kSkinsAddress, 0, this);
    CUILayout* pPage = m_pPages[kPageSkins - 1];
    pPage->AddCell(CLayoutCell(m_pSkinLink, LayoutAlignTop, true, LayoutSizeNatural, LayoutSizeNatural));
    pPage->AddCell(CLayoutCell(m_pSkinList, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeFill,
                               ScaleX(kListMinWidth), ScaleY(kListMinHeight)));

    // Kept in a member because SaveSkinsPage turns the selected row back into an index of this
    // same catalogue.
    m_pSkins = std::make_unique<CSkinList>();
    CSkin* pSkin = CSkin::GetSkin();
    int nCurrent = -1;
    for (int i = 0; i < m_pSkins->GetCount(); ++i)
    {
        const CString strName = m_pSkins->GetThemeName(i);
        AddNameRow(m_pSkinList, i + 1, strName);
        // The loaded skin may be known by its theme name or its skin name, so either counts. The
        // first match wins, and later entries with an equal name do not replace it.
        if (nCurrent < 0 && pSkin != nullptr &&
            (strName == pSkin->GetThemeName() || strName == pSkin->GetSkinName()))
        {
            nCurrent = i;
        }
    }
    // Without a match no row is selected here. If none is current at apply time, SaveSkinsPage
    // gets index -1, hence an empty name, and leaves the preference alone.
    if (nCurrent >= 0)
    {
        m_pSkinList->SelectRowById(CRecordId(static_cast<unsigned>(nCurrent + 1)));
    }
    SortKeepingCurrent(m_pSkinList);
}

bool COptionsDlg::SaveSkinsPage(CPrefs& prefs)
{
    if (m_pSkins == nullptr)
    {
        return true;
    }
    const int nIndex = CurrentIndex(m_pSkinList, m_pSkins->GetCount());
    const CString strName = nIndex >= 0 ? m_pSkins->GetThemeName(nIndex) : CString();
    // The empty name covers a missing selection. The comparison keeps an Apply that did not touch
    // this page from loading the skin again and redrawing all windows.
    if (strName.IsEmpty() || strName == prefs.m_strSkinThemeName)
    {
        return true;
    }
    prefs.m_strSkinThemeName = strName;
    CSkin* pSkin = CSkin::GetSkin();
    if (pSkin != nullptr)
    {
        // Loading redraws every window; a broken skin falls back to the default one.
        pSkin->Load(strName, true, m_pSkins.get(), nIndex);
    }
    return true;
}

// ---- page 6 ----

void COptionsDlg::CreateSoundsPage()
{
    m_pSoundList = new CSoundsCustomizeList();
    GetOwnedControls().Add(m_pSoundList);
    m_pSoundList->Create(this, false);
    m_pSoundList->UpdateRowHeight();
    m_pSoundList->LoadFromManager();
    m_pSoundsCheck = MakeCheck(L"ENABLE_SOUNDS", 40024, false);
    // Read from the list, so LoadFromManager has to come before it.
    m_pSoundsCheck->SetCheck(m_pSoundList->AreSoundsEnabled());
    m_pSoundButtons[SoundPlay] = AddDialogButton(this, m_pLanguage, L"PLAY_SELECTED_SND", 9, 40026);
    m_pSoundButtons[SoundEnable] = AddDialogButton(this, m_pLanguage, L"ENABLE_TXT", -1, 40027);
    m_pSoundButtons[SoundDisable] = AddDialogButton(this, m_pLanguage, L"DISABLE_TXT", -1, 40028);
    m_pSoundButtons[SoundBrowse] =
        AddDialogButton(this, m_pLanguage, L"OPTIONSDLG_PAGE_SOUNDS_BROWSE_SND_BTN", 18, 40029);
    m_pSoundButtons[SoundReset] = AddDialogButton(this, m_pLanguage, L"RESET_THEME_BTN", 12, 40025);

    CUILayout* pRow = NewLayout();
    // Spacers put before each button: Play stands first, one gap, Enable and Disable side by side,
    // one gap, Browse, and two gaps to set Reset apart.
    const int nGapBefore[5] = {0, 1, 0, 1, 2};
    for (int i = 0; i < 5; ++i)
    {
        for (int n = 0; n < nGapBefore[i]; ++n)
        {
            pRow->AddSpacer(LayoutAlignLeft);
        }
        pRow->AddCell(CLayoutCell(m_pSoundButtons[i], LayoutAlignLeft, true, LayoutSizeNatural, LayoutSizeNatural));
    }
    CUILayout* pPage = m_pPages[kPageSounds - 1];
    pPage->AddCell(CLayoutCell(m_pSoundsCheck, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeNatural));
    // Added before the list so that the row gets its strip at the bottom and the list fills the
    // rest.
    pPage->AddCell(CLayoutCell(pRow, LayoutAlignBottom, true, LayoutSizeFill, LayoutSizeNatural));
    pPage->AddCell(CLayoutCell(m_pSoundList, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeFill,
                               ScaleX(kListMinWidth), ScaleY(kListMinHeight)));
    // Sets the first button states. It must stay after the buttons are made, because
    // UpdateSoundsPage checks only the list and the check box for null.
    UpdateSoundsPage();
}

void COptionsDlg::UpdateSoundsPage()
{
    if (m_pSoundList == nullptr || m_pSoundsCheck == nullptr)
    {
        return;
    }
    const bool bOn = m_pSoundsCheck->m_bChecked;
    const bool bSelected = m_pSoundList->GetCurRow() >= 0;
    // The check box state is passed to the list on each update, so the list already has it when
    // SaveSoundsPage calls SaveToManager.
    m_pSoundList->SetSoundsEnabled(bOn);
    const bool bBoth = bOn && bSelected;
    m_pSoundButtons[SoundPlay]->EnableWindow(bBoth ? TRUE : FALSE);
    m_pSoundButtons[SoundBrowse]->EnableWindow(bBoth ? TRUE : FALSE);
    // With true as second argument the result serves as a question, whether the selected sound can
    // be switched that way; OnSoundCommand passes false to switch it. The && keeps the question
    // from being asked without a selection.
    m_pSoundButtons[SoundEnable]->EnableWindow(bBoth && m_pSoundList->SetSelectedEnabled(true, true) ? TRUE : FALSE);
    m_pSoundButtons[SoundDisable]->EnableWindow(bBoth && m_pSoundList->SetSelectedEnabled(false, true) ? TRUE
                                                                                                      : FALSE);
    // Resetting concerns the whole list, so it needs no selected row.
    m_pSoundButtons[SoundReset]->EnableWindow(bOn ? TRUE : FALSE);
}

void COptionsDlg::OnSoundCommand(UINT nId)
{
    try
    {
        if (m_pSoundList == nullptr)
        {
            return;
        }
        const bool bSelected = m_pSoundList->GetCurRow() >= 0;
        switch (nId)
        {
        // Playing and browsing return at once; the remaining commands go on to UpdateSoundsPage,
        // since they can change which buttons apply.
        case 40026:
            if (bSelected)
            {
                m_pSoundList->PlaySelected();
            }
            return;
        case 40029:
            if (bSelected)
            {
                m_pSoundList->ChooseSelectedFile();
            }
            return;
        case 40027:
        case 40028:
            if (bSelected)
            {
                m_pSoundList->SetSelectedEnabled(nId == 40027, false);
            }
            break;
        case 40025:
            m_pSoundList->ResetToDefaults();
            break;
        // The check box's own command, 40024, arrives here: it needs no action beyond the update
        // below, which reads the new state.
        default:
            break;
        }
        UpdateSoundsPage();
    }
    catch (...)
    {
        LogPrintf(L"Error: exception in a sound command of the options dialog");
    }
}

bool COptionsDlg::SaveSoundsPage(CPrefs&)
{
    // The result decides only whether the event is sent; the page reports success either way.
    // Nothing goes through the preferences object, hence the unnamed parameter.
    if (m_pSoundList != nullptr && m_pSoundList->SaveToManager())
    {
        BroadcastAppEvent(APPEVT_DISPLAY_CHANGED, nullptr);
    }
    return true;
}

// ---- page 7 ----

void COptionsDlg::CreateLanguagePage()
{
    CSButton* pEdit = AddDialogButton(this, m_pLanguage, L"OPTIONSDLG_PAGE_LANGUAGE_EDIT_BTN", 18, 40021);
    CSButton* pCreate = AddDialogButton(this, m_pLanguage, L"OPTIONSDLG_PAGE_LANGUAGE_CREATE_BTN", 16, 40022);
    CSButton* pDelete = AddDialogButton(this, m_pLanguage, L"OPTIONSDLG_PAGE_LANGUAGE_DELETE_BTN", 17, 40023);
    CUILayout* pRow = NewLayout();
    for (CSButton* pButton : {pEdit, pCreate, pDelete})
    {
        pRow->AddCell(CLayoutCell(pButton, LayoutAlignLeft, true, LayoutSizeNatural, LayoutSizeNatural));
    }
    m_pLanguageList = MakeNameList(GetOwnedControls(), this,
                                   DialogText(m_pLanguage, L"OPTIONSDLG_PAGE_LANGUAGE_LIST_TITLE"));
    CUILayout* pPage = m_pPages[kPageLanguage - 1];
    pPage->AddCell(CLayoutCell(pRow, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeNatural));
    // This cell is provisional: PlaceCells later takes it out and adds it again below the link.
    pPage->AddCell(CLayoutCell(m_pLanguageList, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeFill,
                               ScaleX(kListMinWidth), ScaleY(kListMinHeight)));

    m_pLanguages = std::make_unique<CLanguagesMgr>(GetResourceFolder(ResourceFolderLanguages));
    // The loaded module is recognised by its FileDescription string, which is compared with the
    // catalogue's descriptions below. Without a language the string is empty.
    const CString strCurrent = m_pLanguage != nullptr ? CString(m_pLanguage->GetString(L"FileDescription"))
                                                      : CString();
    int nCurrent = -1;
    for (int i = 0; i < m_pLanguages->GetModuleCount(); ++i)
    {
        const CString strDescription = m_pLanguages->GetModuleDescription(i);
        AddNameRow(m_pLanguageList, i + 1, strDescription);
        if (nCurrent < 0 && strDescription == strCurrent)
        {
            nCurrent = i;
        }
    }
    if (nCurrent >= 0)
    {
        m_pLanguageList->SelectRowById(CRecordId(static_cast<unsigned>(nCurrent + 1)));
    }
    SortKeepingCurrent(m_pLanguageList);
}

void COptionsDlg::OnEditLanguage()
{
    try
    {
        AppMessageBox(kNotImplemented, MB_ICONINFORMATION, CString(), m_pLanguage);
        auto pEditor = std::make_unique<CLanguageEditorDlg>(this, m_pLanguage);
        pEditor->DoModal(true);
    }
    catch (...)
    {
        LogPrintf(L"Error: exception around the language editor");
    }
}

void COptionsDlg::OnLanguageNotImplemented(UINT)
{
    AppMessageBox(kNotImplemented, MB_ICONINFORMATION, CString(), m_pLanguage);
}

bool COptionsDlg::SaveLanguagePage(CPrefs& prefs)
{
    if (m_pLanguages == nullptr)
    {
        return true;
    }
    const int nIndex = CurrentIndex(m_pLanguageList, m_pLanguages->GetModuleCount());
    const CString strDescription = nIndex >= 0 ? m_pLanguages->GetModuleDescription(nIndex) : CString();
    // Despite its name, m_strLanguagePath is compared with and set to a module description here.
    // An unchanged choice stops at this point, so the module is not reloaded and the message does
    // not appear on every Apply.
    if (strDescription.IsEmpty() || strDescription == prefs.m_strLanguagePath)
    {
        return true;
    }
    prefs.m_strLanguagePath = strDescription;
    // The cast gives null when the running application is not a CAppBase; the choice is then
    // stored but not loaded.
    CAppBase* pApp = dynamic_cast<CAppBase*>(AfxGetApp());
    // The module's reading direction comes with it: relaid windows mirror.
    if (pApp != nullptr && pApp->LoadLanguage(strDescription, true))
    {
        AppMessageBox(DialogText(m_pLanguage, L"MSG_LANGUAGE_CHANGE_INFO"), MB_ICONINFORMATION, CString(),
                      m_pLanguage);
    }
    return true;
}
