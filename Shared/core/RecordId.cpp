/*
 * Implements a 128-bit id as four 32-bit words and converts it to and from bytes and text.
 * Comparison, addition and the text form all treat word 0 as the most significant. The byte form
 * stores each word little-endian, so comparing raw bytes does not give the order of Compare.
 * Serialize goes through CopyTo and LoadFrom, which must stay exact inverses for stored ids to
 * remain readable.
 */
#include "Shared/core/RecordId.h"

#include "Shared/core/StringUtils.h"

#include "Shared/framework/CArchive.h"
#include "Shared/framework/CException.h"

#include <objbase.h>

namespace
{
// Puts the first byte highest: 12 34 56 78 becomes 0x12345678, so the text form shows these bytes
// in their GUID order.
UINT32 PackBytes(const BYTE* p)
{
    return (static_cast<UINT32>(p[0]) << 24) | (static_cast<UINT32>(p[1]) << 16) |
           (static_cast<UINT32>(p[2]) << 8) | static_cast<UINT32>(p[3]);
}
} // namespace

CRecordId::CRecordId() : m_words{0, 0, 0, 0}
{
}

CRecordId::CRecordId(bool bAllOnes)
{
    UINT32 fill = bAllOnes ? 0xFFFFFFFFu : 0u;
    m_words[0] = m_words[1] = m_words[2] = m_words[3] = fill;
}

// A negative value is not sign-extended: -1 sets word 3 to 0xFFFFFFFF and leaves the others 0,
// which differs from the all-ones id.
CRecordId::CRecordId(int nValue) : m_words{0, 0, 0, static_cast<UINT32>(nValue)}
{
}

CRecordId::CRecordId(unsigned int nValue) : m_words{0, 0, 0, nValue}
{
}

CRecordId::CRecordId(UINT32 dwWord0, UINT32 dwWord1, UINT32 dwWord2, UINT32 dwWord3)
    : m_words{dwWord0, dwWord1, dwWord2, dwWord3}
{
}

void CRecordId::CopyFrom(const CRecordId& src)
{
    *this = src;
}

void CRecordId::SetValue(UINT32 nValue)
{
    *this = CRecordId(nValue);
}

void CRecordId::CreateUnique()
{
    *this = CRecordId();
    GUID guid{};
    if (FAILED(CoCreateGuid(&guid)))
    {
        return;
    }
    m_words[0] = guid.Data1;
    // Data2 0xABCD and Data3 0x1234 give 0xABCD1234.
    m_words[1] = (static_cast<UINT32>(guid.Data2) << 16) | guid.Data3;
    m_words[2] = PackBytes(guid.Data4);
    m_words[3] = PackBytes(guid.Data4 + 4);
}

int CRecordId::Compare(const CRecordId& other) const
{
    for (int i = 0; i < 4; ++i)
    {
        // The first differing word, from the most significant down, decides.
        if (m_words[i] != other.m_words[i])
        {
            return m_words[i] < other.m_words[i] ? -1 : 1;
        }
    }
    return 0;
}

int CRecordId::CompareInt(UINT32 nValue) const
{
    // Any bit above word 3 makes the id larger than every 32-bit value.
    if (m_words[0] != 0 || m_words[1] != 0 || m_words[2] != 0)
    {
        return 1;
    }
    if (m_words[3] == nValue)
    {
        return 0;
    }
    return m_words[3] < nValue ? -1 : 1;
}

void CRecordId::Add(const CRecordId& other)
{
    ULONGLONG carry = 0;
    for (int i = 3; i >= 0; --i)
    {
        // Summed in 64 bits to keep the carry: 0xFFFFFFFF + 1 stores 0 and carries 1 into the next
        // word. Each word is read before it is overwritten, so adding an id to itself works.
        ULONGLONG sum = static_cast<ULONGLONG>(m_words[i]) + other.m_words[i] + carry;
        m_words[i] = static_cast<UINT32>(sum);
        carry = sum >> 32;
    }
}

void CRecordId::Increment()
{
    Add(CRecordId(1u));
}

void CRecordId::CopyTo(BYTE* pDest) const
{
    for (int i = 0; i < 4; ++i)
    {
        for (int b = 0; b < 4; ++b)
        {
            // Lowest byte first: 0x12345678 is written as 78 56 34 12, whatever the byte order of
            // the machine.
            pDest[4 * i + b] = static_cast<BYTE>(m_words[i] >> (8 * b));
        }
    }
}

void CRecordId::LoadFrom(const BYTE* pSource)
{
    for (int i = 0; i < 4; ++i)
    {
        const BYTE* p = pSource + 4 * i;
        m_words[i] = static_cast<UINT32>(p[0]) | (static_cast<UINT32>(p[1]) << 8) |
                     (static_cast<UINT32>(p[2]) << 16) | (static_cast<UINT32>(p[3]) << 24);
    }
}

void CRecordId::Serialize(CArchive& ar)
{
    BYTE bytes[kByteSize];
    if (ar.IsLoading())
    {
        if (ar.Read(bytes, kByteSize) != kByteSize)
        {
            // Thrown before LoadFrom, so a short read leaves the id as it was.
            AfxThrowArchiveException(CArchiveException::endOfFile);
        }
        LoadFrom(bytes);
    }
    else
    {
        CopyTo(bytes);
        ar.Write(bytes, kByteSize);
    }
}

CString& CRecordId::ToString(CString& strOut) const
{
    // The zero padding keeps the text at the 32 characters that FromString demands.
    strOut.Format(L"%08X%08X%08X%08X", m_words[0], m_words[1], m_words[2], m_words[3]);
    return strOut;
}

void CRecordId::FromString(const CString& strText)
{
    if (strText.GetLength() != kTextLength)
    {
        *this = CRecordId();
        return;
    }
    LPCWSTR psz = strText.GetString();
    for (int i = 0; i < 4; ++i)
    {
        const wchar_t* group = psz + 8 * i;
        if (HexDigitValue(group[0]) < 0)
        {
            continue;
        }
        UINT32 value = 0;
        // Stops at the first other character without scaling the result: "12G45678" gives 0x12,
        // not 0x12000000.
        for (int k = 0; k < 8 && HexDigitValue(group[k]) >= 0; ++k)
        {
            value = (value << 4) | static_cast<UINT32>(HexDigitValue(group[k]));
        }
        m_words[i] = value;
    }
}
