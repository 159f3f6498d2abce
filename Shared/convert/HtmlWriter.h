#pragma once

#include "Shared/framework/CArray.h"
#include "Shared/framework/CString.h"

#include <windows.h>

class CRichTextAttachment;
class CRichTextDocument;
class CRichTextLine;
class CTableStructure;

// Writes the document as a complete HTML page (declared UTF-8; callers
// convert before it leaves the process). Pictures and attached files are
// written into the attachment folder inside strFolder and referenced from
// the page; with bTemporaryFiles each is registered with the host for later
// deletion (wiped first with bWipeTemporaryFiles).
// In-out: an empty strFolder becomes the temporary folder; an empty
// strAttachmentFolderName gets its default and always ends in a backslash.
// False (and an empty page) when the writing broke off. A picture or file
// that cannot be written gets no link; pFailures (optional) receives one
// line per such object: its file path, a colon and the system's reason.
bool ExportHtml(const CRichTextDocument& document, CString& strHtml, const CString& strTitle, CString& strFolder,
                CString& strAttachmentFolderName, bool bTemporaryFiles, bool bWipeTemporaryFiles,
                CStringArray* pFailures = nullptr);

// The opening markup of one formatted stretch (every argument optional);
// appends its closing markup to strCloseTags.
CString HtmlSpanForFormat(const LOGFONTW* pFont, const COLORREF* pTextColor, const COLORREF* pBackColor,
                          CString& strCloseTags);

// Text for an attribute value: & < > " and ' as numeric references.
CString EscapeHtmlAttribute(const CString& strText);

// The weight from which a font is written as bold.
const LONG HtmlBoldWeight = 600;

// One writing of a page. Internal to ExportHtml.
class CHtmlWriter
{
public:
    CHtmlWriter(const CRichTextDocument& document, const CString& strFolder, const CString& strAttachmentFolderName,
                bool bTemporaryFiles, bool bWipeTemporaryFiles);
    void Write(CString& strHtml, const CString& strTitle);
    // "path: reason" of each picture or file not written.
    const CStringArray& GetFailures() const { return m_failures; }

private:
    void WriteLine(int nLine);
    void WriteTableChange(int nTable, int nCol, int nRow);
    void OpenTable(const CTableStructure& table);
    void OpenCell(const CTableStructure& table, int nCol, int nRow);
    void WriteRuns(CRichTextLine& line, int nLine);
    void WriteLinkStart(CRichTextLine& line, int nFirst);
    void WriteObject(CRichTextAttachment& object, int nLine, int nRun);
    void WritePicture(CRichTextAttachment& object, int nLine, int nRun);
    void WriteAttachedFile(CRichTextAttachment& object);
    // The characters [nFirst, nLast] in the given font and colours.
    void WriteText(CRichTextLine& line, int nFirst, int nLast, const LOGFONTW* pFont, COLORREF crText,
                   COLORREF crBack);
    CString MakePictureName(int nLine, int nRun) const;
    CString MakeAttachmentPath(const CString& strFileName) const;
    void RegisterFile(const CString& strPath);
    // Creates the attachment folder once; false (recorded) when it cannot be.
    bool EnsureAttachmentFolder(const CString& strPath);
    // Records a failure with the reason GetLastError gives right now.
    void AddFailure(const CString& strPath);

    const CRichTextDocument& m_document;
    CString* m_pHtml;
    CString m_strAttachmentFolderName;
    CString m_strAttachmentPath;
    bool m_bTemporaryFiles;
    bool m_bWipe;
    int m_nPrevTable;
    int m_nPrevCol;
    int m_nPrevRow;
    bool m_bAnchorOpen;
    CStringArray m_failures;
};
