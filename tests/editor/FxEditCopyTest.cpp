/*
 * Follows a selection out of the editor: into a document fragment, into limited plain text, and
 * through Copy and Cut to the clipboard formats, which are read back and parsed. Two small notes
 * with tables supply the positions, and Editor loads one and sets the selection. Clipboard content
 * is shared by the whole session, so tests that expect no copy first place "old" there and look
 * for it afterwards. A holder on another thread makes opening the clipboard fail, to show that
 * neither the clipboard nor the note changes then.
 */
#include "ClipboardTestSupport.h"
#include "FxEditTestSupport.h"
#include "UndoTestSupport.h"

#include "Shared/document/ClipboardFormats.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/document/TableManager.h"
#include "Shared/images/DibImage.h"
#include "Shared/editor/win32/ClipboardBlock.h"
#include "tests/document/DocumentTestUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// "before", a 2 x 2 table (cells "a0" "b0" / "a1" "b1") and "after".
CRichTextDocument TwoByTwoNote()
{
    CRichTextDocument document = undotest::PlainDocument({L"before", L"a0", L"b0", L"a1", L"b1", L"after"});
    CTableStructure table;
    table.Create(2, 2, 100, true, DefaultColor, DefaultColor);
    table.SetFirstLine(1);
    document.GetTables().AddTable(table);
    return document;
}

// "top", a 3 x 2 table whose first column is one cell over both rows, "end".
// Its lines in cell order: "A" "A2" (merged cell), "b0", "c0", "b1", "c1".
CRichTextDocument MergedNote()
{
    CRichTextDocument document = undotest::PlainDocument({L"top", L"A", L"A2", L"b0", L"c0", L"b1", L"c1", L"end"});
    CTableStructure table;
    table.Create(3, 2, 100, true, DefaultColor, DefaultColor);
    table.MergeCells(0, 0, 0, 1);
    // The merge leaves five cells. Giving the merged one two lines makes six, paragraphs 1 to 6,
    // and "end" is paragraph 7. The count has to agree with the texts above or the table would not
    // fit its lines.
    table.SetCellLineCount(0, 0, 2);
    table.SetFirstLine(1);
    document.GetTables().AddTable(table);
    return document;
}

std::vector<std::wstring> LineTexts(const CRichTextDocument& document)
{
    std::vector<std::wstring> texts;
    for (int i = 0; i < document.GetLineCount(); ++i)
    {
        texts.emplace_back(static_cast<LPCWSTR>(document.GetLine(i)->GetText()));
    }
    return texts;
}

// A 2 x 2 24-bit picture of one colour, as an image object.
CRichTextAttachment PictureObject(BYTE nShade)
{
    CDibImage* pImage = new CDibImage();
    pImage->Create(2, 2, 24);
    BYTE* pBlock = const_cast<BYTE*>(pImage->GetBlock());
    const size_t nHeader = sizeof(BITMAPINFOHEADER);
    // A 24-bit image has no colour table, so everything behind the header is pixel data. Each row
    // of two pixels takes 6 bytes padded to 8, and the padding is filled too, which lets a test
    // tell the picture by the last byte of the block.
    std::memset(pBlock + nHeader, nShade, static_cast<size_t>(pImage->GetBlockSize()) - nHeader);
    CRichTextAttachment object(AttachmentTypeImage);
    object.SetImage(pImage, 1);
    return object;
}

// Gives -1 when the key is missing. The offsets have leading zeros, which atoi reads as decimal,
// and the line break ends the number.
int HeaderNumber(const std::string& text, const char* pszKey)
{
    const size_t nAt = text.find(pszKey);
    return nAt == std::string::npos ? -1 : std::atoi(text.c_str() + nAt + std::strlen(pszKey));
}
} // namespace

class FxEditCopyTest : public FxEditTest
{
protected:
    // Null means that no editor was made. When only the load fails, the editor comes back without
    // the selection.
    CFxEdit* Editor(const CRichTextDocument& document, EditPosition anchor, EditPosition caret)
    {
        CFxEdit* pEdit = MakeEditor(FxEditModeRich);
        if (pEdit != nullptr && pEdit->LoadDocument(document, 0, 0, 0, 0, 0, nullptr))
        {
            pEdit->SetCaretPosition(anchor, caret);
        }
        return pEdit;
    }
};

TEST(HtmlClipboardText, TheHeaderCountsTheBytesOfAThousandBytePage)
{
    const CStringA strPage(std::string(1000, 'x').c_str());
    const CStringA strText = MakeHtmlClipboardText(strPage);
    const std::string text(strText.GetString(), strText.GetLength());
    // The offsets count bytes from the start of the text. The header takes 105, the start marker
    // with its line break 22, so the fragment begins at 127; 1000 bytes later it ends at 1127, and
    // the 20 bytes of line break and end marker give 1147. The numbers have a fixed width of ten
    // digits, so writing them does not change the header's length.
    EXPECT_EQ(0u, text.find("Version:1.0\r\nStartHTML:0000000105\r\nEndHTML:0000001147\r\n"
                            "StartFragment:0000000127\r\nEndFragment:0000001127\r\n<!--StartFragment-->\r\n"));
    EXPECT_EQ("<!--StartFragment-->\r\n", text.substr(105, 22));
    EXPECT_EQ(std::string(1000, 'x'), text.substr(127, 1000));
    EXPECT_EQ("\r\n<!--EndFragment-->", text.substr(1127));
    EXPECT_EQ(1147u, text.size());
}

// One selection and the fragment expected from it. The table's first line counts from the start of
// the fragment, not of the note.
struct FragmentCase
{
    const char* name;
    bool bMerged;
    EditPosition anchor;
    EditPosition caret;
    std::vector<std::wstring> lines;
    int nTableFirst; // -1: no table
    int nColumns;
    int nRows;
};

TEST_F(FxEditCopyTest, FragmentsCarryTheCoveredTablePartsWithFillerLines)
{
    // A selection that leaves the table takes whole rows, with an empty filler line for each cell
    // outside it: from "b1" index 1 to "after" index 3 gives "" for "a1", then "1" and "aft", a
    // table of 2 x 1. One that stays inside the table takes whole cells, so starting at index 1 of
    // "a0" still gives "a0". A row under a merged cell gets a filler in that column and keeps all
    // three columns.
    const FragmentCase cases[] = {
        {"inside one paragraph", false, {0, 1}, {0, 4}, {L"efo"}, -1, 0, 0},
        {"middle of a row to below the table", false, {4, 1}, {5, 3}, {L"", L"1", L"aft"}, 0, 2, 1},
        {"above the table into its last row", false, {0, 2}, {3, 1}, {L"fore", L"a0", L"b0", L"a", L""}, 1, 2, 2},
        {"over the whole table", false, {0, 0}, {5, 5}, {L"before", L"a0", L"b0", L"a1", L"b1", L"after"}, 1, 2, 2},
        {"two by two cells", false, {1, 1}, {4, 1}, {L"a0", L"b0", L"a1", L"b1"}, 0, 2, 2},
        {"two by two cells beside a merged one", true, {3, 1}, {6, 1}, {L"b0", L"c0", L"b1", L"c1"}, 0, 2, 2},
        {"a row below a cell merged over it", true, {5, 1}, {7, 2}, {L"", L"1", L"c1", L"en"}, 0, 3, 1},
        {"the merged cell to below the table", true, {2, 1}, {7, 3}, {L"2", L"b0", L"c0", L"b1", L"c1", L"end"}, 0,
         3, 2},
    };
    for (const FragmentCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        CFxEdit* pEdit = Editor(test.bMerged ? MergedNote() : TwoByTwoNote(), test.anchor, test.caret);
        ASSERT_NE(nullptr, pEdit);
        CRichTextDocument fragment;
        // The -1 sets no limit on the text; a later test passes 7 in its place.
        pEdit->CopySelectionToFragment(fragment, -1, false);
        EXPECT_EQ(test.lines, LineTexts(fragment));
        const CTableManager& tables = fragment.GetTables();
        if (test.nTableFirst < 0)
        {
            EXPECT_EQ(0, tables.GetTableCount());
            continue;
        }
        ASSERT_EQ(1, tables.GetTableCount());
        const CTableStructure* pTable = tables.GetTable(0);
        EXPECT_EQ(test.nTableFirst, pTable->GetFirstLine());
        EXPECT_EQ(test.nColumns, pTable->GetColumnCount());
        EXPECT_EQ(test.nRows, pTable->GetRowCount());
        EXPECT_TRUE(pTable->IsValid(fragment.GetLineCount()));
        // The table may not reach past the fragment's last line, which is why cells outside the
        // selection need filler lines.
        EXPECT_LE(pTable->GetFirstLine() + pTable->GetLineCount(), fragment.GetLineCount());
    }
}

TEST_F(FxEditCopyTest, ALimitCutsAtWholeLinesAndLeavesTablesOut)
{
    CFxEdit* pEdit = Editor(undotest::PlainDocument({L"aaaaaaaa", L"bbbbbbbb", L"cccccccc"}), {0, 0}, {2, 8});
    ASSERT_NE(nullptr, pEdit);
    CString strText;
    pEdit->GetSelectedText(strText, 10);
    // The first line uses 8 of the 10 characters, so the second is still begun, and a line once
    // begun is taken whole. The third is left out, and no line break trails.
    EXPECT_EQ(CString(L"aaaaaaaa\r\nbbbbbbbb"), strText);
    CString strAll;
    EXPECT_EQ(CString(L"aaaaaaaa\r\nbbbbbbbb\r\ncccccccc"), pEdit->GetParagraphsText(0, 2, strAll));
    // Paragraph 0 has a successor and keeps its line break; the range above ends with the last
    // paragraph, which has none.
    EXPECT_EQ(CString(L"aaaaaaaa\r\n"), pEdit->GetParagraphsText(0, 0, strAll));

    CFxEdit* pTables = Editor(TwoByTwoNote(), {0, 0}, {5, 5});
    CRichTextDocument fragment;
    pTables->CopySelectionToFragment(fragment, 7, false);
    // "before" leaves one of the 7 characters, enough for "a0" to follow whole. The remaining
    // cells are missing, so no table can be built over the lines.
    EXPECT_EQ((std::vector<std::wstring>{L"before", L"a0"}), LineTexts(fragment));
    EXPECT_EQ(0, fragment.GetTables().GetTableCount());
}

TEST_F(FxEditCopyTest, CopyPutsTheSelectionOnTheClipboardInEveryForm)
{
    CRichTextDocument note = undotest::PlainDocument({L"h\u00e9llo w\u00f6rld", L"second"});
    // The object takes one position of its own at index 5. The selection from 1 to 9 therefore
    // holds four letters, the check box, a blank and two letters.
    note.GetLine(0)->InsertAttachment(5, CRichTextAttachment(AttachmentTypeCheckBox));
    CFxEdit* pEdit = Editor(note, {0, 1}, {0, 9});
    ASSERT_NE(nullptr, pEdit);
    pEdit->Copy();

    // The check box is a blank in the text forms and an object in the rich ones.
    const CString strExpected(L"\u00e9llo  w\u00f6");
    EXPECT_EQ(strExpected, cliptest::ReadUnicodeText());
    const cliptest::Bytes ansi = cliptest::Read(CF_TEXT);
    char szAnsi[32] = {};
    const int nAnsi = ::WideCharToMultiByte(CP_ACP, 0, strExpected, strExpected.GetLength(), szAnsi, 31, nullptr,
                                            nullptr);
    // A clipboard block can be larger than its text, so only a minimum size is asked for, and the
    // terminating zero is checked by itself.
    ASSERT_GE(ansi.size(), static_cast<size_t>(nAnsi) + 1);
    EXPECT_EQ(std::string(szAnsi, nAnsi), std::string(ansi.begin(), ansi.begin() + nAnsi));
    EXPECT_EQ(0, ansi[nAnsi]);

    const cliptest::Bytes html = cliptest::Read(GetHtmlClipboardFormat());
    const std::string htmlText(html.begin(), html.end());
    const int nEnd = HeaderNumber(htmlText, "EndHTML:");
    ASSERT_GT(nEnd, 127);
    // The end marker is 18 bytes long and must stop exactly at EndHTML. The accented letters take
    // two bytes each in UTF-8, so an offset counted in characters would miss it.
    EXPECT_EQ(htmlText.substr(nEnd - 18, 18), "<!--EndFragment-->");
    EXPECT_NE(std::string::npos, htmlText.find("\xc3\xa9llo"));
    EXPECT_NE(std::string::npos, htmlText.find("type=\"checkbox\""));

    const cliptest::Bytes rtf = cliptest::Read(GetRtfClipboardFormat());
    EXPECT_EQ(0u, std::string(rtf.begin(), rtf.end()).find("{\\rtf"));

    CRichTextDocument native;
    ASSERT_EQ(0, doctest::LoadDocument(cliptest::Read(GetRichTextClipboardFormat()), native));
    ASSERT_EQ(1, native.GetLineCount());
    // In the native form the object keeps its place as the character U+0014, where the text forms
    // have a blank.
    EXPECT_EQ(CString(L"\u00e9llo\u0014 w\u00f6"), native.GetLine(0)->GetText());
    EXPECT_TRUE(native.GetLine(0)->HasAttachmentOfType(AttachmentTypeCheckBox));
    EXPECT_TRUE(cliptest::Read(CF_DIB).empty());
}

TEST_F(FxEditCopyTest, TheFirstPictureIsTheBitmapAndAProtectedNoteWritesNoPictureFiles)
{
    CRichTextDocument note = undotest::PlainDocument({L"ab", L"cd"});
    note.GetLine(0)->InsertAttachment(1, PictureObject(0x40));
    note.GetLine(1)->InsertAttachment(0, PictureObject(0x80));
    CFxEdit* pEdit = Editor(note, {0, 0}, {1, 3});
    ASSERT_NE(nullptr, pEdit);
    pEdit->Copy();
    const cliptest::Bytes dib = cliptest::Read(CF_DIB);
    ASSERT_GT(dib.size(), sizeof(BITMAPINFOHEADER));
    // The two pictures differ in shade, so the last byte tells which one was chosen: 0x40 is the
    // one in the first line.
    EXPECT_EQ(0x40, dib.back());
    const cliptest::Bytes html = cliptest::Read(GetHtmlClipboardFormat());
    EXPECT_NE(std::string::npos, std::string(html.begin(), html.end()).find("<img"));

    pEdit->SetProtectedNote(true);
    pEdit->Copy();
    const cliptest::Bytes guarded = cliptest::Read(GetHtmlClipboardFormat());
    const std::string guardedText(guarded.begin(), guarded.end());
    EXPECT_EQ(std::string::npos, guardedText.find("<img"));
    EXPECT_NE(std::string::npos, guardedText.find("cd"));
    // The picture still travels in the binary forms.
    EXPECT_FALSE(cliptest::Read(CF_DIB).empty());
}

TEST_F(FxEditCopyTest, LockedEditorsCopyNothingAndReadOnlyOnesDoNotCut)
{
    ASSERT_TRUE(cliptest::SetBlocks({{CF_UNICODETEXT, cliptest::Wide(L"old")}}));
    CFxEdit* pEdit = Editor(undotest::PlainDocument({L"secret"}), {0, 0}, {0, 6});
    ASSERT_NE(nullptr, pEdit);
    pEdit->SetReadOnly(true);
    EXPECT_TRUE(pEdit->CanCopy());
    EXPECT_FALSE(pEdit->CanCut());
    // The refused cut does not copy either, which the old clipboard text shows.
    pEdit->Cut();
    EXPECT_EQ(CString(L"old"), cliptest::ReadUnicodeText());
    EXPECT_EQ(CString(L"secret"), pEdit->GetParagraph(0).GetText());
    pEdit->Lock();
    EXPECT_FALSE(pEdit->CanCopy());
    pEdit->Copy();
    EXPECT_EQ(CString(L"old"), cliptest::ReadUnicodeText());
    pEdit->SetCaretPosition({0, 2}, {0, 2});
    pEdit->SetReadOnly(false);
    EXPECT_FALSE(pEdit->CanCopy());
}

TEST_F(FxEditCopyTest, AClipboardHeldByAnotherThreadKeepsItsContent)
{
    ASSERT_TRUE(cliptest::SetBlocks({{CF_UNICODETEXT, cliptest::Wide(L"old")}}));
    CFxEdit* pEdit = Editor(undotest::PlainDocument({L"new text"}), {0, 0}, {0, 3});
    ASSERT_NE(nullptr, pEdit);
    {
        // The inner block ends the hold before the clipboard is read back, since reading has to
        // open it too.
        cliptest::CClipboardHolder holder;
        ASSERT_TRUE(holder.IsHolding());
        pEdit->Copy();
        // With the caret at the end, a paste that went through would show as added text in the
        // paragraph.
        pEdit->SetCaretPosition({0, 8}, {0, 8});
        pEdit->Paste(0);
    }
    EXPECT_EQ(CString(L"old"), cliptest::ReadUnicodeText());
    EXPECT_EQ(CString(L"new text"), pEdit->GetParagraph(0).GetText());
    const CString strLog = m_pHost->ReadLog();
    EXPECT_GE(strLog.Find(L"Error: Unable to open clipboard [Edit->Copy]"), 0);
    EXPECT_GE(strLog.Find(L"Error: Unable to open clipboard [Edit->Paste]"), 0);
}

TEST_F(FxEditCopyTest, ACutThatCannotReachTheClipboardLeavesTheNoteAlone)
{
    CFxEdit* pEdit = Editor(undotest::PlainDocument({L"keep this"}), {0, 0}, {0, 4});
    ASSERT_NE(nullptr, pEdit);
    {
        cliptest::CClipboardHolder holder;
        ASSERT_TRUE(holder.IsHolding());
        pEdit->Cut();
    }
    // Copying comes before deleting, so a failed copy stops the cut while the text is intact, and
    // no undo step is recorded.
    EXPECT_EQ(CString(L"keep this"), pEdit->GetParagraph(0).GetText());
    EXPECT_EQ(0, pEdit->GetUndoStack().GetStepCount());
}

TEST_F(FxEditCopyTest, CutCopiesThenDeletesAsOneUndoableStep)
{
    CFxEdit* pEdit = Editor(TwoByTwoNote(), {0, 3}, {5, 2});
    ASSERT_NE(nullptr, pEdit);
    pEdit->Cut();
    CRichTextDocument native;
    ASSERT_EQ(0, doctest::LoadDocument(cliptest::Read(GetRichTextClipboardFormat()), native));
    EXPECT_EQ((std::vector<std::wstring>{L"ore", L"a0", L"b0", L"a1", L"b1", L"af"}), LineTexts(native));
    EXPECT_EQ(1, native.GetTables().GetTableCount());
    // What is left of the first and last paragraphs joins: "bef" and "ter". The table lay wholly
    // inside the selection and goes with it.
    EXPECT_EQ(CString(L"befter"), pEdit->GetParagraph(0).GetText());
    EXPECT_EQ(0, pEdit->GetTables().GetTableCount());
    // A single undo brings back both the six paragraphs and the table, so text and structure
    // belong to the same step.
    ASSERT_TRUE(pEdit->Undo());
    EXPECT_EQ(6, pEdit->GetParagraphCount());
    EXPECT_EQ(1, pEdit->GetTables().GetTableCount());

    pEdit->SetCaretPosition({0, 0}, {0, 6});
    pEdit->Cut();
    // Cutting all of "before" empties paragraph 0 but does not remove it, so "after" is still
    // paragraph 5.
    pEdit->SetCaretPosition({5, 5}, {5, 5});
    pEdit->Paste(0);
    EXPECT_EQ(CString(L"afterbefore"), pEdit->GetParagraph(5).GetText());
}
