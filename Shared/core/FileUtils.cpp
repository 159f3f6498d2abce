/*
 * Answers questions about paths and files through the Windows API, and turns failures into plain
 * results in the public functions. Program, temp and shell folders are looked up on first use and
 * kept in function-local caches, where an empty text means "not known yet", so a failed lookup is
 * tried again on the next call. The program path is the root: the program folder is cut from it,
 * and the search for a moved file uses both its drive letter and its folder. The whole-file
 * functions share one opener that throws; they catch everything, and the two readers also empty
 * their buffer.
 */
#include "Shared/core/FileUtils.h"

#include "Shared/core/ByteBuffer.h"
#include "Shared/core/ChunkedBuffer.h"
#include "Shared/core/Logger.h"
#include "Shared/core/SystemInfo.h"
#include "Shared/framework/CFile.h"
#include "Shared/framework/CWinApp.h"
#include "Shared/framework/CWnd.h"

#include <shlobj.h>

#include <atomic>
#include <mutex>

namespace
{
const int kMaxValidNameLength = 130;
const DWORD kModuleNameBufferUnits = 10400;
const DWORD kCurrentFolderBufferUnits = 2600;
const DWORD kTempFolderBufferUnits = 4096;
const DWORD kSpecialFolderBufferUnits = 2600;
// The counter in AskSystemForExePath starts at 0, so attempts 0 to 4 ask for the main module and 5
// to 9 for the application's own handle. A call that uses up all ten sleeps nine times, 1350 ms
// together.
const int kMaxModuleNameAttempts = 10;
const int kMainModuleAttempts = 5;
const DWORD kModuleNameRetryDelayMs = 150;
const UINT kWipeBlockBytes = 65536;
// Attachments store their size in 32 bits.
const ULONGLONG kMaxChunkedFileBytes = 0xFFFFFFFFULL;

// A process-wide text filled on first success. The lock only guards the copy;
// it is never held while the value is computed or anything is logged.
class CCachedText
{
public:
    CString Get()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_strValue;
    }

    // Two threads that both find the cache empty may both compute the value; the later Set wins.
    // That is harmless as long as both compute the same text.
    void Set(const CString& strValue)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_strValue = strValue;
    }

private:
    std::mutex m_lock;
    CString m_strValue;
};

// The colon counts so that a drive-relative path such as "C:note.txt" splits into "C:" and
// "note.txt".
bool IsPathSeparator(wchar_t ch)
{
    return ch == L'\\' || ch == L'/' || ch == L':';
}

// Index of the last '\', '/' or ':'; -1 when there is none.
int FindLastSeparator(const CString& strPath)
{
    for (int i = strPath.GetLength() - 1; i >= 0; --i)
    {
        if (IsPathSeparator(strPath[i]))
        {
            return i;
        }
    }
    return -1;
}

// An empty folder stays empty. Adding the backslash would turn a failed lookup into "\", the root
// of the current drive, and the caches would then keep it as a success.
CString WithTrailingBackslash(const CString& strFolder)
{
    if (strFolder.IsEmpty() || strFolder[strFolder.GetLength() - 1] == L'\\')
    {
        return strFolder;
    }
    return strFolder + L'\\';
}

bool IsHighSurrogate(wchar_t ch)
{
    return ch >= 0xD800 && ch <= 0xDBFF;
}

// Module file name of hModule (null: the process's main module); empty on failure.
CString QueryModuleFileName(HMODULE hModule)
{
    // The sizes tried are 10400, 20800 and so on up to 665600 units; the next doubling would pass
    // the limit of 1048576.
    for (DWORD nUnits = kModuleNameBufferUnits; nUnits <= 0x100000; nUnits *= 2)
    {
        CString strName;
        DWORD nLength = GetModuleFileNameW(hModule, strName.GetBuffer(static_cast<int>(nUnits)), nUnits);
        // A result equal to the buffer size means the name was cut off, so a larger buffer is
        // tried. A failed call returns 0, which also passes this test and gives the empty text at
        // once.
        if (nLength < nUnits)
        {
            strName.ReleaseBuffer(static_cast<int>(nLength));
            return strName;
        }
        strName.ReleaseBuffer(0);
    }
    return CString();
}

// The application's instance handle; the main module without an application.
HMODULE AppInstanceHandle()
{
    CWinApp* pApp = AfxGetApp();
    return pApp != nullptr && pApp->m_hInstance != nullptr ? pApp->m_hInstance : GetModuleHandleW(nullptr);
}

HWND MainWindowHandle()
{
    // Null is a valid answer here: SHGetFolderPathW takes the window only as the owner of a dialog
    // it might show.
    CWnd* pMainWnd = AfxGetMainWnd();
    return pMainWnd != nullptr ? pMainWnd->GetSafeHwnd() : nullptr;
}

// Asks the system for the program file; the attempts are counted over the
// whole process, so a module name that never comes costs the wait only once.
CString AskSystemForExePath()
{
    static std::atomic<int> s_nAttempts{0};
    for (bool bFirst = true;; bFirst = false)
    {
        int nAttempt = s_nAttempts.fetch_add(1);
        if (nAttempt >= kMaxModuleNameAttempts)
        {
            // Puts the counter back to the limit, so that repeated calls after the last attempt
            // cannot make it climb until it overflows.
            s_nAttempts.store(kMaxModuleNameAttempts);
            return CString();
        }
        if (!bFirst)
        {
            // Only repeats within one call wait; the first attempt of each call runs at once.
            Sleep(kModuleNameRetryDelayMs);
        }
        HMODULE hModule = nAttempt < kMainModuleAttempts ? nullptr : AppInstanceHandle();
        CString strName = QueryModuleFileName(hModule);
        if (!strName.IsEmpty())
        {
            return strName;
        }
    }
}

// The function-local static is built on the first call, so the name can be set before this file's
// own globals would have been initialised.
CCachedText& ExeFallbackName()
{
    static CCachedText s_name;
    return s_name;
}

// The cache belongs to one folder: nCsidl is not stored with it, so a cache shared by two folder
// ids would return the first folder found for both.
CString GetSpecialFolder(int nCsidl, CCachedText& cache)
{
    try
    {
        CString strCached = cache.Get();
        if (!strCached.IsEmpty())
        {
            return strCached;
        }
        CString strFolder;
        HRESULT hr = SHGetFolderPathW(MainWindowHandle(), nCsidl, nullptr, SHGFP_TYPE_CURRENT,
                                      strFolder.GetBuffer(static_cast<int>(kSpecialFolderBufferUnits)));
        strFolder.ReleaseBuffer();
        // S_FALSE also counts as failure; the system uses it for a valid folder id whose folder
        // does not exist. The empty text then goes into the cache, which leaves the lookup open
        // for the next call.
        if (hr != S_OK)
        {
            strFolder.Empty();
        }
        strFolder = WithTrailingBackslash(strFolder);
        cache.Set(strFolder);
        return strFolder;
    }
    catch (...)
    {
        return CString();
    }
}

bool HasDriveLetter(const CString& strPath)
{
    return strPath.GetLength() >= 2 && strPath[1] == L':' &&
           ((strPath[0] >= L'A' && strPath[0] <= L'Z') || (strPath[0] >= L'a' && strPath[0] <= L'z'));
}

// strPath must not be empty, since the first character is overwritten; the callers check
// HasDriveLetter first. "D:\a\b.txt" with 'E' becomes "E:\a\b.txt".
CString WithDriveLetter(const CString& strPath, wchar_t chDrive)
{
    CString strCandidate(strPath);
    strCandidate.SetAt(0, chDrive);
    return strCandidate;
}

// Missing removable drives must not bring up a system "insert disk" box while probing.
class CCriticalErrorBoxSuppressor
{
public:
    CCriticalErrorBoxSuppressor()
    {
        // The mode is set for this thread only, so other threads keep their own error boxes. The
        // old mode is valid only when the call succeeds, hence the flag checked by the destructor.
        m_bRestore = SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &m_dwOldMode) != FALSE;
    }

    ~CCriticalErrorBoxSuppressor()
    {
        if (m_bRestore)
        {
            SetThreadErrorMode(m_dwOldMode, nullptr);
        }
    }

    // A copy would restore the old mode a second time, possibly while the first object still needs
    // it changed.
    CCriticalErrorBoxSuppressor(const CCriticalErrorBoxSuppressor&) = delete;
    CCriticalErrorBoxSuppressor& operator=(const CCriticalErrorBoxSuppressor&) = delete;

private:
    DWORD m_dwOldMode = 0;
    bool m_bRestore = false;
};

// The first existing place the file may have moved to; empty when none.
CString FindMovedFile(const CString& strPath)
{
    CCriticalErrorBoxSuppressor suppressor;
    CString strExePath = GetAppExePath();
    // Drive letters are swapped only in paths that start with one; other
    // forms (UNC, relative) would give unrelated candidates.
    bool bDrivePath = HasDriveLetter(strPath);
    // The likeliest place comes first: the same path on the program's own drive. For "D:\a\b.txt"
    // and a program on E: the order is "E:\a\b.txt", then "b.txt" in the program folder, then A:
    // to Z:.
    if (bDrivePath && !strExePath.IsEmpty() && FileExists(WithDriveLetter(strPath, strExePath[0])))
    {
        return WithDriveLetter(strPath, strExePath[0]);
    }
    CString strCandidate = GetAppFolder() + ExtractFileName(strPath);
    if (FileExists(strCandidate))
    {
        return strCandidate;
    }
    // The first letter that matches wins, so with copies on several drives the lowest letter is
    // taken. For a path without a drive letter the loop does not run at all.
    for (wchar_t chDrive = L'A'; bDrivePath && chDrive <= L'Z'; ++chDrive)
    {
        strCandidate = WithDriveLetter(strPath, chDrive);
        if (FileExists(strCandidate))
        {
            return strCandidate;
        }
    }
    return CString();
}
} // namespace

bool FileExists(LPCWSTR pszPath)
{
    // False means that the attributes could not be read, which covers a missing file as well as a
    // path the system refuses to query.
    return pszPath != nullptr && GetFileAttributesW(pszPath) != INVALID_FILE_ATTRIBUTES;
}

bool FolderExists(LPCWSTR pszPath)
{
    if (pszPath == nullptr)
    {
        return false;
    }
    DWORD dwAttributes = GetFileAttributesW(pszPath);
    return dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

double GetFileModifiedTime(LPCWSTR pszPath)
{
    // 100-ns ticks per day, and days from 1 Jan 1601 to 30 Dec 1899.
    const double kTicksPerDay = 864000000000.0;
    const double kOleEpochDays = 109205.0;
    WIN32_FILE_ATTRIBUTE_DATA data;
    FILETIME localTime;
    if (pszPath == nullptr || !GetFileAttributesExW(pszPath, GetFileExInfoStandard, &data) ||
        !FileTimeToLocalFileTime(&data.ftLastWriteTime, &localTime))
    {
        return 0.0;
    }
    // FILETIME counts from 1601, so the ticks become days and the epoch distance is taken off.
    // Local midnight on 1 January 1900 is 109207 days after the FILETIME start and gives 2.0.
    ULONGLONG nTicks = (static_cast<ULONGLONG>(localTime.dwHighDateTime) << 32) | localTime.dwLowDateTime;
    return static_cast<double>(nTicks) / kTicksPerDay - kOleEpochDays;
}

CString ExtractFolderPath(const CString& strPath)
{
    int nLast = FindLastSeparator(strPath);
    return nLast > 0 ? strPath.Left(nLast + 1) : CString();
}

CString ExtractFileName(const CString& strPath, bool bWithoutExtension)
{
    int nLast = FindLastSeparator(strPath);
    CString strName = nLast > 0 ? strPath.Mid(nLast + 1) : strPath;
    if (bWithoutExtension)
    {
        // Only the last extension goes: "a.tar.gz" becomes "a.tar". A leading dot counts here, so
        // ".profile" becomes empty, while ExtractFileExtension ignores a dot at index 0.
        int nDot = strName.ReverseFind(L'.');
        if (nDot >= 0)
        {
            strName.Truncate(nDot);
        }
    }
    return strName;
}

CString ExtractFileExtension(const CString& strPath)
{
    int nDot = strPath.ReverseFind(L'.');
    return nDot > 0 ? strPath.Mid(nDot + 1) : CString();
}

namespace
{
// The full path, or the path itself when the system cannot make one.
CString FullPathOf(const CString& strPath)
{
    // With no buffer the call returns the size needed, terminator included; the second call
    // returns the length without it. The current folder may change between the two and make a
    // relative path longer, so a result that does not fit falls back to the input.
    DWORD nUnits = GetFullPathNameW(strPath, 0, nullptr, nullptr);
    if (nUnits == 0)
    {
        return strPath;
    }
    CString strFull;
    DWORD nWritten = GetFullPathNameW(strPath, nUnits, strFull.GetBuffer(static_cast<int>(nUnits)), nullptr);
    strFull.ReleaseBuffer(nWritten < nUnits ? static_cast<int>(nWritten) : 0);
    return nWritten > 0 && nWritten < nUnits ? strFull : strPath;
}
} // namespace

bool IsSameFilePath(const CString& strFirst, const CString& strSecond)
{
    if (strFirst.IsEmpty() || strSecond.IsEmpty())
    {
        return false;
    }
    // Only the path texts are compared and no file is opened, so the files need not exist, and two
    // links to one file count as different.
    const CString strA = FullPathOf(strFirst);
    const CString strB = FullPathOf(strSecond);
    return CompareStringOrdinal(strA, strA.GetLength(), strB, strB.GetLength(), TRUE) == CSTR_EQUAL;
}

CString MakeValidFileName(const CString& strText)
{
    CString strName(strText);
    strName.Trim();
    strName.Replace(L'.', L'_');
    strName.Replace(L"___", L"");
    for (int i = 0; i < strName.GetLength(); ++i)
    {
        wchar_t ch = strName[i];
        // Control characters are not allowed in Windows file names either.
        if (ch < 0x20 || wcschr(L"\"*/:<>?\\^|", ch) != nullptr)
        {
            strName.SetAt(i, L'_');
        }
    }
    if (strName.GetLength() > kMaxValidNameLength)
    {
        // Never cut a surrogate pair in half.
        bool bSplitsPair = IsHighSurrogate(strName[kMaxValidNameLength - 1]);
        strName.Truncate(bSplitsPair ? kMaxValidNameLength - 1 : kMaxValidNameLength);
    }
    // Replacing and cutting can leave a blank at the end, so the name is trimmed again. The result
    // may be empty, and the caller has to deal with that.
    strName.Trim();
    return strName;
}

CString MakePlainFileName(const CString& strName, LPCWSTR pszFallback)
{
    CString strPlain(strName);
    // ExtractFileName keeps the whole text when its only separator is the first character, so the
    // loop below must replace separators too: "/name" becomes "_name", while "a/b/name" becomes
    // "name".
    strPlain.Replace(L'/', L'\\');
    strPlain = ExtractFileName(strPlain);
    for (int i = 0; i < strPlain.GetLength(); ++i)
    {
        if (strPlain[i] < 0x20 || wcschr(L"\"*:<>?|\\/", strPlain[i]) != nullptr)
        {
            strPlain.SetAt(i, L'_');
        }
    }
    // The system drops trailing dots and blanks, which would make ".." of "...".
    strPlain.Trim();
    strPlain.TrimRight(L". ");
    // Names such as "..", "dir/" or a row of blanks have nothing left by now. The fallback is
    // returned as given, without the replacements above.
    return strPlain.IsEmpty() ? CString(pszFallback) : strPlain;
}

void SetAppExeFallbackName(LPCWSTR pszFileName)
{
    // Call this before the first GetAppExePath: once a path has been cached, a later name has no
    // effect. Null clears the name.
    ExeFallbackName().Set(pszFileName != nullptr ? pszFileName : L"");
}

CString GetAppExePath()
{
    static CCachedText s_path;
    CString strPath = s_path.Get();
    if (!strPath.IsEmpty())
    {
        return strPath;
    }
    try
    {
        // An empty answer and an exception lead to the same fallback, which is cached like a real
        // path. The current folder is therefore read once, and later changes to it do not move the
        // program path.
        strPath = AskSystemForExePath();
        if (strPath.IsEmpty())
        {
            strPath = GetCurrentFolder() + ExeFallbackName().Get();
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on determining .exe file path. Using current dir instead "
                  L"(not perfect, but may work)");
        strPath = GetCurrentFolder() + ExeFallbackName().Get();
    }
    s_path.Set(strPath);
    return strPath;
}

CString GetAppFolder()
{
    static CCachedText s_folder;
    CString strFolder = s_folder.Get();
    if (strFolder.IsEmpty())
    {
        strFolder = WithTrailingBackslash(ExtractFolderPath(GetAppExePath()));
        s_folder.Set(strFolder);
    }
    return strFolder;
}

CString GetCurrentFolder()
{
    try
    {
        CString strFolder;
        DWORD nUnits = kCurrentFolderBufferUnits;
        for (int nTry = 0; nTry < 3; ++nTry)
        {
            DWORD nLength = GetCurrentDirectoryW(nUnits, strFolder.GetBuffer(static_cast<int>(nUnits)));
            if (nLength < nUnits)
            {
                strFolder.ReleaseBuffer(static_cast<int>(nLength));
                return WithTrailingBackslash(strFolder);
            }
            strFolder.ReleaseBuffer(0);
            // Another thread may set a longer current folder between two calls, so the new size
            // can be too small again; after three tries the result is empty. A failed call returns
            // 0 and leaves through the branch above with an empty text.
            nUnits = nLength; // the size needed, terminator included
        }
        return CString();
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on determining current directory!");
        return CString();
    }
}

CString GetTempFolder()
{
    static CCachedText s_folder;
    try
    {
        CString strFolder = s_folder.Get();
        if (strFolder.IsEmpty())
        {
            DWORD nLength = GetTempPathW(kTempFolderBufferUnits,
                                         strFolder.GetBuffer(static_cast<int>(kTempFolderBufferUnits)));
            // A length at or above the buffer size is the size needed, not the length of a text,
            // so the buffer holds nothing usable and the result stays empty.
            strFolder.ReleaseBuffer(nLength < kTempFolderBufferUnits ? static_cast<int>(nLength) : 0);
            strFolder = WithTrailingBackslash(strFolder);
            s_folder.Set(strFolder);
        }
        return strFolder;
    }
    catch (...)
    {
        return CString();
    }
}

CString GetMyDocumentsFolder()
{
    static CCachedText s_folder;
    return GetSpecialFolder(CSIDL_PERSONAL, s_folder);
}

CString GetSystemFontsFolder()
{
    static CCachedText s_folder;
    return GetSpecialFolder(CSIDL_FONTS, s_folder);
}

CString CorrectPortablePath(const CString& strPath)
{
    try
    {
        // A path of up to three characters, such as "D:\", has no file name to look for and comes
        // back as it is. An existing path is never redirected, even if a copy lies in the program
        // folder.
        if (strPath.GetLength() <= 3 || FileExists(strPath))
        {
            return strPath;
        }
        LogPrintf(L"Warning: Cannot find file %s - file does not exists by this path.", strPath.GetString());
        CString strFound = FindMovedFile(strPath);
        if (strFound.IsEmpty())
        {
            return strPath;
        }
        LogPrintf(L"Info: Portable mode correction: %s file is moved to following path - %s.", strPath.GetString(),
                  strFound.GetString());
        return strFound;
    }
    catch (...)
    {
        LogPrintf(L"Error: An error ocurred on attempt to correct file path %s", strPath.GetString());
        return strPath;
    }
}

namespace
{
// Opens with the class library's default sharing (none); throws CFileException,
// also when the path names a device or pipe rather than a disk file.
void OpenDiskFile(CFile& file, LPCWSTR pszPath, UINT nOpenFlags)
{
    CFileException error;
    if (pszPath == nullptr || *pszPath == 0)
    {
        AfxThrowFileException(CFileException::badPath);
    }
    // Errors leave as exceptions of more than one kind, so callers must catch everything, as the
    // functions below do.
    if (!file.Open(pszPath, nOpenFlags, &error))
    {
        throw error;
    }
    // Names such as "NUL" open like files but have no content of a fixed length, so the type is
    // checked on the open handle before anyone asks for the length.
    if (GetFileType(file.m_hFile) != FILE_TYPE_DISK)
    {
        file.Abort();
        AfxThrowFileException(CFileException::invalidFile, -1, pszPath);
    }
}

// The path goes into the text first, so it is never read as a format.
void LogPlainText(const CString& strText)
{
    LogPrintf(L"%s", strText.GetString());
}

ULONGLONG ReadChunks(CFile& file, CChunkedBuffer& buffer)
{
    ULONGLONG nTotal = 0;
    for (INT_PTR i = 0; i < buffer.GetChunkCount(); ++i)
    {
        CByteBuffer& chunk = buffer.GetChunk(i);
        // Each chunk is filled to its own size. A short read is not reported here; it shows up as
        // a total below the file length, which the caller checks.
        nTotal += file.Read(chunk.GetData(), static_cast<UINT>(chunk.GetSize()));
    }
    return nTotal;
}
} // namespace

bool ReadFileToBuffer(LPCWSTR pszPath, CByteBuffer& buffer)
{
    try
    {
        CFile file;
        OpenDiskFile(file, pszPath, CFile::modeRead);
        ULONGLONG nLength = file.GetLength();
        // CFile::Read takes a 32-bit count, so a longer file would have its length cut by the cast
        // below.
        if (nLength > UINT_MAX)
        {
            AfxThrowFileException(CFileException::invalidFile, -1, pszPath);
        }
        if (nLength == 0)
        {
            buffer.Free();
            return true;
        }
        BYTE* pData = buffer.Resize(nLength);
        if (pData == nullptr)
        {
            // Caught by the handler at the end of this function, which logs and empties the
            // buffer; the exception does not reach the caller.
            AfxThrowMemoryException();
        }
        if (file.Read(pData, static_cast<UINT>(nLength)) < nLength)
        {
            LogPrintf(L"Error: An error ocurred on reading file content %s [not all file content can be loaded]",
                      pszPath);
            buffer.Free();
            return false;
        }
        return true;
    }
    catch (...)
    {
        LogPrintf(L"Error: An error ocurred on reading file data %s [SMALL]", pszPath);
        buffer.Free();
        return false;
    }
}

bool ReadFileToChunkedBuffer(LPCWSTR pszPath, CChunkedBuffer& buffer)
{
    try
    {
        CFile file;
        OpenDiskFile(file, pszPath, CFile::modeRead);
        ULONGLONG nLength = file.GetLength();
        // The old content goes before the new chunks are allocated, so both are not held in memory
        // together. If opening throws, the handler below frees it instead.
        buffer.Free();
        CString strMessage;
        if (nLength > kMaxChunkedFileBytes)
        {
            strMessage.Format(L"Error: Cannot read %s file content - the file is 4 GB or larger", pszPath);
            LogPlainText(strMessage);
            return false;
        }
        if (!buffer.Allocate(nLength))
        {
            strMessage.Format(
                L"Cannot import %s file content - Out Of Memory! File Size - %I64u. Free RAM size - %u MB", pszPath,
                nLength, static_cast<unsigned>(GetFreeMemoryMB()));
            LogPlainText(strMessage);
            buffer.Free();
            return false;
        }
        if (ReadChunks(file, buffer) < nLength)
        {
            strMessage.Format(L"Cannot read %s file content - disk read error", pszPath);
            LogPlainText(strMessage);
            buffer.Free();
            return false;
        }
        return true;
    }
    catch (...)
    {
        LogPrintf(L"Error: An error ocurred on reading file data %s [HUGE]", pszPath);
        buffer.Free();
        return false;
    }
}

bool WipeFileContent(LPCWSTR pszPath)
{
    static const BYTE s_zeros[kWipeBlockBytes] = {};
    try
    {
        CFile file;
        OpenDiskFile(file, pszPath, CFile::modeWrite);
        ULONGLONG nRemaining = file.GetLength();
        if (nRemaining == 0)
        {
            return true;
        }
        file.SeekToBegin();
        while (nRemaining > 0)
        {
            // The last block is cut to what is left, so the file does not grow: 150000 bytes are
            // written as 65536, 65536 and 18928.
            UINT nBlock = nRemaining < kWipeBlockBytes ? static_cast<UINT>(nRemaining) : kWipeBlockBytes;
            file.Write(s_zeros, nBlock);
            nRemaining -= nBlock;
        }
        // The zeros must reach the disk before the caller deletes the file.
        file.Flush();
        // Closed inside the try block, so that an error on closing also gives false instead of
        // being lost in the destructor.
        file.Close();
        return true;
    }
    catch (...)
    {
        return false;
    }
}
