/*
 * Takes the content of an attachment file that was changed outside the program back into its note.
 * A copy-data record names the data file, the note, the place of the attachment and the size and
 * digest it had; the record counts only if that data file is loaded here and the note still
 * exists. The attachment is found by content rather than by place alone, because the note may have
 * been edited since. After the user agrees, the new bytes go into the document, the note is
 * stored, and the files manager gets the file's new size, digest and time.
 */
#include "MainFrame.h"

#include "Shared/controls/MsgBoxes.h"
#include "Shared/core/ChunkedBuffer.h"
#include "Shared/core/ExternalFileInfo.h"
#include "Shared/core/FileUtils.h"
#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/core/RecordId.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/document/RichTextLine.h"
#include "app/integration/ExternalFilesMgr.h"
#include "app/model/DataCenter.h"
#include "app/model/FolderItem.h"
#include "app/model/NoteItem.h"

#include <memory>

namespace
{
// The size is compared first, so a digest is asked for only when the sizes agree. Hex digits match
// in either case, so "AB" equals "ab". A null object gives false, which lets callers pass in a
// lookup result unchecked.
bool HasContent(const CRichTextAttachment* pObject, const CExternalFileInfo& info)
{
    if (pObject == nullptr || pObject->GetType() != AttachmentTypeFile)
    {
        return false;
    }
    const CChunkedBuffer* pData = pObject->GetFileData();
    return pData != nullptr && pData->GetSize() == info.m_nContentSize &&
           pData->GetMd5Hex().CompareNoCase(info.m_strDigest) == 0;
}

// The first file attachment of the line with the recorded content.
CRichTextAttachment* FindInLine(const CRichTextLine& line, const CExternalFileInfo& info)
{
    for (int i = 0; i < line.GetAttachmentCount(); ++i)
    {
        CRichTextAttachment* pObject = line.GetAttachment(i);
        if (HasContent(pObject, info))
        {
            return pObject;
        }
    }
    return nullptr;
}

// Without a language object the key itself is shown, so a message box still has some text.
LPCWSTR Text(CLanguage* pLanguage, LPCWSTR pszKey)
{
    return pLanguage != nullptr ? pLanguage->GetString(pszKey) : pszKey;
}
} // namespace

// The monitor sends the record and waits; it is read in place.
LRESULT CMainFrame::OnAttachmentChanged(const COPYDATASTRUCT* pData)
{
    // Nothing may be thrown out of the message handler. The result is 0 on every path, so the
    // sender cannot tell from it whether the change was taken.
    try
    {
        CExternalFileInfo info;
        if (!CExternalFileInfo::Decode(pData->lpData, pData->cbData, info))
        {
            return 0;
        }
        CRecordId id;
        id.FromString(info.m_strNoteId);
        CDataCenter* pDataCenter = CDataCenter::GetInstance();
        // The paths must match exactly, including case. A record written for another data file is
        // dropped here, before its note id is looked up in this one.
        if (pDataCenter == nullptr || !pDataCenter->IsDataLoaded() || info.m_strDataFilePath != pDataCenter->GetFilePath())
        {
            return 0;
        }
        // The kind check must stay ahead of the static_cast below, which does no check of its own:
        // the id could also belong to a folder.
        CTreeNode* pNode = pDataCenter->GetRootFolder()->FindById(id, true);
        if (pNode == nullptr || !pNode->IsKind(kTreeKindNoteItem))
        {
            return 0;
        }
        TakeChangedAttachment(info, static_cast<CNoteItem*>(pNode));
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on taking a changed attachment file");
    }
    return 0;
}

// The file is read twice: once before the question, to have a state for the files manager if
// nothing is taken, and again after a Yes. If the first read or loading the note fails, the
// manager is not updated.
void CMainFrame::TakeChangedAttachment(const CExternalFileInfo& info, CNoteItem* pNote)
{
    // The time is read before the content, so that a save landing meanwhile
    // is reported again.
    double dtModified = GetFileModifiedTime(info.m_strFilePath);
    auto pContent = std::make_unique<CChunkedBuffer>();
    if (!ReadFileToChunkedBuffer(info.m_strFilePath, *pContent))
    {
        return;
    }
    CRichTextDocument document;
    if (!pNote->GetDocument(document))
    {
        LogPrintf(L"ERROR: Cannot load note text (to update attachment which was modified externally)");
        return;
    }
    CRichTextAttachment* pObject = FindChangedAttachment(document, info);
    // The question is asked only when an attachment with the recorded content was found. Both "not
    // found" and a No go on to the update at the end.
    if (pObject != nullptr && AskTakeChangedAttachment(info))
    {
        // The question may have stood open for a long time and the file may have been saved again,
        // so time and content are read anew, again with the time first.
        dtModified = GetFileModifiedTime(info.m_strFilePath);
        if (!ReadFileToChunkedBuffer(info.m_strFilePath, *pContent))
        {
            AppMessageBox(Text(m_pLanguage, L"ERR_CANNOT_LOAD_FILE"), MB_ICONERROR, CString(), m_pLanguage);
            return;
        }
        // Size and digest have to be taken before release() below, which leaves pContent null. The
        // attachment keeps its present name; only its data changes.
        const CString strName = pObject->GetFileName();
        const ULONGLONG nSize = pContent->GetSize();
        const CString strDigest = pContent->GetMd5Hex();
        // release() gives up ownership, so the unique_ptr does not delete the buffer that the
        // attachment now holds.
        pObject->SetFileData(pContent.release(), strName);
        if (!pNote->SetDocument(document, true))
        {
            LogPrintf(L"ERROR: Cannot save note text (on updating attachment which was modified externally)");
        }
        if (CExternalFilesMgr* pFiles = CExternalFilesMgr::GetInstance())
        {
            pFiles->UpdateOpenedAttachment(info.m_strFilePath, nSize, strDigest, dtModified);
        }
        return;
    }
    // Nothing was taken into the note, yet the manager still gets the state of the file as first
    // read.
    if (CExternalFilesMgr* pFiles = CExternalFilesMgr::GetInstance())
    {
        pFiles->UpdateOpenedAttachment(info.m_strFilePath, pContent->GetSize(), pContent->GetMd5Hex(), dtModified);
    }
}

bool CMainFrame::AskTakeChangedAttachment(const CExternalFileInfo& info)
{
    CString strText = Text(m_pLanguage, L"EDITCTL_ATTACHMENT_MODIFIED_ON_HDD");
    // Replace returns the number of replacements and is case-sensitive, so 0 means that the text
    // lacks exactly "^fileName". That is only logged; the question is still asked, without the
    // file name.
    if (strText.Replace(L"^fileName", ExtractFileName(info.m_strFileName)) == 0)
    {
        LogPrintf(L"Error: Cannot find ^filename tag in the EDITCTL_ATTACHMENT_MODIFIED_ON_HDD string resource.");
    }
    return AppMessageBox(strText, MB_YESNO | MB_ICONINFORMATION, CString(), m_pLanguage) == IDYES;
}

// At the recorded place when it still holds that content; else the first
// attachment with it from the recorded paragraph on, wrapping to the start.
CRichTextAttachment* CMainFrame::FindChangedAttachment(CRichTextDocument& document, const CExternalFileInfo& info)
{
    const int nLines = document.GetLineCount();
    if (info.m_nParagraph >= 0 && info.m_nParagraph < nLines)
    {
        const CRichTextLine* pLine = document.GetLine(info.m_nParagraph);
        if (pLine != nullptr && info.m_nPosition >= 0 && info.m_nPosition < pLine->GetLength())
        {
            // With several attachments of the same content, the one at the recorded place wins
            // over an earlier copy in the note.
            CRichTextAttachment* pObject = pLine->GetAttachmentAt(info.m_nPosition);
            if (HasContent(pObject, info))
            {
                return pObject;
            }
        }
    }
    const int nStart = (info.m_nParagraph >= 0 && info.m_nParagraph < nLines) ? info.m_nParagraph : 0;
    // Each line is visited once. With 5 lines and a recorded paragraph of 3 the order is 3, 4, 0,
    // 1, 2; a paragraph out of range starts at 0. An empty document skips the loop, so the modulo
    // never divides by zero.
    for (int k = 0; k < nLines; ++k)
    {
        const CRichTextLine* pLine = document.GetLine((nStart + k) % nLines);
        if (pLine == nullptr)
        {
            continue;
        }
        if (CRichTextAttachment* pObject = FindInLine(*pLine, info))
        {
            return pObject;
        }
    }
    return nullptr;
}
