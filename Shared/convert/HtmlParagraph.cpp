/*
 * Turns a stream of formatted text pieces and inline objects into a document line. AppendRun first
 * brings m_link up to date through UseLink, then opens a run only where the format changes, and
 * last adds the characters. A run holds just its start offset in m_strText and lasts until the
 * next run starts, so text may only grow at the end until Clear. FlushTo builds the line from
 * copies, hands it to the document and then clears the paragraph.
 */
#include "HtmlParagraph.h"

#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/document/RichTextLine.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace
{
bool SameColor(const COLORREF* pA, const COLORREF* pB)
{
    return (pA == nullptr) == (pB == nullptr) && (pA == nullptr || *pA == *pB);
}

// Two missing fonts are equal, a missing and a present one are not. The bytes are compared whole,
// including any behind the end of the face name, so a difference there merely starts another run.
bool SameFont(const LOGFONTW* pA, const LOGFONTW* pB)
{
    return (pA == nullptr) == (pB == nullptr) && (pA == nullptr || memcmp(pA, pB, sizeof(LOGFONTW)) == 0);
}
} // namespace

CHtmlParagraph::CHtmlParagraph()
    : m_nAlignment(GetDefaultAlignment()), m_nLastVersion(0), m_bHasVersion(false), m_nLinkVersion(kUnknownFormatVersion)
{
}

CHtmlParagraph::~CHtmlParagraph()
{
    FreeObjects();
}

void CHtmlParagraph::FreeObjects()
{
    for (INT_PTR i = 0; i < m_objects.GetSize(); ++i)
    {
        delete m_objects[i];
    }
    m_objects.RemoveAll();
}

wchar_t CHtmlParagraph::GetLastChar() const
{
    return m_strText.IsEmpty() ? 0 : m_strText[m_strText.GetLength() - 1];
}

void CHtmlParagraph::SetAlignment(int nAlignment)
{
    m_nAlignment = std::clamp(nAlignment, 0, 2);
}

void CHtmlParagraph::UseLink(const CString& strLink, UINT64 nLinkVersion)
{
    // The null test covers the first call, when m_link holds no target that the version could
    // vouch for.
    if (nLinkVersion != kUnknownFormatVersion && nLinkVersion == m_nLinkVersion && m_link.GetLink() != nullptr)
    {
        return;
    }
    m_nLinkVersion = nLinkVersion;
    const CString* pLink = m_link.GetLink();
    if (pLink == nullptr || pLink->GetLength() != strLink.GetLength() ||
        std::wmemcmp(pLink->GetString(), strLink.GetString(), static_cast<size_t>(strLink.GetLength())) != 0)
    {
        m_link.SetLink(nullptr, &strLink);
    }
}

// Compares the link of the last run with m_link, not with a link in the format, so UseLink has to
// run first.
bool CHtmlParagraph::SameAsLastRun(const CRichTextFormattingBlock& format) const
{
    if (m_runs.IsEmpty())
    {
        return false;
    }
    const CRichTextFormattingBlock& last = m_runs[m_runs.GetSize() - 1].format;
    return SameFont(last.GetFont(), format.GetFont()) && SameColor(last.GetTextColor(), format.GetTextColor()) &&
           SameColor(last.GetBackColor(false), format.GetBackColor(false)) && last.GetLink() != nullptr &&
           last.HasSameLinkText(m_link);
}

void CHtmlParagraph::StartRun(const CRichTextFormattingBlock& format)
{
    Run run;
    run.nStart = m_strText.GetLength();
    run.format.SetFont(format.GetFont());
    run.format.SetTextColor(format.GetTextColor());
    run.format.SetBackColor(format.GetBackColor(false));
    run.format.CopyLinkPair(m_link);
    run.format.SetStart(run.nStart);
    // A run whose characters were all dropped has no length, so its successor takes its place.
    // After "abcde", a piece holding only CR and LF in a new format starts a run at 5 and adds
    // nothing; the next format change also finds length 5 and overwrites that run.
    if (!m_runs.IsEmpty() && m_runs[m_runs.GetSize() - 1].nStart == run.nStart)
    {
        m_runs[m_runs.GetSize() - 1] = run;
    }
    else
    {
        m_runs.Add(run);
    }
}

void CHtmlParagraph::AppendRun(LPCWSTR pch, int nCount, const CRichTextFormattingBlock& format,
                               const CString& strLink, UINT64 nFormatVersion, UINT64 nLinkVersion)
{
    if (nCount <= 0)
    {
        return;
    }
    UseLink(strLink, nLinkVersion);
    // The version shortcut needs a run to continue; after Clear there is none, and the first text
    // starts one at the current length.
    const bool bSameVersion = m_bHasVersion && nFormatVersion != kUnknownFormatVersion &&
                              nFormatVersion == m_nLastVersion && !m_runs.IsEmpty();
    if (!bSameVersion && !SameAsLastRun(format))
    {
        StartRun(format);
    }
    m_nLastVersion = nFormatVersion;
    m_bHasVersion = true;
    for (int i = 0; i < nCount; ++i)
    {
        const wchar_t ch = pch[i];
        if (ch == L'\r' || ch == L'\n')
        {
            continue;
        }
        // A literal ObjectCharacter must not stay in the text, because there it marks the place of
        // an entry in m_objects.
        m_strText.AppendChar(ch == ObjectCharacter ? L' ' : ch);
    }
}

void CHtmlParagraph::AppendObject(const CRichTextAttachment& object)
{
    CRichTextAttachment* pObject = new CRichTextAttachment(object);
    // The position is the index the placeholder will get, so it is taken before the character is
    // appended.
    pObject->SetPosition(m_strText.GetLength());
    m_objects.Add(pObject);
    m_strText.AppendChar(ObjectCharacter);
}

void CHtmlParagraph::BuildLine(CRichTextLine& line) const
{
    line.SetText(m_strText, true);
    line.RemoveAllBlocks();
    // The line needs a block from offset 0. No run covers it when the paragraph is empty or begins
    // with an object: with an object at 0 and text after it, the first run starts at 1.
    if (m_runs.IsEmpty() || m_runs[0].nStart != 0)
    {
        CRichTextFormattingBlock* pDefault = new CRichTextFormattingBlock();
        pDefault->SetStart(0);
        pDefault->SetFont(GetDefaultFont());
        line.AddBlock(pDefault);
    }
    for (INT_PTR i = 0; i < m_runs.GetSize(); ++i)
    {
        line.AddBlock(new CRichTextFormattingBlock(m_runs[i].format));
    }
    for (INT_PTR i = 0; i < m_objects.GetSize(); ++i)
    {
        line.AdoptAttachment(new CRichTextAttachment(*m_objects[i]));
    }
    line.SetAlignment(m_nAlignment);
    line.SortObjectsAndBlocks();
    line.Optimize();
}

void CHtmlParagraph::FlushTo(CRichTextDocument& document)
{
    CRichTextLine* pLine = new CRichTextLine();
    try
    {
        // If building throws, the new line is still owned here and is deleted; the paragraph keeps
        // its content, as BuildLine only copies from it.
        BuildLine(*pLine);
    }
    catch (...)
    {
        delete pLine;
        throw;
    }
    document.InsertLineOwned(pLine, -1);
    Clear();
}

void CHtmlParagraph::Clear()
{
    m_strText.Empty();
    m_runs.RemoveAll();
    FreeObjects();
    // m_link and its version stay, so a link that continues in the next paragraph need not be
    // compared again.
    m_bHasVersion = false;
}
