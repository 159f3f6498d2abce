#pragma once

#include "Shared/core/ByteBuffer.h"

#include <windows.h>

#include <string>
#include <vector>

// Canonical PCM WAVE bytes for tests: 44-byte header, then nDataBytes of a
// counting pattern (byte i is i * 7 + 3, truncated).
std::string MakeWaveBytes(WORD nChannels, DWORD nRate, WORD nBits, DWORD nDataBytes);
CByteBuffer ToBuffer(const std::string& bytes);
CByteBuffer MakeWave(WORD nChannels, DWORD nRate, WORD nBits, DWORD nDataBytes);
// The sample bytes of MakeWaveBytes (everything after the header).
std::string PatternBytes(DWORD nDataBytes);

// The header fields of a PCM WAVE file as written, whether they agree or not.
struct WaveFields
{
    WORD m_nChannels;
    DWORD m_nRate;
    DWORD m_nAvgBytes;
    WORD m_nBlockAlign;
    WORD m_nBits;
};

struct NamedWave
{
    const char* m_pszName;
    std::string m_bytes;
};

// A canonical 44-byte header with exactly these fields, then the pattern.
std::string MakeWaveFromFields(const WaveFields& fields, DWORD nDataBytes);
// Well-formed files whose format fields are absurd or disagree.
std::vector<NamedWave> HostileWaves();
