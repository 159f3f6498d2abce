/*
 * Asks the update server about a newer version and turns the answer into stored notices, log lines
 * and message boxes. The query address is built from the running version and the common facts,
 * fetched as text, parsed into a CUpdateReply and then applied. Fetching is kept apart from
 * applying because only the latter reads and writes the preferences and opens windows. A silent
 * run suppresses the message boxes here but still stores and logs.
 */
#include "UpdateCheck.h"

#include "ServerNotifications.h"

#include "Shared/controls/MsgBoxes.h"
#include "Shared/core/AppConnector.h"
#include "Shared/core/Clock.h"
#include "Shared/core/HttpClient.h"
#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/core/PrefsBase.h"
#include "Shared/core/UpdateQuery.h"

namespace
{
const wchar_t kProductName[] = L"Quillmarsh";
// An update reply is a few lines; anything larger is not one.
const ULONGLONG kMaxReplyBytes = 256 * 1024;

CString AppTitle()
{
    CAppConnector* pConnector = GetAppConnector();
    return pConnector != nullptr ? pConnector->GetAppTitle() : CString();
}

CString LanguageText(LPCWSTR pszKey)
{
    CLanguage* pLanguage = GetLanguage();
    return pLanguage != nullptr ? CString(pLanguage->GetString(pszKey)) : CString(pszKey);
}

// Reached only for a successful reply, so a failed check leaves the date of the last check as it
// was. The date is stored even when the notices object is absent or of another type.
void StoreNoticesAndDate(const CString& strReply)
{
    CPrefsBase* pPrefs = GetPrefs();
    if (pPrefs == nullptr)
    {
        return;
    }
    auto* pNotices = dynamic_cast<CServerNotifications*>(pPrefs->GetServerNotices());
    if (pNotices != nullptr)
    {
        pNotices->ParseReply(strReply);
    }
    pPrefs->m_dLastCheckForUpdatesDateTime = static_cast<double>(ClockNow());
}

// The ignored version matters only to silent checks: with "2.18" ignored, a silent check that
// finds "2.18" shows nothing, while a manual one still does.
bool ShouldShow(const CUpdateReply& reply, bool bSilent)
{
    if (reply.m_strNotificationType == L"StatusBar")
    {
        return !bSilent;
    }
    const CPrefsBase* pPrefs = GetPrefs();
    const CString strIgnored = pPrefs != nullptr ? pPrefs->m_strAppVerToIgnoreOnCheckingUpdates : CString();
    return !bSilent || reply.m_strVersionFull != strIgnored;
}

void ReportUpdate(const CUpdateReply& reply, const CString& strRunningVersion, bool bSilent,
                  const UpdateShowHandler& show)
{
    CPrefsBase* pPrefs = GetPrefs();
    auto* pNotices = pPrefs != nullptr ? dynamic_cast<CServerNotifications*>(pPrefs->GetServerNotices()) : nullptr;
    // The notice is added before the decision to show, so an update that is held back is still
    // recorded. The link falls back to the download address when there is no what's-new address.
    if (pNotices != nullptr)
    {
        const CString& strLink = reply.m_strWhatsNewUrl.IsEmpty() ? reply.m_strDownloadUrl : reply.m_strWhatsNewUrl;
        pNotices->AddUpdateNotice(reply.m_nBuild, reply.m_strVersionFull, strLink);
    }
    LogPrintf(L"Info: Update available: %s", reply.m_strVersionFull.GetString());
    // An empty std::function throws when called, so a missing handler ends here as well.
    if (!ShouldShow(reply, bSilent) || !show)
    {
        return;
    }
    CUpdateHandOver handOver;
    handOver.m_strAvailable = reply.m_strVersionFull;
    handOver.m_strRunning = strRunningVersion;
    handOver.m_strUpdateType = reply.m_strUpdateType;
    handOver.m_strDownloadUrl = reply.m_strDownloadUrl;
    handOver.m_strWhatsNewUrl = reply.m_strWhatsNewUrl;
    show(handOver);
}

void ReportFailure(const CString& strReply, bool bSilent)
{
    CString strText = LanguageText(L"COMMON_SERVER_COMMUNICATON_ERROR");
    strText.Replace(L"^R", CleanReplyForDisplay(strReply));
    // The text goes in as an argument, not as the format, so a percent sign in the language string
    // cannot be read as a format field.
    LogPrintf(L"%s", strText.GetString());
    if (!bSilent)
    {
        AppMessageBox(strText, MB_OK | MB_ICONERROR, AppTitle());
    }
}
} // namespace

CString BuildUpdateQueryUrl(const CString& strCheckerAddress, bool bIncludeBeta, const CRunningVersion& version,
                            bool bSilent)
{
    CCommonQueryFacts facts;
    GatherQueryFacts(facts);
    facts.m_strAppName = kProductName;
    facts.m_nMajor = version.m_nMajor;
    facts.m_nMinor = version.m_nMinor;
    facts.m_nBuild = version.m_nBuild;
    CString strCommon = BuildCommonQuery(facts, false);
    // The format below puts its own '&' before the common part, so a leading one is removed to
    // avoid "&&".
    if (strCommon.Left(1) == L"&")
    {
        strCommon = strCommon.Mid(1);
    }
    // The checker address must come without a query of its own, as '?' is added here. For 2.17
    // build 1410 without beta the result continues
    // "?ver_major=2&ver_minor=17&build=1410&want_beta=0&".
    CString strQuery;
    strQuery.Format(L"%s?ver_major=%d&ver_minor=%d&build=%d&want_beta=%d&%s", strCheckerAddress.GetString(),
                    version.m_nMajor, version.m_nMinor, version.m_nBuild, bIncludeBeta ? 1 : 0, strCommon.GetString());
    if (bSilent)
    {
        strQuery += L"&silent_mode=true";
    }
    return strQuery;
}

CString FetchUpdateReply(const CString& strQueryUrl)
{
    CHttpClient client;
    return client.Get(strQueryUrl, true, kMaxReplyBytes);
}

bool ApplyUpdateReply(const CString& strReply, const CString& strRunningVersion, bool bSilent,
                      const UpdateShowHandler& show)
{
    // The handler passed as show runs inside this block too, so an exception from it is logged and
    // makes the result false, even though the date may already be stored.
    try
    {
        const CUpdateReply reply = CUpdateReply::Parse(strReply);
        if (!reply.m_bSuccess)
        {
            ReportFailure(strReply, bSilent);
            return false;
        }
        StoreNoticesAndDate(strReply);
        if (reply.m_bUpdateAvailable)
        {
            ReportUpdate(reply, strRunningVersion, bSilent, show);
        }
        else if (!bSilent)
        {
            AppMessageBox(LanguageText(L"CHECKUPDATES_DLG_YOU_HAVE_LATEST_VER_MSG"), MB_OK | MB_ICONINFORMATION,
                          AppTitle());
        }
        return true;
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught while reading the update reply");
        return false;
    }
}

bool RunUpdateQuery(bool bIncludeBeta, const CString& strCheckerAddress, const CRunningVersion& version, bool bSilent,
                    const UpdateShowHandler& show)
{
    const CString strReply = FetchUpdateReply(BuildUpdateQueryUrl(strCheckerAddress, bIncludeBeta, version, bSilent));
    return ApplyUpdateReply(strReply, version.m_strText, bSilent, show);
}
