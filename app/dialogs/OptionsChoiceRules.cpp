/*
 * Holds the rules behind some option choices: it merges a stored value into a list of standard
 * values, maps a stored scaling to a choice id and tests whether a backup folder can be written
 * to. FontSizeChoices and TabWidthChoices bring the value into range before MergeChoiceValue
 * places it. CheckBackupFolder touches the disk: it may create the folder, and it makes a
 * short-lived file there.
 */
#include "app/dialogs/OptionsChoiceRules.h"

#include "Shared/core/FileUtils.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>

namespace
{
const int kFontSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 32, 36, 40, 44, 48, 54, 60, 66, 72, 80, 88, 96};
const int kTabWidths[] = {2, 4, 6, 8, 10, 12, 14, 16, 20, 24, 32, 48};

CString SystemReason(DWORD dwError)
{
    wchar_t* pszText = nullptr;
    const DWORD nLength = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                               FORMAT_MESSAGE_IGNORE_INSERTS,
                                           nullptr, dwError, 0, reinterpret_cast<LPWSTR>(&pszText), 0, nullptr);
    CString strReason = nLength > 0 && pszText != nullptr ? CString(pszText) : CString();
    if (pszText != nullptr)
    {
        ::LocalFree(pszText);
    }
    // System message texts end in a line break, which has no place in a reason shown within a
    // sentence. A missing text falls back to the error number.
    strReason.TrimRight();
    if (strReason.IsEmpty())
    {
        strReason.Format(L"error %lu", dwError);
    }
    return strReason;
}
} // namespace

const int kScalingPercents[10] = {75, 85, 100, 125, 150, 200, 250, 300, 350, 400};

// pStandard must be ascending. The current value goes before the first larger entry and is not
// doubled when already present: among the font sizes 13 lands between 12 and 14, 12 changes
// nothing, and 100 is appended after 96.
std::vector<int> MergeChoiceValue(const int* pStandard, int nCount, int nCurrent)
{
    std::vector<int> values;
    bool bInserted = false;
    for (int i = 0; i < nCount; ++i)
    {
        if (!bInserted && pStandard[i] >= nCurrent)
        {
            if (pStandard[i] > nCurrent)
            {
                values.push_back(nCurrent);
            }
            bInserted = true;
        }
        values.push_back(pStandard[i]);
    }
    if (!bInserted)
    {
        values.push_back(nCurrent);
    }
    return values;
}

std::vector<int> FontSizeChoices(int nStoredSize)
{
    return MergeChoiceValue(kFontSizes, static_cast<int>(std::size(kFontSizes)), std::max(1, nStoredSize));
}

// Out-of-range widths are clamped first: 0 is offered as 1 before the 2, and 200 as 100 after the
// 48.
std::vector<int> TabWidthChoices(int nStoredWidth)
{
    return MergeChoiceValue(kTabWidths, static_cast<int>(std::size(kTabWidths)), std::clamp(nStoredWidth, 1, 100));
}

// For example, 75 gives 75 and true, 110 gives 110 and false, and a value below 50 such as 0 gives
// 1 and true.
int ScalingChoiceId(int nStored, bool* pStandard)
{
    *pStandard = std::find(std::begin(kScalingPercents), std::end(kScalingPercents), nStored) !=
                 std::end(kScalingPercents);
    if (*pStandard)
    {
        return nStored;
    }
    if (nStored < 50)
    {
        *pStandard = true;
        return 1;
    }
    return nStored;
}

bool CheckBackupFolder(const CString& strFolder, CString& strReason)
{
    CString strPath = strFolder;
    strPath.Trim();
    if (strPath.IsEmpty())
    {
        strReason = L"no folder given";
        return false;
    }
    if (!FolderExists(strPath))
    {
        if (FileExists(strPath))
        {
            strReason = L"a file of that name exists";
            return false;
        }
        const int nError = ::SHCreateDirectoryExW(nullptr, strPath, nullptr);
        // The two codes for an existing name are not failures yet; the FolderExists test below
        // settles whether a folder is really there.
        if (nError != ERROR_SUCCESS && nError != ERROR_ALREADY_EXISTS && nError != ERROR_FILE_EXISTS)
        {
            strReason = SystemReason(static_cast<DWORD>(nError));
            return false;
        }
        if (!FolderExists(strPath))
        {
            strReason = SystemReason(ERROR_PATH_NOT_FOUND);
            return false;
        }
    }
    if (strPath.Right(1) != L"\\" && strPath.Right(1) != L"/")
    {
        strPath += L"\\";
    }
    CString strProbe;
    strProbe.Format(L"%s~qmprobe%lu.tmp", static_cast<LPCWSTR>(strPath), ::GetCurrentProcessId());
    // Only a real write shows that the folder takes files. FILE_FLAG_DELETE_ON_CLOSE removes the
    // probe at CloseHandle, and the process id in its name keeps two running instances apart.
    const HANDLE hFile = ::CreateFileW(strProbe, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                       FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        strReason = SystemReason(::GetLastError());
        return false;
    }
    DWORD dwWritten = 0;
    const BOOL bWritten = ::WriteFile(hFile, "x", 1, &dwWritten, nullptr);
    // Read before CloseHandle, which could overwrite the last error.
    const DWORD dwError = ::GetLastError();
    ::CloseHandle(hFile);
    if (!bWritten || dwWritten != 1)
    {
        strReason = SystemReason(dwError);
        return false;
    }
    return true;
}
