#include "FormatUtils.h"

#include "Shared/core/Language.h"

namespace
{
CString UnitText(CLanguage* pLanguage, LPCWSTR pszKey, LPCWSTR pszEnglish)
{
    return CString(pLanguage != nullptr ? pLanguage->GetString(pszKey) : pszEnglish);
}
} // namespace

CString FormatFileSize(ULONGLONG nBytes, CLanguage* pLanguage, bool bForceKilobytes)
{
    const ULONGLONG kKB = 1024;
    const ULONGLONG kMB = 1048576;
    const ULONGLONG kGB = 1073741824;
    CString text;
    if (nBytes < kKB && !bForceKilobytes)
    {
        float value = static_cast<float>(nBytes);
        text.Format(L"%.0f %s", static_cast<double>(value), UnitText(pLanguage, L"SIZE_BYTES", L"Bytes").GetString());
    }
    else if (nBytes < kMB)
    {
        float value = static_cast<float>(nBytes) / 1024.0f;
        text.Format(L"%.2f%s", static_cast<double>(value), UnitText(pLanguage, L"SIZE_KB", L"Kb").GetString());
    }
    else if (nBytes < kGB)
    {
        float value = static_cast<float>(nBytes) / 1048576.0f;
        text.Format(L"%.2f%s", static_cast<double>(value), UnitText(pLanguage, L"SIZE_MB", L"Mb").GetString());
    }
    else
    {
        float value = static_cast<float>(nBytes) / 1073741824.0f;
        text.Format(L"%.2f%s", static_cast<double>(value), UnitText(pLanguage, L"SIZE_GB", L"Gb").GetString());
    }
    return text;
}
