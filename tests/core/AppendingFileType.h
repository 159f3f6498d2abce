#pragma once

#include "Shared/core/Launcher.h"

#include <windows.h>

// A file type whose open command appends "x" and a line break to the file.
// Registered for the user; Wine 8 does not show the user's classes in
// HKEY_CLASSES_ROOT, so there too when they do not appear.
class AppendingFileType
{
public:
    AppendingFileType()
    {
        SetDefault(HKEY_CURRENT_USER, L"Software\\Classes\\.qmtest", L"QmTest.Appender");
        SetDefault(HKEY_CURRENT_USER, L"Software\\Classes\\QmTest.Appender\\shell\\open\\command",
                   L"cmd /c echo x>>\"%1\"");
        if (!GetAssociationCommand(L"qmtest").IsEmpty())
        {
            return;
        }
        m_bClassesRoot = true;
        SetDefault(HKEY_CLASSES_ROOT, L".qmtest", L"QmTest.Appender");
        SetDefault(HKEY_CLASSES_ROOT, L"QmTest.Appender\\shell\\open\\command", L"cmd /c echo x>>\"%1\"");
    }

    ~AppendingFileType()
    {
        ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Classes\\.qmtest");
        ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Classes\\QmTest.Appender");
        if (m_bClassesRoot)
        {
            ::RegDeleteTreeW(HKEY_CLASSES_ROOT, L".qmtest");
            ::RegDeleteTreeW(HKEY_CLASSES_ROOT, L"QmTest.Appender");
        }
    }

    bool IsRegistered() const { return !GetAssociationCommand(L"qmtest").IsEmpty(); }

private:
    static void SetDefault(HKEY hRoot, LPCWSTR pszKey, LPCWSTR pszValue)
    {
        HKEY hKey = nullptr;
        if (::RegCreateKeyExW(hRoot, pszKey, 0, nullptr, 0, KEY_WRITE, nullptr, &hKey, nullptr) == ERROR_SUCCESS)
        {
            ::RegSetValueExW(hKey, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(pszValue),
                             static_cast<DWORD>((wcslen(pszValue) + 1) * sizeof(wchar_t)));
            ::RegCloseKey(hKey);
        }
    }

    bool m_bClassesRoot = false;
};
