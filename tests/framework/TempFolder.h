/*
 * Gives a test its own folder, named from the process id and a counter, and cleans it up by scope.
 * File() builds paths inside it; check IsValid() where creation may fail.
 */
#pragma once

#include "Shared/framework/CString.h"

#include <windows.h>

// A fresh folder under the system temp folder, removed with its files (one
// level deep) when the object goes away.
class TempFolder
{
public:
    TempFolder()
    {
        wchar_t szTemp[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, szTemp);
        for (int i = 0; i < 1000; ++i)
        {
            m_strPath.Format(L"%sqm_fw_%lu_%d", szTemp, ::GetCurrentProcessId(), i);
            // Creation fails for a name that exists, so a leftover folder moves the search to the
            // next number.
            if (::CreateDirectoryW(m_strPath, nullptr))
            {
                return;
            }
        }
        // The empty path marks failure: the destructor then deletes nothing.
        m_strPath.Empty();
    }

    ~TempFolder()
    {
        if (m_strPath.IsEmpty())
        {
            return;
        }
        WIN32_FIND_DATAW data;
        HANDLE hFind = ::FindFirstFileW(m_strPath + L"\\*", &data);
        if (hFind != INVALID_HANDLE_VALUE)
        {
            do
            {
                ::DeleteFileW(m_strPath + L"\\" + data.cFileName);
            } while (::FindNextFileW(hFind, &data));
            ::FindClose(hFind);
        }
        ::RemoveDirectoryW(m_strPath);
    }

    // A copy would remove the same folder twice.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    bool IsValid() const { return !m_strPath.IsEmpty(); }
    CString File(LPCWSTR lpszName) const { return m_strPath + L"\\" + lpszName; }
    const CString& Path() const { return m_strPath; }

private:
    CString m_strPath;
};
