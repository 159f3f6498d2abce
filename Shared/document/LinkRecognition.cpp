/*
 * Recognises addresses, telephone numbers, dates and check-box texts in paragraph text. IsUrlAt
 * starts from one trigger character, tries a telephone number first and then an address; both
 * widen the range left and right, trim it and test the result, and they change the caller's
 * indexes on success alone. The last test for both is the user's list of false positives.
 * ParseDateAt works separately, in one forward scan. The top-level domain list is built once and
 * then shared by the lookups.
 */
#include "LinkRecognition.h"

#include "Shared/core/FormatUtils.h"
#include "Shared/core/PhoneNumber.h"
#include "Shared/core/PrefsBase.h"
#include "Shared/core/SortedStrings.h"

#include <cctype>
#include <cwchar>
#include <cwctype>

namespace
{
const wchar_t kQuote = L'"';
const wchar_t kAt = 0x0040;

const wchar_t* const kTopLevelDomains[] = {
    L"ac", L"ad", L"ae", L"aero", L"af", L"ag", L"ai", L"al", L"am", L"an", L"ao", L"aq", L"ar", L"arpa", L"as",
    L"asia", L"at", L"au", L"aw", L"ax", L"az", L"ba", L"bb", L"bd", L"be", L"bf", L"bg", L"bh", L"bi", L"biz",
    L"bj", L"bm", L"bn", L"bo", L"br", L"bs", L"bt", L"bv", L"bw", L"by", L"bz", L"ca", L"cat", L"cc", L"cd", L"cf",
    L"cg", L"ch", L"ci", L"ck", L"cl", L"cm", L"cn", L"co", L"com", L"coop", L"cr", L"cs", L"cu", L"cv", L"cx",
    L"cy", L"cz", L"dd", L"de", L"dj", L"dk", L"dm", L"do", L"dz", L"ec", L"edu", L"ee", L"eg", L"eh", L"er", L"es",
    L"et", L"eu", L"fi", L"fj", L"fk", L"fm", L"fo", L"fr", L"ga", L"gb", L"gd", L"ge", L"gf", L"gg", L"gh", L"gi",
    L"gl", L"gm", L"gn", L"gov", L"gp", L"gq", L"gr", L"gs", L"gt", L"gu", L"gw", L"gy", L"hk", L"hm", L"hn", L"hr",
    L"ht", L"hu", L"id", L"ie", L"il", L"im", L"in", L"info", L"int", L"io", L"iq", L"ir", L"is", L"it", L"je",
    L"jm", L"jo", L"jobs", L"jp", L"ke", L"kg", L"kh", L"ki", L"km", L"kn", L"kp", L"kr", L"kw", L"ky", L"kz",
    L"la", L"lb", L"lc", L"li", L"lk", L"lr", L"ls", L"lt", L"lu", L"lv", L"ly", L"ma", L"mc", L"md", L"me", L"mg",
    L"mh", L"mil", L"mk", L"ml", L"mm", L"mn", L"mo", L"mobi", L"mp", L"mq", L"mr", L"ms", L"mt", L"mu", L"museum",
    L"mv", L"mw", L"mx", L"my", L"mz", L"na", L"name", L"nc", L"ne", L"net", L"nf", L"ng", L"ni", L"nl", L"no",
    L"np", L"nr", L"nu", L"nz", L"om", L"org", L"pa", L"pe", L"pf", L"pg", L"ph", L"pk", L"pl", L"pm", L"pn", L"pr",
    L"pro", L"ps", L"pt", L"pw", L"py", L"qa", L"re", L"ro", L"rs", L"ru", L"rw", L"sa", L"sb", L"sc", L"sd", L"se",
    L"sg", L"sh", L"si", L"sj", L"sk", L"sl", L"sm", L"sn", L"so", L"sr", L"st", L"su", L"sv", L"sy", L"sz", L"tc",
    L"td", L"tel", L"tf", L"tg", L"th", L"tj", L"tk", L"tl", L"tm", L"tn", L"to", L"tp", L"tr", L"travel", L"tt",
    L"tv", L"tw", L"tz", L"ua", L"ug", L"uk", L"us", L"uy", L"uz", L"va", L"vc", L"ve", L"vg", L"vi", L"vn", L"vu",
    L"wf", L"ws", L"ye", L"yt", L"za", L"zm", L"zw",
};

// Bracketed forms stand before the bare form of the same mark. A search that takes the first hit
// in table order would otherwise match the mark inside the brackets and leave the brackets behind.
// Texts with a surrogate pair take two UTF-16 units for the mark, so lengths differ between rows.
const CheckBoxText kCheckBoxTexts[] = {
    {L"[X]", 1},
    {L"[\x2713]", 1},
    {L"[\x2714]", 1},
    {L"[\x2611]", 1},
    {L"[\xD83D\xDDF9]", 1}, // U+1F5F9
    {L"[\x2705]", 1},
    {L"[\xD83D\xDDF8]", 1}, // U+1F5F8
    {L"\x2713", 1},
    {L"\x2714", 1},
    {L"\x2611", 1},
    {L"\xD83D\xDDF9", 1},
    {L"\x2705", 1},
    {L"\xD83D\xDDF8", 1},
    {L"[ ]", 0},
    {L"[\x3000]", 0},
    {L"[\x2612]", 0},
    {L"[\x2613]", 0},
    {L"[\x2715]", 0},
    {L"[\x2716]", 0},
    {L"[\x2717]", 0},
    {L"[\x2718]", 0},
    {L"\x2612", 0},
    {L"\x2613", 0},
    {L"\x2715", 0},
    {L"\x2716", 0},
    {L"\x2717", 0},
    {L"\x2718", 0},
};

bool IsDigit(wchar_t ch)
{
    return iswdigit(ch) != 0;
}

bool IsAsciiLetter(wchar_t ch)
{
    return (ch >= L'a' && ch <= L'z') || (ch >= L'A' && ch <= L'Z');
}

bool IsOneOf(wchar_t ch, LPCWSTR pszSet)
{
    // wcschr also finds the terminating NUL of the set, so without the first test the end of the
    // text would count as a member.
    return ch != L'\0' && wcschr(pszSet, ch) != nullptr;
}

bool IsPhoneChar(wchar_t ch)
{
    return ch > 0xFF || IsDigit(ch) || IsOneOf(ch, L"#()*+-.PWpw");
}

// pszText[i] is the unit looked at; the comma counts only inside a word.
bool IsUrlChar(LPCWSTR pszText, int i)
{
    wchar_t ch = pszText[i];
    if (ch > 0xFF || IsDigit(ch) || IsAsciiLetter(ch) || IsOneOf(ch, L"+-./:\\_") || ch == kAt)
    {
        return true;
    }
    // In "a,b" the comma belongs to the address; in "a, b" it ends it. A comma at the very end of
    // the text counts here and is trimmed later by IsAddressAt.
    return ch == L',' && (pszText[i + 1] == L'\0' || iswspace(pszText[i + 1]) == 0);
}

bool IsUrlTailChar(LPCWSTR pszText, int i, bool bQuoted)
{
    wchar_t ch = pszText[i];
    if (IsUrlChar(pszText, i) || IsOneOf(ch, L"!\"#%&'()*;<=?[]^`{|}~") || ch == kAt)
    {
        return true;
    }
    // isalpha is defined for values up to 255, so the range is tested first. A blank is accepted
    // inside quotes, for addresses and paths with spaces.
    return (ch <= 0xFF && isalpha(static_cast<int>(ch)) != 0) || (bQuoted && ch == L' ');
}

bool IsPunct(wchar_t ch)
{
    return ch != L'\0' && iswpunct(ch) != 0;
}

// Moves *pFirst left over URL characters. Returns false when the item is
// preceded by a character that cannot open an address.
bool ExtendUrlLeft(LPCWSTR pszText, int* pFirst, bool* pQuoted)
{
    int nFirst = *pFirst;
    while (nFirst > 0 && IsUrlChar(pszText, nFirst - 1))
    {
        --nFirst;
    }
    *pFirst = nFirst;
    *pQuoted = false;
    if (nFirst == 0)
    {
        return true;
    }
    wchar_t chBefore = pszText[nFirst - 1];
    *pQuoted = chBefore == kQuote;
    return IsOneOf(chBefore, L" \t\"(,:<>");
}

// A double quote inside an unquoted address continues it after a slash or
// before another quote or a slash.
bool QuoteContinues(LPCWSTR pszText, int i)
{
    wchar_t chPrev = i > 0 ? pszText[i - 1] : L'\0';
    wchar_t chNext = pszText[i + 1];
    return chPrev == L'/' || chPrev == L'\\' || chNext == kQuote || chNext == L'/';
}

int ExtendUrlRight(LPCWSTR pszText, int nLast, bool bQuoted)
{
    for (;;)
    {
        int i = nLast + 1;
        wchar_t ch = pszText[i];
        if (ch == L'\0' || ch == L'>' || !IsUrlTailChar(pszText, i, bQuoted))
        {
            return nLast;
        }
        // In a quoted address the next quote is the closing one. In an unquoted one, both quotes
        // of dir/"x"/y are kept: the first follows a slash, the second precedes one.
        if (ch == kQuote && (bQuoted || !QuoteContinues(pszText, i)))
        {
            return nLast;
        }
        nLast = i;
    }
}

// Index of pszWhat in pszText at or after nFrom, -1 when absent.
int FindFrom(LPCWSTR pszText, LPCWSTR pszWhat, int nFrom)
{
    const wchar_t* pHit = wcsstr(pszText + nFrom, pszWhat);
    return pHit != nullptr ? static_cast<int>(pHit - pszText) : -1;
}

// True when pszWhat starts at an index in [nFrom, nBefore) (the text may go on).
bool StartsBetween(LPCWSTR pszText, LPCWSTR pszWhat, int nFrom, int nBefore)
{
    size_t nLength = wcslen(pszWhat);
    for (int i = nFrom; i < nBefore; ++i)
    {
        if (wcsncmp(pszText + i, pszWhat, nLength) == 0)
        {
            return true;
        }
    }
    return false;
}

bool IsDomainChar(wchar_t ch)
{
    return iswalpha(ch) != 0 || IsDigit(ch) || ch == L'-' || ch == L'.';
}

// 2 to 6 letters, all upper, all lower or capitalised, found in the list.
bool IsKnownTopLevelLabel(LPCWSTR pszLabel, int nLength)
{
    // The limits match the shortest and longest entries of kTopLevelDomains; a longer entry added
    // there needs a higher limit here.
    if (nLength < 2 || nLength > 6)
    {
        return false;
    }
    int nUpper = 0;
    for (int i = 0; i < nLength; ++i)
    {
        if (iswalpha(pszLabel[i]) == 0)
        {
            return false;
        }
        nUpper += iswupper(pszLabel[i]) != 0 ? 1 : 0;
    }
    // "com", "COM" and "Com" pass, while "cOM" and "coM" are refused as unlikely to be typed as a
    // domain.
    bool bCapitalised = nUpper == 1 && iswupper(pszLabel[0]) != 0;
    if (nUpper != 0 && nUpper != nLength && !bCapitalised)
    {
        return false;
    }
    return BinarySearchStrings(GetTopLevelDomainList(), pszLabel, false, nLength) >= 0;
}

// The domain from nTrigger + 1 up to the first slash or backslash (or nLast)
// must end in a known top-level domain.
bool EndsInKnownDomain(LPCWSTR pszText, int nTrigger, int nLast)
{
    // At least two characters must follow the trigger, the length of the shortest top-level
    // domain.
    if (nTrigger + 1 >= nLast)
    {
        return false;
    }
    int nEnd = nLast + 1;
    for (int i = nTrigger + 1; i <= nLast; ++i)
    {
        if (pszText[i] == L'/' || pszText[i] == L'\\')
        {
            nEnd = i;
            break;
        }
        if (!IsDomainChar(pszText[i]))
        {
            return false;
        }
    }
    int nLabel = nTrigger + 1;
    for (int i = nTrigger + 1; i < nEnd; ++i)
    {
        if (pszText[i] == L'.')
        {
            nLabel = i + 1;
        }
    }
    return IsKnownTopLevelLabel(pszText + nLabel, nEnd - nLabel);
}

// Dot rules: no dot at either end or after another dot (except in internal
// links); an all-digit item needs exactly three dots.
bool CheckDots(LPCWSTR pszText, int nFirst, int nLast, bool bInternal, int* pDots, bool* pNumeric)
{
    int nDots = 0;
    bool bNumeric = true;
    for (int i = nFirst; i <= nLast; ++i)
    {
        if (pszText[i] != L'.')
        {
            bNumeric = bNumeric && IsDigit(pszText[i]);
            continue;
        }
        ++nDots;
        if (!bInternal && (i == nFirst || i == nLast || pszText[i - 1] == L'.'))
        {
            return false;
        }
    }
    *pDots = nDots;
    *pNumeric = bNumeric && !bInternal;
    return !*pNumeric || nDots == 3;
}

bool IsAddressAt(LPCWSTR pszText, int* pFirst, int* pLast)
{
    const int nTrigger = *pFirst;
    wchar_t chTrigger = pszText[nTrigger];
    if ((chTrigger == L'/' || chTrigger == L'\\') &&
        (nTrigger < 3 || !IsOneOf(pszText[nTrigger - 1], L"/:\\") || !IsOneOf(pszText[nTrigger - 2], L"/:\\")))
    {
        return false;
    }
    int nFirst = nTrigger;
    bool bQuoted = false;
    if (!ExtendUrlLeft(pszText, &nFirst, &bQuoted))
    {
        return false;
    }
    int nLast = ExtendUrlRight(pszText, *pLast, bQuoted);
    // The scan may have stopped at a character that does not end an address, such as '$'. The item
    // is then refused as a whole instead of being cut there.
    if (!IsOneOf(pszText[nLast + 1], L" \t\"),>") && pszText[nLast + 1] != L'\0')
    {
        return false;
    }
    if (bQuoted)
    {
        // nFirst lies just after the opening quote, so this finds the closing one and takes in
        // what stopped the scan, such as '>'. With no closing quote the result is -1 and the
        // extent stays as scanned.
        int nQuote = FindFrom(pszText, L"\"", nFirst);
        if (nQuote - 1 > nLast)
        {
            nLast = nQuote - 1;
        }
    }
    else if (IsPunct(pszText[nLast]) && pszText[nLast] != L'/')
    {
        --nLast;
    }
    if (nLast < nFirst)
    {
        return false;
    }
    bool bScheme = StartsBetween(pszText, L"://", nFirst, nLast);
    bool bInternal = bScheme && StartsBetween(pszText, L"link://", 0, nLast);
    int nDots = 0;
    bool bNumeric = false;
    if (!CheckDots(pszText, nFirst, nLast, bInternal, &nDots, &bNumeric))
    {
        return false;
    }
    // A scheme or a four-part number is evidence enough. Other items need a dot and a known
    // domain, which keeps file names such as "notes.txt" from becoming links.
    if (!bScheme && !bInternal && !bNumeric)
    {
        if (nDots == 0 || !EndsInKnownDomain(pszText, nTrigger, nLast))
        {
            return false;
        }
    }
    wchar_t chStart = pszText[nFirst];
    if (chStart == L'-' || chStart == L':' || chStart == kAt || IsFalsePositiveUrl(pszText + nFirst, nLast - nFirst + 1))
    {
        return false;
    }
    *pFirst = nFirst;
    *pLast = nLast;
    return true;
}

struct PhoneCounts
{
    int nDigits = 0;
    int nPlus = 0;
    int nSeparators = 0;
};

// Separator placement and the counts of digits, '+' signs and separators.
bool CountPhoneParts(LPCWSTR pszText, int nFirst, int nLast, PhoneCounts& counts)
{
    for (int i = nFirst; i <= nLast; ++i)
    {
        wchar_t ch = pszText[i];
        bool bSeparator = ch == L'.' || ch == L'-';
        if (bSeparator && (i == nFirst || i == nLast))
        {
            return false;
        }
        // A separator directly after a dot is refused, as in "555..1234" or "555.-1234".
        if (i > nFirst && pszText[i - 1] == L'.' && bSeparator)
        {
            return false;
        }
        counts.nDigits += IsDigit(ch) ? 1 : 0;
        counts.nPlus += ch == L'+' ? 1 : 0;
        counts.nSeparators += bSeparator ? 1 : 0;
    }
    return true;
}
} // namespace

const CStringArray& GetTopLevelDomainList()
{
    static CStringArray s_list;
    if (s_list.IsEmpty())
    {
        // Filled and sorted in a local array first, so an exception on the way leaves s_list empty
        // and the next call starts again.
        CStringArray list;
        for (const wchar_t* pszDomain : kTopLevelDomains)
        {
            list.Add(pszDomain);
        }
        // IsKnownTopLevelLabel searches this list by halves, so it must be sorted with the same
        // flag, false, as that search passes. The order of kTopLevelDomains itself does not
        // matter.
        SortStringArray(list, false);
        s_list.Copy(list);
    }
    return s_list;
}

bool IsFalsePositiveUrl(LPCWSTR pszText, int nLength)
{
    const CPrefsBase* pPrefs = GetPrefs();
    if (pPrefs == nullptr || pPrefs->m_falsePositiveURLs.IsEmpty() || nLength < 1)
    {
        return false;
    }
    // A binary search, so the preference list has to be kept sorted in the order that
    // BinarySearchStrings expects.
    return BinarySearchStrings(pPrefs->m_falsePositiveURLs, pszText, false, nLength) >= 0;
}

const CheckBoxText* GetCheckBoxTexts(int* pCount)
{
    if (pCount != nullptr)
    {
        *pCount = static_cast<int>(sizeof(kCheckBoxTexts) / sizeof(kCheckBoxTexts[0]));
    }
    return kCheckBoxTexts;
}

bool IsPhoneAt(LPCWSTR pszText, int* pFirst, int* pLast)
{
    if (pszText == nullptr || pFirst == nullptr || pLast == nullptr || *pFirst < 0)
    {
        return false;
    }
    int nFirst = *pFirst;
    // Blanks are not phone characters, so each blank-separated group is judged alone: "555 123
    // 4567" fails on its digit count, while "555-123-4567" is one run of ten digits.
    while (nFirst > 0 && IsPhoneChar(pszText[nFirst - 1]))
    {
        --nFirst;
    }
    if (nFirst > 0 && !IsOneOf(pszText[nFirst - 1], L" \t\"(,:"))
    {
        return false;
    }
    int nLast = *pLast;
    while (pszText[nLast + 1] != L'\0' && IsPhoneChar(pszText[nLast + 1]))
    {
        ++nLast;
    }
    // Takes off one closing mark, such as a full stop after the number. The mark then becomes
    // chAfter, which may be punctuation.
    if (IsPunct(pszText[nLast]))
    {
        --nLast;
    }
    wchar_t chAfter = pszText[nLast + 1];
    if (nLast < nFirst || !(IsOneOf(chAfter, L" \t)") || chAfter == L'\0' || IsPunct(chAfter)))
    {
        return false;
    }
    PhoneCounts counts;
    int nLength = nLast - nFirst + 1;
    // Fewer than eight digits are left alone, since short numbers are common in ordinary text. The
    // date test below then refuses "12-31-2024", which has eight digits and two separators; a
    // leading '+' exempts a number from it.
    if (!CountPhoneParts(pszText, nFirst, nLast, counts) || !IsPhoneNumber(pszText + nFirst, nLength, false) ||
        counts.nDigits < 8 || counts.nPlus > 1)
    {
        return false;
    }
    // Eight digits in three groups look like a date.
    if (counts.nDigits == 8 && counts.nPlus == 0 && counts.nSeparators == 2)
    {
        return false;
    }
    if (IsFalsePositiveUrl(pszText + nFirst, nLength))
    {
        return false;
    }
    *pFirst = nFirst;
    *pLast = nLast;
    return true;
}

bool IsUrlAt(LPCWSTR pszText, int* pFirst, int* pLast, bool bPhones, bool bUrls)
{
    if (pszText == nullptr || pFirst == nullptr || pLast == nullptr || *pFirst < 0 || pszText[*pFirst] == L'\0')
    {
        return false;
    }
    if (bPhones && IsPhoneChar(pszText[*pFirst]))
    {
        // Works on copies, because a failed attempt must leave the trigger position intact for
        // IsAddressAt.
        int nFirst = *pFirst;
        int nLast = *pLast;
        if (IsPhoneAt(pszText, &nFirst, &nLast))
        {
            *pFirst = nFirst;
            *pLast = nLast;
            return true;
        }
    }
    return bUrls && IsAddressAt(pszText, pFirst, pLast);
}

// Collects three digit groups in one pass, then assigns them to year, month and day by nDateOrder.
// *pEnd is set on success and failure alike and is at least nStart + 1, so a caller that resumes
// there moves on. The three date parts are written on success alone.
bool ParseDateAt(LPCWSTR pszText, int nLength, int nStart, int nDateOrder, int* pEnd, int* pYear, int* pMonth,
                 int* pDay)
{
    int groups[3] = {0, 0, 0};
    int nGroup = 0;
    int nDigits = 0;
    wchar_t chSeparator = L'\0';
    int i = nStart;
    for (; i < nLength; ++i)
    {
        wchar_t ch = pszText[i];
        if (ch >= L'0' && ch <= L'9')
        {
            // A fifth digit leaves nDigits at 5, which fails the test after the loop. Stopping
            // here also limits a group to 9999, so the sum cannot overflow.
            if (++nDigits > 4)
            {
                break;
            }
            groups[nGroup] = groups[nGroup] * 10 + (ch - L'0');
            continue;
        }
        bool bSeparator = IsOneOf(ch, L"\\-./");
        // Ends the scan at a separator with no digits before it, at a third separator, or at one
        // unlike the first, as in "1/2-2024". Stopping at the third also keeps nGroup within the
        // array.
        if (!bSeparator || nDigits == 0 || nGroup == 2 || (chSeparator != L'\0' && ch != chSeparator))
        {
            break;
        }
        chSeparator = ch;
        ++nGroup;
        nDigits = 0;
    }
    *pEnd = i > nStart ? i : nStart + 1;
    wchar_t chAfter = i < nLength ? pszText[i] : L'\0';
    bool bEndOk = chAfter == L'\0' || IsPunct(chAfter) || iswspace(chAfter) != 0;
    // A separator after the third group means a longer sequence, so "1/2/2024/5" is not taken as a
    // date.
    if (nGroup != 2 || nDigits == 0 || nDigits > 4 || !bEndOk || IsOneOf(chAfter, L"\\-./"))
    {
        return false;
    }
    int nYear = groups[2];
    int nMonth = nDateOrder == 1 ? groups[1] : groups[0];
    int nDay = nDateOrder == 1 ? groups[0] : groups[1];
    if (nDateOrder == 2)
    {
        nYear = groups[0];
        nMonth = groups[1];
        nDay = groups[2];
    }
    // Two-digit years turn at 32: 31 becomes 2031, 32 becomes 1932 and 99 becomes 1999. Values
    // from 100 to 1899 stay as typed and fail the range test.
    nYear += nYear < 32 ? 2000 : (nYear < 100 ? 1900 : 0);
    // The order matters: GetDaysInMonth is reached only with a month from 1 to 12 and a year in
    // range. It refuses 2/30 and, outside leap years, 2/29.
    if (nYear < 1900 || nYear > 2098 || nMonth < 1 || nMonth > 12 || nDay < 1 || nDay > GetDaysInMonth(nYear, nMonth))
    {
        return false;
    }
    *pYear = nYear;
    *pMonth = nMonth;
    *pDay = nDay;
    return true;
}
