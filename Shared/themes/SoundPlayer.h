#pragma once

#include "Shared/core/ByteBuffer.h"
#include "Shared/themes/WaveOutApi.h"

// Plays PCM WAVE sounds on up to ten voices at once. A sound is copied into
// one of ten slots and streamed by a worker thread, in blocks of up to 16 KB,
// to its own waveOut device (one of ten channels), so the system mixes them.
// No volume, no looping, no early stop.
//
// Threads: the caller's thread loads and starts slots; the worker streams;
// the device's thread runs WaveOutProc. One lock guards the slot states, the
// slots' samples while they are filled, copied or released, the channels'
// free-header counts and the run flag. No waveOut function is called with
// the lock held, and the callback does nothing but count under it.
class CSoundPlayer
{
public:
    static constexpr int kSlotCount = 10;
    static constexpr int kChannelCount = 10;
    static constexpr int kHeadersPerChannel = 15;
    static constexpr DWORD kBlockBytes = 16384;
    static constexpr DWORD kWorkerExitCode = 0xABECEDA;
    // How long the destructor waits for the worker to stop.
    static constexpr DWORD kStopWaitMs = 3000;

    enum ESlotState
    {
        SlotFree = 0,
        SlotQueued = 1,
        SlotPlaying = 2
    };

    // Queues a sound on the process-wide player over the system's waveOut,
    // which is created on the first call and destroyed at process exit.
    // False when the sound was refused. The buffer is only read.
    static bool PlayBuffer(const CByteBuffer& wave);

    // The canonical 44-byte PCM header only: "RIFF", "WAVEfmt ", format size
    // 16, tag 1, "data" at offset 36, data size within the file, and fields
    // that agree: 1 to 8 channels, 8 or 16 bits, a common rate from 8000 to
    // 192000 Hz, block align = channels x bits / 8 and average bytes =
    // rate x block align. Fills the format (cbSize 0) and the data size.
    static bool ReadWaveHeader(const CByteBuffer& wave, WAVEFORMATEX& format, DWORD& nDataSize);

    // pApi must outlive the player. The worker is created suspended and runs
    // from the first StartSlot until the player is destroyed.
    explicit CSoundPlayer(CWaveOutApi* pApi);
    virtual ~CSoundPlayer();

    CSoundPlayer(const CSoundPlayer&) = delete;
    CSoundPlayer& operator=(const CSoundPlayer&) = delete;

    // LoadWave then StartSlot; false when refused.
    bool Play(const CByteBuffer& wave);
    // Copies the samples into the lowest free slot and returns its index
    // (still free until started); -1 when refused or no slot is free.
    int LoadWave(const CByteBuffer& wave);
    // Queues a loaded slot: 1, -1 for an index out of range, 0 on an exception.
    int StartSlot(int nSlot);
    // Lowest free slot, -1 when none.
    int FindFreeSlot();
    int GetSlotState(int nSlot);
    // No slot queued or playing.
    bool IsIdle();

    static void CALLBACK WaveOutProc(HWAVEOUT hDevice, UINT nMessage, DWORD_PTR dwInstance, DWORD_PTR dwParam1,
                                     DWORD_PTR dwParam2);

private:
    struct SoundSlot
    {
        CByteBuffer m_samples;
        WAVEFORMATEX m_format = {};
        int m_nState = SlotFree;
    };

    // The callback's instance data points here.
    struct WaveOutChannel
    {
        int m_nFreeHeaders = kHeadersPerChannel; // under the lock
        CRITICAL_SECTION* m_pLock = nullptr;
        HWAVEOUT m_hDevice = nullptr;
        int m_bOpen = 0;
        int m_nSlot = -1;
        ULONGLONG m_nPosition = 0; // sample bytes handed to the device
        BYTE* m_pBlock = nullptr;  // 15 WAVEHDR, then 15 buffers of 16 KB
        int m_nNextHeader = 0;

        WAVEHDR& Header(int nIndex) { return reinterpret_cast<WAVEHDR*>(m_pBlock)[nIndex]; }
    };

    class CLock;

    static DWORD WINAPI WorkerThread(LPVOID pParam);
    DWORD RunWorker();
    void AssignQueuedSlot();
    int FindClosedChannel() const;
    void StreamChannel(WaveOutChannel& channel);
    void WriteBlock(WaveOutChannel& channel, WAVEHDR& header, ULONGLONG nSize);
    void FinishChannel(WaveOutChannel& channel);
    void UnprepareAll(WaveOutChannel& channel);
    void StopChannels();
    void ResetChannel(WaveOutChannel& channel);
    void ReleaseSlot(int nSlot);
    int OpenChannel(WaveOutChannel& channel, int nSlot);
    int CloseChannel(HWAVEOUT hDevice);
    int GetFreeHeaders(const WaveOutChannel& channel);
    bool IsRunning();
    bool WaitForHeaders(const WaveOutChannel& channel, DWORD nTimeoutMs);
    void ReleaseResources();

    CWaveOutApi* m_pApi;
    WaveOutChannel m_channels[kChannelCount];
    SoundSlot m_slots[kSlotCount];
    int m_bRun = 0;
    HANDLE m_hThread = nullptr;
    int m_bStarted = 0;
    mutable CRITICAL_SECTION m_lock;
};
