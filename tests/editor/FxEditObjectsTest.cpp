/*
 * Runs the editor's insert commands on a small loaded document and compares the result as readable
 * text such as "[image 100x20]", or as stored bytes where undo must bring back the exact old
 * state. Tests that need an editor load one with MakeLoadedEditor, act on it by a method call or a
 * WM_COMMAND message, and read it back with Describe. The fixture's host answers and counts the
 * alarm, link and table dialogs, while message boxes are collected in m_boxes. File dialogs are
 * redirected through CFileDialog::SetSeam, a static setting, so a test that sets it must reset it
 * to nullptr before its captured locals go out of scope.
 */
#include "FxEditObjectsTestSupport.h"

#include "Shared/controls/MsgBoxes.h"
#include "Shared/core/ChunkedBuffer.h"
#include "Shared/core/FileUtils.h"
#include "Shared/core/FormatUtils.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/document/TableStructure.h"
#include "Shared/images/DibImage.h"
#include "Shared/framework/CFileDialog.h"
#include "Shared/tree/AlarmInfo.h"
#include "tests/framework/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// The picture is made with new because InsertImage takes over the pointer. No test here deletes it
// afterwards, not even where the insert returns false.
CDibImage* MakeImage(int nWidth, int nHeight)
{
    auto* pImage = new CDibImage();
    pImage->Create(nWidth, nHeight, 24);
    return pImage;
}

// An empty string skips the append but still saves, which gives a file of zero bytes. The ASSERT
// leaves only this helper: a failed write is recorded, but the calling test runs on.
void WriteBytes(const CString& strPath, const std::string& bytes)
{
    CChunkedBuffer data;
    if (!bytes.empty())
    {
        data.AppendBlock(bytes.data(), static_cast<UINT32>(bytes.size()));
    }
    ASSERT_TRUE(data.SaveToFile(strPath));
}
} // namespace

TEST_F(FxEditObjectsTest, InsertCommandsGiveTheExpectedStore)
{
    struct Case
    {
        const char* name;
        EditPosition caret;
        std::function<void(CFxEdit&)> command;
        std::vector<std::wstring> expected;
        EditPosition caretAfter;
        int tableFirstLine; // -1: no table
    };
    // The loaded text is "abcd" and one empty paragraph. An object takes one character position,
    // so a check box put in at 2 leaves the caret at 3. A 3 x 3 table brings nine cell paragraphs:
    // from inside "abcd" it starts below and is followed by two empty ones, 1 + 9 + 2 = 12, while
    // from the empty paragraph it starts in place, 1 + 9 + 1 = 11.
    const std::vector<Case> cases = {
        {"check box", {0, 2}, [](CFxEdit& e) { e.InsertCheckBox(); }, {L"ab[check 0]cd", L""}, {0, 3}, -1},
        {"attachment", {0, 4},
         [](CFxEdit& e) { e.InsertAttachmentData(L"n.txt", MakeContent("xyz")); },
         {L"abcd[file n.txt 3]", L""}, {0, 5}, -1},
        {"image", {1, 0}, [](CFxEdit& e) { e.InsertImage(MakeImage(100, 20)); }, {L"abcd", L"[image 100x20]"}, {1, 1}, -1},
        {"alarm", {0, 0}, [](CFxEdit& e) { e.InsertAlarm(); }, {L"[alarm 2]abcd", L""}, {0, 1}, -1},
        {"table below text", {0, 1}, [](CFxEdit& e) { e.InsertTable(); },
         {L"abcd", L"", L"", L"", L"", L"", L"", L"", L"", L"", L"", L""}, {1, 0}, 1},
        {"table in empty paragraph", {1, 0}, [](CFxEdit& e) { e.InsertTable(); },
         {L"abcd", L"", L"", L"", L"", L"", L"", L"", L"", L"", L""}, {1, 0}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CFxEdit* pEdit = MakeLoadedEditor({L"abcd", L""}, c.caret);
        ASSERT_NE(nullptr, pEdit);
        const doctest::Bytes before = StoreOf(*pEdit);
        c.command(*pEdit);
        EXPECT_EQ(c.expected, Describe(*pEdit));
        EXPECT_EQ(c.caretAfter.paragraph, pEdit->GetCaret().paragraph);
        // Anchor and caret must coincide, so the insert leaves nothing selected.
        EXPECT_EQ(pEdit->GetAnchor(), pEdit->GetCaret());
        EXPECT_EQ(1, pEdit->IsModified());
        CTableManager& tables = pEdit->GetTables();
        EXPECT_EQ(c.tableFirstLine >= 0 ? 1 : 0, tables.GetTableCount());
        // The count is tested again because the EXPECT above does not stop the test, and
        // GetTable(0) needs a table to be there.
        if (c.tableFirstLine >= 0 && tables.GetTableCount() == 1)
        {
            EXPECT_EQ(c.tableFirstLine, tables.GetTable(0)->GetFirstLine());
            EXPECT_EQ(9, tables.GetTable(0)->GetLineCount()); // the dialog's 3 x 3
        }
        CString strLabel;
        EXPECT_TRUE(pEdit->CanUndo(&strLabel));
        EXPECT_GE(strLabel.Find(L"EDITCTL_UNDO_TXT_INSERT"), 0);

        // One step: undo gives the stored bytes before, redo the text after.
        const std::vector<std::wstring> after = Describe(*pEdit);
        ASSERT_TRUE(pEdit->Undo());
        EXPECT_EQ(before, StoreOf(*pEdit));
        EXPECT_FALSE(pEdit->CanUndo(nullptr));
        ASSERT_TRUE(pEdit->Redo());
        EXPECT_EQ(after, Describe(*pEdit));
        // Describe shows cells as plain empty paragraphs, so a redo that lost the table itself
        // would still pass the text comparison. The count catches that.
        EXPECT_EQ(c.tableFirstLine >= 0 ? 1 : 0, pEdit->GetTables().GetTableCount());
    }
}

// The selection covers "bcd", the paragraph break and "e". What remains is "a", the object and "f"
// in a single paragraph, with the caret behind the object at 2.
TEST_F(FxEditObjectsTest, ObjectReplacesTheSelection)
{
    CFxEdit* pEdit = MakeLoadedEditor({L"abcd", L"ef"}, {0, 0});
    const doctest::Bytes before = StoreOf(*pEdit);
    pEdit->SetCaretPosition({0, 1}, {1, 1});
    pEdit->InsertCheckBox();
    EXPECT_EQ(std::vector<std::wstring>({L"a[check 0]f"}), Describe(*pEdit));
    EXPECT_EQ(EditPosition(0, 2), pEdit->GetCaret());
    // How many steps the replacement takes is left open. Only the end matters: once nothing is
    // left to undo, the stored bytes must match those from before.
    while (pEdit->CanUndo(nullptr))
    {
        ASSERT_TRUE(pEdit->Undo());
    }
    EXPECT_EQ(before, StoreOf(*pEdit));
}

TEST_F(FxEditObjectsTest, AlarmsAreNumberedFromTwoAndAnnounced)
{
    CFxEdit* pEdit = MakeLoadedEditor({L"x"}, {0, 1});
    ASSERT_NE(nullptr, pEdit);
    // Takes away notices left over from creating and loading the editor, so the 2 expected below
    // stands for the two alarms alone. m_host collects these posted messages, while Host() is a
    // different object that answers the dialogs.
    m_host.TakePosted(UWM_EDITOR_STRUCTURE);
    pEdit->InsertAlarm();
    pEdit->InsertAlarm();
    EXPECT_EQ(std::vector<std::wstring>({L"x[alarm 2][alarm 3]"}), Describe(*pEdit));
    EXPECT_EQ(2, m_host.TakePosted(UWM_EDITOR_STRUCTURE));

    // A cancelled dialog inserts nothing.
    Host().m_nAnswer = IDCANCEL;
    pEdit->InsertAlarm();
    pEdit->InsertTable();
    EXPECT_EQ(std::vector<std::wstring>({L"x[alarm 2][alarm 3]"}), Describe(*pEdit));
    EXPECT_EQ(0, pEdit->GetTables().GetTableCount());
}

TEST_F(FxEditObjectsTest, RestrictedEditorsRefuseTheCommands)
{
    enum Restriction
    {
        ReadOnly,
        Locked,
        PlainField
    };
    // Each command is run under each of the three restrictions on a newly loaded "abcd". The last
    // two entries go through WM_COMMAND because the file dialog belongs to the command, and the
    // refusal has to come before that dialog opens.
    const std::vector<std::pair<const char*, std::function<void(CFxEdit&)>>> commands = {
        {"check box", [](CFxEdit& e) { e.InsertCheckBox(); }},
        {"alarm", [](CFxEdit& e) { e.InsertAlarm(); }},
        {"table", [](CFxEdit& e) { e.InsertTable(); }},
        {"link", [](CFxEdit& e) { e.EditHyperlink(); }},
        {"file link", [](CFxEdit& e) { e.InsertFileLink(L"C:\\a.txt"); }},
        {"attachment dialog", [](CFxEdit& e) { e.SendMessage(WM_COMMAND, 2203, 0); }},
        {"image dialog", [](CFxEdit& e) { e.SendMessage(WM_COMMAND, 2205, 0); }},
    };
    int nDialogs = 0;
    // Counts the file dialogs and gives back a default answer, so no real dialog can block the run
    // if a command is wrongly let through. The counter is captured by reference and must outlive
    // the seam.
    CFileDialog::SetSeam([&nDialogs](const OPENFILENAMEW&, BOOL) {
        ++nDialogs;
        return FileDialogAnswer();
    });
    for (Restriction restriction : {ReadOnly, Locked, PlainField})
    {
        for (const auto& [name, command] : commands)
        {
            SCOPED_TRACE(name);
            CFxEdit* pEdit = MakeLoadedEditor({L"abcd"}, {0, 2}, restriction == PlainField ? FxEditModePlain
                                                                                             : FxEditModeRich);
            ASSERT_NE(nullptr, pEdit);
            if (restriction == ReadOnly)
            {
                pEdit->SetReadOnly(true);
            }
            else if (restriction == Locked)
            {
                pEdit->Lock();
            }
            command(*pEdit);
            EXPECT_EQ(std::vector<std::wstring>({L"abcd"}), Describe(*pEdit));
            EXPECT_EQ(0, pEdit->GetTables().GetTableCount());
        }
    }
    CFileDialog::SetSeam(nullptr);
    EXPECT_EQ(0, nDialogs);
    // The host counts alarm, link and table dialogs, so zero shows that the commands were refused
    // before the user was asked anything, not merely that their result was dropped.
    EXPECT_EQ(0, Host().m_nDialogs);

    // The two inserts that take over their argument test only the mode.
    CFxEdit* pField = MakeLoadedEditor({L"ab"}, {0, 1}, FxEditModePlain);
    EXPECT_FALSE(pField->InsertImage(MakeImage(4, 4)));
    EXPECT_FALSE(pField->InsertAttachmentData(L"a", MakeContent("a")));
    CFxEdit* pReadOnly = MakeLoadedEditor({L"ab"}, {0, 1});
    pReadOnly->SetReadOnly(true);
    // Read-only does not stop this insert, so a caller that has to respect that state must test it
    // beforehand.
    EXPECT_TRUE(pReadOnly->InsertImage(MakeImage(4, 4)));
}

TEST_F(FxEditObjectsTest, SmallPicturesGrowWithTheInterfaceScale)
{
    const int nScale = CSkin::GetSkin()->GetScale();
    // The limit is a width of 30 times the scale, and the height plays no part in the choice. At
    // scale 2 a picture 59 x 4 is shown as 118 x 8, but one 60 x 4 keeps its size. At scale 1 both
    // branches give the same result.
    struct
    {
        int width;
        int height;
        int scale;
    } const cases[] = {
        {16, 16, nScale},
        {30 * nScale - 1, 4, nScale},
        {30 * nScale, 4, 1},
        {100, 20, 1},
    };
    for (const auto& c : cases)
    {
        CFxEdit* pEdit = MakeLoadedEditor({L""}, {0, 0});
        ASSERT_TRUE(pEdit->InsertImage(MakeImage(c.width, c.height)));
        CRichTextAttachment* pObject = pEdit->GetParagraph(0).GetAttachmentAt(0);
        ASSERT_NE(nullptr, pObject);
        EXPECT_EQ(c.width * c.scale, pObject->GetWidth()) << c.width << "x" << c.height;
        EXPECT_EQ(c.height * c.scale, pObject->GetHeight());
    }
}

TEST_F(FxEditObjectsTest, AttachmentFilesAreReadWholeOrRefused)
{
    TempFolder folder;
    WriteBytes(folder.File(L"empty.bin"), "");
    WriteBytes(folder.File(L"notes.txt"), std::string(20000, 'q'));
    CFxEdit* pEdit = MakeLoadedEditor({L""}, {0, 0});
    // An empty file is a valid attachment and is kept with size 0. It must not be mistaken for a
    // failed read.
    ASSERT_TRUE(pEdit->ImportAttachmentFile(folder.File(L"empty.bin")));
    ASSERT_TRUE(pEdit->ImportAttachmentFile(folder.File(L"notes.txt")));
    EXPECT_EQ(std::vector<std::wstring>({L"[file empty.bin 0][file notes.txt 20000]"}), Describe(*pEdit));
    EXPECT_TRUE(m_boxes.empty());

    EXPECT_FALSE(pEdit->ImportAttachmentFile(folder.File(L"missing.txt")));
    // This has to be an ASSERT, since the next lines index m_boxes[0].
    ASSERT_EQ(1u, m_boxes.size());
    EXPECT_EQ(CString(L"ERR_CANNOT_LOAD_FILE"), m_boxes[0].first);
    EXPECT_EQ(static_cast<UINT>(MB_ICONERROR), m_boxes[0].second);

    // 4 GiB (a sparse file) does not fit the stored size: refused before
    // anything is allocated.
    const CString strHuge = folder.File(L"huge.bin");
    HANDLE hFile = ::CreateFileW(strHuge, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, hFile);
    // DeviceIoControl needs this variable because no OVERLAPPED structure is passed. Its own
    // result is not looked at: whether the file could be given its size is decided below.
    DWORD nReturned = 0;
    ::DeviceIoControl(hFile, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &nReturned, nullptr);
    LARGE_INTEGER size;
    // 0x100000000 is 4294967296, one more than the largest value 32 bits can hold.
    size.QuadPart = 0x100000000LL;
    // Setting the size can fail, for instance on a volume without room or sparse files. The check
    // is then left out instead of failing the test.
    const bool bSized = ::SetFilePointerEx(hFile, size, nullptr, FILE_BEGIN) && ::SetEndOfFile(hFile);
    ::CloseHandle(hFile);
    if (bSized)
    {
        EXPECT_FALSE(pEdit->ImportAttachmentFile(strHuge));
        // The first box came from the missing file, so the huge one must add exactly one more.
        EXPECT_EQ(2u, m_boxes.size());
    }
    ::DeleteFileW(strHuge);
    EXPECT_EQ(std::vector<std::wstring>({L"[file empty.bin 0][file notes.txt 20000]"}), Describe(*pEdit));
}

TEST_F(FxEditObjectsTest, PictureFilesLoadByTheirExtension)
{
    TempFolder folder;
    CDibImage image;
    ASSERT_TRUE(image.Create(8, 6, 24));
    // The upper-case extension is deliberate: the file must still be recognised as a PNG.
    ASSERT_TRUE(image.SavePngFile(folder.File(L"pic.PNG")));
    WriteBytes(folder.File(L"pic.tif"), "II*");
    WriteBytes(folder.File(L"bad.gif"), "not a gif");
    CString strChosen;
    // The answer reads strChosen by reference at the moment the dialog would open, so the loop
    // below can pick another file each time without setting the seam again.
    CFileDialog::SetSeam([&strChosen](const OPENFILENAMEW&, BOOL) {
        FileDialogAnswer answer;
        answer.bOk = TRUE;
        answer.names.push_back(strChosen);
        return answer;
    });
    CFxEdit* pEdit = MakeLoadedEditor({L""}, {0, 0});
    for (LPCWSTR pszName : {L"pic.PNG", L"pic.tif", L"bad.gif"})
    {
        strChosen = folder.File(pszName);
        // SendMessage returns only after the command has finished, so the file is chosen and
        // loaded before strChosen changes.
        pEdit->SendMessage(WM_COMMAND, 2205, 0);
    }
    CFileDialog::SetSeam(nullptr);
    EXPECT_EQ(std::vector<std::wstring>({L"[image 8x6]"}), Describe(*pEdit));
    // The PNG gives no box, so index 0 belongs to the .tif and index 1 to the broken .gif. Only
    // the second text is pinned here.
    ASSERT_EQ(2u, m_boxes.size());
    EXPECT_EQ(CString(L"ERR_CANNOT_LOAD_FILE"), m_boxes[1].first);
}

TEST_F(FxEditObjectsTest, CanInsertTableLooksAtBothEndsOfTheSelection)
{
    CFxEdit* pEdit = MakeLoadedEditor({L"a", L"b", L"c"}, {0, 0});
    Host().m_nAnswer = IDOK;
    pEdit->SetCaretPosition({2, 0}, {2, 0});
    pEdit->InsertTable(); // lines 3..11 in the table, 12 empty
    ASSERT_EQ(1, pEdit->GetTables().GetTableCount());
    // A selection end at position 0 of the table's first line still counts as before the table,
    // while one character further is inside. Starting inside is refused even when the other end
    // lies behind the table.
    struct
    {
        EditPosition anchor;
        EditPosition caret;
        bool can;
    } const cases[] = {
        {{0, 0}, {1, 1}, true},
        {{0, 0}, {3, 0}, true},  // ends at the start of the table's first line
        {{0, 0}, {3, 1}, false}, // ends in the table
        {{4, 0}, {12, 0}, false}, // starts in it
        {{12, 0}, {12, 0}, true},
    };
    for (const auto& c : cases)
    {
        pEdit->SetCaretPosition(c.anchor, c.caret);
        EXPECT_EQ(c.can, pEdit->CanInsertTable()) << c.anchor.paragraph << ":" << c.caret.paragraph;
    }
    pEdit->SetCaretPosition({4, 0}, {4, 0});
    // The insert at the start of the test already counted one dialog, so the counter is cleared to
    // show that the refused command opens none.
    Host().m_nDialogs = 0;
    pEdit->InsertTable();
    EXPECT_EQ(0, Host().m_nDialogs);
    EXPECT_EQ(1, pEdit->GetTables().GetTableCount());
}

TEST_F(FxEditObjectsTest, StampsFollowThePreferredForms)
{
    CFxEdit* pEdit = MakeLoadedEditor({L""}, {0, 0});
    const COleDateTime now = COleDateTime::GetCurrentTime();
    EXPECT_EQ(FormatDate(now, true), pEdit->FormatStampDate());
    EXPECT_EQ(FormatTime(now, true), pEdit->FormatStampTime());
}

TEST_F(FxEditObjectsTest, FileLinksAreReadFromEscapedMarkup)
{
    CRichTextDocument document;
    // Address and text are treated differently. In the address the quote becomes %22 and the angle
    // brackets %3C and %3E, while the ampersand stays. The text must come back character for
    // character, so "<b>" does not turn into bold and "&amp;" is not reduced to "&".
    ASSERT_TRUE(CFxEdit::BuildFileLinkDocument(L"file://C:\\a&b\\x\"y<z>.txt", L"<b>x\"y&amp;</b>", document));
    ASSERT_GE(document.GetLineCount(), 1);
    const CRichTextLine* pLine = document.GetLine(0);
    EXPECT_STREQ(L"<b>x\"y&amp;</b>", pLine->GetText().GetString());
    EXPECT_STREQ(L"file://C:\\a&b\\x%22y%3Cz%3E.txt", pLine->GetLinkAt(0).GetString());
}
