/*
 * Passes wave output calls straight to the matching winmm functions and hands their results back
 * unchanged. No state is kept between calls, so the caller holds the device handle from Open and
 * supplies it, with its prepared headers, to the later ones.
 */
#include "Shared/themes/WinmmWaveOutApi.h"

UINT CWinmmWaveOutApi::GetNumDevs()
{
    return ::waveOutGetNumDevs();
}

MMRESULT CWinmmWaveOutApi::Open(HWAVEOUT* phDevice, UINT nDeviceId, const WAVEFORMATEX* pFormat,
                                DWORD_PTR dwCallback, DWORD_PTR dwInstance, DWORD dwFlags)
{
    return ::waveOutOpen(phDevice, nDeviceId, pFormat, dwCallback, dwInstance, dwFlags);
}

MMRESULT CWinmmWaveOutApi::Close(HWAVEOUT hDevice)
{
    return ::waveOutClose(hDevice);
}

MMRESULT CWinmmWaveOutApi::PrepareHeader(HWAVEOUT hDevice, WAVEHDR* pHeader, UINT nHeaderSize)
{
    return ::waveOutPrepareHeader(hDevice, pHeader, nHeaderSize);
}

// winmm answers WAVERR_STILLPLAYING while the block is still queued.
MMRESULT CWinmmWaveOutApi::UnprepareHeader(HWAVEOUT hDevice, WAVEHDR* pHeader, UINT nHeaderSize)
{
    return ::waveOutUnprepareHeader(hDevice, pHeader, nHeaderSize);
}

MMRESULT CWinmmWaveOutApi::Write(HWAVEOUT hDevice, WAVEHDR* pHeader, UINT nHeaderSize)
{
    return ::waveOutWrite(hDevice, pHeader, nHeaderSize);
}

MMRESULT CWinmmWaveOutApi::Reset(HWAVEOUT hDevice)
{
    return ::waveOutReset(hDevice);
}
