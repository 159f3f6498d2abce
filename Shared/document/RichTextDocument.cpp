/*
 * Keeps a note body as an ordered array of heap-allocated paragraphs plus a table manager, and
 * converts it to and from an archive, plain text and a packed bitmap. The class methods own and
 * move the paragraphs, while the free functions build or read a document through its public
 * interface. An archive holds version, paragraph count and paragraphs, and when there are tables,
 * a marker paragraph at the end announces that table data follows. Storing adds that marker to the
 * live document for a moment and loading takes it out again, so both directions depend on it being
 * the last paragraph. Tables refer to paragraphs by index, which is why appending shifts them and
 * loading checks them against the final count.
 */
#include "RichTextDocument.h"

#include "Shared/controls/StatusMessageScope.h"
#include "Shared/core/CIntArray.h"
#include "Shared/core/FormatUtils.h"
#include "Shared/core/Logger.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/RichTextLine.h"
#include "Shared/document/TableManager.h"
#include "Shared/images/DibImage.h"
#include "Shared/framework/CArchive.h"
#include "Shared/tree/AlarmInfo.h"
#include "Shared/tree/AlarmInfoArray.h"

#include <cwchar>

// The array has no terminating zero, so whoever uses it must pass TableMarkerLineLength as well.
// Stored documents with tables are recognised by these exact units: changing one would make the
// loader take the marker for ordinary text and leave the table data unread.
const wchar_t TableMarkerLine[TableMarkerLineLength] = {
    0x0009, 0x0023, 0x002D, 0x0023, 0x002D, 0x0023, 0x005B, 0x002D, 0x0023, 0x0049, 0x0040, 0x002D,
    0x005D, 0x002D, 0x0054, 0x0041, 0x0042, 0x004C, 0x0045, 0x002D, 0x0074, 0x002D, 0x0061, 0x002D,
    0x0062, 0x002D, 0x006C, 0x002D, 0x0065, 0x002D, 0x005B, 0x002D, 0x0040, 0x0049, 0x0023, 0x002D,
    0x005D, 0x0023, 0x002D, 0x0023, 0x002D, 0x0023, 0x0007, 0x000C, 0x000B, 0x000A, 0x000C, 0x000D,
    0x000E, 0x000F, 0x00FF, 0x0020, 0x0061, 0x0062, 0x0063, 0x005A, 0x0056, 0x004E, 0x0009};

namespace
{
const LONGLONG kDocumentMemory = 8;
const INT_PTR kAlarmNumbersGrowBy = 32;
// Smallest paragraph archive: an empty narrow string, alignment and the two
// counts.
const ULONGLONG kMinLineBytes = 13;

bool IsTableMarker(const CString& strText)
{
    // The length test comes first, so wmemcmp compares exactly 59 units and does not read past a
    // shorter paragraph. A paragraph that merely starts with the marker does not match.
    return strText.GetLength() == TableMarkerLineLength &&
           std::wmemcmp(strText.GetString(), TableMarkerLine, TableMarkerLineLength) == 0;
}

CString AlarmPlainText(const CAlarmInfo& alarm)
{
    // A DATE counts days in its whole part and the time in its fraction, so adding the two fields
    // gives one moment: day 45000 with 0.75 is 18:00 on that day.
    const COleDateTime when(static_cast<DATE>(alarm.m_nStartDay) + alarm.m_dTimeOfDay);
    CString strDescription;
    alarm.GetDisplayText(strDescription, static_cast<LPCWSTR>(nullptr));
    return L"[Reminder: " + FormatDate(when, false) + L" " + FormatTime(when, false) + L", " + strDescription + L"]";
}

CString ObjectPlainText(const CRichTextAttachment& object)
{
    switch (object.GetType())
    {
    case AttachmentTypeCheckBox:
        // Only state 1 prints as ticked; any other value prints as an open box.
        return object.GetCheckState() == 1 ? CString(L"[X]") : CString(L"[ ]");
    case AttachmentTypeImage:
    case AttachmentTypeFile:
        return L"[" + object.GetFileName() + L"]";
    case AttachmentTypeAlarm:
        return object.GetAlarm() != nullptr ? AlarmPlainText(*object.GetAlarm()) : CString(L" ");
    default:
        return CString(L" ");
    }
}

// The paragraph's text with every object character that names an object
// replaced by the object's text.
void AppendLinePlainText(const CRichTextLine& line, CString& strOut)
{
    // nCopied is the index of the first character not yet written. Each accepted object first
    // flushes the text before it, then writes its own text and steps over its one character: "a",
    // object, "b" with a ticked box at position 1 becomes "a[X]b".
    const CString& strText = line.GetText();
    int nCopied = 0;
    for (int i = 0; i < line.GetAttachmentCount(); ++i)
    {
        const CRichTextAttachment& object = *line.GetAttachment(i);
        const int nPos = object.GetPosition();
        // An object is skipped when its position lies before text already written, lies outside
        // the text or does not hold the object character. This keeps the append length nPos -
        // nCopied from going negative when positions repeat or are out of order. An object
        // character left without an object is copied as it is, and DocumentToPlainText later turns
        // it into a space.
        if (nPos < nCopied || nPos >= strText.GetLength() || strText[nPos] != ObjectCharacter)
        {
            continue;
        }
        strOut.Append(strText.GetString() + nCopied, nPos - nCopied);
        strOut.Append(ObjectPlainText(object));
        nCopied = nPos + 1;
    }
    strOut.Append(strText.GetString() + nCopied, strText.GetLength() - nCopied);
}

// CR LF when the text holds it, else CR, else LF; the other break character
// is dropped from the text.
CString NormalizeLineBreaks(CString& strText)
{
    // A single CR LF pair anywhere decides for the pair, and lone CR or LF characters then stay
    // inside the paragraphs. Without a pair, a CR wins: "a\n\rb" loses its LF and splits at the CR
    // into "a" and "b".
    if (strText.Find(L"\r\n") >= 0)
    {
        return CString(L"\r\n");
    }
    if (strText.Find(L'\r') >= 0)
    {
        strText.Remove(L'\n');
        return CString(L"\r");
    }
    strText.Remove(L'\r');
    return CString(L"\n");
}
} // namespace

// The table manager is created with the document and lives as long as it does, so GetTables can
// dereference the pointer without a check.
CRichTextDocument::CRichTextDocument() : m_pTables(new CTableManager())
{
}

// Both parts are copied deeply. Sharing paragraph pointers would make the two destructors delete
// the same objects.
CRichTextDocument::CRichTextDocument(const CRichTextDocument& src) : m_pTables(new CTableManager(*src.m_pTables))
{
    CopyLinesFrom(src);
}

CRichTextDocument& CRichTextDocument::operator=(const CRichTextDocument& src)
{
    // Self-assignment has to be caught here, because FreeLines would otherwise delete the very
    // paragraphs that are about to be copied.
    if (this != &src)
    {
        FreeLines();
        CopyLinesFrom(src);
        *m_pTables = *src.m_pTables;
    }
    return *this;
}

CRichTextDocument::~CRichTextDocument()
{
    FreeLines();
    delete m_pTables;
}

void CRichTextDocument::FreeLines()
{
    for (INT_PTR i = 0; i < m_lines.GetSize(); ++i)
    {
        delete m_lines[i];
    }
    m_lines.RemoveAll();
}

void CRichTextDocument::CopyLinesFrom(const CRichTextDocument& src)
{
    // The source's count is passed as the grow-by value, so that the array can make room for all
    // paragraphs at once instead of growing step by step.
    m_lines.SetSize(0, src.m_lines.GetSize());
    for (INT_PTR i = 0; i < src.m_lines.GetSize(); ++i)
    {
        m_lines.Add(new CRichTextLine(*src.m_lines[i]));
    }
}

bool CRichTextDocument::IsEqual(const CRichTextDocument& other) const
{
    // Equal counts are needed before the loop, which uses one index for both arrays.
    if (m_lines.GetSize() != other.m_lines.GetSize())
    {
        return false;
    }
    for (INT_PTR i = 0; i < m_lines.GetSize(); ++i)
    {
        if (!m_lines[i]->IsEqual(*other.m_lines[i]))
        {
            return false;
        }
    }
    return m_pTables->IsEqual(*other.m_pTables);
}

void CRichTextDocument::Clear()
{
    FreeLines();
    m_pTables->RemoveAll();
}

bool CRichTextDocument::IsEmpty() const
{
    // Only the paragraphs decide; tables are not looked at.
    return m_lines.IsEmpty() || (m_lines.GetSize() == 1 && m_lines[0]->GetText().IsEmpty());
}

CRichTextLine* CRichTextDocument::GetLine(int nIndex) const
{
    // There is no range check here, so callers such as the archive loader must rule out an index
    // of -1 for a document without paragraphs.
    return m_lines[nIndex];
}

void CRichTextDocument::InsertLine(const CRichTextLine& line, int nIndex)
{
    InsertLineOwned(new CRichTextLine(line), nIndex);
}

void CRichTextDocument::InsertLineOwned(CRichTextLine* pLine, int nIndex)
{
    // Null is ignored, so the array holds no null from this path and the loops can dereference its
    // elements unchecked.
    if (pLine == nullptr)
    {
        return;
    }
    if (nIndex < 0 || nIndex >= m_lines.GetSize())
    {
        m_lines.Add(pLine);
    }
    else
    {
        m_lines.InsertAt(nIndex, pLine);
    }
}

void CRichTextDocument::RemoveLine(int nIndex)
{
    if (nIndex >= 0 && nIndex < m_lines.GetSize())
    {
        delete m_lines[nIndex];
        m_lines.RemoveAt(nIndex);
    }
}

void CRichTextDocument::RemoveLines(const CIntArray& indexes)
{
    // Compacts the array in place: i reads, nTo writes and nNext walks the index list alongside.
    // For paragraphs A B C D and indexes 1 and 3, A goes to slot 0, B is deleted, C goes to slot
    // 1, D is deleted and the size becomes 2. The list must ascend, since nNext does not move
    // back.
    INT_PTR nNext = 0;
    INT_PTR nTo = 0;
    for (INT_PTR i = 0; i < m_lines.GetSize(); ++i)
    {
        // Skipping entries below i makes negative and repeated indexes harmless: with 1, 1, 3 the
        // second 1 is passed over when i reaches 2.
        while (nNext < indexes.GetSize() && indexes[nNext] < i)
        {
            ++nNext;
        }
        if (nNext < indexes.GetSize() && indexes[nNext] == i)
        {
            delete m_lines[i];
            continue;
        }
        m_lines[nTo++] = m_lines[i];
    }
    m_lines.SetSize(nTo);
}

void CRichTextDocument::Append(const CRichTextDocument& other)
{
    // Working from a copy allows a document to be appended to itself. Looping over the live array
    // would then never end, as each Add would raise the count being tested.
    const CRichTextDocument copy(other);
    const int nOffset = GetLineCount();
    for (INT_PTR i = 0; i < copy.m_lines.GetSize(); ++i)
    {
        m_lines.Add(new CRichTextLine(*copy.m_lines[i]));
    }
    for (int i = 0; i < copy.m_pTables->GetTableCount(); ++i)
    {
        CTableStructure table(*copy.m_pTables->GetTable(i));
        // Table positions are relative to their own document, so they move by the number of
        // paragraphs present before the append: a table starting at 2 starts at 7 after joining a
        // document of 5. The offset must therefore be taken before the first Add.
        table.SetFirstLine(table.GetFirstLine() + nOffset);
        m_pTables->AddTable(table);
    }
}

LONGLONG CRichTextDocument::GetMemorySize() const
{
    // The sum covers a fixed share and the paragraphs; the tables are not counted.
    LONGLONG nSize = kDocumentMemory;
    for (INT_PTR i = 0; i < m_lines.GetSize(); ++i)
    {
        nSize += m_lines[i]->GetMemorySize();
    }
    return nSize;
}

bool CRichTextDocument::HasAlarms() const
{
    for (INT_PTR i = 0; i < m_lines.GetSize(); ++i)
    {
        if (m_lines[i]->HasAttachmentOfType(AttachmentTypeAlarm))
        {
            return true;
        }
    }
    return false;
}

void CRichTextDocument::CollectAlarms(CAlarmInfoArray& alarms) const
{
    for (INT_PTR i = 0; i < m_lines.GetSize(); ++i)
    {
        m_lines[i]->CollectAlarms(alarms);
    }
}

void CRichTextDocument::CollectAlarmNumbers(CIntArray& numbers) const
{
    // The size stays as it is and only the grow-by step changes, so numbers already in the array
    // are kept and the paragraphs add theirs behind them.
    numbers.SetSize(numbers.GetSize(), kAlarmNumbersGrowBy);
    for (INT_PTR i = 0; i < m_lines.GetSize(); ++i)
    {
        m_lines[i]->CollectAlarmNumbers(numbers);
    }
}

bool CRichTextDocument::RenumberAlarms(CIntArray& numbers)
{
    bool bHasAlarm = false;
    for (INT_PTR i = 0; i < m_lines.GetSize(); ++i)
    {
        // The call stands before the || on purpose. With the operands swapped, short-circuiting
        // would skip every paragraph after the first one with an alarm, and those alarms would
        // keep their old numbers.
        bHasAlarm = m_lines[i]->AssignAlarmNumbers(numbers) || bHasAlarm;
    }
    return bHasAlarm;
}

// ---------------------------------------------------------------------------
// Archive

namespace
{
bool CheckLineCount(CArchive& ar, int nCount)
{
    // A damaged count is refused before anything is allocated for it: 1000 paragraphs would need
    // at least 13000 bytes in the archive.
    if (ar.CanHold(nCount, kMinLineBytes))
    {
        return true;
    }
    LogPrintf(L"Error: Cannot load Rich Text object, object size is too small in storage file/location");
    return false;
}

// Tables must lie inside the document; others (damaged data) are dropped.
void DropTablesOutsideDocument(CRichTextDocument& document)
{
    CTableManager& tables = document.GetTables();
    // Going from the last table to the first keeps the indexes still to be visited valid after a
    // removal.
    for (int i = tables.GetTableCount() - 1; i >= 0; --i)
    {
        if (!tables.GetTable(i)->IsValid(document.GetLineCount()))
        {
            tables.RemoveTable(i);
        }
    }
}

int LoadTables(CRichTextDocument& document, CArchive& ar, WORD nVersion)
{
    const int nMarker = document.GetLineCount() - 1;
    try
    {
        const int nResult = document.GetTables().Serialize(ar, nVersion);
        if (nResult != 0)
        {
            return nResult;
        }
    }
    catch (...)
    {
        document.GetTables().RemoveAll();
        return 0;
    }
    // The marker has to go before the tables are checked, because they were laid over the real
    // paragraphs only. An archive with 6 stored paragraphs is checked against 5.
    document.RemoveLine(nMarker);
    DropTablesOutsideDocument(document);
    return 0;
}

int LoadDocument(CRichTextDocument& document, CArchive& ar)
{
    WORD nVersion = 0;
    ar >> nVersion;
    // The version is tested before Clear, so a refused archive leaves the document as it was.
    // Failures after this point leave it empty or holding the paragraphs read so far.
    if (nVersion > RichTextVersion)
    {
        LogPrintf(L"Error: Cannot load Rich Text object, version number is unsupported - %d", nVersion);
        return 1;
    }
    document.Clear();
    int nCount = 0;
    ar >> nCount;
    if (!CheckLineCount(ar, nCount))
    {
        return 2;
    }
    for (int i = 0; i < nCount; ++i)
    {
        CRichTextLine* pLine = new CRichTextLine();
        const int nResult = pLine->Serialize(ar, nVersion);
        if (nResult != 0)
        {
            // This paragraph has not been handed to the document yet, so it must be deleted here;
            // the earlier ones already belong to the document.
            delete pLine;
            return nResult;
        }
        document.InsertLineOwned(pLine);
    }
    // The count test protects GetLine from index -1. Without a marker at the end there is no table
    // data, and the archive must not be read further.
    if (nCount == 0 || !IsTableMarker(document.GetLine(nCount - 1)->GetText()))
    {
        return 0;
    }
    return LoadTables(document, ar, nVersion);
}

int StoreLines(CRichTextDocument& document, CArchive& ar)
{
    ar << RichTextVersion;
    // The count includes the marker when StoreDocument has added one, which is how the loader
    // finds it as the last paragraph.
    ar << document.GetLineCount();
    for (int i = 0; i < document.GetLineCount(); ++i)
    {
        const int nResult = document.GetLine(i)->Serialize(ar, RichTextVersion);
        if (nResult != 0)
        {
            return nResult;
        }
    }
    return 0;
}

int StoreDocument(CRichTextDocument& document, CArchive& ar)
{
    const bool bTables = !document.GetTables().IsEmpty();
    if (!bTables)
    {
        return StoreLines(document, ar);
    }
    // The marker joins the document itself so that StoreLines counts and writes it like any
    // paragraph. It must leave again on both the normal and the exception path, or the note would
    // show it and a later save would add another.
    CRichTextLine* pMarker = new CRichTextLine();
    pMarker->SetText(CString(TableMarkerLine, TableMarkerLineLength), false);
    document.InsertLineOwned(pMarker);
    const int nMarker = document.GetLineCount() - 1;
    int nResult = 2;
    try
    {
        nResult = StoreLines(document, ar);
        if (nResult == 0)
        {
            nResult = document.GetTables().Serialize(ar, RichTextVersion);
        }
    }
    catch (...)
    {
        document.RemoveLine(nMarker);
        throw;
    }
    document.RemoveLine(nMarker);
    return nResult;
}
} // namespace

int SerializeRichText(CRichTextDocument& document, CArchive& ar)
{
    if (ar.IsLoading())
    {
        // Exceptions stop here and become code 2, so callers only have to test the result.
        try
        {
            return LoadDocument(document, ar);
        }
        catch (...)
        {
            LogPrintf(L"Error: General exception caught on loading Rich Text object");
            return 2;
        }
    }
    try
    {
        return StoreDocument(document, ar);
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on saving Rich Text object");
        return 2;
    }
}

// ---------------------------------------------------------------------------
// Plain text

void SetDocumentPlainText(CRichTextDocument& document, const CString& strText)
{
    try
    {
        document.Clear();
        CString strCopy(strText);
        // Object characters must become spaces before the control characters are removed. The next
        // step would delete them and join the words on either side.
        strCopy.Replace(ObjectCharacter, L' ');
        strCopy = RemoveControlCharacters(strCopy);
        const CString strSeparator = NormalizeLineBreaks(strCopy);
        bool bDateAdded = false;
        int nStart = 0;
        // The loop runs at least once, so empty text gives one empty paragraph. A break at the end
        // also gives one: "a\r\n" becomes "a" and an empty paragraph.
        for (;;)
        {
            const int nBreak = strCopy.Find(strSeparator, nStart);
            const int nEnd = nBreak >= 0 ? nBreak : strCopy.GetLength();
            CRichTextLine* pLine = new CRichTextLine();
            // The document takes the paragraph before its text is set, so an exception from
            // SetText does not leave it without an owner.
            document.InsertLineOwned(pLine);
            pLine->SetText(CString(strCopy.GetString() + nStart, nEnd - nStart), true, true, &bDateAdded, true);
            if (nBreak < 0)
            {
                break;
            }
            nStart = nBreak + strSeparator.GetLength();
        }
        if (bDateAdded)
        {
            // Setting the text may have created alarms. All numbers in use are collected first and
            // then given to RenumberAlarms as taken, so no new number repeats an old one or
            // another new one.
            CIntArray numbers;
            document.CollectAlarmNumbers(numbers);
            document.RenumberAlarms(numbers);
        }
    }
    catch (...)
    {
    }
}

CString RemoveControlCharacters(const CString& strText)
{
    const int nLength = strText.GetLength();
    const wchar_t* pText = strText.GetString();
    int nKept = 0;
    // Finds the leading part that can stay. Clean text, the usual case, is returned without
    // building a second string; otherwise copying starts at the first character to drop.
    while (nKept < nLength && (pText[nKept] >= 0x20 || pText[nKept] == L'\t' || pText[nKept] == L'\r' ||
                               pText[nKept] == L'\n'))
    {
        ++nKept;
    }
    if (nKept == nLength)
    {
        return strText;
    }
    CString strResult(pText, nKept);
    for (int i = nKept; i < nLength; ++i)
    {
        const wchar_t ch = pText[i];
        if (ch >= 0x20 || ch == L'\t' || ch == L'\r' || ch == L'\n')
        {
            strResult.AppendChar(ch);
        }
    }
    return strResult;
}

void DocumentToPlainText(const CRichTextDocument& document, CString& strText)
{
    strText.Empty();
    try
    {
        if (document.IsEmpty())
        {
            return;
        }
        // The estimate allows two units per paragraph for the line break. Object texts such as
        // file names can exceed it, in which case Append grows the buffer.
        int nEstimate = 0;
        for (int i = 0; i < document.GetLineCount(); ++i)
        {
            nEstimate += document.GetLine(i)->GetLength() + 2;
        }
        strText.Preallocate(nEstimate);
        for (int i = 0; i < document.GetLineCount(); ++i)
        {
            if (i > 0)
            {
                strText.Append(L"\r\n", 2);
            }
            AppendLinePlainText(*document.GetLine(i), strText);
        }
        strText.Replace(ObjectCharacter, L' ');
    }
    catch (...)
    {
    }
}

bool CreateDocumentFromDib(CRichTextDocument& document, const BYTE* pData, UINT32 nSize)
{
    // The size must exceed the bare 40-byte header, so the header can be read in full and at least
    // something follows it.
    if (pData == nullptr || nSize <= sizeof(BITMAPINFOHEADER))
    {
        return false;
    }
    CDibImage* pImage = new CDibImage();
    pImage->SetPackedDib(pData, nSize);
    if (!IsValidDibHeader(pImage->GetHeader()))
    {
        delete pImage;
        return false;
    }
    try
    {
        const CStatusMessageScope status(MainStatusPane, GetBusyStatusText(L"MAIN_WND_STATUS_WAIT"), CString());
        if (pImage->GetBitCount() > 24)
        {
            pImage->ConvertTo24Bit();
        }
        CRichTextAttachment picture(AttachmentTypeImage);
        picture.SetImage(pImage, 1);
        picture.SetPosition(0);
        CRichTextLine* pLine = new CRichTextLine();
        pLine->InsertAttachment(0, picture);
        // The old content is cleared only once the picture paragraph is complete, so a failure
        // while converting or inserting the image leaves the document untouched.
        document.Clear();
        document.InsertLineOwned(pLine);
        return true;
    }
    catch (...)
    {
        return false;
    }
}
