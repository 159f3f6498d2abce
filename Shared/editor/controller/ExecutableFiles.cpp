/*
 * Decides from the text of a name or link alone, without touching the disk, whether it names a
 * file type that runs code. A link is trimmed, passed over when it has a web or mail prefix,
 * unescaped and reduced to its last path part. That part then goes through the same type check as
 * a plain file name.
 */
#include "Shared/editor/controller/ExecutableFiles.h"

#include <algorithm>
#include <cwchar>
#include <initializer_list>

namespace
{
// Types without their dot; each is compared with the whole extension, so "js" does not match
// "json".
const wchar_t* const kExecutableTypes[] = {
    L"exe",  L"com",  L"bat",     L"cmd",    L"pif",       L"scr",         L"cpl", L"msi", L"msp", L"mst",
    L"js",   L"jse",  L"vbs",     L"vbe",    L"vb",        L"wsf",         L"wsh", L"ws",  L"wsc", L"sct",
    L"ps1",  L"psm1", L"ps1xml",  L"ps2",    L"psc1",      L"msh",         L"hta", L"jar", L"reg", L"lnk",
    L"url",  L"scf",  L"inf",     L"msc",    L"shb",       L"shs",         L"chm", L"hlp", L"gadget",
    L"application",   L"appref-ms",          L"settingcontent-ms"};

const wchar_t* const kWebPrefixes[] = {L"http:", L"https:", L"mailto:", L"ftp:", L"news:", L"callto:", L"tel:"};

bool StartsWithNoCase(const CString& strText, const wchar_t* pszPrefix)
{
    const size_t nLength = wcslen(pszPrefix);
    return static_cast<size_t>(strText.GetLength()) >= nLength && _wcsnicmp(strText, pszPrefix, nLength) == 0;
}

// Returns -1 for anything but a hex digit. Setting bit 0x20 turns 'A' (0x41) into 'a' (0x61), so
// one range serves both cases.
int HexValue(wchar_t ch)
{
    if (ch >= L'0' && ch <= L'9')
    {
        return ch - L'0';
    }
    if ((ch | 0x20) >= L'a' && (ch | 0x20) <= L'f')
    {
        return (ch | 0x20) - L'a' + 10;
    }
    return -1;
}

// %XX escapes of a link as the shell reads them (ASCII only is enough for
// a type's dot and letters).
CString Unescaped(const CString& strLink)
{
    CString strText;
    for (int i = 0; i < strLink.GetLength(); ++i)
    {
        // "%2E" becomes 2 * 16 + 14 = 46, the dot. A '%' without two hex digits after it stays as
        // it is, and decoded text is not decoded again.
        if (strLink[i] == L'%' && i + 2 < strLink.GetLength() && HexValue(strLink[i + 1]) >= 0 &&
            HexValue(strLink[i + 2]) >= 0)
        {
            strText += static_cast<wchar_t>(HexValue(strLink[i + 1]) * 16 + HexValue(strLink[i + 2]));
            i += 2;
            continue;
        }
        strText += strLink[i];
    }
    return strText;
}

CString LastPathPart(const CString& strPath)
{
    // ReverseFind gives -1 when there is no separator, and Mid(0) then keeps the whole text.
    const int nSlash = std::max(strPath.ReverseFind(L'/'), strPath.ReverseFind(L'\\'));
    return strPath.Mid(nSlash + 1);
}
} // namespace

bool IsExecutableFileName(const CString& strName)
{
    CString strTrimmed = strName;
    strTrimmed.TrimRight(L". ");
    const int nDot = strTrimmed.ReverseFind(L'.');
    if (nDot < 0)
    {
        return false;
    }
    // Only the last dot counts: "a.exe.txt" has the type "txt".
    const CString strType = strTrimmed.Mid(nDot + 1);
    for (const wchar_t* pszType : kExecutableTypes)
    {
        if (strType.CompareNoCase(pszType) == 0)
        {
            return true;
        }
    }
    return false;
}

CString GetExecutableLinkFileName(const CString& strLink)
{
    CString strText = strLink;
    // Blanks go first so that the quotes are at the ends, and both go before the prefixes are
    // compared with the start.
    strText.Trim();
    strText.Trim(L'"');
    for (const wchar_t* pszPrefix : kWebPrefixes)
    {
        if (StartsWithNoCase(strText, pszPrefix))
        {
            return CString();
        }
    }
    strText = Unescaped(strText);
    // A query or fragment does not belong to a file name; the whole link
    // is checked as well, as the shell may take it as the name.
    for (const CString& strCandidate : {strText, strText.SpanExcluding(L"?#")})
    {
        // For "a.exe?x=b.txt" the whole text has the type "txt", and the part before '?' gives
        // "a.exe". For "a#b.exe" the whole text already matches.
        const CString strName = LastPathPart(strCandidate);
        if (IsExecutableFileName(strName))
        {
            return strName;
        }
    }
    return CString();
}
