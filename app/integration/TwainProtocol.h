/*
 * Lays out the constants, records and function type needed to call the TWAIN data source manager.
 * A call names its operation by group, data type and message, and its data pointer must lead to
 * the record belonging to that data type. Field order, widths and packing are a binary contract
 * with the manager and the scanner drivers.
 */
#pragma once

#include <windows.h>

// The few declarations of the scanner protocol that TwainScanner uses: the
// data source manager's single entry point and its records (2-byte packing).
namespace Twain
{
const UINT32 kGroupControl = 0x0001;
const UINT32 kGroupImage = 0x0002;

const WORD kDatCapability = 0x0001;
const WORD kDatEvent = 0x0002;
const WORD kDatIdentity = 0x0003;
const WORD kDatParent = 0x0004;
const WORD kDatPendingXfers = 0x0005;
const WORD kDatStatus = 0x0008;
const WORD kDatUserInterface = 0x0009;
const WORD kDatImageInfo = 0x0101;
const WORD kDatImageNativeXfer = 0x0104;

const WORD kMsgGet = 0x0001;
const WORD kMsgGetDefault = 0x0003;
const WORD kMsgSet = 0x0006;
const WORD kMsgReset = 0x0007;
const WORD kMsgXferReady = 0x0101;
const WORD kMsgCloseDsReq = 0x0102;
const WORD kMsgCloseDsOk = 0x0103;
const WORD kMsgOpenDsm = 0x0301;
const WORD kMsgCloseDsm = 0x0302;
const WORD kMsgOpenDs = 0x0401;
const WORD kMsgCloseDs = 0x0402;
const WORD kMsgUserSelect = 0x0403;
const WORD kMsgDisableDs = 0x0501;
const WORD kMsgEnableDs = 0x0502;
const WORD kMsgProcessEvent = 0x0601;
const WORD kMsgEndXfer = 0x0701;

// TwainScanner::Call returns false for kRcFailure but true for kRcCancel or kRcNotDsEvent, so
// callers that care must look at the last result.
const WORD kRcSuccess = 0;
const WORD kRcFailure = 1;
const WORD kRcCancel = 3;
const WORD kRcDsEvent = 4;
const WORD kRcNotDsEvent = 5;
const WORD kRcXferDone = 6;

const WORD kCapXferCount = 0x0001;
const WORD kConOneValue = 5;
const WORD kTypeInt16 = 1;

#pragma pack(push, 2)
struct Version
{
    WORD m_nMajor;
    WORD m_nMinor;
    WORD m_nLanguage;
    WORD m_nCountry;
    char m_szInfo[34];
};

// The manager assigns m_nId when the application or source is opened, so later calls must pass the
// same record.
struct Identity
{
    UINT32 m_nId;
    Version m_version;
    WORD m_nProtocolMajor;
    WORD m_nProtocolMinor;
    UINT32 m_nSupportedGroups;
    char m_szManufacturer[34];
    char m_szProductFamily[34];
    char m_szProductName[34];
};

struct Status
{
    WORD m_nConditionCode;
    WORD m_nData;
};

struct UserInterface
{
    WORD m_bShowUI;
    WORD m_bModalUI;
    HANDLE m_hParent;
};

// The loop over images runs until m_nCount is 0; a source that cannot tell the number reports
// 0xFFFF.
struct PendingXfers
{
    WORD m_nCount;
    UINT32 m_nReserved;
};

// m_pEvent points to a Windows MSG; the source answers in m_nMessage.
struct Event
{
    void* m_pEvent;
    WORD m_nMessage;
};

struct Capability
{
    WORD m_nCap;
    WORD m_nConType;
    HANDLE m_hContainer;
};

struct OneValue
{
    WORD m_nItemType;
    UINT32 m_nItem;
};

struct Fix32
{
    short m_nWhole;
    WORD m_nFrac;
};

struct ImageInfo
{
    Fix32 m_xResolution;
    Fix32 m_yResolution;
    INT32 m_nImageWidth;
    INT32 m_nImageLength;
    short m_nSamplesPerPixel;
    short m_nBitsPerSample[8];
    short m_nBitsPerPixel;
    WORD m_bPlanar;
    short m_nPixelType;
    WORD m_nCompression;
};
#pragma pack(pop)

// 4 for the id, 42 for the version, 2 + 2 + 4 for protocol and groups and 3 * 34 for the names.
static_assert(sizeof(Identity) == 156, "identity record of the protocol");
// 2 + 4 without padding; default packing would give 8.
static_assert(sizeof(OneValue) == 6, "one-value container of the protocol");

using EntryProc = WORD(WINAPI*)(Identity* pOrigin, Identity* pDest, UINT32 nGroup, WORD nDat, WORD nMsg,
                                void* pData);
} // namespace Twain
