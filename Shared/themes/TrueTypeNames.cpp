/*
 * Extracts the family name, notice and trademark from a font file without installing the font.
 * ReadTrueTypeNames opens the file, FindNameTable finds the naming table in the table directory,
 * and ReadNames passes its records one by one to ReadNameRecord, which decodes the text into the
 * matching field. File access goes through CFontFileReader, which refuses ranges outside the file.
 * Results collect in a copy that replaces the caller's struct after the whole walk succeeded.
 */
#include "TrueTypeNames.h"

#include "Shared/core/Logger.h"
#include "Shared/framework/CException.h"
#include "Shared/framework/CFile.h"

#include <vector>

namespace
{
const UINT kOffsetTableSize = 12;
const UINT kTableRecordSize = 16;
const UINT kNameHeaderSize = 6;
const UINT kNameRecordSize = 12;
const WORD kPlatformUnicode = 0;
const WORD kPlatformWindows = 3;

// Font files store numbers with the high byte first: bytes 01 02 give 258.
UINT ReadU16(const BYTE* p)
{
    return (static_cast<UINT>(p[0]) << 8) | p[1];
}

UINT ReadU32(const BYTE* p)
{
    return (ReadU16(p) << 16) | ReadU16(p + 2);
}

// The font file with its size: every read is checked against it.
class CFontFileReader
{
public:
    // The length is taken once, and the file has to stay open as long as the reader is used.
    CFontFileReader(CFile& file) : m_file(file), m_nSize(file.GetLength()) {}

    bool Read(ULONGLONG nOffset, void* pBuffer, UINT nCount)
    {
        // The subtraction is reached only when nOffset is within the file, so it cannot wrap, as a
        // sum of offset and count could. In a file of 100 bytes, 12 bytes at offset 90 are refused
        // because 10 remain.
        if (nOffset > m_nSize || nCount > m_nSize - nOffset)
        {
            return false;
        }
        m_file.Seek(static_cast<LONGLONG>(nOffset), CFile::begin);
        return m_file.Read(pBuffer, nCount) == nCount;
    }

private:
    CFile& m_file;
    ULONGLONG m_nSize;
};

// Offset of the "name" table; false when it is missing or the directory is damaged.
bool FindNameTable(CFontFileReader& reader, UINT& nOffset)
{
    BYTE header[kOffsetTableSize];
    if (!reader.Read(0, header, kOffsetTableSize) || ReadU32(header) != 0x00010000)
    {
        return false; // not a TrueType 1.0 file (CFF outlines carry "OTTO")
    }
    const UINT nTables = ReadU16(header + 4);
    for (UINT i = 0; i < nTables; ++i)
    {
        BYTE record[kTableRecordSize];
        // A tag that starts with a zero byte is taken as a damaged directory and ends the search.
        if (!reader.Read(kOffsetTableSize + i * kTableRecordSize, record, kTableRecordSize) || record[0] == 0)
        {
            return false;
        }
        if (memcmp(record, "name", 4) == 0)
        {
            // Bytes 8 to 11 of a directory record hold the table's offset from the start of the
            // file.
            nOffset = ReadU32(record + 8);
            return true;
        }
    }
    return false;
}

CString DecodeUtf16BigEndian(const std::vector<BYTE>& bytes)
{
    CString text;
    // Takes whole pairs, so an odd last byte is ignored and an empty buffer gives an empty text.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    {
        const wchar_t ch = static_cast<wchar_t>(ReadU16(&bytes[i]));
        if (ch == 0)
        {
            break;
        }
        text += ch;
    }
    return text;
}

CString DecodeAnsi(std::vector<BYTE> bytes)
{
    // The string constructor needs a terminator, which the stored text lacks; the by-value
    // parameter keeps the caller's buffer unchanged.
    bytes.push_back(0);
    return CString(CStringA(reinterpret_cast<const char*>(bytes.data())));
}

CString* FieldOfId(TTFontNames& names, UINT nNameId)
{
    switch (nNameId)
    {
    case 0:
        return &names.notice;
    case 1:
        return &names.family;
    case 7:
        return &names.trademark;
    default:
        return nullptr;
    }
}

// Ends the walk in ReadNames early. No record fills faceName, so this can happen only when the
// caller passed one in; otherwise the walk goes through all records.
bool AllFieldsSet(const TTFontNames& names)
{
    return !names.faceName.IsEmpty() && !names.notice.IsEmpty() && !names.trademark.IsEmpty() &&
           !names.family.IsEmpty();
}

// Reads one name record's string into its field; false when the file is damaged.
bool ReadNameRecord(CFontFileReader& reader, const BYTE* record, ULONGLONG nStrings, TTFontNames& names,
                    bool& bFamily)
{
    // In a name record the platform is at byte 0, the name ID at 6, the length at 8 and the string
    // offset at 10.
    CString* pField = FieldOfId(names, ReadU16(record + 6));
    if (pField == nullptr)
    {
        return true;
    }
    // The length is a 16-bit value, so a damaged record cannot ask for more than 65535 bytes.
    std::vector<BYTE> bytes(ReadU16(record + 8));
    if (!bytes.empty() && !reader.Read(nStrings + ReadU16(record + 10), bytes.data(), static_cast<UINT>(bytes.size())))
    {
        return false;
    }
    const UINT nPlatform = ReadU16(record);
    const bool bUtf16 = nPlatform == kPlatformWindows || nPlatform == kPlatformUnicode;
    const CString text = bUtf16 ? DecodeUtf16BigEndian(bytes) : DecodeAnsi(bytes);
    // An empty string leaves the field open for a later record with the same ID.
    if (text.IsEmpty())
    {
        return true;
    }
    if (pField->IsEmpty())
    {
        *pField = text;
    }
    // Set even when the field was already filled, because it reports that the file has a family
    // name.
    bFamily = bFamily || pField == &names.family;
    return true;
}

// Walks the naming table; false when there is none or the file is damaged.
bool ReadNames(CFontFileReader& reader, TTFontNames& names, bool& bFamily)
{
    UINT nTable = 0;
    BYTE header[kNameHeaderSize];
    if (!FindNameTable(reader, nTable) || !reader.Read(nTable, header, kNameHeaderSize))
    {
        return false;
    }
    const UINT nCount = ReadU16(header + 2);
    // Computed in 64 bits: a damaged table offset near the 32-bit limit would otherwise wrap to a
    // small, seemingly valid position.
    const ULONGLONG nStrings = static_cast<ULONGLONG>(nTable) + ReadU16(header + 4);
    for (UINT i = 0; i < nCount && !AllFieldsSet(names); ++i)
    {
        BYTE record[kNameRecordSize];
        const ULONGLONG nRecord = static_cast<ULONGLONG>(nTable) + kNameHeaderSize + i * kNameRecordSize;
        if (!reader.Read(nRecord, record, kNameRecordSize) || !ReadNameRecord(reader, record, nStrings, names, bFamily))
        {
            return false;
        }
    }
    return true;
}
} // namespace

bool ReadTrueTypeNames(LPCWSTR pszPath, TTFontNames& names)
{
    // Filled on a copy: a file without names or a damaged one leaves them as they were.
    TTFontNames read = names;
    bool bFamily = false;
    try
    {
        CFile file;
        if (!file.Open(pszPath, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary))
        {
            return false;
        }
        CFontFileReader reader(file);
        const bool bRead = ReadNames(reader, read, bFamily);
        file.Close();
        if (!bRead)
        {
            return false;
        }
    }
    catch (CFileException& e)
    {
        LogPrintf(L"Error: CFileException caught on retrieving .ttf file info. File name - %s, cause - %d",
                  e.m_strFileName.GetString(), e.m_cause);
        return false;
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on retrieving .ttf file info. File name - %s.", pszPath);
        return false;
    }
    // No name ID is read into faceName, so without a name from the caller the family takes its
    // place.
    if (read.faceName.IsEmpty())
    {
        read.faceName = read.family;
    }
    // The names are handed over even if the result is false: a file with a notice but no family
    // fills notice and returns false.
    names = read;
    return bFamily;
}
