/*
 * Builds the address of a manual page from the stored site settings, a topic and the current
 * language code, and opens it as a link. The settings live in one shared object, which should be
 * filled before the first help request.
 */
#include "OnlineHelp.h"

#include "Shared/core/Language.h"
#include "Shared/core/Launcher.h"

namespace
{
OnlineHelpSite& TheSite()
{
    // A local static is constructed on first use, so the site can be set or read even during
    // static initialisation.
    static OnlineHelpSite s_site;
    return s_site;
}
} // namespace

void SetOnlineHelpSite(const OnlineHelpSite& site)
{
    TheSite() = site;
}

const OnlineHelpSite& GetOnlineHelpSite()
{
    return TheSite();
}

// Only the version and language parts are formatted: the address and the
// topic go in as they are, whatever "%" they hold.
CString BuildOnlineHelpAddress(const OnlineHelpSite& site, const CString& strTopic, const CString& strLanguage)
{
    CString strVersion;
    // Versions 7 and 2 give "&version=7.2".
    strVersion.Format(L"&version=%d.%d", site.nMajorVersion, site.nMinorVersion);
    CString strLanguagePart;
    strLanguagePart.Format(L"&lng=%s", strLanguage.GetString());
    return site.strManualAddress + L"?app-name=" + site.strAppName + L"&topic=" + strTopic + strVersion +
           L"&platform=windows" + strLanguagePart;
}

void OpenOnlineHelp(const CString& strTopic)
{
    try
    {
        const CLanguage* pLanguage = GetLanguage();
        // Without a language object the code is empty and the address ends in "&lng=".
        const CString strLanguage = pLanguage != nullptr ? pLanguage->GetLanguageCode() : CString();
        OpenLink(BuildOnlineHelpAddress(TheSite(), strTopic, strLanguage), nullptr);
    }
    catch (...)
    {
    }
}
