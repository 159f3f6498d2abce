/*
 * Creates, opens, checks, copies and closes the data file behind the tree, and runs the dialogs
 * that follow a failure. LoadFile opens the database, checks header and password, and only then
 * loads the tree under m_root; OpenFile turns its result into a final answer or a further dialog,
 * which may lead back to CreateFile or OpenFile. The dialog methods announce closing and opening
 * as application events, which OnAppEvent also receives and uses to mark the alarm schedule stale.
 * Further methods bring back records missing from the tree and find or add items by title.
 */
#include "DataCenter.h"

#include "Shared/core/FileUtils.h"
#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/core/Md5.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/storage/DataFileFormat.h"
#include "Shared/outline/TreeNodeEvent.h"
#include "app/core/Prefs.h"
#include "app/integration/ExternalFilesMgr.h"
#include "app/model/AlarmScheduler.h"
#include "app/model/DatabaseKeyBlock.h"
#include "app/model/ItemExtAttributes.h"
#include "app/model/ModelDialogs.h"
#include "app/model/NoteItem.h"
#include "app/model/TreeFieldPrefetch.h"

namespace
{
// Each non-secondary instance takes this over when built, and a destructor clears it only if it
// still points to the instance being destroyed.
CDataCenter* g_pInstance = nullptr;

const wchar_t kFileAccessMutexPrefix[] = L"QRZ_MUTEX_FILE_ACCESS_";
const UINT kSystemMessageChars = 2048;
const int kFileAccessRetryFirstAttempt = 1;
const int kStampLastBackup = 3; // the preferences' last-backup date
const int kLowestCustomIcon = 1000;

// Sets the open-task, icon and bold marks of a new item as asked (icons below
// 1000 stay unset); true when the attributes need saving.
bool MarkNewItem(CTreeNode* pItem, int nIcon, bool bTask, bool bBold)
{
    // Icon 5 with bTask set returns true but stores only the task byte; icon 5 alone returns false
    // before the attribute block is asked for.
    if (!bTask && nIcon < kLowestCustomIcon && !bBold)
    {
        return false;
    }
    auto* pBlock = static_cast<CItemExtAttributes*>(pItem->GetExtAttributes(true));
    if (bTask)
    {
        pBlock->SetTaskByte(1);
    }
    if (nIcon >= kLowestCustomIcon)
    {
        pBlock->SetIcon(static_cast<UINT32>(nIcon));
    }
    if (bBold)
    {
        pBlock->SetFlag(CItemExtAttributes::kBold, true);
    }
    return true;
}
} // namespace

// m_root is the first member declared, so it is built before the database and destroyed after it;
// its constructor receives this while the other members are not yet built.
CDataCenter::CDataCenter(CLanguage* pLanguage, bool bSecondary)
    : m_root(this, nullptr, true, CRecordId(true)), m_bLoaded(false), m_pScheduler(nullptr),
      m_pLanguage(pLanguage), m_bSecondary(bSecondary)
{
    if (!bSecondary)
    {
        g_pInstance = this;
    }
    m_pScheduler = new CAlarmScheduler(this);
    Subscribe(APPEVT_ITEM_CHANGED);
    Subscribe(APPEVT_ITEM_DELETED);
    Subscribe(APPEVT_FILE_CLOSING);
    Subscribe(APPEVT_BEFORE_BACKUP);
    Subscribe(APPEVT_FILE_OPENED);
}

CDataCenter::~CDataCenter()
{
    // Closed first, while the members are intact, since CloseFile still writes the tree cache.
    // Once m_pScheduler is null, OnAppEvent ignores any late event.
    if (m_database.IsOpen())
    {
        CloseFile();
    }
    delete m_pScheduler;
    m_pScheduler = nullptr;
    if (g_pInstance == this)
    {
        g_pInstance = nullptr;
    }
    m_bLoaded = false; // the tree's items must not write while it goes
}

CDataCenter* CDataCenter::GetInstance()
{
    return g_pInstance;
}

const CByteBuffer& CDataCenter::GetDatabaseKeyBlock()
{
    return GetBuiltInDatabaseKey();
}

CString CDataCenter::GetCreatorText()
{
    return L"Quillmarsh [" DATAFILE_CREATOR_HOST L"]";
}

bool CDataCenter::IsDataLoaded()
{
    // The flag is needed as well because the database can be open without its tree: during
    // LoadFile's checks m_bLoaded is still false.
    return m_bLoaded && m_database.IsOpen();
}

CString CDataCenter::GetFilePath()
{
    return m_database.GetDataFile().GetFilePath();
}

void CDataCenter::GetFilePath(CString& strPath)
{
    strPath = GetFilePath();
}

void CDataCenter::CloseFile()
{
    CExternalFilesMgr* pFiles = CExternalFilesMgr::GetInstance();
    if (pFiles != nullptr)
    {
        // Stopped first: no change report while the files go.
        pFiles->StopMonitor();
        pFiles->DeleteTempFiles();
    }
    // The cache is written while the database is open and m_pTreeFields still holds the fields for
    // it; resetting or closing first would leave nothing to write or nowhere to write it.
    WriteTreeCache();
    m_pTreeFields.reset();
    m_database.Close(true);
    m_bLoaded = false;
}

CString CDataCenter::MessageText(LPCWSTR pszKey, const CString& strPath)
{
    CString strText = m_pLanguage != nullptr ? m_pLanguage->GetString(pszKey) : L"";
    // A text without the tag is logged but still returned; with no language object the text is
    // empty, so that is logged too.
    if (strText.Find(L"^filename") < 0)
    {
        LogPrintf(L"Error: Cannot find ^filename tag in the %s string resource.", pszKey);
    }
    strText.Replace(L"^filename", strPath);
    return strText;
}

int CDataCenter::ShowError(const CString& strText, UINT nStyle)
{
    return GetModelDialogs().ShowMessage(strText, nStyle, CString());
}

void CDataCenter::RememberRecentFile(const CString& strPath, bool bRecentPath)
{
    CPrefs* pPrefs = GetAppPrefs();
    if (m_bSecondary || g_pInstance != this || pPrefs == nullptr)
    {
        return;
    }
    if (bRecentPath)
    {
        pPrefs->m_strRecentFilePath = strPath;
    }
    pPrefs->AddToMruList(strPath);
}

bool CDataCenter::CreateFile(const CString& strPath, CWnd* pParent)
{
    if (IsDataLoaded())
    {
        CloseFile();
    }
    // Must precede Create, which writes the text into the new file; CheckHeader later refuses a
    // file whose text differs.
    m_database.GetDataFile().SetCreatorText(GetCreatorText());
    if (!m_database.Create(strPath, &GetDatabaseKeyBlock()))
    {
        int nChoice = GetModelDialogs().RunCantOpenFileDialog(*this, pParent);
        if (nChoice == CModelDialogs::kCantOpenOther)
        {
            return OpenFileDialog(pParent);
        }
        if (nChoice == CModelDialogs::kCantOpenCreateNew)
        {
            return NewFileDialog(pParent);
        }
        return false;
    }
    // Set before the tree is generated, because the new items are to be stored and the tree's
    // items do not write without it.
    m_bLoaded = true;
    GenerateNewTree();
    CPrefs* pPrefs = GetAppPrefs();
    if (!m_bSecondary && g_pInstance == this && pPrefs != nullptr)
    {
        pPrefs->m_strRecentFilePath = strPath;
    }
    return true;
}

int CDataCenter::OpenFile(const CString& strPath, CWnd* pParent)
{
    CString strFile = strPath;
    // The portable-path correction is tried only if neither a file nor a folder exists at the path
    // as given. If the corrected path leads nowhere either, LoadFile is not called and the choice
    // dialog comes up at once.
    if (!FileExists(strFile) && !FolderExists(strFile))
    {
        strFile = CorrectPortablePath(strFile);
    }
    bool bOpened = false;
    if (FileExists(strFile) || FolderExists(strFile))
    {
        int nResult = LoadFile(strFile, pParent);
        if (nResult == kLoadOk)
        {
            bOpened = true;
        }
        else if (nResult == kLoadCreateNew || nResult == kLoadOpenOther)
        {
            // CheckFilePassword has closed the file before either result gets here. Dismissing
            // this second dialog gives kOpenFailed, not kOpenCancelled.
            bool bDone = nResult == kLoadCreateNew ? NewFileDialog(pParent) : OpenFileDialog(pParent);
            if (!bDone)
            {
                return kOpenFailed;
            }
            bOpened = true;
        }
        else if (nResult != kLoadFailed && nResult != kLoadMissing)
        {
            // Reached for kLoadCancelled, with no further dialog; kLoadFailed and kLoadMissing go
            // on to the choice dialog below instead.
            return kOpenCancelled;
        }
    }
    if (!bOpened)
    {
        int nChoice = GetModelDialogs().RunCantOpenFileDialog(*this, pParent);
        if (nChoice == CModelDialogs::kCantOpenCancel)
        {
            return kOpenCancelled;
        }
        bool bDone = nChoice == CModelDialogs::kCantOpenOther ? OpenFileDialog(pParent) : NewFileDialog(pParent);
        if (!bDone)
        {
            return kOpenFailed;
        }
    }
    // The path is asked of the database because a dialog may have led to another file than
    // strPath.
    RememberRecentFile(GetFilePath(), false);
    return kOpenOk;
}

int CDataCenter::OpenDatabase(const CString& strPath)
{
    for (int nAttempt = kFileAccessRetryFirstAttempt;; ++nAttempt)
    {
        CFileException error;
        if (m_database.Open(strPath, &GetDatabaseKeyBlock(), &error))
        {
            return kLoadOk;
        }
        // Retry is offered once. If access is denied on attempt 1 and the user retries,
        // GrantFileAccess runs and attempt 2 follows; a second denial shows only an OK button,
        // whose answer is not IDRETRY, so the loop ends.
        bool bOfferRetry = error.m_cause == CFileException::accessDenied && nAttempt == kFileAccessRetryFirstAttempt;
        CString strText;
        // A file in use elsewhere ends quietly, with neither log line nor message; OpenFile then
        // reports a cancel rather than offering another file.
        if (error.m_cause == CFileException::sharingViolation)
        {
            return kLoadCancelled;
        }
        if (error.m_cause == CFileException::invalidFile)
        {
            LogPrintf(L"Error: Cannot load file %s, it is corrupted or has newer version.", strPath.GetString());
            strText = MessageText(L"ERR_CORRUPTED_FILE", strPath);
        }
        else
        {
            WCHAR szMessage[kSystemMessageChars] = {};
            error.GetErrorMessage(szMessage, kSystemMessageChars);
            LogPrintf(L"Error: Cannot load file %s - %s.", strPath.GetString(), szMessage);
            strText = CString(m_pLanguage != nullptr ? m_pLanguage->GetString(L"ERR_CANNOT_LOAD_FILE") : L"") + L" " +
                      szMessage;
        }
        int nAnswer = ShowError(strText, MB_ICONERROR | (bOfferRetry ? MB_RETRYCANCEL : MB_OK));
        if (nAnswer != IDRETRY)
        {
            return kLoadFailed;
        }
        GetModelDialogs().GrantFileAccess(strPath);
    }
}

int CDataCenter::CheckHeader(const CString& strPath)
{
    // Each failed check closes the database before returning, so the caller is left with either an
    // accepted open file or none.
    UINT32 nType = m_database.GetDataType();
    if (nType != kDataFileTypeTree)
    {
        LogPrintf(L"Error: Cannot load file %s as it has incorrect file type (%d).", strPath.GetString(),
                  static_cast<int>(nType));
        ShowError(MessageText(L"ERR_INCORRECT_FILE_TYPE", strPath));
        CloseFile();
        return kLoadFailed;
    }
    if (m_database.GetDataVersion() != kDataFileDataVersion)
    {
        LogPrintf(L"Error: Cannot load file %s as it has incompatible file version. Probably you need to upgrade this "
                  L"software to be able to open this file.",
                  strPath.GetString());
        ShowError(MessageText(L"ERR_WRONG_FILE_VERSION", strPath));
        CloseFile();
        return kLoadFailed;
    }
    CString strCreator;
    m_database.GetCreatorSignature(strCreator);
    if (strCreator != GetCreatorText())
    {
        LogPrintf(L"Error: Cannot load file %s as it was written for another application (%s).", strPath.GetString(),
                  strCreator.GetString());
        CString strText = MessageText(L"ERR_WRONG_DATA_FILE_APP", strPath);
        strText.Replace(L"^appname", strCreator);
        ShowError(strText);
        CloseFile();
        return kLoadFailed;
    }
    // This is only a notice: a read-only file still loads and the result stays kLoadOk.
    if (m_database.IsReadOnly())
    {
        LogPrintf(L"Info: loaded file is write-protected. Please note that this feature is not completely "
                  L"implemented in this version of application, and modified data will not be saved to the file.");
        ShowError(m_pLanguage != nullptr ? m_pLanguage->GetString(L"ERR_WRITE_PROTECTED_FILE") : L"",
                  MB_ICONINFORMATION | MB_OK);
    }
    return kLoadOk;
}

int CDataCenter::CheckFilePassword(const CString& strPath, CWnd* pParent, const CString* pPassword)
{
    if (!HasPassword(nullptr))
    {
        return kLoadOk;
    }
    // A wrong password handed in is not an error here; the dialog follows as if none had been
    // given.
    if (pPassword != nullptr && !pPassword->IsEmpty() && CheckPassword(*pPassword))
    {
        return kLoadOk;
    }
    // The path is hashed because a mutex name may not contain its backslashes. The handle is held
    // just while the dialog runs, and if the mutex cannot be created the dialog runs all the same.
    CString strMutex = CString(kFileAccessMutexPrefix) + Md5HexOfString(strPath);
    HANDLE hMutex = CreateMutexW(nullptr, TRUE, strMutex);
    int nResult = GetModelDialogs().RunAuthDialog(CModelDialogs::kAuthEnterFilePassword, *this, nullptr, pParent);
    if (hMutex != nullptr)
    {
        ReleaseMutex(hMutex);
        CloseHandle(hMutex);
    }
    if (nResult == CModelDialogs::kAuthAccepted)
    {
        return kLoadOk;
    }
    // Any answer but acceptance closes the file, so a follow-up dialog starts with nothing open.
    // An answer not named below becomes kLoadCancelled.
    CloseFile();
    if (nResult == CModelDialogs::kAuthOpenOther)
    {
        return kLoadOpenOther;
    }
    return nResult == CModelDialogs::kAuthCreateNew ? kLoadCreateNew : kLoadCancelled;
}

int CDataCenter::LoadFile(const CString& strPath, CWnd* pParent, const CString* pPassword)
{
    LogPrintf(L"Info: Loading file %s ...", strPath.GetString());
    if (!FileExists(strPath) && !FolderExists(strPath))
    {
        LogPrintf(L"Error: Cannot load file %s - file does not exists.", strPath.GetString());
        ShowError(MessageText(L"ERR_FILE_DOES_NOT_EXISTS", strPath));
        return kLoadMissing;
    }
    // The old file goes only after the new path is known to exist, so a wrong path leaves the
    // loaded data in place.
    if (IsDataLoaded())
    {
        LogPrintf(L"  Info: unloading old data file...");
        CloseFile();
        LogPrintf(L"  Info: unloading old data file complete...");
    }
    m_database.SetCacheLimits();
    int nResult = OpenDatabase(strPath);
    if (nResult == kLoadOk)
    {
        nResult = CheckHeader(strPath);
    }
    if (nResult == kLoadOk)
    {
        nResult = CheckFilePassword(strPath, pParent, pPassword);
    }
    if (nResult != kLoadOk)
    {
        return nResult;
    }
    CRecordId rootId = m_database.GetRecordId(0, kRecordRoot);
    LogPrintf(L"  Info: loading outline tree data...");
    if (rootId.IsZero())
    {
        LogPrintf(L"Error: Cannot load file %s. Error occured on loading root folder.", strPath.GetString());
        ShowError(MessageText(L"ERR_CANNOT_LOAD_ROOT_FOLDER", strPath));
        return kLoadMissing;
    }
    if (LoadFolder(&m_root, rootId))
    {
        RememberRecentFile(strPath, true);
        // Holding Shift while a file loads starts the search for lost records. The flag is set
        // ahead of it because the search adds items and saves the root folder.
        if (GetModelDialogs().IsShiftDown())
        {
            m_bLoaded = true;
            FindLostItems();
        }
    }
    m_bLoaded = true;
    LogPrintf(L"  Info: data loading complete! :)");
    return kLoadOk;
}

bool CDataCenter::SaveFileCopy(const CString& strPath, bool bBackup)
{
    CString strMessage;
    if (WriteFileCopy(strPath, bBackup, strMessage))
    {
        return true;
    }
    ShowError(strMessage);
    return false;
}

bool CDataCenter::WriteFileCopy(const CString& strPath, bool bBackup, CString& strMessage)
{
    if (strPath == GetFilePath())
    {
        return true;
    }
    CString strError;
    bool bDone = m_database.GetDataFile().SaveAs(strPath, bBackup, &strError);
    // The flag is taken anew from the database after SaveAs, on success and failure alike, so it
    // does not claim loaded data for a closed file.
    m_bLoaded = m_database.IsOpen();
    if (bDone)
    {
        CPrefs* pPrefs = GetAppPrefs();
        // A backup only stamps its date, from a secondary instance too; a plain copy becomes the
        // recent file, for the global instance alone.
        if (pPrefs != nullptr && bBackup)
        {
            pPrefs->StampDate(kStampLastBackup);
        }
        else if (pPrefs != nullptr && !m_bSecondary && g_pInstance == this)
        {
            pPrefs->m_strRecentFilePath = strPath;
        }
        return true;
    }
    LogPrintf(L"Error: Cannot save tree storage file as %s.", strPath.GetString());
    strMessage = MessageText(L"ERR_CANNOT_SAVE_FILE", strPath);
    if (!strError.IsEmpty())
    {
        strMessage += L"\r\n" + strError;
    }
    return false;
}

bool CDataCenter::RunFileDialog(bool bOpen, LPCWSTR pszTitleKey, const CString& strDefaultName,
                                const CString& strInitialFolder, CWnd* pParent, CString& strPath)
{
    FileDialogRequest request;
    request.m_bOpen = bOpen;
    request.m_strTitle = m_pLanguage != nullptr ? m_pLanguage->GetString(pszTitleKey) : L"";
    request.m_strDefaultName = strDefaultName;
    request.m_strInitialFolder = strInitialFolder;
    return GetModelDialogs().RunFileDialog(request, pParent, strPath);
}

// True when nothing is at the path any more; otherwise reports it.
bool CDataCenter::ReplaceExistingFile(const CString& strPath)
{
    // Once this has deleted a file, the old content is gone before the caller has made the new
    // one, so call it only after the user has chosen the path.
    if (!FileExists(strPath) || DeleteFileW(strPath))
    {
        return true;
    }
    LogPrintf(L"Error: Cannot delete already excisting file with same name - %s.", strPath.GetString());
    ShowError(MessageText(L"ERR_CANNOT_DELETE_FILE", strPath));
    return false;
}

bool CDataCenter::NewFileDialog(CWnd* pParent)
{
    CPrefs* pPrefs = GetAppPrefs();
    CString strFolder = pPrefs != nullptr ? pPrefs->GetLastAccessedFolder(false) : CString();
    CString strPath;
    if (!RunFileDialog(false, L"NEW_FILE_DLG_CAPTION", L"MyData", strFolder, pParent, strPath))
    {
        return false;
    }
    if (!m_bSecondary && g_pInstance == this && pPrefs != nullptr)
    {
        pPrefs->AddToMruList(strPath);
        pPrefs->SetLastAccessedFolder(strPath, false);
    }
    if (!ReplaceExistingFile(strPath))
    {
        return false;
    }
    // Goes out while the old file is still open; CreateFile closes it next. The opened event
    // follows only on success.
    BroadcastAppEvent(APPEVT_FILE_CLOSING, nullptr);
    if (!CreateFile(strPath, pParent))
    {
        return false;
    }
    BroadcastAppEvent(APPEVT_FILE_OPENED, nullptr);
    return true;
}

bool CDataCenter::OpenFileDialog(CWnd* pParent)
{
    CPrefs* pPrefs = GetAppPrefs();
    CString strFolder = pPrefs != nullptr ? pPrefs->GetLastAccessedFolder(true) : CString();
    CString strPath;
    if (!RunFileDialog(true, L"FILE_OPEN_DLG_CAPTION", CString(), strFolder, pParent, strPath))
    {
        return false;
    }
    if (pPrefs != nullptr)
    {
        pPrefs->SetLastAccessedFolder(strPath, true);
    }
    BroadcastAppEvent(APPEVT_FILE_CLOSING, nullptr);
    // OpenFile may come back to this method when the user picks another file, so the closing and
    // opened events can be nested. The opened event is sent whatever the result.
    int nResult = OpenFile(strPath, pParent);
    BroadcastAppEvent(APPEVT_FILE_OPENED, nullptr);
    return nResult == kOpenOk;
}

void CDataCenter::SaveFileAs(CWnd* pParent)
{
    SaveAsDialog(pParent, false, CString());
}

void CDataCenter::SaveAsDialog(CWnd* pParent, bool bBackup, const CString& strDefaultPath)
{
    CString strStart = strDefaultPath.IsEmpty() ? GetFilePath() : strDefaultPath;
    // For D:\Notes\My.dat the slash is at 8, so the name is My.dat and the folder D:\Notes.
    // Without a slash ReverseFind gives -1, Mid(0) takes the whole text as the name and the folder
    // stays empty.
    int nSlash = strStart.ReverseFind(L'\\');
    CString strName = strStart.Mid(nSlash + 1);
    CString strFolder = nSlash >= 0 ? strStart.Left(nSlash) : CString();
    CString strPath;
    if (!RunFileDialog(false, bBackup ? L"BACKUP_DLG_CAPTION" : L"SAVEAS_DLG_CAPTION", strName, strFolder, pParent,
                       strPath))
    {
        return;
    }
    CPrefs* pPrefs = GetAppPrefs();
    if (!bBackup && !m_bSecondary && g_pInstance == this && pPrefs != nullptr)
    {
        pPrefs->AddToMruList(strPath);
    }
    if (pPrefs != nullptr)
    {
        pPrefs->SetLastAccessedFolder(strPath, false);
    }
    if (strPath == strStart || !ReplaceExistingFile(strPath))
    {
        return;
    }
    // The opened event follows a failed copy as well, since the closing has been announced by
    // then; SaveFileCopy shows the error itself.
    BroadcastAppEvent(APPEVT_FILE_CLOSING, nullptr);
    SaveFileCopy(strPath, bBackup);
    BroadcastAppEvent(APPEVT_FILE_OPENED, nullptr);
}

int CDataCenter::AttachLostItems(WORD nType)
{
    int nAttached = 0;
    UINT32 nCount = m_database.GetRecordCount(nType);
    for (UINT32 i = 0; i < nCount; ++i)
    {
        CRecordId id = m_database.GetRecordId(static_cast<int>(i), nType);
        // A record counts as lost when no node below the root carries its id. An index that yields
        // a zero id is skipped.
        if (id.IsZero() || m_root.FindById(id, true) != nullptr)
        {
            continue;
        }
        if (nType == kRecordFolder)
        {
            CFolderItem* pFolder = static_cast<CFolderItem*>(m_root.AddChildFolder(false, id, -1, 0, true));
            if (LoadFolder(pFolder, id))
            {
                ++nAttached;
                continue;
            }
            LogPrintf(L"Error: Cannot load sub-folder item [r1]");
            continue;
        }
        CNoteItem* pNote = static_cast<CNoteItem*>(m_root.AddChildNote(false, id, -1, 0, true));
        if (LoadNote(pNote, id, CNoteItem::kPartAllButBody))
        {
            ++nAttached;
            continue;
        }
        LogPrintf(L"Error: Cannot load note item [r1]");
    }
    return nAttached;
}

void CDataCenter::FindLostItems()
{
    LogPrintf(L"Info: Starting search for lost items in hierarchy tree");
    try
    {
        // Folders go first because loading one brings its stored children back with it. If folder
        // F holding note N is lost, this pass attaches F and N under it; the note pass then finds
        // N in the tree and does not attach it to the root a second time.
        int nAttached = AttachLostItems(kRecordFolder);
        nAttached += AttachLostItems(kRecordNote);
        if (nAttached > 0)
        {
            // The root's child list is saved once, after both passes; without this the attached
            // items would be lost again at the next load.
            SaveFolder(&m_root, CFolderItem::kPartChildren, true, false);
            MarkItemChangedForSync(&m_root, kSyncChangedChildren);
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: Generic exception caught on searchig for lost items in hierarchy tree structure!");
    }
}

CFolderItem* CDataCenter::FindOrAddFolder(CFolderItem* pParent, const CString& strName, bool bExpand, int nIcon,
                                          bool bTask, bool bBold)
{
    // Only direct children are compared, by kind and exact title. A folder found is returned as it
    // is: bExpand, nIcon, bTask and bBold apply to a new one only. The tree owns the folder either
    // way.
    for (int i = 0; i < pParent->GetChildCount(false); ++i)
    {
        CTreeNode* pChild = pParent->GetChild(i, false);
        if (pChild->GetKind() == kTreeKindFolderItem && pChild->GetTitle(true) == strName)
        {
            return static_cast<CFolderItem*>(pChild);
        }
    }
    CFolderItem* pFolder = static_cast<CFolderItem*>(pParent->AddChildFolder(false, CRecordId(), -1, 0, true));
    pFolder->SetTitle(strName, true);
    if (bExpand)
    {
        pFolder->Expand(kTreeViewFull, true);
    }
    if (MarkNewItem(pFolder, nIcon, bTask, bBold))
    {
        pFolder->SaveAttributes();
    }
    return pFolder;
}

CNoteItem* CDataCenter::FindOrAddNote(CFolderItem* pParent, const CString& strName, const CString& strText,
                                      int nIcon, bool bTask)
{
    // A note found by title keeps its body and marks; strText goes only into a new note, so a
    // second call with the same name does not overwrite what the user has typed since.
    for (int i = 0; i < pParent->GetChildCount(false); ++i)
    {
        CTreeNode* pChild = pParent->GetChild(i, false);
        if (pChild->GetKind() == kTreeKindNoteItem && pChild->GetTitle(false) == strName)
        {
            return static_cast<CNoteItem*>(pChild);
        }
    }
    CNoteItem* pNote = static_cast<CNoteItem*>(pParent->AddChildNote(false, CRecordId(), -1, 0, true));
    pNote->SetTitle(strName, true);
    if (!strText.IsEmpty())
    {
        CRichTextDocument document;
        SetDocumentPlainText(document, strText);
        pNote->SetDocument(document, true);
    }
    if (MarkNewItem(pNote, nIcon, bTask, false))
    {
        pNote->SaveAttributes();
    }
    return pNote;
}

bool CDataCenter::ExpandSubtree(CFolderItem* pFolder, int nView)
{
    return ChangeSubtreeExpansion(pFolder, nView, true);
}

bool CDataCenter::CollapseSubtree(CFolderItem* pFolder, int nView)
{
    return ChangeSubtreeExpansion(pFolder, nView, false);
}

// Expands or collapses the folder and every folder below it in the view,
// depth first; true when any folder changed.
bool CDataCenter::ChangeSubtreeExpansion(CFolderItem* pFolder, int nView, bool bExpand)
{
    bool bChanged = false;
    // In a view other than the full one only the visible children are followed, so folders hidden
    // there keep their state.
    bool bVisibleOnly = nView != kTreeViewFull;
    std::vector<CFolderItem*> stack{pFolder};
    while (!stack.empty())
    {
        CFolderItem* pNext = stack.back();
        stack.pop_back();
        // A folder already in the wanted state is not touched, but its children are still visited,
        // since a collapsed folder may hold expanded ones.
        if (pNext->IsExpanded(nView) != bExpand)
        {
            bExpand ? pNext->Expand(nView, true) : pNext->Collapse(nView);
            bChanged = true;
        }
        for (int i = pNext->GetChildCount(bVisibleOnly) - 1; i >= 0; --i)
        {
            CTreeNode* pChild = pNext->GetChild(i, bVisibleOnly);
            if (pChild->IsKind(kTreeKindFolderItem))
            {
                stack.push_back(static_cast<CFolderItem*>(pChild));
            }
        }
    }
    return bChanged;
}

bool CDataCenter::OnAppEvent(const CAppEvent& event)
{
    // Events that arrive while m_bInsertingImport is set are dropped, not queued, so whoever sets
    // it must have the schedule invalidated when done.
    if (m_pScheduler == nullptr || m_bInsertingImport)
    {
        return false;
    }
    try
    {
        if (event.m_nCode == APPEVT_ITEM_CHANGED)
        {
            m_pScheduler->InvalidateForItem(GetTreeNodeEventData(event).m_id);
        }
        else
        {
            // Only the changed event has its item read; deletion, closing, backup and opening pass
            // a default id instead. A zero id makes InvalidateForItem mark the schedule stale at
            // once, without a search.
            m_pScheduler->InvalidateForItem(CRecordId());
        }
    }
    catch (...)
    {
    }
    return false;
}
