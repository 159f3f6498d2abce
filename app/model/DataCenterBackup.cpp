/*
 * Keeps dated copies of the data file and clears out older ones. BackupFile drives the work: it
 * ensures the folder exists, may move copies out of the legacy folder, picks a free name, then
 * opens a save dialog or, if the data file changed since the last backup, writes a copy and prunes
 * by age. The name format ties the parts together: MakeBackupFileName builds what IsBackupFileName
 * recognises, and ListBackups offers just such files for moving or deletion. The failure paths
 * share m_bBackupFailureShown, which stops a repeated failure from being shown each time.
 */
#include "DataCenter.h"

#include "Shared/controls/StatusMessageScope.h"
#include "Shared/core/Clock.h"
#include "Shared/core/FileUtils.h"
#include "Shared/core/FormatUtils.h"
#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "app/core/Prefs.h"

#include <functional>
#include <vector>

namespace
{
// Part of the names on disk: after a change here ListBackups would no longer find the backups
// already written, and they would be neither moved nor pruned.
const wchar_t kBackupMarker[] = L" - backup ";
const wchar_t kBackupDatePicture[] = L"yy-MM-dd";
// A DATE counts days, so this is half a second. It absorbs floating-point rounding when
// DeleteOldBackups compares a file's time with its limit.
const double kHalfSecondInDays = 0.5 / 86400.0;

bool IsDigit(wchar_t ch)
{
    return ch >= L'0' && ch <= L'9';
}

// "yy-MM-dd" as FormatDatePicture writes it.
bool IsBackupDate(const CString& strText)
{
    // A 0 stands for any digit, the dashes for themselves. Just the shape is tested, not whether
    // month and day exist.
    static const wchar_t kShape[] = L"00-00-00";
    if (strText.GetLength() != 8)
    {
        return false;
    }
    for (int i = 0; i < 8; ++i)
    {
        bool bMatch = kShape[i] == L'0' ? IsDigit(strText[i]) : strText[i] == kShape[i];
        if (!bMatch)
        {
            return false;
        }
    }
    return true;
}

// "" or " [n]" with n from 2, decimal without leading zeros.
bool IsBackupSuffix(const CString& strText)
{
    if (strText.IsEmpty())
    {
        return true;
    }
    int nLength = strText.GetLength();
    // The shortest suffix is " [2]", four characters; testing the length first keeps the index
    // reads inside the string.
    if (nLength < 4 || strText.Left(2) != L" [" || strText[nLength - 1] != L']' || strText[2] == L'0')
    {
        return false;
    }
    for (int i = 2; i < nLength - 1; ++i)
    {
        if (!IsDigit(strText[i]))
        {
            return false;
        }
    }
    // Four characters mean a single digit, and 1 is refused because numbering starts at 2. " [10]"
    // has five characters and passes although it begins with 1.
    return nLength > 4 || strText[2] != L'1';
}

// Local time of a file time; invalid when a conversion fails.
COleDateTime ToLocalDate(const FILETIME& fileTime)
{
    FILETIME localTime = {};
    SYSTEMTIME systemTime = {};
    if (!FileTimeToLocalFileTime(&fileTime, &localTime) || !FileTimeToSystemTime(&localTime, &systemTime))
    {
        // Callers must test the status: BackupFile puts day zero in its place, DeleteOldBackups
        // leaves such a file alone.
        COleDateTime invalid;
        invalid.SetStatus(COleDateTime::invalid);
        return invalid;
    }
    return COleDateTime(systemTime);
}

// Names (without folder) of the files in strFolder that are backups of the
// data file named strBaseName and that accept takes.
std::vector<CString> ListBackups(const CString& strFolder, const CString& strBaseName, bool bFinalLog,
                                 const std::function<bool(const WIN32_FIND_DATAW&)>& accept)
{
    // All names are gathered before the caller moves or deletes anything, so those changes do not
    // disturb a running search. bFinalLog merely picks the wording of the log entry below.
    std::vector<CString> names;
    WIN32_FIND_DATAW data = {};
    // The parts are joined as they are, so strFolder must end with a separator.
    HANDLE hFind = FindFirstFileW(strFolder + strBaseName + kBackupMarker + L"*", &data);
    if (hFind == INVALID_HANDLE_VALUE)
    {
        // No match and a failed search look the same to the caller: an empty list.
        return names;
    }
    do
    {
        // The wildcard also matches names such as "notes.db - backup old.db", so the exact name
        // test decides. accept runs last and sees nothing but real backup names.
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
            CDataCenter::IsBackupFileName(data.cFileName, strBaseName) && accept(data))
        {
            names.push_back(data.cFileName);
        }
    } while (FindNextFileW(hFind, &data));
    if (!FindClose(hFind))
    {
        LogAssertion(bFinalLog ? L"Cannot finalize old backups search" : L"Cannot finalize old backups search [2]",
                     L"DataCenter", __LINE__);
    }
    return names;
}
} // namespace

// Cuts the known head and tail off and tests what is left. For "notes.db" the head has 8 + 10 = 18
// characters and the tail ".db" 3, so "notes.db - backup 24-03-05 [2].db" leaves "24-03-05 [2]", a
// date and a suffix.
bool CDataCenter::IsBackupFileName(const CString& strName, const CString& strBaseName)
{
    // B + " - backup " + date + suffix + "." + E, with B and E as the data
    // file's name and extension (compared as the file system does).
    CString strExtension = ExtractFileExtension(strBaseName);
    int nHead = strBaseName.GetLength() + static_cast<int>(wcslen(kBackupMarker));
    int nTail = strExtension.GetLength() + 1;
    // The minimum length leaves room for head, date and tail side by side, so they cannot overlap
    // in the cuts below. A data file without an extension has no recognised backups.
    if (strExtension.IsEmpty() || strName.GetLength() < nHead + 8 + nTail ||
        strName.Left(strBaseName.GetLength()).CompareNoCase(strBaseName) != 0 ||
        strName.Mid(strBaseName.GetLength(), nHead - strBaseName.GetLength()) != kBackupMarker ||
        strName.Right(nTail).CompareNoCase(L"." + strExtension) != 0)
    {
        return false;
    }
    CString strMiddle = strName.Mid(nHead, strName.GetLength() - nHead - nTail);
    return IsBackupDate(strMiddle.Left(8)) && IsBackupSuffix(strMiddle.Mid(8));
}

CString CDataCenter::MakeBackupFileName(const CString& strFolder, const CString& strBaseName,
                                        const COleDateTime& date)
{
    CString strStem = strFolder + strBaseName + kBackupMarker + FormatDatePicture(date, kBackupDatePicture);
    CString strExtension = L"." + ExtractFileExtension(strBaseName);
    CString strPath = strStem + strExtension;
    // Tries names until one is free: the plain date first, then " [2]", " [3]" and so on. The
    // third backup of a day thus gets " [3]". Starting at 2 must agree with IsBackupSuffix.
    for (int n = 2; GetFileAttributesW(strPath) != INVALID_FILE_ATTRIBUTES; ++n)
    {
        strPath.Format(L"%s [%d]%s", strStem.GetString(), n, strExtension.GetString());
    }
    return strPath;
}

// True also covers the cases where no copy was needed; false means that the folder or the copy
// failed, or that an exception was caught.
bool CDataCenter::BackupFile(CWnd* pParent, bool bInteractive, bool bAlwaysTell)
{
    try
    {
        CPrefs* pPrefs = GetAppPrefs();
        CString strPath = GetFilePath();
        if (pPrefs == nullptr || strPath.IsEmpty())
        {
            return true;
        }
        CString strFolder = pPrefs->GetBackupFolder(strPath, false);
        CString strLegacyFolder = pPrefs->GetBackupFolder(strPath, true);
        // Old copies are moved in automatic runs alone, and just when no backup folder is set in
        // the preferences and the default differs from the legacy one.
        bool bMoveOld = !bInteractive && pPrefs->m_strBackupPrefsBackupFolder.IsEmpty() && strFolder != strLegacyFolder;
        CString strBaseName = ExtractFileName(strPath);
        CStatusMessageScope status(MainStatusPane, GetBusyStatusText(L"MAIN_WND_STATUS_SAVING"), CString());
        if (!CreateBackupFolder(strFolder, L"1", bAlwaysTell))
        {
            return false;
        }
        // Must come before the name is chosen, so that MakeBackupFileName sees the moved files and
        // does not pick a name one of them already has.
        if (bMoveOld)
        {
            MoveOldBackups(strLegacyFolder, strFolder, strBaseName);
        }
        CString strBackupPath = MakeBackupFileName(strFolder, strBaseName, ClockNow());
        // The dialog receives the name as a proposal. This path skips the change test and the
        // pruning, and returns true whatever comes of the dialog.
        if (bInteractive)
        {
            SaveAsDialog(pParent, true, strBackupPath);
            return true;
        }
        FILETIME created = {};
        FILETIME written = {};
        m_database.GetFileTimes(created, written);
        COleDateTime lastWrite = ToLocalDate(written);
        if (lastWrite.GetStatus() != COleDateTime::valid)
        {
            // Day zero is 30 December 1899, earlier than any real last backup, so an unreadable
            // time leads to no copy.
            lastWrite = COleDateTime(0.0);
        }
        if (!(lastWrite > pPrefs->GetDate(CPrefsBase::DateLastBackup)))
        {
            return true;
        }
        // Sent after the early returns, so listeners are not told of a backup that is then
        // skipped.
        BroadcastAppEvent(APPEVT_BEFORE_BACKUP, nullptr);
        CString strMessage;
        if (!WriteFileCopy(strBackupPath, true, strMessage))
        {
            ReportBackupFailure(strMessage, bAlwaysTell);
            return false;
        }
        // A success rearms the message, so the next failure is shown again.
        m_bBackupFailureShown = false;
        // Pruning waits for a successful copy; a failed backup deletes nothing. Zero days means
        // that old backups are kept.
        if (pPrefs->m_nBackupPrefsDelOldBackupDays != 0)
        {
            DeleteOldBackups(strFolder, strBaseName, static_cast<int>(pPrefs->m_nBackupPrefsDelOldBackupDays));
        }
        return true;
    }
    catch (...)
    {
        LogPrintf(L"Error: Generic exception caught on saving backup file");
        return false;
    }
}

// Creates the folder (one level) when it is missing. A failure is logged
// and told to the user once until a backup succeeds.
bool CDataCenter::CreateBackupFolder(const CString& strFolder, LPCWSTR pszPlace, bool bAlwaysTell)
{
    // The attributes are asked first because CreateDirectoryW fails for a folder that already
    // exists.
    if (GetFileAttributesW(strFolder) != INVALID_FILE_ATTRIBUTES || CreateDirectoryW(strFolder, nullptr))
    {
        return true;
    }
    // pszPlace tells the callers apart in the log: 1 is BackupFile, 2 is MoveOldBackups.
    LogPrintf(L"Error: Cannot create Backups directory - %s [%s]", strFolder.GetString(), pszPlace);
    ReportBackupFailure(MessageText(L"ERR_CANNOT_SAVE_FILE", strFolder), bAlwaysTell);
    return false;
}

// Shows the first failure and stays quiet about later ones until BackupFile clears the flag;
// bAlwaysTell overrides that.
void CDataCenter::ReportBackupFailure(const CString& strMessage, bool bAlwaysTell)
{
    if (bAlwaysTell || !m_bBackupFailureShown)
    {
        m_bBackupFailureShown = true;
        ShowError(strMessage);
    }
}

void CDataCenter::MoveOldBackups(const CString& strOldFolder, const CString& strFolder, const CString& strBaseName)
{
    try
    {
        if (!CreateBackupFolder(strFolder, L"2"))
        {
            return;
        }
        auto names = ListBackups(strOldFolder, strBaseName, false, [](const WIN32_FIND_DATAW&) { return true; });
        for (const CString& strName : names)
        {
            CString strFrom = strOldFolder + strName;
            CString strTo = strFolder + strName;
            // MoveFileW does not replace an existing target, so a file of the same name in the new
            // folder survives and the old one stays where it was. The loop goes on with the next
            // name.
            if (MoveFileW(strFrom, strTo))
            {
                LogPrintf(L"Info: Old backup file %s successfully moved to location %s", strFrom.GetString(),
                          strTo.GetString());
            }
            else
            {
                LogPrintf(L"Error: Cannot move old backup file %s to location %s (error code %d)", strFrom.GetString(),
                          strTo.GetString(), static_cast<int>(GetLastError()));
            }
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: Generic exception caught on moving old backups to new folder (%s)!", strFolder.GetString());
    }
}

// Goes by the last write time of each file, not by the date in its name.
void CDataCenter::DeleteOldBackups(const CString& strFolder, const CString& strBaseName, int nDays)
{
    try
    {
        COleDateTime now = ClockNow();
        COleDateTime limit(now.GetYear(), now.GetMonth(), now.GetDay(), 0, 0, 0);
        // The limit is a midnight. With 7 days on 10 March at 15:00 it is 3 March 00:00: a file
        // written on 2 March goes, one written on 3 March at 08:00 stays.
        limit -= COleDateTimeSpan(nDays, 0, 0, 0);
        auto names = ListBackups(strFolder, strBaseName, true, [&limit](const WIN32_FIND_DATAW& data) {
            COleDateTime written = ToLocalDate(data.ftLastWriteTime);
            return written.GetStatus() == COleDateTime::valid &&
                   static_cast<DATE>(written) <= static_cast<DATE>(limit) + kHalfSecondInDays;
        });
        for (const CString& strName : names)
        {
            CString strPath = strFolder + strName;
            if (DeleteFileW(strPath))
            {
                LogPrintf(L"Info: Old backup file %s successfully deleted", strPath.GetString());
            }
            else
            {
                LogPrintf(L"Error: Cannot delete old backup file %s (error code %d)", strPath.GetString(),
                          static_cast<int>(GetLastError()));
            }
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: Generic exception caught on old backups deletion!");
    }
}
