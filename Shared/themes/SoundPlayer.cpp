/*
 * Takes a wave buffer from header check to device. Play copies the samples into a slot and queues
 * it; the worker gives the slot a closed channel and feeds each open channel at most one block per
 * pass from a ring of headers. The device callback counts returned blocks, and that count tells
 * the worker when a header can be reused and when a finished channel can be closed. A slot goes
 * from free to queued to playing and back to free, and after queuing only the worker moves it on.
 * Shutdown ends the worker before the blocks are released.
 */
#include "Shared/themes/SoundPlayer.h"

#include "Shared/core/Logger.h"
#include "Shared/themes/WinmmWaveOutApi.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

namespace
{
const ULONGLONG kHeaderBytes = 44;
const DWORD kPassSleepMs = 10;
// After a reset the device hands its blocks back; wait this long for them.
const DWORD kResetDrainMs = 500;
const SIZE_T kHeadersBytes = sizeof(WAVEHDR) * CSoundPlayer::kHeadersPerChannel;
// Headers and sample buffers share one allocation, so each header and its data live exactly as
// long as m_pBlock. The buffers take 15 x 16384 = 245760 bytes.
const SIZE_T kChannelBlockBytes = kHeadersBytes + SIZE_T(CSoundPlayer::kBlockBytes) * CSoundPlayer::kHeadersPerChannel;

WORD ReadWord(const BYTE* p)
{
    // WAVE fields are little-endian, and reading by bytes needs no alignment: 0x44 0xAC gives
    // 0xAC44, which is 44100.
    return static_cast<WORD>(p[0] | (p[1] << 8));
}

DWORD ReadDword(const BYTE* p)
{
    // Each byte is widened before the shift, because a top byte of 0x80 or more shifted by 24
    // would not fit a signed int.
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
           (static_cast<DWORD>(p[3]) << 24);
}

// The process-wide player over winmm; the player goes before its API.
struct CSharedPlayer
{
    ~CSharedPlayer();

    // Members are destroyed in reverse order. Swapping these two would make the player close its
    // devices through an API object that is already gone.
    CWinmmWaveOutApi m_api;
    CSoundPlayer m_player{&m_api};
};

// A plain bool has no destructor, so it can still be read after the static player has been
// destroyed.
bool g_bSharedPlayerGone = false;

CSharedPlayer::~CSharedPlayer()
{
    // Set before the members are destroyed, so new requests are already turned away while the
    // player is stopping.
    g_bSharedPlayerGone = true;
}

const DWORD kSampleRates[] = {8000,  11025, 12000, 16000, 22050,  24000, 32000,
                              44100, 48000, 88200, 96000, 176400, 192000};
const WORD kMaxChannels = 8;

// The header's fields must describe one plain PCM layout: a device given
// anything else may misbehave (huge channel counts, absurd rates, one-byte
// frames that hold a channel for minutes).
bool IsSupportedFormat(const WAVEFORMATEX& format)
{
    if (format.nChannels < 1 || format.nChannels > kMaxChannels ||
        (format.wBitsPerSample != 8 && format.wBitsPerSample != 16))
    {
        return false;
    }
    if (std::find(std::begin(kSampleRates), std::end(kSampleRates), format.nSamplesPerSec) == std::end(kSampleRates))
    {
        return false;
    }
    // Two channels of 16 bits make a frame of 4 bytes, so 44100 Hz must state 176400 bytes per
    // second.
    const DWORD nAlign = DWORD(format.nChannels) * format.wBitsPerSample / 8;
    return format.nBlockAlign == nAlign && format.nAvgBytesPerSec == format.nSamplesPerSec * nAlign;
}

// The largest block of whole sample frames.
DWORD BlockLimit(const WAVEFORMATEX& format)
{
    DWORD nAlign = std::max<DWORD>(format.nBlockAlign, 1);
    // A block must not split a frame: three channels of 16 bits make 6-byte frames, and 16384 is
    // cut to 16380. The minimum of 1 above keeps the remainder from dividing by zero.
    return std::max<DWORD>(CSoundPlayer::kBlockBytes - CSoundPlayer::kBlockBytes % nAlign, 1);
}
} // namespace

// Holds the critical section for a scope, so early returns and exceptions release it too. It takes
// a pointer because the static callback reaches the lock through its channel.
class CSoundPlayer::CLock
{
public:
    explicit CLock(CRITICAL_SECTION* pLock) : m_pLock(pLock) { ::EnterCriticalSection(m_pLock); }
    ~CLock() { ::LeaveCriticalSection(m_pLock); }
    CLock(const CLock&) = delete;
    CLock& operator=(const CLock&) = delete;

private:
    CRITICAL_SECTION* m_pLock;
};

bool CSoundPlayer::PlayBuffer(const CByteBuffer& wave)
{
    try
    {
        // A destroyed function static is not built again, so without this test a late call would
        // use a dead player.
        if (g_bSharedPlayerGone)
        {
            return false; // a request from a later part of the process exit
        }
        static CSharedPlayer s_shared; // built once, thread-safely; destroyed at exit
        return s_shared.m_player.Play(wave);
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on playing sound using basic API");
        return false;
    }
}

bool CSoundPlayer::ReadWaveHeader(const CByteBuffer& wave, WAVEFORMATEX& format, DWORD& nDataSize)
{
    const ULONGLONG nSize = wave.GetSize();
    const BYTE* p = wave.GetData();
    // At least one byte must follow the header, which also keeps the size subtraction below from
    // wrapping. The declared data size may still be 0.
    if (nSize <= kHeaderBytes || p == nullptr)
    {
        return false;
    }
    if (std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVEfmt ", 8) != 0 || ReadDword(p + 16) != 16 ||
        ReadWord(p + 20) != WAVE_FORMAT_PCM || std::memcmp(p + 36, "data", 4) != 0)
    {
        return false;
    }
    nDataSize = ReadDword(p + 40);
    // A file of 1044 bytes may declare at most 1000 data bytes. It may declare fewer, and the
    // bytes after them are ignored.
    if (nDataSize > nSize - kHeaderBytes)
    {
        return false;
    }
    format = WAVEFORMATEX{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = ReadWord(p + 22);
    format.nSamplesPerSec = ReadDword(p + 24);
    format.nAvgBytesPerSec = ReadDword(p + 28);
    format.nBlockAlign = ReadWord(p + 32);
    format.wBitsPerSample = ReadWord(p + 34);
    format.cbSize = 0;
    // Both outputs are already filled when the format is refused, so callers must use them only
    // after true.
    return IsSupportedFormat(format);
}

CSoundPlayer::CSoundPlayer(CWaveOutApi* pApi) : m_pApi(pApi)
{
    ::InitializeCriticalSection(&m_lock);
    try
    {
        for (WaveOutChannel& channel : m_channels)
        {
            channel.m_pLock = &m_lock;
            // Zeroed memory means that no header starts with the prepared flag set.
            channel.m_pBlock = static_cast<BYTE*>(::HeapAlloc(::GetProcessHeap(), HEAP_ZERO_MEMORY, kChannelBlockBytes));
            if (channel.m_pBlock == nullptr)
            {
                throw std::bad_alloc();
            }
            for (int i = 0; i < kHeadersPerChannel; ++i)
            {
                WAVEHDR& header = channel.Header(i);
                header.lpData = reinterpret_cast<LPSTR>(channel.m_pBlock + kHeadersBytes + SIZE_T(i) * kBlockBytes);
                header.dwBufferLength = kBlockBytes;
            }
        }
        // Done last, so the thread exists only when every channel has its lock pointer and block.
        m_hThread = ::CreateThread(nullptr, 0, &CSoundPlayer::WorkerThread, this, CREATE_SUSPENDED, nullptr);
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught sound manager constructor");
    }
}

CSoundPlayer::~CSoundPlayer()
{
    try
    {
        // Stays true when there is no thread or it never ran, since only the worker opens devices.
        bool bStopped = true;
        if (m_hThread != nullptr)
        {
            if (m_bStarted != 0)
            {
                {
                    CLock lock(&m_lock);
                    m_bRun = 0;
                }
                // The lock is released before waiting: the worker needs it to read the run flag
                // and to finish its channels.
                bStopped = ::WaitForSingleObject(m_hThread, kStopWaitMs) == WAIT_OBJECT_0;
            }
            else
            {
                ::TerminateThread(m_hThread, kWorkerExitCode); // never ran
            }
            ::CloseHandle(m_hThread);
        }
        if (!bStopped)
        {
            // Devices may still call back into the lock and blocks: leave them to the process's end.
            LogPrintf(L"Warning: the sound thread did not stop within %u ms", kStopWaitMs);
            return;
        }
        ReleaseResources();
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught sound manager destructor");
    }
}

// Call this only when the worker has ended. It takes no lock, because it deletes the lock at the
// end.
void CSoundPlayer::ReleaseResources()
{
    for (SoundSlot& slot : m_slots)
    {
        slot.m_samples.Free();
    }
    for (WaveOutChannel& channel : m_channels)
    {
        if (channel.m_pBlock != nullptr)
        {
            ::HeapFree(::GetProcessHeap(), 0, channel.m_pBlock);
            channel.m_pBlock = nullptr;
        }
    }
    ::DeleteCriticalSection(&m_lock);
}

bool CSoundPlayer::Play(const CByteBuffer& wave)
{
    int nSlot = LoadWave(wave);
    return nSlot >= 0 && StartSlot(nSlot) == 1;
}

int CSoundPlayer::LoadWave(const CByteBuffer& wave)
{
    // Finding a slot does not reserve it. It stays free until StartSlot, so a second LoadWave
    // before that gets the same index and replaces the samples.
    int nSlot = FindFreeSlot();
    if (nSlot < 0)
    {
        return -1;
    }
    WAVEFORMATEX format;
    DWORD nDataSize = 0;
    if (!ReadWaveHeader(wave, format, nDataSize))
    {
        return -1;
    }
    CLock lock(&m_lock);
    SoundSlot& slot = m_slots[nSlot];
    slot.m_format = format;
    // A sound without data is accepted. Samples left by an earlier load that was never started are
    // dropped first.
    if (nDataSize == 0)
    {
        slot.m_samples.Free();
        return nSlot;
    }
    if (slot.m_samples.Resize(nDataSize) == nullptr)
    {
        return -1;
    }
    std::memcpy(slot.m_samples.GetData(), wave.GetData() + kHeaderBytes, nDataSize);
    return nSlot;
}

// A result of 1 means queued, not heard: the worker may still drop the sound when no device takes
// it.
int CSoundPlayer::StartSlot(int nSlot)
{
    if (nSlot < 0 || nSlot >= kSlotCount)
    {
        return -1;
    }
    try
    {
        bool bFirstStart = false;
        {
            CLock lock(&m_lock);
            m_slots[nSlot].m_nState = SlotQueued;
            // Tested and set under the lock, so only one caller resumes the thread. The run flag
            // is set before that, or the worker would stop after its first pass.
            if (m_bStarted == 0)
            {
                m_bRun = 1;
                m_bStarted = 1;
                bFirstStart = true;
            }
        }
        if (bFirstStart && m_hThread != nullptr)
        {
            ::ResumeThread(m_hThread);
        }
        return 1;
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught sound manager play command");
        return 0;
    }
}

int CSoundPlayer::FindFreeSlot()
{
    CLock lock(&m_lock);
    for (int i = 0; i < kSlotCount; ++i)
    {
        if (m_slots[i].m_nState == SlotFree)
        {
            return i;
        }
    }
    return -1;
}

int CSoundPlayer::GetSlotState(int nSlot)
{
    if (nSlot < 0 || nSlot >= kSlotCount)
    {
        return -1;
    }
    CLock lock(&m_lock);
    return m_slots[nSlot].m_nState;
}

// A slot that is loaded but not yet started counts as free here.
bool CSoundPlayer::IsIdle()
{
    CLock lock(&m_lock);
    return std::all_of(std::begin(m_slots), std::end(m_slots),
                       [](const SoundSlot& slot) { return slot.m_nState == SlotFree; });
}

void CALLBACK CSoundPlayer::WaveOutProc(HWAVEOUT, UINT nMessage, DWORD_PTR dwInstance, DWORD_PTR, DWORD_PTR)
{
    // Open and close messages arrive here too and must not change the count.
    if (nMessage != WOM_DONE || dwInstance == 0)
    {
        return;
    }
    // OpenChannel passed the address of this channel, so the channel must stay in place while its
    // device is open.
    WaveOutChannel* pChannel = reinterpret_cast<WaveOutChannel*>(dwInstance);
    CLock lock(pChannel->m_pLock);
    // Unpreparing is left to the worker, because calling waveOut functions from this callback can
    // deadlock.
    ++pChannel->m_nFreeHeaders;
}

DWORD WINAPI CSoundPlayer::WorkerThread(LPVOID pParam)
{
    return static_cast<CSoundPlayer*>(pParam)->RunWorker();
}

DWORD CSoundPlayer::RunWorker()
{
    try
    {
        for (;;)
        {
            AssignQueuedSlot();
            for (WaveOutChannel& channel : m_channels)
            {
                // One block per pass is enough to get ahead of playback in common formats: 16384
                // bytes at 176400 bytes per second last about 93 ms, against a sleep of 10 ms.
                if (channel.m_bOpen != 0 && GetFreeHeaders(channel) > 0)
                {
                    StreamChannel(channel);
                }
            }
            ::Sleep(kPassSleepMs);
            if (!IsRunning())
            {
                break;
            }
        }
        // Runs on the worker itself, so the devices are dealt with before the waiting destructor
        // goes on to free their blocks.
        StopChannels();
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in the sound manager thread handler");
    }
    return kWorkerExitCode;
}

// Gives the first queued slot a channel. A slot that no channel can take
// (no device, or a format the device refuses) is freed and the next queued
// one is tried; while every channel is busy the queue waits.
void CSoundPlayer::AssignQueuedSlot()
{
    // The order is by slot index, not by time of request: with slots 0 and 2 queued, slot 0 goes
    // first even if it was queued later. At most one slot is assigned per pass.
    for (int nSlot = 0; nSlot < kSlotCount; ++nSlot)
    {
        if (GetSlotState(nSlot) != SlotQueued)
        {
            continue;
        }
        int nChannel = FindClosedChannel();
        if (nChannel < 0)
        {
            return;
        }
        WaveOutChannel& channel = m_channels[nChannel];
        if (OpenChannel(channel, nSlot) == 1)
        {
            CLock lock(&m_lock);
            channel.m_bOpen = 1;
            channel.m_nSlot = nSlot;
            channel.m_nPosition = 0;
            channel.m_nNextHeader = 0;
            m_slots[nSlot].m_nState = SlotPlaying;
            return;
        }
        ReleaseSlot(nSlot);
    }
}

// Needs no lock, because m_bOpen is read and changed only on the worker thread.
int CSoundPlayer::FindClosedChannel() const
{
    for (int i = 0; i < kChannelCount; ++i)
    {
        if (m_channels[i].m_bOpen == 0)
        {
            return i;
        }
    }
    return -1;
}

void CSoundPlayer::StreamChannel(WaveOutChannel& channel)
{
    WAVEHDR& header = channel.Header(channel.m_nNextHeader);
    // The ring has come round to a header that the device has returned. It must be unprepared
    // before its length and flags are changed; in the first round the flag is not set.
    if ((header.dwFlags & WHDR_PREPARED) != 0)
    {
        m_pApi->UnprepareHeader(channel.m_hDevice, &header, sizeof(WAVEHDR));
    }
    ULONGLONG nSize = 0;
    {
        CLock lock(&m_lock);
        nSize = m_slots[channel.m_nSlot].m_samples.GetSize();
    }
    if (channel.m_nPosition >= nSize)
    {
        FinishChannel(channel);
        return;
    }
    WriteBlock(channel, header, nSize);
}

// A block that cannot be prepared or written ends the sound: the rest of the
// samples are dropped and the channel drains as after the last block.
void CSoundPlayer::WriteBlock(WaveOutChannel& channel, WAVEHDR& header, ULONGLONG nSize)
{
    const SoundSlot& slot = m_slots[channel.m_nSlot];
    // A stereo 16-bit sound of 40000 bytes goes out as 16384, 16384 and 7232.
    const DWORD nBlock = static_cast<DWORD>(std::min<ULONGLONG>(nSize - channel.m_nPosition, BlockLimit(slot.m_format)));
    {
        CLock lock(&m_lock);
        std::memcpy(header.lpData, slot.m_samples.GetData() + channel.m_nPosition, nBlock);
    }
    header.dwBufferLength = nBlock;
    header.dwFlags = 0;
    header.dwLoops = 0;
    channel.m_nPosition += nBlock;
    if (m_pApi->PrepareHeader(channel.m_hDevice, &header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR)
    {
        // Moving the position to the end makes the next pass take the finish path. The header was
        // not counted as used, so the count can still get back to 15.
        channel.m_nPosition = nSize;
        return;
    }
    if (m_pApi->Write(channel.m_hDevice, &header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR)
    {
        m_pApi->UnprepareHeader(channel.m_hDevice, &header, sizeof(WAVEHDR));
        channel.m_nPosition = nSize;
        return;
    }
    {
        CLock lock(&m_lock);
        // The callback may run before this line and lift the count one too high for a moment. Only
        // this thread reads the count, so it sees the corrected value.
        --channel.m_nFreeHeaders;
    }
    channel.m_nNextHeader = (channel.m_nNextHeader + 1) % kHeadersPerChannel;
}

// All data sent: once every block is back, the device is closed and the slot
// freed. A failed close is tried again on the next pass.
void CSoundPlayer::FinishChannel(WaveOutChannel& channel)
{
    // waveOut refuses to close a device that still has blocks queued, so later passes come back
    // here until all 15 are home.
    if (GetFreeHeaders(channel) != kHeadersPerChannel)
    {
        return;
    }
    UnprepareAll(channel);
    if (CloseChannel(channel.m_hDevice) != 1)
    {
        return;
    }
    // Kept in a local because ResetChannel sets m_nSlot to -1.
    int nSlot = channel.m_nSlot;
    ResetChannel(channel);
    ReleaseSlot(nSlot);
}

void CSoundPlayer::UnprepareAll(WaveOutChannel& channel)
{
    for (int i = 0; i < kHeadersPerChannel; ++i)
    {
        WAVEHDR& header = channel.Header(i);
        // The flag test skips headers that were never used, and those already unprepared when a
        // failed close is tried again.
        if ((header.dwFlags & WHDR_PREPARED) != 0)
        {
            m_pApi->UnprepareHeader(channel.m_hDevice, &header, sizeof(WAVEHDR));
        }
    }
}

void CSoundPlayer::StopChannels()
{
    for (WaveOutChannel& channel : m_channels)
    {
        // Reset makes the device give back its pending blocks, which cuts off any sound still
        // playing.
        if (channel.m_bOpen == 0 || m_pApi->Reset(channel.m_hDevice) != MMSYSERR_NOERROR)
        {
            continue;
        }
        WaitForHeaders(channel, kResetDrainMs);
        UnprepareAll(channel);
        if (CloseChannel(channel.m_hDevice) == 1)
        {
            // The slot is not released here; ReleaseResources frees the samples afterwards.
            ResetChannel(channel);
        }
    }
}

// m_nFreeHeaders is left alone, since it follows the blocks themselves; after FinishChannel it is
// already 15.
void CSoundPlayer::ResetChannel(WaveOutChannel& channel)
{
    channel.m_bOpen = 0;
    channel.m_hDevice = nullptr;
    channel.m_nNextHeader = 0;
    channel.m_nPosition = 0;
    channel.m_nSlot = -1;
}

void CSoundPlayer::ReleaseSlot(int nSlot)
{
    CLock lock(&m_lock);
    m_slots[nSlot].m_samples.Free();
    m_slots[nSlot].m_nState = SlotFree;
}

int CSoundPlayer::OpenChannel(WaveOutChannel& channel, int nSlot)
{
    // Without a device the result is -1, so AssignQueuedSlot drops the sound instead of keeping it
    // queued.
    if (m_pApi->GetNumDevs() == 0)
    {
        return -1;
    }
    MMRESULT result = m_pApi->Open(&channel.m_hDevice, WAVE_MAPPER, &m_slots[nSlot].m_format,
                                   reinterpret_cast<DWORD_PTR>(&CSoundPlayer::WaveOutProc),
                                   reinterpret_cast<DWORD_PTR>(&channel), CALLBACK_FUNCTION);
    return result == MMSYSERR_NOERROR ? 1 : -1;
}

int CSoundPlayer::CloseChannel(HWAVEOUT hDevice)
{
    return m_pApi->Close(hDevice) == MMSYSERR_NOERROR ? 1 : -1;
}

int CSoundPlayer::GetFreeHeaders(const WaveOutChannel& channel)
{
    CLock lock(&m_lock);
    return channel.m_nFreeHeaders;
}

bool CSoundPlayer::IsRunning()
{
    CLock lock(&m_lock);
    return m_bRun != 0;
}

bool CSoundPlayer::WaitForHeaders(const WaveOutChannel& channel, DWORD nTimeoutMs)
{
    const DWORD nStart = ::GetTickCount();
    while (GetFreeHeaders(channel) != kHeadersPerChannel)
    {
        // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10
        // it gives 32 ms.
        if (::GetTickCount() - nStart >= nTimeoutMs)
        {
            return false;
        }
        ::Sleep(1);
    }
    return true;
}
