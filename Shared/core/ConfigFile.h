#pragma once

#include "Shared/framework/CArray.h"
#include "Shared/framework/CString.h"

#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CByteBuffer;
class CMemFile;

// One key=value pair of a settings file (also used for other text pairs).
struct CConfigEntry
{
    CString m_strKey;
    CString m_strValue;
};

using CConfigEntryArray = CArray<CConfigEntry, const CConfigEntry&>;

// A key=value settings file: lines end with CR LF; written as UTF-16LE with a
// byte-order mark, read as UTF-16 or as text in the ANSI code page. Entries
// keep file (or Add) order; keys compare exactly and the first of repeated
// keys wins. Entries are never changed in place: the Add setters only append
// keys that are not present yet. Keys are indexed, so lookups, loads and
// saves take time linear in the number of entries.
//
// Nothing here throws: getters return false for a missing key or a failure
// (leaving the out-parameter alone unless stated), setters log and do nothing.
class CConfigFile
{
public:
    CConfigFile();
    virtual ~CConfigFile();

    // Replaces the entries with the file's; an empty file is a success.
    bool Load(LPCWSTR pszPath);
    // Appends the entries of a text of nBytes bytes (UTF-16LE with or without
    // byte-order mark, else ANSI); pszName only names the text in log lines.
    bool Parse(const BYTE* pText, UINT nBytes, LPCWSTR pszName);
    // Writes every entry to the file name, replacing the file.
    bool Save();
    // The content Save writes: a byte-order mark, then key=value CR LF per
    // entry, in UTF-16LE.
    CString BuildText() const;

    // Sets the file name (null = empty) and marks the object as loaded.
    void SetFileNameForSave(LPCWSTR pszPath);
    void SetFileName(const CString& strPath);
    CString GetFileName() const;
    bool IsLoaded() const { return m_bLoaded; }
    const CConfigEntryArray& GetEntries() const { return m_entries; }

    // 0-based index of the first entry with the key; -1 when none.
    int FindKey(LPCWSTR pszKey) const;

    bool GetString(LPCWSTR pszKey, CString& strValue) const;
    // "true" (any case) or "1" read as true, any other value as false.
    bool GetBool(LPCWSTR pszKey, bool& bValue) const;
    // Decimal, saturating at the 32-bit limits; no digits read as 0.
    bool GetInt(LPCWSTR pszKey, int& nValue) const;
    // 64-bit decimal conversion of which the low 32 bits are kept, so
    // "4294967295" and "-1" both give 0xFFFFFFFF.
    bool GetUInt(LPCWSTR pszKey, UINT& nValue) const;
    bool GetUInt(LPCWSTR pszKey, int& nValue) const;
    // Run-time locale conversion.
    bool GetDouble(LPCWSTR pszKey, double& dValue) const;
    // "r,g,b" (each modulo 256) or "#" with up to 8 hex digits (RRGGBB).
    bool GetColor(LPCWSTR pszKey, COLORREF& crValue) const;
    // "left,top,right,bottom".
    bool GetRect(LPCWSTR pszKey, RECT& rcValue) const;
    // "x,y"; serves points and sizes alike.
    bool GetPoint(LPCWSTR pszKey, LONG& x, LONG& y) const;
    bool GetPointAlias(LPCWSTR pszKey, LONG& x, LONG& y) const;
    // Base64 values; true only when at least one byte was decoded.
    bool GetBinary(LPCWSTR pszKey, CMemFile& file) const;
    bool GetBinaryBuffer(LPCWSTR pszKey, CByteBuffer& buffer) const;
    // Base64 of an archived string array. A missing key or an empty value
    // empties the array; a damaged archive empties it and gives false.
    bool GetStringArray(LPCWSTR pszKey, CStringArray& strings) const;

    // Appends key=value unless the key is present. A key or value holding CR
    // or LF is refused (logged), as it would add lines to the file; the
    // carry-over file's value of that key, when it has one, is added instead.
    void AddString(LPCWSTR pszKey, LPCWSTR pszValue);
    // The file whose values replace refused ones (null for none); not owned,
    // it must outlive the Add calls.
    void SetCarryOver(const CConfigFile* pStored) { m_pCarryOver = pStored; }
    void AddBool(LPCWSTR pszKey, bool bValue);
    // Written as the unsigned 32-bit decimal (-1 gives "4294967295").
    void AddInt(LPCWSTR pszKey, int nValue);
    // printf "%f".
    void AddDouble(LPCWSTR pszKey, double dValue);
    // Base64 of the whole content of the file / buffer.
    void AddBinary(LPCWSTR pszKey, CMemFile& file);
    void AddBinaryBuffer(LPCWSTR pszKey, const CByteBuffer& buffer);
    void AddStringArray(LPCWSTR pszKey, const CStringArray& strings);

    // Splits the value of entry nEntry at ',' into exactly nRequired numbers,
    // appended to values; false when the count differs.
    bool ParseIntList(int nEntry, CArray<int, int>& values, int nRequired) const;

    CConfigFile(const CConfigFile&) = delete;
    CConfigFile& operator=(const CConfigFile&) = delete;

private:
    // Hashes keys given as views, so that lookups need no copy of the key.
    struct CKeyHash
    {
        using is_transparent = void;
        size_t operator()(std::wstring_view key) const { return std::hash<std::wstring_view>()(key); }
    };
    using CKeyIndex = std::unordered_map<std::wstring, int, CKeyHash, std::equal_to<>>;

    void AppendEntry(const CConfigEntry& entry);
    void AddCarriedValue(LPCWSTR pszKey);
    const CString* FindValue(LPCWSTR pszKey) const;
    bool GetPointValue(LPCWSTR pszKey, LONG& x, LONG& y) const;
    void LogGetterFailure(LPCWSTR pszKey) const;
    void LogSetterFailure(LPCWSTR pszKey) const;
    bool IsValueAcceptable(LPCWSTR pszKey, LPCWSTR pszValue) const;
    static bool ReadFile(LPCWSTR pszPath, std::vector<BYTE>& buffer);
    void ParseLines(LPCWSTR pszText, int nUnits);
    void ParseLine(LPCWSTR pszLine, int nLength);

    bool m_bLoaded;
    CString m_strFileName;
    CConfigEntryArray m_entries;
    CKeyIndex m_index; // key -> index of its first entry
    const CConfigFile* m_pCarryOver = nullptr;
};

// Value-text helpers of the binary forms. The decoders give true only when
// at least one byte was decoded; the encoders give an empty text for empty
// content. None throws; failures are logged.
bool Base64TextToMemFile(const CString& strText, CMemFile& file);
bool MemFileToBase64Text(CMemFile& file, CString& strText);
bool Base64TextToBuffer(const CString& strText, CByteBuffer& buffer);
bool BufferToBase64Text(const CByteBuffer& buffer, CString& strText);

// "#" followed by at most 8 hex digits (either case); the value of the digits
// (a lone "#" gives 0). False for any other text.
bool ParseHexColor(LPCWSTR pszText, DWORD& dwValue);

// A key's value, or the default when the key is missing or unreadable. Ints
// are read as GetUInt reads them (the low 32 bits).
bool ReadConfigBool(const CConfigFile& file, LPCWSTR pszKey, bool bDefault);
int ReadConfigInt(const CConfigFile& file, LPCWSTR pszKey, int nDefault);
UINT ReadConfigUInt(const CConfigFile& file, LPCWSTR pszKey, UINT nDefault);
CString ReadConfigString(const CConfigFile& file, LPCWSTR pszKey, LPCWSTR pszDefault = L"");
