/*
 * Simulates waveOut devices for tests without any sound hardware. Open hands out a handle, Write
 * queues headers on that device, and a worker thread started by the constructor takes them off
 * again and reports them through Complete; Reset uses the same path for a whole queue. One
 * critical section guards the devices, counters and settings. Device callbacks run after it is
 * released. Closed devices stay in m_devices, so handles and Device pointers remain usable for the
 * life of the object.
 */
#include "tests/themes/FakeWaveOut.h"

#include <algorithm>

namespace
{
// Holds the critical section until the end of the scope, so the early error returns below release
// it too.
class Lock
{
public:
    explicit Lock(CRITICAL_SECTION* p) : m_p(p) { ::EnterCriticalSection(m_p); }
    ~Lock() { ::LeaveCriticalSection(m_p); }

private:
    CRITICAL_SECTION* m_p;
};
} // namespace

FakeWaveOut::FakeWaveOut()
{
    ::InitializeCriticalSection(&m_lock);
    // The thread enters m_lock on its first pass, so the critical section must be initialised
    // before this line.
    m_hThread = ::CreateThread(nullptr, 0, &FakeWaveOut::ReturnThread, this, 0, nullptr);
}

// The stop flag is looked at only between passes, so the wait can last one full return interval
// plus running callbacks. The lock is deleted only after the thread has ended. Blocks still queued
// are dropped without WOM_DONE.
FakeWaveOut::~FakeWaveOut()
{
    ::InterlockedExchange(&m_bStop, 1);
    ::WaitForSingleObject(m_hThread, INFINITE);
    ::CloseHandle(m_hThread);
    ::DeleteCriticalSection(&m_lock);
}

UINT FakeWaveOut::GetNumDevs()
{
    Lock lock(&m_lock);
    return m_nDeviceCount;
}

MMRESULT FakeWaveOut::Open(HWAVEOUT* phDevice, UINT, const WAVEFORMATEX* pFormat, DWORD_PTR dwCallback,
                           DWORD_PTR dwInstance, DWORD dwFlags)
{
    Lock lock(&m_lock);
    if (m_nDeviceCount == 0)
    {
        return MMSYSERR_BADDEVICEID;
    }
    // With the default of 0 refused bits, ordinary 8 or 16 bit formats pass. Close and Complete
    // call dwCallback as a function, hence the insistence on CALLBACK_FUNCTION.
    if (pFormat->wBitsPerSample == m_nRefusedBits || dwFlags != CALLBACK_FUNCTION)
    {
        return WAVERR_BADFORMAT;
    }
    auto pDevice = std::make_unique<Device>();
    pDevice->m_format = *pFormat;
    pDevice->m_dwCallback = dwCallback;
    pDevice->m_dwInstance = dwInstance;
    // The handle is the new size of the list, that is index + 1: the first device gets 1, and a
    // null handle never matches one.
    m_devices.push_back(std::move(pDevice));
    *phDevice = reinterpret_cast<HWAVEOUT>(m_devices.size());
    m_nMaxOpen = std::max(m_nMaxOpen, ++m_nOpen);
    return MMSYSERR_NOERROR;
}

// Call with m_lock held. A closed device counts as unknown, so closing a handle twice gives
// MMSYSERR_INVALHANDLE. The pointer outlives the lock, because growing m_devices moves only the
// unique_ptrs.
FakeWaveOut::Device* FakeWaveOut::Find(HWAVEOUT hDevice)
{
    size_t nIndex = reinterpret_cast<size_t>(hDevice);
    if (nIndex == 0 || nIndex > m_devices.size() || m_devices[nIndex - 1]->m_bClosed)
    {
        return nullptr;
    }
    return m_devices[nIndex - 1].get();
}

MMRESULT FakeWaveOut::Close(HWAVEOUT hDevice)
{
    DWORD_PTR dwCallback = 0;
    DWORD_PTR dwInstance = 0;
    {
        Lock lock(&m_lock);
        Device* pDevice = Find(hDevice);
        if (pDevice == nullptr)
        {
            return MMSYSERR_INVALHANDLE;
        }
        // Blocks must have come back, by themselves or through Reset, before a close succeeds.
        if (!pDevice->m_queue.empty())
        {
            return WAVERR_STILLPLAYING;
        }
        // Only closes that get this far are counted. The failing one leaves the device open, and a
        // retry succeeds because the counter has moved on.
        if (m_nCloses++ == m_nFailClose)
        {
            return MMSYSERR_ERROR;
        }
        pDevice->m_bClosed = true;
        --m_nOpen;
        dwCallback = pDevice->m_dwCallback;
        dwInstance = pDevice->m_dwInstance;
    }
    // Called outside the lock, so a callback that waits for another thread using this object does
    // not block that thread on m_lock.
    reinterpret_cast<LPWAVECALLBACK>(dwCallback)(reinterpret_cast<HDRVR>(hDevice), WOM_CLOSE, dwInstance, 0, 0);
    return MMSYSERR_NOERROR;
}

MMRESULT FakeWaveOut::PrepareHeader(HWAVEOUT hDevice, WAVEHDR* pHeader, UINT)
{
    Lock lock(&m_lock);
    if (Find(hDevice) == nullptr)
    {
        return MMSYSERR_INVALHANDLE;
    }
    pHeader->dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT FakeWaveOut::UnprepareHeader(HWAVEOUT hDevice, WAVEHDR* pHeader, UINT)
{
    Lock lock(&m_lock);
    if (Find(hDevice) == nullptr)
    {
        return MMSYSERR_INVALHANDLE;
    }
    if ((pHeader->dwFlags & WHDR_INQUEUE) != 0)
    {
        return WAVERR_STILLPLAYING;
    }
    pHeader->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT FakeWaveOut::Write(HWAVEOUT hDevice, WAVEHDR* pHeader, UINT)
{
    Lock lock(&m_lock);
    Device* pDevice = Find(hDevice);
    if (pDevice == nullptr)
    {
        return MMSYSERR_INVALHANDLE;
    }
    if ((pHeader->dwFlags & WHDR_PREPARED) == 0)
    {
        return WAVERR_UNPREPARED;
    }
    // Counts over all devices, the failing write included: with m_nFailWrite 2 the third write
    // fails. Nothing has been recorded or queued at this point, so the header stays as it was.
    if (m_nTotalWrites++ == m_nFailWrite)
    {
        return MMSYSERR_ERROR;
    }
    const BYTE* pData = reinterpret_cast<const BYTE*>(pHeader->lpData);
    pDevice->m_written.insert(pDevice->m_written.end(), pData, pData + pHeader->dwBufferLength);
    pDevice->m_nMaxBlock = std::max(pDevice->m_nMaxBlock, pHeader->dwBufferLength);
    // The first test avoids a division by zero. With a block align of 4, a 10 byte block leaves 2
    // and sets the flag, which then stays set.
    if (pDevice->m_format.nBlockAlign != 0 && pHeader->dwBufferLength % pDevice->m_format.nBlockAlign != 0)
    {
        pDevice->m_bUnalignedBlock = true;
    }
    ++pDevice->m_nWrites;
    pHeader->dwFlags = (pHeader->dwFlags | WHDR_INQUEUE) & ~WHDR_DONE;
    pDevice->m_queue.push_back(pHeader);
    pDevice->m_nMaxOutstanding = std::max(pDevice->m_nMaxOutstanding, pDevice->m_queue.size());
    return MMSYSERR_NOERROR;
}

MMRESULT FakeWaveOut::Reset(HWAVEOUT hDevice)
{
    // Swapping the queue out under the lock keeps the worker thread from returning the same blocks
    // again.
    std::deque<WAVEHDR*> returned;
    Device* pDevice = nullptr;
    {
        Lock lock(&m_lock);
        pDevice = Find(hDevice);
        if (pDevice == nullptr)
        {
            return MMSYSERR_INVALHANDLE;
        }
        pDevice->m_bReset = true;
        returned.swap(pDevice->m_queue);
    }
    // Runs on the caller's thread, in write order, and even while Hold is on.
    for (WAVEHDR* pHeader : returned)
    {
        Complete(*pDevice, pHeader);
    }
    return MMSYSERR_NOERROR;
}

// The flags change before the callback, so the callback already sees the block as done and may
// unprepare it. The device handle passed is null.
void FakeWaveOut::Complete(Device& device, WAVEHDR* pHeader)
{
    pHeader->dwFlags = (pHeader->dwFlags | WHDR_DONE) & ~WHDR_INQUEUE;
    reinterpret_cast<LPWAVECALLBACK>(device.m_dwCallback)(nullptr, WOM_DONE, device.m_dwInstance,
                                                          reinterpret_cast<DWORD_PTR>(pHeader), 0);
}

DWORD WINAPI FakeWaveOut::ReturnThread(LPVOID pParam)
{
    FakeWaveOut* pThis = static_cast<FakeWaveOut*>(pParam);
    while (::InterlockedCompareExchange(&pThis->m_bStop, 0, 0) == 0)
    {
        pThis->ReturnBlocks();
    }
    return 0;
}

// One block of every device back, then a pause; the callbacks run without
// the fake's lock, as a device thread would run them.
void FakeWaveOut::ReturnBlocks()
{
    std::vector<std::pair<Device*, WAVEHDR*>> returned;
    DWORD nPause = 1;
    {
        Lock lock(&m_lock);
        nPause = m_nReturnEveryMs;
        if (!m_bHold)
        {
            for (auto& pDevice : m_devices)
            {
                if (!pDevice->m_queue.empty())
                {
                    // Each pass takes one block per device: queues of 3 and 1 blocks return 2,
                    // then 1, then 1.
                    returned.emplace_back(pDevice.get(), pDevice->m_queue.front());
                    pDevice->m_queue.pop_front();
                }
            }
        }
    }
    for (auto& item : returned)
    {
        Complete(*item.first, item.second);
    }
    ::Sleep(nPause);
}

void FakeWaveOut::SetDeviceCount(UINT nCount)
{
    Lock lock(&m_lock);
    m_nDeviceCount = nCount;
}

void FakeWaveOut::RefuseBitsPerSample(WORD nBits)
{
    Lock lock(&m_lock);
    m_nRefusedBits = nBits;
}

// Counted from construction, not from this call, since m_nTotalWrites is never reset.
void FakeWaveOut::FailWrite(size_t nWrite)
{
    Lock lock(&m_lock);
    m_nFailWrite = nWrite;
}

void FakeWaveOut::FailClose(size_t nClose)
{
    Lock lock(&m_lock);
    m_nFailClose = nClose;
}

void FakeWaveOut::SetReturnInterval(DWORD nMs)
{
    Lock lock(&m_lock);
    m_nReturnEveryMs = nMs;
}

void FakeWaveOut::Hold(bool bHold)
{
    Lock lock(&m_lock);
    m_bHold = bHold;
}

// Closed devices are included, so entry i belongs to handle i + 1. The copied queues still point
// to the caller's headers.
std::vector<FakeWaveOut::Device> FakeWaveOut::Devices()
{
    Lock lock(&m_lock);
    std::vector<Device> copies;
    for (auto& pDevice : m_devices)
    {
        copies.push_back(*pDevice);
    }
    return copies;
}

size_t FakeWaveOut::OpenCount()
{
    Lock lock(&m_lock);
    return m_nOpen;
}

size_t FakeWaveOut::MaxOpenAtOnce()
{
    Lock lock(&m_lock);
    return m_nMaxOpen;
}

// A block leaves the count when it is taken off its queue, which is before its callback has run.
size_t FakeWaveOut::OutstandingBlocks()
{
    Lock lock(&m_lock);
    size_t n = 0;
    for (auto& pDevice : m_devices)
    {
        n += pDevice->m_queue.size();
    }
    return n;
}
