#include "Launcher.h"

#include <cstdarg>
#include <cstdio>

CString GetLastErrorText()
{
    DWORD error = GetLastError();
    if (error == 0)
    {
        return CString();
    }
    LPWSTR pBuffer = nullptr;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, error, 1033, reinterpret_cast<LPWSTR>(&pBuffer), 0, nullptr);
    CString text;
    if (n != 0 && pBuffer != nullptr)
    {
        text = CString(pBuffer, static_cast<int>(n));
    }
    if (pBuffer != nullptr)
    {
        LocalFree(pBuffer);
    }
    return text;
}

int ScanNarrowText(const char* pszText, const char* pszFormat, ...)
{
    if (pszText == nullptr || pszFormat == nullptr)
    {
        return 0;
    }
    va_list args;
    va_start(args, pszFormat);
    int n = vsscanf(pszText, pszFormat, args);
    va_end(args);
    return n;
}
