#pragma once

#include "app/integration/UpdateReply.h"

#include "Shared/framework/CString.h"

#include <functional>

// The running program's version as the update query reports it.
struct CRunningVersion
{
    int m_nMajor = 2;
    int m_nMinor = 17;
    int m_nBuild = 1410;
    CString m_strText = L"2.17 build 1410";
};

// Shows a found update (the update-available dialog); called on the UI thread.
using UpdateShowHandler = std::function<void(const CUpdateHandOver&)>;

// The query address: the checker address with the version, the beta wish and
// the program's common query (counters, system, language, name, version).
CString BuildUpdateQueryUrl(const CString& strCheckerAddress, bool bIncludeBeta, const CRunningVersion& version,
                            bool bSilent);

// The reply of the server, or the HTTP client's error text. Any thread.
CString FetchUpdateReply(const CString& strQueryUrl);

// What a reply means for the program, on the UI thread: the notices and the
// date of the last check are stored, a found update is handed to show (unless
// an automatic check meets an ignored version or a status-bar-only update),
// errors and "you have the latest version" are shown unless silent. True when
// the server answered "Success".
bool ApplyUpdateReply(const CString& strReply, const CString& strRunningVersion, bool bSilent,
                      const UpdateShowHandler& show);

// Query, fetch and apply in one, on the UI thread (the manual check).
bool RunUpdateQuery(bool bIncludeBeta, const CString& strCheckerAddress, const CRunningVersion& version, bool bSilent,
                    const UpdateShowHandler& show);
