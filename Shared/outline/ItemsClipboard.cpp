/*
 * Turns a list of tree nodes into clipboard data: a tagged binary stream, plain text and, when
 * given, a ready HTML block. WriteItemsClipboardPayload fills the first two in one pass;
 * CopyItemsToClipboard runs it while it holds the clipboard open, then gives the memory blocks
 * away through PutOnClipboard. Whether the clipboard steps ran through and whether protected
 * content stayed out are tracked separately, and both must be good for a true result.
 */
#include "ItemsClipboard.h"

#include "Shared/core/Logger.h"
#include "Shared/document/ClipboardFormats.h"
#include "Shared/framework/CArchive.h"
#include "Shared/framework/CSharedFile.h"
#include "Shared/outline/TreeFolderNode.h"
#include "Shared/outline/TreeNodeArray.h"

namespace
{
const UINT kStreamBufferSize = 0x80000;
const int kStreamFolder = 0;
const int kStreamNote = 1;
const int kStreamEnd = 2;

void PutOnClipboard(UINT nFormat, CSharedFile& file)
{
    // Detach takes the block out of the file. A successful SetClipboardData passes it to the
    // system; after a failure it is still ours to free.
    HGLOBAL hData = file.Detach();
    if (hData != nullptr && SetClipboardData(nFormat, hData) == nullptr)
    {
        GlobalFree(hData);
    }
}
} // namespace

bool WriteItemsClipboardPayload(CTreeNodeArray& items, bool bVisibleOnly, CFile& arFile, CFile& textFile,
                                bool bAskPasswords)
{
    bool bComplete = true;
    CString strText;
    CArchive ar(&arFile, CArchive::store, kStreamBufferSize);
    for (INT_PTR i = 0; i < items.GetSize(); ++i)
    {
        CTreeNode* pItem = items[i];
        ar << (pItem->IsFolder() ? kStreamFolder : kStreamNote);
        pItem->Serialize(ar, bVisibleOnly, false, bAskPasswords);
        pItem->AppendPlainText(strText, true, bVisibleOnly);
        if (bComplete && pItem->IsFolder() &&
            static_cast<CTreeFolderNode*>(pItem)->ContainsProtectedFolder(bVisibleOnly, true))
        {
            bComplete = false;
        }
    }
    ar << kStreamEnd;
    // Closing flushes the archive's buffer, so arFile is complete before the caller detaches its
    // memory.
    ar.Close();
    // The terminating NUL is counted: 2 characters give (2 + 1) * 2 = 6 bytes, and an empty text
    // still writes 2.
    textFile.Write(strText.GetString(), static_cast<UINT>((strText.GetLength() + 1) * sizeof(wchar_t)));
    return bComplete;
}

bool CopyItemsToClipboard(CTreeNodeArray& items, bool bVisibleOnly, const CStringA* pHtmlBlock)
{
    bool bOpened = false;
    try
    {
        bool bDone = false;
        bool bComplete = false;
        bOpened = OpenClipboard(GetClipboardOwnerWindow()) != FALSE;
        if (bOpened && EmptyClipboard())
        {
            CSharedFile streamFile(GMEM_MOVEABLE, 4096);
            CSharedFile textFile(GMEM_MOVEABLE, 4096);
            UINT nFormat = GetTreeDataClipboardFormat(false);
            if (nFormat != 0)
            {
                bComplete = WriteItemsClipboardPayload(items, bVisibleOnly, streamFile, textFile, true);
                PutOnClipboard(nFormat, streamFile);
                PutOnClipboard(CF_UNICODETEXT, textFile);
                if (pHtmlBlock != nullptr && !pHtmlBlock->IsEmpty() && GetHtmlClipboardFormat() != 0)
                {
                    CSharedFile htmlFile(GMEM_MOVEABLE, 4096);
                    htmlFile.Write(pHtmlBlock->GetString(), static_cast<UINT>(pHtmlBlock->GetLength() + 1));
                    PutOnClipboard(GetHtmlClipboardFormat(), htmlFile);
                }
                bDone = true;
            }
        }
        if (bOpened)
        {
            // Cleared before closing, so that an exception after this point does not make the
            // handler close the clipboard again.
            bOpened = false;
            bDone = CloseClipboard() != FALSE && bDone;
        }
        if (!bDone)
        {
            LogPrintf(L"Error: failed on copying data to clipboard");
            return false;
        }
        return bComplete;
    }
    catch (...)
    {
        if (bOpened)
        {
            CloseClipboard();
        }
        LogPrintf(L"Error: general exception caught on copying data in to clipboard");
        return false;
    }
}
