// Drags started by the real pointer: xdotool moves the X pointer while the
// editor's drag loop runs (the loop follows only real pointer input).
#include "FxEditObjectsTestSupport.h"
#include "X11ClipboardTool.h"

#include "Shared/document/ClipboardFormats.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/RichTextDocument.h"
#include "tests/framework/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <ole2.h>
#include <shlobj.h>

#include <string>
#include <vector>

namespace
{
// Wine's Z: drive maps the Unix root, so this names the host's own xdotool. SetUp uses the path
// only to see whether the tool is there; DragWithPointer runs it by name through the shell.
const wchar_t kXdotool[] = L"Z:\\usr\\bin\\xdotool";

// A drop window of another kind: it takes any drop as a copy and reads the
// virtual file list and one virtual file while the drop runs.
class CRecordingDropTarget : public IDropTarget
{
public:
    // The index counts from zero over the dropped file list, so 2 asks for the third file.
    explicit CRecordingDropTarget(LONG nFileIndex) : m_nFileIndex(nFileIndex) {}
    virtual ~CRecordingDropTarget() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IDropTarget)
        {
            *ppv = static_cast<IDropTarget*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++m_nRefs); }
    // The count never deletes the object, because the test keeps the target on its stack. It must
    // stay alive until RevokeDragDrop has given back the reference that OLE took.
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--m_nRefs); }

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD* pEffect) override
    {
        *pEffect = DROPEFFECT_COPY;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* pEffect) override
    {
        *pEffect = DROPEFFECT_COPY;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* pData, DWORD, POINTL, DWORD* pEffect) override
    {
        ++m_nDrops;
        // Both reads happen inside Drop, since the data object is only lent for the length of the
        // call. The list is one block for all files, hence index -1; the contents are asked for
        // per file.
        m_group = Read(pData, GetFileGroupDescriptorClipboardFormat(), -1);
        m_content = Read(pData, GetFileContentsClipboardFormat(), m_nFileIndex);
        *pEffect = DROPEFFECT_COPY;
        return S_OK;
    }

    int m_nDrops = 0;
    std::string m_group;
    std::string m_content;

private:
    static std::string Read(IDataObject* pData, UINT nFormat, LONG nIndex)
    {
        FORMATETC format = {static_cast<CLIPFORMAT>(nFormat), nullptr, DVASPECT_CONTENT, nIndex, TYMED_HGLOBAL};
        STGMEDIUM medium = {};
        // The marker tells a refused format from an empty one, and its six characters also fail
        // the size check the test makes before it casts the list.
        if (FAILED(pData->GetData(&format, &medium)))
        {
            return "(none)";
        }
        const auto* pBytes = static_cast<const char*>(::GlobalLock(medium.hGlobal));
        // The length comes from the block and not from a terminator, because the file list is
        // binary and full of zero bytes. The copy must be made before ReleaseStgMedium frees the
        // block.
        std::string bytes(pBytes, ::GlobalSize(medium.hGlobal));
        ::GlobalUnlock(medium.hGlobal);
        ::ReleaseStgMedium(&medium);
        return bytes;
    }

    LONG m_nFileIndex;
    LONG m_nRefs = 1;
};

class FxEditMouseDragTest : public FxEditObjectsTest
{
protected:
    // OLE must be initialized on the thread that registers drop windows and runs drags, so it is
    // started once for the suite and closed after the last test.
    static void SetUpTestSuite() { ::OleInitialize(nullptr); }
    static void TearDownTestSuite() { ::OleUninitialize(); }

    void SetUp() override
    {
        // The base runs first, so its set-up is complete even when the test is skipped. A skip
        // here keeps the test body from running.
        FxEditObjectsTest::SetUp();
        if (::GetFileAttributesW(kXdotool) == INVALID_FILE_ATTRIBUTES)
        {
            GTEST_SKIP() << "xdotool is not installed";
        }
    }

    CFxEdit* MakeDocumentEditor(const CRichTextDocument& document)
    {
        CFxEdit* pEdit = MakeEditor(FxEditModeRich);
        pEdit->LoadDocument(document, 0, 0, 0, 0, 0, nullptr);
        pEdit->Invalidate(FALSE);
        pEdit->UpdateWindow();
        return pEdit;
    }

    // Screen point of a text index's left edge, in the middle of its line.
    static POINT ScreenPointOf(CFxEdit* pEdit, int nParagraph, int nTextIndex)
    {
        // TextPointOf answers in client coordinates, while xdotool moves the pointer in screen
        // coordinates.
        POINT pt = TextPointOf(pEdit, nParagraph, nTextIndex);
        pEdit->ClientToScreen(&pt);
        return pt;
    }

    // Presses the left button at from, drags through a point 8 pixels
    // further (beyond the threshold) to to and releases it there, pumping
    // messages meanwhile; false when the pointer program did not finish.
    static bool DragWithPointer(POINT from, POINT to)
    {
        wchar_t szTemp[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, szTemp);
        // The shell script creates this file as its last act. It is deleted first, or one left by
        // an earlier run would end the wait at once.
        const CString strDone = CString(szTemp) + L"qm_editor_drag.done";
        ::DeleteFileW(strDone);
        // The host path of the folder: the file itself does not exist yet.
        const CString strHostDone =
            CString(CX11ClipboardTool::HostPath(szTemp).c_str()).TrimRight(L'/') + L"/qm_editor_drag.done";
        CString strCommand;
        // The pauses give the editor's loop time to see each move. The stop one pixel above the
        // target makes the last move a real one, so the loop gets a fresh position there before
        // the release. Afterwards the pointer is parked at 1,1, away from the windows. The touch
        // follows a semicolon, so it runs however xdotool ended; the tests judge the drop by its
        // result.
        strCommand.Format(L"sh -c \"xdotool mousemove %d %d sleep 0.3 mousedown 1 sleep 0.3 mousemove %d %d "
                          L"sleep 0.3 mousemove %d %d sleep 0.3 mousemove %d %d sleep 0.3 mouseup 1 sleep 0.3 "
                          L"mousemove 1 1; touch '%s'\"",
                          from.x, from.y, from.x + 8, from.y, to.x, to.y - 1, to.x, to.y, strHostDone.GetString());
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process = {};
        // CreateProcessW may write into its command line, so it gets the string's own buffer and
        // not a constant.
        if (!::CreateProcessW(L"Z:\\bin\\sh", strCommand.GetBuffer(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                              nullptr, nullptr, &startup, &process))
        {
            return false;
        }
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
        // At 25 ms a round this waits at least 10 seconds before it gives up. The drag loop runs
        // inside PumpPending, so a round can last much longer.
        for (int i = 0; i < 400; ++i)
        {
            PumpPending();
            if (::GetFileAttributesW(strDone) != INVALID_FILE_ATTRIBUTES)
            {
                // One more pass handles what the release left in the queue before the caller looks
                // at the text.
                PumpPending();
                ::DeleteFileW(strDone);
                return true;
            }
            ::Sleep(25);
        }
        return false;
    }
};
} // namespace

// "beta" is the range 6 to 10 and the press at 7 falls inside it, so it starts a drag and not a
// new selection. The drop at index 2 of "third" gives "th" + "beta" + "ird". Removal and insertion
// must share one step, which the byte comparison after a single Undo and Redo proves.
TEST_F(FxEditMouseDragTest, DraggedTextMovesTwoParagraphsDownAsOneUndoStep)
{
    CRichTextDocument document;
    for (LPCWSTR pszText : {L"alpha beta", L"second", L"third", L"fourth"})
    {
        CRichTextLine line;
        line.SetText(pszText);
        document.InsertLine(line);
    }
    CFxEdit* pEdit = MakeDocumentEditor(document);
    ASSERT_NE(nullptr, pEdit);
    pEdit->SetCaretPosition(EditPosition(0, 6), EditPosition(0, 10));
    const doctest::Bytes before = StoreOf(*pEdit);
    const int nSteps = pEdit->GetUndoStack().GetStepCount();

    ASSERT_TRUE(DragWithPointer(ScreenPointOf(pEdit, 0, 7), ScreenPointOf(pEdit, 2, 2)));
    EXPECT_EQ(std::vector<std::wstring>({L"alpha ", L"second", L"thbetaird", L"fourth"}), Describe(*pEdit));
    EXPECT_EQ(nSteps + 1, pEdit->GetUndoStack().GetStepCount());
    const doctest::Bytes after = StoreOf(*pEdit);

    ASSERT_TRUE(pEdit->Undo());
    EXPECT_EQ(before, StoreOf(*pEdit));
    ASSERT_TRUE(pEdit->Redo());
    EXPECT_EQ(after, StoreOf(*pEdit));
}

// The writable case shows that the same drag does work: "beta" leaves the source and lands after
// "one". In the read-only case the source must keep its text too, since a refused move may not
// delete anything.
TEST_F(FxEditMouseDragTest, ReadOnlyEditorRefusesTheDropOfAnotherEditor)
{
    struct
    {
        bool readOnly;
        std::vector<std::wstring> source;
        std::vector<std::wstring> target;
    } const cases[] = {
        {false, {L"alpha "}, {L"onebeta two"}},
        {true, {L"alpha beta"}, {L"one two"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.readOnly ? "read-only" : "writable");
        // The editors of the previous case are dropped first, so that their windows do not lie
        // under the pointer.
        m_editors.clear();
        CFxEdit* pSource = MakeLoadedEditor({L"alpha beta"}, {0, 0});
        CFxEdit* pTarget = MakeLoadedEditor({L"one two"}, {0, 0});
        ASSERT_NE(nullptr, pTarget);
        // The two editors share the host, one above the other with a 10 pixel gap, so both ends of
        // the drag are visible.
        pSource->MoveWindow(0, 0, kHostWidth, kHostHeight / 2 - 10);
        pTarget->MoveWindow(0, kHostHeight / 2, kHostWidth, kHostHeight / 2);
        pTarget->SetReadOnly(c.readOnly);
        pSource->SetCaretPosition(EditPosition(0, 6), EditPosition(0, 10));
        PumpPending();

        ASSERT_TRUE(DragWithPointer(ScreenPointOf(pSource, 0, 7), ScreenPointOf(pTarget, 0, 3)));
        EXPECT_EQ(c.source, Describe(*pSource));
        EXPECT_EQ(c.target, Describe(*pTarget));
        EXPECT_EQ(c.readOnly ? 0 : 1, pTarget->GetUndoStack().GetStepCount());
    }
}

TEST_F(FxEditMouseDragTest, DropWindowReadsTheThirdAttachmentAsAVirtualFile)
{
    CRichTextDocument document;
    CRichTextLine first;
    first.SetPlainText(L"x", 1);
    first.InsertAttachment(1, FileObject(L"a.txt", "alpha", 1));
    first.InsertAttachment(2, FileObject(L"b.txt", "beta", 2));
    document.InsertLine(first);
    CRichTextLine second;
    second.SetPlainText(L"y", 1);
    second.InsertAttachment(1, FileObject(L"c.dat", "gamma!", 1));
    document.InsertLine(second);
    CFxEdit* pEdit = MakeDocumentEditor(document);
    ASSERT_NE(nullptr, pEdit);
    pEdit->SelectAll();
    pEdit->Invalidate(FALSE);
    pEdit->UpdateWindow();
    const doctest::Bytes before = StoreOf(*pEdit);

    // The drop window lies right of the editor's host.
    const HWND hDropWnd = ::CreateWindowExW(WS_EX_TOOLWINDOW, TestWindowClass(), L"drop", WS_POPUP | WS_VISIBLE, 700,
                                            40, 200, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, hDropWnd);
    CRecordingDropTarget target(2);
    ASSERT_EQ(S_OK, ::RegisterDragDrop(hDropWnd, &target));
    PumpPending();

    // The point is the middle of the drop window: 700 + 100 and 40 + 100. The result is only
    // checked after the window is revoked and destroyed, so a failed assertion cannot leave OLE
    // holding a pointer to the target on this stack.
    const bool bDone = DragWithPointer(ScreenPointOf(pEdit, 0, 0), POINT{800, 140});
    ::RevokeDragDrop(hDropWnd);
    ::DestroyWindow(hDropWnd);
    ASSERT_TRUE(bDone);
    ASSERT_EQ(1, target.m_nDrops);
    EXPECT_EQ("gamma!", target.m_content);
    // Checked before the cast, so that reading the third descriptor stays within the copied bytes.
    ASSERT_GE(target.m_group.size(), sizeof(UINT) + 3 * sizeof(FILEDESCRIPTORW));
    const auto* pGroup = reinterpret_cast<const FILEGROUPDESCRIPTORW*>(target.m_group.data());
    EXPECT_EQ(3u, pGroup->cItems);
    EXPECT_STREQ(L"c.dat", pGroup->fgd[2].cFileName);
    // A copy leaves the note as it was.
    EXPECT_EQ(before, StoreOf(*pEdit));
}
