/*
 * Builds data files for the end-to-end tests by driving a CDataCenter directly, with no program
 * window. The constructor creates the file and keeps the outcome in m_bOpen. Both closing methods
 * test and clear that flag, so a second close, the destructor's included, does nothing. The
 * methods that add or change items don't test it, so callers check IsOpen first. Items returned by
 * one call serve as parents or targets of later ones.
 */
#include "DataFileBuilder.h"

#include "Shared/core/ChunkedBuffer.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/document/RichTextLine.h"
#include "Shared/tree/AlarmInfoArray.h"
#include "app/model/DataCenter.h"
#include "app/model/FolderItem.h"
#include "app/model/ItemExtAttributes.h"
#include "app/model/NoteItem.h"

DataFileBuilder::DataFileBuilder(const CString& strPath)
    : m_pDataCenter(std::make_unique<CDataCenter>(nullptr, true)), m_bOpen(false)
{
    ::DeleteFileW(strPath);
    m_bOpen = m_pDataCenter->CreateFile(strPath, nullptr);
}

DataFileBuilder::~DataFileBuilder()
{
    Close();
}

bool DataFileBuilder::IsOpen() const
{
    return m_bOpen;
}

CFolderItem* DataFileBuilder::Root()
{
    return m_pDataCenter->GetRootFolder();
}

CFolderItem* DataFileBuilder::AddFolder(CFolderItem* pParent, const CString& strTitle)
{
    auto* pFolder = static_cast<CFolderItem*>(pParent->AddChildFolder(false, CRecordId(), -1, 0, false));
    pFolder->SetTitle(strTitle, false);
    return pFolder;
}

CNoteItem* DataFileBuilder::AddNote(CFolderItem* pParent, const CString& strTitle, const CString& strText)
{
    auto* pNote = static_cast<CNoteItem*>(pParent->AddChildNote(false, CRecordId(), -1, 0, false));
    pNote->SetTitle(strTitle, false);
    CRichTextDocument document;
    // Lines are separated by a bare \r: "a\rb" is read back by the driver as "a\r\nb".
    SetDocumentPlainText(document, strText);
    pNote->SetDocument(document, false);
    return pNote;
}

CNoteItem* DataFileBuilder::AddNoteWithAttachment(CFolderItem* pParent, const CString& strTitle,
                                                  const CString& strFileName, const std::string& content)
{
    auto* pNote = static_cast<CNoteItem*>(pParent->AddChildNote(false, CRecordId(), -1, 0, false));
    pNote->SetTitle(strTitle, false);
    auto* pData = new CChunkedBuffer();
    // The explicit size keeps zero bytes in the content; it must fit in 32 bits.
    pData->AppendBlock(content.data(), static_cast<UINT32>(content.size()));
    CRichTextAttachment object(AttachmentTypeFile);
    object.SetFileData(pData, strFileName);
    CRichTextLine line;
    // Built from the inside out, so that each part is complete before it is handed to the next.
    line.InsertAttachment(0, object);
    CRichTextDocument document;
    document.InsertLine(line);
    pNote->SetDocument(document, false);
    return pNote;
}

void DataFileBuilder::Expand(CFolderItem* pFolder)
{
    pFolder->Expand(0, false);
}

void DataFileBuilder::SetFolderPassword(CFolderItem* pFolder, const CString& strPassword, const CString& strHint)
{
    pFolder->SetPassword(strPassword, strHint);
}

bool DataFileBuilder::AddOwnAlarm(CTreeNode* pItem, const COleDateTime& when, const CString& strDescription)
{
    CAlarmInfo alarm;
    // An OLE date counts days, with the time as the fraction: 45000.75 becomes day 45000 and 0.75,
    // which is 18:00. The cast cuts toward zero, so the split holds for dates that aren't
    // negative.
    alarm.m_nStartDay = static_cast<int>(static_cast<double>(when.m_dt));
    alarm.m_dTimeOfDay = static_cast<double>(when.m_dt) - alarm.m_nStartDay;
    alarm.m_nNumber = 1;
    alarm.m_strDescription = strDescription;
    pItem->GetAlarms(true)->Add(alarm);
    if (pItem->IsNote())
    {
        auto* pNote = static_cast<CNoteItem*>(pItem);
        pNote->GetItemExtAttributes(true)->SetFlag(CItemExtAttributes::kOwnAlarm, true);
        // If the attributes can't be saved, the alarms aren't written either.
        return pNote->SaveAttributes() && pNote->SaveAlarms();
    }
    auto* pFolder = static_cast<CFolderItem*>(pItem);
    pFolder->GetItemExtAttributes(true)->SetFlag(CItemExtAttributes::kOwnAlarm, true);
    // Folders are saved through the data center, with the mask naming the two parts changed above.
    return m_pDataCenter->SaveFolder(pFolder, CFolderItem::kPartAttributes | CFolderItem::kPartAlarms, true, false);
}

void DataFileBuilder::Close()
{
    if (m_bOpen)
    {
        m_pDataCenter->CloseFile();
        m_bOpen = false;
    }
}

bool DataFileBuilder::DeleteNote(CNoteItem* pNote)
{
    CTreeFolderNode* pParent = pNote != nullptr ? pNote->GetParent() : nullptr;
    // The record goes first: if that fails, the tree is still unchanged. A null note or one
    // without a parent also gives false.
    if (pParent == nullptr || !m_pDataCenter->DeleteItemRecord(pNote->GetId()))
    {
        return false;
    }
    pParent->RemoveChild(pNote);
    return m_pDataCenter->SaveFolder(static_cast<CFolderItem*>(pParent), CFolderItem::kPartAttributes, true, false);
}

void DataFileBuilder::CloseKeepingFreeSpace()
{
    if (m_bOpen)
    {
        // This must come before CloseFile, whose plain close would defragment the file.
        m_pDataCenter->GetDatabase().Close(false);
        m_pDataCenter->CloseFile();
        m_bOpen = false;
    }
}
