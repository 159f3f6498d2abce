/*
 * Gives each test its own folder on disk. SetUp clears leftovers and creates the root, Make adds
 * folders below it, and TearDown deletes everything recursively.
 */
#pragma once

#include "Shared/framework/CString.h"

#include <gtest/gtest.h>

#include <windows.h>

// Removes a folder (path with a trailing backslash) with everything in it.
inline void RemoveTree(const CString& strFolder)
{
    WIN32_FIND_DATAW data;
    HANDLE hFind = ::FindFirstFileW(strFolder + L"*", &data);
    // A folder that does not exist ends up here with an invalid handle, so SetUp can call this
    // before the root exists.
    if (hFind != INVALID_HANDLE_VALUE)
    {
        do
        {
            CString name(data.cFileName);
            if (name == L"." || name == L"..")
            {
                // Following these two entries would recurse into the same folder again or climb to
                // its parent.
                continue;
            }
            if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            {
                RemoveTree(strFolder + name + L"\\");
            }
            else
            {
                ::DeleteFileW(strFolder + name);
            }
        } while (::FindNextFileW(hFind, &data));
        ::FindClose(hFind);
    }
    ::RemoveDirectoryW(strFolder);
}

// A fresh folder tree under the temporary folder; paths end with a backslash.
class FolderTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        wchar_t szTemp[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, szTemp);
        // The process ID separates parallel runs and the counter separates tests: process 1234
        // uses qm_themes_1234_0, then qm_themes_1234_1.
        m_strRoot.Format(L"%sqm_themes_%lu_%d\\", szTemp, ::GetCurrentProcessId(), s_nNext++);
        RemoveTree(m_strRoot);
        ASSERT_TRUE(::CreateDirectoryW(m_strRoot, nullptr));
    }

    void TearDown() override { RemoveTree(m_strRoot); }

    // CreateDirectoryW makes one level at a time, so "a\b" creates a, then a\b. Levels that
    // already exist are simply passed.
    CString Make(LPCWSTR pszRelative) const
    {
        CString path = m_strRoot;
        int nStart = 0;
        CString relative(pszRelative);
        for (CString part = relative.Tokenize(L"\\", nStart); !part.IsEmpty(); part = relative.Tokenize(L"\\", nStart))
        {
            path += part + L"\\";
            ::CreateDirectoryW(path, nullptr);
        }
        return path;
    }

    CString m_strRoot;
    static inline int s_nNext = 0;
};
