/*
 * Drives the editor's commands for attachments, pictures and hyperlinks, and checks which names
 * count as programs. The editor tests load a small note, place the caret, run one command and then
 * compare the text, the message boxes, the files on disk and what the test host recorded. Opening
 * an attachment goes from a temporary copy to a watch entry in the host and on to the shell. The
 * file dialog seam and the shell layer are global, so whoever sets one has to clear it again.
 */
#include "FxEditObjectsTestSupport.h"

#include "Shared/core/ChunkedBuffer.h"
#include "Shared/core/ShellLayer.h"
#include "Shared/editor/controller/ExecutableFiles.h"
#include "Shared/core/FileUtils.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/images/DibImage.h"
#include "Shared/framework/CFileDialog.h"
#include "tests/core/AppendingFileType.h"
#include "tests/core/FileText.h"
#include "tests/framework/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Polls the size without opening the file: an open without write sharing
// would make the program's own open for appending fail.
bool WaitForSize(const CString& strPath, ULONGLONG nSize)
{
    // Up to 200 tries with 100 ms between them give the started program about 20 seconds before
    // the wait is given up.
    for (int i = 0; i < 200; ++i)
    {
        // A failed query, for instance while the file does not exist yet, counts as not ready. The
        // high half of the size is widened before the shift because shifting a 32-bit value by 32
        // bits is undefined.
        WIN32_FILE_ATTRIBUTE_DATA data = {};
        if (::GetFileAttributesExW(strPath, GetFileExInfoStandard, &data) &&
            ((static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow) >= nSize)
        {
            return true;
        }
        ::Sleep(100);
    }
    return false;
}

// Records what the launcher opens instead of starting programs.
class CShellOpenRecorder : public CShellLayer
{
public:
    // The recorder is the active shell layer for as long as it lives. Its destructor sets the
    // layer to null whatever was active before, so two recorders must not overlap.
    CShellOpenRecorder() { SetShellLayer(this); }
    ~CShellOpenRecorder() override { SetShellLayer(nullptr); }
    bool ShellExecuteEx(SHELLEXECUTEINFOW& info) override
    {
        // A std::wstring cannot be built from a null pointer, so a missing file name is stored as
        // an empty text.
        m_files.push_back(info.lpFile != nullptr ? info.lpFile : L"");
        // Windows reports a successful launch with a value above 32 here, so 42 makes the caller
        // believe that the program started.
        info.hInstApp = reinterpret_cast<HINSTANCE>(42);
        return true;
    }
    INT_PTR ShellExecute(HWND, LPCWSTR, LPCWSTR pszFile, int) override
    {
        m_files.push_back(pszFile != nullptr ? pszFile : L"");
        return 42;
    }
    std::vector<std::wstring> m_files;
};

// "see " + the attachment + " end".
CRichTextDocument NoteWithAttachment(LPCWSTR pszName, const char* pszContent)
{
    // The plain text has two blanks in a row, at 3 and 4, and the attachment goes between them. It
    // takes up one character, so the caret at 4 stands right before it and the range 4 to 5
    // selects it.
    CRichTextDocument document;
    CRichTextLine line;
    line.SetPlainText(L"see  end", 8);
    CRichTextAttachment object(AttachmentTypeFile);
    object.SetFileData(MakeContent(pszContent), pszName);
    object.SetPosition(4);
    line.InsertAttachment(4, object);
    document.InsertLine(line);
    return document;
}
} // namespace

TEST_F(FxEditObjectsTest, OpenedAttachmentIsWrittenWatchedAndOpenedInItsProgram)
{
    // This has to exist before the attachment is opened, since the launch looks up the program for
    // the extension.
    AppendingFileType fileType;
    CFxEdit* pEdit = MakeEditor(FxEditModeRich);
    ASSERT_TRUE(pEdit->LoadDocument(NoteWithAttachment(L"to do?.qmtest", "abc\r\n"), 0, 0, 4, 0, 4, nullptr));
    CRecordId id;
    id.FromString(L"000000010000000200000003000000A4");
    pEdit->SetItemIdentity(L"C:\\data\\notes.ddb", id);
    // The flag should come back as the second member of the host's temporary file entries, checked
    // below.
    pEdit->SetWipeTemporaryFiles(true);

    // Not with a selection, nor with the caret before other text.
    pEdit->SetCaretPosition({0, 4}, {0, 5});
    pEdit->OpenAttachment();
    pEdit->SetCaretPosition({0, 3}, {0, 3});
    pEdit->OpenAttachment();
    EXPECT_TRUE(Host().m_watched.empty());

    pEdit->SetCaretPosition({0, 4}, {0, 4});
    pEdit->OpenAttachment();
    // The second open finds the first copy's name taken, which forces the numbered name.
    pEdit->OpenAttachment();
    ASSERT_EQ(2u, Host().m_watched.size());
    ASSERT_EQ(2u, Host().m_tempFiles.size());
    const CExternalFileInfo& info = Host().m_watched[0];
    // A question mark is not allowed in a Windows file name, so the copy gets an underscore. The
    // watch entry's m_strFileName still holds the attachment's own name.
    EXPECT_EQ(GetTempFolder() + L"to do_.qmtest", info.m_strFilePath);
    EXPECT_EQ(GetTempFolder() + L"to do_[1].qmtest", Host().m_watched[1].m_strFilePath);
    EXPECT_EQ(info.m_strFilePath, Host().m_tempFiles[0].first);
    EXPECT_TRUE(Host().m_tempFiles[0].second);
    EXPECT_EQ(CString(L"to do?.qmtest"), info.m_strFileName);
    EXPECT_EQ(CString(L"C:\\data\\notes.ddb"), info.m_strDataFilePath);
    EXPECT_EQ(CString(L"000000010000000200000003000000A4"), info.m_strNoteId);
    EXPECT_EQ(0, info.m_nParagraph);
    EXPECT_EQ(4, info.m_nPosition);
    // Size and digest describe the content as it was written, 3 letters plus CR and LF, not the
    // file after the program has appended to it.
    EXPECT_EQ(5u, info.m_nContentSize);
    CChunkedBuffer content;
    content.AppendBlock("abc\r\n", 5);
    EXPECT_EQ(content.GetMd5Hex(), info.m_strDigest);
    EXPECT_EQ(Host().m_watchedTimes[0], info.m_dtModified);

    // The registered program ran on each copy; waiting for both also lets them be deleted.
    if (fileType.IsRegistered())
    {
        // Where the file type could not be registered, no program runs and the content checks are
        // skipped.
        for (const auto& watched : Host().m_watched)
        {
            // The 5 original bytes plus the appended x, CR and LF make 8.
            EXPECT_TRUE(WaitForSize(watched.m_strFilePath, 8)) << CStringA(watched.m_strFilePath).GetString();
            std::string text;
            // The size can be right while the program still holds the file open, so reading is
            // retried up to 50 times. The pass that succeeds does not sleep.
            for (int i = 0; i < 50 && text != "abc\r\nx\r\n"; ++i)
            {
                text = ReadFileText(watched.m_strFilePath);
                ::Sleep(text == "abc\r\nx\r\n" ? 0 : 100);
            }
            EXPECT_EQ("abc\r\nx\r\n", text);
        }
    }
    EXPECT_TRUE(m_boxes.empty());
    for (const auto& watched : Host().m_watched)
    {
        ::DeleteFileW(watched.m_strFilePath);
    }
}

TEST_F(FxEditObjectsTest, AttachmentWithoutProgramShowsTheLaunchError)
{
    CFxEdit* pEdit = MakeEditor(FxEditModeRich);
    ASSERT_TRUE(pEdit->LoadDocument(NoteWithAttachment(L"data.qmnoprogram", "1"), 0, 0, 4, 0, 4, nullptr));
    pEdit->OpenAttachment();
    // A failed launch does not take back the watch entry.
    ASSERT_EQ(1u, Host().m_watched.size());
    const CString strPath = Host().m_watched[0].m_strFilePath;
    ASSERT_EQ(1u, m_boxes.size());
    EXPECT_EQ(CString(L"Cannot launch ") + strPath +
                  L" file. It appears that system has no application associated to this file extension.",
              m_boxes[0].first);
    EXPECT_EQ(static_cast<UINT>(MB_ICONERROR), m_boxes[0].second);
    // The copy stays registered for later deletion.
    EXPECT_TRUE(FileExists(strPath));
    ::DeleteFileW(strPath);
}

TEST_F(FxEditObjectsTest, SaveAsWritesTheAttachmentUnderTheChosenName)
{
    TempFolder folder;
    CChunkedBuffer old;
    // The old file has 14 bytes and the attachment 4, so an overwrite that did not truncate would
    // leave a visible tail.
    old.AppendBlock("old and longer", 14);
    ASSERT_TRUE(old.SaveToFile(folder.File(L"copy.pdf")));
    CString strDefaultName;
    CString strDefaultExt;
    // The lambda stands in for the dialog and writes to local variables by reference, so it must
    // be removed before they go out of scope.
    CFileDialog::SetSeam([&](const OPENFILENAMEW& ofn, BOOL bOpen) {
        EXPECT_FALSE(bOpen);
        strDefaultName = ofn.lpstrFile;
        strDefaultExt = ofn.lpstrDefExt != nullptr ? ofn.lpstrDefExt : L"";
        FileDialogAnswer answer;
        answer.bOk = TRUE;
        answer.strFolder = folder.Path();
        answer.names.push_back(L"copy.pdf");
        return answer;
    });
    CFxEdit* pEdit = MakeEditor(FxEditModeRich);
    ASSERT_TRUE(pEdit->LoadDocument(NoteWithAttachment(L"re?port.v2.pdf", "%PDF"), 0, 0, 4, 0, 4, nullptr));
    pEdit->SaveObjectAs();
    CFileDialog::SetSeam(nullptr);
    // The suggestion replaces the question mark and the inner point but keeps the last point, so
    // the extension stays pdf.
    EXPECT_STREQ(L"re_port_v2.pdf", strDefaultName.GetString());
    EXPECT_EQ(CString(L"pdf"), strDefaultExt);
    EXPECT_EQ("%PDF", ReadFileText(folder.File(L"copy.pdf")));
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(FxEditObjectsTest, RestoreImageSizeBringsBackThePicturesPixels)
{
    CFxEdit* pEdit = MakeLoadedEditor({L"ab"}, {0, 1});
    auto* pImage = new CDibImage();
    ASSERT_TRUE(pImage->Create(40, 30, 24));
    ASSERT_TRUE(pEdit->InsertImage(pImage));
    SIZE size = {};
    // This changes the attachment directly and not through an editor command. The picture keeps
    // its 40 by 30 pixels, and the undo at the end has just the restore to take back, which leads
    // to 10x12 again.
    pEdit->GetParagraph(0).GetAttachmentAt(1)->SetDisplaySize(size, 10, 12);
    ASSERT_EQ(std::vector<std::wstring>({L"a[image 10x12]b"}), Describe(*pEdit));

    pEdit->SetReadOnly(true);
    // The caret is on the picture here, so the read-only state alone must stop the command.
    pEdit->SetCaretPosition({0, 1}, {0, 1});
    pEdit->RestoreImageSize();
    EXPECT_EQ(std::vector<std::wstring>({L"a[image 10x12]b"}), Describe(*pEdit));

    pEdit->SetReadOnly(false);
    pEdit->SetCaretPosition({0, 0}, {0, 0}); // the anchor is not on the picture
    pEdit->RestoreImageSize();
    EXPECT_EQ(std::vector<std::wstring>({L"a[image 10x12]b"}), Describe(*pEdit));

    pEdit->SetCaretPosition({0, 1}, {0, 2});
    pEdit->RestoreImageSize();
    EXPECT_EQ(std::vector<std::wstring>({L"a[image 40x30]b"}), Describe(*pEdit));
    CString strLabel;
    EXPECT_TRUE(pEdit->CanUndo(&strLabel));
    EXPECT_GE(strLabel.Find(L"EDITCTL_UNDO_FONT_FORMATTING"), 0);
    ASSERT_TRUE(pEdit->Undo());
    EXPECT_EQ(std::vector<std::wstring>({L"a[image 10x12]b"}), Describe(*pEdit));
}

TEST_F(FxEditObjectsTest, LinkDialogEditsTheLinkOrTheSelectedText)
{
    const CString strOld = L"http://a.example/";
    // The new fields are what the dialog answers, the shown fields what the editor passed to it.
    // The link range counts characters from 0 and includes both ends.
    struct
    {
        const char* name;
        std::vector<std::wstring> texts;
        EditPosition anchor;
        EditPosition caret;
        LPCWSTR newAddress;
        LPCWSTR newText;
        LPCWSTR shownAddress;
        LPCWSTR shownText;
        LPCWSTR textAfter;
        int linkFirst;
        int linkLast;
        LPCWSTR label;
    } const cases[] = {
        {"caret in a link, new address", {L"see link here"}, {0, 5}, {0, 5}, L"http://b.example/", L"link", strOld,
         L"link", L"see link here", 4, 7, L"EDITCTL_UNDO_FONT_FORMATTING"},
        {"one character, new text", {L"see link here"}, {0, 1}, {0, 2}, L"http://c.example/", L"XYZ", L"", L"e",
         L"sXYZe link here", 1, 3, L"EDITCTL_UNDO_TYPING"},
        {"into the next paragraph", {L"see link here", L"next"}, {0, 9}, {1, 2}, L"http://d.example/", L"", L"",
         L"here", L"see link http://d.example/", 9, 25, L"EDITCTL_UNDO_TYPING"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CFxEdit* pEdit = MakeLoadedEditor(c.texts, {0, 0});
        // Characters 4 to 7 are the word link. The second and third cases select text outside it,
        // so the dialog must start with an empty address.
        pEdit->GetParagraph(0).SetLink(4, 7, &strOld);
        pEdit->SetCaretPosition(c.anchor, c.caret);
        // The answers have to be in place before EditHyperlink, which asks the host during the
        // call.
        Host().m_strNewAddress = c.newAddress;
        Host().m_strNewText = c.newText;
        pEdit->EditHyperlink();
        EXPECT_EQ(CString(c.shownAddress), Host().m_strShownAddress);
        EXPECT_EQ(CString(c.shownText), Host().m_strShownText);
        const CRichTextLine& line = pEdit->GetParagraph(0);
        // An empty new text falls back to the address. In the third case its 17 characters replace
        // "here" from 9 on, so the link ends at 25, and nothing from the next paragraph is drawn
        // in although the selection reaches into it.
        EXPECT_EQ(CString(c.textAfter), line.GetText());
        CString strVisible;
        int nFirst = -1;
        int nLast = -1;
        EXPECT_EQ(CString(c.newAddress), line.GetLinkAt(c.linkFirst, &strVisible, &nFirst, &nLast));
        EXPECT_EQ(c.linkFirst, nFirst);
        EXPECT_EQ(c.linkLast, nLast);
        CString strLabel;
        EXPECT_TRUE(pEdit->CanUndo(&strLabel));
        EXPECT_GE(strLabel.Find(c.label), 0) << strLabel.GetString();
        // A single undo must bring back the old text, even where the command changed both text and
        // link.
        ASSERT_TRUE(pEdit->Undo());
        EXPECT_EQ(c.texts, Describe(*pEdit));
        if (c.texts.size() > 1)
        {
            EXPECT_EQ(CString(L"next"), pEdit->GetParagraph(1).GetText());
        }
    }

    // The same address and text again change nothing.
    CFxEdit* pEdit = MakeLoadedEditor({L"see link here"}, {0, 5});
    // Setting the link on the paragraph adds no undo step, so the checks below depend on
    // EditHyperlink alone.
    pEdit->GetParagraph(0).SetLink(4, 7, &strOld);
    Host().m_strNewAddress = strOld;
    Host().m_strNewText = L"link";
    pEdit->EditHyperlink();
    EXPECT_FALSE(pEdit->CanUndo(nullptr));
    EXPECT_EQ(0, pEdit->IsModified());
}

TEST(ExecutableFiles, ProgramsScriptsAndLinksToThemAreKnown)
{
    // The last extension decides, in upper or lower case. Trailing points and blanks are ignored
    // because Windows drops them from a name, so "evil.exe." would still start evil.exe.
    const wchar_t* const asked[] = {L"setup.exe", L"RUN.BAT", L"x.cmd", L"x.com", L"x.js", L"x.jse", L"x.vbs",
                                    L"x.vbe", L"x.wsf", L"x.wsh", L"x.ps1", L"short.lnk", L"x.hta", L"x.msi",
                                    L"x.msp", L"x.scr", L"x.pif", L"x.cpl", L"x.jar", L"keys.reg", L"evil.exe.",
                                    L"evil.exe  ", L"report.pdf.exe"};
    // An extension needs a point before it and must come last, so neither the bare name exe nor
    // setup.exe.txt counts.
    const wchar_t* const opened[] = {L"report.pdf", L"notes.txt", L"photo.JPG", L"exe", L"setup.exe.txt", L"readme",
                                     L".exe.doc", L"archive.zip"};
    for (const wchar_t* pszName : asked)
    {
        EXPECT_TRUE(IsExecutableFileName(pszName)) << pszName;
    }
    for (const wchar_t* pszName : opened)
    {
        EXPECT_FALSE(IsExecutableFileName(pszName)) << pszName;
    }
    // Each link is paired with the expected file name, where an empty one means that no program
    // was found. Local links are unquoted, percent-decoded and cut at the query, so run%2Evbs
    // gives run.vbs. Web and mail links give nothing, even when they end in .exe.
    const wchar_t* const links[][2] = {
        {L"file://C:/x/run.exe", L"run.exe"},
        {L"file:///C:/x/run%2Evbs", L"run.vbs"},
        {L"C:\\tools\\setup.msi", L"setup.msi"},
        {L"\\\\server\\share\\run.bat", L"run.bat"},
        {L"\"C:\\a b\\go.cmd\"", L"go.cmd"},
        {L"file://C:/x/tool.exe?x=1", L"tool.exe"},
        {L"C:\\docs\\report.pdf", L""},
        {L"https://example.org/setup.exe", L""},
        {L"http://example.org/run.bat", L""},
        {L"mailto:someone@example.org?subject=a.exe", L""},
        {L"www.example.org", L""},
    };
    for (const auto& link : links)
    {
        EXPECT_EQ(CString(link[1]), GetExecutableLinkFileName(link[0])) << link[0];
    }
}

// A double click on a program or script asks first, naming the file, with
// No as the default; No writes and opens nothing, Yes opens the copy. Other
// files open without a question.
TEST_F(FxEditObjectsTest, ProgramAttachmentsAskBeforeTheyOpen)
{
    struct Case
    {
        const wchar_t* name;
        bool asked;
    };
    const Case cases[] = {{L"setup.exe", true}, {L"tool.JS", true},     {L"run.bat", true},
                          {L"x.ps1", true},     {L"link.lnk", true},    {L"evil.vbs.", true},
                          {L"notes.qmtest", false}, {L"report.pdf", false}, {L"exe", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << CStringA(c.name).GetString());
        for (int nAnswer : {IDNO, IDYES})
        {
            // Without a question the answer has no effect, so these names run once, with the Yes
            // pass.
            if (!c.asked && nAnswer == IDNO)
            {
                continue;
            }
            // Each pass gets its own recorder with an empty list, while the boxes and the host's
            // lists outlive the pass and must be cleared by hand.
            CShellOpenRecorder shell;
            m_boxes.clear();
            Host().m_watched.clear();
            Host().m_tempFiles.clear();
            s_nBoxAnswer = nAnswer;
            CFxEdit* pEdit = MakeEditor(FxEditModeRich);
            ASSERT_TRUE(pEdit->LoadDocument(NoteWithAttachment(c.name, "MZ"), 0, 0, 4, 0, 4, nullptr));
            pEdit->SetCaretPosition({0, 4}, {0, 4});
            pEdit->OpenAttachment();
            if (c.asked)
            {
                ASSERT_EQ(1u, m_boxes.size());
                CString strName(c.name);
                EXPECT_NE(-1, m_boxes[0].first.Find(strName)) << CStringA(m_boxes[0].first).GetString();
                // In a Yes/No box the second button is No, so pressing Enter by habit does not
                // start the program.
                EXPECT_EQ(static_cast<UINT>(MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2), m_boxes[0].second);
            }
            else
            {
                EXPECT_TRUE(m_boxes.empty());
            }
            // After No there is no copy on disk, so the pass can skip the deletion at the end.
            if (nAnswer == IDNO)
            {
                EXPECT_TRUE(shell.m_files.empty());
                EXPECT_TRUE(Host().m_watched.empty());
                EXPECT_TRUE(Host().m_tempFiles.empty());
                continue;
            }
            ASSERT_EQ(1u, Host().m_watched.size());
            ASSERT_FALSE(shell.m_files.empty());
            // The shell must be given the path of the temporary copy and not the attachment's bare
            // name.
            EXPECT_EQ(std::wstring(Host().m_watched[0].m_strFilePath.GetString()), shell.m_files[0]);
            ::DeleteFileW(Host().m_watched[0].m_strFilePath);
        }
    }
}
