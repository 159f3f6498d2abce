#include "app/integration/ServerNotifications.h"

#include "Shared/core/AppConnector.h"
#include "Shared/core/Clock.h"
#include "Shared/framework/CArchive.h"
#include "Shared/framework/CMemFile.h"

#include <utility>

namespace
{
const UINT kGrowBytes = 1024;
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
    Purge(pConnector != nullptr ? pConnector->GetBuildNumber() : 0, ClockNow());
    INT_PTR nCount = m_notices.GetSize();
    if (nCount == 0)
    {
        return false;
    }
    // The tick count wraps as a 32-bit count, as the system's does.
    DWORD nTurn = static_cast<DWORD>(ClockTicks()) / kNoticeMilliseconds;
    const CServerNotice& notice = m_notices[static_cast<INT_PTR>(nTurn % static_cast<DWORD>(nCount))];
    strText = notice.m_strText;
    strLink = notice.m_strLink;
    return true;
}

void CServerNotifications::Purge(unsigned nRunningBuild, const COleDateTime& now)
{
    try
    {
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
