/*
 * Opens, saves and resizes the objects embedded in the edited text. Opening and saving both start
 * from the file attachment at a collapsed caret: opening writes the bytes to a new temporary file,
 * registers it with the host and launches it, while saving asks for a path and writes there.
 * Resetting an image works from the anchor alone, so it also runs while the object is selected,
 * and it is recorded as one undo step. Exceptions end inside these commands as a message or a log
 * line.
 */
#include "Shared/editor/win32/FxEdit.h"

#include "Shared/controls/MsgBoxes.h"
#include "Shared/core/AppConnector.h"
#include "Shared/core/AttachmentFileName.h"
#include "Shared/core/ChunkedBuffer.h"
#include "Shared/core/ExternalFileInfo.h"
#include "Shared/core/FileUtils.h"
#include "Shared/core/Launcher.h"
#include "Shared/core/Logger.h"
#include "Shared/core/PrefsBase.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/editor/controller/ExecutableFiles.h"
#include "Shared/framework/CFileDialog.h"
#include "Shared/themes/UISound.h"

namespace
{
// The template spells the placeholder ^fileName and the built-in text spells it ^filename, so each
// branch replaces its own spelling. A template "Cannot open ^fileName" with C:\a.txt gives "Cannot
// open C:\a.txt". A template without the placeholder is dropped whole, because it could not say
// which file failed.
CString LaunchErrorText(const CString& strTemplate, const CString& strPath)
{
    CString strText = strTemplate;
    if (strText.Find(L"^fileName") < 0)
    {
        LogPrintf(L"Error: Cannot find ^filename tag in the ERR_LAUNCH_FILE string resource.");
        strText = L"Cannot launch ^filename file. It appears that system has no application associated to this file "
                  L"extension.";
        strText.Replace(L"^filename", strPath);
        return strText;
    }
    strText.Replace(L"^fileName", strPath);
    return strText;
}

const wchar_t kExecutableQuestion[] = L"^filename is a program or a script. Opening it lets it change your computer.\n\n"
                                      L"Open it only when you trust where it came from. Open it now?";
} // namespace

bool CFxEdit::ConfirmOpenExecutable(const CString& strName, const CString& strLink)
{
    CString strText = LocalText(L"EDITCTL_OPEN_EXECUTABLE_CONFIRM");
    // A translation that lost the placeholder could not name the file being opened, so the
    // built-in question replaces it.
    if (strText.Find(L"^filename") < 0)
    {
        strText = kExecutableQuestion;
    }
    strText.Replace(L"^filename", strName);
    if (!strLink.IsEmpty())
    {
        // Added after the replacement, so a link that itself contains ^filename is shown
        // unchanged.
        strText += L"\n\n" + strLink;
    }
    // The default button is No, so pressing Enter at once does not open the file. Any result other
    // than Yes counts as a refusal.
    return AppMessageBox(strText, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, CString(), m_pLanguage) == IDYES;
}

// Gives a result only for a collapsed selection next to a file attachment; an image at the caret
// yields nullptr. ShowContextMenu collapses a selected file object for this reason before it
// offers Open and Save As.
CRichTextAttachment* CFxEdit::GetAttachmentAtCaret()
{
    if (m_anchor != m_caret || m_caret.paragraph < 0 || m_caret.paragraph >= m_layout.GetParagraphCount())
    {
        return nullptr;
    }
    const CEditorParagraph& paragraph = m_layout.GetParagraph(m_caret.paragraph);
    const int nIndex = paragraph.CaretToTextIndex(m_caret.position);
    // At the end of a paragraph the index equals the length, so the bound has to be tested before
    // the character is read.
    if (nIndex >= paragraph.GetLength() || paragraph.GetText()[nIndex] != ObjectCharacter)
    {
        return nullptr;
    }
    CRichTextAttachment* pObject = paragraph.GetAttachmentAt(nIndex);
    return (pObject != nullptr && pObject->GetType() == AttachmentTypeFile) ? pObject : nullptr;
}

// The flag is passed on when an attachment is opened, so changing it affects later openings and
// not files already handed to the host.
void CFxEdit::SetWipeTemporaryFiles(bool bWipe)
{
    m_bWipeTemporaryFiles = bWipe;
}

// A copy in the temporary folder under the attachment's own plain name,
// watched for changes and opened in the program the system associates.
void CFxEdit::OpenAttachment()
{
    try
    {
        CRichTextAttachment* pObject = GetAttachmentAtCaret();
        const CChunkedBuffer* pData = pObject != nullptr ? pObject->GetFileData() : nullptr;
        if (pData == nullptr)
        {
            return;
        }
        // Nothing is written for a program the user does not want to run.
        if (IsExecutableFileName(pObject->GetFileName()) && !ConfirmOpenExecutable(pObject->GetFileName(), CString()))
        {
            return;
        }
        CString strPath;
        if (!WriteAttachmentToNewFile(GetTempFolder(), pObject->GetFileName(), *pData, strPath))
        {
            ShowObjectError(L"ERR_WRITE_PROTECTED_FILE");
            return;
        }
        CExternalFileInfo info;
        info.m_strFilePath = strPath;
        info.m_strFileName = pObject->GetFileName();
        info.m_dtModified = GetFileModifiedTime(strPath);
        info.m_strDataFilePath = m_strItemName;
        m_itemId.ToString(info.m_strNoteId);
        info.m_nParagraph = m_anchor.paragraph;
        // Stored as a text index, not a caret index. Anchor and caret are equal here, since
        // GetAttachmentAtCaret gives nothing otherwise, so mixing the two in these lines is
        // harmless.
        info.m_nPosition = m_layout.GetParagraph(m_caret.paragraph).CaretToTextIndex(m_caret.position);
        info.m_strDigest = pData->GetMd5Hex();
        info.m_nContentSize = pData->GetSize();
        if (CAppConnector* pHost = GetAppConnector())
        {
            // Registered before the launch, so the temporary file is tracked even when no program
            // can open it. Without a host the file still opens but is neither tracked nor watched.
            pHost->AddTempFile(strPath, m_bWipeTemporaryFiles);
            pHost->WatchOpenedAttachment(info);
        }
        if (!LaunchFile(strPath))
        {
            const CString strText = LaunchErrorText(LocalText(L"ERR_LAUNCH_FILE"), strPath);
            LogPrintf(L"Error: An error occurred on launching attachment file (file path: %s).", strPath.GetString());
            AppMessageBox(strText, MB_ICONERROR, CString(), m_pLanguage);
        }
    }
    catch (...)
    {
        ShowObjectError(L"ERR_WRITE_PROTECTED_FILE");
    }
}

void CFxEdit::SaveObjectAs()
{
    try
    {
        CRichTextAttachment* pObject = GetAttachmentAtCaret();
        const CChunkedBuffer* pData = pObject != nullptr ? pObject->GetFileData() : nullptr;
        if (pData == nullptr)
        {
            return;
        }
        const CString strName = MakeAttachmentFileName(pObject->GetFileName());
        const CString strExtension = ExtractFileExtension(strName);
        const CString strTitle = LocalText(L"ATTACHMENT_DLG_CAPTION");
        CPrefsBase* pPrefs = GetPrefs();
        const CString strFolder = pPrefs != nullptr ? pPrefs->GetLastAccessedFolder(false) : CString();
        CFileDialog dialog(FALSE, strExtension, strName,
                           OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLESIZING | OFN_SHAREAWARE,
                           L"All Files (*.*)|*.*||", this);
        // The dialog structure only borrows these pointers, so strTitle and strFolder must live
        // until DoModal returns.
        dialog.m_ofn.lpstrTitle = strTitle;
        dialog.m_ofn.lpstrInitialDir = strFolder.IsEmpty() ? nullptr : strFolder.GetString();
        if (dialog.DoModal() != IDOK)
        {
            return;
        }
        const CString strPath = dialog.GetPathName();
        if (pPrefs != nullptr)
        {
            pPrefs->SetLastAccessedFolder(ExtractFolderPath(strPath), false);
        }
        // The overwrite prompt has already been answered here. Deleting first gives a file that is
        // read-only or in use its own message, and nothing is written in that case.
        if (FileExists(strPath) && !::DeleteFileW(strPath))
        {
            LogPrintf(L"Error: Cannot delete already excisting file with same name - %s.", strPath.GetString());
            CString strText = LocalText(L"ERR_CANNOT_DELETE_FILE");
            strText.Replace(L"^filename", strPath);
            AppMessageBox(strText, MB_ICONERROR, CString(), m_pLanguage);
            return;
        }
        if (!pData->SaveToFile(strPath))
        {
            ShowObjectError(L"ERR_WRITE_PROTECTED_FILE");
        }
    }
    catch (...)
    {
        ShowObjectError(L"ERR_WRITE_PROTECTED_FILE");
    }
}

void CFxEdit::RestoreImageSize()
{
    if (m_bReadOnly || m_anchor.paragraph < 0 || m_anchor.paragraph >= m_layout.GetParagraphCount())
    {
        return;
    }
    try
    {
        const int nParagraph = m_anchor.paragraph;
        CEditorParagraph& paragraph = m_layout.GetParagraph(nParagraph);
        const int nIndex = paragraph.CaretToTextIndex(m_anchor.position);
        CRichTextAttachment* pFound = paragraph.GetAttachmentAt(nIndex);
        // An object of another type still qualifies when it carries an image; only one with
        // neither is left alone.
        if (pFound == nullptr || (pFound->GetType() != AttachmentTypeImage && pFound->GetImage() == nullptr))
        {
            return;
        }
        m_undo.OpenStep(LocalText(L"EDITCTL_UNDO_FONT_FORMATTING"));
        // Two copies of the line: one stays as the undo state, the other takes the new size and
        // then replaces the paragraph's line.
        const CRichTextLine before(paragraph);
        CRichTextLine after(before);
        try
        {
            SIZE size = {};
            after.GetAttachmentAt(nIndex)->ResetDisplaySize(size);
            m_undo.AddChange(nParagraph, before, after);
            paragraph.SetLine(after);
        }
        catch (...)
        {
            // The step is already open, so it has to be abandoned before the exception goes on to
            // the outer handler, which only logs it.
            AbandonObjectStep();
            throw;
        }
        m_undo.CloseStep();
        Relayout(0, -1, true, false);
        ScrollToCaret(false, nullptr);
        RepaintNow();
        NotifyModified(false, false);
        PlayUISound(L"Select", 0, 170);
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::RestoreImageSize");
    }
}
