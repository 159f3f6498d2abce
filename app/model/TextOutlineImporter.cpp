/*
 * Cuts a plain text into notes with levels, titles and bodies. Import tries the layouts in order:
 * a separator line wins, then an outline with note markers, then a plain TAB outline. For an
 * outline the text is split into lines once, and ReadItem takes one item at a time and returns
 * where the next begins, judging by the indents of the lines that follow. The lines, the marker
 * mode and the remembered run ends are shared members, set up by Import and ImportOutline before
 * an item is read.
 */
#include "TextOutlineImporter.h"

#include "Shared/core/StringUtils.h"

#include <algorithm>

namespace
{
const wchar_t kNoteMarker[] = L"[Note]";
const int kNoteMarkerLength = 6;
const wchar_t kMarkedStart[] = L"\r\n[Note]\r\n";
// Two characters for each line break and six for the marker. Left and Mid cut by this number, so
// it has to change together with the literal.
const int kMarkedStartLength = 10;

bool IsLineStart(const CString& strText, int nPos)
{
    return nPos == 0 || strText[nPos - 1] == L'\n';
}
} // namespace

CTextOutlineImporter::CTextOutlineImporter(const CString& strText, const CString& strBreakMarker)
    : m_strText(strText), m_strMarker(strBreakMarker), m_bDropMarker(false), m_bMarked(false)
{
}

int CTextOutlineImporter::CountLeadingTabs(LPCWSTR pszText)
{
    int nCount = 0;
    while (pszText[nCount] == L'\t')
    {
        ++nCount;
    }
    return nCount;
}

// The first line must have no indent, and each later line must start with a TAB or be empty.
// "A\r\n\tB" passes, "A\r\nB" does not; a single line without indent passes.
bool CTextOutlineImporter::IsTabOutlineText(const CString& strText)
{
    if (!strText.IsEmpty() && strText[0] == L'\t')
    {
        return false;
    }
    for (int nPos = strText.Find(L'\n'); nPos >= 0; nPos = strText.Find(L'\n', nPos + 1))
    {
        if (nPos + 1 < strText.GetLength())
        {
            wchar_t ch = strText[nPos + 1];
            if (ch != L'\t' && ch != L'\r' && ch != L'\n')
            {
                return false;
            }
        }
    }
    return true;
}

bool CTextOutlineImporter::HasNoteMarkerLines(const CString& strText)
{
    if (!strText.IsEmpty() && strText[0] == L'\t')
    {
        return false;
    }
    CString strFind = CString(kNoteMarker) + L"\r\n";
    // Searching from 1 passes over a marker that opens the text: the marker needs a line before
    // it.
    for (int nPos = strText.Find(strFind, 1); nPos > 0; nPos = strText.Find(strFind, nPos + 1))
    {
        int nBefore = nPos - 1;
        while (nBefore > 0 && strText[nBefore] == L'\t')
        {
            --nBefore;
        }
        // Only TABs may stand between the line start and the marker, so a title that merely ends
        // in the marker does not count.
        if (strText[nBefore] == L'\n')
        {
            return true;
        }
    }
    return false;
}

// Removes the smallest indent found on all lines that are not empty, so that the relative indents
// stay. Lines with 2 and 1 TABs come out with 1 and 0.
CString CTextOutlineImporter::RemoveCommonIndent(const CString& strText, bool bDropMarker)
{
    int nCommon = -1;
    for (int nPos = 0; nPos < strText.GetLength(); ++nPos)
    {
        // Empty lines are left out of the minimum; counted, a single one would make it 0 and keep
        // the whole indent.
        if (IsLineStart(strText, nPos) && strText[nPos] != L'\r' && strText[nPos] != L'\n')
        {
            int nTabs = CountLeadingTabs(strText.GetString() + nPos);
            nCommon = nCommon < 0 ? nTabs : std::min(nCommon, nTabs);
        }
    }
    CString strResult;
    if (nCommon < 1)
    {
        strResult = strText;
    }
    else
    {
        for (int nPos = 0; nPos < strText.GetLength(); ++nPos)
        {
            if (IsLineStart(strText, nPos) && strText[nPos] == L'\t')
            {
                // A line that starts with a TAB has at least nCommon of them, so the jump takes no
                // text. The character landed on is copied below without another test, which keeps
                // the deeper TABs.
                nPos += nCommon;
                if (nPos >= strText.GetLength())
                {
                    break;
                }
            }
            strResult += strText[nPos];
        }
    }
    // Tested after the indent is gone, so that an indented marker line matches as well.
    if (bDropMarker && strResult.Left(kMarkedStartLength) == kMarkedStart)
    {
        strResult = strResult.Mid(kMarkedStartLength);
    }
    return strResult;
}

bool CTextOutlineImporter::Import(CImportedItemArray& items)
{
    // Set before the separator search because separated parts drop their marker lines too.
    m_bDropMarker = HasNoteMarkerLines(m_strText);
    CString strSeparator = FindSeparator();
    if (!strSeparator.IsEmpty())
    {
        ImportSeparated(strSeparator, items);
        return true;
    }
    if (!m_bDropMarker && !IsTabOutlineText(m_strText))
    {
        return false;
    }
    m_bMarked = m_bDropMarker;
    size_t nBefore = items.size();
    ImportOutline(items);
    // The array may already hold items, so success is judged by its growth.
    return items.size() > nBefore;
}

// The first candidate found cuts the whole text: with both "=-=" and "--" lines present, only
// "=-=" separates. The line breaks are part of the separator, so a marker on the first or last
// line, with a break on one side only, is not found.
CString CTextOutlineImporter::FindSeparator() const
{
    CStringArray candidates;
    if (!m_strMarker.IsEmpty())
    {
        candidates.Add(L"\r\n" + m_strMarker + L"\r\n");
        candidates.Add(L"\n" + m_strMarker + L"\n");
    }
    candidates.Add(L"\r\n=-=\r\n");
    candidates.Add(L"\n=-=\n");
    candidates.Add(L"\r\n--\r\n");
    candidates.Add(L"\n--\n");
    for (int i = 0; i < candidates.GetSize(); ++i)
    {
        if (m_strText.Find(candidates[i]) >= 0)
        {
            return candidates[i];
        }
    }
    return CString();
}

void CTextOutlineImporter::ImportSeparated(const CString& strSeparator, CImportedItemArray& items)
{
    CStringArray parts;
    SplitString(m_strText, strSeparator, parts);
    for (int i = 0; i < parts.GetSize(); ++i)
    {
        items.emplace_back();
        SetDocumentPlainText(items.back().m_body, RemoveCommonIndent(parts[i], m_bDropMarker));
    }
}

void CTextOutlineImporter::ImportOutline(CImportedItemArray& items)
{
    SplitString(m_strText, L"\r\n", m_lines);
    // The remembered ends are indexes into the previous lines and mean nothing after a new split.
    m_runEnds.clear();
    for (int nLine = 0; nLine < m_lines.GetSize();)
    {
        nLine = ReadItem(nLine, items);
    }
}

// A line past the end counts as indent 0, so callers can look one or two lines ahead without a
// range check: a test for a deeper level simply fails there.
int CTextOutlineImporter::Tabs(int nLine) const
{
    return nLine < m_lines.GetSize() ? CountLeadingTabs(m_lines[nLine]) : 0;
}

// Reads the item starting at the line; returns the line after it.
int CTextOutlineImporter::ReadItem(int nStart, CImportedItemArray& items)
{
    int nLevel = Tabs(nStart);
    CString strTitle;
    CString strBody;
    int nNext = nStart + 1;
    const CString& strLine = m_lines[nStart];
    if (m_bMarked && strLine.Right(kNoteMarkerLength) == kNoteMarker && Tabs(nStart + 1) == nLevel + 1 &&
        Tabs(nStart + 2) == nLevel + 2)
    {
        // The marker line is dropped: the note shows its first line as title.
        AddBodyLine(strBody, nStart + 1);
        nNext = nStart + 2;
    }
    else if (!m_bMarked && strLine.IsEmpty() && nStart != 0)
    {
        strBody = L"\r\n";
    }
    else
    {
        // A line directly followed by one exactly one TAB deeper is a title with its note below;
        // otherwise the line itself opens the body.
        bool bTitleLine = Tabs(nStart + 1) == nLevel + 1;
        if (IsTitleOnly(nStart, bTitleLine))
        {
            AddItem(nLevel, strLine, CString(), items);
            return nStart + 1;
        }
        if (bTitleLine)
        {
            strTitle = strLine;
        }
        else
        {
            AddBodyLine(strBody, nStart);
        }
    }
    for (; nNext < m_lines.GetSize(); ++nNext)
    {
        int nTabs = Tabs(nNext);
        // At level 2, a line with 1 or 2 TABs starts the next item, while one with 3 is body text.
        // Empty lines and lines without a TAB are body text too, so at level 0 the body runs to
        // the last line.
        if (!m_lines[nNext].IsEmpty() && nTabs >= 1 && nTabs <= nLevel)
        {
            break;
        }
        AddBodyLine(strBody, nNext);
    }
    AddItem(nLevel, strTitle, strBody, items);
    return nNext;
}

// True when the line is a title alone: the lines below start items of
// their own.
bool CTextOutlineImporter::IsTitleOnly(int nStart, bool bTitleLine) const
{
    int nLevel = Tabs(nStart);
    // Indents n, n + 1, n + 2: the next line has a deeper line of its own and so is an item, not
    // this one's note.
    if (bTitleLine && Tabs(nStart + 2) == nLevel + 2)
    {
        return true;
    }
    int nBase = bTitleLine ? nLevel + 1 : nLevel;
    int nFirst = bTitleLine ? nStart + 2 : nStart + 1;
    // The run of lines at the base level or one deeper ends at a deeper line
    // that directly follows one at base + 1.
    int nStop = FindRunEnd(nFirst, nBase);
    return nStop > nFirst && nStop < m_lines.GetSize() && Tabs(nStop) > nBase + 1 && Tabs(nStop - 1) == nBase + 1;
}

// The first line from nFirst on whose indent is neither nBase nor nBase + 1
// (the line count when none). Siblings ask about the same run, so the last
// answer for each base is kept: a long list of siblings is scanned once.
int CTextOutlineImporter::FindRunEnd(int nFirst, int nBase) const
{
    if (nBase >= static_cast<int>(m_runEnds.size()))
    {
        // The indent is the index; -1 marks a base not searched yet.
        m_runEnds.resize(static_cast<size_t>(nBase) + 1, {-1, -1});
    }
    std::pair<int, int>& known = m_runEnds[static_cast<size_t>(nBase)]; // searched from, found
    // Any start within the known run ends at the same line. After a search from 3 that ended at 9,
    // starts 3 to 9 all answer 9, and 10 is scanned anew.
    if (known.first < 0 || nFirst < known.first || nFirst > known.second)
    {
        int nLine = nFirst;
        while (nLine < m_lines.GetSize() && (Tabs(nLine) == nBase || Tabs(nLine) == nBase + 1))
        {
            ++nLine;
        }
        known = {nFirst, nLine};
    }
    return known.second;
}

void CTextOutlineImporter::AddBodyLine(CString& strBody, int nLine) const
{
    CString strLine = m_lines[nLine];
    if (strLine.IsEmpty() && nLine != 0)
    {
        // In marker mode empty lines before the first text are dropped.
        if (!m_bMarked || !strBody.IsEmpty())
        {
            strBody += L"\r\n";
        }
        return;
    }
    strLine.TrimRight(L" \t");
    // The break goes in front of a line, so the last text line leaves none behind it. Leading TABs
    // are kept here; AddItem removes the common part once the whole body is known.
    if (!strBody.IsEmpty())
    {
        strBody += L"\r\n";
    }
    strBody += strLine;
}

void CTextOutlineImporter::AddItem(int nLevel, const CString& strTitle, const CString& strBody,
                                   CImportedItemArray& items) const
{
    CImportedItem item(nLevel);
    item.m_strTitle = RemoveCommonIndent(strTitle, m_bMarked);
    item.m_strTitle.Trim();
    SetDocumentPlainText(item.m_body, RemoveCommonIndent(strBody, m_bMarked));
    items.push_back(item);
}
