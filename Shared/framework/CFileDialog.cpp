#include "CFileDialog.h"

#include "Shared/framework/CWnd.h"

#include <cwchar>

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCWSTR lpszDefExt, LPCWSTR lpszFileName, DWORD dwFlags,
                         LPCWSTR lpszFilter, CWnd* pParentWnd)
    : m_bOpenFileDialog(bOpenFileDialog), m_szFileName{}, m_szFileTitle{}
{
    m_ofn = OPENFILENAMEW{};
    m_ofn.lStructSize = sizeof(m_ofn);
    m_ofn.hwndOwner = pParentWnd != nullptr ? pParentWnd->GetSafeHwnd() : nullptr;
    m_ofn.Flags = dwFlags | OFN_EXPLORER | OFN_ENABLESIZING;
    if (lpszDefExt != nullptr)
    {
        m_strDefExt = lpszDefExt;
        m_ofn.lpstrDefExt = m_strDefExt;
    }
    if (lpszFileName != nullptr)
    {
        wcsncpy(m_szFileName, lpszFileName, _countof(m_szFileName) - 1);
    }
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = _countof(m_szFileName);
    m_ofn.lpstrFileTitle = m_szFileTitle;
    m_ofn.nMaxFileTitle = _countof(m_szFileTitle);
    if (lpszFilter != nullptr)
    {
        m_strFilter = lpszFilter;
        m_strFilter += L'|';
    }
}

INT_PTR CFileDialog::DoModal()
{
    // The filter is kept with '|' until now so that callers may change it.
    CString strFilter = m_strFilter;
    LPWSTR pszFilter = strFilter.GetBuffer(strFilter.GetLength() + 1);
    for (LPWSTR p = pszFilter; *p != 0; ++p)
    {
        if (*p == L'|')
        {
            *p = 0;
        }
    }
    m_ofn.lpstrFilter = strFilter.IsEmpty() ? nullptr : pszFilter;
    BOOL bOk = m_bOpenFileDialog ? GetOpenFileNameW(&m_ofn) : GetSaveFileNameW(&m_ofn);
    strFilter.ReleaseBuffer(0);
    m_ofn.lpstrFilter = nullptr;
    return bOk ? IDOK : IDCANCEL;
}

CString CFileDialog::GetPathName() const
{
    return CString(m_szFileName);
}

CString CFileDialog::GetFileName() const
{
    return CString(m_szFileTitle);
}
