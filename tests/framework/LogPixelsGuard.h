#pragma once

#include <windows.h>

// Keeps the prefix's "LogPixels" value and puts it back (or removes it) at
// the end. A 144 found at the start is a leftover of an interrupted run.
class LogPixelsGuard
{
public:
    LogPixelsGuard()
    {
        DWORD dwSize = sizeof(m_dwOld);
        m_bHadValue = ::RegGetValueW(HKEY_CURRENT_USER, kKey, L"LogPixels", RRF_RT_REG_DWORD, nullptr, &m_dwOld,
                                     &dwSize) == ERROR_SUCCESS &&
                      m_dwOld != kTestDpi;
    }
    ~LogPixelsGuard()
    {
        if (m_bHadValue)
        {
            Set(m_dwOld);
        }
        else
        {
            ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, L"LogPixels");
        }
    }
    static bool Set(DWORD dwValue)
    {
        return ::RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"LogPixels", REG_DWORD, &dwValue, sizeof(dwValue)) ==
               ERROR_SUCCESS;
    }

    static constexpr DWORD kTestDpi = 144;

private:
    static constexpr LPCWSTR kKey = L"Control Panel\\Desktop";
    DWORD m_dwOld = 0;
    bool m_bHadValue = false;
};
