// Options page 10: automatic saving and backups of the data file.
#include "app/dialogs/OptionsDlg.h"

#include "app/core/Prefs.h"
#include "app/dialogs/DialogControls.h"
#include "app/dialogs/OptionsChoiceRules.h"

#include "Shared/controls/CheckBox.h"
#include "Shared/controls/SButton.h"
#include "Shared/controls/StaticText.h"
#include "Shared/controls/UIGridLayout.h"
#include "Shared/controls/UILayout.h"
#include "Shared/core/AppEvents.h"
#include "Shared/core/Logger.h"
#include "Shared/core/PrefsLocation.h"
#include "Shared/editor/dialogs/DialogText.h"
#include "Shared/editor/win32/FxEdit.h"
#include "Shared/themes/ScreenMetrics.h"

#include <shellapi.h>
#include <shlobj.h>

namespace
{
const int kFieldWidth = 40; // at 100 % DPI
const int kWrapWidth = 400;
const UINT kBrowseFlags = BIF_EDITBOX | BIF_NEWDIALOGSTYLE | BIF_SHAREABLE;

CString NumberText(UINT nValue)
{
    CString strText;
    strText.Format(L"%u", nValue);
    return strText;
}

// nValue starts at 0 and the result of GetNumber is not examined, so a field it leaves unset reads
// as 0. SaveBackupPage raises that to 1 before storing it.
int FieldNumber(CFxEdit* pField)
{
    int nValue = 0;
    pField->GetNumber(&nValue);
    return nValue;
}

void Enable(CWnd* pWnd, bool bEnable)
{
    if (pWnd != nullptr && pWnd->GetSafeHwnd() != nullptr)
    {
        pWnd->EnableWindow(bEnable ? TRUE : FALSE);
    }
}

// A three-column row whose third column stretches.
CUIGridLayout* FieldRow(CUIGridLayout* pRow, CWnd* pFirst, CWnd* pField, CWnd* pLabel, double dFieldWidth)
{
    pRow->SetStretchColumn(2);
    pRow->SetCell(0, 0, CLayoutCell(pFirst, LayoutAlignLeft, true, LayoutSizeNatural, LayoutSizeNatural));
    pRow->SetCell(1, 0, CLayoutCell(pField, LayoutAlignLeft, true, LayoutSizeFixed, LayoutSizeNatural, dFieldWidth));
    pRow->SetCell(2, 0, CLayoutCell(pLabel, LayoutAlignLeft, false, LayoutSizeNatural, LayoutSizeNatural));
    return pRow;
}
} // namespace

// Creates the controls, lays them out, then loads the prefs into them. Without prefs it returns
// before creating anything; UpdateBackupPage and SaveBackupPage read a null m_pAutosave as a page
// that was not built.
void COptionsDlg::CreateBackupPage()
{
    CPrefs* pPrefs = GetAppPrefs();
    if (pPrefs == nullptr)
    {
        return;
    }
    const CString strMinutes = DialogText(m_pLanguage, L"OPTIONSDLG_PAGE_BACKUP_CHECK_AUTOSAVE_MIN");
    m_pAutosave = MakeCheck(L"OPTIONSDLG_PAGE_BACKUP_CHECK_AUTOSAVE_EVERY", 40039, false);
    m_pAutosaveMinutes = MakeNumberField();
    m_pAutosaveLabel = AddDialogLabel(this, strMinutes);
    m_pPrompt = MakeCheck(L"OPTIONSDLG_PAGE_BACKUP_CHECK_PROMPT_ON_SAVING_CHANGES", 40040, true);
    m_pAutoBackup = MakeCheck(L"OPTIONSDLG_PAGE_BACKUP_CHECK_AUTO_BACKUP", 40041, false);
    m_pBackupOnExit = MakeCheck(L"OPTIONSDLG_PAGE_BACKUP_CHECK_ON_EXIT", 40042, false);
    m_pBackupEvery = MakeCheck(L"OPTIONSDLG_PAGE_BACKUP_CHECK_EVERY", 40043, false);
    m_pInterval = MakeNumberField();
    m_pIntervalLabel = AddDialogLabel(this, strMinutes);
    m_pDeleteOld = MakeCheck(L"OPTIONSDLG_PAGE_BACKUP_CHECK_AUTO_DEL_OLD_BACKUPS", 40044, false);
    m_pDays = MakeNumberField();
    m_pDaysLabel = AddDialogLabel(this, m_pLanguage, L"OPTIONSDLG_PAGE_BACKUP_DAYS_LABEL");
    m_pLocationHeader = AddDialogLabel(this, m_pLanguage, L"OPTIONSDLG_PAGE_BACKUP_HDR_LOCATION");
    m_pSameFolder = MakeCheck(L"OPTIONSDLG_PAGE_BACKUP_CHECK_SAME_FOLDER", 40045, false, CCheckBox::kRadio);
    m_pCustomFolder = MakeCheck(L"OPTIONSDLG_PAGE_BACKUP_CHECK_CUSTOM_LOCATION", 40046, false, CCheckBox::kRadio);
    m_pFolder = new CFxEdit(m_pLanguage);
    GetOwnedControls().Add(m_pFolder);
    m_pFolder->Create(this, FxEditModeSingleLine, true, true, false);
    m_pFolder->m_bTabsAllowed = false;
    m_pBrowse = AddDialogButton(this, m_pLanguage, L"BROWSE_BUTTON", 15, 40047);
    m_pOpenFolder = AddDialogButton(this, m_pLanguage, L"FILEPROPSDLG_OPENFLDR_BTN", 6, 40048);

    const double dField = ScaleX(kFieldWidth);
    CUILayout* pPage = m_pPages[kPageBackup - 1];
    auto addTop = [pPage](CObject* pControl, bool bTabStop) {
        pPage->AddCell(CLayoutCell(pControl, LayoutAlignTop, bTabStop, LayoutSizeFill, LayoutSizeNatural));
    };
    addTop(FieldRow(NewGrid(3, 1), m_pAutosave, m_pAutosaveMinutes, m_pAutosaveLabel, dField), true);
    pPage->AddCell(CLayoutCell(m_pPrompt, LayoutAlignTop, true, LayoutSizeNatural, LayoutSizeNatural,
                               ScaleX(kWrapWidth)));
    addTop(m_pAutoBackup, true);
    CUILayout* pBlock = NewLayout();
    auto addBlock = [pBlock](CObject* pControl, bool bTabStop) {
        pBlock->AddCell(CLayoutCell(pControl, LayoutAlignTop, bTabStop, LayoutSizeFill, LayoutSizeNatural));
    };
    addBlock(m_pBackupOnExit, true);
    addBlock(FieldRow(NewGrid(3, 1), m_pBackupEvery, m_pInterval, m_pIntervalLabel, dField), true);
    addBlock(FieldRow(NewGrid(3, 1), m_pDeleteOld, m_pDays, m_pDaysLabel, dField), true);
    addBlock(m_pLocationHeader, false);
    addBlock(m_pSameFolder, true);
    addBlock(m_pCustomFolder, true);
    CUIGridLayout* pFolderRow = NewGrid(3, 1);
    pFolderRow->SetStretchColumn(0);
    pFolderRow->SetCell(0, 0, CLayoutCell(m_pFolder, LayoutAlignLeft, true, LayoutSizeFill, LayoutSizeNatural));
    pFolderRow->SetCell(1, 0, CLayoutCell(m_pBrowse, LayoutAlignLeft, true, LayoutSizeNatural, LayoutSizeNatural));
    pFolderRow->SetCell(2, 0, CLayoutCell(m_pOpenFolder, LayoutAlignLeft, true, LayoutSizeNatural, LayoutSizeNatural));
    addBlock(pFolderRow, true);
    addTop(pBlock, true);

    m_pAutosave->SetCheck(pPrefs->m_bOtherPrefsAutoSaveData);
    m_pAutosaveMinutes->SetText(NumberText(pPrefs->m_nOtherPrefsAutoSaveMinutes), true);
    m_pPrompt->SetCheck(pPrefs->m_bPromptOnSavingChanges);
    m_pAutoBackup->SetCheck(pPrefs->m_bBackupPrefsEnableAutobackup);
    m_pBackupOnExit->SetCheck(pPrefs->m_bBackupPrefsBackupOnExit);
    // A stored 0 means no timed backup: the box is cleared and the field shows 320 as a starting
    // value. A stored 60 gives a checked box and 60. The 320 is not saved while the box stays
    // clear, because SaveBackupPage then writes 0. The days below are coded alike, with 40 to
    // start from.
    const UINT nInterval = pPrefs->m_nBackupPrefsBackupInterval;
    m_pBackupEvery->SetCheck(nInterval != 0);
    m_pInterval->SetText(NumberText(nInterval != 0 ? nInterval : 320), true);
    const UINT nDays = pPrefs->m_nBackupPrefsDelOldBackupDays;
    m_pDeleteOld->SetCheck(nDays != 0);
    m_pDays->SetText(NumberText(nDays != 0 ? nDays : 40), true);
    // An empty folder is the stored form of the same-folder choice. The field then shows the
    // application data folder, which is not saved unless the custom choice is checked.
    const CString& strFolder = pPrefs->m_strBackupPrefsBackupFolder;
    m_pFolder->SetText(strFolder.IsEmpty() ? GetAppDataFolder() : strFolder, true);
    // Comes last because both handlers call UpdateBackupPage, which works out the first enabled
    // state from the boxes set above.
    if (strFolder.IsEmpty())
    {
        OnBackupSameFolder();
    }
    else
    {
        OnBackupCustomFolder();
    }
}

// Works out the enabled states afresh from the check boxes, so it can run after any change on the
// page. No check mark is altered: a disabled box keeps its mark, and SaveBackupPage still stores
// it.
void COptionsDlg::UpdateBackupPage()
{
    if (m_pAutosave == nullptr)
    {
        return;
    }
    // Autosave can be set only while the save prompt is off. The minutes field also needs the
    // autosave box, so with the prompt checked it is disabled whatever that box says.
    const bool bNoPrompt = !m_pPrompt->m_bChecked;
    const bool bBackups = m_pAutoBackup->m_bChecked;
    Enable(m_pAutosave, bNoPrompt);
    Enable(m_pAutosaveLabel, bNoPrompt);
    Enable(m_pAutosaveMinutes, bNoPrompt && m_pAutosave->m_bChecked);
    // The casts give the braced list a single element type; the different control classes would
    // leave it without one to deduce.
    for (CWnd* pWnd : {static_cast<CWnd*>(m_pBackupOnExit), static_cast<CWnd*>(m_pBackupEvery),
                       static_cast<CWnd*>(m_pIntervalLabel), static_cast<CWnd*>(m_pDeleteOld),
                       static_cast<CWnd*>(m_pDaysLabel), static_cast<CWnd*>(m_pLocationHeader),
                       static_cast<CWnd*>(m_pSameFolder), static_cast<CWnd*>(m_pCustomFolder)})
    {
        Enable(pWnd, bBackups);
    }
    Enable(m_pInterval, bBackups && m_pBackupEvery->m_bChecked);
    Enable(m_pDays, bBackups && m_pDeleteOld->m_bChecked);
    const bool bCustom = bBackups && m_pCustomFolder->m_bChecked;
    Enable(m_pFolder, bCustom);
    Enable(m_pBrowse, bCustom);
    Enable(m_pOpenFolder, bCustom);
}

// 40042 is the backup-on-exit box. No other control depends on it, so a click there needs no
// refresh.
void COptionsDlg::OnBackupCommand(UINT nId)
{
    if (nId != 40042)
    {
        UpdateBackupPage();
    }
}

// The boxes are set before the refresh because UpdateBackupPage reads the custom box to enable the
// folder controls. The path text is kept, so going back to the custom choice shows it again.
void COptionsDlg::OnBackupSameFolder()
{
    m_pSameFolder->SetCheck(true);
    m_pCustomFolder->SetCheck(false);
    UpdateBackupPage();
}

void COptionsDlg::OnBackupCustomFolder()
{
    m_pSameFolder->SetCheck(false);
    m_pCustomFolder->SetCheck(true);
    UpdateBackupPage();
}

void COptionsDlg::OnBackupSameFolderCommand()
{
    OnBackupSameFolder();
}

void COptionsDlg::OnBackupCustomFolderCommand()
{
    OnBackupCustomFolder();
}

// Changes the edit field only; the prefs follow in SaveBackupPage, which also tests a new folder.
void COptionsDlg::OnBrowseBackupFolder()
{
    try
    {
        CString strFolder;
        m_pFolder->GetText(strFolder);
        wchar_t szName[MAX_PATH] = {};
        if (strFolder.GetLength() < MAX_PATH)
        {
            wcsncpy(szName, strFolder, MAX_PATH - 1);
        }
        const CString strTitle = DialogText(m_pLanguage, L"OPTIONSDLG_PAGE_BACKUP_HDR_LOCATION");
        BROWSEINFOW info = {};
        info.hwndOwner = m_hWnd;
        info.pszDisplayName = szName;
        info.lpszTitle = strTitle;
        info.ulFlags = kBrowseFlags;
        LPITEMIDLIST pItems = ::SHBrowseForFolderW(&info);
        // Null means that the dialog was cancelled or failed: the field keeps its text and there
        // is no item list to free.
        if (pItems == nullptr)
        {
            return;
        }
        wchar_t szPath[MAX_PATH] = {};
        // Fails for virtual folders that have no file system path, and the field then keeps its
        // text. The buffer must hold MAX_PATH characters because the function is not told its
        // size.
        if (::SHGetPathFromIDListW(pItems, szPath))
        {
            m_pFolder->SetText(szPath, true);
        }
        // The shell allocated the item list and the caller owns it, so it goes back through the
        // shell's allocator, whether or not a path was obtained.
        IMalloc* pMalloc = nullptr;
        if (SUCCEEDED(::SHGetMalloc(&pMalloc)) && pMalloc != nullptr)
        {
            pMalloc->Free(pItems);
            pMalloc->Release();
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: exception in the backup folder browser");
    }
}

void COptionsDlg::OnOpenBackupFolder()
{
    CString strFolder;
    m_pFolder->GetText(strFolder);
    if (!strFolder.IsEmpty())
    {
        ::ShellExecuteW(m_hWnd, L"explore", strFolder, nullptr, nullptr, SW_SHOWNORMAL);
    }
}

// Returns false just when the folder is refused. The other settings on the page are stored by
// then, so false does not mean that prefs is unchanged. A page that was not built returns true and
// touches nothing.
bool COptionsDlg::SaveBackupPage(CPrefs& prefs)
{
    if (m_pAutosave == nullptr)
    {
        return true;
    }
    const int nMinutes = std::max(1, FieldNumber(m_pAutosaveMinutes));
    if (m_pAutosave->m_bChecked != prefs.m_bOtherPrefsAutoSaveData ||
        static_cast<UINT>(FieldNumber(m_pAutosaveMinutes)) != prefs.m_nOtherPrefsAutoSaveMinutes)
    {
        prefs.m_bOtherPrefsAutoSaveData = m_pAutosave->m_bChecked;
        prefs.m_nOtherPrefsAutoSaveMinutes = static_cast<UINT>(nMinutes);
    }
    prefs.m_bPromptOnSavingChanges = m_pPrompt->m_bChecked;
    prefs.m_bBackupPrefsEnableAutobackup = m_pAutoBackup->m_bChecked;
    prefs.m_bBackupPrefsBackupOnExit = m_pBackupOnExit->m_bChecked;
    // 0 is reserved for "off", so a checked box stores at least 1: a field of 0 becomes 1, and 15
    // stays 15. Without the floor, a checked box with 0 in its field would come back unchecked.
    // The days follow the same rule.
    prefs.m_nBackupPrefsBackupInterval =
        m_pBackupEvery->m_bChecked ? static_cast<UINT>(std::max(1, FieldNumber(m_pInterval))) : 0;
    prefs.m_nBackupPrefsDelOldBackupDays =
        m_pDeleteOld->m_bChecked ? static_cast<UINT>(std::max(1, FieldNumber(m_pDays))) : 0;
    bool bStored = true;
    CString strFolder;
    // For the same-folder choice strFolder stays empty, which is how that choice is stored. A
    // custom field holding only blanks trims to empty as well, so the page opens with the
    // same-folder box set next time.
    if (m_pCustomFolder->m_bChecked)
    {
        m_pFolder->GetText(strFolder);
        strFolder.Trim();
    }
    // Only a folder that is not empty and differs from the stored one is tested, so an unchanged
    // folder does not block saving even if it has become unusable since.
    CString strReason;
    // A folder that cannot take backups is refused: the stored one stays.
    if (!strFolder.IsEmpty() && strFolder != prefs.m_strBackupPrefsBackupFolder &&
        !CheckBackupFolder(strFolder, strReason))
    {
        Refuse(DialogText(m_pLanguage, L"OPTIONSDLG_PAGE_BACKUP_HDR_LOCATION") + L" \"" + strFolder + L"\"",
               strReason);
        bStored = false;
    }
    else
    {
        prefs.m_strBackupPrefsBackupFolder = strFolder;
    }
    // Sent on each save of a built page, changed or not, and also after a refused folder, because
    // the other backup settings are already stored.
    BroadcastAppEvent(APPEVT_BACKUP_SETTINGS_CHANGED, nullptr);
    return bStored;
}
