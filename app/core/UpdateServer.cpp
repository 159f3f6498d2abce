#include "UpdateServer.h"

#ifndef QM_UPDATE_SERVER_HOST
#error QM_UPDATE_SERVER_HOST is set by the build
#endif

#define QM_WIDEN2(x) L##x
#define QM_WIDEN(x) QM_WIDEN2(x)

CString GetUpdateServerHost()
{
    return QM_WIDEN(QM_UPDATE_SERVER_HOST);
}

CString BuildUpdateCheckUrl(const CCommonQueryFacts& facts, bool bIncludeDataCounts)
{
    return BuildUpdateRequestUrl(GetUpdateServerHost(), L"/check.php?q=update",
                                 BuildCommonQuery(facts, bIncludeDataCounts));
}
