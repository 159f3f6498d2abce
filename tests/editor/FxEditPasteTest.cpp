/*
 * Checks how text, fragments and clipboard data enter an editor, from reading a raw memory block
 * up to undoing a whole paste. The clipboard tests place prepared blocks or a real copy on the
 * system clipboard, call Paste and compare the resulting paragraphs, tables and objects. Others
 * call InsertText or InsertFragment directly, which leaves the clipboard out. Undo is judged by
 * comparing archived bytes, so that differences in more than the text show up too. As the
 * clipboard is shared by the whole system, the tests that paste fill it themselves first.
 */
#include "ClipboardTestSupport.h"
#include "FxEditTestSupport.h"
#include "UndoTestSupport.h"

#include "Shared/core/CIntArray.h"
#include "Shared/document/ClipboardFormats.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/document/RichTextFormattingBlock.h"
#include "Shared/document/TableManager.h"
#include "Shared/editor/win32/ClipboardBlock.h"
#include "Shared/tree/AlarmInfo.h"
#include "tests/document/DocumentTestUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace
{
// Sums the attachments of all paragraphs. The paste tests expect 0, since an object that was
// inserted by mistake need not show in the compared text.
int CountObjects(CFxEdit& edit)
{
    int nCount = 0;
    for (int i = 0; i < edit.GetParagraphCount(); ++i)
    {
        nCount += edit.GetParagraph(i).GetAttachmentCount();
    }
    return nCount;
}

cliptest::Bytes HtmlBlock(const char* pszPage)
{
    // The string is built with its explicit length, so the conversion does not depend on finding a
    // terminator.
    const CStringA strText = MakeHtmlClipboardText(CStringA(pszPage));
    return cliptest::Narrow(std::string(strText.GetString(), strText.GetLength()));
}

// A DIB header that claims a 100 x 100 24-bit picture, in a block of 60 bytes.
cliptest::Bytes ShortDib()
{
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof(header);
    header.biWidth = 100;
    header.biHeight = 100;
    header.biPlanes = 1;
    header.biBitCount = 24;
    // After the 40-byte header 20 bytes remain, while 100 rows of 300 bytes would need 30000. A
    // reader that relies on the header alone would run far past the block.
    cliptest::Bytes bytes(60, 0x7F);
    std::memcpy(bytes.data(), &header, sizeof(header));
    return bytes;
}

cliptest::Bytes Locale(LCID lcid, size_t nSize)
{
    cliptest::Bytes bytes(sizeof(lcid));
    std::memcpy(bytes.data(), &lcid, sizeof(lcid));
    // An LCID has four bytes. A size of 4 keeps it whole; a size of 2 cuts it, giving a locale
    // block too short to hold the value.
    bytes.resize(nSize);
    return bytes;
}
} // namespace

// The system may put a terminator into a text block that lacks one; the
// reader itself stops at the block's end.
TEST(ClipboardBlock, TextIsReadWithinTheBlock)
{
    // Wide text read as narrow stops at the zero high byte of its first letter, hence "p" for
    // "plain". The last block has three bytes: the first two form the wide x, and the odd third
    // one is no whole wide character, so it must be left out.
    for (const auto& [bytes, narrow, wide] :
         {std::tuple<cliptest::Bytes, std::string, std::wstring>{cliptest::Narrow("abc", false), "abc", L""},
          {cliptest::Narrow("ab\0cd", false), "ab", L""},
          {cliptest::Wide(L"plain", false), "p", L"plain"},
          {cliptest::Bytes{'x', 0, 'y'}, "x", L"x"}})
    {
        HGLOBAL hData = MakeClipboardBlock(bytes.data(), bytes.size(), 0);
        ASSERT_NE(nullptr, hData);
        {
            // The inner scope destroys the reader before GlobalFree releases the memory it reads
            // from.
            CClipboardBlock block(hData);
            ASSERT_TRUE(block.IsLocked());
            EXPECT_EQ(bytes.size(), block.GetSize());
            EXPECT_EQ(narrow, std::string(block.GetNarrowText().GetString()));
            // An empty expected text means that the wide reading is not checked: the three bytes
            // of "abc", for example, are no meaningful wide text.
            if (!wide.empty())
            {
                EXPECT_EQ(wide, std::wstring(block.GetWideText().GetString()));
            }
        }
        ::GlobalFree(hData);
    }
    // A null handle is allowed: the block reports itself as not locked and its text is empty.
    CClipboardBlock none(nullptr);
    EXPECT_FALSE(none.IsLocked());
    EXPECT_TRUE(none.GetWideText().IsEmpty());
}

class FxEditPasteTest : public FxEditTest
{
protected:
    // Loads one paragraph per text and sets caret and anchor to the same place, so nothing is
    // selected. The result can be null, which the callers check before using it.
    CFxEdit* Editor(int nMode, const std::vector<std::wstring>& texts, EditPosition caret)
    {
        CFxEdit* pEdit = MakeEditor(nMode);
        if (pEdit != nullptr && pEdit->LoadDocument(undotest::PlainDocument(texts), 0, 0, 0, 0, 0, nullptr))
        {
            pEdit->SetCaretPosition(caret, caret);
        }
        return pEdit;
    }
};

// One insertion and its outcome. The text goes into a single paragraph at nCaret; caret is the
// expected place afterwards, given as paragraph and position.
struct InsertCase
{
    const char* name;
    int nMode;
    bool bTabs;
    std::wstring initial;
    int nCaret;
    std::wstring inserted;
    std::vector<std::wstring> paragraphs;
    EditPosition caret;
};

TEST_F(FxEditPasteTest, InsertedTextSplitsAtEveryLineBreakOfItsMode)
{
    // A CR LF pair counts as one break, and a lone CR or LF as one each: "1\n2\r3\r\n" has three
    // breaks and so gives four paragraphs, the last one empty. A number field refuses "3a" as a
    // whole and does not keep the 3. One literal is split before its letter a, because a hex
    // escape would otherwise take that letter as another digit.
    const InsertCase cases[] = {
        {"a break inside a paragraph", FxEditModeRich, true, L"abcd", 2, L"x\r\ny", {L"abx", L"ycd"}, {1, 1}},
        {"every kind of break", FxEditModeRich, true, L"ab", 2, L"1\n2\r3\r\n", {L"ab1", L"2", L"3", L""}, {3, 0}},
        {"a single-line field drops breaks", FxEditModeSingleLine, true, L"xy", 1, L"ab\r\ncd", {L"xabcdy"}, {0, 5}},
        {"a number field refuses letters", FxEditModeNumber, true, L"12", 2, L"3a", {L"12"}, {0, 2}},
        {"a number field takes digits", FxEditModeNumber, true, L"12", 2, L"34", {L"1234"}, {0, 4}},
        {"tabs become blanks when not allowed", FxEditModePlain, false, L"", 0, L"a\tb", {L"a b"}, {0, 3}},
        {"control characters go, tabs and breaks stay", FxEditModeRich, true, L"ab", 1,
         L"x\x01\x07y\tz\x1B\r\nw\x14", {L"axy\tz", L"wb"}, {1, 1}},
        {"control characters in a plain field", FxEditModePlain, true, L"", 0, L"\x14\x1F" L"a\x0B", {L"a"}, {0, 1}},
    };
    for (const InsertCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        CFxEdit* pEdit = Editor(test.nMode, {test.initial}, {0, test.nCaret});
        ASSERT_NE(nullptr, pEdit);
        pEdit->m_bTabsAllowed = test.bTabs;
        pEdit->InsertText(test.inserted.c_str(), true, false);
        EXPECT_EQ(test.paragraphs, undotest::Texts(*pEdit));
        pEdit->GetLayout().GetParagraph(pEdit->GetCaret().paragraph).CaretsToTextIndices(nullptr, nullptr, nullptr);
        EXPECT_EQ(test.caret.paragraph, pEdit->GetCaret().paragraph);
        EXPECT_EQ(test.caret.position, pEdit->GetCaret().position);
    }
}

// With the caret at 2, "abcd" becomes "abx" and "ycd". Only "cd" was bold and the b before the
// caret was not, yet the inserted y must be bold. The centring stays with the first paragraph and
// is not passed on to the new one.
TEST_F(FxEditPasteTest, ANewParagraphTakesTheCaretFormatAndTheDefaultAlignment)
{
    CRichTextDocument note = undotest::PlainDocument({L"abcd"});
    LOGFONTW bold = doctest::KnownFont();
    bold.lfWeight = FW_BOLD;
    note.GetLine(0)->SetFont(2, 3, &bold);
    note.GetLine(0)->SetAlignment(LineAlignCenter);
    CFxEdit* pEdit = MakeEditor(FxEditModeRich);
    ASSERT_TRUE(pEdit->LoadDocument(note, 0, 0, 2, 0, 2, nullptr));
    pEdit->InsertText(L"x\r\ny", true, false);
    ASSERT_EQ(2, pEdit->GetParagraphCount());
    EXPECT_EQ(GetDefaultAlignment(), pEdit->GetParagraph(1).GetAlignment());
    EXPECT_EQ(LineAlignCenter, pEdit->GetParagraph(0).GetAlignment());
    EXPECT_EQ(FW_BOLD, pEdit->GetParagraph(1).GetFontAt(0)->lfWeight);
    EXPECT_EQ(FW_BOLD, pEdit->GetParagraph(1).GetFontAt(1)->lfWeight);
}

// One clipboard content and the text expected after pasting it. With nFormat 0 Paste chooses among
// the blocks itself; another value names the format to read.
struct PasteCase
{
    const char* name;
    int nMode;
    UINT nFormat;
    std::vector<cliptest::Block> blocks;
    std::wstring text; // the editor held "X" with the caret behind it
};

TEST_F(FxEditPasteTest, ThePasteChainTakesTheBestReadableFormat)
{
    CRichTextDocument own = undotest::PlainDocument({L"one", L"two"});
    const cliptest::Bytes native = doctest::StoreDocument(own);
    // Eight bytes that do not form a stored document, used to see what Paste turns to when its own
    // format is present but unreadable.
    const cliptest::Bytes broken = {1, 2, 3, 4, 5, 6, 7, 8};
    const UINT nNative = GetRichTextClipboardFormat();
    const UINT nHtml = GetHtmlClipboardFormat();
    const UINT nRtf = GetRtfClipboardFormat();
    const cliptest::Bytes rtf = cliptest::Narrow("{\\rtf1\\ansi rtf text}");
    // The own format comes first. When it is broken, RTF is tried, but not the Unicode text, so
    // without RTF the editor keeps its "X". In the ANSI case the bytes C4 E0 become U+0414 U+0430
    // through the code page of locale 0x0419. With a locale block of two bytes the plain letters
    // must still arrive.
    const PasteCase cases[] = {
        {"own format", FxEditModeRich, 0, {{nNative, native}, {CF_UNICODETEXT, cliptest::Wide(L"uni")}},
         L"Xone\r\ntwo"},
        {"broken own format, then RTF", FxEditModeRich, 0,
         {{nNative, broken}, {nRtf, rtf}, {CF_UNICODETEXT, cliptest::Wide(L"uni")}}, L"Xrtf text"},
        {"broken own format without RTF pastes nothing", FxEditModeRich, 0,
         {{nNative, broken}, {CF_UNICODETEXT, cliptest::Wide(L"uni")}}, L"X"},
        {"HTML before RTF", FxEditModeRich, 0,
         {{nHtml, HtmlBlock("<html><body><p>web <b>page</b></p></body></html>")}, {nRtf, rtf}}, L"Xweb page"},
        {"the plain modes take text only", FxEditModePlain, 0,
         {{nHtml, HtmlBlock("<p>web</p>")}, {CF_UNICODETEXT, cliptest::Wide(L"uni")}}, L"Xuni"},
        {"ANSI text in the code page of its locale", FxEditModeRich, CF_TEXT,
         {{CF_TEXT, cliptest::Narrow("\xc4\xe0")}, {CF_LOCALE, Locale(0x0419, 4)}}, L"X\u0414\u0430"},
        {"ANSI text with a short locale", FxEditModeRich, CF_TEXT,
         {{CF_TEXT, cliptest::Narrow("abc")}, {CF_LOCALE, Locale(0x0419, 2)}}, L"Xabc"},
        {"a bitmap header claiming more than its block", FxEditModeRich, 0, {{CF_DIB, ShortDib()}}, L"X"},
        {"control characters of pasted text", FxEditModeRich, 0,
         {{CF_UNICODETEXT, cliptest::Wide(L"a\x01" L"b\x14\x1F" L"c")}}, L"Xabc"},
        {"control characters of pasted ANSI text", FxEditModePlain, CF_TEXT,
         {{CF_TEXT, cliptest::Narrow("a\x02" "b\x14" "c")}}, L"Xabc"},
        {"dropped files that are gone and no file name", FxEditModeRich, 0,
         {{CF_HDROP, cliptest::DropFiles({L"C:\\gone\\missing.txt"})}, {CF_UNICODETEXT, cliptest::Wide(L"uni")}},
         L"X"},
    };
    for (const PasteCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        ASSERT_TRUE(cliptest::SetBlocks(test.blocks));
        CFxEdit* pEdit = Editor(test.nMode, {L"X"}, {0, 1});
        ASSERT_NE(nullptr, pEdit);
        pEdit->Paste(test.nFormat);
        CString strText;
        pEdit->GetText(strText);
        EXPECT_EQ(test.text, std::wstring(strText.GetString()));
        // Needed beside the text: in the cases that expect "X" alone, a picture or file object
        // could have been inserted all the same.
        EXPECT_EQ(0, CountObjects(*pEdit));
    }
}

TEST_F(FxEditPasteTest, PastedHtmlReadsNoLocalOrNetworkPicture)
{
    // The three sources are a file URL, a network share and a bare relative name. None of them may
    // become an object, while the text around them must survive.
    ASSERT_TRUE(cliptest::SetBlocks(
        {{GetHtmlClipboardFormat(), HtmlBlock("<html><body><p>a<img src=\"file:///C:/windows/win.ini\">"
                                              "<img src=\"\\\\qmtest\\share\\pic.png\"><img src=\"pic.png\">b</p>"
                                              "</body></html>")}}));
    CFxEdit* pEdit = Editor(FxEditModeRich, {L""}, {0, 0});
    ASSERT_NE(nullptr, pEdit);
    pEdit->Paste(0);
    EXPECT_EQ(0, CountObjects(*pEdit));
    CString strText;
    pEdit->GetText(strText);
    // Only the presence of both letters is checked, which leaves open what stands between them in
    // place of the pictures.
    EXPECT_GE(strText.Find(L"a"), 0);
    EXPECT_GE(strText.Find(L"b"), 0);
}

TEST_F(FxEditPasteTest, ReadOnlyAndDisabledEditorsNeverPaste)
{
    ASSERT_TRUE(cliptest::SetBlocks({{CF_UNICODETEXT, cliptest::Wide(L"uni")}}));
    CFxEdit* pEdit = Editor(FxEditModeRich, {L"X"}, {0, 1});
    ASSERT_NE(nullptr, pEdit);
    pEdit->SetReadOnly(true);
    EXPECT_FALSE(pEdit->CanPaste());
    pEdit->Paste(0);
    // Read-only is lifted before the window is disabled, so the second refusal can come from the
    // disabled state alone.
    pEdit->SetReadOnly(false);
    pEdit->EnableWindow(FALSE);
    EXPECT_FALSE(pEdit->CanPaste());
    pEdit->Paste(0);
    CString strText;
    pEdit->GetText(strText);
    EXPECT_EQ(CString(L"X"), strText);
    pEdit->EnableWindow(TRUE);
    EXPECT_TRUE(pEdit->CanPaste());
}

TEST_F(FxEditPasteTest, CopyThenPasteKeepsTextFormatsAndTables)
{
    CRichTextDocument note = undotest::PlainDocument({L"before", L"a0", L"b0", L"a1", L"b1", L"after"});
    LOGFONTW bold = doctest::KnownFont();
    bold.lfWeight = FW_BOLD;
    note.GetLine(0)->SetFont(0, 2, &bold);
    CTableStructure table;
    table.Create(2, 2, 100, true, DefaultColor, DefaultColor);
    // The four cells take one paragraph each, from 1 to 4, so "before" and "after" stay outside
    // the table.
    table.SetFirstLine(1);
    note.GetTables().AddTable(table);
    CFxEdit* pSource = MakeEditor(FxEditModeRich);
    // Selects from the start of paragraph 0 to position 5 of paragraph 5, the end of "after", so
    // that the copy covers the whole note.
    ASSERT_TRUE(pSource->LoadDocument(note, 0, 0, 0, 5, 5, nullptr));
    pSource->Copy();

    CFxEdit* pTarget = Editor(FxEditModeRich, {L""}, {0, 0});
    ASSERT_NE(nullptr, pTarget);
    pTarget->Paste(0);
    EXPECT_EQ(undotest::Texts(*pSource), undotest::Texts(*pTarget));
    ASSERT_EQ(1, pTarget->GetTables().GetTableCount());
    EXPECT_TRUE(pTarget->GetTables().GetTable(0)->IsEqual(*pSource->GetTables().GetTable(0)));
    // The bold range 0 to 2 includes its end, so the border lies between characters 2 and 3.
    EXPECT_EQ(FW_BOLD, pTarget->GetParagraph(0).GetFontAt(2)->lfWeight);
    EXPECT_NE(FW_BOLD, pTarget->GetParagraph(0).GetFontAt(3)->lfWeight);
    EXPECT_GT(m_host.TakePosted(UWM_EDITOR_MODIFIED), 0);
}

TEST_F(FxEditPasteTest, AFragmentInsideACellLosesItsTables)
{
    CRichTextDocument fragment = undotest::PlainDocument({L"p", L"q"});
    CTableStructure table;
    table.Create(2, 1, 100, true, DefaultColor, DefaultColor);
    table.SetFirstLine(0);
    fragment.GetTables().AddTable(table);

    CRichTextDocument note = undotest::PlainDocument({L"c0", L"c1", L"out"});
    CTableStructure host;
    host.Create(2, 1, 100, true, DefaultColor, DefaultColor);
    note.GetTables().AddTable(host);
    CFxEdit* pEdit = MakeEditor(FxEditModeRich);
    // The caret stands behind "c0", inside the first cell of the host table.
    ASSERT_TRUE(pEdit->LoadDocument(note, 0, 0, 2, 0, 2, nullptr));
    EXPECT_TRUE(pEdit->InsertFragment(fragment));
    EXPECT_EQ((std::vector<std::wstring>{L"c0p", L"q", L"c1", L"out"}), undotest::Texts(*pEdit));
    ASSERT_EQ(1, pEdit->GetTables().GetTableCount());
    // The cell took "q" as a second line, so the table grew from two lines to three while the
    // fragment's own table was dropped.
    EXPECT_EQ(3, pEdit->GetTables().GetTable(0)->GetLineCount());

    pEdit->SetCaretPosition({3, 3}, {3, 3});
    EXPECT_TRUE(pEdit->InsertFragment(fragment));
    EXPECT_EQ((std::vector<std::wstring>{L"c0p", L"q", L"c1", L"outp", L"q"}), undotest::Texts(*pEdit));
    ASSERT_EQ(2, pEdit->GetTables().GetTableCount());
    // Outside a table the fragment keeps its table. Its first paragraph joins "out" in paragraph
    // 3, so that is where the new table begins.
    EXPECT_EQ(3, pEdit->GetTables().GetTable(1)->GetFirstLine());
    // A fragment of one empty paragraph inserts nothing, which the return value reports.
    EXPECT_FALSE(pEdit->InsertFragment(undotest::PlainDocument({L""})));
}

TEST_F(FxEditPasteTest, OneUndoGivesTheBytesBeforeAPasteAndRedoThoseAfter)
{
    CRichTextDocument note = undotest::PlainDocument({L"abcd", L"tail"});
    CFxEdit* pEdit = MakeEditor(FxEditModeRich);
    ASSERT_TRUE(pEdit->LoadDocument(note, 0, 0, 2, 0, 2, nullptr));
    const cliptest::Bytes before = undotest::Archive(*pEdit);

    CRichTextDocument fragment = undotest::PlainDocument({L"p", L"c0", L"c1", L"q"});
    CTableStructure table;
    table.Create(2, 1, 100, true, DefaultColor, DefaultColor);
    table.SetFirstLine(1);
    fragment.GetTables().AddTable(table);
    ASSERT_TRUE(cliptest::SetBlocks({{GetRichTextClipboardFormat(), doctest::StoreDocument(fragment)}}));
    pEdit->Paste(0);
    // The fragment's first line joins the text before the caret and its last line the text after
    // it: "ab" + "p" and "q" + "cd".
    EXPECT_EQ((std::vector<std::wstring>{L"abp", L"c0", L"c1", L"qcd", L"tail"}), undotest::Texts(*pEdit));
    ASSERT_EQ(1, pEdit->GetTables().GetTableCount());
    const cliptest::Bytes after = undotest::Archive(*pEdit);
    CString strLabel;
    EXPECT_TRUE(pEdit->CanUndo(&strLabel));

    ASSERT_TRUE(pEdit->Undo());
    EXPECT_EQ(before, undotest::Archive(*pEdit));
    // Nothing is left to undo, so text and table went in as one step.
    EXPECT_FALSE(pEdit->CanUndo(nullptr));
    ASSERT_TRUE(pEdit->Redo());
    EXPECT_EQ(after, undotest::Archive(*pEdit));

    pEdit->SetCaretPosition({4, 2}, {4, 2});
    // Three lines with two kinds of break must also form one step, since a single Undo has to lead
    // back to the bytes after the paste.
    pEdit->InsertText(L"1\r\n2\n3", true, false);
    EXPECT_EQ((std::vector<std::wstring>{L"abp", L"c0", L"c1", L"qcd", L"ta1", L"2", L"3il"}), undotest::Texts(*pEdit));
    ASSERT_TRUE(pEdit->Undo());
    EXPECT_EQ(after, undotest::Archive(*pEdit));
}

TEST_F(FxEditPasteTest, PastedAlarmsTakeFreeNumbersAndTellTheOwner)
{
    CRichTextDocument note = undotest::PlainDocument({L"x"});
    CRichTextAttachment alarm(AttachmentTypeAlarm);
    alarm.GetAlarm()->m_nNumber = 2;
    note.GetLine(0)->InsertAttachment(0, alarm);
    CFxEdit* pEdit = MakeEditor(FxEditModeRich);
    ASSERT_TRUE(pEdit->LoadDocument(note, 0, 0, 2, 0, 2, nullptr));
    // Clears what loading has posted, so that the count below covers the insertion alone.
    m_host.TakePosted(UWM_EDITOR_STRUCTURE);

    CRichTextDocument fragment = undotest::PlainDocument({L"a", L"b"});
    fragment.GetLine(0)->InsertAttachment(0, alarm);
    fragment.GetLine(1)->InsertAttachment(0, alarm);
    // All three alarms carry the number 2. The one in the note keeps it, and the pasted ones take
    // 3 and 4 in paragraph order.
    EXPECT_TRUE(pEdit->InsertFragment(fragment));
    CIntArray numbers;
    pEdit->CollectAlarmNumbers(numbers);
    ASSERT_EQ(3, numbers.GetSize());
    EXPECT_EQ(2, numbers[0]);
    EXPECT_EQ(3, numbers[1]);
    EXPECT_EQ(4, numbers[2]);
    // One message for the whole insertion, although it brought two alarms; the undo below posts
    // one again.
    EXPECT_EQ(1, m_host.TakePosted(UWM_EDITOR_STRUCTURE));
    // The fragment itself keeps its numbers.
    EXPECT_EQ(2, fragment.GetLine(1)->GetAttachment(0)->GetAlarm()->m_nNumber);
    ASSERT_TRUE(pEdit->Undo());
    EXPECT_EQ(1, m_host.TakePosted(UWM_EDITOR_STRUCTURE));
}

TEST_F(FxEditPasteTest, ThePendingFormatGoesToTheInsertedCharactersOnly)
{
    CFxEdit* pEdit = Editor(FxEditModeRich, {L"abcd"}, {0, 2});
    ASSERT_NE(nullptr, pEdit);
    LOGFONTW bold = doctest::KnownFont();
    bold.lfWeight = FW_BOLD;
    pEdit->SetPendingFormat(&bold, nullptr, nullptr);
    pEdit->InsertText(L"xy", true, false);
    const CEditorParagraph& paragraph = pEdit->GetParagraph(0);
    ASSERT_EQ(CString(L"abxycd"), paragraph.GetText());
    // Goes through all six characters, so a format spilling over to the b before or the c after
    // the inserted text would be noticed.
    for (int i = 0; i < paragraph.GetLength(); ++i)
    {
        EXPECT_EQ(i == 2 || i == 3, paragraph.GetFontAt(i)->lfWeight == FW_BOLD) << i;
    }
}
