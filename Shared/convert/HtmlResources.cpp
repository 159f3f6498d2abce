/*
 * Loads the images and texts an HTML document refers to, from inline base64 data, local files or
 * the web. LoadUrlData tidies the address, picks one of these sources and fills a byte buffer;
 * LoadUrlText calls it and decodes the bytes. Local addresses pass through ResolveLocalAddress,
 * which yields a path only below the folder named in the policy, while web addresses need
 * bAllowRemote. Failures and exceptions come back as false.
 */
#include "HtmlResources.h"

#include "HtmlScan.h"

#include "Shared/core/Base64.h"
#include "Shared/core/ByteBuffer.h"
#include "Shared/core/FileUtils.h"
#include "Shared/core/HttpDownload.h"
#include "Shared/core/StringUtils.h"
#include "Shared/core/TextEncoding.h"

#include <windows.h>

#include <cstring>

namespace
{
bool StartsWithNoCase(const CString& strText, LPCWSTR pszPrefix)
{
    const int n = static_cast<int>(wcslen(pszPrefix));
    return strText.GetLength() >= n && strText.Left(n).CompareNoCase(pszPrefix) == 0;
}

void StripQuotes(CString& strAddress)
{
    const int n = strAddress.GetLength();
    if (n >= 2 && ((strAddress[0] == L'\'' && strAddress[n - 1] == L'\'') ||
                   (strAddress[0] == L'"' && strAddress[n - 1] == L'"')))
    {
        strAddress = strAddress.Mid(1, n - 2);
    }
}

// The data starts 7 characters, the length of "base64,", after the match: in
// "data:image/png;base64,AAAA" the match is at 15 and the data at 22. The buffer is first sized
// for the estimate plus some room, then cut to the bytes really decoded.
bool LoadDataAddress(const CString& strAddress, CByteBuffer& buffer)
{
    const int nBase64 = FindAsciiNoCase(strAddress, L"base64,", 0);
    if (nBase64 <= 0)
    {
        return false;
    }
    const CString strData = strAddress.Mid(nBase64 + 7);
    const int nCapacity = Base64DecodedLength(strData.GetLength()) + 64;
    if (buffer.Resize(static_cast<ULONGLONG>(nCapacity)) == nullptr)
    {
        return false;
    }
    const int nBytes = Base64Decode(buffer.GetData(), nCapacity, strData, strData.GetLength());
    if (nBytes < 1)
    {
        buffer.Free();
        return false;
    }
    buffer.Resize(static_cast<ULONGLONG>(nBytes));
    return true;
}

// "//", "./" and "../" at the start, resolved against the base address.
void FixAddressStart(CString& strAddress, const CString& strBaseAddress)
{
    if (strAddress.Left(2) == L"//")
    {
        strAddress = L"http:" + strAddress;
    }
    else if (strAddress.Left(2) == L"./")
    {
        strAddress = ExtractFolderPath(strBaseAddress) + strAddress.Mid(2);
    }
    else if (strAddress.Left(3) == L"../")
    {
        // The "../" stays in the address; for a local file FullPath resolves it later, before the
        // folder check.
        strAddress = ExtractFolderPath(strBaseAddress) + strAddress;
    }
}

CString FileAddressToPath(CString strAddress)
{
    strAddress.Replace(L'/', L'\\');
    const LPCWSTR prefixes[] = {L"file:\\\\\\", L"file:\\\\", L"file:\\", L"file:"};
    for (LPCWSTR pszPrefix : prefixes)
    {
        if (StartsWithNoCase(strAddress, pszPrefix))
        {
            return strAddress.Mid(static_cast<int>(wcslen(pszPrefix)));
        }
    }
    return strAddress;
}

bool IsAbsolutePath(const CString& strPath)
{
    return (strPath.GetLength() >= 2 && strPath[1] == L':') || strPath.Left(1) == L"\\";
}

// Makes the path absolute and resolves "." and ".." in it. When the buffer is too small the
// function returns the size it needs, so a result of MAX_PATH * 4 or more counts as failure and
// gives an empty string.
CString FullPath(const CString& strPath)
{
    wchar_t szFull[MAX_PATH * 4];
    const DWORD n = GetFullPathNameW(strPath, MAX_PATH * 4, szFull, nullptr);
    return (n == 0 || n >= MAX_PATH * 4) ? CString() : CString(szFull);
}

// "%XX" escapes of an address decoded as UTF-8 bytes; the text unchanged
// when it holds none or a malformed one.
CString DecodePercentEscapes(const CString& strText)
{
    if (strText.Find(L'%') < 0)
    {
        return strText;
    }
    CStringA strBytes;
    // Converting each character alone would break surrogate pairs. The escapes are collected as
    // bytes, because one character can take several: "%C3%A4" gives the bytes C3 and A4, which
    // together decode to one letter.
    CString strPlain; // characters since the last escape, converted together
    for (int i = 0; i < strText.GetLength(); ++i)
    {
        const wchar_t ch = strText[i];
        if (ch != L'%')
        {
            strPlain.AppendChar(ch);
            continue;
        }
        strBytes += WideToUtf8(strPlain);
        strPlain.Empty();
        const int nHigh = i + 2 < strText.GetLength() ? HexDigitValue(strText[i + 1]) : -1;
        const int nLow = nHigh >= 0 ? HexDigitValue(strText[i + 2]) : -1;
        // A "%" with fewer than two characters behind it also ends here, as nHigh is then -1.
        // "%00" counts as malformed, so no zero character gets into the text.
        if (nLow < 0 || (nHigh == 0 && nLow == 0))
        {
            return strText;
        }
        strBytes.AppendChar(static_cast<char>(nHigh * 16 + nLow));
        i += 2;
    }
    strBytes += WideToUtf8(strPlain);
    return MultiByteToWide(strBytes, CP_UTF8);
}

bool IsRemoteAddress(const CString& strAddress)
{
    return StartsWithNoCase(strAddress, L"http://") || StartsWithNoCase(strAddress, L"https://");
}
} // namespace

HtmlResourcePolicy MakeFileImportPolicy(const CString& strFilePath)
{
    HtmlResourcePolicy policy;
    // The path is made absolute first, so a relative file name still gives a full folder to
    // compare with.
    policy.strLocalFolder = ExtractFolderPath(FullPath(strFilePath));
    policy.bAllowRemote = true;
    return policy;
}

// Returns the full path of a local address, or an empty string when it is remote, names a network
// share or leads out of strFolder. The folder must end with a backslash, both for joining the
// relative path and so that "C:\docs\" does not match "C:\docs2\a.png".
CString ResolveLocalAddress(const CString& strAddress, const CString& strFolder)
{
    if (strFolder.IsEmpty() || IsRemoteAddress(strAddress))
    {
        return CString();
    }
    CString strPath = FileAddressToPath(strAddress);
    const int nQuery = strPath.FindOneOf(L"?#");
    if (nQuery >= 0)
    {
        strPath.Truncate(nQuery);
    }
    if (strPath.IsEmpty() || strPath.Left(2) == L"\\\\")
    {
        return CString();
    }
    const CString strFull = FullPath(IsAbsolutePath(strPath) ? strPath : strFolder + strPath);
    const CString strRoot = FullPath(strFolder);
    // Compared after ".." is resolved: with "C:\docs\", the address "../other/a.png" becomes
    // "C:\other\a.png" and is refused. The length test also refuses the folder itself.
    if (strFull.IsEmpty() || strRoot.IsEmpty() || strFull.GetLength() <= strRoot.GetLength() ||
        strFull.Left(strRoot.GetLength()).CompareNoCase(strRoot) != 0)
    {
        return CString();
    }
    return strFull;
}

bool LoadUrlData(CString strAddress, CByteBuffer& buffer, const CString& strBaseAddress,
                 const HtmlResourcePolicy& policy)
{
    buffer.Free();
    try
    {
        // Blanks go first, since quotes are only recognised as the very first and last characters.
        strAddress.Trim();
        StripQuotes(strAddress);
        if (StartsWithNoCase(strAddress, L"data:image"))
        {
            return LoadDataAddress(strAddress, buffer);
        }
        FixAddressStart(strAddress, strBaseAddress);
        const bool bLocal = FindAsciiNoCase(strAddress, L"file:", 0) >= 0 || !IsRemoteAddress(strAddress);
        if (bLocal)
        {
            CString strPath = ResolveLocalAddress(strAddress, policy.strLocalFolder);
            if (!strPath.IsEmpty() && !FileExists(strPath))
            {
                // The address is tried as written first, so a file with a literal "%20" in its
                // name is found. The decoded form passes the same folder check, which also catches
                // a ".." that was written as escapes.
                strPath = ResolveLocalAddress(DecodePercentEscapes(strAddress), policy.strLocalFolder);
            }
            return !strPath.IsEmpty() && FileExists(strPath) && ReadFileToBuffer(strPath, buffer);
        }
        return policy.bAllowRemote && DownloadImage(strAddress, buffer);
    }
    catch (...)
    {
        buffer.Free();
        return false;
    }
}

bool LoadUrlText(CString strAddress, CString& strText, const CString& strBaseAddress,
                 const HtmlResourcePolicy& policy)
{
    strText.Empty();
    try
    {
        CByteBuffer buffer;
        if (!LoadUrlData(strAddress, buffer, strBaseAddress, policy))
        {
            return false;
        }
        const ULONGLONG nSize = buffer.GetSize();
        // Two zero bytes are added because the UTF-8 conversion below gets no length and stops at
        // a zero. The pointer for decoding is fetched after this, as resizing may move the data.
        if (buffer.Resize(nSize + 2) == nullptr)
        {
            return false;
        }
        buffer.GetData()[nSize] = 0;
        buffer.GetData()[nSize + 1] = 0;
        const BYTE* pData = buffer.GetData();
        if (nSize >= 2 && pData[0] == 0xFF && pData[1] == 0xFE)
        {
            // Bytes FF FE mark UTF-16 little endian and are skipped. A file of 10 bytes gives (10
            // - 2) / 2 = 4 characters; an odd last byte is dropped.
            strText = CString(reinterpret_cast<const wchar_t*>(pData + 2), static_cast<int>((nSize - 2) / 2));
        }
        else
        {
            strText = MultiByteToWide(reinterpret_cast<LPCSTR>(pData), CP_UTF8);
        }
        return true;
    }
    catch (...)
    {
        strText.Empty();
        return false;
    }
}
