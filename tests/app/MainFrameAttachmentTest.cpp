/*
 * Checks how the main window reacts to a record saying that an attachment opened in another
 * program has changed on disk. The fixture builds a data file with one note, writes the changed
 * file, registers its old state as watched and then sends encoded records to the frame. A test
 * judges the outcome by three things: the question asked, the attachment's content in the note,
 * and the state now recorded for the watched file. The question goes to a hook that answers at
 * once and logs the call in static members, which SetUp has to reset.
 */
#include "Shared/controls/MsgBoxes.h"
#include "Shared/core/ChunkedBuffer.h"
#include "Shared/core/ExternalFileInfo.h"
#include "Shared/core/FileUtils.h"
#include "Shared/core/InProcessCopyData.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/document/RichTextLine.h"
#include "app/integration/ExternalFilesMgr.h"
#include "app/mainwnd/MainFrame.h"
#include "app/model/DataCenter.h"
#include "app/model/FolderItem.h"
#include "app/model/NoteItem.h"

#include "tests/framework/TempFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace
{
// The terminating zero is not part of the content: "old" gives 3 bytes, the size the fixture
// records for the unchanged attachment.
CChunkedBuffer* MakeContent(const char* pszText)
{
    auto* pData = new CChunkedBuffer();
    pData->AppendBlock(pszText, static_cast<UINT32>(strlen(pszText)));
    return pData;
}

// A line of text with a file attachment at nPosition.
CRichTextLine AttachmentLine(const CString& strText, int nPosition, LPCWSTR pszName, const char* pszContent)
{
    CRichTextLine line;
    line.SetPlainText(strText, strText.GetLength());
    CRichTextAttachment object(AttachmentTypeFile);
    object.SetFileData(MakeContent(pszContent), pszName);
    object.SetPosition(nPosition);
    line.InsertAttachment(nPosition, object);
    return line;
}

// Reads the document out of the note again on each call, so it shows what the note holds now.
// Failures come back as text in parentheses, which makes a failed comparison say whether the line
// or the attachment was missing.
std::string ContentAt(CNoteItem* pNote, int nLine, int nPosition)
{
    CRichTextDocument document;
    if (!pNote->GetDocument(document) || document.GetLine(nLine) == nullptr)
    {
        return "(no line)";
    }
    CRichTextAttachment* pObject = document.GetLine(nLine)->GetAttachmentAt(nPosition);
    if (pObject == nullptr || pObject->GetFileData() == nullptr)
    {
        return "(no attachment)";
    }
    const CChunkedBuffer* pData = pObject->GetFileData();
    std::string text;
    for (INT_PTR i = 0; i < pData->GetChunkCount(); ++i)
    {
        const CByteBuffer& chunk = pData->GetChunk(i);
        text.append(reinterpret_cast<const char*>(chunk.GetData()), static_cast<size_t>(chunk.GetSize()));
    }
    return text;
}

// The members are static because the hook is a plain function without an object. Whatever one test
// leaves here is seen by the next one until SetUp clears it.
struct AnswerBox
{
    static int Answer(const CString& strText, UINT nStyle, const CString&)
    {
        s_texts.push_back(strText);
        s_styles.push_back(nStyle);
        return s_nAnswer;
    }
    static std::vector<CString> s_texts;
    static std::vector<UINT> s_styles;
    static int s_nAnswer;
};
std::vector<CString> AnswerBox::s_texts;
std::vector<UINT> AnswerBox::s_styles;
int AnswerBox::s_nAnswer = IDYES;

// A data file with one note: "intro", then "see " + report.txt ("old") +
// " and " + copy.txt ("old"), the changed file in the temporary folder and
// the main window that receives the report.
class MainFrameAttachmentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AnswerBox::s_texts.clear();
        AnswerBox::s_styles.clear();
        AnswerBox::s_nAnswer = IDYES;
        SetAppMessageBoxHook(&AnswerBox::Answer);
        ASSERT_TRUE(m_dataCenter.CreateFile(m_folder.File(L"notes.ddb"), nullptr));
        m_pNote = static_cast<CNoteItem*>(
            m_dataCenter.GetRootFolder()->AddChildNote(true, CRecordId(), -1, 0, true));
        ASSERT_NE(nullptr, m_pNote);
        CRichTextDocument document;
        CRichTextLine intro;
        intro.SetPlainText(L"intro", 5);
        document.InsertLine(intro);
        // An attachment takes up one position in the line. The text has 9 characters; with
        // report.txt at 4 it has 10, so " and " covers 5 to 9 and position 10 is the end of the
        // line.
        CRichTextLine line = AttachmentLine(L"see  and ", 4, L"report.txt", "old");
        CRichTextAttachment second(AttachmentTypeFile);
        second.SetFileData(MakeContent("other"), L"copy.txt");
        second.SetPosition(10);
        line.InsertAttachment(10, second);
        document.InsertLine(line);
        ASSERT_TRUE(m_pNote->SetDocument(document, false));

        // The path has to be set before WriteFile, which saves to it.
        m_info.m_strFilePath = m_folder.File(L"report.txt");
        WriteFile("new content");
        // The record describes the content before the change, 3 bytes of "old", while the file on
        // disk already holds the 11 bytes of "new content". That difference is what the window has
        // to deal with.
        CChunkedBuffer old;
        old.AppendBlock("old", 3);
        m_info.m_strFileName = L"report.txt";
        m_info.m_dtModified = 1.0;
        m_info.m_strDataFilePath = m_dataCenter.GetFilePath();
        m_pNote->GetId().ToString(m_info.m_strNoteId);
        m_info.m_nParagraph = 1;
        m_info.m_nPosition = 4;
        m_info.m_strDigest = old.GetMd5Hex();
        m_info.m_nContentSize = old.GetSize();
        m_files.WatchOpenedAttachment(m_info);
        // From here on reports come from Send alone. The watched entry stays, and Watched() reads
        // it.
        m_files.StopMonitor();
    }

    void TearDown() override
    {
        m_frame.DestroyWindow();
        MSG msg;
        // Takes out any WM_QUIT left in the thread's queue once the frame is destroyed. One left
        // behind would end the next message loop that a later test runs on this thread.
        while (::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
        {
        }
        SetAppMessageBoxHook(nullptr);
    }

    void WriteFile(const char* pszText)
    {
        CChunkedBuffer data;
        data.AppendBlock(pszText, static_cast<UINT32>(strlen(pszText)));
        ASSERT_TRUE(data.SaveToFile(m_info.m_strFilePath));
    }

    // The tests expect 0 whether a record is accepted or refused, so the result tells nothing by
    // itself; look at the box, the note and the watched state instead.
    LRESULT Send(const CExternalFileInfo& info)
    {
        CByteBuffer record;
        EXPECT_TRUE(info.Encode(record));
        // As the monitor of this process sends it.
        return CInProcessCopyData::Send(m_frame.GetSafeHwnd(), CExternalFileInfo::kCopyDataId, record.GetData(),
                                        static_cast<DWORD>(record.GetSize()));
    }

    CExternalFileInfo Watched()
    {
        CExternalFileInfo info;
        EXPECT_TRUE(m_files.GetWatched(0, info));
        return info;
    }

    // Members are destroyed in reverse order, so the frame and the data center are gone before the
    // temporary folder that holds their file.
    TempFolder m_folder;
    CExternalFilesMgr m_files;
    CDataCenter m_dataCenter{nullptr, false};
    CMainFrame m_frame{false, nullptr};
    CNoteItem* m_pNote = nullptr;
    CExternalFileInfo m_info;
};
} // namespace

TEST_F(MainFrameAttachmentTest, YesTakesTheFileIntoTheNoteAndRecordsItsState)
{
    EXPECT_EQ(0, Send(m_info));
    ASSERT_EQ(1u, AnswerBox::s_texts.size());
    EXPECT_EQ(static_cast<UINT>(MB_YESNO | MB_ICONINFORMATION), AnswerBox::s_styles[0]);
    EXPECT_EQ("new content", ContentAt(m_pNote, 1, 4));
    EXPECT_EQ("other", ContentAt(m_pNote, 1, 10));

    CChunkedBuffer now;
    now.AppendBlock("new content", 11);
    // Digest, size and time must all move to the new file state.
    EXPECT_EQ(now.GetMd5Hex(), Watched().m_strDigest);
    EXPECT_EQ(11u, Watched().m_nContentSize);
    EXPECT_EQ(GetFileModifiedTime(m_info.m_strFilePath), Watched().m_dtModified);
}

TEST_F(MainFrameAttachmentTest, NoKeepsTheNoteButTheChangeIsNotReportedAgain)
{
    AnswerBox::s_nAnswer = IDNO;
    EXPECT_EQ(0, Send(m_info));
    EXPECT_EQ(1u, AnswerBox::s_texts.size());
    EXPECT_EQ("old", ContentAt(m_pNote, 1, 4));
    // The note keeps its 3 bytes, but the watched size becomes the 11 bytes on disk: declining
    // still counts as having seen the change.
    EXPECT_EQ(11u, Watched().m_nContentSize);
}

TEST_F(MainFrameAttachmentTest, MovedAttachmentIsFoundByItsContent)
{
    // Recorded in paragraph 0 at 2: no longer there; the search wraps.
    CExternalFileInfo moved = m_info;
    moved.m_nParagraph = 0;
    moved.m_nPosition = 2;
    EXPECT_EQ(0, Send(moved));
    EXPECT_EQ("new content", ContentAt(m_pNote, 1, 4));

    // Paragraph index past the end: searched from the start.
    WriteFile("third");
    moved.m_nParagraph = 7;
    CChunkedBuffer now;
    now.AppendBlock("new content", 11);
    // The first report put "new content" into the note, so the record must now carry that digest
    // and size for the attachment to be found again.
    moved.m_strDigest = now.GetMd5Hex();
    moved.m_nContentSize = now.GetSize();
    EXPECT_EQ(0, Send(moved));
    EXPECT_EQ("third", ContentAt(m_pNote, 1, 4));
}

TEST_F(MainFrameAttachmentTest, ReportsThatDoNotFitAreIgnored)
{
    CExternalFileInfo otherFile = m_info;
    otherFile.m_strDataFilePath = m_info.m_strDataFilePath + L"x";
    CExternalFileInfo otherCase = m_info;
    // The path must match in case as well, so the upper-case form counts as another data file.
    otherCase.m_strDataFilePath.MakeUpper();
    CExternalFileInfo badId = m_info;
    badId.m_strNoteId = L"not an id";
    CExternalFileInfo otherContent = m_info;
    // The digest is still that of "old", but that content has 3 bytes; a record whose size
    // disagrees matches no attachment.
    otherContent.m_nContentSize = 4;
    for (const CExternalFileInfo& info : {otherFile, otherCase, badId})
    {
        EXPECT_EQ(0, Send(info));
    }
    EXPECT_TRUE(AnswerBox::s_texts.empty());
    // Still the old size: these three records left the watched state alone.
    EXPECT_EQ(3u, Watched().m_nContentSize);

    // The note is there but no attachment has that content: nothing asked,
    // the file's state is still taken so the change is not reported again.
    EXPECT_EQ(0, Send(otherContent));
    EXPECT_TRUE(AnswerBox::s_texts.empty());
    EXPECT_EQ(11u, Watched().m_nContentSize);

    // A record of the wrong length is refused before anything is read.
    CByteBuffer record;
    ASSERT_TRUE(m_info.Encode(record));
    EXPECT_EQ(0, CInProcessCopyData::Send(m_frame.GetSafeHwnd(), CExternalFileInfo::kCopyDataId, record.GetData(),
                                          static_cast<DWORD>(record.GetSize() - 2)));
    EXPECT_EQ("old", ContentAt(m_pNote, 1, 4));
}

// The record is sound, but it comes as any program on the desktop can send
// it (no ticket, or the window's own handle as the sender): nothing is asked
// or read, and the note keeps its attachment.
TEST_F(MainFrameAttachmentTest, RecordsFromOutsideThisProcessAreRefused)
{
    CByteBuffer record;
    ASSERT_TRUE(m_info.Encode(record));
    COPYDATASTRUCT data = {CExternalFileInfo::kCopyDataId, static_cast<DWORD>(record.GetSize()), record.GetData()};
    for (WPARAM wParam : {WPARAM(0), reinterpret_cast<WPARAM>(m_frame.GetSafeHwnd())})
    {
        EXPECT_EQ(0, m_frame.SendMessage(WM_COPYDATA, wParam, reinterpret_cast<LPARAM>(&data)));
    }
    EXPECT_TRUE(AnswerBox::s_texts.empty());
    EXPECT_EQ("old", ContentAt(m_pNote, 1, 4));
    // The same record from the monitor of this process is offered.
    EXPECT_EQ(0, Send(m_info));
    EXPECT_EQ(1u, AnswerBox::s_texts.size());
}
