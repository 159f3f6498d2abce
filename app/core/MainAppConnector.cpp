/*
 * Gives the shared engine the product's side of each question: fixed identity values, the data
 * folder, key bindings, default toolbars and the dialogs the engine can ask for. A key press goes
 * to the shared key table first and to the product's own table only when that yields 0. Toolbars
 * are built from two static tables, with tooltips taken from the loaded language. An internal link
 * is looked up in the data center and then announced as an application event. What lasts between
 * calls is the logger pointer and the data folder, which is worked out on first use.
 */
#include "MainAppConnector.h"

#include "app/dialogs/AlarmEditDlg.h"
#include "app/dialogs/InsertInternalLinkDlg.h"
#include "app/dialogs/OptionsDlg.h"
#include "app/dialogs/PhoneDialConfirmationDlg.h"
#include "Shared/editor/dialogs/HyperlinkEditorDlg.h"
#include "Shared/editor/dialogs/SelectFilesDlg.h"
#include "app/integration/ExternalFilesMgr.h"
#include "app/integration/PhoneDialer.h"

#include "Shared/core/AppEvents.h"
#include "Shared/core/FileUtils.h"
#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/core/PrefsLocation.h"
#include "Shared/core/RecordId.h"
#include "Shared/editor/DefaultKeyTable.h"
#include "Shared/themes/UISound.h"
#include "Shared/framework/CArray.h"
#include "app/model/DataCenter.h"

namespace
{
// One position on a default toolbar. A separator is written as id -1 with a null key, and its
// visible flag counts like that of a button.
struct ButtonRow
{
    // Unique only within one table: 1 is MENU_FILE_NEW on the main toolbar but EDITCTL_BOLD_FONT
    // on the editor toolbar.
    int m_nId;
    LPCWSTR m_pszKey; // null for a separator
    bool m_bDefaultVisible;
    bool m_bToggle;
};

// Row order is the order in which the buttons are handed over. The hidden expand and collapse rows
// are followed by a hidden separator; if that one were visible, two separators would stand side by
// side by default.
const ButtonRow kMainToolbar[] = {
    {1, L"MENU_FILE_NEW", false, false},
    {2, L"MENU_FILE_SAVE", true, false},
    {3, L"MENU_FILE_OPEN", false, false},
    {-1, nullptr, true, false},
    {11, L"MENU_NEW_FOLDER", true, false},
    {12, L"MENU_NEW_NOTE", true, false},
    {14, L"MENU_EDIT_RENAME", true, false},
    {13, L"MENU_EDIT_DELETE", false, false},
    {-1, nullptr, true, false},
    {26, L"MENU_TREE_EXPAND_ALL", false, false},
    {25, L"MENU_TREE_COLAPSE_ALL", false, false},
    {-1, nullptr, false, false},
    {16, L"MENU_TOOLS_SEARCH", true, false},
    {17, L"MENU_TOOLS_SHOWFILTERED", true, true},
    {-1, nullptr, true, false},
    {32, L"MENU_EDIT_FIND", true, false},
    {31, L"MENU_EDIT_REPLACE", false, false},
    {-1, nullptr, true, false},
    {4, L"MENU_EDIT_UNDO", true, false},
    {5, L"MENU_EDIT_REDO", true, false},
    {-1, nullptr, true, false},
    {6, L"MENU_EDIT_CUT", true, false},
    {7, L"MENU_EDIT_COPY", true, false},
    {8, L"MENU_EDIT_PASTE", true, false},
    {-1, nullptr, true, false},
    {29, L"PREV_BUTTON", true, false},
    {30, L"NEXT_BUTTON", true, false},
    {-1, nullptr, true, false},
    {9, L"MENU_TOOLS_OPTIONS", true, false},
    {34, L"ENABLE_SOUNDS", true, true},
    {-1, nullptr, true, false},
    {18, L"MENU_FILE_PRINT", true, false},
    {33, L"MENU_EDIT_INSERT_IMAGE_SCAN_SUBMENU", true, false},
    {-1, nullptr, true, false},
    {10, L"MENU_HELP", true, false},
};

// Every row here is visible by default. The toggle flag marks the font and colour rows as well as
// the plain on/off styles, while one-shot commands such as inserting a table leave it false.
const ButtonRow kEditorToolbar[] = {
    {23, L"EDITCTL_FONT_NAME", true, true},
    {22, L"EDITCTL_FONT_SIZE", true, true},
    {1, L"EDITCTL_BOLD_FONT", true, true},
    {2, L"EDITCTL_ITALIC_FONT", true, true},
    {3, L"EDITCTL_UNDERLINE_FONT", true, true},
    {4, L"EDITCTL_STRIKETHROUGH_FONT", true, true},
    {-1, nullptr, true, false},
    {5, L"EDITCTL_INC_FONT", true, false},
    {6, L"EDITCTL_DEC_FONT", true, false},
    {-1, nullptr, true, false},
    {7, L"EDITCTL_FONT_COLOR", true, true},
    {8, L"EDITCTL_FONT_BK_COLOR", true, true},
    {9, L"EDITCTL_FORMAT_PAINTER", true, true},
    {-1, nullptr, true, false},
    {10, L"EDITCTL_ALIGN_LEFT", true, true},
    {11, L"EDITCTL_ALIGN_RIGHT", true, true},
    {12, L"EDITCTL_ALIGN_CENTER", true, true},
    {-1, nullptr, true, false},
    {17, L"MENU_EDIT_BULLETS", true, true},
    {18, L"MENU_EDIT_NUMBERS", true, true},
    {-1, nullptr, true, false},
    {19, L"MENU_EDIT_CHECK_SPELLING", true, false},
    {-1, nullptr, true, false},
    {21, L"MENU_ITEM_ALARM", true, false},
    {20, L"MENU_EDIT_INSERT_TABLE", true, false},
    {-1, nullptr, true, false},
    {15, L"MENU_EDIT_INSERT_ATTACHMENT", true, false},
    {16, L"MENU_EDIT_INSERT_IMAGE", true, false},
    {13, L"MENU_EDIT_STAMP_DATE", true, false},
    {14, L"MENU_EDIT_STAMP_TIME", true, false},
};

// Adds one descriptor per row to the end of the array without clearing it, so a caller that wants
// just this toolbar must pass an empty array. The row count comes from the table's type, so rows
// can be added without changing a size elsewhere.
template <size_t N> void AppendButtons(const ButtonRow (&rows)[N], CToolbarButtonDescriptorArray& buttons)
{
    CLanguage* pLanguage = GetLanguage();
    for (const ButtonRow& row : rows)
    {
        CToolbarButtonDescriptor descriptor;
        descriptor.m_nId = row.m_nId;
        descriptor.m_bDefaultVisible = row.m_bDefaultVisible;
        descriptor.m_bToggle = row.m_bToggle;
        // Separators have no text to look up, and without a loaded language the button is still
        // added, just with no tooltip set.
        if (row.m_pszKey != nullptr && pLanguage != nullptr && pLanguage->IsLoaded())
        {
            descriptor.m_strTooltip = pLanguage->GetString(row.m_pszKey);
        }
        buttons.Add(descriptor);
    }
}

// Modifier state exactly as given: 1 held, 0 up.
bool Mods(int nCtrl, int nShift, int nAlt, int nWin, int c, int s, int a, int w)
{
    // Each value is compared for equality, so a held key passed as anything but 1, such as a raw
    // key state, matches no combination.
    return nCtrl == c && nShift == s && nAlt == a && nWin == w;
}
} // namespace

CMainAppConnector::CMainAppConnector() : m_pLogger(nullptr)
{
}

CMainAppConnector::~CMainAppConnector() = default;

unsigned CMainAppConnector::GetBuildNumber()
{
    return kBuildNumber;
}

CString CMainAppConnector::GetVersionString()
{
    // The 1410 is typed in by hand and has to change together with kBuildNumber.
    return L"2.17 build 1410";
}

CString CMainAppConnector::GetAppTitle()
{
    return L"Quillmarsh Organizer";
}

unsigned CMainAppConnector::GetMinResourceBuildNumber()
{
    return 110;
}

CString CMainAppConnector::GetProjectSignature()
{
    return L"Quillmarsh Project";
}

// Computed once: the documents folder's "Quillmarsh\" (created when missing),
// the program folder when that fails or in portable mode.
CString& CMainAppConnector::GetDataFolder(CString& strFolder)
{
    // Kept until the process ends, so a documents folder that moves while the program runs is not
    // noticed before the next start.
    static CString s_folder;
    static bool s_bComputed = false;
    if (!s_bComputed)
    {
        if (IsPortableMode())
        {
            s_folder = GetAppFolder();
        }
        else
        {
            CString folder = GetMyDocumentsFolder() + L"Quillmarsh\\";
            // The existence test comes first because CreateDirectoryW also fails when the folder
            // is already there. It creates only the last level, so the documents folder itself
            // must exist.
            if (FolderExists(folder) || CreateDirectoryW(folder, nullptr))
            {
                s_folder = folder;
            }
            else
            {
                LogPrintf(L"Error: Cannot create App Data directory - %s", folder.GetString());
                s_folder = GetAppFolder();
            }
        }
        s_bComputed = true;
    }
    // The caller gets its own string back, which lets the call be used inside an expression
    // without exposing the cached one.
    strFolder = s_folder;
    return strFolder;
}

void CMainAppConnector::SetLogger(CLogger* pLogger)
{
    m_pLogger = pLogger;
}

CLogger* CMainAppConnector::GetLogger()
{
    return m_pLogger;
}

// At most one of the four combinations below can be true, and a key held with Alt or Win matches
// none of them, so it gives 0. For example, N with Ctrl and Shift makes ctrl false and ctrlShift
// true and returns 57, the same action as F11 alone.
int CMainAppConnector::TranslateProductKey(UINT nVirtKey, int nCtrl, int nShift, int nAlt, int nWin)
{
    bool none = Mods(nCtrl, nShift, nAlt, nWin, 0, 0, 0, 0);
    bool ctrl = Mods(nCtrl, nShift, nAlt, nWin, 1, 0, 0, 0);
    bool ctrlShift = Mods(nCtrl, nShift, nAlt, nWin, 1, 1, 0, 0);
    bool shift = Mods(nCtrl, nShift, nAlt, nWin, 0, 1, 0, 0);
    switch (nVirtKey)
    {
    case VK_F7:
        return none ? 56 : 0;
    case 'N':
        return ctrl ? 56 : (ctrlShift ? 57 : 0);
    case VK_F11:
        return none ? 57 : 0;
    case VK_F2:
        return none ? 58 : 0;
    case VK_F5:
    case VK_F6:
        return none ? 59 : 0;
    case 'S':
        return ctrlShift ? 59 : 0;
    case VK_F4:
        return none ? 60 : (shift ? 61 : 0);
    case 'A':
        return ctrlShift ? 61 : 0;
    default:
        return 0;
    }
}

int CMainAppConnector::TranslateKey(UINT nVirtKey, int nCtrl, int nShift, int nAlt, int nWin)
{
    // The shared table wins: a binding added there for, say, F7 would hide the product's action 56
    // on that key.
    int action = DefaultKeyActions(nVirtKey, nCtrl, nShift, nAlt, nWin);
    if (action != 0)
    {
        return action;
    }
    return TranslateProductKey(nVirtKey, nCtrl, nShift, nAlt, nWin);
}

void CMainAppConnector::OpenInternalLink(LPCWSTR pszLink)
{
    CDataCenter* pDataCenter = CDataCenter::GetInstance();
    // No data center and no matching item end the same way, with the warning sound and no event.
    CTreeNode* pItem = pDataCenter != nullptr ? pDataCenter->FindItemByLink(pszLink) : nullptr;
    if (pItem == nullptr)
    {
        PlayUISound(L"WarnMsg", 0, 170);
        return;
    }
    // Listeners receive the item's id as raw bytes, not a node pointer. The buffer lives on the
    // stack and is gone once this method returns.
    BYTE payload[CRecordId::kByteSize];
    pItem->GetId().CopyTo(payload);
    BroadcastAppEvent(APPEVT_GOTO_ITEM, payload, sizeof(payload));
}

bool CMainAppConnector::GetDefaultToolbarButtons(int nToolbarId, CToolbarButtonDescriptorArray& buttons)
{
    // The ids 1000 and 1001 must stay equal to the toolbar ids in Prefs.cpp. For any other id the
    // array is left alone and the result is false.
    if (nToolbarId == 1000)
    {
        AppendButtons(kMainToolbar, buttons);
        return true;
    }
    if (nToolbarId == 1001)
    {
        AppendButtons(kEditorToolbar, buttons);
        return true;
    }
    return false;
}

int CMainAppConnector::GetPasteClipboardCommand()
{
    return kPasteAsNewNoteCommand;
}

int CMainAppConnector::AddTempFile(LPCWSTR pszPath, bool bWipe)
{
    CExternalFilesMgr* pManager = CExternalFilesMgr::GetInstance();
    // Without a manager the file is not registered, and the caller learns this from -1.
    return pManager != nullptr ? pManager->AddTempFile(CString(pszPath), bWipe) : -1;
}

void CMainAppConnector::WatchOpenedAttachment(const CExternalFileInfo& info)
{
    CExternalFilesMgr* pManager = CExternalFilesMgr::GetInstance();
    if (pManager != nullptr)
    {
        pManager->WatchOpenedAttachment(info);
    }
}

void CMainAppConnector::OpenOptionsDialog(HWND hWndParent, int nPage)
{
    COptionsDlg dialog(GetLanguage());
    dialog.Execute(CWnd::FromHandle(hWndParent), nPage);
}

bool CMainAppConnector::DialPhoneNumber(HWND hWndParent, const CString& strNumber, const CString& strCalledParty)
{
    // Passed to the global dial function as its confirmation step. The number and provider are
    // written back through the references only when the user chooses to dial, so an edited number
    // replaces the offered one; false means the user declined.
    auto confirm = [hWndParent](CString& strOffered, int& nProvider) {
        CPhoneDialConfirmationDlg dialog(GetLanguage());
        if (dialog.Execute(CWnd::FromHandle(hWndParent), strOffered) != CPhoneDialConfirmationDlg::kDial)
        {
            return false;
        }
        strOffered = dialog.GetNumber();
        nProvider = dialog.GetProvider();
        return true;
    };
    // The leading :: is needed, because a plain call would find this method, whose parameters
    // differ, instead of the global function.
    return ::DialPhoneNumber(strNumber, strCalledParty, confirm);
}

CString CMainAppConnector::GetDictionariesDownloadAddress()
{
    return L"https://www.tarvessa.example/dictionaries";
}

int CMainAppConnector::EditAlarm(CAlarmInfo& alarm, CWnd* pParent)
{
    // The dialog gets the address of the caller's alarm, and no copy is kept here to restore after
    // a cancel.
    CAlarmEditDlg dialog(&alarm, nullptr);
    return dialog.Execute(pParent);
}

int CMainAppConnector::EditEditorHyperlink(CWnd* pParent, CString& strAddress, CString& strText)
{
    CHyperlinkEditorDlg dialog(GetLanguage());
    // The dialog reports acceptance as 1. With any other result nothing is copied back from it and
    // the caller sees IDCANCEL.
    if (dialog.Execute(pParent, strAddress, strText) != 1)
    {
        return IDCANCEL;
    }
    strAddress = dialog.m_strAddress;
    strText = dialog.m_strDisplayText;
    return IDOK;
}

CString CMainAppConnector::SelectFileLinks(CWnd* pParent)
{
    return SelectFilesDlg(true, GetLanguage(), pParent, false);
}

bool CMainAppConnector::ChooseInternalLink(CWnd* pParent, CLanguage* pLanguage, CString& strLink, CString& strTitle)
{
    CInsertInternalLinkDlg dialog(pParent, CInsertInternalLinkDlg::kModeInsertLink, pLanguage);
    // The window must exist before DoModal is called, and the link text is read only after OK. An
    // OK without a link counts as a cancel, and the two output strings are set only when true is
    // returned.
    if (dialog.GetSafeHwnd() == nullptr || dialog.DoModal(true) != IDOK || dialog.GetLinkText().IsEmpty())
    {
        return false;
    }
    strLink = dialog.GetLinkText();
    strTitle = dialog.GetTitle();
    return true;
}
