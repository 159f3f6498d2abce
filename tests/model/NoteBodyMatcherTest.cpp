// The search's fast path (note texts read from the file on worker threads)
// against the plain one (each note's text through the data model on the UI
// thread): the same hits with the same snippets, in the same order, over
// notes of varied form and every kind of query.
#include "tests/model/ModelTestSupport.h"

#include "Shared/controls/ProgressStatus.h"
#include "Shared/convert/HtmlImport.h"
#include "Shared/core/AppEvents.h"
#include "Shared/core/SearchQuery.h"
#include "Shared/outline/TreeBodyMatcher.h"
#include "Shared/outline/TreeNodeEvent.h"
#include "Shared/outline/TreeSearchWalk.h"
#include "app/model/NoteBodyMatcher.h"

#include <string>
#include <vector>

namespace
{
// Collects the hits in the order their events arrive, so comparing two row lists checks the order
// of the search as well as its content.
struct Hits : CAppEventSink
{
    std::vector<std::wstring> m_rows; // caption | snippet
    bool OnAppEvent(const CAppEvent& event) override
    {
        const TreeNodeEventData data = GetTreeNodeEventData(event);
        std::wstring row(data.m_pNode->GetTitle(false));
        row += L" | ";
        // A hit may come without a snippet; its row then ends after the separator.
        if (data.m_pSnippet != nullptr)
        {
            row += static_cast<LPCWSTR>(*data.m_pSnippet);
        }
        m_rows.push_back(row);
        return true;
    }
};

CRichTextDocument FromHtml(LPCWSTR pszHtml)
{
    CRichTextDocument document;
    ImportHtml(document, CString(pszHtml), CString(), -1, -1, false, 600, nullptr, nullptr);
    return document;
}

CRichTextDocument FromText(const CString& strText)
{
    CRichTextDocument document;
    SetDocumentPlainText(document, strText);
    return document;
}
} // namespace

// Builds eight notes that strain text extraction in different ways: formatting that cuts words,
// table cells, several scripts, an empty body, a very long body, a rewritten body and a locked
// folder. The hit counts in the tests below depend on these exact texts, so a changed word here
// can change several of them.
class NoteBodyMatcherTest : public ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        CFolderItem* pGarden = AddFolder(Root(), L"Garden");
        Body(AddNote(pGarden, L"Plain"), FromText(L"The red rose blooms in June\r\nReddish sky"));
        // The tags cut through words, so "red rose" is found only if the text of neighbouring runs
        // is joined without gaps.
        Body(AddNote(pGarden, L"Runs"), FromHtml(L"<p>re<b>d</b> ro<i>s</i>e, <u>tul</u>ip and gre<span "
                                                 L"style=\"color:red\">en</span></p>"));
        Body(AddNote(pGarden, L"Table"), FromHtml(L"<table><tr><td>cell red</td><td>Stra\u00DFe</td></tr>"
                                                  L"<tr><td>rose</td><td>\u00C9T\u00C9 bleu</td></tr></table>"));
        Body(AddNote(Root(), L"Scripts"), FromText(L"\u0394\u0388\u039B\u03A4\u0391 \u6F22\u5B57 \u212A-line "
                                                   L"\u00FCber r\u00E9d"));
        // Has "red" in its caption and no stored body, so it can be a hit through the caption
        // alone.
        AddNote(Root(), L"red caption, empty body");
        CString strLong;
        // Thirteen characters repeated 6000 times put 78,000 characters before "needle", so a
        // reader that stops early misses the word.
        for (int i = 0; i < 6000; ++i)
        {
            strLong += L"filler words ";
        }
        Body(AddNote(Root(), L"Long"), FromText(strLong + L"needle at the end"));
        // The body is stored twice, the second time longer. The query "longer" finds this note
        // only if the current text is read and not the first one.
        CNoteItem* pEdited = AddNote(Root(), L"Edited");
        Body(pEdited, FromText(L"first text, short"));
        Body(pEdited, FromText(L"second text, longer than the first and red " + strLong.Left(3000)));
        CFolderItem* pSecret = AddFolder(Root(), L"Secret");
        Body(AddNote(pSecret, L"Diary"), FromText(L"a red letter day"));
        // With a password and collapsed, the folder must keep its note out of the results. Diary
        // contains "red" too, so a leak would raise the count for that query from five to six.
        pSecret->SetPassword(L"pw", L"");
        pSecret->SetExpandedFlag(kTreeViewFull, false);
    }

    static void Body(CNoteItem* pNote, const CRichTextDocument& document) { pNote->SetDocument(document, true); }

    std::vector<std::wstring> Search(const CSearchQuery& query, CTreeBodyMatcher* pMatcher)
    {
        // The sink is declared before the listener that points to it, so it is destroyed after it.
        Hits hits;
        CAppEventListener listener(&hits);
        listener.Subscribe(APPEVT_SEARCH_HIT);
        CProgressStatus progress;
        // A null matcher takes the folder's own Search; otherwise the walk is run directly with
        // the matcher given. Both report through the same listener, which makes the rows
        // comparable.
        if (pMatcher == nullptr)
        {
            Root()->Search(query, progress, listener);
        }
        else
        {
            CTreeSearchWalk(query, progress, listener).Run(Root(), *pMatcher);
        }
        return hits.m_rows;
    }
};

TEST_F(NoteBodyMatcherTest, FastPathReadsEveryNotesTextAsTheDocumentGivesIt)
{
    CTreeNodeArray nodes;
    Root()->CollectNodes(nodes, false, false, false);
    CNoteBodyMatcher matcher(m_pDataCenter.get(), 2);
    int nNotes = 0;
    for (INT_PTR i = 0; i < nodes.GetSize(); ++i)
    {
        if (nodes[i]->IsFolder())
        {
            continue;
        }
        // Counted so that an empty node list cannot let the test pass without comparing anything.
        ++nNotes;
        SCOPED_TRACE(std::wstring(nodes[i]->GetTitle(false)));
        CString strFast;
        EXPECT_TRUE(matcher.ReadNoteText(nodes[i]->GetId(), strFast)); // read from the file, not the store
        CString strPlain;
        // The fast text is held against two independent readings, the note's own plain text and
        // the text converted from its document.
        static_cast<CNoteItem*>(nodes[i])->GetPlainText(strPlain);
        EXPECT_EQ(strPlain, strFast);
        EXPECT_EQ(NoteText(nodes[i]), strFast);
    }
    EXPECT_EQ(7, nNotes); // the locked folder's note is not collected
}

TEST_F(NoteBodyMatcherTest, FastAndPlainSearchesGiveTheSameHits)
{
    struct Case
    {
        LPCWSTR pszQuery;
        bool bCase;
        bool bWhole;
        bool bBoolean;
        // Without this number the comparisons would also pass if the searches all failed in the
        // same way, for example by finding nothing.
        size_t nHits; // of the plain search
    };
    // "red" is in Plain, Runs, Table, the caption of the empty note and Edited, hence 5. With case
    // kept, "Red" is left only in "Reddish". The pattern "r?d" gains the accented word in Scripts
    // and gives 6, while "+red -rose" drops the first three and gives 2. An excluded term alone,
    // "-red", gives no hits.
    const Case cases[] = {
        {L"red", false, false, false, 5},
        {L"Red", true, false, false, 1},
        {L"red", false, true, false, 5},
        {L"red rose", false, false, false, 2},
        {L"r?d", false, false, true, 6},
        {L"+red -rose", false, false, true, 2},
        {L"\"red rose\" tulip", false, false, true, 2},
        {L"-red", false, false, true, 0},
        {L"stra\u00DFe \u00E9t\u00E9", false, false, true, 1},
        {L"\u03B4\u03AD\u03BB\u03C4\u03B1", false, false, false, 1},
        {L"\u00DCBER", false, true, false, 1},
        {L"\u6F22\u5B57", false, false, false, 1},
        {L"needle", false, false, false, 1},
        {L"longer", false, false, false, 1},
        {L"diary", false, false, false, 0},
    };
    CTreeBodyMatcher plain;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::wstring(c.pszQuery));
        const CSearchQuery query(c.pszQuery, c.bCase, c.bWhole, c.bBoolean);
        // The plain matcher's rows are the reference for the three other searches: the folder's
        // own, one with three workers, and one with none, where the calling thread does the work.
        const std::vector<std::wstring> expected = Search(query, &plain);
        EXPECT_EQ(c.nHits, expected.size());
        EXPECT_EQ(expected, Search(query, nullptr));
        CNoteBodyMatcher threeWorkers(m_pDataCenter.get(), 3);
        EXPECT_EQ(expected, Search(query, &threeWorkers));
        CNoteBodyMatcher callerOnly(m_pDataCenter.get(), 0);
        EXPECT_EQ(expected, Search(query, &callerOnly));
    }
}

// One batch far larger than the part located at once and than the workers'
// shares: texts of every size around the read guess, empty bodies and texts
// rewritten longer (moved in the file) all give the plain matcher's results.
TEST_F(NoteBodyMatcherTest, LargeBatchGivesThePlainResultsForEveryNote)
{
    CFolderItem* pMany = AddFolder(Root(), L"Many");
    std::vector<TreeBodyJob> fastJobs;
    for (int i = 0; i < 700; ++i)
    {
        CNoteItem* pNote = AddNote(pMany, L"n");
        CString strText;
        // Lengths run from 0 to 399 words, with 9000 more for multiples of 97. Note 3 gets 111
        // words, and note 97 gets 389 + 9000 = 9389.
        const int nWords = (i * 37) % 400 + (i % 97 == 0 ? 9000 : 0);
        for (int w = 0; w < nWords; ++w)
        {
            // Multiples of three get one capitalised "Marker" among the first 50 words, if the
            // text is long enough. For note 3 that is index 21 of 111 words.
            strText += (w == (i * 7) % 50 && i % 3 == 0) ? L"Marker " : L"word ";
        }
        // Multiples of 11 store no body here, though those that are also multiples of 13, such as
        // 0 and 143, get one below.
        if (i % 11 != 0)
        {
            Body(pNote, FromText(strText));
        }
        if (i % 13 == 0)
        {
            // Stores a longer text over the first and ends it with a lower-case "marker", the only
            // form that the search with case kept can find.
            Body(pNote, FromText(strText + strText + L" marker at the end"));
        }
        fastJobs.emplace_back();
        fastJobs.back().m_pNote = pNote;
    }
    // Matching writes results into the jobs, so unmatched copies are kept and each run starts from
    // them.
    const std::vector<TreeBodyJob> freshJobs = fastJobs;
    for (const bool bCase : {false, true})
    {
        const CSearchQuery query(L"marker", bCase, true, false);
        std::vector<TreeBodyJob> plainJobs = freshJobs;
        CTreeBodyMatcher plain;
        plain.MatchBodies(query, plainJobs);
        for (const int nThreads : {-1, 3})
        {
            SCOPED_TRACE(nThreads);
            CNoteBodyMatcher fast(m_pDataCenter.get(), nThreads);
            fast.MatchBodies(query, fastJobs);
            int nHits = 0;
            for (size_t i = 0; i < fastJobs.size(); ++i)
            {
                ASSERT_EQ(plainJobs[i].m_nResult, fastJobs[i].m_nResult) << i;
                EXPECT_EQ(std::wstring(plainJobs[i].m_strSnippet), std::wstring(fastJobs[i].m_strSnippet)) << i;
                nHits += fastJobs[i].m_nResult == CSearchQuery::Matched ? 1 : 0;
            }
            fastJobs = freshJobs;
            // With case kept, the 54 multiples of 13 below 700 match, well over 40. Ignoring case
            // adds the notes with "Marker", which lifts the count above 200. The bounds keep the
            // comparison from passing on two empty results.
            EXPECT_GT(nHits, bCase ? 40 : 200);
        }
    }
}
