/*
 * Splits three formats that hold many notes in one file into items, by searching for markers
 * instead of building a document tree. ENEX text is cut at its note ends, and the title, date,
 * resources, body and tags are then looked up inside those bounds, with the resources gathered
 * first because the body reader is given them. KeyNote text is walked forward from node to node
 * with one shared set of remembered searches per file. RoboForm pages are cut at caption cells,
 * and missing parents are added ahead of the item, since the flat array expresses the hierarchy
 * through order and level.
 */
#include "DataCenter.h"

#include "Shared/convert/EnexResource.h"
#include "Shared/convert/HtmlImport.h"
#include "Shared/convert/HtmlScan.h"
#include "Shared/convert/RtfReader.h"
#include "Shared/core/Base64.h"
#include "Shared/core/ConfigFile.h"
#include "Shared/core/FileUtils.h"
#include "Shared/core/Md5.h"
#include "Shared/core/StringUtils.h"
#include "Shared/core/TextEncoding.h"
#include "Shared/document/RichTextLine.h"

#include <algorithm>
#include <string_view>

namespace
{
// The plain text of an HTML stretch [nFirst, nEnd), or the raw text when
// the reader yields no paragraph.
CString HtmlRangeText(const CString& strText, int nFirst, int nEnd)
{
    CRichTextDocument document;
    ImportHtml(document, strText.Mid(nFirst, nEnd - nFirst), CString(), -1, -1, false, 0, nullptr, nullptr);
    if (document.GetLineCount() == 0)
    {
        return strText.Mid(nFirst, nEnd - nFirst);
    }
    CString strPlain;
    DocumentToPlainText(document, strPlain);
    return strPlain;
}

// Exact search within [nStart, nEnd) (the match must end by nEnd); -1 when
// none. Never looks past nEnd, so a pattern missing from a note costs the
// note's length, not the rest of the file.
int FindBefore(const CString& strText, LPCWSTR pszPattern, int nStart, int nEnd)
{
    // The end is clamped to the text, so the view built below cannot reach past the string's own
    // characters.
    nEnd = std::min(nEnd, strText.GetLength());
    if (nStart < 0 || nStart >= nEnd)
    {
        return -1;
    }
    // A view searches in place without copying the stretch. With nStart 10 and nEnd 20, a pattern
    // of 5 characters is found at 15 but not at 16, where it would end at 21.
    std::wstring_view window(strText.GetString() + nStart, static_cast<size_t>(nEnd - nStart));
    size_t nPos = window.find(pszPattern);
    return nPos == std::wstring_view::npos ? -1 : nStart + static_cast<int>(nPos);
}

// _wtoi stops at the first character that is no digit, so a field without digits yields 0 and no
// error.
int ParseDigits(const CString& strText, int nFirst, int nCount)
{
    return _wtoi(strText.Mid(nFirst, nCount));
}

// "20240131T101500Z" as it stands, without time-zone conversion.
void ReadEnexDate(const CString& strText, int nNoteStart, int nNoteEnd, CImportedItem& item)
{
    int nCreated = nNoteEnd > nNoteStart ? FindAsciiNoCase(strText, L"<created", nNoteStart, nNoteEnd - 1) : -1;
    if (nCreated < 0)
    {
        return;
    }
    // This search is not limited to the note, but FindBefore returns -1 when nOpen lies at or past
    // nNoteEnd, so a bracket from a later note is not used.
    int nOpen = strText.Find(L'>', nCreated);
    int nClose = nOpen >= 0 ? FindBefore(strText, L"</created", nOpen, nNoteEnd) : -1;
    if (nClose < 0)
    {
        return;
    }
    CString strDate = strText.Mid(nOpen + 1, nClose - nOpen - 1);
    // Only the length and the two letters are checked here; any other shape leaves the item
    // without a date from this method.
    if (strDate.GetLength() != 16 || strDate[8] != L'T' || strDate[15] != L'Z')
    {
        return;
    }
    // For 20240131T101500Z this passes 2024, 1 and 31, steps over the T at index 8, and passes 10,
    // 15 and 0.
    item.SetDate(ParseDigits(strDate, 0, 4), ParseDigits(strDate, 4, 2), ParseDigits(strDate, 6, 2),
                 ParseDigits(strDate, 9, 2), ParseDigits(strDate, 11, 2), ParseDigits(strDate, 13, 2));
}

// Adds one entry per data element that decodes to at least one byte. All entries from one stretch
// share the first file name found in it.
void ReadEnexResource(const CString& strText, int nFirst, int nEnd, EnexResourceArray& resources)
{
    const CString strDataTag = L"<data encoding=\"base64\">";
    int nNameStart = FindBefore(strText, L"<file-name>", nFirst, nEnd);
    int nNameEnd = nNameStart >= 0 ? FindBefore(strText, L"</file-name>", nNameStart, nEnd) : -1;
    // 11 is the length of the opening file-name tag. A missing or unclosed name gives an empty
    // string here, which is then passed on together with the fallback name.
    CString strName = nNameEnd >= 0 ? strText.Mid(nNameStart + 11, nNameEnd - nNameStart - 11) : CString();
    // The name is written into export folders later: keep it a plain name.
    strName = MakePlainFileName(strName, L"unnamed file");
    for (int nData = FindBefore(strText, strDataTag, nFirst, nEnd); nData >= 0;
         nData = FindBefore(strText, strDataTag, nData + 1, nEnd))
    {
        int nStart = nData + strDataTag.GetLength();
        int nStop = FindBefore(strText, L"</data>", nStart, nEnd);
        // Covers both a missing end tag, where nStop is -1, and an element with nothing in it.
        if (nStop <= nStart)
        {
            continue;
        }
        CString strBase64 = strText.Mid(nStart, nStop - nStart);
        // Sized from the length of the encoded text plus 4 spare bytes. The true count is known
        // only after decoding, and the Resize below trims the buffer to it.
        CByteBuffer data(static_cast<ULONGLONG>(Base64DecodedLength(strBase64.GetLength())) + 4);
        int nBytes = Base64Decode(data.GetData(), static_cast<int>(data.GetSize()), strBase64, strBase64.GetLength());
        if (nBytes <= 0)
        {
            continue;
        }
        data.Resize(static_cast<ULONGLONG>(nBytes));
        EnexResource resource;
        resource.strFileName = strName;
        // ENEX bodies refer to their media by the MD5 of the content, so the hash must cover
        // exactly the decoded bytes. It is taken before the buffer is moved into the resource.
        resource.strHash = Md5HexOfBytes(data.GetData(), static_cast<size_t>(nBytes));
        resource.data = std::move(data);
        resources.push_back(std::move(resource));
    }
}

// Adds the tags as one last line, as in "Tags: work, home", set off by an empty line if the body
// ends in text. A note without tags is left unchanged.
void AppendTags(const CString& strText, int nNoteStart, int nNoteEnd, CRichTextDocument& body)
{
    CStringArray tags;
    for (int nTag = FindBefore(strText, L"<tag>", nNoteStart, nNoteEnd); nTag >= 0;
         nTag = FindBefore(strText, L"<tag>", nTag + 1, nNoteEnd))
    {
        int nStop = FindBefore(strText, L"</tag>", nTag, nNoteEnd);
        if (nStop >= 0)
        {
            // Skips the 5 characters of the opening tag and reads the rest as HTML, so that
            // character entities come out as letters. A tag that is never closed is left out.
            tags.Add(HtmlRangeText(strText, nTag + 5, nStop));
        }
    }
    if (tags.GetSize() == 0)
    {
        return;
    }
    int nCount = body.GetLineCount();
    if (nCount > 0 && !body.GetLine(nCount - 1)->GetText().IsEmpty())
    {
        body.InsertLine(CRichTextLine());
    }
    CString strJoined;
    JoinStrings(tags, strJoined, L", ");
    CRichTextLine line;
    line.SetText(L"Tags: " + strJoined);
    body.InsertLine(line);
}

// The first occurrence of a pattern at or after a position, remembered: the
// KeyNote reader only searches forward, so each pattern is scanned for about
// once over the whole text instead of once per node.
struct ForwardSearch
{
    LPCSTR m_pszPattern;
    int m_nFrom = -1; // where the remembered search started; -1 before any
    int m_nAt = -1;   // what it found

    int Find(const CStringA& strText, int nFrom)
    {
        // The remembered hit stays valid while the new start lies between the old start and the
        // hit, and a remembered miss holds for any later start. After a search from 10 that found
        // 50, asking from 30 returns 50 without a scan, while asking from 51 or from 5 scans
        // again. The object must be used with one unchanged text only.
        if (m_nFrom < 0 || nFrom < m_nFrom || (m_nAt >= 0 && nFrom > m_nAt))
        {
            m_nFrom = nFrom;
            m_nAt = strText.Find(m_pszPattern, nFrom);
        }
        return m_nAt;
    }
};

// The markers of a KeyNote file, each tried in the order given.
struct KeyNoteSearches
{
    ForwardSearch m_nodeMinus{"\r\n%-\r\n"};
    ForwardSearch m_nodePlus{"\r\n%+\r\n"};
    // Tried when neither full marker lies ahead. These forms need no line break in front of the
    // percent sign.
    ForwardSearch m_bareNodes[3] = {{"%-\r\n"}, {"%-\r"}, {"%-\n"}};
    ForwardSearch m_marker{"\r\n%:\r\n"};
    ForwardSearch m_rtfContent{"\r\n{"};
    ForwardSearch m_plainContent{"\r\n;"};
    ForwardSearch m_rtfEnd{"}\r\n%"};
    // The longest form comes first and the bare one last: "%-" also occurs inside the others, and
    // tried earlier it would put the end behind the line break instead of before it.
    ForwardSearch m_plainEnds[4] = {{"\r\n%-"}, {"\r%-"}, {"\n%-"}, {"%-"}};
};

// The first KeyNote node start at or after nFrom; -1 when none.
int FindKeyNoteNodeStart(const CStringA& strText, int nFrom, KeyNoteSearches& searches)
{
    int nMinus = searches.m_nodeMinus.Find(strText, nFrom);
    int nPlus = searches.m_nodePlus.Find(strText, nFrom);
    if (nMinus >= 0 || nPlus >= 0)
    {
        // Takes the nearer of the two markers, with -1 treated as absent rather than as the
        // smaller number. Hits at 120 and 80 give 80; hits at 120 and -1 give 120.
        return nMinus < 0 ? nPlus : (nPlus < 0 ? nMinus : std::min(nMinus, nPlus));
    }
    for (ForwardSearch& start : searches.m_bareNodes)
    {
        int nPos = start.Find(strText, nFrom);
        if (nPos >= 0)
        {
            return nPos;
        }
    }
    return -1;
}

// Returns the closing brace for RTF, or the start of the line break or marker for plain text.
// Either way the position is not beyond the next node marker, so the caller can go on searching
// from it.
int FindKeyNoteContentEnd(const CStringA& strText, int nFrom, KeyNoteSearches& searches)
{
    int nBrace = searches.m_rtfEnd.Find(strText, nFrom);
    if (nBrace >= 0)
    {
        return nBrace;
    }
    for (ForwardSearch& end : searches.m_plainEnds)
    {
        int nPos = end.Find(strText, nFrom);
        if (nPos >= 0)
        {
            return nPos;
        }
    }
    return -1;
}
} // namespace

bool CDataCenter::ImportEnexFile(const CString& strText, const CString& strPath, CImportedItemArray& items)
{
    bool bAny = false;
    for (int nStart = FindAsciiNoCase(strText, L"<note", 0); nStart >= 0;)
    {
        // After the first note nStart is simply the place behind the last end tag, so it is the
        // next title that shows there is another note. When no title follows, the loop ends.
        int nTitle = FindAsciiNoCase(strText, L"<title", nStart);
        if (nTitle < 0)
        {
            break;
        }
        int nEnd = FindAsciiNoCase(strText, L"</note>", nTitle);
        // An unclosed note runs to the end of the text, and the loop stops after it.
        nEnd = nEnd < 0 ? strText.GetLength() : nEnd;
        ReadEnexNote(strText, strPath, nStart, nEnd, items);
        bAny = true;
        if (nEnd >= strText.GetLength())
        {
            break;
        }
        // 7 is the length of the end tag just passed.
        nStart = nEnd + 7;
    }
    return bAny;
}

// One note in [nStart, nEnd).
void CDataCenter::ReadEnexNote(const CString& strText, const CString& strPath, int nStart, int nEnd,
                               CImportedItemArray& items)
{
    CImportedItem item;
    // The caller has already found a title from this same start, so the search succeeds and gives
    // the next Find a valid position.
    int nTitle = FindAsciiNoCase(strText, L"<title", nStart);
    int nTitleOpen = strText.Find(L'>', nTitle);
    int nTitleClose = nTitleOpen >= 0 ? FindBefore(strText, L"</title", nTitleOpen, nEnd) : -1;
    if (nTitleClose >= 0)
    {
        item.m_strTitle = HtmlRangeText(strText, nTitleOpen + 1, nTitleClose);
    }
    ReadEnexDate(strText, nStart, nEnd, item);
    EnexResourceArray resources;
    for (int nRes = FindBefore(strText, L"<resource>", nStart, nEnd); nRes >= 0;
         nRes = FindBefore(strText, L"<resource>", nRes + 1, nEnd))
    {
        int nResEnd = FindBefore(strText, L"</resource>", nRes, nEnd);
        // A resource without its end tag is read up to the end of the note.
        ReadEnexResource(strText, nRes, nResEnd < 0 ? nEnd : nResEnd, resources);
    }
    int nBody = FindBefore(strText, L"<en-note", nStart, nEnd);
    if (nBody >= 0)
    {
        int nBodyEnd = FindBefore(strText, L"</en-note", nBody, nEnd);
        nBodyEnd = nBodyEnd < 0 ? nEnd : nBodyEnd;
        CString strPageTitle;
        ImportHtml(item.m_body, strText.Mid(nBody, nBodyEnd - nBody), strPath, -1, -1, false, 0, &resources,
                   &strPageTitle, MakeFileImportPolicy(strPath));
        // A title reported by the body reader replaces the one from the title element.
        if (!strPageTitle.IsEmpty())
        {
            item.m_strTitle = strPageTitle;
        }
    }
    AppendTags(strText, nStart, nEnd, item.m_body);
    items.push_back(std::move(item));
}

bool CDataCenter::ImportKeyNoteFile(const CStringA& strFileText, CImportedItemArray& items)
{
    // The markers are CR LF lines; a copy whose line ends became LF alone
    // (as version control may leave it) is read the same way.
    CStringA strText = strFileText;
    if (strText.Find("\r\n") < 0)
    {
        // Done only for a text with no CR LF at all; in a regular file the replacement would turn
        // each CR LF into CR CR LF and no marker would match.
        strText.Replace("\n", "\r\n");
    }
    bool bAny = false;
    KeyNoteSearches searches;
    for (int nFrom = 0;;)
    {
        int nNode = FindKeyNoteNodeStart(strText, nFrom, searches);
        // In "\r\n%-\r\n" offset 4 is the second line break. Starting there lets a "%:" line that
        // follows at once share that break, as in a node without properties.
        int nMarker = nNode >= 0 ? searches.m_marker.Find(strText, nNode + 4) : -1;
        if (nMarker < 0)
        {
            return bAny;
        }
        bool bRtf = true;
        int nContent = searches.m_rtfContent.Find(strText, nMarker);
        if (nContent < 0)
        {
            bRtf = false;
            nContent = searches.m_plainContent.Find(strText, nMarker);
            // Plain content opens with a semicolon: 3 steps over CR, LF and the semicolon. If
            // there is none, 6 steps over the "\r\n%:\r\n" marker itself.
            nContent = nContent >= 0 ? nContent + 3 : nMarker + 6;
        }
        int nContentEnd = FindKeyNoteContentEnd(strText, nMarker + 4, searches);
        CImportedItem item;
        ReadKeyNoteProperties(strText.Mid(nNode, nMarker - nNode), item);
        // An end that was not found is -1 and fails this test, as does an end ahead of the
        // content. The item is then added with its properties but without a body.
        if (nContentEnd >= nContent)
        {
            // The + 1 keeps the closing brace, which is where the RTF end match begins.
            CStringA strContent = strText.Mid(nContent, nContentEnd - nContent + 1);
            if (bRtf)
            {
                ImportRtf(item.m_body, strContent.GetString(), static_cast<size_t>(strContent.GetLength()), true);
            }
            else
            {
                CString strPlain = MultiByteToWide(strContent, CP_ACP);
                // The first semicolon was stepped over above; this removes the one that opens each
                // further line, so "a\r\n;b" becomes "a\r\nb".
                strPlain.Replace(L"\r\n;", L"\r\n");
                SetDocumentPlainText(item.m_body, strPlain);
            }
        }
        items.push_back(item);
        bAny = true;
        // Never search the same place twice.
        nFrom = std::max(nContentEnd >= 0 ? nContentEnd : nMarker, nNode + 1);
    }
}

// Takes the stretch from the node marker up to the "%:" line. ND goes into the title and LV into
// the level.
void CDataCenter::ReadKeyNoteProperties(const CStringA& strProperties, CImportedItem& item)
{
    CConfigFile properties;
    properties.Parse(reinterpret_cast<const BYTE*>(strProperties.GetString()),
                     static_cast<UINT>(strProperties.GetLength()), L"KeyNote node");
    properties.GetString(L"ND", item.m_strTitle);
    properties.GetInt(L"LV", item.m_nLevel);
}

// Sections start at each caption cell at or after the body; captions are
// paths "A\B\C" whose missing ancestors become items of their own.
void CDataCenter::ImportRoboFormPage(const CString& strText, const CString& strPath, int nBody,
                                     CImportedItemArray& items)
{
    const CString strCaption = L"<TD class=caption";
    CStringArray previous;
    for (int nStart = strText.Find(strCaption, nBody); nStart >= 0;)
    {
        int nNext = strText.Find(strCaption, nStart + 1);
        int nEnd = nNext < 0 ? strText.GetLength() : nNext;
        CImportedItem item;
        int nOpen = strText.Find(L'>', nStart);
        int nClose = nOpen >= 0 ? FindAsciiNoCase(strText, L"</td", nOpen) : -1;
        // The caption cell has to close within its own section, or the end tag of a later cell
        // would be taken for it.
        if (nOpen >= 0 && nClose >= 0 && nClose < nEnd)
        {
            CStringArray path;
            SplitString(HtmlRangeText(strText, nOpen + 1, nClose), L"\\", path);
            // For "A\B\C" the level is 2 and the title is C. The max keeps an empty path at level
            // 0.
            item.m_nLevel = std::max(static_cast<int>(path.GetSize()) - 1, 0);
            item.m_strTitle = path.GetSize() > 0 ? path[path.GetSize() - 1] : CString();
            // Must run before previous is replaced, as it compares with the last section, and
            // before the item is added, so that parents precede it in the array.
            AddMissingAncestors(previous, path, item.m_nLevel, items);
            previous.RemoveAll();
            // Keeps the ancestors without the item's own name: A and B for "A\B\C".
            for (int i = 0; i + 1 < path.GetSize(); ++i)
            {
                previous.Add(path[i]);
            }
        }
        else
        {
            previous.RemoveAll();
        }
        ImportHtml(item.m_body, strText.Mid(nStart, nEnd - nStart), strPath, -1, -1, false, 0, nullptr, nullptr,
                   MakeFileImportPolicy(strPath));
        items.push_back(item);
        nStart = nNext;
    }
}

void CDataCenter::AddMissingAncestors(const CStringArray& previous, const CStringArray& path, int nLevel,
                                      CImportedItemArray& items)
{
    bool bSame = previous.GetSize() == path.GetSize();
    for (int i = 0; bSame && i < path.GetSize(); ++i)
    {
        bSame = previous[i] == path[i];
    }
    // Level 0 has no ancestors, and this exit also covers an empty path.
    if (bSame || nLevel <= 0)
    {
        return;
    }
    int nFirst = 0;
    // Counts the leading names shared with the last section. With previous {A, B} and path {A, X,
    // C} at level 2 the count is 1, so the loop below adds X at level 1 and the caller then adds C
    // at level 2.
    while (nFirst < nLevel && nFirst < previous.GetSize() && previous[nFirst] == path[nFirst])
    {
        ++nFirst;
    }
    for (int u = nFirst; u < nLevel; ++u)
    {
        items.emplace_back(u, path[u]);
    }
}
