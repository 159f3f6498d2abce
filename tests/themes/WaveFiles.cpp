#include "tests/themes/WaveFiles.h"

#include <cstring>

namespace
{
void Put(std::string& s, DWORD value, int nBytes)
{
    for (int i = 0; i < nBytes; ++i)
    {
        s += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}
} // namespace

std::string PatternBytes(DWORD nDataBytes)
{
    std::string data;
    for (DWORD i = 0; i < nDataBytes; ++i)
    {
        data += static_cast<char>(i * 7 + 3);
    }
    return data;
}

std::string MakeWaveBytes(WORD nChannels, DWORD nRate, WORD nBits, DWORD nDataBytes)
{
    const WORD nAlign = static_cast<WORD>(nChannels * nBits / 8);
    std::string s = "RIFF";
    Put(s, 36 + nDataBytes, 4);
    s += "WAVEfmt ";
    Put(s, 16, 4);
    Put(s, 1, 2);
    Put(s, nChannels, 2);
    Put(s, nRate, 4);
    Put(s, nRate * nAlign, 4);
    Put(s, nAlign, 2);
    Put(s, nBits, 2);
    s += "data";
    Put(s, nDataBytes, 4);
    return s + PatternBytes(nDataBytes);
}

CByteBuffer ToBuffer(const std::string& bytes)
{
    CByteBuffer buffer;
    if (!bytes.empty() && buffer.Resize(bytes.size()) != nullptr)
    {
        std::memcpy(buffer.GetData(), bytes.data(), bytes.size());
    }
    return buffer;
}

CByteBuffer MakeWave(WORD nChannels, DWORD nRate, WORD nBits, DWORD nDataBytes)
{
    return ToBuffer(MakeWaveBytes(nChannels, nRate, nBits, nDataBytes));
}
