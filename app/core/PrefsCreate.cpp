// The application's preferences with the parts from above the product's core
// library; compiled into the program, which links every layer.
#include "app/core/Prefs.h"
#include "app/dialogs/SearchProviders.h"
#include "app/integration/ServerNotifications.h"

namespace
{
CProductPrefsParts MakeProductParts()
{
    CProductPrefsParts parts;
    parts.m_pServerNotices = std::make_unique<CServerNotifications>();
    const CSearchProvider& provider = GetSearchProvider(0);
    parts.m_strSearchProviderName = provider.m_pszName;
    parts.m_strSearchProviderPattern = provider.m_pszQueryPattern;
    return parts;
}
} // namespace

CPrefs::CPrefs() : CPrefs(MakeProductParts())
{
}
