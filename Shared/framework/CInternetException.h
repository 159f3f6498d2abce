#pragma once

#include "CException.h"

#include <windows.h>

// Failure of a WinInet call; m_dwError is the WinInet or system error code.
class CInternetException : public CException
{
    DECLARE_DYNAMIC(CInternetException)

public:
    explicit CInternetException(DWORD dwError);

    BOOL GetErrorMessage(LPWSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const override;

    DWORD_PTR m_dwContext = 0;
    DWORD m_dwError;
};

// Throws a CInternetException; an error of 0 takes GetLastError().
[[noreturn]] void AfxThrowInternetException(DWORD_PTR dwContext, DWORD dwError = 0);
