/*
 * Exercises OLE data transfer in one process: a data source offers global blocks and rendered file
 * data, a data object reads them, and a drop target receives them. The tests call the COM
 * interfaces directly, playing the part the system has in a real drag, and so must keep the
 * reference counts and the order of enter, over, leave and drop themselves. Small builders make
 * the memory blocks, and recording subclasses note what the framework asked of them. OLE has to be
 * initialised on the thread before any of this, which the fixture does once for its suite.
 */
#include "Shared/framework/COleDataObject.h"
#include "Shared/framework/COleDataSource.h"
#include "Shared/framework/COleDropTarget.h"
#include "Shared/framework/CFile.h"
#include "Shared/framework/CString.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <cstring>
#include <memory>
#include <string>

namespace
{
class COle : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ::OleInitialize(nullptr); }
    static void TearDownTestSuite() { ::OleUninitialize(); }
};

// Returns a movable block that the caller owns, until it is handed to a data source or freed. Such
// a block has to be locked to get at its bytes.
HGLOBAL MakeGlobal(const void* pData, SIZE_T nSize)
{
    HGLOBAL hGlobal = ::GlobalAlloc(GMEM_MOVEABLE, nSize);
    std::memcpy(::GlobalLock(hGlobal), pData, nSize);
    ::GlobalUnlock(hGlobal);
    return hGlobal;
}

HGLOBAL MakeText(const wchar_t* pszText)
{
    // The extra character carries the terminator, which the readers rely on to find the end of the
    // text.
    return MakeGlobal(pszText, (wcslen(pszText) + 1) * sizeof(wchar_t));
}

// A DROPFILES block naming one file.
HGLOBAL MakeFileDrop(const wchar_t* pszPath)
{
    // Two characters more than the path: its terminator and the empty name that closes the list.
    // Both come from the zero fill of the block, so a path of 14 characters takes 32 bytes here.
    size_t nPath = (wcslen(pszPath) + 2) * sizeof(wchar_t);
    std::string block(sizeof(DROPFILES) + nPath, '\0');
    DROPFILES* pDrop = reinterpret_cast<DROPFILES*>(block.data());
    // An offset in bytes from the start of the structure to the list of names, not a pointer.
    pDrop->pFiles = sizeof(DROPFILES);
    pDrop->fWide = TRUE;
    std::memcpy(block.data() + sizeof(DROPFILES), pszPath, wcslen(pszPath) * sizeof(wchar_t));
    return MakeGlobal(block.data(), block.size());
}

// The length comes from GlobalSize, so comparing the result with a text also checks that the block
// has no spare bytes.
std::string GlobalBytes(HGLOBAL hGlobal)
{
    std::string bytes(static_cast<const char*>(::GlobalLock(hGlobal)), ::GlobalSize(hGlobal));
    ::GlobalUnlock(hGlobal);
    return bytes;
}

const CLIPFORMAT kFileContents = static_cast<CLIPFORMAT>(::RegisterClipboardFormatW(L"FileContents"));

// Renders "item N" for the index asked for; remembers what it was asked.
class CRenderingSource : public COleDataSource
{
public:
    BOOL OnRenderFileData(LPFORMATETC lpFormatEtc, CFile* pFile) override
    {
        m_nLastIndex = lpFormatEtc->lindex;
        std::string text = "item " + std::to_string(lpFormatEtc->lindex);
        // Written without a terminator, so "item 2" is exactly 6 bytes.
        pFile->Write(text.data(), static_cast<UINT>(text.size()));
        return TRUE;
    }
    // Starts at -2 because -1 is itself a valid index, meaning the data as a whole; a source that
    // was never asked can thus be told apart.
    LONG m_nLastIndex = -2;
};
} // namespace

TEST_F(COle, DataSourceAnswersCachedAndDelayedFormatsThroughItsDataObject)
{
    CRenderingSource source;
    // The source takes over the block, so the test does not free it.
    source.CacheGlobalData(CF_UNICODETEXT, MakeText(L"hello"));
    source.DelayRenderFileData(kFileContents);
    IDataObject* pData = source.GetDataObject();

    FORMATETC text = {CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    EXPECT_EQ(S_OK, pData->QueryGetData(&text));
    STGMEDIUM medium = {};
    ASSERT_EQ(S_OK, pData->GetData(&text, &medium));
    EXPECT_EQ(CString(L"hello"), CString(static_cast<const wchar_t*>(::GlobalLock(medium.hGlobal))));
    ::GlobalUnlock(medium.hGlobal);
    ::ReleaseStgMedium(&medium); // a copy: the cached block stays

    // Delayed, any index: the block is exactly the rendered size.
    FORMATETC contents = {kFileContents, nullptr, DVASPECT_CONTENT, 2, TYMED_HGLOBAL};
    ASSERT_EQ(S_OK, pData->GetData(&contents, &medium));
    // The format was registered without an index, yet the index of the request must reach the
    // renderer.
    EXPECT_EQ(2, source.m_nLastIndex);
    EXPECT_EQ("item 2", GlobalBytes(medium.hGlobal));
    ::ReleaseStgMedium(&medium);

    // Into the caller's block, and as a stream.
    STGMEDIUM here = {};
    here.tymed = TYMED_HGLOBAL;
    here.hGlobal = ::GlobalAlloc(GMEM_MOVEABLE, 64);
    ASSERT_EQ(S_OK, pData->GetDataHere(&contents, &here));
    // The block was allocated with 64 bytes but must now measure 6, so GetDataHere has to shrink
    // the caller's block while its handle stays the same.
    EXPECT_EQ("item 2", GlobalBytes(here.hGlobal));
    ::ReleaseStgMedium(&here);
    FORMATETC stream = {kFileContents, nullptr, DVASPECT_CONTENT, 0, TYMED_ISTREAM};
    ASSERT_EQ(S_OK, pData->GetData(&stream, &medium));
    char buffer[16] = {};
    ULONG nRead = 0;
    // Reads without seeking first, so the stream must be handed over positioned at its start.
    medium.pstm->Read(buffer, sizeof(buffer), &nRead);
    EXPECT_EQ("item 0", std::string(buffer, nRead));
    ::ReleaseStgMedium(&medium);

    IEnumFORMATETC* pEnum = nullptr;
    ASSERT_EQ(S_OK, pData->EnumFormatEtc(DATADIR_GET, &pEnum));
    // Has room for more formats than the two expected, so that a surplus one would show in the
    // count.
    FORMATETC formats[4] = {};
    ULONG nFormats = 0;
    pEnum->Next(4, formats, &nFormats);
    pEnum->Release();
    EXPECT_EQ(2u, nFormats);

    FORMATETC unknown = {CF_DIB, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    EXPECT_EQ(DV_E_FORMATETC, pData->QueryGetData(&unknown));
    EXPECT_EQ(E_NOTIMPL, pData->SetData(&text, &medium, FALSE));
    source.Empty();
    // Emptying the source takes effect through an interface pointer that was handed out earlier.
    EXPECT_EQ(DV_E_FORMATETC, pData->QueryGetData(&text));
    pData->Release();
}

TEST_F(COle, MemberDataSourceOutlivesEveryReleaseAndCutsItsInterfaceWhenGone)
{
    struct COwner
    {
        COleDataSource m_source; // a member, as windows hold theirs
    };
    // On the heap, so that the owner can be destroyed while the test still holds the interface.
    auto pOwner = std::make_unique<COwner>();
    pOwner->m_source.CacheGlobalData(CF_UNICODETEXT, MakeText(L"x"));
    IDataObject* pData = pOwner->m_source.GetDataObject();
    pData->AddRef();
    pData->Release();
    pData->Release(); // the last outside reference: the source stays
    // The source is part of COwner and was not allocated by itself, so dropping the last reference
    // must not delete it. It has to hand out a working interface again.
    pData = pOwner->m_source.GetDataObject();
    FORMATETC text = {CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    EXPECT_EQ(S_OK, pData->QueryGetData(&text));
    pOwner.reset();
    // The reference still held keeps the interface object alive after its source is gone, and its
    // calls must fail instead of reaching into the destroyed source.
    EXPECT_EQ(E_UNEXPECTED, pData->QueryGetData(&text));
    pData->Release();
}

TEST_F(COle, DataObjectReadsGlobalAndFileData)
{
    CRenderingSource source;
    source.CacheGlobalData(CF_UNICODETEXT, MakeText(L"abc"));
    source.DelayRenderFileData(kFileContents);
    COleDataObject data;
    // TRUE hands the reference from GetDataObject over to data, which is why the test has no
    // Release of its own.
    data.Attach(source.GetDataObject(), TRUE);
    EXPECT_TRUE(data.IsDataAvailable(CF_UNICODETEXT));
    EXPECT_FALSE(data.IsDataAvailable(CF_HDROP));
    // Gives the caller a block of its own, which the test frees below.
    HGLOBAL hText = data.GetGlobalData(CF_UNICODETEXT);
    ASSERT_NE(nullptr, hText);
    EXPECT_EQ(CString(L"abc"), CString(static_cast<const wchar_t*>(::GlobalLock(hText))));
    ::GlobalUnlock(hText);
    ::GlobalFree(hText);
    std::unique_ptr<CFile> pFile(data.GetFileData(kFileContents));
    ASSERT_NE(nullptr, pFile);
    char buffer[16] = {};
    UINT nRead = pFile->Read(buffer, sizeof(buffer));
    // GetFileData was called without a format description, so the request carries index -1.
    EXPECT_EQ("item -1", std::string(buffer, nRead));
    data.BeginEnumFormats();
    FORMATETC format = {};
    int nFormats = 0;
    while (data.GetNextFormat(&format))
    {
        ++nFormats;
    }
    EXPECT_EQ(2, nFormats);
}

namespace
{
// Logs the calls in the order they arrive and keeps what was dropped.
class CRecordingTarget : public COleDropTarget
{
public:
    DROPEFFECT OnDragEnter(CWnd*, COleDataObject* pData, DWORD dwKeyState, CPoint point) override
    {
        TheLog().Add("enter " + std::to_string(point.x) + "," + std::to_string(point.y));
        return Effect(pData, dwKeyState);
    }
    DROPEFFECT OnDragOver(CWnd*, COleDataObject* pData, DWORD dwKeyState, CPoint) override
    {
        TheLog().Add("over");
        return Effect(pData, dwKeyState);
    }
    void OnDragLeave(CWnd*) override { TheLog().Add("leave"); }
    BOOL OnDrop(CWnd*, COleDataObject* pData, DROPEFFECT dropEffect, CPoint) override
    {
        TheLog().Add("drop " + std::to_string(dropEffect));
        if (pData->IsDataAvailable(CF_HDROP))
        {
            HGLOBAL hDrop = pData->GetGlobalData(CF_HDROP);
            wchar_t path[MAX_PATH] = {};
            ::DragQueryFileW(static_cast<HDROP>(hDrop), 0, path, MAX_PATH);
            m_strDropped = path;
            ::GlobalFree(hDrop);
        }
        else
        {
            HGLOBAL hText = pData->GetGlobalData(CF_UNICODETEXT);
            m_strDropped = static_cast<const wchar_t*>(::GlobalLock(hText));
            ::GlobalUnlock(hText);
            ::GlobalFree(hText);
        }
        return TRUE;
    }

    CString m_strDropped;

private:
    // Files, or any data while Ctrl is held, are copied; text is otherwise moved and everything
    // else refused. Enter and over share this rule, so the answer stays the same during a drag.
    static DROPEFFECT Effect(COleDataObject* pData, DWORD dwKeyState)
    {
        if (pData->IsDataAvailable(CF_HDROP) || (dwKeyState & MK_CONTROL) != 0)
        {
            return DROPEFFECT_COPY;
        }
        return pData->IsDataAvailable(CF_UNICODETEXT) ? DROPEFFECT_MOVE : DROPEFFECT_NONE;
    }
};

// COM has no call that reads the count, so it is taken from the result of a matching Release. Only
// comparisons between two readings are meaningful.
ULONG RefCount(IUnknown* pUnknown)
{
    pUnknown->AddRef();
    return pUnknown->Release();
}
} // namespace

TEST_F(COle, DropTargetTakesTextAndFilesThroughItsInterface)
{
    struct Case
    {
        CLIPFORMAT cfFormat;
        HGLOBAL (*make)();
        DROPEFFECT effect;
        CString dropped;
    } cases[] = {
        {CF_UNICODETEXT, [] { return MakeText(L"dragged text"); }, DROPEFFECT_MOVE, L"dragged text"},
        {CF_HDROP, [] { return MakeFileDrop(L"C:\\notes\\a.txt"); }, DROPEFFECT_COPY, L"C:\\notes\\a.txt"},
    };
    for (const Case& c : cases)
    {
        CWnd wnd;
        ASSERT_TRUE(CreateTopWindow(wnd));
        // Moves the window away from the screen's origin, so that screen and client coordinates
        // differ and a missing conversion would show in the log.
        wnd.MoveWindow(40, 30, 200, 150);
        CRecordingTarget target;
        ASSERT_TRUE(target.Register(&wnd));
        COleDataSource source;
        source.CacheGlobalData(c.cfFormat, c.make());
        IDataObject* pData = source.GetDataObject();
        IDropTarget* pTarget = target.GetDropTargetInterface();
        TheLog().Clear();

        POINT screen = {10, 20};
        wnd.ClientToScreen(&screen);
        POINTL pt = {screen.x, screen.y};
        DWORD dwEffect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        ASSERT_EQ(S_OK, pTarget->DragEnter(pData, MK_LBUTTON, pt, &dwEffect));
        EXPECT_EQ(c.effect, dwEffect);
        // The value is both input and output: it brings in the effects the source allows and comes
        // back as the one chosen. It must therefore be set again before each call.
        dwEffect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        pTarget->DragOver(MK_LBUTTON, pt, &dwEffect);
        pTarget->DragLeave();
        dwEffect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        // The leave ended the first drag, so the drop needs a new enter before it.
        pTarget->DragEnter(pData, MK_LBUTTON, pt, &dwEffect);
        dwEffect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        ASSERT_EQ(S_OK, pTarget->Drop(pData, 0, pt, &dwEffect));
        EXPECT_EQ(c.effect, dwEffect);
        EXPECT_EQ(c.dropped, target.m_strDropped);
        // The second "over" has no DragOver call behind it: Drop asks OnDragOver for the effect
        // before it calls OnDrop. Moved text is logged as "drop 2", copied files as "drop 1".
        std::vector<std::string> expected = {"enter 10,20", "over", "leave", "enter 10,20", "over",
                                             "drop " + std::to_string(c.effect)};
        EXPECT_EQ(expected, TheLog().Entries());
        pData->Release();
    }
}

TEST_F(COle, DropTargetIsRevokedWhenItsWindowIsDestroyed)
{
    CRecordingTarget target;
    IDropTarget* pTarget = target.GetDropTargetInterface();
    ULONG nUnregistered = RefCount(pTarget);
    {
        CWnd wnd;
        ASSERT_TRUE(CreateTopWindow(wnd));
        ASSERT_TRUE(target.Register(&wnd));
        // Registering makes OLE hold the interface. How many references it takes is left open, so
        // only an increase is required.
        EXPECT_GT(RefCount(pTarget), nUnregistered);
        EXPECT_FALSE(target.Register(&wnd));
        wnd.DestroyWindow();
        // The count is read while wnd is still in scope, so the release must come from destroying
        // the window and not from the CWnd destructor.
        EXPECT_EQ(nUnregistered, RefCount(pTarget));
    }
    TheLog().Clear();
    COleDataSource source;
    source.CacheGlobalData(CF_UNICODETEXT, MakeText(L"late"));
    IDataObject* pData = source.GetDataObject();
    DWORD dwEffect = DROPEFFECT_COPY;
    POINTL pt = {0, 0};
    pTarget->DragEnter(pData, MK_LBUTTON, pt, &dwEffect);
    // The interface can still be called without a window, but it must offer no effect and leave
    // the overrides uncalled, as the empty log shows.
    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), dwEffect);
    EXPECT_TRUE(TheLog().Entries().empty());
    pData->Release();

    CWnd another; // free to serve another window
    ASSERT_TRUE(CreateTopWindow(another));
    EXPECT_TRUE(target.Register(&another));
}
