// A stand-in data source manager with one source, built as TWAINDSM.DLL for
// the scanner tests. QM_TEST_DSM_MODE picks the source's behaviour:
//   two        two 4 x 3 images, then no more (default)
//   error      the second native transfer fails
//   badheader  the second image's header claims more pixels than it holds
//   short      two images announced, the second is never delivered
//   cancel     the user cancels the source selection; transfers are cancelled
// Enabling the source posts kReadyMessage to the given parent window; the
// source answers it through process-event with transfer-ready.
#include "app/integration/TwainProtocol.h"

#include <cstring>
#include <string>

namespace
{
// The number lies in the WM_APP range, so no system message shares it; process-event knows the
// source's own message by this number alone.
const UINT kReadyMessage = WM_APP + 0x3A5;

// The log and the counters below belong to the loaded DLL, not to a session, so they live on from
// one scan to the next until something resets them.
std::string g_calls;
HWND g_hParent = nullptr;
int g_nDelivered = 0;
int g_nPending = 0;

std::string Mode()
{
    // The zeroed buffer leaves an unset variable as an empty string, which selects "two". The
    // variable is read again at every call, so a test can change the mode without reloading the
    // DLL.
    char szMode[32] = {};
    ::GetEnvironmentVariableA("QM_TEST_DSM_MODE", szMode, sizeof(szMode));
    return szMode[0] != 0 ? szMode : "two";
}

void Log(const char* pszCall)
{
    g_calls += pszCall;
    g_calls += ";";
}

// A 4 x 3 24-bit DIB; a broken one claims 300 rows.
HGLOBAL MakeDib(bool bBroken, BYTE nShade)
{
    // Four pixels of 3 bytes make 12, already a multiple of 4, so the rows need no padding. The
    // block holds 40 + 36 = 76 bytes.
    const int nStride = 12;
    const SIZE_T nBytes = sizeof(BITMAPINFOHEADER) + nStride * 3;
    // GHND gives a movable, zeroed block: the header fields not set below stay 0, and the handle
    // must be locked to reach the bytes.
    HGLOBAL hDib = ::GlobalAlloc(GHND, nBytes);
    auto* pHeader = static_cast<BITMAPINFOHEADER*>(::GlobalLock(hDib));
    pHeader->biSize = sizeof(BITMAPINFOHEADER);
    pHeader->biWidth = 4;
    // Only the header changes. 300 rows would take 3600 bytes of pixels, but 36 are allocated.
    pHeader->biHeight = bBroken ? 300 : 3;
    pHeader->biPlanes = 1;
    pHeader->biBitCount = 24;
    pHeader->biCompression = BI_RGB;
    memset(reinterpret_cast<BYTE*>(pHeader + 1), nShade, nStride * 3);
    ::GlobalUnlock(hDib);
    // The handle goes to the caller unlocked, and nothing here frees it afterwards.
    return hDib;
}

// Answers by data type and message; a pair that no branch takes falls through to failure at the
// end.
WORD Source(WORD nDat, WORD nMsg, void* pData)
{
    const std::string mode = Mode();
    if (nDat == Twain::kDatCapability && nMsg == Twain::kMsgSet)
    {
        Log("setxfercount");
        return Twain::kRcSuccess;
    }
    if (nDat == Twain::kDatUserInterface && nMsg == Twain::kMsgEnableDs)
    {
        Log("enable");
        // Both counters restart here, so a second scan in the same process sees the same two
        // images. The ready message is posted, not sent, so this call returns before the message
        // is handled.
        g_nDelivered = 0;
        g_nPending = 2;
        ::PostMessageW(static_cast<HWND>(static_cast<Twain::UserInterface*>(pData)->m_hParent), kReadyMessage, 0, 0);
        return Twain::kRcSuccess;
    }
    if (nDat == Twain::kDatUserInterface && nMsg == Twain::kMsgDisableDs)
    {
        Log("disable");
        return Twain::kRcSuccess;
    }
    if (nDat == Twain::kDatEvent && nMsg == Twain::kMsgProcessEvent)
    {
        auto* pEvent = static_cast<Twain::Event*>(pData);
        const MSG* pMsg = static_cast<const MSG*>(pEvent->m_pEvent);
        // Messages of other windows go back unclaimed and unlogged. Their number varies from run
        // to run, and logging them would make the call list unpredictable.
        if (pMsg->message != kReadyMessage)
        {
            pEvent->m_nMessage = 0;
            return Twain::kRcNotDsEvent;
        }
        Log("xferready");
        pEvent->m_nMessage = Twain::kMsgXferReady;
        return Twain::kRcDsEvent;
    }
    if (nDat == Twain::kDatImageInfo)
    {
        Log("imageinfo");
        // One delivered image means that the question is about the second. The refusal comes while
        // g_nPending still counts that image.
        if (mode == "short" && g_nDelivered == 1)
        {
            return Twain::kRcFailure;
        }
        auto* pInfo = static_cast<Twain::ImageInfo*>(pData);
        pInfo->m_nImageWidth = 4;
        pInfo->m_nImageLength = 3;
        pInfo->m_nBitsPerPixel = 24;
        return Twain::kRcSuccess;
    }
    if (nDat == Twain::kDatImageNativeXfer)
    {
        Log("nativexfer");
        // Leaves before pData is written and before anything is counted, so the caller receives no
        // handle.
        if (mode == "cancel")
        {
            return Twain::kRcCancel;
        }
        if (mode == "error" && g_nDelivered == 1)
        {
            return Twain::kRcFailure;
        }
        // g_nDelivered is still the index of this image: 0 gives a sound header and shade 0x40, 1
        // gives shade 0xC0 and, in badheader mode, the false height.
        const bool bBroken = mode == "badheader" && g_nDelivered == 1;
        *static_cast<HANDLE*>(pData) = MakeDib(bBroken, g_nDelivered == 0 ? 0x40 : 0xC0);
        ++g_nDelivered;
        return Twain::kRcXferDone;
    }
    if (nDat == Twain::kDatPendingXfers && nMsg == Twain::kMsgEndXfer)
    {
        Log("endxfer");
        // The count runs 2, 1, 0 and stays at 0; a further call would otherwise turn -1 into 65535
        // in the WORD below.
        g_nPending = g_nPending > 0 ? g_nPending - 1 : 0;
        if (mode == "cancel")
        {
            g_nPending = 0;
        }
        static_cast<Twain::PendingXfers*>(pData)->m_nCount = static_cast<WORD>(g_nPending);
        return Twain::kRcSuccess;
    }
    if (nDat == Twain::kDatPendingXfers && nMsg == Twain::kMsgReset)
    {
        Log("reset");
        g_nPending = 0;
        static_cast<Twain::PendingXfers*>(pData)->m_nCount = 0;
        return Twain::kRcSuccess;
    }
    // Answered without a log entry, so asking for the status does not alter the call list.
    if (nDat == Twain::kDatStatus)
    {
        static_cast<Twain::Status*>(pData)->m_nConditionCode = 1;
        return Twain::kRcSuccess;
    }
    return Twain::kRcFailure;
}

void FillSource(Twain::Identity* pIdentity)
{
    // Clears the whole identity first, so the fields not set here are zero or empty whatever the
    // caller passed in.
    memset(pIdentity, 0, sizeof(*pIdentity));
    pIdentity->m_nId = 7;
    strcpy(pIdentity->m_szProductName, "Stand-in Scanner");
}
} // namespace

extern "C" __declspec(dllexport) WORD WINAPI DSM_Entry(Twain::Identity*, Twain::Identity* pDest, UINT32, WORD nDat,
                                                       WORD nMsg, void* pData)
{
    // A destination means that the call is for the opened source; without one it is for the
    // manager itself.
    if (pDest != nullptr)
    {
        return Source(nDat, nMsg, pData);
    }
    // The data type is checked before the message, and an unsupported type becomes 0, which
    // matches no case and ends in failure.
    switch (nDat == Twain::kDatParent || nDat == Twain::kDatIdentity || nDat == Twain::kDatStatus ? nMsg : 0)
    {
    case Twain::kMsgOpenDsm:
        Log("opendsm");
        g_hParent = *static_cast<HWND*>(pData);
        return Twain::kRcSuccess;
    case Twain::kMsgCloseDsm:
        Log("closedsm");
        return Twain::kRcSuccess;
    case Twain::kMsgGetDefault:
        Log("getdefault");
        FillSource(static_cast<Twain::Identity*>(pData));
        return Twain::kRcSuccess;
    case Twain::kMsgUserSelect:
        Log("userselect");
        // The choice is logged before the cancel, and the caller's identity is left unfilled.
        if (Mode() == "cancel")
        {
            return Twain::kRcCancel;
        }
        FillSource(static_cast<Twain::Identity*>(pData));
        return Twain::kRcSuccess;
    case Twain::kMsgOpenDs:
        Log("opends");
        return Twain::kRcSuccess;
    case Twain::kMsgCloseDs:
        Log("closeds");
        return Twain::kRcSuccess;
    case Twain::kMsgGet:
        static_cast<Twain::Status*>(pData)->m_nConditionCode = 1;
        return Twain::kRcSuccess;
    default:
        return Twain::kRcFailure;
    }
}

// The calls so far, ";"-separated; the test reads and clears them.
extern "C" __declspec(dllexport) const char* StandInCalls(int bClear)
{
    // The static copy keeps the returned text alive after g_calls is cleared. It stays valid until
    // the next call, which overwrites it.
    static std::string s_copy;
    s_copy = g_calls;
    if (bClear)
    {
        g_calls.clear();
    }
    return s_copy.c_str();
}
