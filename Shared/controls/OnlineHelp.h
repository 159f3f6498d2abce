#pragma once

#include "Shared/framework/CString.h"

// Where the online manual lives; the host fills it at start-up. The base
// address is a setting and may hold "%": it is never used as a format.
struct OnlineHelpSite
{
    CString strManualAddress; // e.g. "https://host/online-manual"
    CString strAppName;       // the "app-name" query value
    int nMajorVersion = 0;
    int nMinorVersion = 0;
};

void SetOnlineHelpSite(const OnlineHelpSite& site);
const OnlineHelpSite& GetOnlineHelpSite();

// The manual page address of a topic for a language code.
CString BuildOnlineHelpAddress(const OnlineHelpSite& site, const CString& strTopic, const CString& strLanguage);

// Opens the manual page of a topic ("contents", "global-search", ...) in the
// browser, in the loaded language; any failure leaves the help unopened.
void OpenOnlineHelp(const CString& strTopic);
