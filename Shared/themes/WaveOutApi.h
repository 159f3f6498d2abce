#pragma once

#include <windows.h>

#include <mmsystem.h>

// The waveOut functions the sound player needs, behind one interface so that
// a test can stand in for the device. Same arguments and results as the
// winmm functions of the same names.
class CWaveOutApi
{
public:
    virtual ~CWaveOutApi() = default;

    virtual UINT GetNumDevs() = 0;
    virtual MMRESULT Open(HWAVEOUT* phDevice, UINT nDeviceId, const WAVEFORMATEX* pFormat, DWORD_PTR dwCallback,
                          DWORD_PTR dwInstance, DWORD dwFlags) = 0;
    virtual MMRESULT Close(HWAVEOUT hDevice) = 0;
    virtual MMRESULT PrepareHeader(HWAVEOUT hDevice, WAVEHDR* pHeader, UINT nHeaderSize) = 0;
    virtual MMRESULT UnprepareHeader(HWAVEOUT hDevice, WAVEHDR* pHeader, UINT nHeaderSize) = 0;
    virtual MMRESULT Write(HWAVEOUT hDevice, WAVEHDR* pHeader, UINT nHeaderSize) = 0;
    virtual MMRESULT Reset(HWAVEOUT hDevice) = 0;
};
