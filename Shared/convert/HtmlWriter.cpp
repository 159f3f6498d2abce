/*
 * Turns a document into one HTML string, paragraph by paragraph, and saves its pictures and
 * attached files next to the page. ExportHtml settles the folder names and runs one CHtmlWriter,
 * whose Write passes the lines to WriteLine in order. Each line first moves the table markup to
 * its own cell, then WriteRuns emits its links, objects and styled text. Tables are not walked as
 * grids: their tags come from comparing a line's table, column and row with those of the line
 * before, so lines must be written in rising order. Objects reach the disk before their markup is
 * appended, and a failed one is noted while the page goes on.
 */
#include "HtmlWriter.h"

#include "Shared/convert/CssValues.h"
#include "Shared/core/AppConnector.h"
#include "Shared/core/ChunkedBuffer.h"
#include "Shared/core/FileUtils.h"
#include "Shared/core/Launcher.h"
#include "Shared/core/PhoneNumber.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/document/RichTextFormattingBlock.h"
#include "Shared/document/RichTextLine.h"
#include "Shared/document/TableManager.h"
#include "Shared/document/TableStructure.h"
#include "Shared/images/DibImage.h"

#include <algorithm>
#include <cstdlib>

namespace
{
// The last cell and row are closed too, so readers that end cells only at
// their closing tags keep the last cell.
const wchar_t kTableEnd[] = L"</td>\r\n</tr>\r\n</table>\r\n";

// An empty folder stays empty, because a lone backslash would turn the joined path into one at the
// root of the drive.
CString WithBackslash(const CString& strFolder)
{
    return (strFolder.IsEmpty() || strFolder[strFolder.GetLength() - 1] == L'\\') ? strFolder : strFolder + L"\\";
}

// Searches in lower-case copies, because MakeLower changes the string it is called on.
bool ContainsNoCase(const CString& strText, LPCWSTR pszPart)
{
    CString strLower(strText);
    CString strPart(pszPart);
    return strLower.MakeLower().Find(strPart.MakeLower()) >= 0;
}

// The format must take three numbers, which arrive in the order red, green, blue. A COLORREF keeps
// red in its lowest byte, so printing it as one number would swap red and blue: RGB(255, 128, 0)
// is 0x0080FF but comes out here as FF8000.
CString HexColor(COLORREF cr, LPCWSTR pszFormat)
{
    CString str;
    str.Format(pszFormat, GetRValue(cr), GetGValue(cr), GetBValue(cr));
    return str;
}

CString DefaultAttachmentFolderName(const CString& strFolder)
{
    if (!strFolder.IsEmpty())
    {
        return ExtractFileName(strFolder, true) + L" - files";
    }
    const CString strProduct = GetProductShortName();
    return strProduct.IsEmpty() ? CString(L"Exported files") : strProduct + L" exported files";
}

// The font and colours in effect along a paragraph, for positions visited in
// rising order: each block is looked at once, not once per run.
class FormatCursor
{
public:
    explicit FormatCursor(const CRichTextLine& line) : m_line(line) {}

    // Applies the blocks that start at or before nIndex and were not applied yet. There is no way
    // back: after a higher index, a lower one still gets the later formatting. The loop stops at
    // the first block beyond nIndex, so it relies on the blocks being sorted by their start.
    void MoveTo(int nIndex)
    {
        while (m_nNext < m_line.GetBlockCount() && m_line.GetBlock(m_nNext)->GetStart() <= nIndex)
        {
            const CRichTextFormattingBlock& block = *m_line.GetBlock(m_nNext++);
            // A block may set only some of the three values; a null leaves the earlier one in
            // force. With a font set at 0 and a text colour at 5, position 7 has both.
            m_pText = block.GetTextColor() != nullptr ? block.GetTextColor() : m_pText;
            m_pBack = block.GetBackColor(false) != nullptr ? block.GetBackColor(false) : m_pBack;
            m_pFont = block.GetFont() != nullptr ? block.GetFont() : m_pFont;
        }
    }
    // Until a block has set a value, the general default holds. For the background that is
    // DefaultColor, which HtmlSpanForFormat leaves out of the style.
    COLORREF GetTextColor() const { return m_pText != nullptr ? *m_pText : GetDefaultTextColor(); }
    COLORREF GetBackColor() const { return m_pBack != nullptr ? *m_pBack : DefaultColor; }
    const LOGFONTW* GetFont() const { return m_pFont != nullptr ? m_pFont : GetDefaultFont(); }

private:
    const CRichTextLine& m_line;
    // Index of the first block not yet applied.
    int m_nNext = 0;
    // Pointers handed out by the blocks, not copies, so the line's formatting must stay unchanged
    // while the cursor is in use.
    const COLORREF* m_pText = nullptr;
    const COLORREF* m_pBack = nullptr;
    const LOGFONTW* m_pFont = nullptr;
};

// The link target as an address a browser opens.
CString MakeLinkAddress(const CString& strTarget)
{
    // The order of the tests decides the result: the phone number test comes before the search for
    // an at sign, and a target gets the http prefix only when no earlier test matched and it names
    // no scheme. Prefixes already present are not added twice.
    if (ContainsNoCase(strTarget, L"link://"))
    {
        return strTarget;
    }
    if (IsPhoneNumber(strTarget, strTarget.GetLength(), true))
    {
        return ContainsNoCase(strTarget, L"call:") ? strTarget : L"call:" + strTarget;
    }
    if (strTarget.Find(L'@') >= 0)
    {
        return ContainsNoCase(strTarget, L"mailto:") ? strTarget : L"mailto:" + strTarget;
    }
    return strTarget.Find(L"://") >= 0 ? strTarget : L"http://" + strTarget;
}
} // namespace

// Not to be applied twice to the same text: an ampersand becomes the reference with number 38,
// which itself starts with an ampersand and would be escaped again.
CString EscapeHtmlAttribute(const CString& strText)
{
    CString strResult;
    for (int i = 0; i < strText.GetLength(); ++i)
    {
        const wchar_t ch = strText[i];
        if (ch == L'&' || ch == L'<' || ch == L'>' || ch == L'"' || ch == L'\'')
        {
            strResult.AppendFormat(L"&#%d;", static_cast<int>(ch));
        }
        else
        {
            strResult.AppendChar(ch);
        }
    }
    return strResult;
}

CString HtmlSpanForFormat(const LOGFONTW* pFont, const COLORREF* pTextColor, const COLORREF* pBackColor,
                          CString& strCloseTags)
{
    CString strOpen(L"<span style=\"");
    CString strTags;
    CString strClosing;
    if (pFont != nullptr)
    {
        // Only the size of lfHeight counts, as GDI fonts may carry it with a negative sign. The
        // number is written as points, so both 12 and -12 give 12pt.
        strOpen.AppendFormat(L"font-family:'%s';font-size:%dpt;", EscapeHtmlAttribute(pFont->lfFaceName).GetString(),
                             std::abs(pFont->lfHeight));
        const struct
        {
            bool bOn;
            LPCWSTR pszOpen;
            LPCWSTR pszClose;
        } tags[] = {{pFont->lfItalic != 0, L"<i>", L"</i>"},
                    {pFont->lfWeight >= HtmlBoldWeight, L"<b>", L"</b>"},
                    {pFont->lfStrikeOut != 0, L"<s>", L"</s>"},
                    {pFont->lfUnderline != 0, L"<u>", L"</u>"}};
        for (const auto& tag : tags)
        {
            if (tag.bOn)
            {
                strTags += tag.pszOpen;
                // Closing tags are put in front of the earlier ones, so they mirror the opening
                // order: italic bold text opens i, then b, and closes b, then i.
                strClosing = tag.pszClose + strClosing;
            }
        }
    }
    // DefaultColor means that no colour is set. Nothing is written for it, and the text shows the
    // colour of the enclosing span.
    if (pTextColor != nullptr && *pTextColor != DefaultColor)
    {
        strOpen += HexColor(*pTextColor, L"color:#%02X%02X%02X;");
    }
    if (pBackColor != nullptr && *pBackColor != DefaultColor)
    {
        strOpen += HexColor(*pBackColor, L"background:#%02X%02X%02X;");
    }
    strOpen += L"\">" + strTags;
    strCloseTags += strClosing + L"</span>";
    return strOpen;
}

// Keeps a reference to the document, which must outlive the writer. The folder name has to end in
// a backslash, as ExportHtml ensures, because file names are appended to it and to the full path
// without a separator. The previous position starts at -1, meaning that no table is open.
CHtmlWriter::CHtmlWriter(const CRichTextDocument& document, const CString& strFolder,
                         const CString& strAttachmentFolderName, bool bTemporaryFiles, bool bWipeTemporaryFiles)
    : m_document(document), m_pHtml(nullptr), m_strAttachmentFolderName(strAttachmentFolderName),
      m_strAttachmentPath(WithBackslash(strFolder) + strAttachmentFolderName), m_bTemporaryFiles(bTemporaryFiles),
      m_bWipe(bWipeTemporaryFiles), m_nPrevTable(-1), m_nPrevCol(-1), m_nPrevRow(-1), m_bAnchorOpen(false)
{
}

void CHtmlWriter::Write(CString& strHtml, const CString& strTitle)
{
    m_pHtml = &strHtml;
    strHtml = L"<html>\r\n\t<head>\r\n\t<meta http-equiv=\"content-type\" content=\"text/html;charset=UTF-8\">\r\n";
    if (!strTitle.IsEmpty())
    {
        strHtml += L"\t\t<title>" + EscapeHtmlAttribute(strTitle) + L"</title>\r\n";
    }
    strHtml += L"\t</head>\r\n\t<body>\r\n";
    const COLORREF crText = GetDefaultTextColor();
    const COLORREF crBack = GetDefaultBackColor();
    CString strBodyClose;
    // This span with the default font and colours encloses the whole body; its closing tags wait
    // in strBodyClose until the end of the page.
    strHtml += HtmlSpanForFormat(GetDefaultFont(), &crText, &crBack, strBodyClose);
    if (!m_document.IsEmpty())
    {
        for (int i = 0; i < m_document.GetLineCount(); ++i)
        {
            WriteLine(i);
        }
    }
    // Tables are otherwise closed by the first line behind them, so one that reaches to the last
    // line is still open here.
    if (m_nPrevTable >= 0)
    {
        strHtml += kTableEnd;
    }
    strHtml += L"\t\t" + strBodyClose + L"\t</body>\r\n</html>\r\n";
}

// Opens the table tag alone. WriteTableChange adds the first row and cell right afterwards.
void CHtmlWriter::OpenTable(const CTableStructure& table)
{
    CString& html = *m_pHtml;
    html.AppendFormat(L"\r\n<table border=1 width=\"%d%s\" ", table.GetWidth(), table.IsWidthInPercent() ? L"%" : L"px");
    if (table.GetBackColor() != DefaultColor)
    {
        html += HexColor(table.GetBackColor(), L" bgcolor=#%02x%02x%02x ");
    }
    html += L"cellspacing=0 cellpadding=0 style='border-collapse:collapse;border:none;'>";
}

void CHtmlWriter::OpenCell(const CTableStructure& table, int nCol, int nRow)
{
    CString& html = *m_pHtml;
    html += L"<td";
    int nLastCol = nCol;
    int nLastRow = nRow;
    // The extent starts as the cell itself, so without a merge both comparisons below find no
    // difference and no span is written. For a merge from column 1 to column 2 the span is 2 - 1 +
    // 1 = 2.
    table.GetMergeExtent(nCol, nRow, nullptr, nullptr, &nLastCol, &nLastRow);
    if (nLastCol != nCol)
    {
        html.AppendFormat(L" colspan=\"%d\"", nLastCol - nCol + 1);
    }
    // A merge over whole rows gets no row span.
    if (nLastRow != nRow && !(nCol == 0 && nLastCol == table.GetColumnCount() - 1))
    {
        html.AppendFormat(L" rowspan=\"%d\"", nLastRow - nRow + 1);
    }
    const COLORREF crBack = table.GetCellBackColor(nCol, nRow);
    if (crBack != DefaultColor)
    {
        html += HexColor(crBack, L" bgcolor=#%02x%02x%02x ");
    }
    COLORREF borders[4] = {DefaultColor, DefaultColor, DefaultColor, DefaultColor};
    // The four colours are requested in the order left, right, top, bottom, which must match the
    // order of the texts in sides.
    table.GetCellBorderColors(nCol, nRow, &borders[0], &borders[1], &borders[2], &borders[3]);
    static const LPCWSTR sides[] = {L"border-left: ", L"border-right: ", L"border-top: ", L"border-bottom: "};
    CString strStyle;
    for (int i = 0; i < 4; ++i)
    {
        // An unset border is left out of the style, whereas NoBorderColor states explicitly that
        // there is none.
        if (borders[i] == DefaultColor)
        {
            continue;
        }
        strStyle += sides[i];
        strStyle += borders[i] == NoBorderColor ? CString(L"none ") : L"solid " + HexColor(borders[i], L"#%02x%02x%02x ") + L" 1px";
        strStyle += L"; ";
    }
    if (!strStyle.IsEmpty())
    {
        html += L" style='" + strStyle + L"'";
    }
    html += L" align=\"left\" valign=\"top\">";
}

// Writes the tags that lead from the previous line's cell to this one. It only reads the previous
// position, except for the reset at a new table; WriteLine stores the new position after the call.
void CHtmlWriter::WriteTableChange(int nTable, int nCol, int nRow)
{
    CString& html = *m_pHtml;
    if (m_nPrevTable >= 0 && nTable != m_nPrevTable)
    {
        html += kTableEnd;
    }
    // Outside tables there is nothing to open, and a table that ended here was closed just above.
    if (nTable < 0)
    {
        return;
    }
    const CTableStructure& table = *m_document.GetTables().GetTable(nTable);
    if (nTable != m_nPrevTable)
    {
        OpenTable(table);
        // The position in the former table must not count. Otherwise the new table would begin
        // with closing tags, or its first cell would pass for the one already open.
        m_nPrevCol = -1;
        m_nPrevRow = -1;
    }
    // Further paragraphs of the same cell need no table tags.
    if (nCol == m_nPrevCol && nRow == m_nPrevRow)
    {
        return;
    }
    // A column of 0 or more means that a cell of this table is open. Going from column 2 of row 0
    // to column 0 of row 1 closes the cell and the row, opens a row and then the new cell.
    html += m_nPrevCol >= 0 ? L"</td>\r\n" : L"";
    if (nRow != m_nPrevRow)
    {
        html += m_nPrevRow >= 0 ? L"</tr>\r\n" : L"";
        html += L"<tr>";
    }
    OpenCell(table, nCol, nRow);
}

void CHtmlWriter::WriteLine(int nLine)
{
    CRichTextLine& line = *m_document.GetLine(nLine);
    int nTable = -1;
    int nCol = -1;
    int nRow = -1;
    // Lines outside tables get -1 for all three values, whatever the search left in them, since
    // WriteTableChange takes a negative table as none.
    if (!m_document.GetTables().FindCellOfLine(nLine, &nTable, &nCol, &nRow, false))
    {
        nTable = nCol = nRow = -1;
    }
    WriteTableChange(nTable, nCol, nRow);
    m_nPrevTable = nTable;
    m_nPrevCol = nCol;
    m_nPrevRow = nRow;
    CString& html = *m_pHtml;
    const int nAlignment = line.GetAlignment();
    if (nAlignment == LineAlignCenter)
    {
        html += L"<div style=\"text-align:center\">";
    }
    else if (nAlignment == LineAlignRight)
    {
        html += L"<div style=\"text-align:right\">";
    }
    line.DetectUrls();
    WriteRuns(line, nLine);
    // A link at the end of the line has no later run that would close it. It must end before the
    // div or the line break, and the next line must start without an open anchor.
    if (m_bAnchorOpen)
    {
        html += L"</a>";
        m_bAnchorOpen = false;
    }
    // The div is a block and ends the line by itself, so only lines without one need a break. The
    // last line of the document gets none.
    if (nAlignment == LineAlignCenter || nAlignment == LineAlignRight)
    {
        html += L"</div>\r\n";
    }
    else if (nLine + 1 < m_document.GetLineCount())
    {
        html += L"<br />\r\n";
    }
}

// Runs are visited from left to right, as FormatCursor requires. An anchor stays open over
// neighbouring link runs, so a link whose formatting changes midway remains one link.
void CHtmlWriter::WriteRuns(CRichTextLine& line, int nLine)
{
    FormatCursor cursor(line);
    for (int r = 0; r < line.GetRunCount(false); ++r)
    {
        const TextRun run = *line.GetRun(r, false);
        if ((run.flags & TextRunLink) == 0 && m_bAnchorOpen)
        {
            *m_pHtml += L"</a>";
            m_bAnchorOpen = false;
        }
        else if ((run.flags & TextRunLink) != 0 && !m_bAnchorOpen)
        {
            WriteLinkStart(line, run.first);
        }
        if ((run.flags & TextRunObject) != 0)
        {
            if (CRichTextAttachment* pObject = line.GetAttachmentAt(run.first))
            {
                WriteObject(*pObject, nLine, r);
            }
            // Objects skip the cursor. The next text run catches up, because MoveTo applies all
            // blocks passed in between.
            continue;
        }
        cursor.MoveTo(run.first);
        const COLORREF crText = cursor.GetTextColor();
        const COLORREF crBack = cursor.GetBackColor();
        WriteText(line, run.first, run.last, cursor.GetFont(), crText, crBack);
    }
}

void CHtmlWriter::WriteLinkStart(CRichTextLine& line, int nFirst)
{
    const CString strAddress = MakeLinkAddress(line.GetLinkAt(nFirst));
    *m_pHtml += L"<a href=\"" + EscapeHtmlAttribute(strAddress) + L"\" target=\"_blank\">";
    m_bAnchorOpen = true;
}

void CHtmlWriter::WriteText(CRichTextLine& line, int nFirst, int nLast, const LOGFONTW* pFont, COLORREF crText,
                            COLORREF crBack)
{
    CString strClose;
    CString& html = *m_pHtml;
    html += HtmlSpanForFormat(pFont, &crText, &crBack, strClose);
    const CString& strText = line.GetText();
    // Both ends are inclusive, and a run reaching past the text is cut at its last character. For
    // an empty text nEnd is -1 and the loop does not run.
    const int nEnd = std::min(nLast, strText.GetLength() - 1);
    for (int i = nFirst; i <= nEnd; ++i)
    {
        const wchar_t ch = strText[i];
        // Covers the characters below the digits and those between the digits and the letters.
        // That includes the markup characters and the space, which becomes reference 32; digits,
        // letters and everything above go out unchanged.
        if (ch < L'0' || (ch >= L':' && ch <= L'@'))
        {
            html.AppendFormat(L"&#%d;", static_cast<int>(ch));
        }
        else
        {
            html.AppendChar(ch);
        }
    }
    html += strClose;
}

void CHtmlWriter::WriteObject(CRichTextAttachment& object, int nLine, int nRun)
{
    // Other types leave nothing in the page. An attached file that has an image is shown as that
    // picture, and its data is not saved.
    switch (object.GetType())
    {
    case AttachmentTypeCheckBox:
        *m_pHtml += object.GetCheckState() == 1 ? L"<input type=\"checkbox\" checked></input>"
                                                : L"<input type=\"checkbox\"></input>";
        break;
    case AttachmentTypeImage:
        WritePicture(object, nLine, nRun);
        break;
    case AttachmentTypeFile:
        if (object.GetImage() != nullptr)
        {
            WritePicture(object, nLine, nRun);
        }
        else
        {
            WriteAttachedFile(object);
        }
        break;
    default:
        break;
    }
}

// Never the name of a file that exists, so earlier pictures stay.
CString CHtmlWriter::MakePictureName(int nLine, int nRun) const
{
    CString strName;
    strName.Format(L"_tmp_qrz_pic_%d_%d_%d", static_cast<int>(::GetTickCount() % 100), nLine, nRun);
    CString strCandidate = strName + L".png";
    for (int n = 1; FileExists(m_strAttachmentPath + strCandidate); ++n)
    {
        strCandidate.Format(L"%s_[%d].png", strName.GetString(), n);
    }
    return strCandidate;
}

void CHtmlWriter::WritePicture(CRichTextAttachment& object, int nLine, int nRun)
{
    const CDibImage* pImage = object.GetImage();
    if (pImage == nullptr || !pImage->IsValid())
    {
        return;
    }
    const CString strName = MakePictureName(nLine, nRun);
    const CString strPath = m_strAttachmentPath + strName;
    // The folder is made only when an object needs it, so a page without pictures or files creates
    // none.
    if (!EnsureAttachmentFolder(strPath))
    {
        return;
    }
    if (!pImage->SavePngFile(strPath))
    {
        AddFailure(strPath);
        return;
    }
    // Reached only after the file was saved, so the page does not refer to a missing picture. The
    // source is relative, so the page has to lie in strFolder for the picture to be found.
    m_pHtml->AppendFormat(L"<img width=\"%d\" height=\"%d\" src=\"%s\">", pImage->GetWidth(), pImage->GetHeight(),
                          EscapeHtmlAttribute(m_strAttachmentFolderName + strName).GetString());
    RegisterFile(strPath);
}

CString CHtmlWriter::MakeAttachmentPath(const CString& strFileName) const
{
    // Stored names may come from imported files: never leave the folder.
    const CString strPlainName = MakePlainFileName(strFileName, L"unnamed");
    CString strPath = m_strAttachmentPath + strPlainName;
    CString strBase = MakeValidFileName(ExtractFileName(strPlainName, true));
    strBase = strBase.IsEmpty() ? CString(L"unnamed") : strBase;
    const CString strExtension = ExtractFileExtension(strPlainName);
    for (int n = 1; FileExists(strPath); ++n)
    {
        // A taken name is replaced by a numbered one in the same folder. For the base report and
        // the extension pdf the first try is _qrz_attached_file_[1]_report.pdf, and the number
        // rises until a name is free.
        strPath.Format(L"%s_qrz_attached_file_[%d]_%s", m_strAttachmentPath.GetString(), n, strBase.GetString());
        if (!strExtension.IsEmpty())
        {
            strPath += L"." + strExtension;
        }
    }
    return strPath;
}

void CHtmlWriter::WriteAttachedFile(CRichTextAttachment& object)
{
    const CChunkedBuffer* pData = object.GetFileData();
    if (pData == nullptr)
    {
        return;
    }
    const CString strPath = MakeAttachmentPath(object.GetFileName());
    if (!EnsureAttachmentFolder(strPath))
    {
        return;
    }
    if (!pData->SaveToFile(strPath))
    {
        AddFailure(strPath);
        return;
    }
    // Unlike pictures, files are linked by their full path. The visible text is the stored name,
    // even when the saved file had to be named differently.
    m_pHtml->AppendFormat(L"[<a href=\"file://%s\">%s</a>]", EscapeHtmlAttribute(strPath).GetString(),
                          EscapeHtmlAttribute(object.GetFileName()).GetString());
    RegisterFile(strPath);
}

bool CHtmlWriter::EnsureAttachmentFolder(const CString& strPath)
{
    const DWORD nAttributes = ::GetFileAttributesW(m_strAttachmentPath);
    if (nAttributes != INVALID_FILE_ATTRIBUTES && (nAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    {
        return true;
    }
    // CreateDirectoryW makes only the last folder of a path, so strFolder itself must exist. After
    // a failure the next object tries again, and each one lost gets its own entry under its own
    // path.
    if (::CreateDirectoryW(m_strAttachmentPath, nullptr))
    {
        return true;
    }
    AddFailure(strPath);
    return false;
}

// Must directly follow the failed call, since another system call in between can replace the last
// error.
void CHtmlWriter::AddFailure(const CString& strPath)
{
    CString strReason = GetLastErrorText();
    // System messages usually end in a line break, which would split the entry.
    strReason.TrimRight();
    if (strReason.IsEmpty())
    {
        strReason = L"unknown error";
    }
    m_failures.Add(strPath + L": " + strReason);
}

void CHtmlWriter::RegisterFile(const CString& strPath)
{
    CAppConnector* pConnector = GetAppConnector();
    // Files of a lasting export are not registered, and without a connector nobody is told about
    // temporary ones.
    if (m_bTemporaryFiles && pConnector != nullptr)
    {
        pConnector->AddTempFile(strPath, m_bWipe);
    }
}

bool ExportHtml(const CRichTextDocument& document, CString& strHtml, const CString& strTitle, CString& strFolder,
                CString& strAttachmentFolderName, bool bTemporaryFiles, bool bWipeTemporaryFiles,
                CStringArray* pFailures)
{
    if (pFailures != nullptr)
    {
        pFailures->RemoveAll();
    }
    strHtml.Empty();
    try
    {
        if (strAttachmentFolderName.IsEmpty())
        {
            // Must come before strFolder is replaced below, or the default name would be derived
            // from the temporary folder instead of the product name.
            strAttachmentFolderName = DefaultAttachmentFolderName(strFolder);
        }
        strAttachmentFolderName = WithBackslash(strAttachmentFolderName);
        if (strFolder.IsEmpty())
        {
            strFolder = GetTempFolder();
        }
        CHtmlWriter writer(document, strFolder, strAttachmentFolderName, bTemporaryFiles, bWipeTemporaryFiles);
        writer.Write(strHtml, strTitle);
        if (pFailures != nullptr)
        {
            pFailures->Copy(writer.GetFailures());
        }
        return true;
    }
    catch (...)
    {
        // Drops the half-written page. The folder names may already be filled in, and the failures
        // noted by the writer are lost with it.
        strHtml.Empty();
        return false;
    }
}
