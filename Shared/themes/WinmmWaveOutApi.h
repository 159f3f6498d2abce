/*
 * Declares a wave output implementation without state of its own, so code written against
 * CWaveOutApi can play through the system's devices without calling winmm itself.
 */
#pragma once

#include "Shared/themes/WaveOutApi.h"

// The system's waveOut functions (winmm).
class CWinmmWaveOutApi : public CWaveOutApi
{
public:
    UINT GetNumDevs() override;
    MMRESULT Open(HWAVEOUT* phDevice, UINT nDeviceId, const WAVEFORMATEX* pFormat, DWORD_PTR dwCallback,
                  DWORD_PTR dwInstance, DWORD dwFlags) override;
    MMRESULT Close(HWAVEOUT hDevice) override;
    MMRESULT PrepareHeader(HWAVEOUT hDevice, WAVEHDR* pHeader, UINT nHeaderSize) override;
    MMRESULT UnprepareHeader(HWAVEOUT hDevice, WAVEHDR* pHeader, UINT nHeaderSize) override;
    MMRESULT Write(HWAVEOUT hDevice, WAVEHDR* pHeader, UINT nHeaderSize) override;
    MMRESULT Reset(HWAVEOUT hDevice) override;
};
