#pragma once

#include "Shared/core/ConfigFile.h"
#include "Shared/core/PrefsSection.h"
#include "Shared/framework/CArray.h"
#include "Shared/framework/COleDateTime.h"
#include "Shared/framework/CString.h"

class CArchive;

// One notice of the update server.
struct CServerNotice
{
    CString m_strText;
    CString m_strLink;       // may be empty
    int m_nExpiryDay = 0;    // whole days of an OLE date; 0 no date limit
    int m_nReserved = 0;     // written as 0
    int m_nExpiryBuild = 0;  // shown while the running build is below it
    int m_nId = 0;           // the server's number; -1 for an update notice
};

using CServerNoticeArray = CArray<CServerNotice, const CServerNotice&>;

// The store of update-server notices kept in the preferences under the binary
// value "GLOBAL_SEARCH_HASH": a reserved list of text pairs, written back
// unchanged, and the notices. A reset of the preferences leaves it alone.
class CServerNotifications : public CPrefsSection
{
public:
    CServerNotifications() = default;
    ~CServerNotifications() override = default;

    // A missing value leaves the store unchanged; broken data is ignored.
    void Load(const CConfigFile& file);
    void Save(CConfigFile& file) const;
    // Index of the notice with that id; -1 when none.
    int FindById(int nId) const;
    // Purges, then picks the notices in turn, one every 65 s of ClockTicks.
    // False (both texts empty) when none is left.
    bool GetNoticeToShow(CString& strText, CString& strLink);
    // Drops notices past their expiry day (before today's whole day) and
    // those whose expiry build the running build has reached; all of them
    // when that fails.
    void Purge(unsigned nRunningBuild, const COleDateTime& now);
    // Reads the notice block ("Transmit[" base64 "]") of an update reply:
    // deletions by id and new notices. Texts are cut to their bounds, links
    // other than https are dropped (logged), the store holds at most
    // kMaxNotices. A reply without a complete block changes nothing.
    void ParseReply(const CString& strReply);
    // The notice of a found update: shown while the running build is below
    // nBuild; id -1.
    void AddUpdateNotice(int nBuild, const CString& strVersion, const CString& strLink);

    static constexpr int kMaxNotices = 32;
    static constexpr int kMaxTextChars = 512;
    static constexpr int kMaxLinkChars = 2048;

    void LoadSection(const CConfigFile& file) override { Load(file); }
    void SaveSection(CConfigFile& file) override { Save(file); }
    void ResetSection() override {}

    CConfigEntryArray m_pairs;
    CServerNoticeArray m_notices;

private:
    void ApplyBlockLine(const CString& strLine, CServerNotice& notice);
    void CloseNotice(CServerNotice& notice);
    void Append(const CServerNotice& notice);
    void Store(CArchive& ar) const;
    static void Read(CArchive& ar, CConfigEntryArray& pairs, CServerNoticeArray& notices);
};
