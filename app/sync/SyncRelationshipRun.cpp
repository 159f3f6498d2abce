/*
 * Resolves a relationship id to a folder and its sync settings, opens the file named there as a
 * second data center, merges the two and reports the result. RunSyncRelationship does the lookup
 * and turns away unsuitable relationships as skipped; RunFound then checks the path, loads the
 * file and hands both sides to SyncFolderPair. The path checks come before the load, so neither a
 * missing file nor the local file itself is opened as the partner. An exception from either stage
 * ends in the outer catch as a failed result.
 */
#include "SyncRelationshipRun.h"

#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "app/model/DataCenter.h"
#include "app/model/FolderItem.h"
#include "app/model/ModelDialogs.h"
#include "app/sync/SyncFolderPair.h"

#include <windows.h>

#include <memory>

namespace
{
// Without a loaded language the text is empty and the replacement finds nothing, so the caller
// still gets a valid, empty string. Texts without the ^filename tag pass through unchanged.
CString LanguageText(CDataCenter& local, LPCWSTR pszKey, const CString& strPath)
{
    CString strText = local.GetLanguage() != nullptr ? local.GetLanguage()->GetString(pszKey) : L"";
    strText.Replace(L"^filename", strPath);
    return strText;
}

SyncRunResult Outcome(SyncRunResult::Outcome nOutcome, const CString& strReason, int nChanges = 0)
{
    SyncRunResult result;
    result.m_nOutcome = nOutcome;
    result.m_strReason = strReason;
    result.m_nChanges = nChanges;
    return result;
}

// A directory at the path counts as no file. Failure to read the attributes, for whatever reason,
// also gives false.
bool FileExistsAt(const CString& strPath)
{
    DWORD dwAttributes = GetFileAttributesW(strPath);
    return dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Whether another program holds the file so that it cannot be shared.
bool IsHeldElsewhere(const CString& strPath)
{
    // The probe grants every kind of sharing itself, so a sharing violation can only come from the
    // way another handle has the file open. OPEN_EXISTING keeps the probe from creating a file.
    HANDLE hFile = CreateFileW(strPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile != INVALID_HANDLE_VALUE)
    {
        CloseHandle(hFile);
        return false;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION || GetLastError() == ERROR_LOCK_VIOLATION;
}

// Compares the full path texts without regard to case, after relative parts are resolved against
// the current directory. If either path cannot be resolved, the two count as different.
bool IsSameFile(const CString& strA, const CString& strB)
{
    WCHAR szA[MAX_PATH * 2] = {};
    WCHAR szB[MAX_PATH * 2] = {};
    if (GetFullPathNameW(strA, MAX_PATH * 2, szA, nullptr) == 0 || GetFullPathNameW(strB, MAX_PATH * 2, szB, nullptr) == 0)
    {
        return false;
    }
    return lstrcmpiW(szA, szB) == 0;
}

SyncRunResult RunFound(CDataCenter& local, CFolderItem* F, CFolderSyncInfo& R, CWnd* pParent)
{
    const CString strPath = R.GetAddress();
    if (!FileExistsAt(strPath))
    {
        LogPrintf(L"Sync Error: Cannot find file %s - file does not exists [sync].", strPath.GetString());
        CString strText = local.GetLanguage() != nullptr ? local.GetLanguage()->GetString(L"ERR_FILE_DOES_NOT_EXISTS")
                                                         : L"";
        // The tag has to be looked for before Replace, which removes it. A missing tag is only
        // logged; the message is still shown.
        if (strText.Find(L"^filename") < 0)
        {
            LogPrintf(L"Error: Cannot find ^filename tag in the ERR_FILE_DOES_NOT_EXISTS string resource.");
        }
        strText.Replace(L"^filename", strPath);
        GetModelDialogs().ShowMessage(strText, MB_ICONERROR | MB_OK, CString());
        return Outcome(SyncRunResult::kFailed, LanguageText(local, L"SYNC_RESULT_FILE_MISSING", strPath));
    }
    // A relationship that points back at the open file is refused here, before a second data
    // center would load the same file and merge it with itself.
    if (IsSameFile(strPath, local.GetFilePath()))
    {
        return Outcome(SyncRunResult::kFailed, LanguageText(local, L"SYNC_RESULT_SAME_FILE", strPath));
    }
    // A second, secondary data center: the same open and lock as any data
    // file; it never becomes the global one.
    auto pShared = std::make_unique<CDataCenter>(local.GetLanguage(), true);
    const CString strPassword = R.GetPassword();
    if (pShared->LoadFile(strPath, pParent, &strPassword) != CDataCenter::kLoadOk)
    {
        LogPrintf(L"Sync Error: Cannot load file %s - likely it's exclusively locked [sync].", strPath.GetString());
        // The load result alone does not tell a busy file from an unreadable one, so the file is
        // probed afterwards. A file in use gives kSkipped; other load failures give kFailed.
        if (IsHeldElsewhere(strPath))
        {
            return Outcome(SyncRunResult::kSkipped, LanguageText(local, L"SYNC_RESULT_FILE_LOCKED", strPath));
        }
        return Outcome(SyncRunResult::kFailed, LanguageText(local, L"SYNC_RESULT_CANNOT_OPEN", strPath));
    }
    SyncPairStats stats;
    bool bOk = SyncFolderPair(R, *pShared, F, &stats);
    // Closes the shared data center before the result is built. The statistics live in their own
    // local and R belongs to the local side, so both remain usable.
    pShared.reset();
    if (bOk)
    {
        return Outcome(SyncRunResult::kDone, CString(), stats.m_nChanges);
    }
    // The change count goes along with the failure too, because actions may have been taken before
    // the merge stopped.
    LPCWSTR pszKey = stats.m_bPartnerMissing ? L"SYNC_RESULT_NO_PARTNER" : L"SYNC_RESULT_STOPPED";
    return Outcome(SyncRunResult::kFailed, LanguageText(local, pszKey, strPath), stats.m_nChanges);
}
} // namespace

SyncRunResult RunSyncRelationship(CDataCenter& local, const CRecordId& relationshipId, CWnd* pParent)
{
    try
    {
        CFolderItem* pRoot = local.IsDataLoaded() ? local.GetRootFolder() : nullptr;
        CRecordId folderId;
        int nIndex = -1;
        // The search yields the id of the owning folder and the position in that folder's list,
        // which are turned into pointers below. The null test must come before the call on pRoot.
        if (relationshipId.IsZero() || pRoot == nullptr ||
            !pRoot->FindSyncRelationship(relationshipId, folderId, nIndex))
        {
            return Outcome(SyncRunResult::kSkipped, LanguageText(local, L"SYNC_RESULT_NOT_FOUND", CString()));
        }
        CTreeNode* pNode = pRoot->FindById(folderId, true);
        // The kind is tested before the static_cast, which checks nothing itself. A node of
        // another kind becomes null and ends as not found.
        CFolderItem* F = pNode != nullptr && pNode->IsKind(kTreeKindFolderItem) ? static_cast<CFolderItem*>(pNode)
                                                                                : nullptr;
        CFolderSyncInfo* R = F != nullptr ? F->GetSyncManagers().GetAt(nIndex) : nullptr;
        if (R == nullptr)
        {
            return Outcome(SyncRunResult::kSkipped, LanguageText(local, L"SYNC_RESULT_NOT_FOUND", CString()));
        }
        if (R->GetSyncType() != CFolderSyncInfo::kSyncTypeLan)
        {
            return Outcome(SyncRunResult::kSkipped, LanguageText(local, L"SYNC_RESULT_SERVER_TYPE", R->GetAddress()));
        }
        return RunFound(local, F, *R, pParent);
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught during the Synchronization run");
        return Outcome(SyncRunResult::kFailed, LanguageText(local, L"SYNC_RESULT_STOPPED", CString()));
    }
}
