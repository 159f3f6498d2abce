#pragma once

#include "Shared/core/UpdateQuery.h"
#include "Shared/framework/CString.h"

// Host name of the update server, from the build setting
// QM_UPDATE_SERVER_HOST (CMake cache variable).
CString GetUpdateServerHost();

// The update-check request: https to that host, with the statistics query
// of the running program appended. Empty when the host setting is unusable.
CString BuildUpdateCheckUrl(const CCommonQueryFacts& facts, bool bIncludeDataCounts);

// The address of the update check: https to the update server's host with
// the path "/update/check". Tests may set QM_UPDATE_CHECK_URL to a loopback
// server ("http://127.0.0.1:PORT/..."); any other value is ignored.
CString GetUpdateCheckerAddress();
