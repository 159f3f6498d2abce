#include "FxEditTestSupport.h"
#include "TableTestSupport.h"

#include "Shared/core/PrefsBase.h"
#include "tests/framework/BareEnginePrefs.h"

#include <string>

namespace
{
// Editors with search highlighting over documents in the table notation,
// where "~" stands for a blank inside a paragraph.
class FxEditSearchMarksTest : public FxEditTest
{
protected:
    CFxEdit* LoadMarkedEditor(LPCWSTR pszDocument)
    {
        auto pEdit = std::make_unique<CFxEdit>(nullptr);
        if (!pEdit->Create(&m_host, FxEditModeRich, false, true, false))
        {
            return nullptr;
        }
        pEdit->MoveWindow(0, 0, kHostWidth, kHostHeight);
        pEdit->EnableSearchHighlight();
        CRichTextDocument document = tabletest::Parse(pszDocument);
        for (int i = 0; i < document.GetLineCount(); ++i)
        {
            CString strText = document.GetLine(i)->GetText();
            strText.Replace(L'~', L' ');
            document.GetLine(i)->SetText(strText);
        }
        if (!pEdit->LoadDocument(document, 0, 0, 0, 0, 0, nullptr))
        {
            return nullptr;
        }
        m_editors.push_back(std::move(pEdit));
        return m_editors.back().get();
    }

    CBareEnginePrefs m_prefs;
};

// The marked ranges as "paragraph:first-last" (inclusive text indices),
// separated by blanks.
std::wstring MarkedRanges(CFxEdit& edit)
{
    std::wstring out;
    for (int p = 0; p < edit.GetParagraphCount(); ++p)
    {
        const CRichTextLine& line = edit.GetParagraph(p);
        int nFirst = -1;
        for (int i = 0; i <= line.GetLength(); ++i)
        {
            COLORREF crMark = DefaultColor;
            if (i < line.GetLength())
            {
                line.GetFormatAt(i, nullptr, nullptr, &crMark, nullptr, nullptr, nullptr);
            }
            const bool bMarked = crMark != DefaultColor;
            if (bMarked && nFirst < 0)
            {
                nFirst = i;
            }
            if (!bMarked && nFirst >= 0)
            {
                out += (out.empty() ? L"" : L" ") + std::to_wstring(p) + L":" + std::to_wstring(nFirst) + L"-" +
                       std::to_wstring(i - 1);
                nFirst = -1;
            }
        }
    }
    return out;
}
} // namespace

TEST_F(FxEditSearchMarksTest, MarksFollowTheMatchingOfFindIncludingWildcardsAndCells)
{
    struct Case
    {
        LPCWSTR pszDocument;
        LPCWSTR pszFind;
        bool bMatchCase;
        LPCWSTR pszMarked;
    };
    const Case cases[] = {
        // "?" is one character that is not white space; the literal text is
        // not what is looked for.
        {L"abc~a-c~a?c", L"a?c", false, L"0:0-2 0:4-6 0:8-10"},
        {L"a~c~ac", L"a?c", false, L""},
        {L"ab?c", L"b??", false, L"0:1-3"},
        // Hits do not overlap: each search continues after the previous hit.
        {L"aaa~aa", L"a?", false, L"0:0-1 0:4-5"},
        // The case option.
        {L"ABC~abc", L"a?C", false, L"0:0-2 0:4-6"},
        {L"ABC~abc", L"a?C", true, L""},
        {L"ABC~abc", L"A?C", true, L"0:0-2"},
        // No whole-word rule.
        {L"xabcx", L"b?", false, L"0:2-3"},
        // Inside table cells, as in the paragraphs around them.
        {L"abc [a1c x | q a2c+a3c] a4c", L"a?c", false, L"0:0-2 1:0-2 4:0-2 5:0-2 6:0-2"},
        {L"_ [AxC~axc axc]", L"A?C", true, L"1:0-2"},
        {L"_ [AxC~axc axc]", L"A?C", false, L"1:0-2 1:4-6 2:0-2"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "document " << CStringA(c.pszDocument).GetString() << ", find "
                                        << CStringA(c.pszFind).GetString() << ", case " << c.bMatchCase);
        CFxEdit* pEdit = LoadMarkedEditor(c.pszDocument);
        ASSERT_NE(nullptr, pEdit);
        m_prefs.m_strFindReplDlgFindLine = c.pszFind;
        m_prefs.m_bFindReplDlgMatchCase = c.bMatchCase;
        pEdit->HighlightSearchHits();
        EXPECT_EQ(c.pszMarked, MarkedRanges(*pEdit));
    }
}

TEST_F(FxEditSearchMarksTest, EveryMarkIsAHitOfFindAndEveryHitIsMarked)
{
    CFxEdit* pEdit = LoadMarkedEditor(L"x-y [xay xby | _ x+y] xzy");
    ASSERT_NE(nullptr, pEdit);
    m_prefs.m_strFindReplDlgFindLine = L"x?y";
    m_prefs.m_bFindReplDlgMatchCase = false;
    pEdit->HighlightSearchHits();
    const std::wstring strMarked = MarkedRanges(*pEdit);

    // Walking with Find next from the start visits exactly the marked ranges.
    pEdit->SetCaretPosition(EditPosition(0, 0), EditPosition(0, 0));
    std::wstring strFound;
    const CString strFind(L"x?y");
    for (int n = 0; n < 10 && pEdit->FindText(&strFind, false, false, true); ++n)
    {
        const EditPosition anchor = pEdit->GetAnchor();
        const std::wstring strHit = std::to_wstring(anchor.paragraph) + L":" + std::to_wstring(anchor.position) +
                                    L"-" + std::to_wstring(pEdit->GetCaret().position - 1);
        if (strFound.find(strHit) != std::wstring::npos)
        {
            break;
        }
        strFound += (strFound.empty() ? L"" : L" ") + strHit;
    }
    // The walk starts at the bare caret, so the hit there comes first.
    EXPECT_EQ(L"0:0-2 1:0-2 2:0-2 6:0-2", strMarked);
    EXPECT_EQ(strMarked, strFound);
}
