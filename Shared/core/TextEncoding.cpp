/*
 * Guesses the encoding of byte text and converts it to UTF-16, and converts UTF-16 to UTF-8. When
 * no code page is given, MultiByteToWide asks DetectCodePage, which runs the uchardet detector and
 * maps the charset name it reports to a Windows code page. A result of 0 means no guess
 * throughout, and the conversion then moves on to the ANSI code page and UTF-8. Both directions
 * call the system converter twice, first to measure and then to fill the buffer.
 */
#include "Shared/core/TextEncoding.h"

#include <uchardet/uchardet.h>

#include <climits>
#include <cstring>

namespace
{
struct CharsetCodePage
{
    const char* pszCharset;
    UINT nCodePage;
};

// The detector's charset names and their Windows code pages. EUC-JP uses
// 20932, the EUC-JP page that the system converter accepts. UTF-16 and
// UTF-32 are told apart by their byte-order marks (see BomCodePage).
const CharsetCodePage kCharsets[] = {
    {"ASCII", 20127},         {"UTF-8", 65001},         {"UTF-16LE", 1200},       {"UTF-16BE", 1201},
    {"UTF-32LE", 12000},      {"UTF-32BE", 12001},      {"ISO-8859-1", 28591},    {"ISO-8859-2", 28592},
    {"ISO-8859-3", 28593},    {"ISO-8859-4", 28594},    {"ISO-8859-5", 28595},    {"ISO-8859-6", 28596},
    {"ISO-8859-7", 28597},    {"ISO-8859-8", 28598},    {"ISO-8859-8-I", 38598},  {"ISO-8859-9", 28599},
    {"ISO-8859-10", 28600},   {"ISO-8859-11", 874},     {"ISO-8859-13", 28603},   {"ISO-8859-15", 28605},
    {"TIS-620", 874},         {"WINDOWS-874", 874},     {"WINDOWS-1250", 1250},   {"WINDOWS-1251", 1251},
    {"WINDOWS-1252", 1252},   {"WINDOWS-1253", 1253},   {"WINDOWS-1254", 1254},   {"WINDOWS-1255", 1255},
    {"WINDOWS-1256", 1256},   {"WINDOWS-1257", 1257},   {"WINDOWS-1258", 1258},   {"IBM852", 852},
    {"IBM855", 855},          {"IBM866", 866},          {"KOI8-R", 20866},        {"KOI8-U", 21866},
    {"MAC-CYRILLIC", 10007},  {"X-MAC-CYRILLIC", 10007}, {"MAC-CENTRALEUROPE", 10029}, {"SHIFT_JIS", 932},
    {"EUC-JP", 20932},        {"ISO-2022-JP", 50220},   {"BIG5", 950},            {"EUC-TW", 20000},
    {"GB18030", 54936},       {"HZ-GB-2312", 52936},    {"ISO-2022-CN", 50227},   {"EUC-KR", 949},
    {"UHC", 949},             {"ISO-2022-KR", 50225},
};

// Case is ignored, so the detector's spelling need not match the table. A bare "UTF-16" is not
// listed and gives 0, which sends the caller on to BomCodePage.
UINT LookUpCharset(const char* pszCharset)
{
    for (const CharsetCodePage& entry : kCharsets)
    {
        if (_stricmp(entry.pszCharset, pszCharset) == 0)
        {
            return entry.nCodePage;
        }
    }
    return 0;
}

// "UTF-16" and "UTF-32" come without byte order; the mark gives it.
UINT BomCodePage(const char* pszCharset, const unsigned char* pBytes, size_t nBytes)
{
    bool bLittle = nBytes >= 2 && pBytes[0] == 0xFF && pBytes[1] == 0xFE;
    bool bBig = nBytes >= 2 && pBytes[0] == 0xFE && pBytes[1] == 0xFF;
    if (_stricmp(pszCharset, "UTF-16") == 0)
    {
        return bLittle ? 1200 : (bBig ? 1201 : 0);
    }
    // The UTF-32 little-endian mark FF FE 00 00 starts with the same two bytes as the UTF-16 one,
    // so the charset name has to decide between 12000 and 1200.
    if (_stricmp(pszCharset, "UTF-32") == 0)
    {
        return bLittle ? 12000 : 0;
    }
    return 0;
}

UINT DetectWithDetector(const char* pszBytes, size_t nBytes)
{
    uchardet_t detector = uchardet_new();
    if (detector == nullptr)
    {
        return 0;
    }
    UINT nCodePage = 0;
    if (uchardet_handle_data(detector, pszBytes, nBytes) == 0)
    {
        // The end of the data must be signalled before the charset is asked for, since the
        // detector settles its guess at that point.
        uchardet_data_end(detector);
        // The name belongs to the detector and must not be used after uchardet_delete. An empty
        // name means that nothing was recognized.
        const char* pszCharset = uchardet_get_charset(detector);
        if (pszCharset != nullptr && *pszCharset != 0)
        {
            nCodePage = LookUpCharset(pszCharset);
            if (nCodePage == 0)
            {
                nCodePage = BomCodePage(pszCharset, reinterpret_cast<const unsigned char*>(pszBytes), nBytes);
            }
        }
    }
    uchardet_delete(detector);
    return nCodePage;
}

// Converts with the system converter; false when it refuses the code page or
// the bytes.
bool TryConvert(LPCSTR pszBytes, int nBytes, UINT nCodePage, CString& strOut)
{
    strOut.Empty();
    // The system converter reports an error for a length of 0, so empty input is answered here as
    // a success.
    if (nBytes == 0)
    {
        return true;
    }
    // The first call only measures. Flags must be 0 because some pages in the table, such as 50220
    // and 50225, accept no other value.
    int nUnits = MultiByteToWideChar(nCodePage, 0, pszBytes, nBytes, nullptr, 0);
    if (nUnits <= 0)
    {
        return false;
    }
    LPWSTR pBuffer = strOut.GetBuffer(nUnits);
    int nDone = MultiByteToWideChar(nCodePage, 0, pszBytes, nBytes, pBuffer, nUnits);
    if (nDone <= 0)
    {
        strOut.ReleaseBuffer(0);
        return false;
    }
    // Given an explicit byte count, the converter writes no terminator, and ReleaseBuffer(-1)
    // needs one to find the end.
    pBuffer[nDone] = 0;
    strOut.ReleaseBuffer(-1); // ends at the first zero unit
    return true;
}
} // namespace

bool IsUtf16Text(const void* pBytes, size_t nBytes, bool* pHasByteOrderMark)
{
    if (pHasByteOrderMark != nullptr)
    {
        *pHasByteOrderMark = false;
    }
    if (pBytes == nullptr || nBytes < 2)
    {
        return false;
    }
    const unsigned char* p = static_cast<const unsigned char*>(pBytes);
    if (p[0] == 0xFF && p[1] == 0xFE)
    {
        if (pHasByteOrderMark != nullptr)
        {
            *pHasByteOrderMark = true;
        }
        return true;
    }
    // Without the mark a zero byte decides: "A" is 41 00 in UTF-16, while ordinary byte text holds
    // no zeros.
    return memchr(p, 0, nBytes) != nullptr;
}

UINT DetectCodePage(LPCSTR pszBytes)
{
    if (pszBytes == nullptr)
    {
        return 0;
    }
    try
    {
        return DetectWithDetector(pszBytes, strlen(pszBytes));
    }
    catch (...)
    {
        return 0;
    }
}

CString MultiByteToWide(LPCSTR pszBytes, UINT nCodePage)
{
    CString strText;
    if (pszBytes == nullptr)
    {
        return strText;
    }
    size_t nLength = strlen(pszBytes);
    // The converter takes its lengths as int, so a longer text is given up before the cast could
    // overflow.
    if (nLength > static_cast<size_t>(INT_MAX))
    {
        return strText;
    }
    int nBytes = static_cast<int>(nLength);
    if (nCodePage != 0)
    {
        // The result can be ignored because TryConvert leaves strText empty when it fails.
        TryConvert(pszBytes, nBytes, nCodePage, strText);
        return strText;
    }
    // Guessed code pages that the system cannot convert fall back to the
    // ANSI code page and then UTF-8 rather than losing the text.
    const UINT candidates[] = {DetectCodePage(pszBytes), GetACP(), CP_UTF8};
    // The first page that converts ends the loop. A missing guess is skipped because the converter
    // would read 0 as the ANSI code page, which is the next candidate anyway.
    for (UINT nCandidate : candidates)
    {
        if (nCandidate != 0 && TryConvert(pszBytes, nBytes, nCandidate, strText))
        {
            break;
        }
    }
    return strText;
}

CStringA WideToUtf8(LPCWSTR pszText)
{
    CStringA strUtf8;
    if (pszText == nullptr || *pszText == 0)
    {
        return strUtf8;
    }
    size_t nLength = wcslen(pszText);
    if (nLength > static_cast<size_t>(INT_MAX))
    {
        return strUtf8;
    }
    int nUnits = static_cast<int>(nLength);
    // For CP_UTF8 the last two arguments must be null or the call fails. The size has to be
    // measured because one unit can take up to three bytes.
    int nBytes = WideCharToMultiByte(CP_UTF8, 0, pszText, nUnits, nullptr, 0, nullptr, nullptr);
    if (nBytes <= 0)
    {
        return strUtf8;
    }
    LPSTR pBuffer = strUtf8.GetBuffer(nBytes);
    int nDone = WideCharToMultiByte(CP_UTF8, 0, pszText, nUnits, pBuffer, nBytes, nullptr, nullptr);
    // A failed second call sets the length to 0, so no half-filled buffer gets out.
    strUtf8.ReleaseBufferSetLength(nDone > 0 ? nDone : 0);
    return strUtf8;
}
