/*
 * Turns the replies of an update server into stored notices and offers them for display one at a
 * time. ParseReply cuts the encoded block out of a reply, decodes it and feeds it line by line to
 * ApplyBlockLine, which fills one pending notice until CloseNotice passes it on to Append. Load
 * and Save carry the two arrays through a single binary value, and Read must take the fields in
 * the order in which Store writes them. Asking for a notice also purges outdated ones, so
 * GetNoticeToShow changes the store.
 */
#include "app/integration/ServerNotifications.h"

#include "app/integration/UpdateReply.h"

#include "Shared/core/AppConnector.h"
#include "Shared/core/Base64.h"
#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/core/Clock.h"
#include "Shared/framework/CArchive.h"
#include "Shared/framework/CMemFile.h"

#include <utility>

namespace
{
const UINT kGrowBytes = 1024;
// Stands between the pairs and the notices in the stored value. Read stops at another number, so a
// changed notice layout needs a new marker.
const int kFormatMarker = 1;
const wchar_t kValueName[] = L"GLOBAL_SEARCH_HASH";
const DWORD kNoticeMilliseconds = 65000;

// Every stored element takes at least this many bytes; bounds counts read
// from the file before anything is allocated for them.
void CheckCount(CArchive& ar, int nCount, ULONGLONG nMinBytes)
{
    if (!ar.CanHold(nCount, nMinBytes))
    {
        AfxThrowArchiveException(CArchiveException::badIndex);
    }
}
} // namespace

// Reads into local arrays and moves them over only after Read has returned, so an exception
// halfway leaves both members as they were. Another format marker raises no exception: the pairs
// are then taken over and the notices become empty.
void CServerNotifications::Load(const CConfigFile& file)
{
    try
    {
        CMemFile memFile(kGrowBytes);
        if (!file.GetBinary(kValueName, memFile))
        {
            return;
        }
        memFile.SeekToBegin();
        CArchive ar(&memFile, CArchive::load);
        CConfigEntryArray pairs;
        CServerNoticeArray notices;
        Read(ar, pairs, notices);
        m_pairs = std::move(pairs);
        m_notices = std::move(notices);
    }
    catch (...)
    {
        // The store keeps what it had.
    }
}

void CServerNotifications::Read(CArchive& ar, CConfigEntryArray& pairs, CServerNoticeArray& notices)
{
    int nPairs = 0;
    ar >> nPairs;
    // A pair is two strings, each taking at least one byte for its length.
    CheckCount(ar, nPairs, 2);
    for (int i = 0; i < nPairs; ++i)
    {
        CConfigEntry pair;
        ar >> pair.m_strKey >> pair.m_strValue;
        pairs.Add(pair);
    }
    int nMarker = 0;
    ar >> nMarker;
    if (nMarker != kFormatMarker)
    {
        return;
    }
    int nNotices = 0;
    ar >> nNotices;
    // Two strings of at least one byte and four integers of 4 bytes: 2 + 16 = 18.
    CheckCount(ar, nNotices, 18);
    for (int i = 0; i < nNotices; ++i)
    {
        CServerNotice notice;
        ar >> notice.m_strText >> notice.m_strLink >> notice.m_nExpiryDay >> notice.m_nReserved >>
            notice.m_nExpiryBuild >> notice.m_nId;
        notices.Add(notice);
    }
}

void CServerNotifications::Save(CConfigFile& file) const
{
    try
    {
        CMemFile memFile(kGrowBytes);
        {
            CArchive ar(&memFile, CArchive::store);
            Store(ar);
            // Flushes what the archive still buffers, so that AddBinary gets the complete value.
            ar.Close();
        }
        file.AddBinary(kValueName, memFile);
    }
    catch (...)
    {
        // Nothing is stored; the preferences save goes on.
    }
}

void CServerNotifications::Store(CArchive& ar) const
{
    ar << static_cast<int>(m_pairs.GetSize());
    for (const CConfigEntry& pair : m_pairs)
    {
        ar << pair.m_strKey << pair.m_strValue;
    }
    ar << kFormatMarker;
    ar << static_cast<int>(m_notices.GetSize());
    for (const CServerNotice& notice : m_notices)
    {
        // The literal 0 fills the place of m_nReserved. It has to stay an int, as Read takes 4
        // bytes there.
        ar << notice.m_strText << notice.m_strLink << notice.m_nExpiryDay << 0 << notice.m_nExpiryBuild
           << notice.m_nId;
    }
}

int CServerNotifications::FindById(int nId) const
{
    for (int i = 0; i < static_cast<int>(m_notices.GetSize()); ++i)
    {
        if (m_notices[i].m_nId == nId)
        {
            return i;
        }
    }
    return -1;
}

bool CServerNotifications::GetNoticeToShow(CString& strText, CString& strLink)
{
    strText.Empty();
    strLink.Empty();
    CAppConnector* pConnector = GetAppConnector();
    // Without a connector the running build counts as 0, so in practice the date alone removes
    // notices. The count is taken after this call because the purge can empty the array.
    Purge(pConnector != nullptr ? pConnector->GetBuildNumber() : 0, ClockNow());
    INT_PTR nCount = m_notices.GetSize();
    if (nCount == 0)
    {
        return false;
    }
    // The tick count wraps as a 32-bit count, as the system's does.
    DWORD nTurn = static_cast<DWORD>(ClockTicks()) / kNoticeMilliseconds;
    // With 3 notices, 200000 ms give turn 3 and 3 % 3 picks index 0; from 260000 ms on, turn 4
    // picks index 1.
    const CServerNotice& notice = m_notices[static_cast<INT_PTR>(nTurn % static_cast<DWORD>(nCount))];
    strText = notice.m_strText;
    strLink = notice.m_strLink;
    return true;
}

// Walks from the end because RemoveAt moves later elements down, which leaves the indexes still to
// be visited unchanged. A notice with expiry day 45657 stays while today is 45657 and goes on
// 45658; one with expiry build 120 goes as soon as build 120 runs.
void CServerNotifications::Purge(unsigned nRunningBuild, const COleDateTime& now)
{
    try
    {
        // The cast cuts off the time of day, so that whole days are compared.
        int nToday = static_cast<int>(static_cast<DATE>(now));
        for (INT_PTR i = m_notices.GetSize() - 1; i >= 0; --i)
        {
            const CServerNotice& notice = m_notices[i];
            bool bExpired = notice.m_nExpiryDay != 0 && notice.m_nExpiryDay < nToday;
            if (bExpired || notice.m_nExpiryBuild <= static_cast<int>(nRunningBuild))
            {
                m_notices.RemoveAt(i);
            }
        }
    }
    catch (...)
    {
        m_notices.RemoveAll();
    }
}

namespace
{
const wchar_t kBlockTag[] = L"Transmit[";
const wchar_t kLineSeparator[] = L"|>";
// Expiry build of a notice that has no EXPBUILD line; with it, Purge goes by the date for running
// builds below this number.
const int kNoBuildLimit = 99999;
// A block larger than this is not a notice block.
const int kMaxBlockChars = 64 * 1024;

// The tags of ApplyBlockLine include their colon, so "EXP:" does not match a line beginning with
// "EXPBUILD:" and the order of those two tests does not matter.
bool StartsWithNoCase(const CString& strLine, LPCWSTR pszTag)
{
    const int nTag = static_cast<int>(wcslen(pszTag));
    return strLine.GetLength() >= nTag && strLine.Left(nTag).CompareNoCase(pszTag) == 0;
}

// Text that does not start with a number gives 0, which DELMSG and CloseNotice take as no id.
int ReadNumber(const CString& strValue)
{
    CString strNumber = strValue;
    return static_cast<int>(wcstol(strNumber.Trim().GetString(), nullptr, 10));
}

// "ddmmyyyy" as the whole days of its OLE date; 0 when not a valid date of
// the years 2010 to 2099.
int ReadExpiryDay(const CString& strValue)
{
    CString strDigits = strValue;
    strDigits.Trim();
    if (strDigits.GetLength() != 8 || strDigits.SpanIncluding(L"0123456789").GetLength() != 8)
    {
        return 0;
    }
    const int nDay = _wtoi(strDigits.Left(2));
    const int nMonth = _wtoi(strDigits.Mid(2, 2));
    const int nYear = _wtoi(strDigits.Mid(4));
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (nYear < 2010 || nYear > 2099 || nMonth < 1 || nMonth > 12)
    {
        return 0;
    }
    const bool bLeap = nYear % 4 == 0; // 2000 and 2100 lie outside the range
    const int nMonthDays = kDays[nMonth - 1] + (nMonth == 2 && bLeap ? 1 : 0);
    // "29022023" ends here, as 2023 % 4 is 3 and February keeps 28 days; "29022024" passes.
    if (nDay < 1 || nDay > nMonthDays)
    {
        return 0;
    }
    // The time 1:01:01 adds only a fraction, which the cast drops: "31122024" gives 45657.
    return static_cast<int>(static_cast<DATE>(COleDateTime(nYear, nMonth, nDay, 1, 1, 1)));
}

// Decodes to bytes and reads these in the system's ANSI code page. The first MultiByteToWideChar
// call has no buffer and returns the length needed, the second fills a buffer of that length.
CString DecodeBlock(const CString& strBase64)
{
    const int nCapacity = Base64DecodedLength(strBase64.GetLength());
    if (nCapacity <= 0)
    {
        return CString();
    }
    CByteArray bytes;
    bytes.SetSize(nCapacity);
    const int nBytes = Base64Decode(bytes.GetData(), nCapacity, strBase64.GetString(), strBase64.GetLength());
    const LPCSTR pBytes = reinterpret_cast<LPCSTR>(bytes.GetData());
    const int nChars = MultiByteToWideChar(CP_ACP, 0, pBytes, nBytes, nullptr, 0);
    CString strText;
    if (nChars > 0)
    {
        MultiByteToWideChar(CP_ACP, 0, pBytes, nBytes, strText.GetBuffer(nChars), nChars);
        strText.ReleaseBuffer(nChars);
    }
    return strText;
}

CServerNotice EmptyNotice()
{
    return CServerNotice{CString(), CString(), 0, 0, kNoBuildLimit, 0};
}
} // namespace

// Lines take effect as they are read, so whatever was stored or deleted before an exception stays
// that way. A notice still open at the end of the block is dropped, since only an "END." line
// stores it.
void CServerNotifications::ParseReply(const CString& strReply)
{
    try
    {
        const int nTag = strReply.Find(kBlockTag);
        if (nTag < 0)
        {
            return;
        }
        const int nStart = nTag + static_cast<int>(wcslen(kBlockTag));
        // The bracket is not a base64 character, so the first one after the tag closes the block.
        const int nEnd = strReply.Find(L']', nStart);
        if (nEnd < 0 || nEnd - nStart > kMaxBlockChars)
        {
            return;
        }
        const CString strBlock = DecodeBlock(strReply.Mid(nStart, nEnd - nStart));
        CServerNotice notice = EmptyNotice();
        int nFrom = 0;
        while (nFrom < strBlock.GetLength())
        {
            int nNext = strBlock.Find(kLineSeparator, nFrom);
            if (nNext < 0)
            {
                nNext = strBlock.GetLength();
            }
            ApplyBlockLine(strBlock.Mid(nFrom, nNext - nFrom), notice);
            // Skips the 2 characters of kLineSeparator. In "ID:7|>MSG:Hi|>END." the lines start at
            // 0, 6 and 14; after the last one nFrom is 20, past the length of 18, and the loop
            // ends.
            nFrom = nNext + 2;
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: Cannot read the notices of the update server");
    }
}

// Tags are matched without regard to case, but "END." must match exactly. A line with an unknown
// tag is passed over.
void CServerNotifications::ApplyBlockLine(const CString& strLine, CServerNotice& notice)
{
    if (strLine == L"END.")
    {
        CloseNotice(notice);
        return;
    }
    const int nColon = strLine.Find(L':');
    const CString strValue = nColon < 0 ? CString() : strLine.Mid(nColon + 1);
    if (StartsWithNoCase(strLine, L"DELMSG:"))
    {
        // The deletion happens at once, so a block can delete an id and send it anew further down.
        const int nIndex = ReadNumber(strValue) != 0 ? FindById(ReadNumber(strValue)) : -1;
        if (nIndex >= 0)
        {
            m_notices.RemoveAt(nIndex);
        }
    }
    else if (StartsWithNoCase(strLine, L"ID:"))
    {
        notice.m_nId = ReadNumber(strValue);
    }
    else if (StartsWithNoCase(strLine, L"EXP:"))
    {
        const int nDay = ReadExpiryDay(strValue);
        // An unreadable date keeps the earlier value, which is no date limit unless a previous
        // line set one.
        if (nDay != 0)
        {
            notice.m_nExpiryDay = nDay;
        }
    }
    else if (StartsWithNoCase(strLine, L"MSG:"))
    {
        notice.m_strText = BoundText(strValue, kMaxTextChars);
    }
    else if (StartsWithNoCase(strLine, L"URL:"))
    {
        CString strLink = strValue;
        notice.m_strLink = KeepHttpsAddress(strLink.Trim(), L"Notice");
    }
    else if (StartsWithNoCase(strLine, L"EXPBUILD:"))
    {
        notice.m_nExpiryBuild = ReadNumber(strValue);
    }
}

// An id already in the store is not added again, so a repeated reply makes no doubles and leaves
// the stored notice unchanged. The pending notice is reset in either case, so that no field
// carries over into the next one.
void CServerNotifications::CloseNotice(CServerNotice& notice)
{
    if (!notice.m_strText.IsEmpty() && notice.m_nId != 0 && FindById(notice.m_nId) < 0)
    {
        Append(notice);
    }
    notice = EmptyNotice();
}

// The store keeps its newest kMaxNotices notices.
void CServerNotifications::Append(const CServerNotice& notice)
{
    // Add puts new notices at the end, so index 0 is the oldest. The loop also shortens a longer
    // list taken over by Load.
    while (m_notices.GetSize() >= kMaxNotices)
    {
        m_notices.RemoveAt(0);
    }
    m_notices.Add(notice);
}

void CServerNotifications::AddUpdateNotice(int nBuild, const CString& strVersion, const CString& strLink)
{
    try
    {
        CLanguage* pLanguage = GetLanguage();
        CString strText;
        if (pLanguage != nullptr)
        {
            strText = CString(pLanguage->GetString(L"MAIN_WND_STATUS_UPDATE_NOTIFICATION")) + L" " + strVersion + L". " +
                      pLanguage->GetString(L"MAIN_WND_STATUS_ENDING_CLICK_FOR_DETAILS");
        }
        else
        {
            strText = strVersion;
        }
        // Expiry day 0 leaves the end of this notice to the build alone: Purge removes it once
        // nBuild itself is running.
        Append(CServerNotice{BoundText(strText, kMaxTextChars), KeepHttpsAddress(strLink, L"Notice"), 0, 0, nBuild, -1});
    }
    catch (...)
    {
        LogPrintf(L"Error: Cannot add the update notice");
    }
}
