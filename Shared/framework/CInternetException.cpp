/*
 * Carries a WinInet error code with its context and turns the code into text.
 * AfxThrowInternetException builds the exception and throws it by value.
 */
#include "CInternetException.h"

#include <cwchar>

IMPLEMENT_DYNAMIC(CInternetException, CException)

CInternetException::CInternetException(DWORD dwError) : m_dwError(dwError)
{
}

BOOL CInternetException::GetErrorMessage(LPWSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const
{
    if (pnHelpContext != nullptr)
    {
        *pnHelpContext = 0;
    }
    if (lpszError == nullptr || nMaxError == 0)
    {
        return FALSE;
    }
    *lpszError = 0;
    // WinInet's own codes have their texts in wininet.dll; other codes fall through to the system
    // table.
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS, GetModuleHandleW(L"wininet.dll"),
                             m_dwError, 0, lpszError, nMaxError, nullptr);
    if (n == 0)
    {
        n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, m_dwError, 0, lpszError,
                           nMaxError, nullptr);
    }
    if (n == 0)
    {
        swprintf(lpszError, nMaxError, L"Internet error %lu", static_cast<unsigned long>(m_dwError));
        // Keeps the text terminated when the buffer is too short for it.
        lpszError[nMaxError - 1] = 0;
    }
    return TRUE;
}

void AfxThrowInternetException(DWORD_PTR dwContext, DWORD dwError)
{
    // Call this directly after the failure, since another API call may replace the last error.
    CInternetException e(dwError != 0 ? dwError : GetLastError());
    e.m_dwContext = dwContext;
    throw e;
}
