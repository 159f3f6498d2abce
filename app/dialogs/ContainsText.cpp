/*
 * Turns a translated template and two counts into display text, so that callers need not check the
 * translation themselves.
 */
#include "app/dialogs/ContainsText.h"

#include "Shared/core/Logger.h"

namespace
{
const wchar_t kEnglishContains[] = L"^n Notes, ^f Folders";
}

CString FormatContainsText(const CString& strTemplate, LPCWSTR pszKey, int nNotes, int nFolders)
{
    CString strText = strTemplate;
    // One missing tag is enough: "^n Notes" alone is rejected, as it would drop the folder count.
    if (strText.Find(L"^n") < 0 || strText.Find(L"^f") < 0)
    {
        LogPrintf(L"Error: %s string has incorrect format (no ^n and/or ^f fields found)", pszKey);
        strText = kEnglishContains;
    }
    CString strNumber;
    strNumber.Format(L"%d", nNotes);
    strText.Replace(L"^n", strNumber);
    strNumber.Format(L"%d", nFolders);
    strText.Replace(L"^f", strNumber);
    return strText;
}
