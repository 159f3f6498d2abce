/*
 * Declares the string template for both character widths, with the free operators that join and
 * compare strings. The operators hold no logic of their own: joining goes through Append or
 * AppendChar, and comparing goes through Compare. Code that writes characters directly calls
 * GetBuffer, fills the memory, then calls ReleaseBuffer so that the stored length matches the text
 * again. Members are compiled once for wchar_t and char, while the operators are instantiated
 * wherever they are used.
 */
#pragma once

#include <windows.h>

#include <cstdarg>
#include <cstddef>
#include <type_traits>

// Text strings of the class library: CString holds UTF-16, CStringA 8-bit text.
// The object is one pointer into a heap block that carries length and capacity
// in front of the characters, so strings are bitwise relocatable and may be
// sorted or moved in place. Each string owns its block (no sharing).
template <typename T> class CStringT
{
public:
    using XCHAR = T;
    using PXSTR = T*;
    using PCXSTR = const T*;
    // The other character width, converted through the ANSI code page.
    using YCHAR = typename std::conditional<sizeof(T) == 1, wchar_t, char>::type;
    using PCYSTR = const YCHAR*;

    CStringT() noexcept;
    CStringT(const CStringT& src);
    CStringT(CStringT&& src) noexcept;
    // A null psz gives an empty string.
    CStringT(PCXSTR psz);
    CStringT(PCXSTR pch, int nLength);
    CStringT(XCHAR ch, int nRepeat = 1);
    // Explicit because the result depends on the ANSI code page, so text of the other width is not
    // converted silently in a function call.
    explicit CStringT(PCYSTR psz);
    CStringT(PCYSTR pch, int nLength);
    explicit CStringT(const CStringT<YCHAR>& src);
    ~CStringT();

    CStringT& operator=(const CStringT& src);
    CStringT& operator=(CStringT&& src) noexcept;
    CStringT& operator=(PCXSTR psz);
    CStringT& operator=(PCYSTR psz);
    // Makes a string of length 1, even when ch is zero.
    CStringT& operator=(XCHAR ch);
    CStringT& operator=(const CStringT<YCHAR>& src);

    CStringT& operator+=(const CStringT& str);
    CStringT& operator+=(PCXSTR psz);
    CStringT& operator+=(XCHAR ch);

    int GetLength() const noexcept;
    int GetAllocLength() const noexcept;
    bool IsEmpty() const noexcept;
    void Empty() noexcept;

    // Index 0..length-1 gives the character, index == length gives 0; anything
    // else throws CInvalidArgException.
    XCHAR GetAt(int iChar) const;
    XCHAR operator[](int iChar) const;
    void SetAt(int iChar, XCHAR ch);

    // The pointer is never null, but it is valid only until the string is changed or destroyed,
    // since a change can move the text to another block.
    operator PCXSTR() const noexcept { return m_pszData; }
    PCXSTR GetString() const noexcept { return m_pszData; }

    void SetString(PCXSTR psz);
    void SetString(PCXSTR pch, int nLength);
    void Append(PCXSTR psz);
    void Append(PCXSTR pch, int nLength);
    void Append(const CStringT& str);
    void AppendChar(XCHAR ch);

    // Ordinal comparison by character value, giving -1, 0 or 1; the Collate pair follows the C
    // runtime locale instead.
    int Compare(PCXSTR psz) const;
    int CompareNoCase(PCXSTR psz) const;
    int Collate(PCXSTR psz) const;
    int CollateNoCase(PCXSTR psz) const;

    CStringT Mid(int iFirst) const;
    CStringT Mid(int iFirst, int nCount) const;
    CStringT Left(int nCount) const;
    CStringT Right(int nCount) const;
    CStringT SpanIncluding(PCXSTR pszCharSet) const;
    CStringT SpanExcluding(PCXSTR pszCharSet) const;
    // Keeps its position in iStart alone, so several scans can run over the same string.
    CStringT Tokenize(PCXSTR pszTokens, int& iStart) const;

    int Find(XCHAR ch, int iStart = 0) const noexcept;
    // Both searches return a zero-based index from the start of the string, not from iStart, or -1
    // when nothing is found.
    int Find(PCXSTR pszSub, int iStart = 0) const noexcept;
    int ReverseFind(XCHAR ch) const noexcept;
    int FindOneOf(PCXSTR pszCharSet) const noexcept;

    CStringT& MakeUpper();
    CStringT& MakeLower();
    CStringT& MakeReverse();
    int Replace(XCHAR chOld, XCHAR chNew);
    int Replace(PCXSTR pszOld, PCXSTR pszNew);
    // Remove and both Replace overloads return how many characters or matches were affected;
    // Insert and Delete return the resulting length.
    int Remove(XCHAR chRemove);
    int Insert(int iIndex, XCHAR ch);
    int Insert(int iIndex, PCXSTR psz);
    int Delete(int iIndex, int nCount = 1);
    void Truncate(int nNewLength);

    CStringT& Trim();
    CStringT& Trim(XCHAR chTarget);
    CStringT& Trim(PCXSTR pszTargets);
    CStringT& TrimLeft();
    CStringT& TrimLeft(XCHAR chTarget);
    CStringT& TrimLeft(PCXSTR pszTargets);
    CStringT& TrimRight();
    CStringT& TrimRight(XCHAR chTarget);
    CStringT& TrimRight(PCXSTR pszTargets);

    // Microsoft printf semantics: in CString formats %s is a wide string and
    // %S a narrow one; in CStringA formats the other way round.
    void Format(PCXSTR pszFormat, ...);
    void FormatV(PCXSTR pszFormat, va_list args);
    void AppendFormat(PCXSTR pszFormat, ...);
    void AppendFormatV(PCXSTR pszFormat, va_list args);

    // Writable buffer of at least nMinBufferLength characters plus terminator;
    // ReleaseBuffer(-1) takes the length up to the first zero.
    PXSTR GetBuffer();
    PXSTR GetBuffer(int nMinBufferLength);
    // Sets the length before the caller has filled the buffer, so nLength must not be negative and
    // the caller should write all nLength characters.
    PXSTR GetBufferSetLength(int nLength);
    void ReleaseBuffer(int nNewLength = -1);
    void ReleaseBufferSetLength(int nNewLength);
    // Only ever raises the capacity; FreeExtra is the call that lowers it.
    void Preallocate(int nLength);
    void FreeExtra();

    // Counts up to the first zero and treats null as length 0, which is why null can be appended
    // or assigned as empty text.
    static int StringLength(PCXSTR psz) noexcept;

private:
    struct Header
    {
        int nLength;
        // Capacity in characters without the terminator. It is 0 only for the shared empty block,
        // and SetLength, GetBuffer and ReleaseBuffer rely on that.
        int nAlloc;
    };

    Header* GetHeader() const noexcept;
    // May move the text, so pointers taken earlier must be replaced by the returned one.
    PXSTR Reserve(int nLength, bool keep);
    void SetLength(int nLength) noexcept;
    void Free() noexcept;
    void AssignOther(PCYSTR pch, int nLength);

    // Points at the first character, never at the header, and is never null: a string without a
    // heap block points to the shared empty one.
    PXSTR m_pszData;
};

using CString = CStringT<wchar_t>;
using CStringA = CStringT<char>;
using CStringW = CStringT<wchar_t>;

// Keeps other translation units from instantiating the members themselves; a third character type
// would need its own instantiation.
extern template class CStringT<wchar_t>;
extern template class CStringT<char>;

template <typename T> CStringT<T> operator+(const CStringT<T>& a, const CStringT<T>& b)
{
    CStringT<T> s(a);
    s.Append(b);
    return s;
}

template <typename T> CStringT<T> operator+(const CStringT<T>& a, const T* b)
{
    CStringT<T> s(a);
    s.Append(b);
    return s;
}

template <typename T> CStringT<T> operator+(const T* a, const CStringT<T>& b)
{
    CStringT<T> s(a);
    s.Append(b);
    return s;
}

template <typename T> CStringT<T> operator+(const CStringT<T>& a, T ch)
{
    CStringT<T> s(a);
    s.AppendChar(ch);
    return s;
}

template <typename T> CStringT<T> operator+(T ch, const CStringT<T>& b)
{
    CStringT<T> s(ch, 1);
    s.Append(b);
    return s;
}

// Reuses the block of the temporary on the left, so in a + b + c only the first step copies a and
// the later ones append to that result. The cast is needed because a named parameter is an lvalue
// and would be copied.
template <typename T> CStringT<T> operator+(CStringT<T>&& a, const CStringT<T>& b)
{
    a.Append(b);
    return static_cast<CStringT<T>&&>(a);
}

template <typename T> CStringT<T> operator+(CStringT<T>&& a, const T* b)
{
    a.Append(b);
    return static_cast<CStringT<T>&&>(a);
}

template <typename T> CStringT<T> operator+(CStringT<T>&& a, T ch)
{
    a.AppendChar(ch);
    return static_cast<CStringT<T>&&>(a);
}

template <typename T> bool operator==(const CStringT<T>& a, const CStringT<T>& b)
{
    // Unequal lengths settle the answer without reading the text.
    return a.GetLength() == b.GetLength() && a.Compare(b) == 0;
}
template <typename T> bool operator==(const CStringT<T>& a, const T* b)
{
    // A null b raises the invalid argument error from Compare; it does not count as equal to an
    // empty string.
    return a.Compare(b) == 0;
}
template <typename T> bool operator==(const T* a, const CStringT<T>& b)
{
    return b.Compare(a) == 0;
}
template <typename T> bool operator!=(const CStringT<T>& a, const CStringT<T>& b)
{
    return !(a == b);
}
template <typename T> bool operator!=(const CStringT<T>& a, const T* b)
{
    return a.Compare(b) != 0;
}
template <typename T> bool operator!=(const T* a, const CStringT<T>& b)
{
    return b.Compare(a) != 0;
}
template <typename T> bool operator<(const CStringT<T>& a, const CStringT<T>& b)
{
    return a.Compare(b) < 0;
}
template <typename T> bool operator>(const CStringT<T>& a, const CStringT<T>& b)
{
    return a.Compare(b) > 0;
}
template <typename T> bool operator<=(const CStringT<T>& a, const CStringT<T>& b)
{
    return a.Compare(b) <= 0;
}
template <typename T> bool operator>=(const CStringT<T>& a, const CStringT<T>& b)
{
    return a.Compare(b) >= 0;
}
