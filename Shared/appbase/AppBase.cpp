/*
 * Starts the engine, loads its language and filters the messages the application retrieves.
 * InitInstance runs a fixed sequence of connector check, banner, DPI awareness, OLE, locale and
 * then the base class's own start-up; a missing connector or a failed OLE start ends it with
 * FALSE. PreTranslateMessage stamps user activity first, then offers the message to one handler
 * after another until one returns TRUE. LoadLanguage works on a language object that must already
 * be in m_pLanguage.
 */
#include "AppBase.h"

#include "Shared/controls/KeyboardRouting.h"
#include "Shared/controls/MsgBoxes.h"
#include "Shared/controls/SToolTips.h"
#include "Shared/controls/WindowRegistry.h"
#include "Shared/core/AppConnector.h"
#include "Shared/core/AppEvents.h"
#include "Shared/core/FormatUtils.h"
#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/core/PrefsBase.h"
#include "Shared/core/SystemInfo.h"
#include "Shared/editor/layout/UniscribeSupport.h"
#include "Shared/themes/ScreenMetrics.h"
#include "Shared/themes/Skin.h"

#include <clocale>

IMPLEMENT_DYNAMIC(CAppBase, CWinApp)

namespace
{
const wchar_t kSourceFile[] = L"AppBase";
const UINT kWmGetDpiScaledSize = 0x2E4;
} // namespace

CAppBase::CAppBase() : CWinApp(nullptr), m_pLanguage(nullptr)
{
}

CAppBase::~CAppBase() = default;

CString CAppBase::GetMakerWebAddress() const
{
    return CString();
}

CString CAppBase::GetHomePageAddress() const
{
    return CString();
}

void CAppBase::LogBanner()
{
    CAppConnector* pConnector = GetAppConnector();
    // The cast comes before the multiplication, so the product is 64-bit: 16384 MB gives
    // 16,384,000,000 bytes, which 32 bits could not hold.
    ULONGLONG totalBytes = static_cast<ULONGLONG>(GetTotalMemoryMB()) * 1000000ULL;
    ULONGLONG freeBytes = static_cast<ULONGLONG>(GetFreeMemoryMB()) * 1000000ULL;
    bool uniscribe = IsUniscribeAvailable();
    LogPrintf(L"Application version: %s (build %d)", pConnector->GetVersionString().GetString(),
              static_cast<int>(pConnector->GetBuildNumber()));
    LogPrintf(L"Software Engine: Moravine Core by Tarvessa Software - %s", GetMakerWebAddress().GetString());
    LogPrintf(L"Application homepage: %s", GetHomePageAddress().GetString());
    LogPrintf(L"System version: %s (%d)", GetWindowsVersionName(true).GetString(),
              static_cast<int>(GetWindowsMajorVersion()));
    LogPrintf(L"Total RAM: %s, free RAM: %s", FormatFileSize(totalBytes, nullptr, false).GetString(),
              FormatFileSize(freeBytes, nullptr, false).GetString());
    LogPrintf(L"CPU: %s", GetProcessorName().GetString());
    LogPrintf(L"Uniscribe status: %s", uniscribe ? L"loaded" : L"not found");
    LogPrintf(L"This app architecture: 64-bit");
}

BOOL CAppBase::InitInstance()
{
    // Checked first because LogBanner uses the connector without a test of its own.
    if (GetAppConnector() == nullptr)
    {
        return FALSE;
    }
    LogBanner();
    LogPrintf(L"Initializing screen DPI Awarness...");
    // Precedes OLE start-up and the first possible message box, since Windows wants DPI awareness
    // settled before the process creates a window.
    InitDpiAwareness();
    LogPrintf(L"Initializing OLE/COM...");
    if (!AfxOleInit())
    {
        const wchar_t* pszText = L"Fatal error: OLE/COM initialization failed.";
        AppMessageBox(pszText, MB_ICONINFORMATION, CString());
        LogPrintf(L"%s", pszText);
        return FALSE;
    }
    LogPrintf(L"Initializing locale to LC_ALL...");
    _wsetlocale(LC_ALL, L"");
    return CWinApp::InitInstance();
}

bool CAppBase::LoadLanguage(LPCWSTR pszDescription, bool bRelayout)
{
    if (m_pLanguage == nullptr)
    {
        LogAssertion(L"Language object pointer is not created", kSourceFile, 291);
        return false;
    }
    bool loaded = m_pLanguage->Load(pszDescription);
    if (loaded && bRelayout)
    {
        RelayoutAllWindows();
    }
    if (!loaded)
    {
        CString text;
        text.Format(L"Error. Cannot load default language module %s. Unable to proceed.", pszDescription);
        AppMessageBox(text, MB_ICONHAND, CString());
    }
    return loaded;
}

void CAppBase::ReleaseExternalFiles()
{
}

int CAppBase::ExitInstance()
{
    ReleaseExternalFiles();
    return CWinApp::ExitInstance();
}

void CAppBase::StampActivity(const MSG* pMsg)
{
    CPrefsBase* pPrefs = GetPrefs();
    if (pPrefs == nullptr)
    {
        return;
    }
    // The range takes in moves, buttons and both wheels over client areas; non-client mouse
    // messages have lower numbers and leave no stamp.
    if (pMsg->message >= WM_MOUSEMOVE && pMsg->message <= WM_MOUSEHWHEEL)
    {
        pPrefs->StampDate(2);
    }
    else if (pMsg->message >= WM_KEYDOWN && pMsg->message <= WM_UNICHAR)
    {
        pPrefs->StampDate(1);
    }
}

BOOL CAppBase::HandleDpiChange(const MSG* pMsg)
{
    if (pMsg->message == WM_DPICHANGED)
    {
        CSkin* pSkin = CSkin::GetSkin();
        // The fonts are rebuilt before the broadcast and the refresh, so listeners and repainting
        // windows find them at the new scale. The message counts as handled even when the scale
        // did not change.
        if (pSkin != nullptr && pSkin->UpdateScale())
        {
            pSkin->CreateFonts();
            BroadcastAppEvent(APPEVT_DISPLAY_CHANGED, nullptr);
            RefreshAllWindows();
        }
        return TRUE;
    }
    return pMsg->message == kWmGetDpiScaledSize;
}

BOOL CAppBase::RouteWheelToWindowUnderCursor(MSG* pMsg)
{
    // Screen coordinates are signed: 0xFF38 means -200 on a monitor left of the primary one, and
    // without the cast to short it would read as 65336.
    POINT pt = {static_cast<short>(LOWORD(pMsg->lParam)), static_cast<short>(HIWORD(pMsg->lParam))};
    HWND hTarget = WindowFromPoint(pt);
    if (hTarget == nullptr)
    {
        return FALSE;
    }
    // Sending goes straight to the target's window procedure and does not pass this filter again.
    // The TRUE that follows keeps the focused window from receiving the same wheel step.
    SendMessageW(hTarget, pMsg->message, pMsg->wParam, pMsg->lParam);
    return TRUE;
}

BOOL CAppBase::PreTranslateMessage(MSG* pMsg)
{
    StampActivity(pMsg);
    if (HandleDpiChange(pMsg))
    {
        return TRUE;
    }
    if (CWinApp::PreTranslateMessage(pMsg))
    {
        return TRUE;
    }
    // Comes after the base class, so layout navigation sees just the keys that the windows' own
    // filters left unused.
    if (HandleLayoutNavigationKey(*pMsg))
    {
        return TRUE;
    }
    if (pMsg->message == WM_MOUSEWHEEL && RouteWheelToWindowUnderCursor(pMsg))
    {
        return TRUE;
    }
    return CSToolTips::RelayMessage(pMsg);
}
