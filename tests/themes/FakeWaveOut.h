#pragma once

#include "Shared/themes/WaveOutApi.h"

#include <deque>
#include <memory>
#include <vector>

// A waveOut device in memory. Written blocks queue per device; a thread of
// its own hands them back in order (WHDR_DONE, then WOM_DONE to the
// callback), one block per device every m_nReturnEveryMs, unless held. It
// can report no device, refuse a sample size, and fail one write or close.
class FakeWaveOut : public CWaveOutApi
{
public:
    struct Device
    {
        WAVEFORMATEX m_format = {};
        DWORD_PTR m_dwCallback = 0;
        DWORD_PTR m_dwInstance = 0;
        std::deque<WAVEHDR*> m_queue;
        std::vector<BYTE> m_written; // every byte written, in order
        size_t m_nWrites = 0;
        size_t m_nMaxOutstanding = 0;
        DWORD m_nMaxBlock = 0;
        bool m_bUnalignedBlock = false;
        bool m_bReset = false;
        bool m_bClosed = false;
    };

    FakeWaveOut();
    ~FakeWaveOut() override;

    UINT GetNumDevs() override;
    MMRESULT Open(HWAVEOUT* phDevice, UINT nDeviceId, const WAVEFORMATEX* pFormat, DWORD_PTR dwCallback,
                  DWORD_PTR dwInstance, DWORD dwFlags) override;
    MMRESULT Close(HWAVEOUT hDevice) override;
    MMRESULT PrepareHeader(HWAVEOUT hDevice, WAVEHDR* pHeader, UINT nHeaderSize) override;
    MMRESULT UnprepareHeader(HWAVEOUT hDevice, WAVEHDR* pHeader, UINT nHeaderSize) override;
    MMRESULT Write(HWAVEOUT hDevice, WAVEHDR* pHeader, UINT nHeaderSize) override;
    MMRESULT Reset(HWAVEOUT hDevice) override;

    // Settings; change them only while no sound plays (except Hold).
    void SetDeviceCount(UINT nCount);
    void RefuseBitsPerSample(WORD nBits);
    // The n-th write (0-based, over all devices) fails.
    void FailWrite(size_t nWrite);
    // The n-th close (0-based) fails.
    void FailClose(size_t nClose);
    void SetReturnInterval(DWORD nMs);
    void Hold(bool bHold);

    // Copies of what the devices saw, in open order.
    std::vector<Device> Devices();
    size_t OpenCount();
    size_t MaxOpenAtOnce();
    size_t OutstandingBlocks();

private:
    static DWORD WINAPI ReturnThread(LPVOID pParam);
    void ReturnBlocks();
    void Complete(Device& device, WAVEHDR* pHeader);
    Device* Find(HWAVEOUT hDevice);

    CRITICAL_SECTION m_lock;
    std::vector<std::unique_ptr<Device>> m_devices;
    UINT m_nDeviceCount = 1;
    WORD m_nRefusedBits = 0;
    size_t m_nFailWrite = static_cast<size_t>(-1);
    size_t m_nTotalWrites = 0;
    size_t m_nFailClose = static_cast<size_t>(-1);
    size_t m_nCloses = 0;
    size_t m_nOpen = 0;
    size_t m_nMaxOpen = 0;
    DWORD m_nReturnEveryMs = 2;
    bool m_bHold = false;
    volatile LONG m_bStop = 0;
    HANDLE m_hThread = nullptr;
};

// Polls the condition every millisecond until it holds or nTimeoutMs pass.
template <typename Condition> bool WaitUntil(Condition condition, DWORD nTimeoutMs = 10000)
{
    const DWORD nStart = ::GetTickCount();
    while (!condition())
    {
        if (::GetTickCount() - nStart > nTimeoutMs)
        {
            return false;
        }
        ::Sleep(1);
    }
    return true;
}
