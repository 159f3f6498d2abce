#pragma once

#include "Shared/core/ByteBuffer.h"

#include <windows.h>

#include <string>

// Canonical PCM WAVE bytes for tests: 44-byte header, then nDataBytes of a
// counting pattern (byte i is i * 7 + 3, truncated).
std::string MakeWaveBytes(WORD nChannels, DWORD nRate, WORD nBits, DWORD nDataBytes);
CByteBuffer ToBuffer(const std::string& bytes);
CByteBuffer MakeWave(WORD nChannels, DWORD nRate, WORD nBits, DWORD nDataBytes);
// The sample bytes of MakeWaveBytes (everything after the header).
std::string PatternBytes(DWORD nDataBytes);
