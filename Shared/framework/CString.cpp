/*
 * Implements an owning string for 8-bit and 16-bit characters, held as one pointer to terminated
 * text with a length and capacity header just before it. Edits that add text call Reserve for
 * room, write the characters, then call SetLength to record the length and place the terminator,
 * and that order matters. Strings that own no heap block share one static block of capacity 0,
 * which Free does not release and SetLength does not write to. Operations that rebuild the text do
 * so in a temporary and move it in, so the old text stays readable until the new one is complete.
 * Calls that differ by character width go through Traits.
 */
#include "CString.h"

#include "CException.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <cctype>
#include <new>

namespace
{
// Character-width specific primitives.
template <typename T> struct Traits;

template <> struct Traits<wchar_t>
{
    static int Length(const wchar_t* p) { return static_cast<int>(wcslen(p)); }
    // Gives the length of the formatted text without its terminator, or a negative value on
    // failure; AppendFormatV sizes its buffer from this.
    static int FormatCount(const wchar_t* f, va_list a) { return _vscwprintf(f, a); }
    static int FormatInto(wchar_t* b, size_t n, const wchar_t* f, va_list a) { return _vsnwprintf(b, n, f, a); }
    static int CompareNoCase(const wchar_t* a, const wchar_t* b) { return _wcsicmp(a, b); }
    static int Collate(const wchar_t* a, const wchar_t* b) { return wcscoll(a, b); }
    static int CollateNoCase(const wchar_t* a, const wchar_t* b) { return _wcsicoll(a, b); }
    static bool IsSpace(wchar_t c) { return iswspace(c) != 0; }
    // Works in place on a count of characters, not up to a zero, so the stored length needs no
    // update afterwards.
    static void Upper(wchar_t* p, int n) { CharUpperBuffW(p, static_cast<DWORD>(n)); }
    static void Lower(wchar_t* p, int n) { CharLowerBuffW(p, static_cast<DWORD>(n)); }
    // Other width -> this width, through the ANSI code page.
    static int Convert(const char* src, int n, wchar_t* dst, int cap)
    {
        // With cap 0 the API writes nothing and returns the number of characters needed, which is
        // the first pass in AssignOther. Since n is an explicit count, no terminator is added to
        // the output; SetLength supplies it.
        return MultiByteToWideChar(CP_ACP, 0, src, n, dst, cap);
    }
};

template <> struct Traits<char>
{
    static int Length(const char* p) { return static_cast<int>(strlen(p)); }
    static int FormatCount(const char* f, va_list a) { return _vscprintf(f, a); }
    static int FormatInto(char* b, size_t n, const char* f, va_list a) { return _vsnprintf(b, n, f, a); }
    static int CompareNoCase(const char* a, const char* b) { return _stricmp(a, b); }
    static int Collate(const char* a, const char* b) { return strcoll(a, b); }
    static int CollateNoCase(const char* a, const char* b) { return _stricoll(a, b); }
    // isspace accepts only unsigned char values and EOF. Where char is signed, a byte such as 0xE9
    // would arrive negative without the cast.
    static bool IsSpace(char c) { return isspace(static_cast<unsigned char>(c)) != 0; }
    static void Upper(char* p, int n) { CharUpperBuffA(p, static_cast<DWORD>(n)); }
    static void Lower(char* p, int n) { CharLowerBuffA(p, static_cast<DWORD>(n)); }
    static int Convert(const wchar_t* src, int n, char* dst, int cap)
    {
        // The null arguments select the system default character for text the code page cannot
        // represent, so this direction can lose characters.
        return WideCharToMultiByte(CP_ACP, 0, src, n, dst, cap, nullptr, nullptr);
    }
};

// The loop ends on the set's own terminator before comparing it, so a zero character is never
// reported as a member.
template <typename T> bool Contains(const T* set, T c)
{
    for (; *set != 0; ++set)
    {
        if (*set == c)
        {
            return true;
        }
    }
    return false;
}

// Shared terminator of every empty string that owns no block.
struct EmptyBlock
{
    // The two counts must stay in the same order and size as CStringT::Header, because GetHeader
    // steps back from data and reads them through that type. A capacity of 0 is what marks this
    // block: Reserve allocates only when more than the present capacity is asked for, so a heap
    // block has at least 1.
    int nLength = 0;
    int nAlloc = 0;
    // Wide zeros read as an empty string for either character width, so both instantiations can
    // point here.
    wchar_t data[2] = {0, 0};
};
EmptyBlock g_emptyBlock;
} // namespace

template <typename T> typename CStringT<T>::Header* CStringT<T>::GetHeader() const noexcept
{
    // The header lies directly before the characters, so stepping back one Header from the text
    // pointer reaches it.
    return reinterpret_cast<Header*>(m_pszData) - 1;
}

template <typename T> void CStringT<T>::Free() noexcept
{
    // The shared block is static and must not reach std::free. Resetting the pointer afterwards
    // keeps the string usable and makes a second Free harmless.
    if (m_pszData != reinterpret_cast<PXSTR>(g_emptyBlock.data))
    {
        std::free(GetHeader());
        m_pszData = reinterpret_cast<PXSTR>(g_emptyBlock.data);
    }
}

template <typename T> CStringT<T>::CStringT() noexcept : m_pszData(reinterpret_cast<PXSTR>(g_emptyBlock.data))
{
}

template <typename T> CStringT<T>::CStringT(const CStringT& src) : CStringT()
{
    // The delegated default constructor has already pointed m_pszData at the shared block, so
    // Reserve finds a valid header to read. It also means the destructor runs if the copy throws.
    SetString(src.m_pszData, src.GetLength());
}

template <typename T> CStringT<T>::CStringT(CStringT&& src) noexcept : m_pszData(src.m_pszData)
{
    // The source becomes a valid empty string, so its destructor does not free the block that now
    // belongs to this one.
    src.m_pszData = reinterpret_cast<PXSTR>(g_emptyBlock.data);
}

template <typename T> CStringT<T>::CStringT(PCXSTR psz) : CStringT()
{
    SetString(psz);
}

template <typename T> CStringT<T>::CStringT(PCXSTR pch, int nLength) : CStringT()
{
    SetString(pch, nLength);
}

template <typename T> CStringT<T>::CStringT(XCHAR ch, int nRepeat) : CStringT()
{
    // A zero or negative repeat count leaves the string empty.
    if (nRepeat > 0)
    {
        PXSTR p = Reserve(nRepeat, false);
        for (int i = 0; i < nRepeat; ++i)
        {
            p[i] = ch;
        }
        SetLength(nRepeat);
    }
}

template <typename T> CStringT<T>::CStringT(PCYSTR psz) : CStringT()
{
    if (psz != nullptr)
    {
        AssignOther(psz, CStringT<YCHAR>::StringLength(psz));
    }
}

template <typename T> CStringT<T>::CStringT(PCYSTR pch, int nLength) : CStringT()
{
    AssignOther(pch, nLength);
}

template <typename T> CStringT<T>::CStringT(const CStringT<YCHAR>& src) : CStringT()
{
    AssignOther(src.GetString(), src.GetLength());
}

template <typename T> CStringT<T>::~CStringT()
{
    Free();
}

template <typename T> void CStringT<T>::AssignOther(PCYSTR pch, int nLength)
{
    if (pch == nullptr || nLength <= 0)
    {
        Empty();
        return;
    }
    // First pass measures, second pass fills. The count can differ from nLength, since one
    // character may take several bytes in a multibyte code page. A failed conversion returns 0 and
    // leaves an empty string.
    int n = Traits<T>::Convert(pch, nLength, nullptr, 0);
    PXSTR p = Reserve(n, false);
    Traits<T>::Convert(pch, nLength, p, n);
    SetLength(n);
}

template <typename T> CStringT<T>& CStringT<T>::operator=(const CStringT& src)
{
    if (this != &src)
    {
        SetString(src.m_pszData, src.GetLength());
    }
    return *this;
}

template <typename T> CStringT<T>& CStringT<T>::operator=(CStringT&& src) noexcept
{
    // Without this test, a self-move would free the block and then keep using the shared empty
    // one, losing the text.
    if (this != &src)
    {
        Free();
        m_pszData = src.m_pszData;
        src.m_pszData = reinterpret_cast<PXSTR>(g_emptyBlock.data);
    }
    return *this;
}

template <typename T> CStringT<T>& CStringT<T>::operator=(PCXSTR psz)
{
    SetString(psz);
    return *this;
}

template <typename T> CStringT<T>& CStringT<T>::operator=(PCYSTR psz)
{
    // Converting into a temporary first keeps the present text intact if the allocation throws.
    CStringT tmp(psz);
    *this = static_cast<CStringT&&>(tmp);
    return *this;
}

template <typename T> CStringT<T>& CStringT<T>::operator=(XCHAR ch)
{
    SetString(&ch, 1);
    return *this;
}

template <typename T> CStringT<T>& CStringT<T>::operator=(const CStringT<YCHAR>& src)
{
    CStringT tmp(src);
    *this = static_cast<CStringT&&>(tmp);
    return *this;
}

template <typename T> CStringT<T>& CStringT<T>::operator+=(const CStringT& str)
{
    Append(str);
    return *this;
}

template <typename T> CStringT<T>& CStringT<T>::operator+=(PCXSTR psz)
{
    Append(psz);
    return *this;
}

template <typename T> CStringT<T>& CStringT<T>::operator+=(XCHAR ch)
{
    AppendChar(ch);
    return *this;
}

template <typename T> int CStringT<T>::GetLength() const noexcept
{
    return GetHeader()->nLength;
}

template <typename T> int CStringT<T>::GetAllocLength() const noexcept
{
    return GetHeader()->nAlloc;
}

template <typename T> bool CStringT<T>::IsEmpty() const noexcept
{
    return GetLength() == 0;
}

template <typename T> void CStringT<T>::Empty() noexcept
{
    // Gives the heap block back as well, so the capacity drops to 0 and the next write allocates
    // again.
    Free();
}

template <typename T> int CStringT<T>::StringLength(PCXSTR psz) noexcept
{
    return psz == nullptr ? 0 : Traits<T>::Length(psz);
}

// Makes room for nLength characters plus terminator; keep copies the present text.
template <typename T> typename CStringT<T>::PXSTR CStringT<T>::Reserve(int nLength, bool keep)
{
    if (nLength < 0)
    {
        AfxThrowInvalidArgException();
    }
    Header* h = GetHeader();
    // The block is reused when it is big enough, even with keep false. Old text and old length
    // then remain until the caller writes and calls SetLength.
    if (nLength <= h->nAlloc)
    {
        return m_pszData;
    }
    int nAlloc = nLength;
    // With capacity 100, a request for 101 gets 150 and a request for 400 gets exactly 400.
    // Without keep, the size is exact.
    if (keep && h->nAlloc != 0)
    {
        // Grow geometrically so that repeated appends stay linear.
        int grown = h->nAlloc + h->nAlloc / 2;
        if (grown > nAlloc)
        {
            nAlloc = grown;
        }
    }
    // The extra 1 is the terminator, which nAlloc does not count.
    size_t bytes = sizeof(Header) + (static_cast<size_t>(nAlloc) + 1) * sizeof(T);
    Header* nh = static_cast<Header*>(std::malloc(bytes));
    if (nh == nullptr)
    {
        // Nothing in this string has changed yet, so the caller still has its old text after the
        // exception.
        AfxThrowMemoryException();
    }
    nh->nAlloc = nAlloc;
    nh->nLength = 0;
    PXSTR p = reinterpret_cast<PXSTR>(nh + 1);
    p[0] = 0;
    if (keep)
    {
        // Copies by stored length plus terminator, so zeros inside the text survive a
        // reallocation.
        std::memcpy(p, m_pszData, (static_cast<size_t>(h->nLength) + 1) * sizeof(T));
        nh->nLength = h->nLength;
    }
    // The old block may go only after the copy above; h dangles from here on and must not be used.
    Free();
    m_pszData = p;
    return p;
}

template <typename T> void CStringT<T>::SetLength(int nLength) noexcept
{
    Header* h = GetHeader();
    // The shared block is seen by many strings and must stay all zero. Returning here lets callers
    // such as TrimRight run on an empty string without a test of their own.
    if (h->nAlloc == 0)
    {
        return;
    }
    // The caller must have reserved at least nLength characters; this is not checked here.
    h->nLength = nLength;
    m_pszData[nLength] = 0;
}

template <typename T> void CStringT<T>::SetString(PCXSTR psz)
{
    SetString(psz, StringLength(psz));
}

template <typename T> void CStringT<T>::SetString(PCXSTR pch, int nLength)
{
    // A null pointer or a count below 1 means empty text, not an error.
    if (pch == nullptr || nLength <= 0)
    {
        Empty();
        return;
    }
    // The source may lie inside this string's own block.
    if (pch >= m_pszData && pch <= m_pszData + GetLength())
    {
        // With keep false, Reserve could free the block pch points into before the copy. For
        // example, s.SetString(s.GetString() + 2, 3) is copied out first and then moved in.
        CStringT tmp(pch, nLength);
        *this = static_cast<CStringT&&>(tmp);
        return;
    }
    PXSTR p = Reserve(nLength, false);
    std::memcpy(p, pch, static_cast<size_t>(nLength) * sizeof(T));
    SetLength(nLength);
}

template <typename T> void CStringT<T>::Append(PCXSTR psz)
{
    Append(psz, StringLength(psz));
}

template <typename T> void CStringT<T>::Append(const CStringT& str)
{
    Append(str.m_pszData, str.GetLength());
}

template <typename T> void CStringT<T>::Append(PCXSTR pch, int nLength)
{
    if (pch == nullptr || nLength <= 0)
    {
        return;
    }
    // Taken before Reserve because it is both the write offset and part of the new length.
    int nOld = GetLength();
    if (pch >= m_pszData && pch <= m_pszData + nOld)
    {
        // Appending a string to itself lands here: growing could free the source. The copy lies
        // outside this block, so the nested call takes the normal path.
        CStringT tmp(pch, nLength);
        Append(tmp.m_pszData, nLength);
        return;
    }
    PXSTR p = Reserve(nOld + nLength, true);
    std::memcpy(p + nOld, pch, static_cast<size_t>(nLength) * sizeof(T));
    SetLength(nOld + nLength);
}

template <typename T> void CStringT<T>::AppendChar(XCHAR ch)
{
    int nOld = GetLength();
    // Growth by half the capacity in Reserve keeps a loop of single appends from reallocating each
    // time.
    PXSTR p = Reserve(nOld + 1, true);
    p[nOld] = ch;
    SetLength(nOld + 1);
}

template <typename T> typename CStringT<T>::XCHAR CStringT<T>::GetAt(int iChar) const
{
    if (iChar < 0 || iChar > GetLength())
    {
        AfxThrowInvalidArgException();
    }
    return m_pszData[iChar];
}

template <typename T> typename CStringT<T>::XCHAR CStringT<T>::operator[](int iChar) const
{
    return GetAt(iChar);
}

template <typename T> void CStringT<T>::SetAt(int iChar, XCHAR ch)
{
    // Unlike GetAt, index == length is refused, since writing there would overwrite the
    // terminator.
    if (iChar < 0 || iChar >= GetLength())
    {
        AfxThrowInvalidArgException();
    }
    m_pszData[iChar] = ch;
}

template <typename T> int CStringT<T>::Compare(PCXSTR psz) const
{
    if (psz == nullptr)
    {
        AfxThrowInvalidArgException();
    }
    for (PCXSTR a = m_pszData;; ++a, ++psz)
    {
        using U = typename std::make_unsigned<T>::type;
        // Comparing as unsigned puts byte 0xE9 (233) after 'z' (122); as a signed char it would be
        // -23 and sort before it.
        U ca = static_cast<U>(*a);
        U cb = static_cast<U>(*psz);
        if (ca != cb)
        {
            return ca < cb ? -1 : 1;
        }
        // Both characters are equal here, so a zero means both strings ended together. A shorter
        // string has already returned above, because its zero is less than any other character.
        if (ca == 0)
        {
            return 0;
        }
    }
}

template <typename T> int CStringT<T>::CompareNoCase(PCXSTR psz) const
{
    if (psz == nullptr)
    {
        AfxThrowInvalidArgException();
    }
    return Traits<T>::CompareNoCase(m_pszData, psz);
}

template <typename T> int CStringT<T>::Collate(PCXSTR psz) const
{
    // Null counts as an empty string here, while Compare and CompareNoCase raise an invalid
    // argument error for it.
    return Traits<T>::Collate(m_pszData, psz == nullptr ? CStringT().m_pszData : psz);
}

template <typename T> int CStringT<T>::CollateNoCase(PCXSTR psz) const
{
    return Traits<T>::CollateNoCase(m_pszData, psz == nullptr ? CStringT().m_pszData : psz);
}

template <typename T> CStringT<T> CStringT<T>::Mid(int iFirst) const
{
    return Mid(iFirst, GetLength() - iFirst);
}

template <typename T> CStringT<T> CStringT<T>::Mid(int iFirst, int nCount) const
{
    int nLength = GetLength();
    // Out-of-range arguments are clamped, not rejected. On "abcdef", Mid(4, 10) cuts the count to
    // 2 and gives "ef"; Mid(9, 1) gives an empty string.
    if (iFirst < 0)
    {
        iFirst = 0;
    }
    if (nCount < 0)
    {
        nCount = 0;
    }
    if (iFirst > nLength)
    {
        return CStringT();
    }
    if (nCount > nLength - iFirst)
    {
        nCount = nLength - iFirst;
    }
    return CStringT(m_pszData + iFirst, nCount);
}

template <typename T> CStringT<T> CStringT<T>::Left(int nCount) const
{
    return Mid(0, nCount);
}

template <typename T> CStringT<T> CStringT<T>::Right(int nCount) const
{
    int nLength = GetLength();
    if (nCount < 0)
    {
        nCount = 0;
    }
    if (nCount > nLength)
    {
        nCount = nLength;
    }
    return CStringT(m_pszData + nLength - nCount, nCount);
}

template <typename T> CStringT<T> CStringT<T>::SpanIncluding(PCXSTR pszCharSet) const
{
    int n = 0;
    // The test for zero ends the scan at the terminator, so no length is needed.
    while (m_pszData[n] != 0 && Contains(pszCharSet, m_pszData[n]))
    {
        ++n;
    }
    return Left(n);
}

template <typename T> CStringT<T> CStringT<T>::SpanExcluding(PCXSTR pszCharSet) const
{
    int n = 0;
    while (m_pszData[n] != 0 && !Contains(pszCharSet, m_pszData[n]))
    {
        ++n;
    }
    return Left(n);
}

// Returns the next token and moves iStart past the delimiter that ended it; iStart becomes -1 when
// nothing is left. Callers start at 0 and stop on -1. With "a,,b" and ",", the calls give "a"
// (iStart 2), "b" (iStart 5), then an empty string and -1.
template <typename T> CStringT<T> CStringT<T>::Tokenize(PCXSTR pszTokens, int& iStart) const
{
    int nLength = GetLength();
    if (iStart < 0 || iStart > nLength)
    {
        iStart = -1;
        return CStringT();
    }
    // Without delimiters the whole rest is one token. iStart then equals the length, so the next
    // call reports the end.
    if (pszTokens == nullptr || *pszTokens == 0)
    {
        if (iStart < nLength)
        {
            int from = iStart;
            iStart = nLength;
            return Mid(from);
        }
        iStart = -1;
        return CStringT();
    }
    int i = iStart;
    // Runs of delimiters are skipped, so no empty token comes from between them.
    while (i < nLength && Contains(pszTokens, m_pszData[i]))
    {
        ++i;
    }
    if (i >= nLength)
    {
        iStart = -1;
        return CStringT();
    }
    int from = i;
    while (i < nLength && !Contains(pszTokens, m_pszData[i]))
    {
        ++i;
    }
    // After the last token this can be length + 1, which the range test at the top turns into -1
    // on the next call.
    iStart = i + 1;
    return CStringT(m_pszData + from, i - from);
}

template <typename T> int CStringT<T>::Find(XCHAR ch, int iStart) const noexcept
{
    int nLength = GetLength();
    if (iStart < 0 || iStart >= nLength)
    {
        return -1;
    }
    for (int i = iStart; i < nLength; ++i)
    {
        if (m_pszData[i] == ch)
        {
            return i;
        }
    }
    return -1;
}

template <typename T> int CStringT<T>::Find(PCXSTR pszSub, int iStart) const noexcept
{
    int nLength = GetLength();
    // iStart == length is allowed here, unlike in the character search, so an empty pszSub can
    // match at the very end.
    if (pszSub == nullptr || iStart < 0 || iStart > nLength)
    {
        return -1;
    }
    int nSub = StringLength(pszSub);
    // The bound keeps memcmp inside the text: with length 5 and a substring of 2, the last
    // position tried is 3. An empty substring matches at iStart at once.
    for (int i = iStart; i + nSub <= nLength; ++i)
    {
        if (std::memcmp(m_pszData + i, pszSub, static_cast<size_t>(nSub) * sizeof(T)) == 0)
        {
            return i;
        }
    }
    return -1;
}

template <typename T> int CStringT<T>::ReverseFind(XCHAR ch) const noexcept
{
    for (int i = GetLength() - 1; i >= 0; --i)
    {
        if (m_pszData[i] == ch)
        {
            return i;
        }
    }
    return -1;
}

template <typename T> int CStringT<T>::FindOneOf(PCXSTR pszCharSet) const noexcept
{
    if (pszCharSet == nullptr)
    {
        return -1;
    }
    // Stops at the first zero, while Find and ReverseFind go by the stored length.
    for (int i = 0; m_pszData[i] != 0; ++i)
    {
        if (Contains(pszCharSet, m_pszData[i]))
        {
            return i;
        }
    }
    return -1;
}

template <typename T> CStringT<T>& CStringT<T>::MakeUpper()
{
    if (!IsEmpty())
    {
        Traits<T>::Upper(m_pszData, GetLength());
    }
    return *this;
}

template <typename T> CStringT<T>& CStringT<T>::MakeLower()
{
    if (!IsEmpty())
    {
        Traits<T>::Lower(m_pszData, GetLength());
    }
    return *this;
}

template <typename T> CStringT<T>& CStringT<T>::MakeReverse()
{
    // The indexes meet in the middle; for an empty string j starts at -1 and nothing is swapped.
    for (int i = 0, j = GetLength() - 1; i < j; ++i, --j)
    {
        XCHAR c = m_pszData[i];
        m_pszData[i] = m_pszData[j];
        m_pszData[j] = c;
    }
    return *this;
}

template <typename T> int CStringT<T>::Replace(XCHAR chOld, XCHAR chNew)
{
    int n = 0;
    if (chOld == chNew)
    {
        return 0;
    }
    for (int i = 0; i < GetLength(); ++i)
    {
        if (m_pszData[i] == chOld)
        {
            m_pszData[i] = chNew;
            ++n;
        }
    }
    return n;
}

template <typename T> int CStringT<T>::Replace(PCXSTR pszOld, PCXSTR pszNew)
{
    int nOld = StringLength(pszOld);
    // An empty search text would match at every position without moving from forward, so the loop
    // below would not end.
    if (nOld == 0)
    {
        return 0;
    }
    int nNew = StringLength(pszNew);
    CStringT result;
    int count = 0;
    int from = 0;
    // Matches are taken left to right without overlap, and inserted text is not searched again:
    // replacing "aa" with "b" in "aaa" gives "ba" and returns 1. A null pszNew deletes the
    // matches.
    for (int i = Find(pszOld, 0); i >= 0; i = Find(pszOld, from))
    {
        result.Append(m_pszData + from, i - from);
        result.Append(pszNew, nNew);
        from = i + nOld;
        ++count;
    }
    // With no match the string keeps its block, and pointers into it stay valid.
    if (count > 0)
    {
        result.Append(m_pszData + from, GetLength() - from);
        *this = static_cast<CStringT&&>(result);
    }
    return count;
}

template <typename T> int CStringT<T>::Remove(XCHAR chRemove)
{
    int nLength = GetLength();
    int j = 0;
    for (int i = 0; i < nLength; ++i)
    {
        if (m_pszData[i] != chRemove)
        {
            // j never passes i, so compacting in place overwrites only characters already read.
            // Removing 'a' from "banana" leaves "bnn" and returns 3.
            m_pszData[j++] = m_pszData[i];
        }
    }
    SetLength(j);
    return nLength - j;
}

template <typename T> int CStringT<T>::Insert(int iIndex, XCHAR ch)
{
    // The temporary lives until the call returns. A zero ch inserts nothing, because the other
    // overload measures the text up to its first zero.
    return Insert(iIndex, CStringT(ch, 1).m_pszData);
}

template <typename T> int CStringT<T>::Insert(int iIndex, PCXSTR psz)
{
    int nLength = GetLength();
    if (iIndex < 0)
    {
        iIndex = 0;
    }
    if (iIndex > nLength)
    {
        iIndex = nLength;
    }
    int nInsert = StringLength(psz);
    if (nInsert > 0)
    {
        // Building a separate result allows psz to point into this string, which is still intact
        // while the three pieces are joined.
        CStringT result(m_pszData, iIndex);
        result.Append(psz, nInsert);
        result.Append(m_pszData + iIndex, nLength - iIndex);
        *this = static_cast<CStringT&&>(result);
    }
    return GetLength();
}

template <typename T> int CStringT<T>::Delete(int iIndex, int nCount)
{
    int nLength = GetLength();
    if (iIndex < 0)
    {
        iIndex = 0;
    }
    // With length 6, Delete(4, 5) is cut to 2. An index past the end makes the count negative, so
    // nothing is removed.
    if (nCount > nLength - iIndex)
    {
        nCount = nLength - iIndex;
    }
    if (nCount > 0)
    {
        // The ranges may overlap, hence memmove. Delete(1, 2) on "abcdef" moves "def" to index 1,
        // and SetLength(4) then ends it as "adef".
        std::memmove(m_pszData + iIndex, m_pszData + iIndex + nCount,
                     static_cast<size_t>(nLength - iIndex - nCount) * sizeof(T));
        SetLength(nLength - nCount);
    }
    return GetLength();
}

template <typename T> void CStringT<T>::Truncate(int nNewLength)
{
    if (nNewLength < 0 || nNewLength > GetLength())
    {
        AfxThrowInvalidArgException();
    }
    // Cutting to 0 releases the block, while other lengths keep the capacity.
    if (nNewLength == 0)
    {
        Empty();
        return;
    }
    SetLength(nNewLength);
}

template <typename T> CStringT<T>& CStringT<T>::Trim()
{
    // Trimming the right end first leaves fewer characters for TrimLeft to move.
    return TrimRight().TrimLeft();
}

template <typename T> CStringT<T>& CStringT<T>::Trim(XCHAR chTarget)
{
    return TrimRight(chTarget).TrimLeft(chTarget);
}

template <typename T> CStringT<T>& CStringT<T>::Trim(PCXSTR pszTargets)
{
    return TrimRight(pszTargets).TrimLeft(pszTargets);
}

template <typename T> CStringT<T>& CStringT<T>::TrimLeft()
{
    int i = 0;
    while (m_pszData[i] != 0 && Traits<T>::IsSpace(m_pszData[i]))
    {
        ++i;
    }
    // Counting first and deleting once moves the remaining text a single time; with i == 0 Delete
    // does nothing.
    return Delete(0, i), *this;
}

template <typename T> CStringT<T>& CStringT<T>::TrimLeft(XCHAR chTarget)
{
    int i = 0;
    while (m_pszData[i] != 0 && m_pszData[i] == chTarget)
    {
        ++i;
    }
    return Delete(0, i), *this;
}

template <typename T> CStringT<T>& CStringT<T>::TrimLeft(PCXSTR pszTargets)
{
    if (pszTargets == nullptr || *pszTargets == 0)
    {
        return *this;
    }
    int i = 0;
    while (m_pszData[i] != 0 && Contains(pszTargets, m_pszData[i]))
    {
        ++i;
    }
    return Delete(0, i), *this;
}

template <typename T> CStringT<T>& CStringT<T>::TrimRight()
{
    int n = GetLength();
    while (n > 0 && Traits<T>::IsSpace(m_pszData[n - 1]))
    {
        --n;
    }
    SetLength(n);
    return *this;
}

template <typename T> CStringT<T>& CStringT<T>::TrimRight(XCHAR chTarget)
{
    int n = GetLength();
    while (n > 0 && m_pszData[n - 1] == chTarget)
    {
        --n;
    }
    SetLength(n);
    return *this;
}

template <typename T> CStringT<T>& CStringT<T>::TrimRight(PCXSTR pszTargets)
{
    if (pszTargets == nullptr || *pszTargets == 0)
    {
        return *this;
    }
    int n = GetLength();
    while (n > 0 && Contains(pszTargets, m_pszData[n - 1]))
    {
        --n;
    }
    SetLength(n);
    return *this;
}

template <typename T> void CStringT<T>::Format(PCXSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

template <typename T> void CStringT<T>::FormatV(PCXSTR pszFormat, va_list args)
{
    // The old text is dropped before the format is checked, so it is gone even when AppendFormatV
    // throws.
    Empty();
    AppendFormatV(pszFormat, args);
}

template <typename T> void CStringT<T>::AppendFormat(PCXSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    AppendFormatV(pszFormat, args);
    va_end(args);
}

template <typename T> void CStringT<T>::AppendFormatV(PCXSTR pszFormat, va_list args)
{
    if (pszFormat == nullptr)
    {
        AfxThrowInvalidArgException();
    }
    va_list count;
    // Walking a va_list uses it up, and the arguments are read twice, once to measure and once to
    // write. Each pass therefore gets its own copy.
    va_copy(count, args);
    int n = Traits<T>::FormatCount(pszFormat, count);
    va_end(count);
    if (n < 0)
    {
        AfxThrowInvalidArgException();
    }
    int nOld = GetLength();
    PXSTR p = Reserve(nOld + n, true);
    va_list fill;
    va_copy(fill, args);
    // The size includes the terminator, which fits because Reserve adds one character beyond the
    // requested capacity.
    Traits<T>::FormatInto(p + nOld, static_cast<size_t>(n) + 1, pszFormat, fill);
    va_end(fill);
    SetLength(nOld + n);
}

template <typename T> typename CStringT<T>::PXSTR CStringT<T>::GetBuffer()
{
    return GetBuffer(GetLength());
}

template <typename T> typename CStringT<T>::PXSTR CStringT<T>::GetBuffer(int nMinBufferLength)
{
    int nLength = GetLength();
    // A request below the current length is raised to it, so the existing text is not cut.
    PXSTR p = Reserve(nMinBufferLength > nLength ? nMinBufferLength : nLength, true);
    if (GetHeader()->nAlloc == 0)
    {
        // A zero-length request still needs a writable terminator.
        p = Reserve(1, true);
    }
    return p;
}

template <typename T> typename CStringT<T>::PXSTR CStringT<T>::GetBufferSetLength(int nLength)
{
    PXSTR p = GetBuffer(nLength);
    SetLength(nLength);
    return p;
}

template <typename T> void CStringT<T>::ReleaseBuffer(int nNewLength)
{
    Header* h = GetHeader();
    // The shared block has no room to hold a new length, so the call is ignored whatever
    // nNewLength is.
    if (h->nAlloc == 0)
    {
        return;
    }
    if (nNewLength < 0)
    {
        int n = 0;
        // The scan is bounded by the capacity, in case the caller filled the buffer without a
        // terminator.
        while (n < h->nAlloc && m_pszData[n] != 0)
        {
            ++n;
        }
        nNewLength = n;
    }
    if (nNewLength > h->nAlloc)
    {
        AfxThrowInvalidArgException();
    }
    SetLength(nNewLength);
}

template <typename T> void CStringT<T>::ReleaseBufferSetLength(int nNewLength)
{
    if (nNewLength < 0)
    {
        AfxThrowInvalidArgException();
    }
    ReleaseBuffer(nNewLength);
}

template <typename T> void CStringT<T>::Preallocate(int nLength)
{
    Reserve(nLength, true);
}

template <typename T> void CStringT<T>::FreeExtra()
{
    if (GetLength() < GetAllocLength())
    {
        // The copy is allocated at exactly the current length. For an empty string it owns no
        // block, so the whole allocation is released.
        CStringT tmp(m_pszData, GetLength());
        *this = static_cast<CStringT&&>(tmp);
    }
}

// The member bodies are visible only here, so these two lines generate the code that users of
// either width link against.
template class CStringT<wchar_t>;
template class CStringT<char>;
