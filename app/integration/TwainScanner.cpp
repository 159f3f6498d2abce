/*
 * Drives a scanner through the TWAIN manager and sends each finished image to a target window.
 * Initialize loads the manager, creates a hidden window and a message hook, and opens the manager;
 * Acquire then opens and enables the source and returns before any image exists. Messages for the
 * hidden window reach ProcessMessage, which starts RunTransfers when the source is ready and
 * closes the source when asked to. The flags for manager open, source open and source enabled
 * follow the protocol's states, which must be entered in that order and left in reverse. The
 * window procedure and the hook are static and find the object through g_pScanner.
 */
#include "TwainScanner.h"

#include "Shared/controls/MsgBoxes.h"
#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"

#include <cstring>

namespace
{
const wchar_t kManagerFile[] = L"TWAINDSM.DLL";
const char kEntryName[] = "DSM_Entry";
const wchar_t kClassName[] = L"TWAIN_Scanner_Class";
const wchar_t kWindowName[] = L"TWAIN_Scanner_InterfaceWND";

TwainScanner* g_pScanner = nullptr;

// The target must hold 34 bytes, like the text fields of the identity: up to 33 characters and the
// closing zero. Shorter texts are padded with zeros by strncpy.
void CopyText(char* pszTarget, const char* pszText)
{
    strncpy(pszTarget, pszText, 33);
    pszTarget[33] = 0;
}

CString LanguageText(LPCWSTR pszKey)
{
    CLanguage* pLanguage = GetLanguage();
    return pLanguage != nullptr ? CString(pLanguage->GetString(pszKey)) : CString();
}

// Number of colour table entries, or -1 when the header claims more than 256. With biClrUsed at 0
// the bit depth decides: 8 bits give 256 entries, 24 bits give none.
int PaletteEntries(const BITMAPINFOHEADER& header)
{
    if (header.biClrUsed != 0)
    {
        return header.biClrUsed <= 256 ? static_cast<int>(header.biClrUsed) : -1;
    }
    return header.biBitCount <= 8 ? (1 << header.biBitCount) : 0;
}
} // namespace

TwainScanner::TwainScanner(HWND hTarget)
{
    // Set before Initialize, because the window procedure and the hook look the object up here.
    // The newest object takes the place over.
    g_pScanner = this;
    if (hTarget != nullptr)
    {
        Initialize(hTarget);
    }
}

TwainScanner::~TwainScanner()
{
    try
    {
        // The manager must be closed while its library is still loaded and the window given to it
        // still exists. This also clears m_bSourceEnabled, so messages sent by DestroyWindow are
        // no longer passed on to the unloaded library.
        CloseManager();
        if (m_hModule != nullptr)
        {
            ::FreeLibrary(m_hModule);
        }
        if (m_hHidden != nullptr)
        {
            ::DestroyWindow(m_hHidden);
        }
        if (m_hHook != nullptr)
        {
            ::UnhookWindowsHookEx(m_hHook);
        }
    }
    catch (...)
    {
        LogPrintf(L"ERROR: General assertion failed on de-initializing TWAIN (scanner) driver link!");
    }
    // A newer object may have registered itself meanwhile; its entry must stay.
    if (g_pScanner == this)
    {
        g_pScanner = nullptr;
    }
}

TwainScanner* TwainScanner::GetInstance()
{
    return g_pScanner;
}

bool TwainScanner::Initialize(HWND hTarget)
{
    try
    {
        // With the library already loaded nothing is repeated, so there is no second window or
        // hook.
        if (m_hModule != nullptr || !::IsWindow(hTarget))
        {
            return m_hModule != nullptr;
        }
        m_hModule = ::LoadLibraryW(kManagerFile);
        if (m_hModule == nullptr)
        {
            LogPrintf(L"Error: Cannot load TWAIN scanner driver. Scanner finctionality is distabled.");
            return false;
        }
        m_pEntry = reinterpret_cast<Twain::EntryProc>(reinterpret_cast<void*>(::GetProcAddress(m_hModule, kEntryName)));
        if (m_pEntry == nullptr)
        {
            LogPrintf(L"TWAIN (the scanner) driver cannot be loaded.");
            ::FreeLibrary(m_hModule);
            // Cleared so that a later Initialize tries to load again and the destructor does not
            // free the library twice.
            m_hModule = nullptr;
            return false;
        }
        m_hTarget = hTarget;
        if (!CreateHiddenWindow(hTarget))
        {
            return false;
        }
        // The hook covers the current thread only, which is also the one owning the hidden window.
        // Initialize must therefore run on the thread whose message loop is to serve the scanner.
        m_hHook = ::SetWindowsHookExW(WH_GETMESSAGE, &GetMessageHook, nullptr, ::GetCurrentThreadId());
        FillAppIdentity();
        if (OpenManager())
        {
            // A failure here is not final: SelectSource and OpenSource ask for the default source
            // again.
            m_bSourceChosen = Call(false, Twain::kGroupControl, Twain::kDatIdentity, Twain::kMsgGetDefault, &m_source);
        }
        return m_bManagerOpen;
    }
    catch (...)
    {
        LogPrintf(L"ERROR: General assertion failed on TWAIN (scanner) driver initialization!");
        return false;
    }
}

bool TwainScanner::CreateHiddenWindow(HWND hTarget)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = &HiddenWndProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    // The result is not checked, since the class is still registered when a second object is
    // created; CreateWindowExW then uses the existing class.
    wc.lpszClassName = kClassName;
    ::RegisterClassW(&wc);
    m_hHidden = ::CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kClassName, kWindowName, WS_POPUP, 0, 0, 0, 0,
                                  hTarget, nullptr, wc.hInstance, nullptr);
    return m_hHidden != nullptr;
}

void TwainScanner::FillAppIdentity()
{
    m_app = {};
    // The manager puts its own number here when it is opened.
    m_app.m_nId = 0;
    m_app.m_version.m_nMajor = 1;
    m_app.m_version.m_nMinor = 0;
    m_app.m_version.m_nLanguage = 13;
    m_app.m_version.m_nCountry = 1;
    CopyText(m_app.m_version.m_szInfo, "2.17 build 1410");
    m_app.m_nProtocolMajor = 2;
    m_app.m_nProtocolMinor = 4;
    m_app.m_nSupportedGroups = Twain::kGroupControl | Twain::kGroupImage;
    CopyText(m_app.m_szManufacturer, "Tarvessa Software LLC");
    CopyText(m_app.m_szProductFamily, "Quillmarsh Organizer");
    CopyText(m_app.m_szProductName, "Quillmarsh Organizer");
}

// Every call of the manager; a failure reads the status record.
bool TwainScanner::Call(bool bToSource, UINT32 nGroup, WORD nDat, WORD nMsg, void* pData)
{
    if (m_pEntry == nullptr)
    {
        m_nLastResult = Twain::kRcFailure;
        return false;
    }
    try
    {
        m_nLastResult = m_pEntry(&m_app, bToSource ? &m_source : nullptr, nGroup, nDat, nMsg, pData);
        if (m_nLastResult == Twain::kRcFailure)
        {
            m_status = {};
            // Calls the entry point directly, so a failing status request cannot recurse and
            // m_nLastResult keeps the original failure.
            m_pEntry(&m_app, bToSource ? &m_source : nullptr, Twain::kGroupControl, Twain::kDatStatus, Twain::kMsgGet,
                     &m_status);
            return false;
        }
        return true;
    }
    catch (...)
    {
        LogPrintf(L"ERROR: General assertion failed on TWAIN (scanner) API call!");
        m_nLastResult = Twain::kRcFailure;
        return false;
    }
}

bool TwainScanner::OpenManager()
{
    // The protocol takes the address of a window handle, not the handle itself.
    HWND hParent = m_hHidden;
    m_bManagerOpen = Call(false, Twain::kGroupControl, Twain::kDatParent, Twain::kMsgOpenDsm, &hParent);
    return m_bManagerOpen;
}

bool TwainScanner::SelectSource()
{
    try
    {
        // An open source is addressed through m_source, so that record must not be exchanged
        // before the source is closed.
        if (!m_bManagerOpen || m_bSourceOpen)
        {
            return false;
        }
        if (!m_bSourceChosen)
        {
            m_bSourceChosen = Call(false, Twain::kGroupControl, Twain::kDatIdentity, Twain::kMsgGetDefault, &m_source);
        }
        // The user's choice goes into a separate record, so a cancelled dialog leaves the previous
        // source in place.
        Twain::Identity chosen = {};
        // Call also returns true for a cancel, hence the second test for kRcSuccess.
        if (!Call(false, Twain::kGroupControl, Twain::kDatIdentity, Twain::kMsgUserSelect, &chosen) ||
            m_nLastResult != Twain::kRcSuccess)
        {
            return false;
        }
        m_source = chosen;
        m_bSourceChosen = true;
        return true;
    }
    catch (...)
    {
        LogPrintf(L"ERROR: General assertion failed on selecting TWAIN (scanner) source!");
        return false;
    }
}

bool TwainScanner::OpenSource()
{
    if (m_bSourceOpen)
    {
        return true;
    }
    if (!m_bManagerOpen)
    {
        return false;
    }
    if (!m_bSourceChosen)
    {
        m_bSourceChosen = Call(false, Twain::kGroupControl, Twain::kDatIdentity, Twain::kMsgGetDefault, &m_source);
    }
    // Opening a source is a request to the manager, with the source as data. The same m_source
    // then serves as destination of later calls.
    m_bSourceOpen = Call(false, Twain::kGroupControl, Twain::kDatIdentity, Twain::kMsgOpenDs, &m_source);
    return m_bSourceOpen;
}

// One image per transfer, in a one-value container of 6 bytes.
bool TwainScanner::SetTransferCount()
{
    HGLOBAL hContainer = ::GlobalAlloc(GHND, sizeof(Twain::OneValue));
    if (hContainer == nullptr)
    {
        return false;
    }
    auto* pValue = static_cast<Twain::OneValue*>(::GlobalLock(hContainer));
    pValue->m_nItemType = Twain::kTypeInt16;
    pValue->m_nItem = 1;
    ::GlobalUnlock(hContainer);
    Twain::Capability capability = {Twain::kCapXferCount, Twain::kConOneValue, hContainer};
    const bool bSet = Call(true, Twain::kGroupControl, Twain::kDatCapability, Twain::kMsgSet, &capability);
    ::GlobalFree(hContainer);
    return bSet;
}

bool TwainScanner::Acquire()
{
    try
    {
        if (m_bSourceEnabled || !OpenSource())
        {
            return false;
        }
        // The result is not used: a source that refuses the count is still enabled, and
        // RunTransfers goes by the number of images it reports.
        SetTransferCount();
        Twain::UserInterface ui = {TRUE, TRUE, m_hHidden};
        // From here on ProcessMessage passes messages to the source; before the flag is set it
        // returns false.
        m_bSourceEnabled = Call(true, Twain::kGroupControl, Twain::kDatUserInterface, Twain::kMsgEnableDs, &ui);
        return m_bSourceEnabled;
    }
    catch (...)
    {
        LogPrintf(L"ERROR: General assertion failed on acquire command to TWAIN (scanner) call!");
        return false;
    }
}

bool TwainScanner::ProcessMessage(const MSG& msg)
{
    // Handling an image can run a message loop in the target window; m_bInTransfer keeps a message
    // arriving there from starting a second transfer inside the first.
    if (!m_bSourceEnabled || m_bInTransfer)
    {
        return false;
    }
    try
    {
        MSG copy = msg;
        Twain::Event event = {&copy, 0};
        Call(true, Twain::kGroupControl, Twain::kDatEvent, Twain::kMsgProcessEvent, &event);
        // Kept now, because RunTransfers and CloseSource make calls of their own that overwrite
        // m_nLastResult.
        const WORD nResult = m_nLastResult;
        switch (event.m_nMessage)
        {
        case Twain::kMsgXferReady:
            RunTransfers();
            break;
        case Twain::kMsgCloseDsReq:
        case Twain::kMsgCloseDsOk:
            CloseSource();
            break;
        default:
            break;
        }
        // kRcNotDsEvent hands the message back to normal handling.
        return nResult != Twain::kRcNotDsEvent;
    }
    catch (...)
    {
        LogPrintf(L"ERROR: General assertion failed on processing TWAIN (scanner) message!");
        return false;
    }
}

// Images while the source reports more; only whole images reach the target.
// An error ends the whole transfer with a message and closes the source.
void TwainScanner::RunTransfers()
{
    m_bInTransfer = true;
    CString strError;
    bool bFailed = false;
    // Starts at 1 so that the first image is fetched before the source has reported a count. With
    // three sheets, ending each transfer reports 2, 1 and 0, which makes three rounds.
    Twain::PendingXfers pending = {1, 0};
    while (pending.m_nCount != 0)
    {
        bool bCancelled = false;
        if (!TransferOne(bCancelled, strError))
        {
            bFailed = true;
            break;
        }
        pending = {0, 0};
        // Each transfer must be ended before the next image or the closing of the source; the
        // answer tells how many images are left.
        if (!Call(true, Twain::kGroupControl, Twain::kDatPendingXfers, Twain::kMsgEndXfer, &pending))
        {
            LogPrintf(L"ERROR: General assertion failed on ending image transfer from the TWAIN (scanner) driver!");
            strError = L"the scanner did not end the transfer";
            bFailed = true;
            break;
        }
    }
    if (bFailed)
    {
        // Discards the images still waiting, so that the source can be disabled and closed.
        Twain::PendingXfers reset = {0, 0};
        Call(true, Twain::kGroupControl, Twain::kDatPendingXfers, Twain::kMsgReset, &reset);
    }
    m_bInTransfer = false;
    // Closed before the message box appears, as the box runs its own message loop and the source
    // should no longer receive messages then.
    CloseSource();
    if (bFailed)
    {
        EndWithError(strError);
    }
}

// Fetches one image as a memory handle. A cancel returns true, so it ends without an error
// message; false fills strError and makes RunTransfers stop.
bool TwainScanner::TransferOne(bool& bCancelled, CString& strError)
{
    Twain::ImageInfo info = {};
    if (!Call(true, Twain::kGroupImage, Twain::kDatImageInfo, Twain::kMsgGet, &info))
    {
        strError = L"the scanner announced an image it did not deliver";
        return false;
    }
    HANDLE hImage = nullptr;
    Call(true, Twain::kGroupImage, Twain::kDatImageNativeXfer, Twain::kMsgGet, &hImage);
    const WORD nResult = m_nLastResult;
    bool bOk = true;
    if (nResult == Twain::kRcXferDone)
    {
        const void* pData = hImage != nullptr ? ::GlobalLock(hImage) : nullptr;
        // GlobalSize gives the real size of the block, against which the sizes claimed in the
        // header are checked.
        const bool bWhole = pData != nullptr && IsWholeDib(pData, ::GlobalSize(hImage));
        if (pData != nullptr)
        {
            ::GlobalUnlock(hImage);
        }
        if (bWhole)
        {
            ::SendMessageW(m_hTarget, UWM_SCAN_IMAGE_MESSAGE, reinterpret_cast<WPARAM>(hImage), 0);
            ++m_nSent;
        }
        else
        {
            strError = L"the scanner sent an image with a broken header";
            bOk = false;
        }
    }
    else if (nResult == Twain::kRcCancel)
    {
        bCancelled = true;
    }
    else
    {
        strError.Format(L"the scanner reported error %u (condition %u)", static_cast<unsigned>(nResult),
                        static_cast<unsigned>(m_status.m_nConditionCode));
        bOk = false;
    }
    if (hImage != nullptr)
    {
        ::GlobalFree(hImage);
    }
    return bOk;
}

void TwainScanner::EndWithError(const CString& strError)
{
    LogPrintf(L"Error: The scan ended: %s", strError.GetString());
    CString strText = LanguageText(L"TWAIN_TRANSFER_FAILED_MSG");
    // Without a language object or a translated text the English sentence is used; "^E" marks the
    // place of the reason in either one.
    if (strText.IsEmpty())
    {
        strText = L"The scan ended with an error: ^E";
    }
    strText.Replace(L"^E", strError);
    AppMessageBox(strText, MB_OK | MB_ICONERROR, CString());
}

void TwainScanner::DisableSource()
{
    if (!m_bSourceEnabled)
    {
        return;
    }
    Twain::UserInterface ui = {FALSE, FALSE, m_hHidden};
    Call(true, Twain::kGroupControl, Twain::kDatUserInterface, Twain::kMsgDisableDs, &ui);
    // Cleared whatever the source answered, so that ProcessMessage stops passing messages on.
    m_bSourceEnabled = false;
}

// Does nothing when no source is open, so RunTransfers, ProcessMessage and the destructor can each
// call it without checking. The source is disabled first, as the protocol does not let an enabled
// one be closed.
void TwainScanner::CloseSource()
{
    try
    {
        if (!m_bSourceOpen)
        {
            return;
        }
        DisableSource();
        Call(false, Twain::kGroupControl, Twain::kDatIdentity, Twain::kMsgCloseDs, &m_source);
        m_bSourceOpen = false;
    }
    catch (...)
    {
        LogPrintf(L"ERROR: General assertion failed on closing TWAIN (scanner) data source!");
    }
}

void TwainScanner::CloseManager()
{
    try
    {
        // The manager cannot be closed while a source is still open.
        CloseSource();
        if (m_bManagerOpen)
        {
            HWND hParent = m_hHidden;
            Call(false, Twain::kGroupControl, Twain::kDatParent, Twain::kMsgCloseDsm, &hParent);
            m_bManagerOpen = false;
        }
    }
    catch (...)
    {
        LogPrintf(L"ERROR: General assertion failed on closing TWAIN (scanner) data source Manager!");
    }
}

// Checks that a packed DIB fits into its memory block: header, colour masks, palette and rows. A
// 24-bit image of 100 x 50 has rows of (2400 + 31) / 32 * 4 = 300 bytes, so with a 40-byte header
// it needs 15040 bytes.
bool TwainScanner::IsWholeDib(const void* pData, SIZE_T nBytes)
{
    if (pData == nullptr || nBytes < sizeof(BITMAPINFOHEADER))
    {
        return false;
    }
    BITMAPINFOHEADER header;
    memcpy(&header, pData, sizeof(header));
    const WORD nBits = header.biBitCount;
    const bool bBits = nBits == 1 || nBits == 4 || nBits == 8 || nBits == 16 || nBits == 24 || nBits == 32;
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biSize > nBytes || header.biWidth <= 0 ||
        header.biHeight == 0 || header.biPlanes != 1 || !bBits ||
        (header.biCompression != BI_RGB && header.biCompression != BI_BITFIELDS))
    {
        return false;
    }
    const int nPalette = PaletteEntries(header);
    if (nPalette < 0)
    {
        return false;
    }
    // A negative height means rows stored from the top down. It is widened before the sign
    // changes, as the smallest 32-bit value has no positive counterpart in 32 bits.
    const ULONGLONG nHeight = header.biHeight < 0 ? 0ULL - static_cast<LONGLONG>(header.biHeight)
                                                  : static_cast<ULONGLONG>(header.biHeight);
    const ULONGLONG nStride = ((static_cast<ULONGLONG>(header.biWidth) * nBits + 31) / 32) * 4;
    // A plain 40-byte header is followed by three 4-byte masks; larger headers contain them.
    const ULONGLONG nMasks = header.biCompression == BI_BITFIELDS && header.biSize == sizeof(BITMAPINFOHEADER) ? 12 : 0;
    const ULONGLONG nNeeded = header.biSize + nMasks + nPalette * 4ULL + nStride * nHeight;
    // Fewer than 0x100000 rows keep the product of stride and height below 2^53, so nNeeded cannot
    // have wrapped around when it is compared.
    return nHeight < 0x100000 && nNeeded <= nBytes;
}

// Receives messages sent straight to the window, which a WH_GETMESSAGE hook does not see. While
// CreateWindowExW runs, m_hHidden is not set yet, so those messages go to DefWindowProcW.
LRESULT CALLBACK TwainScanner::HiddenWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    if (g_pScanner != nullptr && hWnd == g_pScanner->m_hHidden)
    {
        MSG msg = {hWnd, nMsg, wParam, lParam, 0, {0, 0}};
        if (g_pScanner->ProcessMessage(msg))
        {
            return 1;
        }
    }
    return ::DefWindowProcW(hWnd, nMsg, wParam, lParam);
}

LRESULT CALLBACK TwainScanner::GetMessageHook(int nCode, WPARAM wParam, LPARAM lParam)
{
    try
    {
        auto* pMsg = reinterpret_cast<MSG*>(lParam);
        // PM_REMOVE matters: a message that is only peeked at stays in the queue and would be
        // processed again later. A negative nCode must be passed on untouched.
        if (nCode >= 0 && wParam == PM_REMOVE && pMsg != nullptr && g_pScanner != nullptr &&
            pMsg->hwnd == g_pScanner->m_hHidden && g_pScanner->ProcessMessage(*pMsg))
        {
            // This hook cannot remove a message, only change it, so a consumed one is turned into
            // an empty WM_USER before it is dispatched.
            pMsg->message = WM_USER;
            pMsg->wParam = 0;
            pMsg->lParam = 0;
        }
    }
    catch (...)
    {
        LogPrintf(L"ERROR: General assertion failed on TWAIN (scanner) main message hook!");
    }
    HHOOK hHook = g_pScanner != nullptr ? g_pScanner->m_hHook : nullptr;
    return ::CallNextHookEx(hHook, nCode, wParam, lParam);
}
