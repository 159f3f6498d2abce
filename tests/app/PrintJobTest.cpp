#include "app/core/MainAppConnector.h"
#include "app/print/PrintJob.h"

#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/document/RichTextLine.h"
#include "Shared/document/TableManager.h"
#include "Shared/document/TableStructure.h"
#include "Shared/outline/TreeDefaultFolder.h"
#include "Shared/outline/TreeRichTextNote.h"
#include "Shared/themes/ResourceFolders.h"
#include "Shared/themes/Skin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A reference page of 800 x 1000 pixels at 96 DPI: margins 37, gap units 3
// (vertical) and 5 (horizontal) at 100 %.
const PrintPageMetrics kPage = {800, 1000, 96, 96};

int Margin(double dScale)
{
    return static_cast<int>(96 * 10 * 0.03937 * dScale);
}

// One text-out record of a page.
struct PageText
{
    int x;
    int y;
    std::wstring text;
    int nRight = 0; // filled rectangles (empty text) only
    int nBottom = 0;
};

int CALLBACK CollectRecord(HDC, HANDLETABLE*, const ENHMETARECORD* pRecord, int, LPARAM lParam)
{
    auto* pOut = reinterpret_cast<std::pair<std::vector<PageText>, int>*>(lParam);
    if (pRecord->iType == EMR_EXTTEXTOUTW)
    {
        const auto* pText = reinterpret_cast<const EMREXTTEXTOUTW*>(pRecord);
        const auto* pch = reinterpret_cast<const wchar_t*>(reinterpret_cast<const BYTE*>(pRecord) +
                                                           pText->emrtext.offString);
        if (pText->emrtext.nChars > 0)
        {
            pOut->first.push_back(PageText{pText->emrtext.ptlReference.x, pText->emrtext.ptlReference.y,
                                           std::wstring(pch, pText->emrtext.nChars)});
        }
        else if ((pText->emrtext.fOptions & ETO_OPAQUE) != 0)
        {
            // A filled rectangle: rules, frames, backgrounds.
            const RECTL& r = pText->emrtext.rcl;
            pOut->first.push_back(PageText{static_cast<int>(r.left), static_cast<int>(r.top), std::wstring(),
                                           static_cast<int>(r.right), static_cast<int>(r.bottom)});
        }
    }
    else if (pRecord->iType == EMR_STRETCHDIBITS || pRecord->iType == EMR_BITBLT ||
             pRecord->iType == EMR_ALPHABLEND || pRecord->iType == EMR_STRETCHBLT ||
             pRecord->iType == EMR_SETDIBITSTODEVICE || pRecord->iType == EMR_TRANSPARENTBLT)
    {
        ++pOut->second;
    }
    return 1;
}

// The page's texts in record order, and its count of image records.
std::vector<PageText> ReadPage(HENHMETAFILE hPage, int* pImages = nullptr)
{
    std::pair<std::vector<PageText>, int> out;
    EnumEnhMetaFile(nullptr, hPage, &CollectRecord, &out, nullptr);
    if (pImages != nullptr)
    {
        *pImages = out.second;
    }
    return out.first;
}

// The first record holding the text, or null.
const PageText* FindText(const std::vector<PageText>& texts, const std::wstring& text)
{
    for (const PageText& t : texts)
    {
        if (t.text.find(text) != std::wstring::npos)
        {
            return &t;
        }
    }
    return nullptr;
}

// A folder whose rows show two attribute icons.
class CIconFolder : public CTreeDefaultFolder
{
public:
    using CTreeDefaultFolder::CTreeDefaultFolder;
    int GetIconCount() override { return 2; }
    int GetIcon(int nIndex) override { return nIndex + 1; }
};

// A folder with a password; expanded or collapsed as the test sets it.
class CProtectedFolder : public CTreeDefaultFolder
{
public:
    using CTreeDefaultFolder::CTreeDefaultFolder;
    bool HasPassword(CString*) override { return true; }
};

class PrintJobTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_skin.LoadFromFile(GetDefaultResourceFolder(ResourceFolderSkins) + L"SkinInfo.ini", L"", false));
        m_hReference = CreateCompatibleDC(nullptr);
        m_root = std::make_unique<CIconFolder>(nullptr, false, CRecordId(1));
        m_root->SetTitle(L"Root folder", false);
    }
    void TearDown() override
    {
        m_job.reset();
        m_root.reset();
        DeleteDC(m_hReference);
    }

    CTreeNode* AddNote(CTreeFolderNode* pParent, LPCWSTR pszTitle, const std::vector<std::wstring>& lines,
                       const CTableStructure* pTable = nullptr)
    {
        auto* pNote = static_cast<CTreeNoteNode*>(pParent->AddChildNote(false, CRecordId(m_nNextId++), -1, 0, false));
        pNote->SetTitle(pszTitle, false);
        CRichTextDocument document;
        for (const std::wstring& text : lines)
        {
            CRichTextLine line;
            line.SetText(CString(text.c_str()));
            document.InsertLine(line);
        }
        if (pTable != nullptr)
        {
            document.GetTables().AddTable(*pTable);
        }
        pNote->SetDocument(document, false);
        return pNote;
    }

    CTreeFolderNode* AddFolder(CTreeFolderNode* pParent, LPCWSTR pszTitle)
    {
        auto* pFolder = static_cast<CTreeFolderNode*>(
            pParent->AddChildFolder(false, CRecordId(m_nNextId++), -1, 0, false));
        pFolder->SetTitle(pszTitle, false);
        return pFolder;
    }

    CPrintJob& Run(const std::vector<CTreeNode*>& items)
    {
        m_items.RemoveAll();
        for (CTreeNode* p : items)
        {
            m_items.Add(p);
        }
        m_settings.pItems = &m_items;
        m_job = std::make_unique<CPrintJob>(nullptr, &m_settings, nullptr, &m_skin);
        EXPECT_TRUE(m_job->BeginOnReference(m_hReference, kPage));
        return *m_job;
    }

    // Every line "Line N" of the pages, in page and record order.
    std::vector<int> NumberedLines(int* pPagesWithCaption = nullptr) const
    {
        std::vector<int> numbers;
        int nCaptions = 0;
        for (int p = 0; p < m_job->GetPageCount(); ++p)
        {
            const std::vector<PageText> texts = ReadPage(m_job->GetPage(p));
            nCaptions += FindText(texts, L"Long note") != nullptr ? 1 : 0;
            for (const PageText& t : texts)
            {
                if (t.text.rfind(L"Line ", 0) == 0)
                {
                    numbers.push_back(std::stoi(t.text.substr(5)));
                }
            }
        }
        if (pPagesWithCaption != nullptr)
        {
            *pPagesWithCaption = nCaptions;
        }
        return numbers;
    }

    static std::vector<std::wstring> Numbered(int nCount)
    {
        std::vector<std::wstring> lines;
        for (int i = 1; i <= nCount; ++i)
        {
            lines.push_back(L"Line " + std::to_wstring(i));
        }
        return lines;
    }

    CMainAppConnector m_connector; // the skin asks it for the resource build
    CSkin m_skin;
    HDC m_hReference = nullptr;
    std::unique_ptr<CIconFolder> m_root;
    CTreeNodeArray m_items;
    CPrintSettings m_settings;
    std::unique_ptr<CPrintJob> m_job;
    int m_nNextId = 2;
};
} // namespace

// Caption at the top margin, its body below, the footer at the bottom.
TEST_F(PrintJobTest, ShortNoteFillsOnePageWithCaptionBodyAndFooter)
{
    CTreeNode* pNote = AddNote(m_root.get(), L"Shopping", {L"Milk and bread"});
    CPrintJob& job = Run({pNote});
    ASSERT_EQ(1, job.GetPageCount());
    const std::vector<PageText> texts = ReadPage(job.GetPage(0));
    const PageText* pCaption = FindText(texts, L"Shopping");
    const PageText* pBody = FindText(texts, L"Milk and bread");
    const PageText* pFooter = FindText(texts, L"Page 1.");
    ASSERT_TRUE(pCaption && pBody && pFooter);
    EXPECT_GE(pCaption->y, Margin(1));
    EXPECT_LT(pCaption->y, Margin(1) + 10);
    EXPECT_GT(pBody->y, pCaption->y);
    EXPECT_EQ(Margin(1), pBody->x);
    EXPECT_GT(pFooter->y, kPage.nHeight - Margin(1) - 30);
    EXPECT_LT(pFooter->y, kPage.nHeight - Margin(1));
}

// Lines run on over pages in order, each once; the caption is not repeated
// and the page count follows columns and scale.
TEST_F(PrintJobTest, LongNoteRunsOverPagesAndColumnsInOrder)
{
    struct Case
    {
        int nColumns;
        int nScale;
        int nMinPages;
        int nMaxPages;
    };
    const Case cases[] = {
        {1, 100, 3, 12},
        {6, 100, 1, 2},
        {1, 50, 1, 5},
        {1, 200, 6, 40},
    };
    std::vector<int> counts;
    for (const Case& c : cases)
    {
        m_root = std::make_unique<CIconFolder>(nullptr, false, CRecordId(1));
        CTreeNode* pNote = AddNote(m_root.get(), L"Long note", Numbered(150));
        m_settings.nColumns = c.nColumns;
        m_settings.nScale = c.nScale;
        CPrintJob& job = Run({pNote});
        const int nPages = job.GetPageCount();
        EXPECT_GE(nPages, c.nMinPages) << c.nColumns << " " << c.nScale;
        EXPECT_LE(nPages, c.nMaxPages) << c.nColumns << " " << c.nScale;
        int nCaptions = 0;
        const std::vector<int> numbers = NumberedLines(&nCaptions);
        ASSERT_EQ(150u, numbers.size()) << c.nColumns << " " << c.nScale;
        for (int i = 0; i < 150; ++i)
        {
            EXPECT_EQ(i + 1, numbers[static_cast<size_t>(i)]);
        }
        EXPECT_EQ(1, nCaptions);
        const std::vector<PageText> first = ReadPage(job.GetPage(0));
        EXPECT_EQ(Margin(c.nScale / 100.0), FindText(first, L"Line 1")->x);
        counts.push_back(nPages);
    }
    EXPECT_LT(counts[1], counts[0]);
    EXPECT_LT(counts[2], counts[0]);
    EXPECT_GT(counts[3], counts[0]);
}

// Six columns: the lines of page 1 stand in six bands left to right, each
// band starting at the top.
TEST_F(PrintJobTest, SixColumnsStartEachColumnAtTheTop)
{
    CTreeNode* pNote = AddNote(m_root.get(), L"Long note", Numbered(400));
    m_settings.nColumns = 6;
    CPrintJob& job = Run({pNote});
    const std::vector<PageText> texts = ReadPage(job.GetPage(0));
    std::vector<int> lefts;
    int nTopOfLast = INT_MAX;
    for (const PageText& t : texts)
    {
        if (t.text.rfind(L"Line ", 0) == 0 && (lefts.empty() || t.x > lefts.back()))
        {
            lefts.push_back(t.x);
            nTopOfLast = t.y;
        }
    }
    ASSERT_EQ(6u, lefts.size());
    EXPECT_EQ(Margin(1), lefts[0]);
    EXPECT_EQ(Margin(1), nTopOfLast);
    // Gap unit 5: columns of (800 - 74 - 10 x 5) / 6, each two gaps apart.
    const int nWidth = (kPage.nWidth - 2 * Margin(1) - 10 * 5) / 6;
    EXPECT_EQ(Margin(1) + nWidth + 2 * 5, lefts[1]);
}

// A table wider than its column keeps its cells inside the column; its rows
// run on into the next column in order.
TEST_F(PrintJobTest, TableWiderThanAColumnStaysInsideAndSplitsByRows)
{
    CTableStructure table;
    table.Create(3, 40, 2000, false, 0xFEFFFF, 0xFEFFFF);
    table.SetFirstLine(1);
    std::vector<std::wstring> lines = {L"Before the table"};
    for (int i = 0; i < 120; ++i)
    {
        lines.push_back(L"Cell " + std::to_wstring(i));
    }
    lines.push_back(L"After the table");
    CTreeNode* pNote = AddNote(m_root.get(), L"Table note", lines, &table);
    m_settings.nColumns = 2;
    CPrintJob& job = Run({pNote});
    const int nWidth = (kPage.nWidth - 2 * Margin(1) - 2 * 2) / 2;
    int nExpected = 0;
    bool bAfter = false;
    for (int p = 0; p < job.GetPageCount(); ++p)
    {
        std::vector<PageText> texts = ReadPage(job.GetPage(p));
        for (const PageText& t : texts)
        {
            if (t.text.rfind(L"Cell ", 0) == 0)
            {
                EXPECT_EQ(nExpected, std::stoi(t.text.substr(5)));
                ++nExpected;
                const bool bLeft = t.x < Margin(1) + nWidth;
                EXPECT_LT(t.x, bLeft ? Margin(1) + nWidth : kPage.nWidth - Margin(1)) << t.text.c_str();
            }
            bAfter = bAfter || t.text == L"After the table";
        }
    }
    EXPECT_EQ(120, nExpected);
    EXPECT_TRUE(bAfter);
}

// A folder's tree: captions indented by depth, each with the folder's icons.
TEST_F(PrintJobTest, FolderCaptionsCarryIconsAndIndentation)
{
    CTreeFolderNode* pSub = AddFolder(m_root.get(), L"Projects");
    AddNote(pSub, L"Garden plan", {L"Dig the beds"});
    m_settings.nRange = PrintRangeWholeTree;
    m_settings.bOnlyCaptions = true;
    CPrintJob& job = Run({pSub});
    ASSERT_EQ(3, job.GetItemCount());
    ASSERT_EQ(1, job.GetPageCount());
    int nImages = 0;
    const std::vector<PageText> texts = ReadPage(job.GetPage(0), &nImages);
    const PageText* pRoot = FindText(texts, L"Root folder");
    const PageText* pFolder = FindText(texts, L"Projects");
    const PageText* pNote = FindText(texts, L"Garden plan");
    ASSERT_TRUE(pRoot && pFolder && pNote);
    EXPECT_EQ(nullptr, FindText(texts, L"Dig the beds"));
    // The root's two icons push its text right; the others have none and
    // stand one icon width deeper per level.
    const int nIconWidth = pNote->x - pFolder->x;
    EXPECT_GT(nIconWidth, 5);
    EXPECT_EQ(pRoot->x, pFolder->x - nIconWidth + 2 * nIconWidth);
    EXPECT_LT(pRoot->y, pFolder->y);
    EXPECT_LT(pFolder->y, pNote->y);
    EXPECT_EQ(2, nImages) << "the root's two icons";
}

// The selected text replaces the note's body; footers off leave no page text.
TEST_F(PrintJobTest, SelectedTextOnlyWithoutFooters)
{
    CTreeNode* pNote = AddNote(m_root.get(), L"Letter", {L"The whole body"});
    CRichTextDocument selection;
    CRichTextLine line;
    line.SetText(L"Only these words");
    selection.InsertLine(line);
    m_settings.nRange = PrintRangeSelectedText;
    m_settings.pSelectedText = &selection;
    m_settings.bPageFooters = false;
    CPrintJob& job = Run({pNote});
    const std::vector<PageText> texts = ReadPage(job.GetPage(0));
    EXPECT_NE(nullptr, FindText(texts, L"Only these words"));
    EXPECT_EQ(nullptr, FindText(texts, L"The whole body"));
    EXPECT_EQ(nullptr, FindText(texts, L"Page 1"));
}

// Nothing to print: no pages, no failure left behind.
TEST_F(PrintJobTest, EmptyItemListBeginsNothing)
{
    m_settings.pItems = &m_items;
    CPrintJob job(nullptr, &m_settings, nullptr, &m_skin);
    EXPECT_FALSE(job.BeginOnReference(m_hReference, kPage));
    EXPECT_EQ(0, job.GetPageCount());
}

namespace
{
// The footer rule: the full-width filled line above the footer.
const PageText* FindRule(const std::vector<PageText>& texts)
{
    for (const PageText& t : texts)
    {
        if (t.text.empty() && t.x == Margin(1) && t.nRight == kPage.nWidth - Margin(1) && t.nBottom - t.y == 1)
        {
            return &t;
        }
    }
    return nullptr;
}
} // namespace

// A row taller than a page splits inside its cells: every line of the tall
// cell is printed once, in order, above the footer rule, each page
// continuing at the top; its neighbour's text shows once, merged or not.
TEST_F(PrintJobTest, RowTallerThanAPageSplitsInsideItsCells)
{
    struct Case
    {
        const wchar_t* pszName;
        int nRows;
        bool bMerged; // column 0 merged over all rows
    };
    const Case cases[] = {{L"one tall row", 1, false}, {L"merged over three rows", 3, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        m_root = std::make_unique<CIconFolder>(nullptr, false, CRecordId(1));
        CTableStructure table;
        table.Create(2, c.nRows, 100, true, 0xFEFFFF, 0xFEFFFF);
        table.SetFirstLine(1);
        if (c.bMerged)
        {
            table.MergeCells(0, 0, 0, c.nRows - 1);
        }
        const int nTall = 150;
        table.SetCellLineCount(0, 0, nTall);
        ASSERT_TRUE(table.IsValid());
        std::vector<std::wstring> lines = {L"Before the table"};
        for (int i = 0; i < nTall; ++i)
        {
            lines.push_back(L"Tall " + std::to_wstring(i));
        }
        for (int r = 0; r < c.nRows; ++r)
        {
            lines.push_back(L"Side " + std::to_wstring(r));
        }
        lines.push_back(L"After the table");
        CTreeNode* pNote = AddNote(m_root.get(), L"Table note", lines, &table);
        CPrintJob& job = Run({pNote});
        ASSERT_GE(job.GetPageCount(), 3);
        int nExpected = 0;
        int nSides = 0;
        int nLineHeight = 0;
        for (int p = 0; p < job.GetPageCount(); ++p)
        {
            const std::vector<PageText> texts = ReadPage(job.GetPage(p));
            const PageText* pRule = FindRule(texts);
            ASSERT_NE(nullptr, pRule) << p;
            bool bFirstOnPage = true;
            int nLastY = 0;
            for (const PageText& t : texts)
            {
                nSides += t.text.rfind(L"Side ", 0) == 0 ? 1 : 0;
                if (t.text.rfind(L"Tall ", 0) != 0)
                {
                    continue;
                }
                EXPECT_EQ(nExpected, std::stoi(t.text.substr(5))) << "page " << p;
                if (nExpected == 1)
                {
                    nLineHeight = t.y - nLastY;
                }
                if (bFirstOnPage && p > 0)
                {
                    // Continued at the top: margin, then the cell's inset.
                    EXPECT_GE(t.y, Margin(1));
                    EXPECT_LE(t.y, Margin(1) + 4) << "page " << p;
                }
                EXPECT_LE(t.y + nLineHeight, pRule->y) << t.text.c_str() << " runs into the footer";
                bFirstOnPage = false;
                nLastY = t.y;
                ++nExpected;
            }
        }
        EXPECT_EQ(nTall, nExpected);
        EXPECT_EQ(c.nRows, nSides);
        EXPECT_NE(nullptr, FindText(ReadPage(job.GetPage(job.GetPageCount() - 1)), L"After the table"));
    }
}

// A cell merged over three rows: its frame runs down all of them while the
// rows beside it keep their own heights.
TEST_F(PrintJobTest, CellMergedOverRowsFramesAllItsRows)
{
    CTableStructure table;
    table.Create(2, 3, 100, true, 0xFEFFFF, 0xFEFFFF);
    table.SetFirstLine(1);
    table.MergeCells(0, 0, 0, 2);
    ASSERT_TRUE(table.IsValid());
    // The master holds the three lines of its rows.
    CTreeNode* pNote = AddNote(m_root.get(), L"Table note",
                               {L"Before", L"Merged A", L"Merged B", L"Merged C", L"Row 0", L"Row 1", L"Row 2",
                                L"After"},
                               &table);
    CPrintJob& job = Run({pNote});
    ASSERT_EQ(1, job.GetPageCount());
    const std::vector<PageText> texts = ReadPage(job.GetPage(0));
    const PageText* pA = FindText(texts, L"Merged A");
    const PageText* pC = FindText(texts, L"Merged C");
    const PageText* pRow0 = FindText(texts, L"Row 0");
    const PageText* pRow1 = FindText(texts, L"Row 1");
    const PageText* pRow2 = FindText(texts, L"Row 2");
    const PageText* pAfter = FindText(texts, L"After");
    ASSERT_TRUE(pA && pC && pRow0 && pRow1 && pRow2 && pAfter);
    EXPECT_EQ(pA->y, pRow0->y);
    const int nLine = FindText(texts, L"Merged B")->y - pA->y;
    ASSERT_GT(nLine, 0);
    // Row 0 is one line high (plus insets), not the merged cell's three.
    EXPECT_LT(pRow1->y - pRow0->y, 2 * nLine);
    EXPECT_LT(pRow2->y - pRow1->y, 2 * nLine);
    // The merged cell's left border: from row 0's top past row 2's text.
    const PageText* pBorder = nullptr;
    for (const PageText& t : texts)
    {
        if (t.text.empty() && t.x == Margin(1) && t.nRight == Margin(1) + 1 && t.y <= pA->y)
        {
            pBorder = pBorder == nullptr || t.nBottom > pBorder->nBottom ? &t : pBorder;
        }
    }
    ASSERT_NE(nullptr, pBorder);
    EXPECT_GE(pBorder->nBottom, pRow2->y + nLine);
    EXPECT_GE(pBorder->nBottom, pC->y + nLine);
    EXPECT_GT(pAfter->y, pBorder->nBottom);
}

// An embedded object grows and shrinks with the print scale like the text
// around it: the distance from the text before it to the text after it
// follows the scale.
TEST_F(PrintJobTest, EmbeddedObjectFollowsThePrintScale)
{
    auto span = [this](int nScale)
    {
        m_root = std::make_unique<CIconFolder>(nullptr, false, CRecordId(1));
        auto* pNote = static_cast<CTreeNoteNode*>(m_root->AddChildNote(false, CRecordId(m_nNextId++), -1, 0, false));
        pNote->SetTitle(L"Boxes", false);
        CRichTextDocument document;
        CRichTextLine line;
        line.SetText(L"Ab Cd");
        CRichTextAttachment box(AttachmentTypeCheckBox);
        line.InsertAttachment(2, box);
        document.InsertLine(line);
        pNote->SetDocument(document, false);
        m_settings.nScale = nScale;
        CPrintJob& job = Run({pNote});
        const std::vector<PageText> texts = ReadPage(job.GetPage(0));
        const PageText* pBefore = FindText(texts, L"Ab");
        const PageText* pAfter = FindText(texts, L"Cd");
        EXPECT_TRUE(pBefore != nullptr && pAfter != nullptr) << nScale;
        return pBefore != nullptr && pAfter != nullptr ? pAfter->x - pBefore->x : 0;
    };
    const int nAt100 = span(100);
    ASSERT_GT(nAt100, 20);
    EXPECT_NEAR(2 * nAt100, span(200), 4);
    EXPECT_NEAR(nAt100 / 2, span(50), 4);
}

// The whole tree leaves out a folder that has a password and is collapsed,
// with everything under it; opened, it prints. Only-visible or not.
TEST_F(PrintJobTest, WholeTreeLeavesOutLockedFolders)
{
    struct Case
    {
        bool bExpanded;
        bool bOnlyVisible;
    };
    const Case cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "expanded " << c.bExpanded << ", only visible " << c.bOnlyVisible);
        m_root = std::make_unique<CIconFolder>(nullptr, false, CRecordId(1));
        m_root->SetExpandedFlag(0, true);
        m_root->SetExpandedFlag(1, true);
        AddNote(m_root.get(), L"Open note", {L"Open text"});
        auto* pSecret = new CProtectedFolder(m_root.get(), false, CRecordId(m_nNextId++));
        pSecret->SetTitle(L"Secret folder", false);
        m_root->InsertChild(pSecret, false, -1);
        pSecret->SetExpandedFlag(0, c.bExpanded);
        pSecret->SetExpandedFlag(1, c.bExpanded);
        AddNote(pSecret, L"Hidden note", {L"Hidden text"});
        m_settings.nRange = PrintRangeWholeTree;
        m_settings.bOnlyVisible = c.bOnlyVisible;
        CPrintJob& job = Run({m_root.get()});
        const std::vector<PageText> texts = ReadPage(job.GetPage(0));
        EXPECT_NE(nullptr, FindText(texts, L"Open text"));
        EXPECT_EQ(c.bExpanded, FindText(texts, L"Secret folder") != nullptr);
        EXPECT_EQ(c.bExpanded, FindText(texts, L"Hidden text") != nullptr);
        EXPECT_EQ(c.bExpanded ? 4 : 2, job.GetItemCount());
    }
}
