/*
 * Runs an open or save dialog and hands out the chosen paths. DoModal prepares the filter, then
 * RunDialog takes the answer from an installed seam function, else from a scripted answer, else
 * from the system dialog. The first two go through StoreAnswer, which fills the buffers behind
 * m_ofn in the system's layout, so the getters and the GetStartPosition/GetNextPathName walk read
 * one format whatever the source. m_ofn points into the object's own strings and arrays, so those
 * must stay in place while it is used.
 */
#include "CFileDialog.h"

#include "Shared/framework/CWnd.h"
#include "Shared/framework/FileDialogScript.h"

#include <cwchar>

namespace
{
// The local static is built on first use, so SetSeam works even during static initialisation.
CFileDialog::Seam& TheSeam()
{
    static CFileDialog::Seam s_seam;
    return s_seam;
}
} // namespace

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCWSTR lpszDefExt, LPCWSTR lpszFileName, DWORD dwFlags,
                         LPCWSTR lpszFilter, CWnd* pParentWnd)
    : m_bOpenFileDialog(bOpenFileDialog), m_dwError(0), m_szFileName{}, m_szFileTitle{}
{
    m_ofn = OPENFILENAMEW{};
    m_ofn.lStructSize = sizeof(m_ofn);
    m_ofn.hwndOwner = pParentWnd != nullptr ? pParentWnd->GetSafeHwnd() : nullptr;
    m_ofn.Flags = dwFlags | OFN_EXPLORER | OFN_ENABLESIZING;
    if (lpszDefExt != nullptr)
    {
        m_strDefExt = lpszDefExt;
        // Points at the member copy, so the caller's string need not outlive the constructor.
        m_ofn.lpstrDefExt = m_strDefExt;
    }
    if (lpszFileName != nullptr)
    {
        // At most 1039 characters are copied into the zeroed array of 1040, so a terminator
        // remains even for an overlong name.
        wcsncpy(m_szFileName, lpszFileName, _countof(m_szFileName) - 1);
    }
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = _countof(m_szFileName);
    if ((dwFlags & OFN_ALLOWMULTISELECT) != 0)
    {
        m_multiBuffer.assign(kMultiSelectBufferChars, 0);
        wcsncpy(m_multiBuffer.data(), m_szFileName, _countof(m_szFileName));
        m_ofn.lpstrFile = m_multiBuffer.data();
        m_ofn.nMaxFile = kMultiSelectBufferChars;
    }
    m_ofn.lpstrFileTitle = m_szFileTitle;
    m_ofn.nMaxFileTitle = _countof(m_szFileTitle);
    if (lpszFilter != nullptr)
    {
        m_strFilter = lpszFilter;
        // The added bar becomes a NUL in DoModal and the string's own terminator follows it. A
        // filter such as "Text|*.txt" thus ends with the two NULs the system needs.
        m_strFilter += L'|';
    }
}

void CFileDialog::SetSeam(Seam seam)
{
    TheSeam() = std::move(seam);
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
    BOOL bOk = RunDialog();
    strFilter.ReleaseBuffer(0);
    // The filter text lives in a local string, so the pointer must not survive this call.
    m_ofn.lpstrFilter = nullptr;
    if (!bOk && m_ofn.lpstrFile != nullptr && m_ofn.nMaxFile > 0)
    {
        m_ofn.lpstrFile[0] = 0; // a failed choice leaves nothing to read
    }
    return bOk ? IDOK : IDCANCEL;
}

BOOL CFileDialog::RunDialog()
{
    m_dwError = 0;
    if (TheSeam())
    {
        // A refusal here leaves m_dwError at 0, which callers read as a cancel.
        FileDialogAnswer answer = TheSeam()(m_ofn, m_bOpenFileDialog);
        return answer.bOk && StoreAnswer(answer);
    }
    FileDialogAnswer scripted;
    if (CFileDialogScript::TakeAnswer(scripted))
    {
        return scripted.bOk && StoreAnswer(scripted);
    }
    BOOL bOk = m_bOpenFileDialog ? ::GetOpenFileNameW(&m_ofn) : ::GetSaveFileNameW(&m_ofn);
    if (!bOk)
    {
        // This gives 0 when the user merely cancelled, and an error code otherwise.
        m_dwError = ::CommDlgExtendedError();
    }
    return bOk;
}

// Stores the answer as the system does: one full path, or (several names
// with multi-select) the folder and the names, each ended by a NUL, with a
// second NUL at the end.
BOOL CFileDialog::StoreAnswer(const FileDialogAnswer& answer)
{
    if (answer.names.empty())
    {
        m_dwError = FNERR_INVALIDFILENAME;
        return FALSE;
    }
    std::vector<CString> parts;
    bool bMulti = answer.names.size() > 1;
    if (bMulti && (m_ofn.Flags & OFN_ALLOWMULTISELECT) == 0)
    {
        m_dwError = FNERR_INVALIDFILENAME;
        return FALSE;
    }
    if (bMulti)
    {
        parts.push_back(answer.strFolder);
        parts.insert(parts.end(), answer.names.begin(), answer.names.end());
    }
    else
    {
        CString path = answer.strFolder;
        // An empty folder adds no separator, so a name that is already a full path stays as it is.
        if (!path.IsEmpty() && path[path.GetLength() - 1] != L'\\')
        {
            path += L'\\';
        }
        parts.push_back(path + answer.names[0]);
    }
    // Counts characters: one for the closing NUL, plus each part with its own. Folder "C:\d" with
    // "a.txt" and "b.txt" needs 1 + 5 + 6 + 6 = 18.
    size_t nNeeded = 1;
    for (const CString& part : parts)
    {
        nNeeded += static_cast<size_t>(part.GetLength()) + 1;
    }
    if (m_ofn.lpstrFile == nullptr || nNeeded > m_ofn.nMaxFile)
    {
        m_dwError = FNERR_BUFFERTOOSMALL;
        return FALSE;
    }
    WCHAR* p = m_ofn.lpstrFile;
    for (const CString& part : parts)
    {
        wmemcpy(p, part.GetString(), static_cast<size_t>(part.GetLength()));
        p += part.GetLength();
        *p++ = 0;
    }
    *p = 0;
    CString first = bMulti ? answer.names[0] : parts[0];
    int nSlash = first.ReverseFind(L'\\');
    CString title = nSlash >= 0 ? first.Mid(nSlash + 1) : first;
    if (m_ofn.lpstrFileTitle != nullptr && m_ofn.nMaxFileTitle > 0)
    {
        wcsncpy(m_ofn.lpstrFileTitle, title, m_ofn.nMaxFileTitle - 1);
        m_ofn.lpstrFileTitle[m_ofn.nMaxFileTitle - 1] = 0;
    }
    // Offset of the first file name in the buffer: 5 both for "C:\d\a.txt" (slash at 4) and for
    // folder "C:\d" followed by its NUL. Without a slash, -1 + 1 gives 0.
    m_ofn.nFileOffset = static_cast<WORD>(bMulti ? parts[0].GetLength() + 1 : nSlash + 1);
    return TRUE;
}

CString CFileDialog::GetPathName() const
{
    // Reading stops at the first NUL, so after a choice of several names this is only the folder.
    return CString(m_ofn.lpstrFile);
}

CString CFileDialog::GetFileName() const
{
    return CString(m_ofn.lpstrFileTitle);
}

CString CFileDialog::GetFileExt() const
{
    CString name = GetFileName();
    int nDot = name.ReverseFind(L'.');
    // Only the part after the last dot counts: "a.tar.gz" gives "gz".
    return nDot >= 0 ? name.Mid(nDot + 1) : CString();
}

// A position is the 1-based offset of the next name in the result buffer.
POSITION CFileDialog::GetStartPosition() const
{
    if (m_ofn.lpstrFile == nullptr || m_ofn.lpstrFile[0] == 0)
    {
        return nullptr;
    }
    // Offsets are shifted by one so that offset 0 differs from null, which marks the end of the
    // walk.
    return reinterpret_cast<POSITION>(static_cast<UINT_PTR>(1));
}

CString CFileDialog::GetNextPathName(POSITION& pos) const
{
    const WCHAR* pBuffer = m_ofn.lpstrFile;
    // pos must be a non-null value from GetStartPosition or from the previous call.
    size_t nOffset = reinterpret_cast<UINT_PTR>(pos) - 1;
    pos = nullptr;
    if (pBuffer == nullptr)
    {
        return CString();
    }
    size_t nFirstLength = wcslen(pBuffer);
    // A single choice has a second NUL right after the path; a further character there means a
    // folder followed by names.
    bool bMulti = (m_ofn.Flags & OFN_ALLOWMULTISELECT) != 0 && pBuffer[nFirstLength + 1] != 0;
    if (!bMulti)
    {
        return CString(pBuffer); // one full path
    }
    if (nOffset == 0)
    {
        nOffset = nFirstLength + 1; // skip the folder
    }
    const WCHAR* pName = pBuffer + nOffset;
    size_t nLength = wcslen(pName);
    if (pName[nLength + 1] != 0)
    {
        // With "C:\d", "a.txt", "b.txt" the first name is at 5 and has length 5, so the next is at
        // 11 and pos becomes 12.
        pos = reinterpret_cast<POSITION>(static_cast<UINT_PTR>(nOffset + nLength + 2));
    }
    CString path(pBuffer);
    if (!path.IsEmpty() && path[path.GetLength() - 1] != L'\\')
    {
        path += L'\\';
    }
    return path + pName;
}
