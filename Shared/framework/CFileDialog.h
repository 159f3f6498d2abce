#pragma once

#include "Shared/framework/CString.h"

#include <windows.h>

#include <commdlg.h>

class CWnd;

// The system's open and save dialogs. The filter uses '|' between its parts
// (as "Text (*.txt)|*.txt||"); DoModal returns IDOK or IDCANCEL.
class CFileDialog
{
public:
    CFileDialog(BOOL bOpenFileDialog, LPCWSTR lpszDefExt = nullptr, LPCWSTR lpszFileName = nullptr,
                DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCWSTR lpszFilter = nullptr,
                CWnd* pParentWnd = nullptr);
    virtual ~CFileDialog() = default;

    virtual INT_PTR DoModal();

    CString GetPathName() const;
    CString GetFileName() const;

    OPENFILENAMEW m_ofn;

    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;

private:
    BOOL m_bOpenFileDialog;
    CString m_strDefExt;
    CString m_strFilter; // '|' replaced by NULs
    CString m_strTitle;
    WCHAR m_szFileName[MAX_PATH * 4];
    WCHAR m_szFileTitle[MAX_PATH];
};
