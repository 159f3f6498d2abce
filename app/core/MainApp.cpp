/*
 * Brings the program up and takes it down. InitInstance loads the preferences, treats the
 * permission switch as a run of its own, and otherwise sets up language, skin, fonts and data file
 * before it builds the main window. If the language, skin or data file step fails, start-up ends
 * with FALSE. OpenStartupFile chooses the file, which is then handed to a running instance, opened
 * or created. ExitInstance saves the preferences, then deletes the window before the data, skin
 * and language, and the logger last.
 */
#include "MainApp.h"

#include "MainAppConnector.h"
#include "Prefs.h"
#include "FileAccess.h"

#include "Shared/controls/MsgBoxes.h"
#include "Shared/controls/OnlineHelp.h"
#include "Shared/controls/WindowRegistry.h"
#include "Shared/core/FileUtils.h"
#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/core/Md5.h"
#include "Shared/core/PrefsLocation.h"
#include "Shared/themes/DefaultUIFonts.h"
#include "Shared/storage/CachedFile.h"
#include "Shared/themes/ResourceFolders.h"
#include "app/dialogs/CantOpenFileDlg.h"
#include "app/dialogs/FirstLaunchWizardDlg.h"
#include "app/dialogs/ProgramModelDialogs.h"
#include "app/integration/ExternalFilesMgr.h"
#include "app/mainwnd/MainFrame.h"
#include "app/model/DataCenter.h"
#include "app/model/ModelDialogs.h"
#include "app/themes/AppSkin.h"

#include <shlobj.h>

IMPLEMENT_DYNAMIC(CMainApp, CAppBase)

const wchar_t CMainApp::kLogFileName[] = L"Quillmarsh.log";

namespace
{
const wchar_t kInstanceMutexPrefix[] = L"QRZ_MUTEX_FILE_ACCESS_";
const UINT kRetryQuestionStyle = 0x1E;
// Pause between the two attempts in OpenDataFile.
const DWORD kRetryDelayMs = 5333;
const UINT kHandOverTimeoutMs = 5000;
// The CDataCenter::OpenFile result after which OpenDataFile does not try again.
const int kOpenCancelled = 4;

// The data model asks its questions through the program's dialogs.
CProgramModelDialogs g_modelDialogs;

// Case-insensitive search of the whole command line; -1 when absent.
int FindSwitch(const CString& strLine, LPCWSTR pszSwitch)
{
    CString line = strLine;
    CString needle = pszSwitch;
    line.MakeLower();
    needle.MakeLower();
    // Lower-casing keeps the length, so the index also fits the caller's line, where InitInstance
    // uses it. The text is found anywhere, even inside a path.
    return line.Find(needle);
}

bool HasSwitch(const CString& strLine, LPCWSTR pszSwitch)
{
    return FindSwitch(strLine, pszSwitch) >= 0;
}

// The whole line without surrounding quotes.
CString CommandLinePath(const CString& strLine)
{
    // The length test leaves a bare pair of quotes as it is. A quoted C:\a.ddb has 10 characters,
    // of which Mid takes the 8 in between.
    if (strLine.GetLength() > 2 && strLine[0] == L'"' && strLine[strLine.GetLength() - 1] == L'"')
    {
        return strLine.Mid(1, strLine.GetLength() - 2);
    }
    return strLine;
}

bool NamesDataFile(const CString& strPath)
{
    // Asks for at least one character before the extension: a.ddb passes, .ddb alone does not.
    if (strPath.GetLength() <= 4)
    {
        return false;
    }
    CString extension = strPath.Right(4);
    extension.MakeLower();
    return extension == L".ddb";
}

// Empty, or a data file path that is missing (nothing to do) or an
// existing file, not a folder.
bool IsGrantableDataFile(const CString& strPath)
{
    if (strPath.IsEmpty())
    {
        return true;
    }
    DWORD attributes = GetFileAttributesW(strPath);
    return NamesDataFile(strPath) &&
           (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0);
}

// Takes the path into the EnumWindows callback and brings the accepting window back. The path is
// only borrowed, which is enough because EnumWindows returns after the last callback.
struct InstanceSearch
{
    const CString* m_pPath;
    HWND m_hFound;
};

// TRUE goes on to the next window, FALSE ends the search. Windows of other classes are passed
// over; a main window is offered the path and decides by its answer.
BOOL CALLBACK OfferPathToWindow(HWND hWnd, LPARAM lParam)
{
    InstanceSearch* pSearch = reinterpret_cast<InstanceSearch*>(lParam);
    wchar_t className[5200];
    if (GetClassNameW(hWnd, className, 5200) == 0)
    {
        return FALSE;
    }
    if (wcscmp(className, CMainFrame::kWindowClassName) != 0)
    {
        return TRUE;
    }
    COPYDATASTRUCT data = {};
    data.dwData = CMainFrame::kCopyDataOpenFile;
    // Counted in bytes with the closing null: the 8 characters of C:\a.ddb give (8 + 1) * 2 = 18.
    data.cbData = static_cast<DWORD>((pSearch->m_pPath->GetLength() + 1) * sizeof(wchar_t));
    data.lpData = const_cast<wchar_t*>(pSearch->m_pPath->GetString());
    // A hung instance must not hold this start up: it counts as refusing.
    DWORD_PTR answer = 0;
    // WM_COPYDATA has to be sent, not posted, because the data must stay valid until the receiver
    // has handled it. Only a non-zero answer within the time limit counts as accepted; otherwise
    // the next window is asked.
    if (SendMessageTimeoutW(hWnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG | SMTO_BLOCK,
                            kHandOverTimeoutMs, &answer) != 0 &&
        answer != 0)
    {
        pSearch->m_hFound = hWnd;
        return FALSE;
    }
    return TRUE;
}
// The data file's writes ask the user before giving up: Retry goes on.
bool AskRetryFileWrite(LPCWSTR)
{
    CLanguage* pLanguage = GetLanguage();
    // Without a language there is no text to ask with, so the write is given up.
    if (pLanguage == nullptr)
    {
        return false;
    }
    CString text = pLanguage->GetString(L"ERR_CANNOT_WRITE_FILE");
    CString caption = pLanguage->GetString(L"MSG_ERROR_CAPTION");
    return AppMessageBox(text, kRetryQuestionStyle, caption) == IDRETRY;
}
} // namespace

// Searching and handing over are one step: a window counts as found only once it has accepted the
// path, so after true the other instance has already been given the file.
bool FindRunningInstance(const CString& strPath, HWND& hWndInstance)
{
    hWndInstance = nullptr;
    if (strPath.IsEmpty())
    {
        return false;
    }
    InstanceSearch search = {&strPath, nullptr};
    // The result is not tested, because a callback that stops at a match also makes EnumWindows
    // return FALSE.
    EnumWindows(&OfferPathToWindow, reinterpret_cast<LPARAM>(&search));
    hWndInstance = search.m_hFound;
    return hWndInstance != nullptr;
}

CMainApp::CMainApp()
    : m_pSkin(nullptr), m_pMainFrame(nullptr), m_pPrefs(nullptr), m_pDataCenter(nullptr), m_pLogger(nullptr),
      m_pConnector(nullptr), m_bPasteClipboard(false)
{
    SetAppExeFallbackName(L"Quillmarsh64.exe");
    m_pConnector = new CMainAppConnector();
    // Created in the constructor because InitInstance starts with a log line.
    m_pLogger = new CLogger(kLogFileName);
}

CMainApp::~CMainApp() = default;

CString CMainApp::GetMakerWebAddress() const
{
    return L"https://www.tarvessa.example/";
}

CString CMainApp::GetHomePageAddress() const
{
    return L"https://www.quillmarsh.example/";
}

void CMainApp::InitOnlineHelpSite() const
{
    OnlineHelpSite site;
    site.strManualAddress = GetMakerWebAddress() + L"online-manual";
    site.strAppName = L"quillmarsh-organizer";
    site.nMajorVersion = 2;
    site.nMinorVersion = 17;
    SetOnlineHelpSite(site);
}

BOOL CMainApp::InitInstance()
{
    LogPrintf(L"Init: Starting app initialization...");
    SetModelDialogs(&g_modelDialogs);
    LogPrintf(L"Init: Loading app preferences...");
    m_pPrefs = new CPrefs();
    m_pPrefs->Load();

    CString commandLine = m_lpCmdLine;
    int permissions = FindSwitch(commandLine, L"/InitPermissionsOnInstall");
    if (permissions >= 0)
    {
        // Everything behind the first blank after the switch is the path, further blanks included.
        // Without a blank the path stays empty and GrantStartupFileAccess takes the recent file
        // from the preferences.
        int blank = commandLine.Find(L' ', permissions);
        CString path = blank >= 0 ? CommandLinePath(commandLine.Mid(blank + 1)) : CString();
        // This run ends before language, skin and window exist. Elevation is off, so a process
        // that was itself started with administrator rights in mind cannot start yet another one.
        return GrantStartupFileAccess(path, false) ? TRUE : FALSE;
    }
    if (!CAppBase::InitInstance())
    {
        return FALSE;
    }
    InitOnlineHelpSite();
    CString description = m_pPrefs->m_strLanguagePath;
    LogPrintf(L"Init: Loading language...");
    m_pLanguage = new CLanguage(GetResourceFolder(ResourceFolderLanguages));
    if (!LoadLanguage(description, false))
    {
        return FALSE;
    }
    // Both callbacks are set before OpenStartupFile, so they are in place for the first file
    // access.
    CCachedFile::SetRetryPrompt(&AskRetryFileWrite);
    SetCantOpenFileRunner(&RunCantOpenFileChoice);
    if (!LoadSkin())
    {
        return FALSE;
    }
    LogPrintf(L"Init: Initializing fonts...");
    CreateDefaultUIFonts();
    LogPrintf(L"Init: Loading data [2]...");
    if (!OpenStartupFile(CWnd::GetDesktopWindow()))
    {
        return FALSE;
    }
    LogPrintf(L"Init: Loading data [3]...");
    // Unlike HasSwitch, this search minds the case.
    bool bAutostart = commandLine.Find(L"-autostartup") >= 0;
    // Any command line, even just a file path, keeps the wizard away.
    if (m_pPrefs->m_bStartupShowFirstLaunchWizard && commandLine.IsEmpty())
    {
        RunFirstLaunchWizard();
    }
    LogPrintf(L"Init: Constructing main window...");
    m_pMainFrame = new CMainFrame(bAutostart, m_pLanguage);
    m_pMainWnd = m_pMainFrame;
    if (m_bPasteClipboard && m_pMainFrame->m_hWnd != nullptr)
    {
        // Posted, not sent, so the command waits in the queue until the message loop runs, after
        // start-up is done.
        m_pMainFrame->PostMessage(WM_COMMAND, static_cast<WPARAM>(CMainFrame::kPasteAsNewNoteCommand), 0);
    }
    LogPrintf(L"Init: Done!");
    return TRUE;
}

bool CMainApp::LoadSkin()
{
    LogPrintf(L"Init: Loading skin %s...", m_pPrefs->m_strSkinThemeName.GetString());
    InstallSkinWindowHooks();
    m_pSkin = new CAppSkin();
    if (m_pSkin->Load(m_pPrefs->m_strSkinThemeName, false, nullptr, -1))
    {
        return true;
    }
    LogPrintf(L"Fatal error: Cannot load default skin. Unable to start application.");
    // The message text comes from m_pLanguage, so the language has to be loaded before the skin.
    AppMessageBox(m_pLanguage->GetString(L"ERR_CANNOT_LOAD_SKIN"), MB_ICONINFORMATION, CString());
    return false;
}

void CMainApp::RunFirstLaunchWizard()
{
    LogPrintf(L"Init: Launching the First Start Wizard window...");
    CFirstLaunchWizardDlg wizard(m_pLanguage);
    wizard.Execute(nullptr);
}

bool CMainApp::OpenStartupFile(CWnd* pParent)
{
    CString commandLine = m_lpCmdLine;
    CString commandLinePath = CommandLinePath(commandLine);
    // The command line counts as a path only when the whole of it, without outer quotes, ends in
    // .ddb. In other cases, such as a line with just a switch, the recent file is used.
    CString path = NamesDataFile(commandLinePath) ? commandLinePath : m_pPrefs->m_strRecentFilePath;
    bool bSkipInstanceCheck = HasSwitch(commandLine, L"/skipinstancecheck");
    bool bNewFile = HasSwitch(commandLine, L"/newfile");
    m_bPasteClipboard = HasSwitch(commandLine, L"/PasteClipboard");

    if (!FileExists(path))
    {
        // Only a path that leads to no file is corrected; the result is tested again below and is
        // also the place where a new file would be created.
        path = CorrectPortablePath(path);
    }
    bool bExists = FileExists(path);
    if (bNewFile && bExists)
    {
        LogPrintf(L"Error: Cannot create new file %s already exists, opening it...", commandLinePath.GetString());
    }
    if (bExists)
    {
        // The second argument is empty for the recent file, and OpenDataFile then fails without
        // showing its error message.
        return OpenDataFile(path, NamesDataFile(commandLinePath) ? commandLinePath : CString(), bSkipInstanceCheck);
    }
    return CreateDataFile(path, pParent);
}

bool CMainApp::OpenDataFile(const CString& strPath, const CString& strCommandLinePath, bool bSkipInstanceCheck)
{
    m_pDataCenter = new CDataCenter(m_pLanguage, false);
    // At most two attempts. After a first failure it waits 5333 ms and looks for a running
    // instance again, since one may have come up meanwhile. A cancelled open or a second failure
    // ends the loop.
    for (int pass = 0; pass < 2; ++pass)
    {
        HWND hInstance = nullptr;
        if (FindRunningInstance(strPath, hInstance) && !bSkipInstanceCheck)
        {
            if (m_bPasteClipboard)
            {
                PostMessageW(hInstance, WM_COMMAND, static_cast<WPARAM>(m_pConnector->GetPasteClipboardCommand()),
                             0);
            }
            // False makes InitInstance stop, so this process gives way to the instance that took
            // the file.
            return false;
        }
        int result = m_pDataCenter->OpenFile(strPath, nullptr);
        if (result == 0)
        {
            return true;
        }
        if (result == kOpenCancelled || pass == 1)
        {
            break;
        }
        Sleep(kRetryDelayMs);
    }
    // Ends without a message, because another process is busy with the same file.
    if (IsFileBeingOpenedElsewhere(strPath))
    {
        return false;
    }
    if (!strCommandLinePath.IsEmpty())
    {
        LogPrintf(L"Error: Cannot open file %s - file is inaccessible or corrupted.", strPath.GetString());
        CString text = m_pLanguage->GetString(L"ERR_CORRUPTED_OR_LOCKED_FILE");
        // Replace does nothing when the tag is missing: the message then appears without the file
        // name, and the log tells why.
        if (text.Find(L"^filename") < 0)
        {
            LogPrintf(L"Error: Cannot find ^filename tag in the ERR_CORRUPTED_OR_LOCKED_FILE string resource.");
        }
        text.Replace(L"^filename", strPath);
        AppMessageBox(text, MB_ICONHAND, CString());
    }
    return false;
}

// True when another process of the program holds the file's start-up mutex
// (it is asking for the file's password right now).
bool CMainApp::IsFileBeingOpenedElsewhere(const CString& strPath) const
{
    // A mutex name may not contain the backslashes of a path, so a hash of the path stands in for
    // it. The prefix keeps the name apart from those of other programs.
    CString name = CString(kInstanceMutexPrefix) + Md5HexOfString(strPath);
    HANDLE hMutex = CreateMutexW(nullptr, TRUE, name);
    // Has to follow CreateMutexW directly, before another call replaces the code. When the mutex
    // already existed, the request for first ownership had no effect, so only a newly created one
    // is released below.
    bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    if (hMutex != nullptr)
    {
        if (!existed)
        {
            ReleaseMutex(hMutex);
        }
        CloseHandle(hMutex);
    }
    return existed;
}

bool CMainApp::CreateDataFile(const CString& strPath, CWnd* pParent)
{
    LogPrintf(L"Warning: File %s not found. Attempting to create new file on its place...", strPath.GetString());
    m_pDataCenter = new CDataCenter(m_pLanguage, false);
    return m_pDataCenter->CreateFile(strPath, pParent);
}

bool CMainApp::GrantStartupFileAccess(const CString& strDataFilePath, bool bAllowElevation)
{
    ReportAccessLine(L"Attempting to grant file/folder access permissions for program needs...");
    CString dataFile = strDataFilePath;
    // The permission switch may come without a path; the recent file is taken then.
    if (dataFile.IsEmpty() && m_pPrefs != nullptr)
    {
        dataFile = m_pPrefs->m_strRecentFilePath;
    }
    if (!IsUserAnAdmin())
    {
        if (!bAllowElevation)
        {
            return false;
        }
        // The new process comes back to this method with elevation off and does the work there, so
        // nothing is left to do here after it ends.
        if (RelaunchElevatedForPermissions(dataFile))
        {
            return true;
        }
        ReportAccessLine(L"ERROR: This process has no admin privileges to change folder/file access permissions. "
                         L"File/folder access permissions will not be set.");
        return false;
    }
    CString legacy = GetConfigFilePath(true, false);
    CString current = GetConfigFilePath(false, false);
    CStringArray paths;
    bool ok = true;
    // Only the program's own files: a path from the command line is taken
    // when it names a data file, never a folder or any other file.
    if (IsGrantableDataFile(dataFile))
    {
        paths.Add(dataFile);
    }
    else
    {
        ReportAccessLine(L"ERROR: %s is not a data file; its access permissions stay unchanged.", dataFile.GetString());
        // A refused path makes the result false, but the configuration and log files are still
        // dealt with.
        ok = false;
    }
    paths.Add(legacy);
    // Both calls may name the same file, which is then handled once.
    if (current != legacy)
    {
        paths.Add(current);
    }
    paths.Add(GetLogFilePath());
    for (int i = 0; i < paths.GetSize(); ++i)
    {
        // Empty paths and missing files are passed over without counting as errors. A failure
        // clears ok but does not stop the loop, so the remaining files still get their access.
        if (!paths[i].IsEmpty() && FileExists(paths[i]) && !GrantFileAccess(paths[i]))
        {
            ok = false;
        }
    }
    ReportAccessLine(ok ? L"SUCCESS: All file/folder access permissions where set up successfully."
                        : L"ERROR: Cannot grant file access permissions to one or more files/folders...");
    return ok;
}

// Clears the pointer after saving, so a second call does nothing. An exception from Save ends
// here, which lets ExitInstance go on with the rest of the shutdown.
void CMainApp::SavePrefs()
{
    try
    {
        if (m_pPrefs != nullptr)
        {
            m_pPrefs->Save();
            delete m_pPrefs;
            m_pPrefs = nullptr;
        }
    }
    catch (...)
    {
    }
}

CString CMainApp::GetLogFilePath() const
{
    return m_pLogger != nullptr ? m_pLogger->GetFilePath() : CString();
}

BOOL CMainApp::PreTranslateMessage(MSG* pMsg)
{
    return CAppBase::PreTranslateMessage(pMsg);
}

void CMainApp::ReleaseExternalFiles()
{
    CExternalFilesMgr* pManager = CExternalFilesMgr::GetInstance();
    if (pManager != nullptr)
    {
        // Stopped first: no change report while the files go.
        pManager->StopMonitor();
        pManager->DeleteTempFiles();
    }
}

// Also fits a start-up that stopped halfway: parts that were never created are null, and deleting
// null does nothing.
int CMainApp::ExitInstance()
{
    LogPrintf(L"Shutdown: Saving preferences...");
    SavePrefs();
    LogPrintf(L"Shutdown: Deinitializing main window...");
    delete m_pMainFrame;
    m_pMainFrame = nullptr;
    // Pointed to the window just deleted, so it is cleared before the base class runs its own
    // shutdown.
    m_pMainWnd = nullptr;
    LogPrintf(L"Shutdown: Deinitializing data storage [1]...");
    delete m_pDataCenter;
    m_pDataCenter = nullptr;
    LogPrintf(L"Shutdown: Deinitializing skin...");
    delete m_pSkin;
    m_pSkin = nullptr;
    LogPrintf(L"Shutdown: Deinitializing language...");
    delete m_pLanguage;
    m_pLanguage = nullptr;
    LogPrintf(L"Shutdown: Deinitializing lib connector...");
    delete m_pConnector;
    m_pConnector = nullptr;
    // The dialogs object is static, so it is only unregistered, not deleted.
    SetModelDialogs(nullptr);
    // Deleted after the last log line of the shutdown.
    delete m_pLogger;
    m_pLogger = nullptr;
    return CAppBase::ExitInstance();
}
