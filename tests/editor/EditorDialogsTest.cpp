/*
 * Drives the editor's file selection, hyperlink and paste special dialogs without a user. The
 * fixture puts hooks in place of the system file dialog, sounds, opening and dialling; what they
 * catch lands in g_events or m_seen, and the tests compare it with the expected outcome. Where a
 * dialog need not be modal, the tests build it and send it commands directly. For modal runs a
 * thread timer fires inside the dialog's own loop and carries out g_modalAction, which must end
 * the dialog, or the call that opened it would not return.
 */
#include "Shared/controls/ListRow.h"
#include "Shared/controls/PrivateMessages.h"
#include "Shared/controls/SButton.h"
#include "Shared/controls/SimpleTextList.h"
#include "Shared/document/ClipboardFormats.h"
#include "Shared/editor/dialogs/HyperlinkEditorDlg.h"
#include "Shared/editor/dialogs/PasteSpecialDlg.h"
#include "Shared/editor/dialogs/SelectFilesDlg.h"
#include "Shared/editor/win32/FxEdit.h"
#include "Shared/framework/CFileDialog.h"
#include "Shared/themes/UISound.h"
#include "tests/controls/SkinnedControlTest.h"
#include "tests/framework/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
// The host answers the note-link choice when a link is given.
class CLinkChoiceHost : public SkinnedControlHost
{
public:
    // Counts the question even when it refuses. An empty m_strLink plays the cancelled choice and
    // leaves both output strings untouched.
    bool ChooseInternalLink(CWnd*, CLanguage*, CString& strLink, CString& strTitle) override
    {
        ++m_nAsked;
        if (m_strLink.IsEmpty())
        {
            return false;
        }
        strLink = m_strLink;
        strTitle = m_strTitle;
        return true;
    }
    CString m_strLink;
    CString m_strTitle;
    int m_nAsked = 0;
};

// Shared by the three hooks in order of arrival, so comparing the whole list also catches an event
// too many.
std::vector<std::string> g_events; // "sound:", "open:", "dial:"

void SoundHook(LPCWSTR pszEvent, int)
{
    g_events.push_back("sound:" + std::string(CStringA(pszEvent).GetString()));
}
void OpenHook(const CString& strAddress, HWND)
{
    g_events.push_back("open:" + std::string(CStringA(strAddress).GetString()));
}
void DialHook(CWnd*, const CString& strNumber)
{
    g_events.push_back("dial:" + std::string(CStringA(strNumber).GetString()));
}
// Lives as long as the program, so the pointer handed to SetTestActions stays valid until TearDown
// withdraws it.
const HyperlinkTestActions kHooks = {&OpenHook, &DialHook};

struct SeenFileDialog
{
    CString strTitle;
    DWORD dwFlags = 0;
    std::vector<CString> filter;
    int nCalls = 0;
};

// Each test gets fresh hooks and a host of its own; since the hooks are global, TearDown has to
// withdraw them or they would reach into later tests.
class EditorDialogsTest : public SkinnedControlTest
{
protected:
    void SetUp() override
    {
        SkinnedControlTest::SetUp();
        m_pHost.reset(); // the link host below takes its place
        m_pLinkHost = std::make_unique<CLinkChoiceHost>();
        CFxEdit::SetFlashPreference([] { return false; });
        g_events.clear();
        SetUISoundHook(&SoundHook);
        CHyperlinkEditorDlg::SetTestActions(&kHooks);
    }
    void TearDown() override
    {
        CFileDialog::SetSeam(nullptr);
        CHyperlinkEditorDlg::SetTestActions(nullptr);
        SetUISoundHook(nullptr);
        CFxEdit::SetFlashPreference(nullptr);
        // Messages still queued are delivered while the link host exists; the host goes only
        // afterwards, and the base class cleans up last.
        PumpPending();
        m_pLinkHost.reset();
        SkinnedControlTest::TearDown();
    }

    void AnswerFiles(FileDialogAnswer answer)
    {
        // The answer is captured by value, because callers pass temporaries that are gone when the
        // dialog opens. The seam stays in place for later dialogs until another call or TearDown
        // replaces it.
        CFileDialog::SetSeam([this, answer](const OPENFILENAMEW& ofn, BOOL) {
            ++m_seen.nCalls;
            m_seen.strTitle = ofn.lpstrTitle != nullptr ? ofn.lpstrTitle : L"";
            m_seen.dwFlags = ofn.Flags;
            m_seen.filter.clear();
            // The filter is a run of zero-terminated strings closed by an empty one. "All files
            // (*.*)" and "*.*" thus give two entries, with each step skipping a string and its
            // zero; a null filter gives none.
            for (const wchar_t* p = ofn.lpstrFilter; p != nullptr && *p != 0; p += wcslen(p) + 1)
            {
                m_seen.filter.push_back(p);
            }
            return answer;
        });
    }
    static CString Text(CFxEdit* pField)
    {
        CString strText;
        pField->GetText(strText);
        return strText;
    }

    std::unique_ptr<CLinkChoiceHost> m_pLinkHost;
    SeenFileDialog m_seen;
};

// Set before the timer starts. It usually captures the test's dialog by reference, so it may run
// only while that dialog lives.
std::function<void()> g_modalAction;
HWND g_hModal = nullptr;

void CALLBACK ModalTimer(HWND, UINT, UINT_PTR nTimer, DWORD)
{
    // Until the dialog is on screen the timer keeps ticking without effect. It is stopped before
    // the action, since a message loop started by the action could otherwise run it a second time.
    if (g_hModal != nullptr && ::IsWindowVisible(g_hModal))
    {
        ::KillTimer(nullptr, nTimer);
        g_modalAction();
    }
}
} // namespace

TEST_F(EditorDialogsTest, SelectFilesAnswersFileLinksQuotedWhenAsked)
{
    struct Case
    {
        bool bMultiple;
        bool bQuote;
        FileDialogAnswer answer;
        const wchar_t* pszLinks;
    };
    // Quotes go around the whole link, prefix included, and only when asked for and the path has a
    // space: "a b.txt" gets them, "c.txt" does not. Several links are joined by a line break with
    // none at the end, and a cancelled dialog gives an empty text.
    const Case cases[] = {
        {true, true, {TRUE, L"C:\\data", {L"a b.txt", L"c.txt"}}, L"\"file://C:\\data\\a b.txt\"\r\nfile://C:\\data\\c.txt"},
        {true, false, {TRUE, L"C:\\data", {L"a b.txt", L"c.txt"}}, L"file://C:\\data\\a b.txt\r\nfile://C:\\data\\c.txt"},
        {false, false, {TRUE, L"C:\\my files", {L"plan.txt"}}, L"file://C:\\my files\\plan.txt"},
        {true, true, {FALSE, L"", {}}, L""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(CStringA(c.pszLinks).GetString());
        AnswerFiles(c.answer);
        EXPECT_STREQ(c.pszLinks, static_cast<LPCWSTR>(SelectFilesDlg(c.bMultiple, nullptr, nullptr, c.bQuote)));
        EXPECT_STREQ(L"SELECT_FILES_DLG_CAPTION", static_cast<LPCWSTR>(m_seen.strTitle));
        EXPECT_EQ((std::vector<CString>{L"All files (*.*)", L"*.*"}), m_seen.filter);
        // Only these flags are required; others may be set as well. Multiple selection is checked
        // apart, because it must follow the argument both ways.
        const DWORD dwWanted = OFN_FILEMUSTEXIST | OFN_SHAREAWARE | OFN_ENABLESIZING;
        EXPECT_EQ(dwWanted, m_seen.dwFlags & dwWanted);
        EXPECT_EQ(c.bMultiple, (m_seen.dwFlags & OFN_ALLOWMULTISELECT) != 0);
    }
}

TEST_F(EditorDialogsTest, FileAndNoteLinksFillTheAddress)
{
    AnswerFiles({TRUE, L"C:\\My Docs", {L"plan 2.txt"}});
    CHyperlinkEditorDlg dialog(nullptr);
    ASSERT_TRUE(dialog.Build(nullptr, L"http://old.example.com", L"Report"));
    // The command is handled before SendMessage returns, so the fields can be read at once. The
    // address is replaced, while the display text "Report" stays because it is not empty.
    dialog.SendMessage(WM_COMMAND, CHyperlinkEditorDlg::kInsertFileLinkId);
    EXPECT_STREQ(L"file://C:\\My Docs\\plan 2.txt", static_cast<LPCWSTR>(Text(dialog.GetAddressField())));
    EXPECT_STREQ(L"Report", static_cast<LPCWSTR>(Text(dialog.GetDisplayField())));
    EXPECT_EQ(::GetFocus(), dialog.GetAddressField()->GetSafeHwnd());

    // With no display text the file's name without its extension is filled in: "plan 2.txt" gives
    // "plan 2".
    dialog.GetDisplayField()->SetText(L"", false);
    dialog.SendMessage(WM_COMMAND, CHyperlinkEditorDlg::kInsertFileLinkId);
    EXPECT_STREQ(L"plan 2", static_cast<LPCWSTR>(Text(dialog.GetDisplayField())));

    // A cancelled choice leaves both fields.
    AnswerFiles({FALSE, L"", {}});
    dialog.SendMessage(WM_COMMAND, CHyperlinkEditorDlg::kInsertFileLinkId);
    EXPECT_STREQ(L"file://C:\\My Docs\\plan 2.txt", static_cast<LPCWSTR>(Text(dialog.GetAddressField())));

    // The note choice: cancelled by default, else the link and its title.
    dialog.SendMessage(WM_COMMAND, CHyperlinkEditorDlg::kInsertNoteLinkId);
    // The host was asked once and refused, as m_strLink was still empty, so the file link from
    // before must remain.
    EXPECT_EQ(1, m_pLinkHost->m_nAsked);
    EXPECT_STREQ(L"file://C:\\My Docs\\plan 2.txt", static_cast<LPCWSTR>(Text(dialog.GetAddressField())));
    // From here on the host accepts. The display field is emptied first, as the note's title is
    // expected to fill an empty one.
    m_pLinkHost->m_strLink = L"link://Notes/Garden";
    m_pLinkHost->m_strTitle = L"Garden";
    dialog.GetDisplayField()->SetText(L"", false);
    dialog.SendMessage(WM_COMMAND, CHyperlinkEditorDlg::kInsertNoteLinkId);
    EXPECT_STREQ(L"link://Notes/Garden", static_cast<LPCWSTR>(Text(dialog.GetAddressField())));
    EXPECT_STREQ(L"Garden", static_cast<LPCWSTR>(Text(dialog.GetDisplayField())));
}

TEST_F(EditorDialogsTest, TestWarnsOpensOrDials)
{
    struct Case
    {
        const wchar_t* pszAddress;
        const char* pszEvent;
    };
    // An empty address and a note link only sound the warning. A phone number or a "call:" address
    // is dialled, while web, IP and file addresses are opened; in both ways the text is handed on
    // as typed, prefix included.
    const Case cases[] = {
        {L"", "sound:WarnMsg"},
        {L"link://Notes/Garden", "sound:WarnMsg"},
        {L"+49 30 1234 5678", "dial:+49 30 1234 5678"},
        {L"call:555", "dial:call:555"},
        {L"www.example.com", "open:www.example.com"},
        {L"192.168.1.1", "open:192.168.1.1"},
        {L"file://C:\\tools\\run.exe", "open:file://C:\\tools\\run.exe"},
    };
    CHyperlinkEditorDlg dialog(nullptr);
    ASSERT_TRUE(dialog.Build(nullptr, L"", L""));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszEvent);
        // One dialog serves all cases, so earlier events must go before the next address is
        // tested.
        g_events.clear();
        dialog.GetAddressField()->SetText(c.pszAddress, true);
        dialog.SendMessage(WM_COMMAND, CHyperlinkEditorDlg::kTestId);
        EXPECT_EQ(std::vector<std::string>{c.pszEvent}, g_events);
    }
}

TEST_F(EditorDialogsTest, OkReturnsTheFieldsAndCancelTheCancelCode)
{
    for (bool bOk : {true, false})
    {
        CHyperlinkEditorDlg dialog(nullptr);
        g_hModal = nullptr;
        // Both passes overwrite the fields before closing, so the cancel pass shows that edited
        // text is not carried into the dialog's members.
        g_modalAction = [&dialog, bOk] {
            dialog.GetAddressField()->SetText(L"https://example.org", true);
            dialog.GetDisplayField()->SetText(L"Example", true);
            dialog.SendMessage(WM_COMMAND, bOk ? IDOK : IDCANCEL);
        };
        ::SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR nTimer, DWORD) {
            // The window is created within Execute, so its handle is not known beforehand. Each
            // tick looks it up by class name, and a null result makes ModalTimer wait for the next
            // one.
            g_hModal = ::FindWindowW(L"HyperlinkEditor Dlg", nullptr);
            ModalTimer(nullptr, 0, nTimer, 0);
        });
        const int nResult = dialog.Execute(nullptr, L"http://old", L"Old");
        // OK is reported as 1 and cancel as IDCANCEL, which is 2.
        EXPECT_EQ(bOk ? 1 : IDCANCEL, nResult);
        EXPECT_STREQ(bOk ? L"https://example.org" : L"http://old", static_cast<LPCWSTR>(dialog.m_strAddress));
        EXPECT_STREQ(bOk ? L"Example" : L"Old", static_cast<LPCWSTR>(dialog.m_strDisplayText));
    }
}

namespace
{
// Puts the formats on the clipboard, each with a few bytes.
bool PutFormats(const std::vector<UINT>& formats)
{
    // Opening fails while another program holds the clipboard; the callers assert on the result,
    // since stale contents would make their lists meaningless.
    if (!::OpenClipboard(nullptr))
    {
        return false;
    }
    ::EmptyClipboard();
    for (UINT nFormat : formats)
    {
        HGLOBAL hData = nullptr;
        if (nFormat == CF_DIB)
        {
            // A header plus 4 bytes is a complete bitmap of one pixel at 32 bits.
            hData = ::GlobalAlloc(GMEM_MOVEABLE, sizeof(BITMAPINFOHEADER) + 4);
            auto* pHeader = static_cast<BITMAPINFOHEADER*>(::GlobalLock(hData));
            *pHeader = {};
            pHeader->biSize = sizeof(BITMAPINFOHEADER);
            pHeader->biWidth = 1;
            pHeader->biHeight = 1;
            pHeader->biPlanes = 1;
            pHeader->biBitCount = 32;
            ::GlobalUnlock(hData);
        }
        else
        {
            // Three characters and the zero of L"abc" take 8 bytes, which makes valid Unicode
            // text; the other formats get the same bytes, as these tests depend on their presence
            // alone. Once set, the memory belongs to the clipboard and must not be freed here.
            hData = ::GlobalAlloc(GMEM_MOVEABLE, 8);
            std::memcpy(::GlobalLock(hData), L"abc", 8);
            ::GlobalUnlock(hData);
        }
        ::SetClipboardData(nFormat, hData);
    }
    ::CloseClipboard();
    return true;
}
} // namespace

TEST_F(EditorDialogsTest, PasteSpecialListsTheOfferedFormatsInItsOrder)
{
    const UINT nHtml = GetHtmlClipboardFormat();
    const UINT nRtf = GetRtfClipboardFormat();
    const UINT nOwn = GetRichTextClipboardFormat();
    const UINT nNote = GetNoteDataClipboardFormat();
    const UINT nTree = GetTreeDataClipboardFormat(false);
    const UINT nTree100 = GetTreeDataClipboardFormat(true);
    struct Case
    {
        std::vector<UINT> put;
        bool bTree;
        bool bEditor;
        std::vector<UINT> listed;
    };
    // The lists are put in another order than they are expected back, so the dialog's own ranking
    // shows. The tree flag admits note and tree data, the editor flag admits text: a note with
    // text lists both when both flags are set, and a note alone lists nothing without the tree
    // flag.
    const Case cases[] = {
        {{CF_DIB, CF_UNICODETEXT}, false, true, {CF_UNICODETEXT, CF_DIB}},
        {{CF_UNICODETEXT, nOwn, nRtf, nHtml}, false, true, {nHtml, nRtf, nOwn, CF_UNICODETEXT}},
        {{nNote, nTree100, nTree, CF_UNICODETEXT}, true, false, {nTree, nTree100, nNote}},
        {{nNote, CF_UNICODETEXT}, true, true, {nNote, CF_UNICODETEXT}},
        {{nNote}, false, true, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.listed.size());
        ASSERT_TRUE(PutFormats(c.put));
        CPasteSpecialDlg dialog(nullptr, c.bTree, c.bEditor, nullptr);
        ASSERT_NE(nullptr, dialog.GetSafeHwnd());
        EXPECT_EQ(c.listed, dialog.GetListedFormats());
        ASSERT_EQ(static_cast<int>(c.listed.size()), dialog.GetList()->GetRowCount());
        for (size_t i = 0; i < c.listed.size(); ++i)
        {
            EXPECT_EQ(GetClipboardFormatDisplayName(c.listed[i]),
                      dialog.GetList()->GetRow(static_cast<int>(i))->m_columns[0]);
        }
        // The first row is selected from the start; with nothing to list there is no current row
        // and Paste is disabled.
        EXPECT_EQ(c.listed.empty() ? -1 : 0, dialog.GetList()->GetCurRow());
        EXPECT_EQ(!c.listed.empty(), dialog.GetPasteButton()->IsWindowEnabled() != FALSE);
        EXPECT_EQ(0, dialog.GetChosenFormat());
    }
}

TEST_F(EditorDialogsTest, PasteSpecialAnActivatedRowIsChosenAtOnce)
{
    struct Case
    {
        UINT nMessage;
        WPARAM wParam;
        int nRow;
        int nResult;
        UINT nChosen;
    };
    // The rows stand as HTML, RTF, Unicode text, so row 2 is CF_UNICODETEXT and row 1 is RTF.
    // Activating a row closes with IDOK just as the button does, while cancelling leaves the
    // chosen format at 0 despite the selected row.
    const Case cases[] = {
        {UWM_ITEM_ACTIVATED, 0, 2, IDOK, CF_UNICODETEXT},
        {WM_COMMAND, IDOK, 1, IDOK, GetRtfClipboardFormat()},
        {WM_COMMAND, IDCANCEL, 1, IDCANCEL, 0},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(PutFormats({CF_UNICODETEXT, GetRtfClipboardFormat(), GetHtmlClipboardFormat()}));
        CPasteSpecialDlg dialog(nullptr, false, true, nullptr);
        ASSERT_EQ(3u, dialog.GetListedFormats().size());
        // This dialog has its window after construction, so the handle can be set here and
        // ModalTimer used directly; it acts once DoModal has made the window visible.
        g_hModal = dialog.GetSafeHwnd();
        g_modalAction = [&dialog, &c] {
            dialog.GetList()->SetCurRow(c.nRow);
            EXPECT_EQ(c.nRow, dialog.GetList()->GetCurRow());
            dialog.SendMessage(c.nMessage, c.wParam, 0);
        };
        ::SetTimer(nullptr, 0, 20, &ModalTimer);
        EXPECT_EQ(c.nResult, dialog.DoModal(true));
        EXPECT_EQ(c.nChosen, dialog.GetChosenFormat());
    }
}
