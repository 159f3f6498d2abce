#pragma once

#include "Shared/framework/CArray.h"
#include "Shared/framework/CString.h"

#include <windows.h>

class CAlarmInfoArray;
class CArchive;
class CIntArray;
class CRichTextLine;
class CTableManager;

const WORD RichTextVersion = 100;

// The paragraph appended while a document with tables is stored.
const int TableMarkerLineLength = 59;
extern const wchar_t TableMarkerLine[TableMarkerLineLength];

// A note body: paragraphs in order and the tables laid over them. The
// document owns its paragraphs and its table manager. Paragraph indexes are
// 0-based.
class CRichTextDocument
{
public:
    CRichTextDocument();
    CRichTextDocument(const CRichTextDocument& src);
    CRichTextDocument& operator=(const CRichTextDocument& src);
    virtual ~CRichTextDocument();

    bool IsEqual(const CRichTextDocument& other) const;
    void Clear();
    // No paragraph, or one with empty text.
    bool IsEmpty() const;

    int GetLineCount() const { return static_cast<int>(m_lines.GetSize()); }
    // The index must be valid; the document keeps ownership.
    CRichTextLine* GetLine(int nIndex) const;
    // Inserts a copy before the index; an index outside 0..count-1 appends.
    void InsertLine(const CRichTextLine& line, int nIndex = -1);
    // Same, taking ownership of the paragraph.
    void InsertLineOwned(CRichTextLine* pLine, int nIndex = -1);
    // Removes and deletes the paragraph; tables are not adjusted.
    void RemoveLine(int nIndex);
    // The same for every index in the ascending array, in one pass.
    void RemoveLines(const CIntArray& indexes);
    void Append(const CRichTextDocument& other);

    CTableManager& GetTables() { return *m_pTables; }
    const CTableManager& GetTables() const { return *m_pTables; }

    LONGLONG GetMemorySize() const;
    bool HasAlarms() const;
    void CollectAlarms(CAlarmInfoArray& alarms) const;
    void CollectAlarmNumbers(CIntArray& numbers) const;
    // Every alarm gets the smallest number of at least 2 not in numbers,
    // which is added to them; true when the document holds any alarm.
    bool RenumberAlarms(CIntArray& numbers);

private:
    void FreeLines();
    void CopyLinesFrom(const CRichTextDocument& src);

    CArray<CRichTextLine*, CRichTextLine*> m_lines;
    CTableManager* m_pTables;
};

// Loads or stores the document archive. 0 ok, 1 version above 100 refused,
// 2 data too short, an object of no known type, or an error.
int SerializeRichText(CRichTextDocument& document, CArchive& ar);
// Replaces the document by paragraphs made from the text; control
// characters go as RemoveControlCharacters says.
void SetDocumentPlainText(CRichTextDocument& document, const CString& strText);
// The text without its C0 control characters other than TAB, LF and CR
// (the object character among them), as text from outside becomes a
// document's text.
CString RemoveControlCharacters(const CString& strText);
// The document as text; paragraphs joined by CR LF.
void DocumentToPlainText(const CRichTextDocument& document, CString& strText);
// Replaces the document by one paragraph holding the picture of a packed DIB.
bool CreateDocumentFromDib(CRichTextDocument& document, const BYTE* pData, UINT32 nSize);
