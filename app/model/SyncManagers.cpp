/*
 * Holds a folder's sync relationships, stores them as one buffer and passes item changes on to
 * them. MarkItemChangedForSync climbs from a changed item through its parents and marks it in the
 * folders that have relationships. A folder whose records changed is saved at once, or only noted
 * while saves are deferred. BeginDeferredSaves and FlushDeferredSaves therefore have to be paired.
 */
#include "SyncManagers.h"

#include "Shared/core/ByteBuffer.h"
#include "Shared/core/Logger.h"
#include "Shared/framework/CArchive.h"
#include "Shared/framework/CMemFile.h"
#include "app/model/DataCenter.h"
#include "app/model/FolderItem.h"

#include <memory>
#include <utility>
#include <vector>

namespace
{
const UINT kLoadBufferSize = 4096;
const UINT kSaveGrowBytes = 1024;

// Folders marked while saves are deferred: data center and folder id.
std::vector<std::pair<CDataCenter*, CRecordId>>& DeferredFolders()
{
    static std::vector<std::pair<CDataCenter*, CRecordId>> s_folders;
    return s_folders;
}

void DeferFolderSave(CFolderItem* pFolder)
{
    // Keeps the folder's id rather than its pointer, so a folder deleted before the flush is
    // simply not found. Listing it once is enough, as one save covers all its marks.
    auto entry = std::make_pair(pFolder->GetDataCenter(), pFolder->GetId());
    for (const auto& existing : DeferredFolders())
    {
        if (existing == entry)
        {
            return;
        }
    }
    DeferredFolders().push_back(entry);
}
} // namespace

// Counts the relationships of all objects together, so adding or deleting one has to adjust it.
int CSyncManagers::s_nInProcess = 0;
int CSyncManagers::s_nDeferred = 0;

void CSyncManagers::BeginDeferredSaves()
{
    ++s_nDeferred;
}

bool CSyncManagers::FlushDeferredSaves()
{
    // Deferrals nest: at depth 2 this call only lowers the depth to 1, and the outermost flush
    // does the saving.
    if (s_nDeferred > 0 && --s_nDeferred > 0)
    {
        return true;
    }
    bool bOk = true;
    std::vector<std::pair<CDataCenter*, CRecordId>> folders;
    // Swapped out first, so the shared list is already empty and cannot change under the loop
    // while folders are saved.
    folders.swap(DeferredFolders());
    for (const auto& entry : folders)
    {
        CTreeNode* pNode = entry.first != nullptr ? entry.first->GetRootFolder()->FindById(entry.second, true) : nullptr;
        if (pNode != nullptr && pNode->IsKind(kTreeKindFolderItem))
        {
            // The save stands left of &&, so one failure does not keep the remaining folders from
            // being saved.
            bOk = static_cast<CFolderItem*>(pNode)->SaveSyncInfo() && bOk;
        }
    }
    return bOk;
}

CSyncManagers::~CSyncManagers()
{
    RemoveAll();
}

int CSyncManagers::GetCount() const
{
    return m_pArray == nullptr ? 0 : static_cast<int>(m_pArray->size());
}

CFolderSyncInfo* CSyncManagers::GetAt(int nIndex, bool bCreate)
{
    int nCount = GetCount();
    if (nIndex >= 0 && nIndex < nCount)
    {
        return (*m_pArray)[static_cast<size_t>(nIndex)];
    }
    // Adding works only at the end: with two entries, index 2 appends a third, while index 3 gives
    // null.
    if (!bCreate || nIndex != nCount)
    {
        return nullptr;
    }
    if (m_pArray == nullptr)
    {
        m_pArray = new CFolderSyncInfoArray;
    }
    m_pArray->push_back(new CFolderSyncInfo);
    ++s_nInProcess;
    return m_pArray->back();
}

void CSyncManagers::RemoveAt(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetCount())
    {
        return;
    }
    delete (*m_pArray)[static_cast<size_t>(nIndex)];
    m_pArray->erase(m_pArray->begin() + nIndex);
    --s_nInProcess;
    // An empty array is dropped, as a null pointer is how an object without relationships is held.
    if (m_pArray->empty())
    {
        delete m_pArray;
        m_pArray = nullptr;
    }
}

void CSyncManagers::RemoveAll()
{
    if (m_pArray == nullptr)
    {
        return;
    }
    for (CFolderSyncInfo* pInfo : *m_pArray)
    {
        delete pInfo;
    }
    // Must come before the array is deleted, since its size is needed.
    s_nInProcess -= static_cast<int>(m_pArray->size());
    delete m_pArray;
    m_pArray = nullptr;
}

bool CSyncManagers::MarkContentChanged(CTreeNode* pItem)
{
    bool bChanged = false;
    for (int i = 0; i < GetCount(); ++i)
    {
        // The call stands left of ||, so each relationship is marked even after an earlier one
        // reported a change.
        bChanged = (*m_pArray)[static_cast<size_t>(i)]->MarkContentChanged(pItem) || bChanged;
    }
    return bChanged;
}

bool CSyncManagers::MarkPositionChanged(CTreeNode* pItem)
{
    bool bChanged = false;
    for (int i = 0; i < GetCount(); ++i)
    {
        bChanged = (*m_pArray)[static_cast<size_t>(i)]->MarkPositionChanged(pItem) || bChanged;
    }
    return bChanged;
}

bool CSyncManagers::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        try
        {
            // The count leads the data, because loading reads it to know how many relationships
            // follow.
            ar << GetCount();
            for (int i = 0; i < GetCount(); ++i)
            {
                (*m_pArray)[static_cast<size_t>(i)]->Serialize(ar);
            }
            return true;
        }
        catch (...)
        {
            LogPrintf(L"Error: General exception caught on saving sync managers");
            return false;
        }
    }
    RemoveAll();
    try
    {
        int nCount = 0;
        ar >> nCount;
        if (nCount < 0)
        {
            AfxThrowArchiveException(CArchiveException::badIndex);
        }
        // The list was emptied above, so i equals the current count in each pass, which is what
        // lets GetAt append.
        for (int i = 0; i < nCount; ++i)
        {
            // Read aside first: a relationship that fails half-way never shows.
            auto pInfo = std::make_unique<CFolderSyncInfo>();
            pInfo->Serialize(ar);
            *GetAt(i, true) = *pInfo;
        }
        return true;
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on laoding sync managers");
        // Drops the relationships read before the failure, so a load gives all of them or none.
        RemoveAll();
        return false;
    }
}

bool CSyncManagers::LoadFromBuffer(const CByteBuffer& data)
{
    RemoveAll();
    // No data means no relationships, the form SaveToBuffer produces for an empty list.
    if (data.GetSize() == 0)
    {
        return true;
    }
    // The cast only satisfies the parameter type; the archive is opened for loading and does not
    // write to the buffer.
    CMemFile file(const_cast<BYTE*>(data.GetData()), static_cast<UINT>(data.GetSize()));
    CArchive ar(&file, CArchive::load, kLoadBufferSize);
    return Serialize(ar);
}

bool CSyncManagers::SaveToBuffer(CByteBuffer& data)
{
    if (GetCount() == 0)
    {
        data.Free();
        return true;
    }
    CMemFile file(kSaveGrowBytes);
    bool bOk = false;
    try
    {
        CArchive ar(&file, CArchive::store, kLoadBufferSize);
        bOk = Serialize(ar);
        // Writes out what the archive still buffers. It belongs inside the try, and before the
        // file's length is taken.
        ar.Close();
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on saving sync managers");
        bOk = false;
    }
    if (!bOk)
    {
        return false;
    }
    // The length is read before Detach, after which the file no longer has the buffer.
    ULONGLONG nLength = file.GetLength();
    BYTE* pBuffer = file.Detach();
    data.Attach(pBuffer, nLength);
    return true;
}

void MarkItemChangedForSync(CTreeNode* pItem, int nFlags)
{
    if (pItem == nullptr || !CSyncManagers::AnyInProcess())
    {
        return;
    }
    // Starts at the item itself, so a folder with its own relationships is marked there as well as
    // in those of the folders above it.
    for (CTreeNode* pNode = pItem; pNode != nullptr; pNode = pNode->GetParent())
    {
        if (!pNode->IsKind(kTreeKindFolderItem))
        {
            continue;
        }
        CFolderItem* pFolder = static_cast<CFolderItem*>(pNode);
        CSyncManagers& managers = pFolder->GetSyncManagers();
        if (managers.GetCount() == 0)
        {
            continue;
        }
        bool bChanged = false;
        if (nFlags & kSyncChangedChildren)
        {
            // Both kinds may be set in one call; the results are joined so that the folder is
            // saved once for the two.
            bChanged = managers.MarkPositionChanged(pItem) || bChanged;
        }
        if (nFlags & kSyncChangedContent)
        {
            bChanged = managers.MarkContentChanged(pItem) || bChanged;
        }
        if (bChanged && CSyncManagers::AreSavesDeferred())
        {
            DeferFolderSave(pFolder);
        }
        else if (bChanged)
        {
            pFolder->SaveSyncInfo();
        }
    }
}
