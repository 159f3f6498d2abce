/*
 * Inserts objects, tables and date and time stamps into the text and edits hyperlinks. File,
 * picture, check box and alarm commands build a CRichTextAttachment and meet in
 * InsertObjectAtCaret, which removes the selection, opens an undo step, lets InsertObjectInStep
 * change the paragraph and then lays out and repaints. Tables and hyperlinks keep the same order:
 * open the step, change and record paragraphs, close the step, then Relayout. If a change throws,
 * AbandonObjectStep rolls the open step back and the exception goes on to the command, which logs
 * it. Stamps are plain text and go through InsertText.
 */
#include "Shared/editor/win32/FxEdit.h"

#include "Shared/controls/MsgBoxes.h"
#include "Shared/controls/StatusMessageScope.h"
#include "Shared/core/AppConnector.h"
#include "Shared/core/CIntArray.h"
#include "Shared/core/ChunkedBuffer.h"
#include "Shared/core/FileUtils.h"
#include "Shared/core/FormatUtils.h"
#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/core/PrefsBase.h"
#include "Shared/core/SystemInfo.h"
#include "Shared/core/TextSearch.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/TableStructure.h"
#include "Shared/images/DibImage.h"
#include "Shared/editor/dialogs/TablePropertiesDlg.h"
#include "Shared/framework/CFile.h"
#include "Shared/framework/COleDateTime.h"
#include "Shared/themes/Skin.h"
#include "Shared/themes/UISound.h"
#include "Shared/tree/AlarmInfo.h"

#include <algorithm>
#include <memory>

namespace
{
// The attachment's size is stored in 32 bits.
const ULONGLONG kMaxAttachmentBytes = 0xFFFFFFFFull;
const int kSmallImagePixels = 30;
const int kSelectSoundMs = 170;

CString RemoveObjectCharacters(CString strText)
{
    strText.Remove(ObjectCharacter);
    return strText;
}

// Reads the open file into the buffer's chunks; never more than their size.
ULONGLONG ReadIntoChunks(CFile& file, CChunkedBuffer& data)
{
    ULONGLONG nRead = 0;
    for (INT_PTR i = 0; i < data.GetChunkCount(); ++i)
    {
        CByteBuffer& chunk = data.GetChunk(i);
        const UINT nWanted = static_cast<UINT>(chunk.GetSize());
        const UINT nGot = nWanted > 0 ? file.Read(chunk.GetData(), nWanted) : 0;
        nRead += nGot;
        // A short read means the file gave out early, and the later chunks stay unfilled. With
        // chunks of 100, 100 and 40 bytes and only 150 bytes to read, the result is 100 + 50 =
        // 150, which the caller compares with the expected length.
        if (nGot < nWanted)
        {
            break;
        }
    }
    return nRead;
}
} // namespace

// ---- helpers ----

bool CFxEdit::CanEditObjects() const
{
    return m_nMode == FxEditModeRich && !m_bReadOnly && !m_bPassword;
}

CString CFxEdit::LoadingText() const
{
    return LocalText(L"MAIN_WND_STATUS_LOADING") + L" " + LocalText(L"MAIN_WND_STATUS_WAIT");
}

void CFxEdit::ShowObjectError(LPCWSTR pszKey)
{
    AppMessageBox(LocalText(pszKey), MB_ICONERROR, CString(), m_pLanguage);
}

// Anchor and caret become the text index c + 1 of paragraph p once the
// paragraph is laid out again; the object is the one command's only change.
bool CFxEdit::InsertObjectAtCaret(CRichTextAttachment& object, bool bAlarm)
{
    if (m_nMode != FxEditModeRich || m_layout.GetParagraphCount() == 0)
    {
        return false;
    }
    // The selection goes first because its removal can move the caret; paragraph and index are
    // read from the caret only afterwards.
    DeleteSelection(false, false, nullptr, false);
    const int nParagraph = m_caret.paragraph;
    CEditorParagraph& paragraph = m_layout.GetParagraph(nParagraph);
    const int nIndex = paragraph.CaretToTextIndex(m_caret.position);
    m_anchor = m_caret;
    m_undo.OpenStep(LocalText(L"EDITCTL_UNDO_TXT_INSERT"));
    try
    {
        InsertObjectInStep(object, bAlarm, nParagraph, nIndex);
    }
    catch (...)
    {
        AbandonObjectStep();
        throw;
    }
    Relayout(nParagraph, nParagraph, false, false);
    NotifyModified(true, false);
    RepaintNow();
    if (bAlarm)
    {
        NotifyStructureChanged();
    }
    else
    {
        PlayUISound(L"Select", 0, kSelectSoundMs);
    }
    return true;
}

// The recorded part of inserting an object; the step is open.
void CFxEdit::InsertObjectInStep(CRichTextAttachment& object, bool bAlarm, int nParagraph, int nIndex)
{
    CEditorParagraph& paragraph = m_layout.GetParagraph(nParagraph);
    // The object goes into a copy, so the paragraph itself is still untouched if inserting or
    // formatting throws, and the undo step gets both states of the line.
    const CRichTextLine before(paragraph);
    CRichTextLine after(before);
    object.SetPosition(nIndex);
    after.InsertAttachment(nIndex, object);
    ApplyPendingFormat(after, nParagraph, nIndex, 1, true);
    m_undo.AddChange(nParagraph, before, after);
    paragraph.SetLine(after);
    // The object takes one character of the text: inserted at index 7, it puts the caret at 8.
    m_caret = EditPosition(nParagraph, nIndex + 1);
    m_anchor = m_caret;
    if (bAlarm)
    {
        m_undo.MarkStructureChanged();
    }
    m_undo.CloseStep();
}

// A command that failed inside its step takes back what the step recorded,
// so paragraphs and tables never stay half changed.
void CFxEdit::AbandonObjectStep()
{
    const UndoStep* pStep = m_undo.GetStep(m_undo.GetCurrentIndex());
    // Only an open step is taken back; a failure outside a step must leave the finished ones
    // alone.
    if (pStep == nullptr || !pStep->open)
    {
        return;
    }
    // An unchanged count after CloseStep shows that the failed step is still on the stack and has
    // to be undone. If closing changed the count, Undo could hit an earlier step, so it is not
    // called.
    const int nSteps = m_undo.GetStepCount();
    m_undo.CloseStep();
    if (m_undo.GetStepCount() == nSteps)
    {
        m_undo.Undo();
    }
}

// ---- objects ----

bool CFxEdit::ImportAttachmentFile(const CString& strPath)
{
    try
    {
        CFile file;
        // Other programs may read but not write the file while it is open, so the length taken
        // next still holds when the bytes are read.
        if (!file.Open(strPath, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary))
        {
            ShowObjectError(L"ERR_CANNOT_LOAD_FILE");
            return false;
        }
        const ULONGLONG nLength = file.GetLength();
        // A file of 4,294,967,295 bytes still passes; one byte more is refused before memory is
        // requested.
        if (nLength > kMaxAttachmentBytes)
        {
            LogPrintf(L"Error: Cannot import %s file attachment - the file is 4 GB or larger", strPath.GetString());
            ShowObjectError(L"ERR_CANNOT_LOAD_FILE");
            return false;
        }
        auto pData = std::make_unique<CChunkedBuffer>();
        if (!pData->Allocate(nLength))
        {
            CString strMessage;
            strMessage.Format(L"Cannot import %s file attachemt - Out Of Memory! File Size - %u. Free RAM size - %u MB",
                              strPath.GetString(), static_cast<unsigned>(nLength),
                              static_cast<unsigned>(GetFreeMemoryMB()));
            // The message goes through "%s" because the path in it may hold percent signs, which
            // would otherwise be read as format codes.
            LogPrintf(L"%s", strMessage.GetString());
            AppMessageBox(strMessage, MB_ICONERROR, CString(), m_pLanguage);
            return false;
        }
        // Fewer bytes than the file's length count as a failure, so a truncated attachment is not
        // inserted.
        if (ReadIntoChunks(file, *pData) != nLength)
        {
            ShowObjectError(L"ERR_CANNOT_LOAD_FILE");
            return false;
        }
        file.Close();
        return InsertAttachmentData(ExtractFileName(strPath), pData.release());
    }
    catch (...)
    {
        ShowObjectError(L"ERR_CANNOT_LOAD_FILE");
        return false;
    }
}

bool CFxEdit::InsertAttachmentData(const CString& strFileName, CChunkedBuffer* pData)
{
    // Ownership is taken before the checks, so a refused call frees the buffer too; SetFileData
    // receives it later.
    std::unique_ptr<CChunkedBuffer> pOwned(pData);
    if (m_nMode != FxEditModeRich || pOwned == nullptr)
    {
        return false;
    }
    try
    {
        CStatusMessageScope busy(MainStatusPane, LoadingText(), CString());
        CRichTextAttachment object(AttachmentTypeFile);
        object.SetFileData(pOwned.release(), strFileName);
        return InsertObjectAtCaret(object, false);
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::InsertAttachmentData");
        return false;
    }
}

bool CFxEdit::InsertImage(CDibImage* pImage)
{
    std::unique_ptr<CDibImage> pOwned(pImage);
    if (m_nMode != FxEditModeRich || pOwned == nullptr)
    {
        return false;
    }
    try
    {
        // Icons and other small pictures grow with the interface scale.
        const int nSkinScale = m_pSkin != nullptr ? std::max(1, m_pSkin->GetScale()) : 1;
        // The limit grows with the scale. At scale 2 it is 60 pixels: a 40 x 40 picture is drawn
        // at scale 2, while one of 40 x 70 keeps scale 1 because both sides must be below the
        // limit.
        const int nLimit = kSmallImagePixels * nSkinScale;
        const int nScale = (pOwned->GetWidth() < nLimit && pOwned->GetHeight() < nLimit) ? nSkinScale : 1;
        CRichTextAttachment object(AttachmentTypeImage);
        object.SetImage(pOwned.release(), nScale);
        return InsertObjectAtCaret(object, false);
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::InsertImage");
        return false;
    }
}

void CFxEdit::InsertCheckBox()
{
    if (!CanEditObjects())
    {
        return;
    }
    try
    {
        CRichTextAttachment object(AttachmentTypeCheckBox);
        object.SetCheckState(0);
        InsertObjectAtCaret(object, false);
        SetFocus();
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::InsertCheckBox");
    }
}

void CFxEdit::InsertAlarm()
{
    if (!CanEditObjects())
    {
        return;
    }
    try
    {
        CRichTextAttachment object(AttachmentTypeAlarm);
        // The dialog and the numbering below work on the object's own alarm, so their results
        // enter the text along with the object.
        CAlarmInfo* pAlarm = object.GetAlarm();
        CAppConnector* pHost = GetAppConnector();
        if (pAlarm == nullptr || pHost == nullptr || pHost->EditAlarm(*pAlarm, this) != 1)
        {
            return;
        }
        CIntArray numbers;
        // The numbers in use are gathered only after the dialog was confirmed, so a cancelled
        // alarm takes none.
        CollectAlarmNumbers(numbers);
        pAlarm->AssignUniqueNumber(numbers, false);
        InsertObjectAtCaret(object, true);
        SetFocus();
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::InsertAlarm");
    }
}

// ---- tables ----

bool CFxEdit::CanInsertTable()
{
    EditPosition start;
    EditPosition end;
    bool bCells = false;
    GetSelectionRange(&start, &end, &bCells, false);
    int nLast = end.paragraph;
    // A selection that ends at the very start of a later paragraph covers nothing of it: from
    // paragraph 3 to position 0 of paragraph 5, the last one tested is 4.
    if (end.paragraph > start.paragraph && end.position == 0)
    {
        --nLast;
    }
    const CTableManager& tables = m_layout.GetTables();
    return tables.GetTableOfLine(start.paragraph) < 0 && tables.GetTableOfLine(nLast) < 0;
}

void CFxEdit::InsertTable()
{
    const CTableManager& tables = m_layout.GetTables();
    // Anchor and caret must both lie outside tables, since InsertTableLines deletes the selection
    // before it inserts.
    if (!CanEditObjects() || m_layout.GetParagraphCount() == 0 || tables.GetTableOfLine(m_caret.paragraph) >= 0 ||
        tables.GetTableOfLine(m_anchor.paragraph) >= 0)
    {
        return;
    }
    try
    {
        CTablePropertiesDlg dialog(m_pLanguage);
        if (dialog.Execute(this) != IDOK)
        {
            return;
        }
        InsertTableLines(dialog.GetTable());
        SetFocus();
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::InsertTable");
    }
}

// A non-empty caret paragraph keeps its place: the table goes below it with
// one empty paragraph after the table; an empty one becomes the table's
// first line.
bool CFxEdit::InsertTableLines(const CTableStructure& source)
{
    // The copy is needed because InsertTableInStep sets the first line and may drop merged lines,
    // while the source stays const.
    CTableStructure table(source);
    const int nLines = table.GetLineCount();
    if (nLines <= 0)
    {
        return false;
    }
    DeleteSelection(false, false, nullptr, false);
    m_undo.OpenStep(LocalText(L"EDITCTL_UNDO_TXT_INSERT"));
    int nParagraph = m_caret.paragraph;
    // Take a caret in paragraph 5 and a table of 4 lines. If paragraph 5 holds text, nCount is 5:
    // paragraphs 6 to 10 are new, the table starts at 6 and 10 is the empty one after it. If
    // paragraph 5 is empty, nCount is 4, the new paragraphs are 5 to 8 and the old one moves down
    // to 9.
    const int nCount = m_layout.GetParagraph(nParagraph).GetLength() > 0 ? nLines + 1 : nLines;
    try
    {
        InsertTableInStep(table, nParagraph, nCount);
    }
    catch (...)
    {
        AbandonObjectStep();
        throw;
    }
    // InsertTableInStep moved only its own copy of nParagraph, so the shift is repeated here;
    // Relayout then starts one paragraph above the table.
    if (nCount > nLines)
    {
        ++nParagraph;
    }
    Relayout(std::max(0, nParagraph - 1), nParagraph + nCount, true, false);
    NotifyModified(true, false);
    RepaintNow();
    PlayUISound(L"Select", 0, kSelectSoundMs);
    return true;
}

// The recorded part of inserting a table of lines at the caret paragraph
// (below it when nCount holds one more line than the table); the step is open.
void CFxEdit::InsertTableInStep(CTableStructure& table, int nParagraph, int nCount)
{
    CTableManager& tables = m_layout.GetTables();
    // The existing tables learn of the new lines first. The new table joins them only after the
    // paragraphs are in, so this shift does not touch its first line.
    tables.OnLinesInserted(nParagraph, nCount, -1);
    if (nCount > table.GetLineCount())
    {
        ++nParagraph;
    }
    m_caret = EditPosition(nParagraph, 0);
    m_anchor = m_caret;
    for (int k = 0; k < nCount; ++k)
    {
        m_layout.InsertParagraph(nParagraph + k, CRichTextLine());
        m_undo.AddInsertion(nParagraph + k, m_layout.GetParagraph(nParagraph + k));
    }
    table.SetFirstLine(nParagraph);
    table.RemoveMergedOnlyLines();
    tables.AddTable(table);
    m_layout.InvalidateCaches();
    m_undo.CloseStep();
}

// ---- stamps ----

CString CFxEdit::FormatStampDate() const
{
    const CPrefsBase* pPrefs = GetPrefs();
    // Without preferences the short form is used, as for the stored value 1.
    const bool bShort = pPrefs == nullptr || pPrefs->m_nDefaultDateStampFormat == 1;
    return FormatDate(COleDateTime::GetCurrentTime(), bShort);
}

CString CFxEdit::FormatStampTime() const
{
    const CPrefsBase* pPrefs = GetPrefs();
    const bool bFullHour = pPrefs == nullptr || pPrefs->m_nDefaultTimeStampFormat == 1;
    return FormatTime(COleDateTime::GetCurrentTime(), bFullHour);
}

// Stamps are text, so unlike the object commands they do not ask for rich mode here.
void CFxEdit::InsertDateStamp()
{
    if (!m_bReadOnly && !m_bPassword)
    {
        InsertText(FormatStampDate() + L" ", true, true);
    }
}

void CFxEdit::InsertTimeStamp()
{
    if (!m_bReadOnly && !m_bPassword)
    {
        InsertText(FormatStampTime() + L" ", true, true);
    }
}

void CFxEdit::InsertDateTimeStamp(const CString& strSuffix)
{
    if (!m_bReadOnly && !m_bPassword)
    {
        InsertText(FormatStampDate() + L" " + FormatStampTime() + strSuffix, true, true);
    }
}

// ---- links ----

bool CFxEdit::InsertFileLink(const CString& strPath)
{
    if (!CanEditObjects() || strPath.IsEmpty())
    {
        return false;
    }
    try
    {
        CString strLink = strPath;
        if (FindNoCase(strPath, L"file://") < 0)
        {
            strLink = L"file://" + strPath;
        }
        CString strName = ExtractFileName(strPath);
        if (strName.IsEmpty())
        {
            strName = strPath;
        }
        return InsertLinkFragment(strLink, strName);
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::InsertFileLink");
        return false;
    }
}

void CFxEdit::EditHyperlink()
{
    if (!CanEditObjects() || m_layout.GetParagraphCount() == 0)
    {
        return;
    }
    try
    {
        EditHyperlinkOfSelection();
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::EditHyperlink");
    }
    SetFocus();
}

// The link run at the selection's start, else the selected part of its
// paragraph, goes to the link dialog; the answer becomes one undo step.
void CFxEdit::EditHyperlinkOfSelection()
{
    const EditPosition start = std::min(m_anchor, m_caret);
    const EditPosition end = std::max(m_anchor, m_caret);
    const int nParagraph = start.paragraph;
    CEditorParagraph& paragraph = m_layout.GetParagraph(nParagraph);
    int nFrom = paragraph.CaretToTextIndex(start.position);
    // nTo is the last selected character, not the place behind it. A selection from index 4 to 8
    // gives 4 and 7, and a bare caret at 4 gives 4 and 3, an empty range. A selection that runs
    // into later paragraphs is cut at the end of the first.
    int nTo = end.paragraph == nParagraph ? paragraph.CaretToTextIndex(end.position) - 1 : paragraph.GetLength() - 1;
    CString strSelected = nTo >= nFrom ? paragraph.GetText().Mid(nFrom, nTo - nFrom + 1) : CString();
    CString strAddress;
    // At the paragraph's end there is no character whose link could be read.
    if (nFrom < paragraph.GetLength())
    {
        CString strVisible;
        int nFirst = nFrom;
        int nLast = nTo;
        const CString strTarget = paragraph.GetLinkAt(nFrom, &strVisible, &nFirst, &nLast);
        if (!strTarget.IsEmpty())
        {
            strAddress = strTarget;
            strSelected = strVisible;
            nFrom = nFirst;
            nTo = nLast;
        }
    }
    // The dialog gets the text without object characters, and its answer is compared with this
    // same stripped text, so objects in the range alone do not count as a text change.
    const CString strDisplay = RemoveObjectCharacters(strSelected);
    if (nTo > nFrom)
    {
        m_anchor = EditPosition(nParagraph, paragraph.TextIndexToCaret(nFrom));
        m_caret = EditPosition(nParagraph, paragraph.TextIndexToCaret(nTo + 1));
        Relayout(nParagraph, nParagraph, false, false);
        ScrollCaretIntoView();
    }
    CString strNewAddress = strAddress;
    CString strNewText = strDisplay;
    CAppConnector* pHost = GetAppConnector();
    if (pHost == nullptr || pHost->EditEditorHyperlink(this, strNewAddress, strNewText) != IDOK)
    {
        return;
    }
    if (strNewText.IsEmpty())
    {
        strNewText = strNewAddress;
    }
    // An unchanged answer returns before the step opens and leaves no undo entry. An empty text
    // has to be replaced by the address first, or the comparison would use the wrong text.
    if (strNewAddress == strAddress && strNewText == strDisplay)
    {
        return;
    }
    const bool bTextChanged = strNewText != strDisplay;
    m_undo.OpenStep(LocalText(bTextChanged ? L"EDITCTL_UNDO_TYPING" : L"EDITCTL_UNDO_FONT_FORMATTING"));
    try
    {
        const CRichTextLine before(m_layout.GetParagraph(nParagraph));
        CRichTextLine after(before);
        if (bTextChanged)
        {
            // The new text goes in behind the old, which is then cut, so nFrom stays valid
            // throughout. With "site" on indexes 4 to 7 and "home page" as the answer, the
            // insertion is at 8, indexes 4 to 7 are deleted and nTo becomes 4 + 9 - 1 = 12, the
            // range that SetLink covers.
            after.InsertText(nFrom + strSelected.GetLength(), strNewText);
            if (nTo >= nFrom)
            {
                after.DeleteText(nFrom, nTo - nFrom + 1);
            }
            nTo = nFrom + strNewText.GetLength() - 1;
        }
        after.SetLink(nFrom, nTo, &strNewAddress);
        m_undo.AddChange(nParagraph, before, after);
        m_layout.GetParagraph(nParagraph).SetLine(after);
        m_caret = EditPosition(nParagraph, nTo + 1);
        m_anchor = m_caret;
    }
    catch (...)
    {
        AbandonObjectStep();
        throw;
    }
    m_undo.CloseStep();
    Relayout(nParagraph, nParagraph, false, false);
    RepaintNow();
    NotifyModified(true, false);
    PlayUISound(L"Select", 0, kSelectSoundMs);
}
