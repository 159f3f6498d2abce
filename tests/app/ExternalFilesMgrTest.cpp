/*
 * Checks the registry of temporary files and the monitor that notices when another program changes
 * an opened attachment. A test writes an attachment, has the manager watch it, and lets
 * ChangeReceiver stand in for the main window: it gets each change as WM_COPYDATA and gives the
 * new size, digest and time back to the manager. Some tests stop the monitor thread and call
 * PollOnce themselves for exact counts; others run the real thread and must pump messages while
 * they wait, as the monitor sends to a window of the test thread. Further tests cover locked files
 * and the ends of the monitor.
 */
#include "Shared/controls/MsgBoxes.h"
#include "Shared/core/AttachmentFileName.h"
#include "Shared/core/ChunkedBuffer.h"
#include "Shared/core/FileUtils.h"
#include "Shared/core/Launcher.h"
#include "app/core/MainAppConnector.h"
#include "app/integration/ExternalFilesMgr.h"
#include "app/integration/ExternalFilesMonitorBackgroundThread.h"
#include "app/integration/ExternalFilesWatchList.h"
#include "app/mainwnd/MainFrame.h"
#include "app/model/DataCenter.h"

#include "tests/core/AppendingFileType.h"
#include "tests/core/FileText.h"
#include "tests/framework/TempFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// A limit for waits on other threads and programs; a passing test goes on as soon as the event is
// set.
const DWORD kWaitMs = 20000;

// By default the file is made anew; with OPEN_EXISTING the text goes to its end. The share mode 0
// makes the open fail while anyone else holds the file. The terminating zero is not written, so
// "draft" gives 5 bytes.
void WriteText(const CString& strPath, const char* pszText, DWORD dwDisposition = CREATE_ALWAYS)
{
    HANDLE hFile = ::CreateFileW(strPath, FILE_APPEND_DATA | GENERIC_WRITE, 0, nullptr, dwDisposition, 0, nullptr);
    ASSERT_NE(hFile, INVALID_HANDLE_VALUE);
    if (dwDisposition == OPEN_EXISTING)
    {
        ::SetFilePointer(hFile, 0, nullptr, FILE_END);
    }
    DWORD nWritten = 0;
    ::WriteFile(hFile, pszText, static_cast<DWORD>(strlen(pszText)), &nWritten, nullptr);
    ::CloseHandle(hFile);
}

// The file's last-write time in 100-ns ticks.
ULONGLONG GetWriteTicks(const CString& strPath)
{
    // Zeroed first, so a file that cannot be read gives 0 ticks.
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    ::GetFileAttributesExW(strPath, GetFileExInfoStandard, &data);
    ULARGE_INTEGER ticks;
    ticks.LowPart = data.ftLastWriteTime.dwLowDateTime;
    ticks.HighPart = data.ftLastWriteTime.dwHighDateTime;
    return ticks.QuadPart;
}

// Changes the last-write time alone; the null arguments leave the creation and access times. Tests
// use it to place a change at an exact distance from the recorded time instead of sleeping.
void SetWriteTicks(const CString& strPath, ULONGLONG nTicks)
{
    HANDLE hFile = ::CreateFileW(strPath, FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(hFile, INVALID_HANDLE_VALUE);
    FILETIME written;
    written.dwLowDateTime = static_cast<DWORD>(nTicks);
    written.dwHighDateTime = static_cast<DWORD>(nTicks >> 32);
    ::SetFileTime(hFile, nullptr, nullptr, &written);
    ::CloseHandle(hFile);
}

// Runs the thread's messages (the monitor sends to a window of this thread)
// until the event is signalled or the time is up.
bool PumpUntil(HANDLE hEvent, DWORD nMilliseconds)
{
    const DWORD nStart = ::GetTickCount();
    for (;;)
    {
        // The unsigned difference stays right when the tick count wraps: a start of 0xFFFFFFF0 and
        // a present count of 0x10 give 0x20, which is 32 ms.
        const DWORD nElapsed = ::GetTickCount() - nStart;
        if (nElapsed >= nMilliseconds)
        {
            // One last look without waiting, so that an event set while the last messages were
            // handled still counts.
            return ::WaitForSingleObject(hEvent, 0) == WAIT_OBJECT_0;
        }
        // Wakes for the event or for messages. A plain wait on the event would leave the monitor
        // stuck in its send, since a sent message is handled only when this thread looks at its
        // queue.
        const DWORD dwResult = ::MsgWaitForMultipleObjects(1, &hEvent, FALSE, nMilliseconds - nElapsed, QS_ALLINPUT);
        if (dwResult == WAIT_OBJECT_0)
        {
            return true;
        }
        MSG msg;
        // The queue is emptied completely, because the next wait wakes only for new input. Sent
        // messages are handled inside PeekMessage and never show up in msg.
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            ::DispatchMessageW(&msg);
        }
    }
}

// A hidden window that takes 3447 as the main window does: it reads the
// file's time before its content, reports the new state to the manager and
// answers 0; m_received holds the records taken back. With m_bAnswerSeen it
// only answers 1, updating nothing.
class ChangeReceiver
{
public:
    explicit ChangeReceiver(CExternalFilesMgr& manager)
        : m_manager(manager), m_hArrived(::CreateEventW(nullptr, FALSE, FALSE, nullptr))
    {
        // The event made above resets itself, so each successful PumpUntil uses up one arrival and
        // the next call waits for a new one.
        WNDCLASSW wc = {};
        wc.lpfnWndProc = &ChangeReceiver::WndProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        // The class stays registered for the whole process. A later receiver finds it there
        // already, and its window is made from the earlier registration.
        wc.lpszClassName = L"QmTestChangeReceiver";
        ::RegisterClassW(&wc);
        // A message-only window: it is never shown and gets no broadcasts, yet messages can be
        // sent to it by handle. The last argument brings this object to WM_NCCREATE.
        m_hWnd = ::CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance,
                                   this);
        manager.SetNotifyWindow(m_hWnd);
    }

    ~ChangeReceiver()
    {
        // The manager forgets the window before it is destroyed, so no later change is sent to a
        // dead handle.
        m_manager.SetNotifyWindow(nullptr);
        ::DestroyWindow(m_hWnd);
        ::CloseHandle(m_hArrived);
    }

    HWND m_hWnd;
    CExternalFilesMgr& m_manager;
    HANDLE m_hArrived;
    std::vector<CExternalFileInfo> m_received;
    // Messages with another id or with data that cannot be decoded; tests expect 0.
    int m_nRejected = 0;
    // Reports whose file could not be read at that moment. They are not in m_received and set no
    // event.
    int m_nUnread = 0;
    bool m_bAnswerSeen = false;

private:
    static LRESULT CALLBACK WndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
    {
        // Stores the object with the window and then goes on to DefWindowProc, whose result lets
        // the creation continue. Messages that come before this one find a null pointer below and
        // get the default handling.
        if (nMsg == WM_NCCREATE)
        {
            auto* pCreate = reinterpret_cast<CREATESTRUCTW*>(lParam);
            ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pCreate->lpCreateParams));
        }
        auto* pThis = reinterpret_cast<ChangeReceiver*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
        if (nMsg == WM_COPYDATA && pThis != nullptr)
        {
            return pThis->OnCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lParam));
        }
        return ::DefWindowProcW(hWnd, nMsg, wParam, lParam);
    }

    LRESULT OnCopyData(const COPYDATASTRUCT* pData)
    {
        // The sender's data is valid only until this message is answered, so it is decoded into a
        // local record at once.
        CExternalFileInfo info;
        if (pData->dwData != CExternalFileInfo::kCopyDataId ||
            !CExternalFileInfo::Decode(pData->lpData, pData->cbData, info))
        {
            ++m_nRejected;
            return 0;
        }
        if (m_bAnswerSeen)
        {
            m_received.push_back(info);
            return 1;
        }
        // If the file is written between the two reads, the record gets an old time with new
        // content and the next pass reports the file once more. In the other order it would get
        // the new time with old content, and the change could be missed.
        const double dtModified = GetFileModifiedTime(info.m_strFilePath);
        CChunkedBuffer content;
        if (!ReadFileToChunkedBuffer(info.m_strFilePath, content))
        {
            // Still held by the program that changed it: reported again.
            ++m_nUnread;
            return 0;
        }
        // Done while the sender still waits for the answer, so its next pass already compares with
        // the new state and stays silent.
        m_manager.UpdateOpenedAttachment(info.m_strFilePath, content.GetSize(), content.GetMd5Hex(), dtModified);
        m_received.push_back(info);
        ::SetEvent(m_hArrived);
        return 0;
    }
};

// An attachment written to a new file in the folder, as the editor opens it.
CExternalFileInfo WriteAttachment(const CString& strFolder, LPCWSTR pszName, const char* pszContent)
{
    CChunkedBuffer data;
    data.AppendBlock(pszContent, static_cast<UINT32>(strlen(pszContent)));
    CExternalFileInfo info;
    // EXPECT and not ASSERT, which cannot leave a function that returns a value.
    EXPECT_TRUE(WriteAttachmentToNewFile(strFolder, pszName, data, info.m_strFilePath));
    info.m_strFileName = pszName;
    info.m_dtModified = GetFileModifiedTime(info.m_strFilePath);
    // The place of the attachment is the same in each call. Two calls with one name therefore
    // describe the same attachment in two files, unless the test changes a field.
    info.m_strDataFilePath = L"C:\\data\\notes.ddb";
    info.m_strNoteId = L"000000000000000000000000000000A1";
    info.m_nParagraph = 2;
    info.m_nPosition = 5;
    info.m_strDigest = data.GetMd5Hex();
    info.m_nContentSize = data.GetSize();
    return info;
}

// Answers of the locked-file question, with what was asked.
struct LockedFileBox
{
    static int Answer(const CString& strText, UINT nStyle, const CString&)
    {
        s_texts.push_back(strText);
        s_styles.push_back(nStyle);
        // Taken before s_onAsk runs, so a change made there counts for the next question and not
        // for this one.
        const int nAnswer = s_nAnswer;
        if (s_onAsk)
        {
            s_onAsk();
        }
        return nAnswer;
    }

    static std::vector<CString> s_texts;
    static std::vector<UINT> s_styles;
    static int s_nAnswer;
    // A plain function pointer takes only lambdas without captures, so what they work on has to be
    // static or global.
    static void (*s_onAsk)();
};
std::vector<CString> LockedFileBox::s_texts;
std::vector<UINT> LockedFileBox::s_styles;
int LockedFileBox::s_nAnswer = IDIGNORE;
void (*LockedFileBox::s_onAsk)() = nullptr;
// The file that the question hook releases; global so that a lambda without captures can reach it.
HANDLE g_hHeld = INVALID_HANDLE_VALUE;

HANDLE HoldExclusively(const CString& strPath)
{
    // With share mode 0 nobody else can open or delete the file until the handle is closed.
    return ::CreateFileW(strPath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
}
} // namespace

TEST(ExternalFilesMgr, TemporaryFilesAreRegisteredOncePerListAndDeleted)
{
    TempFolder folder;
    CExternalFilesMgr manager;
    CMainAppConnector connector;
    const CString strFirst = folder.File(L"a.png");
    const CString strSecond = folder.File(L"b.txt");
    const CString strBoth = folder.File(L"both.txt");
    WriteText(strFirst, "picture");
    WriteText(strSecond, "secret");
    WriteText(strBoth, "also secret");
    // A second name of the same file shows what deletion left in its place.
    const CString strLink = folder.File(L"both-link.txt");
    ASSERT_TRUE(::CreateHardLinkW(strLink, strBoth, nullptr));

    // The connector is not given the manager, yet its entries land there: the same path added
    // through the manager below gets index 0 again.
    EXPECT_EQ(0, connector.AddTempFile(strFirst, false));
    EXPECT_EQ(0, connector.AddTempFile(strSecond, true));
    EXPECT_EQ(0, manager.AddTempFile(strFirst, false));
    // Paths are compared with their case, so "a.PNG" becomes an entry of its own at index 1,
    // although it names the same file on disk.
    EXPECT_EQ(1, manager.AddTempFile(strFirst.Left(strFirst.GetLength() - 3) + L"PNG", false));
    EXPECT_EQ(2, manager.AddTempFile(strBoth, false));
    EXPECT_EQ(2, manager.AddTempFile(strBoth, false));
    EXPECT_EQ(1, manager.AddTempFile(strBoth, true));
    // Three entries in the list for false (a.png, a.PNG, both.txt) and two in the list for true
    // (b.txt, both.txt).
    EXPECT_EQ(5, manager.GetTempFileCount());

    manager.DeleteTempFiles();
    EXPECT_FALSE(FileExists(strFirst));
    EXPECT_FALSE(FileExists(strSecond));
    EXPECT_FALSE(FileExists(strBoth));
    // "also secret" has 11 bytes, and the link shows 11 zeros: the content was overwritten before
    // the name was deleted. Being in the other list as well did not spare the file that step.
    EXPECT_EQ(std::string(11, '\0'), ReadFileText(strLink));
    EXPECT_EQ(0, manager.GetTempFileCount());
}

TEST(ExternalFilesMgr, LockedTemporaryFileAsksUntilReleasedOrGivenUp)
{
    TempFolder folder;
    CExternalFilesMgr manager;
    const CString strReleased = folder.File(L"released.doc");
    const CString strKept = folder.File(L"kept.doc");
    WriteText(strReleased, "one");
    WriteText(strKept, "two");
    // Added first but asked about last: the files registered with true are deleted before the
    // others.
    manager.AddTempFile(strKept, false);
    manager.AddTempFile(strReleased, true);
    HANDLE hKept = HoldExclusively(strKept);
    g_hHeld = HoldExclusively(strReleased);
    ASSERT_NE(INVALID_HANDLE_VALUE, hKept);
    ASSERT_NE(INVALID_HANDLE_VALUE, g_hHeld);

    LockedFileBox::s_texts.clear();
    LockedFileBox::s_styles.clear();
    LockedFileBox::s_nAnswer = IDRETRY;
    // Retry twice: the first time the file is still held, then released.
    LockedFileBox::s_onAsk = [] {
        // Question 1 is answered Retry with the file still held. In question 2 the handle is
        // closed, and the answer is still Retry because it was taken before this ran. Ignore then
        // applies to question 3, about the other file.
        if (LockedFileBox::s_texts.size() == 2)
        {
            ::CloseHandle(g_hHeld);
            LockedFileBox::s_nAnswer = IDIGNORE;
        }
    };
    // Installed only around the deletion, so no real message box can stop the test and later tests
    // are not answered by it.
    SetAppMessageBoxHook(&LockedFileBox::Answer);
    manager.DeleteTempFiles();
    SetAppMessageBoxHook(nullptr);
    LockedFileBox::s_onAsk = nullptr;
    ::CloseHandle(hKept);

    ASSERT_EQ(3u, LockedFileBox::s_texts.size());
    const CString strAsked = L"Error: Cannot delete file " + strReleased +
                             L".The file is exclusively locked by another application.";
    EXPECT_EQ(strAsked, LockedFileBox::s_texts[0]);
    EXPECT_EQ(strAsked, LockedFileBox::s_texts[1]);
    EXPECT_EQ(static_cast<UINT>(MB_ABORTRETRYIGNORE | MB_ICONWARNING), LockedFileBox::s_styles[0]);
    EXPECT_NE(LockedFileBox::s_texts[2].Find(strKept), -1);
    EXPECT_FALSE(FileExists(strReleased));
    EXPECT_TRUE(FileExists(strKept));
    // An ignored file stays on disk but leaves the list, so it is not asked about again.
    EXPECT_EQ(0, manager.GetTempFileCount());
}

TEST(ExternalFilesMgr, PollingPassReportsEachChangeOnce)
{
    TempFolder folder;
    CExternalFilesMgr manager;
    ChangeReceiver receiver(manager);
    const CExternalFileInfo info = WriteAttachment(folder.File(L""), L"plan.txt", "draft");
    manager.WatchOpenedAttachment(info);
    // From here on passes run only through PollOnce on this thread, which makes the counts exact.
    // Stopping keeps the watched records.
    ASSERT_TRUE(manager.StopMonitor());
    EXPECT_EQ(1, manager.GetWatchedCount());

    // The result is the number of files still watched, not the number of changes.
    EXPECT_EQ(1, manager.PollOnce());
    EXPECT_TRUE(receiver.m_received.empty());

    // Appended at once: the time may not have moved by half a second.
    WriteText(info.m_strFilePath, " more", OPEN_EXISTING);
    manager.PollOnce();
    // The size went from 5 to 10 bytes, which is enough for a report whatever the time says.
    ASSERT_EQ(1u, receiver.m_received.size());
    const CExternalFileInfo& sent = receiver.m_received[0];
    EXPECT_EQ(info.m_strFilePath, sent.m_strFilePath);
    EXPECT_EQ(L"plan.txt", sent.m_strFileName);
    EXPECT_EQ(info.m_strNoteId, sent.m_strNoteId);
    EXPECT_EQ(2, sent.m_nParagraph);
    EXPECT_EQ(5, sent.m_nPosition);
    // The report carries the digest recorded at opening, not that of the changed content.
    EXPECT_EQ(info.m_strDigest, sent.m_strDigest);
    // The receiver gave the new state back, so the same change is not sent again.
    manager.PollOnce();
    EXPECT_EQ(1u, receiver.m_received.size());
    CExternalFileInfo updated;
    ASSERT_TRUE(manager.GetWatched(0, updated));
    EXPECT_EQ(10u, updated.m_nContentSize);

    // Same size, 3 s later; a receiver that only answers 1 is not asked again.
    const ULONGLONG nTicksPerSecond = 10000000;
    receiver.m_bAnswerSeen = true;
    const ULONGLONG nRecorded = GetWriteTicks(info.m_strFilePath);
    // Again 10 bytes, so only the time can reveal this change.
    WriteText(info.m_strFilePath, "DRAFT more");
    SetWriteTicks(info.m_strFilePath, nRecorded + 3 * nTicksPerSecond);
    manager.PollOnce();
    manager.PollOnce();
    // One report from the append and one from this change. The receiver updated nothing this time,
    // so the answer 1 alone kept the second pass silent.
    EXPECT_EQ(2u, receiver.m_received.size());
    // Same size again, a fifth of a second later: within the tolerance.
    WriteText(info.m_strFilePath, "draft MORE");
    // 0.2 s after the time last reported. Measured from the older record it would be 3.2 s and
    // would be sent again.
    SetWriteTicks(info.m_strFilePath, nRecorded + 3 * nTicksPerSecond + nTicksPerSecond / 5);
    manager.PollOnce();
    EXPECT_EQ(2u, receiver.m_received.size());
    EXPECT_EQ(0, receiver.m_nRejected);
}

TEST(ExternalFilesMgr, ReopenedAttachmentTakesOverItsRecordAndDeletedFilesAreForgotten)
{
    TempFolder folder;
    CExternalFilesMgr manager;
    ChangeReceiver receiver(manager);
    const CExternalFileInfo first = WriteAttachment(folder.File(L""), L"report.pdf", "pdf");
    const CExternalFileInfo again = WriteAttachment(folder.File(L""), L"report.pdf", "pdf");
    CExternalFileInfo other = WriteAttachment(folder.File(L""), L"report.pdf", "pdf");
    // Another position in the same paragraph makes it a different attachment, in spite of the
    // equal name and content.
    other.m_nPosition = 6;
    manager.WatchOpenedAttachment(first);
    manager.WatchOpenedAttachment(again);
    manager.WatchOpenedAttachment(other);
    ASSERT_TRUE(manager.StopMonitor());
    // Three calls but two records: the second one replaced the first, since both name the same
    // place in the note.
    ASSERT_EQ(2, manager.GetWatchedCount());
    CExternalFileInfo record;
    ASSERT_TRUE(manager.GetWatched(0, record));
    // "report.pdf" was taken by the first file, so the second got the number. The record follows
    // the newest file.
    EXPECT_EQ(folder.File(L"report[1].pdf"), record.m_strFilePath);

    // A save that replaces the file may leave it missing for one pass.
    ASSERT_TRUE(::DeleteFileW(again.m_strFilePath));
    EXPECT_EQ(2, manager.PollOnce());
    // Missing in two passes running, so the record is dropped and the other one moves up to index
    // 0.
    EXPECT_EQ(1, manager.PollOnce());
    ASSERT_TRUE(manager.GetWatched(0, record));
    EXPECT_EQ(other.m_strFilePath, record.m_strFilePath);
    EXPECT_TRUE(receiver.m_received.empty());
}

TEST(ExternalFilesMgr, PollIntervalGrowsWithTheWatchedFiles)
{
    // The pairs stand on both sides of each step: up to 3 files 1 s, 4 to 10 files 2 s, from 11
    // files 5 s.
    const std::pair<int, DWORD> cases[] = {{0, 1000}, {3, 1000}, {4, 2000}, {10, 2000}, {11, 5000}, {500, 5000}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.second, CExternalFilesMonitorBackgroundThread::GetPollInterval(c.first)) << c.first;
    }
}

TEST(ExternalFilesMgr, OnlyTheThreadInTheSlotEmptiesIt)
{
    auto pList = std::make_shared<CExternalFilesWatchList>();
    CExternalFilesMonitorBackgroundThread stopped(pList);
    CExternalFilesMonitorBackgroundThread successor(pList);
    ASSERT_TRUE(pList->SetThread(&stopped));
    // An occupied slot refuses a second thread, which keeps one monitor for each list.
    EXPECT_FALSE(pList->SetThread(&successor));
    // Empties the slot at once, without waiting for the old thread to call ReleaseThread.
    EXPECT_TRUE(pList->StopThread());
    ASSERT_TRUE(pList->SetThread(&successor));
    // The stopped thread ends after its successor started.
    pList->ReleaseThread(&stopped);
    // If the late release emptied the slot, the list would claim to have no monitor while the
    // successor still holds it.
    EXPECT_TRUE(pList->HasThread());
    pList->ReleaseThread(&successor);
    EXPECT_FALSE(pList->HasThread());
}

TEST(ExternalFilesMgr, OpenedAttachmentChangedByItsProgramIsReportedOncePerChange)
{
    AppendingFileType fileType;
    ASSERT_TRUE(fileType.IsRegistered());
    TempFolder folder;
    CExternalFilesMgr manager;
    ChangeReceiver receiver(manager);
    HANDLE hPassDone = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    manager.SetPassDoneEvent(hPassDone);
    const CExternalFileInfo info = WriteAttachment(folder.File(L""), L"todo.qmtest", "abc\r\n");
    manager.AddTempFile(info.m_strFilePath, false);
    // Watching the file is what starts the monitor; no separate call is needed.
    manager.WatchOpenedAttachment(info);
    ASSERT_TRUE(manager.IsMonitorRunning());

    for (size_t nChange = 1; nChange <= 2; ++nChange)
    {
        // Starts the program registered for the file type, which appends one line "x" to the file.
        ASSERT_TRUE(LaunchFile(info.m_strFilePath));
        ASSERT_TRUE(PumpUntil(receiver.m_hArrived, kWaitMs)) << "change " << nChange;
        // Two more passes see the file as taken back.
        for (int nPass = 0; nPass < 2; ++nPass)
        {
            ::ResetEvent(hPassDone);
            // Asks for a pass now instead of after the poll interval. The event was reset just
            // before, so a pass that ended earlier is less likely to be taken for this one.
            manager.WakeMonitor();
            ASSERT_TRUE(PumpUntil(hPassDone, kWaitMs));
        }
        EXPECT_EQ(nChange, receiver.m_received.size());
    }
    EXPECT_EQ("abc\r\nx\r\nx\r\n", ReadFileText(info.m_strFilePath));
    EXPECT_EQ(0, receiver.m_nRejected);

    // Stopped before the event is detached and closed, so no pass can signal a closed handle.
    EXPECT_TRUE(manager.StopMonitor());
    EXPECT_FALSE(manager.IsMonitorRunning());
    manager.SetPassDoneEvent(nullptr);
    ::CloseHandle(hPassDone);
    manager.DeleteTempFiles();
    EXPECT_FALSE(FileExists(info.m_strFilePath));
}

TEST(ExternalFilesMgr, StopThenDestroyWhileTheMonitorSleeps)
{
    TempFolder folder;
    auto* pManager = new CExternalFilesMgr();
    HANDLE hPassDone = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    pManager->SetPassDoneEvent(hPassDone);
    pManager->WatchOpenedAttachment(WriteAttachment(folder.File(L""), L"a.txt", "a"));
    // A finished pass means that the thread is about to sleep, which is the state this test wants
    // to interrupt.
    ASSERT_TRUE(PumpUntil(hPassDone, kWaitMs));
    // A handle of the test's own stays valid after the thread and the manager are gone, and it
    // becomes signalled when the thread ends.
    HANDLE hFirst = ::OpenThread(SYNCHRONIZE, FALSE, pManager->GetMonitorThreadId());
    ASSERT_NE(nullptr, hFirst);

    // Stopped in its sleep: it ends before StopMonitor returns; the record stays.
    EXPECT_TRUE(pManager->StopMonitor());
    // The zero timeout only looks: the thread must have ended already, not soon.
    EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(hFirst, 0));
    EXPECT_FALSE(pManager->IsMonitorRunning());
    EXPECT_EQ(1, pManager->GetWatchedCount());

    // The next opened attachment starts a new monitor; destroying the
    // manager while it sleeps ends it too.
    pManager->WatchOpenedAttachment(WriteAttachment(folder.File(L""), L"b.txt", "b"));
    ASSERT_TRUE(pManager->IsMonitorRunning());
    ASSERT_TRUE(PumpUntil(hPassDone, kWaitMs));
    HANDLE hSecond = ::OpenThread(SYNCHRONIZE, FALSE, pManager->GetMonitorThreadId());
    ASSERT_NE(nullptr, hSecond);
    // Shows that the second thread still runs, so its end after the delete is the work of the
    // destructor.
    EXPECT_EQ(WAIT_TIMEOUT, ::WaitForSingleObject(hSecond, 0));
    delete pManager;
    EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(hSecond, 0));
    ::CloseHandle(hFirst);
    ::CloseHandle(hSecond);
    ::CloseHandle(hPassDone);
}

TEST(ExternalFilesMgr, ClosingTheDataFileStopsTheMonitorAndDeletesTheFiles)
{
    TempFolder folder;
    CExternalFilesMgr manager;
    // It gets no pointer to the manager, so closing the file has to find the manager by itself.
    CDataCenter dataCenter(nullptr, false);
    ASSERT_TRUE(dataCenter.CreateFile(folder.File(L"notes.ddb"), nullptr));
    const CExternalFileInfo info = WriteAttachment(folder.File(L""), L"photo.jpg", "jpeg");
    manager.AddTempFile(info.m_strFilePath, true);
    manager.WatchOpenedAttachment(info);
    ASSERT_TRUE(manager.IsMonitorRunning());

    dataCenter.CloseFile();
    EXPECT_FALSE(manager.IsMonitorRunning());
    EXPECT_FALSE(FileExists(info.m_strFilePath));
    EXPECT_EQ(0, manager.GetTempFileCount());
}

TEST(ExternalFilesMgr, MainWindowEndStopsTheMonitorAndDeletesTheFiles)
{
    TempFolder folder;
    CExternalFilesMgr manager;
    const CExternalFileInfo info = WriteAttachment(folder.File(L""), L"sheet.csv", "1;2");
    manager.AddTempFile(info.m_strFilePath, false);
    {
        // The block ends the frame object before the message queue is cleaned up below.
        CMainFrame frame(false, nullptr);
        manager.WatchOpenedAttachment(info);
        ASSERT_TRUE(manager.IsMonitorRunning());
        frame.DestroyWindow();
        // Checked inside the block: destroying the window has to be enough, without the frame's
        // destructor.
        EXPECT_FALSE(manager.IsMonitorRunning());
        EXPECT_FALSE(FileExists(info.m_strFilePath));
    }
    // The window's end posted the end of the message loop: not for later tests.
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
    {
    }
}
