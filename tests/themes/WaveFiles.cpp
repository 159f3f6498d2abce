/*
 * Builds PCM WAVE files in memory for tests, from a 44-byte header and a predictable sample
 * pattern. The convenience functions derive a matching block align and byte rate, then go through
 * the same header writer that accepts raw fields, so consistent and contradictory files share one
 * layout.
 */
#include "tests/themes/WaveFiles.h"

#include <cstring>

namespace
{
// Appends the low nBytes bytes of value, least significant first as RIFF needs, whatever the
// host's byte order: 36 in 4 bytes becomes 24 00 00 00 hex.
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
        // The cast keeps the low byte, so the pattern wraps: i = 36 gives 255, i = 37 gives 262,
        // stored as 6.
        data += static_cast<char>(i * 7 + 3);
    }
    return data;
}

std::string MakeWaveBytes(WORD nChannels, DWORD nRate, WORD nBits, DWORD nDataBytes)
{
    const WORD nAlign = static_cast<WORD>(nChannels * nBits / 8);
    return MakeWaveFromFields(WaveFields{nChannels, nRate, nRate * nAlign, nAlign, nBits}, nDataBytes);
}

std::string MakeWaveFromFields(const WaveFields& fields, DWORD nDataBytes)
{
    std::string s = "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the data.
    Put(s, 36 + nDataBytes, 4);
    s += "WAVEfmt ";
    Put(s, 16, 4);
    Put(s, 1, 2);
    Put(s, fields.m_nChannels, 2);
    Put(s, fields.m_nRate, 4);
    Put(s, fields.m_nAvgBytes, 4);
    Put(s, fields.m_nBlockAlign, 2);
    Put(s, fields.m_nBits, 2);
    s += "data";
    Put(s, nDataBytes, 4);
    return s + PatternBytes(nDataBytes);
}

std::vector<NamedWave> HostileWaves()
{
    const struct
    {
        const char* m_pszName;
        WaveFields m_fields;
    } cases[] = {
        {"65535 channels, frame of one channel", {65535, 22050, 44100, 2, 16}},
        {"65535 channels, frame truncated", {65535, 22050, 22050u * 65534u, 65534, 16}},
        {"4,000,000,000 Hz", {1, 4000000000u, 4000000000u, 1, 8}},
        {"block align 36,003", {1, 22050, 22050, 36003, 8}},
        {"no channels", {0, 22050, 0, 0, 8}},
        {"nine channels", {9, 22050, 22050 * 18, 18, 16}},
        {"rate 0", {1, 0, 0, 1, 8}},
        {"rate 44,101", {1, 44101, 44101, 1, 8}},
        {"rate 384,000", {2, 384000, 384000 * 4, 4, 16}},
        {"24 bits", {1, 44100, 44100 * 3, 3, 24}},
        {"32 bits", {2, 44100, 44100 * 8, 8, 32}},
        {"0 bits", {1, 22050, 0, 0, 0}},
        {"12 bits", {1, 22050, 44100, 2, 12}},
        {"block align 0", {1, 22050, 22050, 0, 8}},
        {"block align of one channel", {2, 44100, 176400, 2, 16}},
        {"average bytes of another rate", {2, 44100, 44100, 4, 16}},
        {"average bytes 0", {1, 22050, 0, 1, 8}},
    };
    std::vector<NamedWave> waves;
    for (const auto& item : cases)
    {
        // With 36003 data bytes, the block align 36,003 case holds exactly one frame. The names
        // are string literals, so the stored pointers outlive the local table.
        waves.push_back({item.m_pszName, MakeWaveFromFields(item.m_fields, 36003)});
    }
    return waves;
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
