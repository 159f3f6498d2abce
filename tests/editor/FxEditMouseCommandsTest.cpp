// What mouse actions start: the link dialog, opening an attachment, the
// armed format painter, picked icons and the context menu's conditions.
#include "DialogTestSupport.h"
#include "FxEditObjectsTestSupport.h"

#include "Shared/controls/PrivateMessages.h"
#include "Shared/controls/SIconMenu.h"
#include "Shared/controls/SMenu.h"
#include "Shared/controls/SMenuItem.h"
#include "Shared/core/ShellLayer.h"
#include "Shared/document/FormatPainterBuffer.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/images/DibImage.h"
#include "Shared/editor/win32/FxEditCommands.h"
#include "Shared/themes/Skin.h"
#include "tests/framework/BareEnginePrefs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// The plain lines do not have this color, so finding it on one of their characters shows that the
// painter put it there.
const COLORREF kRed = RGB(220, 0, 0);

// Records the files the launcher opens instead of starting programs.
class CLaunchRecorder : public CShellLayer
{
public:
    // Being constructed is enough to catch launches, and leaving the scope ends it. The recorder
    // must therefore exist before the click that opens a file.
    CLaunchRecorder() { SetShellLayer(this); }
    ~CLaunchRecorder() override { SetShellLayer(nullptr); }
    bool ShellExecuteEx(SHELLEXECUTEINFOW& info) override
    {
        // Building a wstring from a null pointer is undefined, so a missing file name is recorded
        // as an empty one.
        m_files.push_back(info.lpFile != nullptr ? info.lpFile : L"");
        // The shell reports success with a value above 32; 42 is simply one of those.
        info.hInstApp = reinterpret_cast<HINSTANCE>(42);
        return true;
    }
    INT_PTR ShellExecute(HWND, LPCWSTR, LPCWSTR pszFile, int) override
    {
        m_files.push_back(pszFile);
        return 42;
    }
    std::vector<std::wstring> m_files;
};

// Mouse messages carry flags for Shift and Ctrl but none for Alt, so Alt has to be set in the
// thread's keyboard state. It stays set until the next call, also across tests on the same thread.
void SetKeyDown(int nKey, bool bDown)
{
    BYTE state[256] = {};
    ::GetKeyboardState(state);
    // The high bit of a key's byte marks it as held down.
    state[nKey] = bDown ? 0x80 : 0;
    ::SetKeyboardState(state);
}

LPARAM PointParam(POINT pt)
{
    // x goes into the low word and y into the high word, so (10, 20) becomes 0x0014000A.
    return MAKELPARAM(pt.x, pt.y);
}

// Items of the open context menu: id and text, separators (id 0) left out
// (the test language has no texts for most items); the
// number of icon rows of the insert submenu's icon grid.
struct MenuItemSeen
{
    int id;
    std::wstring text;
};
// A timer callback gets no pointer of its own, so the results are passed through globals.
// OpenContextMenu resets them before each menu.
std::vector<MenuItemSeen> g_items;
// -1 stands for no icon grid found, which no real row count can be mistaken for.
int g_nIconRows = -1;

// Runs while the menu is open, from the message loop inside the right-click's SendMessage. It
// copies what the tests need and closes the menu, which lets that SendMessage return.
void CALLBACK ReadOpenMenu(HWND, UINT, UINT_PTR nTimer, DWORD)
{
    // Null until the menu is up. The timer is then left running, so the next tick tries again.
    CSMenu* pMenu = dynamic_cast<CSMenu*>(CSMenuBase::GetActiveMenu());
    if (pMenu == nullptr)
    {
        return;
    }
    ::KillTimer(nullptr, nTimer);
    for (int i = 0; i < pMenu->GetItemCount(); ++i)
    {
        const CSMenuItem* pItem = pMenu->GetItem(i);
        if (pItem->m_nId != 0)
        {
            g_items.push_back({pItem->m_nId, pItem->m_strText.GetString()});
        }
    }
    // Both lookups may fail: the cast of a null submenu gives null, and the icon grid is asked for
    // only when the insert submenu exists.
    auto* pInsert = dynamic_cast<CSMenu*>(pMenu->GetSubMenu(IDM_FXEDIT_INSERT_SUBMENU));
    auto* pIcons = pInsert != nullptr ? dynamic_cast<CSIconMenu*>(pInsert->GetSubMenu(IDM_EDIT_INSERT_ICON)) : nullptr;
    g_nIconRows = pIcons != nullptr ? pIcons->GetRowCount() : -1;
    // Comes last, after the items and the row count have been copied out of the menu.
    pMenu->Close(false, nullptr);
}

bool Has(int nId)
{
    for (const MenuItemSeen& item : g_items)
    {
        if (item.id == nId)
        {
            return true;
        }
    }
    return false;
}

std::wstring TextOf(int nId)
{
    for (const MenuItemSeen& item : g_items)
    {
        if (item.id == nId)
        {
            return item.text;
        }
    }
    // Tells a missing item from one whose text is empty, which matters because the test language
    // leaves most texts out.
    return L"(none)";
}

// Null leaves the clipboard empty, which is how a case asks for nothing to paste.
void PutTextOnClipboard(LPCWSTR pszText)
{
    // A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_TRUE(::OpenClipboard(nullptr));
    ::EmptyClipboard();
    if (pszText != nullptr)
    {
        // Includes the terminating null that the Unicode text format requires: "x" takes 4 bytes.
        const size_t nBytes = (wcslen(pszText) + 1) * sizeof(wchar_t);
        // Clipboard blocks must be movable. After SetClipboardData the system owns the block, so
        // it is not freed here.
        HGLOBAL hBlock = ::GlobalAlloc(GMEM_MOVEABLE, nBytes);
        std::memcpy(::GlobalLock(hBlock), pszText, nBytes);
        ::GlobalUnlock(hBlock);
        ::SetClipboardData(CF_UNICODETEXT, hBlock);
    }
    ::CloseClipboard();
}

class FxEditMouseCommandsTest : public FxEditObjectsTest
{
protected:
    void TearDown() override
    {
        // A test that stops at a failed assertion may leave Alt down. It is released here so that
        // the next test's clicks are not taken for Alt+clicks.
        SetKeyDown(VK_MENU, false);
        FxEditObjectsTest::TearDown();
    }

    // A painted note editor with a language over the given lines.
    CFxEdit* MakeNote(const std::vector<CRichTextLine>& lines, int nMode = FxEditModeRich)
    {
        auto pEdit = std::make_unique<CFxEdit>(m_language.Get());
        if (!pEdit->Create(&m_host, nMode, false, true, false))
        {
            return nullptr;
        }
        // Modes other than rich get a height of 24 pixels, as for a one-line field.
        pEdit->MoveWindow(0, 0, kHostWidth, nMode == FxEditModeRich ? kHostHeight : 24);
        CRichTextDocument document;
        for (const CRichTextLine& line : lines)
        {
            document.InsertLine(line);
        }
        pEdit->LoadDocument(document, 0, 0, 0, 0, 0, nullptr);
        // The fixture owns the editor from here on and pEdit is empty after the move, so the lines
        // below go through back(). The returned pointer is good until m_editors is cleared.
        m_editors.push_back(std::move(pEdit));
        Paint(m_editors.back().get());
        return m_editors.back().get();
    }

    static CRichTextLine Line(LPCWSTR pszText)
    {
        CRichTextLine line;
        line.SetText(CString(pszText));
        return line;
    }

    static void Paint(CFxEdit* pEdit)
    {
        pEdit->Invalidate(FALSE);
        // Paints at once through a direct WM_PAINT, so no message pump is needed before positions
        // are read.
        pEdit->UpdateWindow();
    }

    // The messages are sent, not posted, so the selection is complete when this returns. The
    // release carries no button flag, since the flags describe the state after the event.
    static void Drag(CFxEdit* pEdit, POINT from, POINT to)
    {
        pEdit->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, PointParam(from));
        pEdit->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, PointParam(to));
        pEdit->SendMessage(WM_LBUTTONUP, 0, PointParam(to));
    }

    static void OpenContextMenu(CFxEdit* pEdit, POINT pt)
    {
        // Emptied first, so a menu that never opens can't pass with the items of the one before.
        g_items.clear();
        g_nIconRows = -1;
        ::SetTimer(nullptr, 0, 30, &ReadOpenMenu);
        // The timer is already running here because the click does not return until the menu has
        // closed; set afterwards, it would never get to close it.
        pEdit->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, PointParam(pt));
        pEdit->SendMessage(WM_RBUTTONUP, 0, PointParam(pt));
    }

    CDialogTestLanguage m_language;
    CBareEnginePrefs m_prefs;
    CFormatPainterBuffer m_picked;
};
} // namespace

TEST_F(FxEditMouseCommandsTest, AltClickEditsTheLinkAndADoubleClickOpensTheAttachment)
{
    CRichTextLine link = Line(L"the web and more");
    const CString strTarget(L"https://example.org/");
    // Both ends are included: 0 to 6 covers the seven characters of "the web", the text the dialog
    // is expected to show below.
    link.SetLink(0, 6, &strTarget);
    CRichTextLine files = Line(L"see  end");
    CRichTextAttachment object(AttachmentTypeFile);
    object.SetFileData(MakeContent("abc"), L"list.qmnone");
    // The file name has to come back unchanged with the watched copy at the end of the test.
    object.SetPosition(4);
    // Position 4 lies between the two blanks of "see  end", so the attachment has plain text on
    // both sides.
    files.InsertAttachment(4, object);
    CFxEdit* pEdit = MakeNote({link, files});
    ASSERT_NE(nullptr, pEdit);
    ASSERT_FALSE(pEdit->GetLinkAreas().empty());
    const RECT area = pEdit->GetLinkAreas()[0].rect;
    // The middle of the link's rectangle, clear of its edges, where a point could count as beside
    // the link.
    const POINT onLink = {(area.left + area.right) / 2, (area.top + area.bottom) / 2};

    // Alt+click: the dialog shows the link; its answer becomes the target.
    Host().m_nAnswer = IDOK;
    // The answers must be set before the click, because the dialog is asked and answered inside
    // the SendMessage.
    Host().m_strNewAddress = L"https://example.com/b";
    Host().m_strNewText = L"the web";
    SetKeyDown(VK_MENU, true);
    pEdit->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, PointParam(onLink));
    pEdit->SendMessage(WM_LBUTTONUP, 0, PointParam(onLink));
    ASSERT_EQ(1, Host().m_nDialogs);
    EXPECT_EQ(CString(L"https://example.org/"), Host().m_strShownAddress);
    EXPECT_EQ(CString(L"the web"), Host().m_strShownText);
    CString strNow;
    // Character 2 lies inside the link. The null arguments are formats this test does not ask
    // about.
    pEdit->GetParagraph(0).GetFormatAt(2, nullptr, nullptr, nullptr, nullptr, nullptr, &strNow);
    EXPECT_EQ(CString(L"https://example.com/b"), strNow);
    EXPECT_EQ(1, pEdit->GetUndoStack().GetStepCount());

    // Alt+click beside a link is an ordinary click.
    pEdit->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, PointParam(TextPointOf(pEdit, 0, 12)));
    pEdit->SendMessage(WM_LBUTTONUP, 0, PointParam(TextPointOf(pEdit, 0, 12)));
    SetKeyDown(VK_MENU, false);
    EXPECT_EQ(1, Host().m_nDialogs);

    // A double click on the attachment opens a copy of it.
    CLaunchRecorder launcher;
    POINT onFile = TextPointOf(pEdit, 1, 4);
    // Two pixels to the right puts the point on the attachment and not on the border with the
    // blank before it.
    onFile.x += 2;
    // Windows delivers a double click as down, up, double click, up, and the test sends the same
    // four messages.
    pEdit->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, PointParam(onFile));
    pEdit->SendMessage(WM_LBUTTONUP, 0, PointParam(onFile));
    pEdit->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, PointParam(onFile));
    pEdit->SendMessage(WM_LBUTTONUP, 0, PointParam(onFile));
    ASSERT_EQ(1u, Host().m_watched.size());
    // Kept so that the copy can be compared with the launched file and deleted from disk at the
    // end.
    const CString strCopy = Host().m_watched[0].m_strFilePath;
    EXPECT_EQ(CString(L"list.qmnone"), Host().m_watched[0].m_strFileName);
    ASSERT_FALSE(launcher.m_files.empty());
    EXPECT_EQ(std::wstring(strCopy.GetString()), launcher.m_files[0]);
    // The double click selects nothing: anchor and caret both stay in front of the attachment.
    EXPECT_EQ(EditPosition(1, 4), pEdit->GetAnchor());
    EXPECT_EQ(EditPosition(1, 4), pEdit->GetCaret());
    ::DeleteFileW(strCopy);
}

TEST_F(FxEditMouseCommandsTest, ArmedPainterFormatsTheNextMouseSelectionOnRelease)
{
    CRichTextLine red = Line(L"Red text");
    red.SetTextColor(0, 2, kRed);
    CFxEdit* pEdit = MakeNote({red, Line(L"plain words here"), Line(L"more plain words")});
    ASSERT_NE(nullptr, pEdit);
    // The painter takes its format from the caret, so it is put inside "Red" with nothing
    // selected.
    pEdit->SetCaretPosition(EditPosition(0, 1), EditPosition(0, 1));
    pEdit->OnFormatCommand(nullptr, CFxEdit::kFormatPainter);
    ASSERT_TRUE(pEdit->IsFormatPainterArmed());

    // The selection made with the mouse takes the format on release, as one
    // step, and the painter is disarmed.
    Drag(pEdit, TextPointOf(pEdit, 1, 0), TextPointOf(pEdit, 1, 5));
    EXPECT_FALSE(pEdit->IsFormatPainterArmed());
    // The drag from 0 to 5 covers "plain", characters 0 to 4. The blank at 5 must keep its color,
    // which catches a range that is one too long.
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(kRed, TextColorOf(*pEdit, 1, i)) << i;
    }
    EXPECT_NE(kRed, TextColorOf(*pEdit, 1, 5));
    EXPECT_EQ(1, pEdit->GetUndoStack().GetStepCount());
    // Takes the painting back, which also brings the undo index to -1 for the last check of this
    // test.
    ASSERT_TRUE(pEdit->Undo());
    EXPECT_NE(kRed, TextColorOf(*pEdit, 1, 0));

    // Disarmed, further mouse selections keep their format.
    Drag(pEdit, TextPointOf(pEdit, 2, 0), TextPointOf(pEdit, 2, 4));
    EXPECT_NE(kRed, TextColorOf(*pEdit, 2, 0));

    // A second press of the painter button disarms it before any selection.
    pEdit->OnFormatCommand(nullptr, CFxEdit::kFormatPainter);
    pEdit->OnFormatCommand(nullptr, CFxEdit::kFormatPainter);
    EXPECT_FALSE(pEdit->IsFormatPainterArmed());
    Drag(pEdit, TextPointOf(pEdit, 2, 0), TextPointOf(pEdit, 2, 4));
    EXPECT_NE(kRed, TextColorOf(*pEdit, 2, 0));
    // Still at -1 after two more drags, so neither of them added a step.
    EXPECT_EQ(-1, pEdit->GetUndoStack().GetCurrentIndex());
}

TEST_F(FxEditMouseCommandsTest, PickedIconGoesInAsThePictureOfThatItemIcon)
{
    CSkin* pSkin = CSkin::GetSkin();
    ASSERT_NE(nullptr, pSkin);
    int nFirstIcon = 0;
    int nFirstId = 0;
    int nCount = 0;
    // Icons and command ids run in parallel: id 1000 + n stands for tree icon 13 + n. With 59
    // icons the ids end at 1058 and the icons at 71.
    CFxEdit::GetItemIconRange(&nFirstIcon, &nFirstId, &nCount);
    EXPECT_EQ(13, nFirstIcon);
    EXPECT_EQ(1000, nFirstId);
    EXPECT_EQ(59, nCount);
    CDibImage expected;
    // Offset 5 is tree icon 18 and, in the message below, id 1005. A wrong start in either range
    // would therefore give a different picture.
    ASSERT_TRUE(pSkin->CopyTreeIcon(nFirstIcon + 5, expected));

    CFxEdit* pEdit = MakeNote({Line(L"ab")});
    ASSERT_NE(nullptr, pEdit);
    pEdit->SetCaretPosition(EditPosition(0, 1), EditPosition(0, 1));
    EXPECT_EQ(1, pEdit->SendMessage(UWM_ICON_CHOSEN, nFirstId + 5, 0));
    // The size comes from the skin's own icon, so the test holds for any icon size.
    ASSERT_EQ(std::vector<std::wstring>({L"a[image " + std::to_wstring(expected.GetWidth()) + L"x" +
                                         std::to_wstring(expected.GetHeight()) + L"]b"}),
              Describe(*pEdit));
    CDibImage* pPicture = pEdit->GetParagraph(0).GetAttachmentAt(1)->GetImage();
    ASSERT_NE(nullptr, pPicture);
    // The sizes must agree before memcmp, which reads that many bytes from both blocks.
    ASSERT_EQ(expected.GetBlockSize(), pPicture->GetBlockSize());
    EXPECT_EQ(0, std::memcmp(expected.GetBlock(), pPicture->GetBlock(), static_cast<size_t>(expected.GetBlockSize())));
    EXPECT_EQ(1, pEdit->GetUndoStack().GetStepCount());

    // Ids outside the item icons insert nothing; a read-only editor refuses.
    for (int nId : {-1, nFirstId - 1, nFirstId + nCount})
    {
        EXPECT_EQ(1, pEdit->SendMessage(UWM_ICON_CHOSEN, static_cast<WPARAM>(nId), 0)) << nId;
    }
    pEdit->SetReadOnly(true);
    // A valid id, so the 0 can only come from the read-only state.
    EXPECT_EQ(0, pEdit->SendMessage(UWM_ICON_CHOSEN, nFirstId, 0));
    EXPECT_EQ(1, pEdit->GetUndoStack().GetStepCount());
    // One character each for a, the picture and b.
    EXPECT_EQ(3, pEdit->GetParagraph(0).GetLength());
}

TEST_F(FxEditMouseCommandsTest, ContextMenuItemsFollowClipboardSelectionAndState)
{
    m_prefs.m_strInternetSearchProviderName = L"Finder";
    // Each case gives a selection, the clipboard and the editor's state, then the items expected.
    // Cut and copy need a selection, even one of blanks, but the search needs more than blanks.
    // Read-only keeps copy and search; a password field keeps only paste. A search text is cut
    // after 32 characters and gets three dots, as the 40 digits show.
    struct
    {
        const char* name;
        LPCWSTR text;
        // from and to select up to but not including to: 6 to 10 in "alpha beta gamma" is "beta".
        // Equal values mean a caret without selection.
        int from;
        int to;
        LPCWSTR clipboard;
        bool readOnly;
        bool password;
        bool cut;
        bool copy;
        bool paste;
        // Null means the search item must be missing altogether.
        LPCWSTR search;
    } const cases[] = {
        {"word, empty clipboard", L"alpha beta gamma", 6, 10, nullptr, false, false, true, true, false,
         L"Search Finder for \"beta\""},
        {"word, text on the clipboard", L"alpha beta gamma", 6, 10, L"x", false, false, true, true, true,
         L"Search Finder for \"beta\""},
        {"no selection", L"alpha beta gamma", 6, 6, L"x", false, false, false, false, true, nullptr},
        {"blanks only", L"alpha    gamma", 5, 9, nullptr, false, false, true, true, false, nullptr},
        {"long selection", L"0123456789012345678901234567890123456789", 0, 40, nullptr, false, false, true, true,
         false, L"Search Finder for \"01234567890123456789012345678901...\""},
        {"read-only", L"alpha beta gamma", 6, 10, L"x", true, false, false, true, false, L"Search Finder for \"beta\""},
        {"password", L"alpha beta gamma", 6, 10, L"x", false, true, false, false, true, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        PutTextOnClipboard(c.clipboard);
        // Drops the editor of the case before, so a single editor exists while the menu is open.
        m_editors.clear();
        CFxEdit* pEdit = MakeNote({Line(c.text)}, c.password ? FxEditModeSingleLine : FxEditModeRich);
        ASSERT_NE(nullptr, pEdit);
        if (c.password)
        {
            pEdit->Lock();
        }
        pEdit->SetReadOnly(c.readOnly);
        pEdit->SetCaretPosition(EditPosition(0, c.from), EditPosition(0, c.to));
        Paint(pEdit);
        // The click has to fall inside the selection, hence one character past its start. Without
        // a selection it goes to the caret itself.
        OpenContextMenu(pEdit, TextPointOf(pEdit, 0, c.from < c.to ? c.from + 1 : c.from));
        EXPECT_EQ(c.cut, Has(IDM_FXEDIT_CUT));
        EXPECT_EQ(c.copy, Has(IDM_FXEDIT_COPY));
        EXPECT_EQ(c.paste, Has(IDM_FXEDIT_PASTE));
        EXPECT_TRUE(Has(IDM_FXEDIT_SELECTALL));
        // Null is turned into the same "(none)" that TextOf gives for a missing item.
        EXPECT_EQ(std::wstring(c.search != nullptr ? c.search : L"(none)"), TextOf(IDM_FXEDIT_SEARCH_INTERNET));
    }
    // Leaves no text behind for whatever uses the clipboard next.
    PutTextOnClipboard(nullptr);

    // The insert submenu's icon grid holds the item icons.
    m_editors.clear();
    CFxEdit* pEdit = MakeNote({Line(L"abc")});
    OpenContextMenu(pEdit, TextPointOf(pEdit, 0, 1));
    // A value of -1 here would mean that the submenu or its grid was not found.
    EXPECT_EQ(6, g_nIconRows);
}
