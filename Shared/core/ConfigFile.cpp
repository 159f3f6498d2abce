/*
 * Reads and writes key=value text files and converts the values to and from typed data. Load
 * fetches the bytes, Parse decodes them to UTF-16, and ParseLines cuts the text into lines that
 * become entries in m_entries, with m_index mapping each key to its position. Getters look a key
 * up there and convert its text. The Add methods turn their value into text and pass it to
 * AddString, which leaves existing keys alone, and Save writes the entries in order. Binary values
 * and string arrays travel as Base64.
 */
#include "ConfigFile.h"

#include "Shared/core/Base64.h"
#include "Shared/core/ByteBuffer.h"
#include "Shared/core/Logger.h"
#include "Shared/core/StringUtils.h"
#include "Shared/core/TextEncoding.h"
#include "Shared/framework/CArchive.h"
#include "Shared/framework/CMemFile.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <vector>

namespace
{
// Larger files are refused: their byte count must fit the 32-bit parser length.
const ULONGLONG kMaxFileBytes = 0x7FFFFFF0;
const int kArchiveBufferBytes = 4096;
const UINT kArrayGrowBytes = 1024;
const INT_PTR kMinEntryGrowStep = 16;

LPCWSTR Printable(LPCWSTR psz)
{
    return psz != nullptr ? psz : L"(null)";
}

bool HasLineBreak(LPCWSTR psz)
{
    return psz != nullptr && wcspbrk(psz, L"\r\n") != nullptr;
}

// nUnits UTF-16 units from a possibly unaligned byte block.
CString UnitsFromBytes(const BYTE* pBytes, int nUnits)
{
    CString text;
    if (nUnits > 0)
    {
        LPWSTR pBuffer = text.GetBuffer(nUnits);
        memcpy(pBuffer, pBytes, static_cast<size_t>(nUnits) * sizeof(wchar_t));
        // The length is set explicitly because the copied units may include zeros, at which a
        // measured length would stop.
        text.ReleaseBufferSetLength(nUnits);
    }
    return text;
}

// Units before the first 0 unit, at most nUnits.
int LengthBeforeZero(LPCWSTR pszText, int nUnits)
{
    int n = 0;
    while (n < nUnits && pszText[n] != 0)
    {
        ++n;
    }
    return n;
}

// The number has red in its high byte, a COLORREF in its low one: 0x102030 becomes RGB(0x10, 0x20,
// 0x30), stored as 0x302010. Bits above the lower 24 are dropped.
COLORREF ColorFromHexValue(DWORD dwValue)
{
    return RGB((dwValue >> 16) & 0xFF, (dwValue >> 8) & 0xFF, dwValue & 0xFF);
}
} // namespace

CConfigFile::CConfigFile() : m_bLoaded(false)
{
}

CConfigFile::~CConfigFile() = default;

bool CConfigFile::Load(LPCWSTR pszPath)
{
    m_bLoaded = false;
    m_strFileName = pszPath != nullptr ? pszPath : L"";
    // Entries and index are cleared together because the index holds positions in the array. Doing
    // so before reading means a failed load keeps nothing of the previous file.
    m_entries.RemoveAll();
    m_index.clear();
    std::vector<BYTE> buffer;
    bool bRead = false;
    try
    {
        bRead = ReadFile(m_strFileName, buffer);
    }
    catch (...)
    {
        bRead = false;
    }
    if (!bRead)
    {
        LogPrintf(L"Error: An error ocurred on reading/parsing configuration file %s", m_strFileName.GetString());
        return false;
    }
    // ReadFile leaves the buffer empty for a file of at most 2 bytes. That counts as success, but
    // m_bLoaded stays false.
    if (buffer.size() <= 2)
    {
        LogPrintf(L"Warrning: Attempt to parse empty configuration file %s", m_strFileName.GetString());
        return true;
    }
    // The two zero bytes that ReadFile appended are not part of the text, so they are taken off
    // the length.
    return Parse(buffer.data(), static_cast<UINT>(buffer.size() - 2), m_strFileName);
}

// The whole file followed by two zero bytes, or nothing for a file of at
// most 2 bytes. Throws on open and read failures; false after a short read.
bool CConfigFile::ReadFile(LPCWSTR pszPath, std::vector<BYTE>& buffer)
{
    // Writers are kept out while the file is open, so its length cannot change between GetLength
    // and Read.
    CFile file(pszPath, CFile::modeRead | CFile::shareDenyWrite);
    ULONGLONG nLength = file.GetLength();
    if (nLength <= 2)
    {
        return true;
    }
    if (nLength > kMaxFileBytes)
    {
        // The exception ends up in Load, which logs it and returns false like any other read
        // failure.
        AfxThrowFileException(CFileException::invalidFile, -1, pszPath);
    }
    UINT nBytes = static_cast<UINT>(nLength);
    buffer.assign(static_cast<size_t>(nBytes) + 2, 0);
    if (file.Read(buffer.data(), nBytes) < nBytes)
    {
        LogPrintf(L"Error: Unable to load configuration file content from disk - %s", pszPath);
        return false;
    }
    file.Close();
    return true;
}

// Adds to whatever entries exist; only Load clears them first. Text too short to hold an entry
// returns true without setting m_bLoaded, so the return value alone does not tell whether anything
// was parsed.
bool CConfigFile::Parse(const BYTE* pText, UINT nBytes, LPCWSTR pszName)
{
    try
    {
        if (pText == nullptr || nBytes <= 2)
        {
            LogPrintf(L"Warrning: Attempt to parse empty configuration file %s", Printable(pszName));
            return true;
        }
        CString text;
        bool bHasMark = false;
        if (IsUtf16Text(pText, nBytes, &bHasMark))
        {
            UINT nSkip = bHasMark ? 2 : 0;
            nBytes -= nSkip;
            // The division drops an odd trailing byte.
            text = UnitsFromBytes(pText + nSkip, static_cast<int>(nBytes / 2));
        }
        else
        {
            CStringA ansi(reinterpret_cast<const char*>(pText), static_cast<int>(nBytes));
            text = MultiByteToWide(ansi, GetACP());
            // From here on nBytes counts UTF-16 bytes in both branches, so the checks below serve
            // either encoding.
            nBytes = static_cast<UINT>(text.GetLength()) * 2;
        }
        // Clearing the low bit rounds an odd count down, so 5 bytes count as 4. At least three
        // units must remain, the length of the shortest entry, such as a=b.
        if ((nBytes & ~1u) <= 4)
        {
            LogPrintf(L"Warrning: File %s contains less than 2 characters. Most propably attempt to read UNICODE file "
                      L"as ANSI file",
                      Printable(pszName));
            return true;
        }
        // A zero unit ends the text, and whatever follows it is ignored.
        ParseLines(text, LengthBeforeZero(text, static_cast<int>(nBytes / 2)));
        m_bLoaded = true;
        return true;
    }
    catch (...)
    {
        LogPrintf(L"Error: An error ocurred on reading/parsing configuration file content %s", Printable(pszName));
        return false;
    }
}

// Lines end at CR LF; the text after the last pair is the last line.
void CConfigFile::ParseLines(LPCWSTR pszText, int nUnits)
{
    int nPos = 0;
    while (nPos < nUnits)
    {
        int nEnd = nPos;
        // A lone CR or LF does not end a line: a=1, LF, b=2 is a single entry whose key is a and
        // whose value contains the LF.
        while (nEnd < nUnits && !(pszText[nEnd] == L'\r' && nEnd + 1 < nUnits && pszText[nEnd + 1] == L'\n'))
        {
            ++nEnd;
        }
        ParseLine(pszText + nPos, nEnd - nPos);
        // Steps over the CR LF pair. After the last line this goes past nUnits, which ends the
        // loop.
        nPos = nEnd + 2;
    }
}

// Neither key nor value is trimmed; lines without a value give no entry.
void CConfigFile::ParseLine(LPCWSTR pszLine, int nLength)
{
    // Lines starting with * or // are skipped as comments. The length test comes first, so reading
    // the second character stays within the line.
    if (nLength <= 2 || pszLine[0] == L'*' || (pszLine[0] == L'/' && pszLine[1] == L'/'))
    {
        return;
    }
    // The search starts at 1, so a key has at least one character: =a=b gives the key =a and the
    // value b.
    int nEquals = 1;
    while (nEquals < nLength && pszLine[nEquals] != L'=')
    {
        ++nEquals;
    }
    // Catches both a missing equals sign and one at the very end. For key= the position is 3 and
    // the length minus 1 is 3 as well, so the line is dropped.
    if (nEquals >= nLength - 1)
    {
        return;
    }
    CConfigEntry entry;
    entry.m_strKey.SetString(pszLine, nEquals);
    entry.m_strValue.SetString(pszLine + nEquals + 1, nLength - nEquals - 1);
    AppendEntry(entry);
}

// A repeated key keeps the index of its first entry.
void CConfigFile::AppendEntry(const CConfigEntry& entry)
{
    // The array's own step stops growing at 1024 entries; doubling keeps
    // appends linear on large files.
    const INT_PTR nSize = m_entries.GetSize();
    // The size stays the same here and only the growth step changes: 16 for up to 16 entries, then
    // the current count, so a full array of 40 grows by 40.
    m_entries.SetSize(nSize, nSize > kMinEntryGrowStep ? nSize : kMinEntryGrowStep);
    const int nIndex = static_cast<int>(m_entries.Add(entry));
    try
    {
        // emplace does nothing when the key exists, which is why lookups see the first entry. A
        // repeated entry still stays in m_entries, and Save writes it out again.
        m_index.emplace(std::wstring(entry.m_strKey.GetString(), static_cast<size_t>(entry.m_strKey.GetLength())),
                        nIndex);
    }
    catch (...)
    {
        m_entries.SetSize(nIndex); // no entry outside the index
        throw;
    }
}

CString CConfigFile::BuildText() const
{
    // This byte order mark is what Parse skips when the saved file is loaded again.
    CString text(L'\xFEFF');
    for (const CConfigEntry& entry : m_entries)
    {
        text += entry.m_strKey;
        text += L'=';
        text += entry.m_strValue;
        text += L"\r\n";
    }
    return text;
}

bool CConfigFile::Save()
{
    try
    {
        // The text is built before the file is opened, because modeCreate truncates it: running
        // out of memory here leaves the old file as it was.
        const CString text = BuildText();
        CFile file(m_strFileName, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive);
        file.Write(text.GetString(), static_cast<UINT>(text.GetLength()) * sizeof(wchar_t));
        file.Close();
        return true;
    }
    catch (...)
    {
        LogPrintf(L"Error: An error ocurred on saving configuration file %s", m_strFileName.GetString());
        return false;
    }
}

void CConfigFile::SetFileNameForSave(LPCWSTR pszPath)
{
    m_strFileName = pszPath != nullptr ? pszPath : L"";
    // Unlike SetFileName, this also marks the object as loaded although nothing is read.
    m_bLoaded = true;
}

void CConfigFile::SetFileName(const CString& strPath)
{
    m_strFileName = strPath;
}

CString CConfigFile::GetFileName() const
{
    return m_strFileName;
}

int CConfigFile::FindKey(LPCWSTR pszKey) const
{
    // A null key counts as absent and must be caught here, since a string view cannot be built
    // from a null pointer.
    if (pszKey == nullptr)
    {
        if (!m_entries.IsEmpty())
        {
            LogPrintf(L"Error: General exception caught on finding value %s index, file name - %s", L"(null)",
                      m_strFileName.GetString());
        }
        return -1;
    }
    // Searching with a view avoids building a std::wstring for each lookup.
    const auto found = m_index.find(std::wstring_view(pszKey));
    return found != m_index.end() ? found->second : -1;
}

// The result points into m_entries and goes stale once an entry is added or the array is cleared,
// so callers copy or convert the text at once.
const CString* CConfigFile::FindValue(LPCWSTR pszKey) const
{
    int nIndex = FindKey(pszKey);
    return nIndex >= 0 ? &m_entries[nIndex].m_strValue : nullptr;
}

void CConfigFile::LogGetterFailure(LPCWSTR pszKey) const
{
    LogPrintf(L"Error: An error ocurred on getting value %s from the file %s", Printable(pszKey),
              m_strFileName.GetString());
}

void CConfigFile::LogSetterFailure(LPCWSTR pszKey) const
{
    LogPrintf(L"Error: An error ocurred on adding value %s to the file %s", Printable(pszKey),
              m_strFileName.GetString());
}

bool CConfigFile::GetString(LPCWSTR pszKey, CString& strValue) const
{
    try
    {
        const CString* pValue = FindValue(pszKey);
        if (pValue == nullptr)
        {
            return false;
        }
        strValue = *pValue;
        return true;
    }
    catch (...)
    {
        LogGetterFailure(pszKey);
        return false;
    }
}

bool CConfigFile::GetBool(LPCWSTR pszKey, bool& bValue) const
{
    const CString* pValue = FindValue(pszKey);
    if (pValue == nullptr)
    {
        return false;
    }
    // Text other than these two forms reads as false, but the method still returns true because
    // the key exists: yes gives false and 1 gives true.
    bValue = _wcsicmp(*pValue, L"true") == 0 || wcscmp(*pValue, L"1") == 0;
    return true;
}

bool CConfigFile::GetInt(LPCWSTR pszKey, int& nValue) const
{
    const CString* pValue = FindValue(pszKey);
    if (pValue == nullptr)
    {
        return false;
    }
    // Reading stops at the first character that is not part of a number, so 12px gives 12 and px
    // gives 0, both with a true result.
    long nRead = wcstol(*pValue, nullptr, 10);
    nValue = nRead > INT_MAX ? INT_MAX : (nRead < INT_MIN ? INT_MIN : static_cast<int>(nRead));
    return true;
}

bool CConfigFile::GetUInt(LPCWSTR pszKey, UINT& nValue) const
{
    const CString* pValue = FindValue(pszKey);
    if (pValue == nullptr)
    {
        return false;
    }
    // Reads 64 bits and keeps the low 32, so a negative number and its unsigned form agree: -1 and
    // 4294967295 both give 0xFFFFFFFF.
    nValue = static_cast<UINT>(static_cast<ULONGLONG>(wcstoll(*pValue, nullptr, 10)) & 0xFFFFFFFFu);
    return true;
}

bool CConfigFile::GetUInt(LPCWSTR pszKey, int& nValue) const
{
    UINT nRead = 0;
    if (!GetUInt(pszKey, nRead))
    {
        return false;
    }
    // Restores the sign of what AddInt wrote: -5 is stored as 4294967291, and the cast turns it
    // back into -5.
    nValue = static_cast<int>(nRead);
    return true;
}

bool CConfigFile::GetDouble(LPCWSTR pszKey, double& dValue) const
{
    const CString* pValue = FindValue(pszKey);
    if (pValue == nullptr)
    {
        return false;
    }
    dValue = wcstod(*pValue, nullptr);
    return true;
}

// Tries three comma-separated decimals first and the # form second, so 255,128,0 and #FF8000 give
// the same colour. crValue is written only on success.
bool CConfigFile::GetColor(LPCWSTR pszKey, COLORREF& crValue) const
{
    try
    {
        int nIndex = FindKey(pszKey);
        if (nIndex < 0)
        {
            return false;
        }
        CArray<int, int> numbers;
        if (ParseIntList(nIndex, numbers, 3))
        {
            // ParseIntList succeeded, so exactly three numbers are present. Each is cut to its low
            // byte, which turns 256 into 0.
            crValue = RGB(numbers[0] & 0xFF, numbers[1] & 0xFF, numbers[2] & 0xFF);
            return true;
        }
        DWORD dwValue = 0;
        if (!ParseHexColor(m_entries[nIndex].m_strValue, dwValue))
        {
            return false;
        }
        crValue = ColorFromHexValue(dwValue);
        return true;
    }
    catch (...)
    {
        LogGetterFailure(pszKey);
        return false;
    }
}

bool CConfigFile::GetRect(LPCWSTR pszKey, RECT& rcValue) const
{
    try
    {
        int nIndex = FindKey(pszKey);
        CArray<int, int> numbers;
        if (nIndex < 0 || !ParseIntList(nIndex, numbers, 4))
        {
            return false;
        }
        // The caller's rectangle is touched only now that all four numbers are known, so a failure
        // leaves it unchanged.
        rcValue.left = numbers[0];
        rcValue.top = numbers[1];
        rcValue.right = numbers[2];
        rcValue.bottom = numbers[3];
        return true;
    }
    catch (...)
    {
        LogGetterFailure(pszKey);
        return false;
    }
}

bool CConfigFile::GetPoint(LPCWSTR pszKey, LONG& x, LONG& y) const
{
    return GetPointValue(pszKey, x, y);
}

bool CConfigFile::GetPointAlias(LPCWSTR pszKey, LONG& x, LONG& y) const
{
    return GetPointValue(pszKey, x, y);
}

// Needs exactly two numbers; x and y keep their values when the key is absent or the count
// differs.
bool CConfigFile::GetPointValue(LPCWSTR pszKey, LONG& x, LONG& y) const
{
    try
    {
        int nIndex = FindKey(pszKey);
        CArray<int, int> numbers;
        if (nIndex < 0 || !ParseIntList(nIndex, numbers, 2))
        {
            return false;
        }
        x = numbers[0];
        y = numbers[1];
        return true;
    }
    catch (...)
    {
        LogGetterFailure(pszKey);
        return false;
    }
}

bool CConfigFile::GetBinary(LPCWSTR pszKey, CMemFile& file) const
{
    const CString* pValue = FindValue(pszKey);
    return pValue != nullptr && Base64TextToMemFile(*pValue, file);
}

bool CConfigFile::GetBinaryBuffer(LPCWSTR pszKey, CByteBuffer& buffer) const
{
    const CString* pValue = FindValue(pszKey);
    return pValue != nullptr && Base64TextToBuffer(*pValue, buffer);
}

bool CConfigFile::GetStringArray(LPCWSTR pszKey, CStringArray& strings) const
{
    try
    {
        CMemFile file(kArrayGrowBytes);
        bool bDecoded = GetBinary(pszKey, file);
        // An absent key, undecodable text and a stored empty array all leave no bytes, not even an
        // element count to deserialise. The caller's array is then cleared, unlike the number
        // getters, which leave their variable alone.
        if (file.GetLength() == 0)
        {
            strings.RemoveAll();
            return bDecoded;
        }
        file.SeekToBegin();
        CArchive archive(&file, CArchive::load, kArchiveBufferBytes);
        strings.Serialize(archive);
        archive.Close();
        return bDecoded;
    }
    catch (...)
    {
        // Reading may have stopped halfway, so the strings received so far are discarded.
        strings.RemoveAll();
        LogPrintf(L"Error: Unable to serialize (2) prefs string array - %s, file %s", Printable(pszKey),
                  m_strFileName.GetString());
        return false;
    }
}

bool CConfigFile::IsValueAcceptable(LPCWSTR pszKey, LPCWSTR pszValue) const
{
    if (pszKey == nullptr)
    {
        LogSetterFailure(pszKey);
        return false;
    }
    // A CR LF inside an entry would split it into two lines at the next load. Single CR or LF
    // characters are refused as well, although ParseLines would keep them.
    if (HasLineBreak(pszKey) || HasLineBreak(pszValue))
    {
        LogPrintf(L"Error: Value %s for the file %s holds a line break and was not added", pszKey,
                  m_strFileName.GetString());
        return false;
    }
    return true;
}

void CConfigFile::AddString(LPCWSTR pszKey, LPCWSTR pszValue)
{
    try
    {
        if (!IsValueAcceptable(pszKey, pszValue))
        {
            // When the new value is refused, the one that m_pCarryOver holds for this key takes
            // its place, so the key is not lost from the saved file.
            AddCarriedValue(pszKey);
            return;
        }
        // Adding never overwrites: the first value given for a key stays, in line with how
        // repeated keys are loaded.
        if (FindKey(pszKey) >= 0)
        {
            return;
        }
        CConfigEntry entry;
        entry.m_strKey = pszKey;
        entry.m_strValue = pszValue != nullptr ? pszValue : L"";
        AppendEntry(entry);
    }
    catch (...)
    {
        LogSetterFailure(pszKey);
    }
}

// The carried value is added as it stands: read from a line, it holds no
// CR LF pair and reads back the same.
void CConfigFile::AddCarriedValue(LPCWSTR pszKey)
{
    if (m_pCarryOver == nullptr || pszKey == nullptr || FindKey(pszKey) >= 0)
    {
        return;
    }
    const CString* pStored = m_pCarryOver->FindValue(pszKey);
    if (pStored != nullptr)
    {
        AppendEntry(CConfigEntry{pszKey, *pStored});
    }
}

void CConfigFile::AddBool(LPCWSTR pszKey, bool bValue)
{
    AddString(pszKey, bValue ? L"true" : L"false");
}

void CConfigFile::AddInt(LPCWSTR pszKey, int nValue)
{
    wchar_t text[16];
    // The number is written unsigned, so -1 becomes 4294967295. It has to be read back with
    // GetUInt, because GetInt would stop at 2147483647. Ten digits and the terminator fit the 16
    // units.
    _snwprintf(text, 16, L"%u", static_cast<unsigned>(nValue));
    text[15] = 0;
    AddString(pszKey, text);
}

void CConfigFile::AddDouble(LPCWSTR pszKey, double dValue)
{
    try
    {
        CString text;
        // The format keeps six decimals, so 0.1234567 is stored as 0.123457.
        text.Format(L"%f", dValue);
        AddString(pszKey, text);
    }
    catch (...)
    {
        LogSetterFailure(pszKey);
    }
}

void CConfigFile::AddBinary(LPCWSTR pszKey, CMemFile& file)
{
    try
    {
        // AddString would turn these keys away too; testing first spares the Base64 encoding of
        // data that would be thrown away.
        if (pszKey == nullptr || FindKey(pszKey) >= 0)
        {
            return;
        }
        CString text;
        if (MemFileToBase64Text(file, text))
        {
            AddString(pszKey, text);
        }
    }
    catch (...)
    {
        LogSetterFailure(pszKey);
    }
}

void CConfigFile::AddBinaryBuffer(LPCWSTR pszKey, const CByteBuffer& buffer)
{
    try
    {
        if (pszKey == nullptr || FindKey(pszKey) >= 0)
        {
            return;
        }
        CString text;
        if (BufferToBase64Text(buffer, text))
        {
            AddString(pszKey, text);
        }
    }
    catch (...)
    {
        LogSetterFailure(pszKey);
    }
}

void CConfigFile::AddStringArray(LPCWSTR pszKey, const CStringArray& strings)
{
    try
    {
        CMemFile file(kArrayGrowBytes);
        if (!strings.IsEmpty())
        {
            CArchive archive(&file, CArchive::store, kArchiveBufferBytes);
            // The count followed by the strings is the layout that CStringArray::Serialize expects
            // when GetStringArray reads the value. An empty array skips this and is stored as an
            // empty value.
            archive.WriteCount(static_cast<DWORD_PTR>(strings.GetSize()));
            for (const CString& text : strings)
            {
                archive << text;
            }
            // Closing flushes the archive's buffer into the memory file, so it must happen before
            // AddBinary reads the file.
            archive.Close();
        }
        AddBinary(pszKey, file);
    }
    catch (...)
    {
        LogPrintf(L"Error: Unable to serialize prefs string array - %s, file %s", Printable(pszKey),
                  m_strFileName.GetString());
    }
}

// Succeeds only when the list has exactly nRequired parts; otherwise values stays untouched, so
// 1,2 fails where three numbers are needed.
bool CConfigFile::ParseIntList(int nEntry, CArray<int, int>& values, int nRequired) const
{
    try
    {
        CStringArray parts;
        SplitString(m_entries[nEntry].m_strValue, L",", parts, kSplitSkipLeadingBlanks);
        if (parts.GetSize() != nRequired)
        {
            return false;
        }
        for (const CString& part : parts)
        {
            // A part without digits counts as 0 and does not make the list fail.
            long nRead = wcstol(part, nullptr, 10);
            values.Add(nRead > INT_MAX ? INT_MAX : (nRead < INT_MIN ? INT_MIN : static_cast<int>(nRead)));
        }
        return true;
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on parsing value digits, file name - %s",
                  m_strFileName.GetString());
        return false;
    }
}

bool Base64TextToMemFile(const CString& strText, CMemFile& file)
{
    try
    {
        // The bound comes from the text length alone and only reserves room. After decoding, the
        // file is cut to the bytes really produced.
        int nBound = Base64DecodedLength(strText.GetLength());
        if (nBound <= 0)
        {
            file.SetLength(0);
            return false;
        }
        // The length is set before GetBuffer is called, because growing the file may move its
        // block.
        file.SetLength(static_cast<ULONGLONG>(nBound));
        int nDecoded = Base64Decode(file.GetBuffer(), nBound, strText, strText.GetLength());
        file.SetLength(static_cast<ULONGLONG>(nDecoded));
        file.SeekToBegin();
        return nDecoded > 0;
    }
    catch (...)
    {
        LogPrintf(L"Error: An error ocurred on decoding .ini file array entry");
        return false;
    }
}

bool Base64TextToBuffer(const CString& strText, CByteBuffer& buffer)
{
    try
    {
        int nBound = Base64DecodedLength(strText.GetLength());
        if (nBound < 1)
        {
            buffer.Free();
            return false;
        }
        // The 10 extra bytes are only working room for the decoder. The second Resize cuts the
        // block to the decoded length, or frees it when nothing was decoded.
        BYTE* pData = buffer.Resize(static_cast<ULONGLONG>(nBound) + 10);
        if (pData == nullptr)
        {
            return false;
        }
        int nDecoded = Base64Decode(pData, nBound + 10, strText, strText.GetLength());
        buffer.Resize(static_cast<ULONGLONG>(nDecoded));
        return nDecoded > 0;
    }
    catch (...)
    {
        LogPrintf(L"Error: An error ocurred on encoding array from ini file.");
        return false;
    }
}

namespace
{
// Base64 of nBytes bytes into strText; throws CMemoryException when too large.
void EncodeBytes(const BYTE* pData, size_t nBytes, CString& strText)
{
    strText.Empty();
    if (nBytes == 0)
    {
        return;
    }
    size_t nUnits = Base64EncodedLength(nBytes);
    // CString lengths are int, so a larger result could not be passed to GetBuffer.
    if (nUnits >= static_cast<size_t>(INT_MAX))
    {
        AfxThrowMemoryException();
    }
    LPWSTR pBuffer = strText.GetBuffer(static_cast<int>(nUnits));
    Base64Encode(pBuffer, pData, nBytes);
    // Without an argument ReleaseBuffer measures the text itself, so it relies on a zero unit
    // ending the encoded characters.
    strText.ReleaseBuffer();
}
} // namespace

bool MemFileToBase64Text(CMemFile& file, CString& strText)
{
    try
    {
        // A file without bytes gives empty text and still returns true.
        EncodeBytes(file.GetBuffer(), static_cast<size_t>(file.GetLength()), strText);
        return true;
    }
    catch (...)
    {
        LogPrintf(L"Error: An error ocurred on encoding array from .ini file");
        return false;
    }
}

bool BufferToBase64Text(const CByteBuffer& buffer, CString& strText)
{
    try
    {
        EncodeBytes(buffer.GetData(), static_cast<size_t>(buffer.GetSize()), strText);
        return true;
    }
    catch (...)
    {
        LogPrintf(L"Error: An error ocurred on encoding array from .ini file");
        return false;
    }
}

// Accepts # followed by up to eight hexadecimal digits: #1F gives 1 x 16 + 15 = 31, and # alone
// gives 0. dwValue is written only when every digit is valid.
bool ParseHexColor(LPCWSTR pszText, DWORD& dwValue)
{
    if (pszText == nullptr || pszText[0] != L'#')
    {
        return false;
    }
    size_t nDigits = wcslen(pszText + 1);
    // Eight digits fill the 32 bits of a DWORD; a ninth would push the first one out.
    if (nDigits > 8)
    {
        return false;
    }
    DWORD dwResult = 0;
    for (size_t i = 1; i <= nDigits; ++i)
    {
        int nDigit = HexDigitValue(pszText[i]);
        if (nDigit < 0)
        {
            return false;
        }
        dwResult = dwResult * 16 + static_cast<DWORD>(nDigit);
    }
    dwValue = dwResult;
    return true;
}

bool ReadConfigBool(const CConfigFile& file, LPCWSTR pszKey, bool bDefault)
{
    // The default goes in first and GetBool leaves it alone when the key is absent, so its result
    // can be ignored. The other ReadConfig functions work the same way.
    bool bValue = bDefault;
    file.GetBool(pszKey, bValue);
    return bValue;
}

int ReadConfigInt(const CConfigFile& file, LPCWSTR pszKey, int nDefault)
{
    int nValue = nDefault;
    // GetUInt is used for a signed result because AddInt stores negative numbers in unsigned form.
    file.GetUInt(pszKey, nValue);
    return nValue;
}

UINT ReadConfigUInt(const CConfigFile& file, LPCWSTR pszKey, UINT nDefault)
{
    UINT nValue = nDefault;
    file.GetUInt(pszKey, nValue);
    return nValue;
}

CString ReadConfigString(const CConfigFile& file, LPCWSTR pszKey, LPCWSTR pszDefault)
{
    CString strValue = pszDefault;
    file.GetString(pszKey, strValue);
    return strValue;
}
