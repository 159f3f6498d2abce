#pragma once

#include "Shared/framework/CString.h"

class CArchive;

// 128-bit identifier of records, folders and notes: four unsigned 32-bit
// words, word 0 the most significant. The zero id means "no id".
class CRecordId
{
public:
    static const int kByteSize = 16;
    static const int kTextLength = 32;

    CRecordId();
    // All-ones id when bAllOnes is set, else the zero id.
    explicit CRecordId(bool bAllOnes);
    explicit CRecordId(int nValue);
    explicit CRecordId(unsigned int nValue);
    CRecordId(UINT32 dwWord0, UINT32 dwWord1, UINT32 dwWord2, UINT32 dwWord3);
    CRecordId(const CRecordId& src) = default;
    CRecordId& operator=(const CRecordId& src) = default;

    void CopyFrom(const CRecordId& src);
    // Word 3 = value, words 0 to 2 = 0.
    void SetValue(UINT32 nValue);
    // Random id from the system GUID generator; zero when that fails.
    void CreateUnique();

    // -1, 0 or 1, comparing as 128-bit unsigned numbers.
    int Compare(const CRecordId& other) const;
    // 1 when any of words 0 to 2 is set, else word 3 against nValue.
    int CompareInt(UINT32 nValue) const;
    bool IsZero() const { return CompareInt(0) == 0; }

    // 128-bit unsigned addition; a carry out of word 0 is dropped.
    void Add(const CRecordId& other);
    void Increment();

    UINT32 GetWord(int nIndex) const { return m_words[nIndex]; } // 0..3

    // The 16-byte file form: words 0 to 3, each little-endian.
    void CopyTo(BYTE* pDest) const;
    void LoadFrom(const BYTE* pSource);
    // Reads or writes the 16 bytes; a short read throws CArchiveException.
    void Serialize(CArchive& ar);

    // 32 upper-case hexadecimal digits, word 0 first.
    CString& ToString(CString& strOut) const;
    // Zero unless the text has exactly 32 characters; each group of eight is
    // read as far as its leading hexadecimal digits go, and a group without
    // any leaves its word unchanged.
    void FromString(const CString& strText);

    bool operator==(const CRecordId& other) const { return Compare(other) == 0; }
    bool operator!=(const CRecordId& other) const { return Compare(other) != 0; }
    bool operator<(const CRecordId& other) const { return Compare(other) < 0; }

private:
    UINT32 m_words[4];
};
