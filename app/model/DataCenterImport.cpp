/*
 * Turns files into items appended to the caller's array; nothing is saved to the database here. A
 * known extension leads through ReadImportFile, which loads the bytes and appends two zero bytes,
 * to ImportFileBytes, which picks the reader for the format; any other file becomes a note with an
 * attachment. RTF, CSV and ordinary HTML end in AddImportedItem, where one document is cut into
 * several items at break lines, while plain text takes the same marker to the outline importer.
 * Files that fail are gathered and shown to the user in one message after the loop.
 */
#include "DataCenter.h"

#include "Shared/convert/CsvTable.h"
#include "Shared/convert/HtmlImport.h"
#include "Shared/convert/HtmlScan.h"
#include "Shared/convert/RtfReader.h"
#include "Shared/core/ByteBuffer.h"
#include "Shared/core/ChunkedBuffer.h"
#include "Shared/core/FileUtils.h"
#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/core/StringUtils.h"
#include "Shared/core/TextEncoding.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/RichTextLine.h"
#include "app/core/Prefs.h"
#include "app/model/ModelDialogs.h"
#include "app/model/NoteItem.h"
#include "app/model/TextOutlineImporter.h"

#include <algorithm>
#include <new>

namespace
{
const wchar_t kImportFilter[] = L"All supported files (*.rtf; *.txt; *.html; *.csv; *.knt; *.enex)|"
                                L"*.rtf;*.txt;*.htm;*.html;*.csv;*.knt;*.enex||";
const wchar_t kImportDefaultExtension[] = L"*.rtf,*.htm,*.html,*.txt,*.csv,*.knt, *.enex";
// Written without the dot and compared without regard to case. An extension added here but given
// no branch in ImportFileBytes would be read as HTML, because that is where its chain of tests
// ends.
const wchar_t* const kSupportedExtensions[] = {L"htm", L"html", L"csv", L"enex", L"knt", L"rtf", L"txt"};

CString ImportBreakMarker()
{
    CPrefs* pPrefs = GetAppPrefs();
    return pPrefs != nullptr ? pPrefs->GetImportBreakMarker() : CString(L"=-=");
}

void RememberOpenFolder(const CString& strPath)
{
    CPrefs* pPrefs = GetAppPrefs();
    if (pPrefs != nullptr)
    {
        pPrefs->SetLastAccessedFolder(strPath, true);
    }
}

bool IsSupportedExtension(const CString& strExtension)
{
    for (LPCWSTR pszExtension : kSupportedExtensions)
    {
        if (strExtension.CompareNoCase(pszExtension) == 0)
        {
            return true;
        }
    }
    return false;
}

// "1... \", path: ... (depth: ..." lines that some programs write between notes.
bool IsPathBreakLine(const CString& strLine)
{
    // Expects a line that is not empty; IsBreakLine tests for that before calling.
    if (strLine[0] != L'1' && strLine[0] != L'2')
    {
        return false;
    }
    return strLine.Find(L"\", path: ", 1) > 0 && strLine.Find(L" (depth: ", 1) > 0;
}

// The whole line must equal the marker, case included, so a marker followed by a blank or standing
// inside a sentence stays ordinary text.
bool IsBreakLine(const CString& strLine, const CString& strMarker)
{
    if (strLine.IsEmpty())
    {
        return false;
    }
    return strLine == L"[Note]" || (!strMarker.IsEmpty() && strLine == strMarker) || IsPathBreakLine(strLine);
}

// The bytes as text: UTF-16 after its mark, UTF-8 after its mark, else the
// detected code page, or the one the page declares.
CString DecodeFileText(const CByteBuffer& bytes)
{
    const BYTE* pBytes = bytes.GetData();
    size_t nSize = static_cast<size_t>(bytes.GetSize());
    if (nSize >= 2 && pBytes[0] == 0xFF && pBytes[1] == 0xFE)
    {
        LPCWSTR pszText = reinterpret_cast<LPCWSTR>(pBytes + 2);
        // The count is bounded by the buffer and stops at the first zero unit. A file FF FE 41 00
        // is 6 bytes long with the appended zeros, so at most (6 - 2) / 2 = 2 units are looked at
        // and the text is the single letter A.
        return CString(pszText, static_cast<int>(wcsnlen(pszText, (nSize - 2) / sizeof(wchar_t))));
    }
    LPCSTR pszBytes = reinterpret_cast<LPCSTR>(pBytes);
    if (nSize >= 2 && pBytes[0] == 0xEF && pBytes[1] == 0xBB)
    {
        // No length is passed, so the conversion depends on the zero byte that ReadImportFile puts
        // after the content.
        CString strText = MultiByteToWide(pszBytes, CP_UTF8);
        // The byte-order mark is no part of the text.
        if (!strText.IsEmpty() && strText[0] == 0xFEFF)
        {
            strText = strText.Mid(1);
        }
        return strText;
    }
    // This first pass only has to be good enough to find a code page declaration, whose markup is
    // plain ASCII. When one is found the bytes are converted again from the start, since letters
    // decoded with the wrong page cannot be repaired in the text.
    CString strText = MultiByteToWide(pszBytes, 0);
    UINT nDeclared = DetectHtmlCodePage(strText);
    return nDeclared != 0 ? MultiByteToWide(pszBytes, nDeclared) : strText;
}

// Reads the whole file with two zero bytes appended; false (logged) when it
// cannot be read.
bool ReadImportFile(const CString& strPath, CByteBuffer& bytes)
{
    try
    {
        if (!ReadFileToBuffer(strPath, bytes))
        {
            LogPrintf(L"Error: Cannot access %s file", strPath.GetString());
            return false;
        }
        ULONGLONG nSize = bytes.GetSize();
        // The old size is kept because the zeros go right behind the content. Two of them end the
        // data both as narrow and as UTF-16 text.
        if (bytes.Resize(nSize + 2) == nullptr)
        {
            // Caught a few lines below, so a failed enlargement is logged with the same message as
            // an allocation that fails while reading.
            throw std::bad_alloc();
        }
        bytes.GetData()[nSize] = 0;
        bytes.GetData()[nSize + 1] = 0;
        return true;
    }
    catch (const std::bad_alloc&)
    {
        LogPrintf(L"Error: Cannot read file %s file - the system cannot allocate RAM to load it...", strPath.GetString());
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on reading %s file content", strPath.GetString());
    }
    return false;
}
} // namespace

// Returns false with the array untouched when the user cancels the dialog; otherwise the result is
// that of ImportFiles.
bool CDataCenter::ImportDialog(CWnd* pParent, CImportedItemArray& items)
{
    CPrefs* pPrefs = GetAppPrefs();
    FileDialogRequest request;
    request.m_bOpen = true;
    request.m_bMultiple = true;
    request.m_strTitle = m_pLanguage != nullptr ? m_pLanguage->GetString(L"IMPORT_DLG_CAPTION") : L"";
    request.m_strFilter = kImportFilter;
    request.m_strDefaultExtension = kImportDefaultExtension;
    request.m_strInitialFolder = pPrefs != nullptr ? pPrefs->GetLastAccessedFolder(true) : CString();
    CStringArray paths;
    if (!GetModelDialogs().RunFilesDialog(request, pParent, paths))
    {
        return false;
    }
    for (int i = 0; i < paths.GetSize(); ++i)
    {
        RememberOpenFolder(paths[i]);
    }
    return ImportFiles(pParent, paths, items);
}

bool CDataCenter::ImportFiles(CWnd*, const CStringArray& paths, CImportedItemArray& items)
{
    bool bResult = false;
    CString strFailed; // a line per existing file that could not be imported
    for (int i = 0; i < paths.GetSize(); ++i)
    {
        const CString& strPath = paths[i];
        // A path that no longer exists is passed over without a line in the error message.
        if (!FileExists(strPath))
        {
            continue;
        }
        RememberOpenFolder(strPath);
        CString strExtension = ExtractFileExtension(strPath);
        CByteBuffer bytes;
        // The && keeps ImportFileBytes from running on a buffer that was not filled and closed
        // with its zeros.
        bResult = IsSupportedExtension(strExtension)
                      ? ReadImportFile(strPath, bytes) && ImportFileBytes(strPath, strExtension, bytes, items)
                      : ImportOtherFile(strPath, items);
        if (!bResult)
        {
            strFailed += (strFailed.IsEmpty() ? L"" : L"\r\n") + MessageText(L"ERR_CANNOT_IMPORT_FILE", strPath);
        }
    }
    if (!strFailed.IsEmpty())
    {
        ShowError(strFailed);
    }
    else if (!bResult)
    {
        // With no failure lines, a false result normally means that none of the paths existed or
        // that the list was empty.
        ShowError(m_pLanguage != nullptr ? CString(m_pLanguage->GetString(L"ERR_CANNOT_LOAD_FILE")) : CString());
    }
    return bResult;
}

// The bytes end with two zero bytes.
bool CDataCenter::ImportFileBytes(const CString& strPath, const CString& strExtension, const CByteBuffer& bytes,
                                  CImportedItemArray& items)
{
    // RTF goes to its reader as raw bytes, ahead of DecodeFileText, because an RTF file states its
    // own character set.
    if (strExtension.CompareNoCase(L"rtf") == 0)
    {
        CImportedItem item;
        ImportRtf(item.m_body, bytes.GetData(), static_cast<size_t>(bytes.GetSize()), true);
        AddImportedItem(items, item);
        return true;
    }
    if (strExtension.CompareNoCase(L"knt") == 0)
    {
        // The narrow string is built up to the first zero byte, so this too needs the appended
        // terminator.
        return ImportKeyNoteFile(CStringA(reinterpret_cast<LPCSTR>(bytes.GetData())), items);
    }
    CString strText = DecodeFileText(bytes);
    if (strExtension.CompareNoCase(L"csv") == 0)
    {
        return ImportCsvFile(strText, strPath, items);
    }
    if (strExtension.CompareNoCase(L"enex") == 0)
    {
        return ImportEnexFile(strText, strPath, items);
    }
    if (strExtension.CompareNoCase(L"txt") == 0)
    {
        // When the outline importer returns false, the whole text becomes one note titled after
        // the file, so a text file that could be read always counts as imported.
        if (!ImportTextFile(strText, strPath, items))
        {
            CImportedItem item(0, ExtractFileName(strPath, true));
            SetDocumentPlainText(item.m_body, strText);
            items.push_back(item);
        }
        return true;
    }
    // Called from ImportFiles, only htm and html get this far.
    return ImportHtmlFile(strText, strPath, items);
}

// Any other file: a note holding the file as an attachment.
bool CDataCenter::ImportOtherFile(const CString& strPath, CImportedItemArray& items)
{
    // Deleted here when the read fails. On success the pointer is handed to the attachment and
    // must not be deleted in this method.
    CChunkedBuffer* pData = new CChunkedBuffer();
    if (!ReadFileToChunkedBuffer(strPath, *pData))
    {
        LogPrintf(L"Error: Cannot access %s file", strPath.GetString());
        delete pData;
        return false;
    }
    CImportedItem item(0, ExtractFileName(strPath, true));
    CRichTextAttachment object(AttachmentTypeFile);
    object.SetFileData(pData, MakePlainFileName(ExtractFileName(strPath), L"unnamed file"));
    CRichTextLine line;
    line.InsertAttachment(0, object);
    item.m_body.InsertLine(line);
    items.push_back(item);
    return true;
}

void CDataCenter::AddImportedItem(CImportedItemArray& items, const CImportedItem& item)
{
    const CString strMarker = ImportBreakMarker();
    std::vector<int> breaks;
    for (int i = 0; i < item.m_body.GetLineCount(); ++i)
    {
        if (IsBreakLine(item.m_body.GetLine(i)->GetText(), strMarker))
        {
            breaks.push_back(i);
        }
    }
    // Without a break the item is passed on as it is, title included, even if its body is empty.
    if (breaks.empty())
    {
        items.push_back(item);
        return;
    }
    // The line count acts as a last break, so the loop also emits the lines after the final
    // marker.
    breaks.push_back(item.m_body.GetLineCount());
    int nFirst = 0;
    for (int nBreak : breaks)
    {
        // Breaks in a row, or one at the very start or end, enclose no lines and give no empty
        // item. A body made of break lines alone therefore adds nothing.
        if (nBreak > nFirst)
        {
            CImportedItem part(item.m_nLevel);
            part.m_date = item.m_date;
            part.m_bDateValid = item.m_bDateValid;
            for (int i = nFirst; i < nBreak; ++i)
            {
                part.m_body.InsertLine(*item.m_body.GetLine(i));
            }
            items.push_back(part);
        }
        nFirst = nBreak + 1;
    }
}

// Gives a caller the decoded text of one file without making items. On failure the user is told
// and strText keeps its old value.
bool CDataCenter::ReadImportText(const CString& strPath, CString& strText)
{
    CByteBuffer bytes;
    if (!FileExists(strPath) || !ReadImportFile(strPath, bytes))
    {
        ShowError(MessageText(L"ERR_CANNOT_IMPORT_FILE", strPath));
        return false;
    }
    strText = DecodeFileText(bytes);
    return true;
}

bool CDataCenter::ImportTextFile(const CString& strText, const CString&, CImportedItemArray& items)
{
    CTextOutlineImporter importer(strText, ImportBreakMarker());
    return importer.Import(items);
}

bool CDataCenter::ImportCsvFile(const CString& strText, const CString& strPath, CImportedItemArray& items)
{
    CImportedItem item(0, ExtractFileName(strPath, true));
    CsvTableCut cut;
    PasteCsvAsTable(item.m_body, strText, &cut);
    // A cut table is still imported; the user gets a warning with the counts, not a failure.
    if (cut.IsCut())
    {
        ShowError(TableCutText(strPath, cut), MB_ICONWARNING | MB_OK);
    }
    AddImportedItem(items, item);
    return true;
}

// What the user is told of a table cut to the table limits.
CString CDataCenter::TableCutText(const CString& strPath, const CsvTableCut& cut)
{
    CString strText = MessageText(L"MSG_IMPORT_TABLE_CUT", strPath);
    // The caret in front keeps ^columns from matching inside ^allcolumns, so the order of the
    // replacements does not matter for these four tags.
    const struct
    {
        LPCWSTR pszTag;
        int nValue;
    } values[] = {{L"^allcolumns", cut.nColumns},
                  {L"^allrows", cut.nRows},
                  {L"^columns", cut.nKeptColumns},
                  {L"^rows", cut.nKeptRows}};
    for (const auto& value : values)
    {
        CString strValue;
        strValue.Format(L"%d", value.nValue);
        strText.Replace(value.pszTag, strValue);
    }
    return strText;
}

bool CDataCenter::ImportHtmlFile(const CString& strText, const CString& strPath, CImportedItemArray& items)
{
    int nBody = FindAsciiNoCase(strText, L"<body", 0);
    int nMark = strText.Find(L"<TITLE>RoboForm");
    // The title counts only ahead of the body, so a page that merely quotes it is read as ordinary
    // HTML. With the body at 200, a mark at 40 selects the RoboForm reader and one at 900 does
    // not. A page without a body tag is judged by the mark alone.
    if (nMark < 0 || (nBody >= 0 && nMark > nBody))
    {
        CImportedItem item(0, ExtractFileName(strPath, true));
        if (!ImportHtml(item.m_body, strText, strPath, -1, -1, false, 0, nullptr, nullptr,
                        MakeFileImportPolicy(strPath)))
        {
            // Nothing to read, or the reading broke off: no note of part of it.
            LogPrintf(L"Error: Cannot read the HTML of %s file", strPath.GetString());
            return false;
        }
        AddImportedItem(items, item);
        return true;
    }
    // A missing body gives -1, raised to 0 so that the caption search starts at the beginning of
    // the text.
    ImportRoboFormPage(strText, strPath, std::max(nBody, 0), items);
    return true;
}
