/*
 * Drives the card view of a folder's contents against a real data file, skin and language, and
 * checks its layout, painting, selection, commands and refreshes. The fixture builds a tree of
 * folders and notes, MakeView puts a view into a parent window shared by the suite, and ShowFolder
 * fills it with cards. Input goes in as window messages; results come from the view's getters,
 * from pixels on the screen and from the messages the parent recorded. The simulated DPI, the
 * message box answers, the held keys and the layout direction are global state, so whatever a test
 * changes has to be put back. The view points to the data and the language, so it must be
 * destroyed before them.
 */
#include "app/mainwnd/FolderViewList.h"
#include "app/mainwnd/ListContextMenu.h"
#include "app/mainwnd/NotesTreeCtl.h"
#include "app/model/ModelDialogs.h"

#include "Shared/controls/MsgBoxes.h"
#include "Shared/controls/PrivateMessages.h"
#include "Shared/controls/SMenu.h"
#include "Shared/controls/SScrollBar.h"
#include "Shared/core/MirroredLayout.h"
#include "Shared/document/ClipboardFormats.h"
#include "Shared/outline/TreeNodeEvent.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/document/RichTextLine.h"
#include "Shared/themes/ScreenMetrics.h"
#include "app/model/DataCenter.h"
#include "app/model/FolderItem.h"
#include "app/model/NoteItem.h"
#include "app/themes/AppSkin.h"
#include "tests/controls/ControlsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Texts shared by both language files. The folder content template is left out because each writer
// puts its own line in front.
const wchar_t kLines[] = L"FOLDER_VIEW_FOLDER_IS_EMPTY=Nothing here\r\n"
                         L"FOLDER_VIEW_FOLDER_IS_PASSWORD_PROTECTED=Locked folder\r\n"
                         L"FOLDER_RECYCLE_BIN=Recycle Bin\r\n"
                         L"MENU_TREE_EMPTY_RECYCLE_BIN=Empty ^folderName\r\n"
                         L"ERR_CUT_ON_DEFAULT_FOLDERS_NOT_ALLOWED=No cut\r\n"
                         L"FILEPROPSDLG_OPENFLDR_BTN=Open\r\n"
                         L"FILEPROPSDLG_CHANGEPWD_BTN=Change\r\n"
                         L"FILEPROPSDLG_DISABLEPWD_BTN=Remove\r\n"
                         L"MENU_NOTE_OPEN=Open note\r\nMENU_FOLDER_OPEN=Open folder\r\nMENU_EDIT_CUT=Cut\r\n"
                         L"MENU_EDIT_COPY=Copy\r\nMENU_EDIT_PASTE=Paste\r\nMENU_EDIT_DELETE=Delete\r\n"
                         L"MENU_FILE_PRINT=Print\r\nMENU_FILE_EXPORT=Export\r\nMENU_EDIT_ITEM_INFO=Properties\r\n"
                         L"MENU_NEW_FOLDER=New folder\r\nMENU_NEW_NOTE=New note\r\n";

// The program's build; the few key actions the tests press.
class FolderViewHost : public TestLogHost
{
public:
    FolderViewHost() : TestLogHost(110, L"Quillmarsh Project") {}
    unsigned GetBuildNumber() override { return 1410; }
    // Returns the action number of a key, or 0 to leave the key to the view. The tests rely on 17
    // selecting all cards and 2 cutting; letter keys have the code of their capital letter.
    int TranslateKey(UINT nVirtKey, int nCtrl, int, int, int) override
    {
        if (nCtrl != 0 && nVirtKey == 'A')
        {
            return 17;
        }
        if (nCtrl != 0 && nVirtKey == 'X')
        {
            return 2;
        }
        return 0;
    }
};

// Stands in for message boxes: it records each text and returns the prepared answer, so no test
// waits for a user.
struct AnswerBox
{
    static int Answer(const CString& strText, UINT, const CString&)
    {
        Texts().push_back(strText);
        return s_nAnswer;
    }
    static int s_nAnswer;
    // The list lives as long as the program, so SetUp clears it before a test counts questions.
    static std::vector<CString>& Texts()
    {
        static std::vector<CString> s_texts;
        return s_texts;
    }
};

int AnswerBox::s_nAnswer = IDYES;

// The DPI the screen metrics see. A new value takes effect after ResetScreenMetricsCaches, and the
// skin then needs UpdateScale and CreateFonts to follow.
int g_nDpi = 96;
// Ignores its argument, so every query gets the same value.
int ReadDpi(int)
{
    return g_nDpi;
}

// Copies one pixel of the client area into a 1 x 1 bitmap and reads it there. It sees what is on
// the screen, so the window must be visible and already painted; callers run UpdateWindow first.
COLORREF PixelAt(HWND hWnd, int x, int y)
{
    HDC hWindow = ::GetDC(hWnd);
    HDC hMemory = ::CreateCompatibleDC(hWindow);
    HBITMAP hBitmap = ::CreateCompatibleBitmap(hWindow, 1, 1);
    // The old bitmap is kept to be selected back, because a bitmap still selected into a DC cannot
    // be deleted.
    HGDIOBJ hOld = ::SelectObject(hMemory, hBitmap);
    ::BitBlt(hMemory, 0, 0, 1, 1, hWindow, x, y, SRCCOPY);
    const COLORREF cr = ::GetPixel(hMemory, 0, 0);
    ::SelectObject(hMemory, hOld);
    ::DeleteObject(hBitmap);
    ::DeleteDC(hMemory);
    ::ReleaseDC(hWnd, hWindow);
    return cr;
}

// Sets Ctrl and Shift in this thread's key state, which GetKeyState reads. Callers release them
// with (false, false) straight after the input, or later keys would count as combinations.
void HoldKeys(bool bCtrl, bool bShift)
{
    // The current state is read first so that the other 254 keys keep theirs; 0x80 is the bit for
    // a key held down.
    BYTE state[256] = {};
    ::GetKeyboardState(state);
    state[VK_CONTROL] = bCtrl ? 0x80 : 0;
    state[VK_SHIFT] = bShift ? 0x80 : 0;
    ::SetKeyboardState(state);
}

// A data file made through the model, the default skin, a language of the
// view's texts and a visible parent that records what the view sends.
class FolderViewListTest : public ::testing::Test
{
protected:
    // The parent window is shared by all tests of the suite and goes once, after the last of them.
    static void TearDownTestSuite() { ReleaseSharedParent(); }

    void SetUp() override
    {
        // The DPI source comes before the skin, whose scale and fonts are worked out below.
        SetScreenDpiReader(&ReadDpi);
        ResetScreenMetricsCaches();
        ASSERT_TRUE(m_skin.LoadFromFile(GetDefaultResourceFolder(ResourceFolderSkins) + L"SkinInfo.ini", L"", false));
        m_skin.UpdateScale();
        m_skin.CreateFonts();
        WriteLanguageModule(m_folder.File(L"English.lng"), L"English (Default)",
                            std::wstring(L"FOLDER_VIEW_FOLDER_CONTENT_TEMPLATE=^N notes\\n^F folders\r\n") + kLines);
        // Apart from its name, this file differs from the English one by the two Hebrew letters in
        // OK_BUTTON. Loading it switches the layout to mirrored, as the mirrored tests assert.
        WriteLanguageModule(m_folder.File(L"Hebrew.lng"), L"Hebrew",
                            std::wstring(L"OK_BUTTON=\x05D0\x05D9\r\nFOLDER_VIEW_FOLDER_CONTENT_TEMPLATE=^N notes\\n^F "
                                         L"folders\r\n") +
                                kLines);
        m_pLanguage = std::make_unique<CLanguage>(m_folder.Path() + L"\\");
        ASSERT_TRUE(m_pLanguage->Load(L"English (Default)"));
        IsMirroredLayout(true);
        // The template is kept outside the view objects, so one read by an earlier test would
        // otherwise still be used here.
        CFolderViewList::ForgetContentTemplate();
        m_pDataCenter = std::make_unique<CDataCenter>(m_pLanguage.get(), false);
        ASSERT_TRUE(m_pDataCenter->CreateFile(m_folder.File(L"notes.ddb"), nullptr));
        AnswerBox::Texts().clear();
        AnswerBox::s_nAnswer = IDYES;
        // From here on, message boxes are answered by AnswerBox; TearDown takes the hook out
        // again.
        SetAppMessageBoxHook(&AnswerBox::Answer);
        m_pParent = &SharedParent();
        // An earlier test may have left the shared parent in another state, so its size is set
        // anew. It is larger than the usual views, which keeps their pixels on the screen.
        m_pParent->MoveWindow(0, 0, 700, 500);
    }

    void TearDown() override
    {
        HoldKeys(false, false);
        // The view goes first, then the data, then the language: each was given pointers to those
        // that follow it here.
        m_pView.reset();
        m_pDataCenter.reset();
        SetAppMessageBoxHook(nullptr);
        // Delivers messages still queued while the language they may need exists.
        PumpPending();
        m_pLanguage.reset();
        IsMirroredLayout(true);
        SetScreenDpiReader(nullptr);
        ResetScreenMetricsCaches();
    }

    CFolderItem* Root() { return m_pDataCenter->GetRootFolder(); }
    // Index -1 appends, and the card numbers in the tests rely on that order. The node belongs to
    // the tree; tests do not delete the returned pointer.
    CFolderItem* Folder(CFolderItem* pParent, LPCWSTR pszTitle)
    {
        auto* pFolder = static_cast<CFolderItem*>(pParent->AddChildFolder(false, CRecordId(), -1, 0, true));
        pFolder->SetTitle(pszTitle, false);
        return pFolder;
    }
    // Appends like Folder. Without a text the note gets no document, which is enough where only
    // the number of cards counts.
    CNoteItem* Note(CFolderItem* pParent, LPCWSTR pszTitle, LPCWSTR pszText = nullptr)
    {
        auto* pNote = static_cast<CNoteItem*>(pParent->AddChildNote(false, CRecordId(), -1, 0, true));
        pNote->SetTitle(pszTitle, false);
        if (pszText != nullptr)
        {
            CRichTextDocument document;
            CRichTextLine line;
            line.SetPlainText(pszText, static_cast<int>(wcslen(pszText)));
            document.InsertLine(line);
            pNote->SetDocument(document, false);
        }
        return pNote;
    }
    // Each call adds another folder named "Many" below the root. Only the returned one is shown,
    // so folders from earlier passes of a loop do not disturb the counts; 0 gives an empty folder.
    CFolderItem* FolderOfNotes(int nNotes)
    {
        CFolderItem* pFolder = Folder(Root(), L"Many");
        for (int i = 0; i < nNotes; ++i)
        {
            Note(pFolder, L"note");
        }
        return pFolder;
    }

    // Makes a view without a tree, so commands that go through the tree need a view built by the
    // test itself. Sizes are in pixels, not scaled.
    void MakeView(int cx, int cy)
    {
        m_pView = std::make_unique<CFolderViewList>(m_pDataCenter.get(), m_pLanguage.get(), nullptr, nullptr);
        ASSERT_TRUE(m_pView->Create(m_pParent));
        m_pView->MoveWindow(0, 0, cx, cy);
        // Messages sent during creation are dropped, so counts start at zero with the first
        // ShowFolder.
        m_pParent->m_received.clear();
    }

    // Follows a message loop: the view may take the key in PreTranslateMessage, and only a key it
    // leaves is sent as WM_KEYDOWN. Pending messages are then delivered, so posted results are in
    // place on return.
    void Key(UINT nVirtKey)
    {
        MSG msg = {m_pView->GetSafeHwnd(), WM_KEYDOWN, nVirtKey, 0, 0, {}};
        if (!m_pView->PreTranslateMessage(&msg))
        {
            m_pView->SendMessage(WM_KEYDOWN, nVirtKey, 0);
        }
        PumpPending();
    }

    // Presses and releases 10 pixels inside the card's corner, clear of the gaps that start a
    // resize. Ctrl and Shift travel in nFlags as MK_CONTROL and MK_SHIFT.
    void Click(int nCard, UINT nFlags = 0)
    {
        const RECT card = m_pView->GetCardRect(nCard);
        m_pView->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | nFlags, MAKELPARAM(card.left + 10, card.top + 10));
        m_pView->SendMessage(WM_LBUTTONUP, nFlags, MAKELPARAM(card.left + 10, card.top + 10));
    }

    int Selections() const { return m_pParent->Count(UWM_SELECTION_CHANGED); }
    // The skin gives the border unscaled, so it is multiplied by the scale: twice the width at 200
    // %.
    int Border() const { return m_skin.GetPieces().innerBorder.width * m_skin.GetScale(); }

    FolderViewHost m_host;
    TempFolder m_folder;
    CAppSkin m_skin;
    std::unique_ptr<CLanguage> m_pLanguage;
    std::unique_ptr<CDataCenter> m_pDataCenter;
    CNotifyWnd* m_pParent = nullptr;
    std::unique_ptr<CFolderViewList> m_pView;
};
} // namespace

TEST_F(FolderViewListTest, CardsFollowTheChildrenWithCountsPreviewsAndSizes)
{
    CFolderItem* pShown = Folder(Root(), L"Shown");
    CFolderItem* pWork = Folder(pShown, L"Work");
    for (int i = 0; i < 3; ++i)
    {
        Note(pWork, L"n");
    }
    Note(Folder(pWork, L"A"), L"a1");
    CFolderItem* pB = Folder(pWork, L"B");
    for (int i = 0; i < 3; ++i)
    {
        Note(pB, L"b");
    }
    CNoteItem* pNote = Note(pShown, L"Shopping", L"Milk and bread");
    MakeView(600, 400);
    m_pView->ShowFolder(pShown, 0);

    ASSERT_EQ(2, m_pView->GetCardCount());
    EXPECT_EQ(pWork, m_pView->GetCard(0).m_pNode);
    EXPECT_EQ(kTreeKindFolderItem, m_pView->GetCard(0).m_nKind);
    // The counts cover the whole subtree: 3 notes directly, 1 in A and 3 in B make 7, and A and B
    // are the 2 folders.
    EXPECT_STREQ(L"7 notes\n2 folders", m_pView->GetCard(0).m_strHeader);
    EXPECT_EQ(pNote, m_pView->GetCard(1).m_pNode);
    EXPECT_EQ(kTreeKindNoteItem, m_pView->GetCard(1).m_nKind);
    // Only looks for the text inside the header, so the preview may hold more than the note's own
    // words.
    EXPECT_GE(m_pView->GetCard(1).m_strHeader.Find(L"Milk and bread"), 0);
    EXPECT_FALSE(m_pView->GetCard(1).m_strSize.IsEmpty());
    EXPECT_TRUE(m_pView->GetNoticeText().IsEmpty());

    // The filtered mode shows only the visible children.
    pWork->SetVisibleRaw(false);
    pNote->SetVisibleRaw(true);
    // The second argument is the mode: 0 shows all children, 1 only the visible ones, so the
    // hidden folder loses its card.
    m_pView->ShowFolder(pShown, 1);
    ASSERT_EQ(1, m_pView->GetCardCount());
    EXPECT_EQ(pNote, m_pView->GetCard(0).m_pNode);
}

// A template has to hold both ^N and ^F, in either order; for 7 notes and 2 folders "^F in ^N"
// gives "2 in 7". With one of them missing, a built-in text is used and an error logged.
TEST_F(FolderViewListTest, FolderTemplateWithoutBothTagsFallsBackAndLogs)
{
    struct Case
    {
        const wchar_t* pszTemplate;
        const wchar_t* pszExpected;
        bool bLogged;
    };
    const Case cases[] = {
        {L"^F in ^N", L"2 in 7", false},
        {L"^N items", L"7 Notes\n2 Folders", true},
        {L"folders: ^F", L"7 Notes\n2 Folders", true},
    };
    MakeView(300, 300);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(CStringA(c.pszTemplate).GetString());
        // The log keeps growing, so its length is noted and only what this case adds is searched.
        const CString before = m_host.ReadLog();
        WriteLanguageModule(m_folder.File(L"English.lng"), L"English (Default)",
                            std::wstring(L"FOLDER_VIEW_FOLDER_CONTENT_TEMPLATE=") + c.pszTemplate + L"\r\n" + kLines);
        ASSERT_TRUE(m_pLanguage->Load(L"English (Default)"));
        // Needed after the load: without it the view would go on using the template of the case
        // before.
        CFolderViewList::ForgetContentTemplate();
        EXPECT_STREQ(c.pszExpected, m_pView->FormatFolderContent(7, 2));
        const CString added = m_host.ReadLog().Mid(before.GetLength());
        EXPECT_EQ(c.bLogged, added.Find(L"Error: FOLDER_VIEW_FOLDER_CONTENT_TEMPLATE string has incorrect format (no "
                                        L"^N and/or ^F fields found)") >= 0);
    }
}

// Checks the layout against its arithmetic: a card takes 204 x 224 pixels with its gap. 7 cards in
// 3 columns need 3 rows, so 3 * 224 + 4 = 676 pixels, more than the 480 of the view, and the bar
// appears.
TEST_F(FolderViewListTest, ColumnsRowsAndScrollBarFollowTheFormula)
{
    struct Case
    {
        int nCards;
        int cx;
        int cy;
        bool bBar;
    };
    // Cards 200 x 220 with 4-pixel gaps.
    const Case cases[] = {
        {3, 640, 480, false}, // one row fits
        {7, 640, 480, true},  // three rows of three do not
        {4, 640, 480, false}, // two rows: 2 * 224 + 4 = 452 fits below 480 - border
        {0, 640, 100, false}, // no cards, no bar
        {1, 100, 100, true},  // a single card taller than the view: one column at least
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nCards);
        SCOPED_TRACE(c.cx);
        CFolderItem* pFolder = FolderOfNotes(c.nCards);
        MakeView(c.cx, c.cy);
        m_pView->ShowFolder(pFolder, 0);
        const int b = Border();
        const int nBar = m_skin.GetScrollBarWidth() * m_skin.GetScale();
        EXPECT_EQ(c.bBar, m_pView->IsScrollBarShown());
        const RECT content = m_pView->GetContentRect();
        EXPECT_EQ(b, content.left);
        // With a bar the content ends where the bar begins, 2 pixels plus the bar's width from the
        // edge; without one it ends at the border.
        EXPECT_EQ(c.bBar ? c.cx - 2 - nBar : c.cx - b, content.right);
        // Whole columns that fit, but at least one: the 100-pixel view is narrower than a card and
        // would otherwise get 0.
        EXPECT_EQ(std::max(1, static_cast<int>(content.right - content.left) / 204), m_pView->GetColumns());
        EXPECT_EQ(std::max(1, (c.cy - 2 * b) / 224), m_pView->GetRowsPerPage());
        if (c.nCards > 0)
        {
            // The last card shows both the column and the row step: index 6 in 3 columns is column
            // 0, row 2, so its top is 4 + 2 * 224 = 452.
            const int nLast = c.nCards - 1;
            const int nColumn = nLast % m_pView->GetColumns();
            const int nRow = nLast / m_pView->GetColumns();
            const RECT card = m_pView->GetCardRect(nLast);
            EXPECT_EQ(b + 4 + nColumn * 204, card.left);
            // The border is part of the left position but not of the top, which starts at the
            // 4-pixel gap.
            EXPECT_EQ(4 + nRow * 224, card.top);
            EXPECT_EQ(card.left + 200, card.right);
            EXPECT_EQ(card.top + 220, card.bottom);
        }
        if (c.bBar)
        {
            INT64 nPage = 0, nLine = 0, nMin = 0, nMax = 0, nPos = 0;
            const RECT bar = m_pView->GetScrollBarRect();
            EXPECT_EQ(c.cx - 2, bar.right);
            EXPECT_EQ(2, bar.top);
            EXPECT_EQ(c.cy - 2, bar.bottom);
            // Rounded up, so a part-filled last row counts as a full one: (7 + 3 - 1) / 3 = 3.
            const int nRows = (c.nCards + m_pView->GetColumns() - 1) / m_pView->GetColumns();
            CSScrollBar* pBar = static_cast<CSScrollBar*>(m_pView->GetDlgItem(CFolderViewList::kScrollBarId));
            ASSERT_NE(nullptr, pBar);
            pBar->GetScrollInfo(&nPage, &nLine, &nMin, &nMax, &nPos);
            EXPECT_EQ(nRows * 224 + 4, nMax);
            // A page is the full height of the view and a line a tenth of it, 48 for a height of
            // 480.
            EXPECT_EQ(c.cy, nPage);
            EXPECT_EQ(c.cy / 10, nLine);
        }
        // The view goes before the next pass makes another in the same parent.
        m_pView.reset();
    }
}

// Loading the Hebrew file swaps the sides: the bar stands 2 pixels from the left edge, the content
// begins where it ends, and card 0 is the rightmost. Nine cards need at least 676 pixels of
// height, so a bar is certain.
TEST_F(FolderViewListTest, MirroredLayoutPutsTheScrollBarAndFirstColumnLeftAndRight)
{
    ASSERT_TRUE(m_pLanguage->Load(L"Hebrew"));
    ASSERT_TRUE(IsMirroredLayout(true));
    CFolderItem* pFolder = FolderOfNotes(9);
    MakeView(640, 480);
    m_pView->ShowFolder(pFolder, 0);
    ASSERT_TRUE(m_pView->IsScrollBarShown());
    const RECT bar = m_pView->GetScrollBarRect();
    EXPECT_EQ(2, bar.left);
    EXPECT_EQ(bar.right, m_pView->GetContentRect().left);
    EXPECT_EQ(640 - Border(), m_pView->GetContentRect().right);
    // The first card sits at the right edge; the bar's pixels are not the view's background.
    EXPECT_EQ(640 - Border() - 4, m_pView->GetCardRect(0).right);
    // Paints now, because the pixel below is read from the screen.
    m_pView->UpdateWindow();
    const COLORREF crBack = m_skin.GetColor(SkinColorViewBackground);
    EXPECT_NE(crBack, PixelAt(m_pView->GetSafeHwnd(), bar.left + (bar.right - bar.left) / 2, bar.top + 40));
    ASSERT_TRUE(m_pLanguage->Load(L"English (Default)"));
    IsMirroredLayout(true);
}

TEST_F(FolderViewListTest, LockedFolderShowsThePanelAndAnEmptyFolderTheNotice)
{
    CFolderItem* pLocked = Folder(Root(), L"Secret");
    Note(pLocked, L"hidden");
    pLocked->SetPassword(L"pw", L"");
    // The tests lock a folder by setting a password and then clearing its expanded flag.
    pLocked->SetExpandedFlag(0, false);
    CFolderItem* pEmpty = Folder(Root(), L"Empty");
    MakeView(500, 400);

    m_pView->ShowFolder(pLocked, 0);
    EXPECT_TRUE(m_pView->IsPanelShown());
    // The hidden note must not show through as a card while the folder is locked.
    EXPECT_EQ(0, m_pView->GetCardCount());
    EXPECT_STREQ(L"Locked folder", m_pView->GetNoticeText());
    for (int nId : {CFolderViewList::kOpenFolderButton, CFolderViewList::kChangePasswordButton,
                    CFolderViewList::kRemovePasswordButton})
    {
        CWnd* pButton = m_pView->GetPanelButton(nId);
        ASSERT_NE(nullptr, pButton);
        EXPECT_TRUE(pButton->IsWindowVisible());
        RECT rect = {};
        pButton->GetWindowRect(&rect);
        m_pView->ScreenToClient(&rect);
        // Button corners come in screen coordinates and are converted above, since the content
        // rectangle is in the view's own.
        EXPECT_TRUE(::PtInRect(&m_pView->GetContentRect(), POINT{rect.left, rect.top}));
    }
    m_pView->Invalidate();
    m_pView->UpdateWindow();
    // The panel is filled with the window background, while the card area uses the view
    // background; the empty folder below is checked against that other colour.
    EXPECT_EQ(m_skin.GetColor(SkinColorWindowBackground), PixelAt(m_pView->GetSafeHwnd(), 3, 3));
    // The focus goes on to the panel's first button.
    m_pView->SetFocus();
    EXPECT_EQ(m_pView->GetPanelButton(CFolderViewList::kOpenFolderButton)->GetSafeHwnd(), ::GetFocus());

    m_pView->ShowFolder(pEmpty, 0);
    EXPECT_FALSE(m_pView->IsPanelShown());
    // The buttons stay as windows when the panel goes, so they are checked for being hidden, not
    // for being gone.
    EXPECT_FALSE(m_pView->GetPanelButton(CFolderViewList::kOpenFolderButton)->IsWindowVisible());
    EXPECT_STREQ(L"Nothing here", m_pView->GetNoticeText());
    m_pView->Invalidate();
    m_pView->UpdateWindow();
    const RECT content = m_pView->GetContentRect();
    EXPECT_EQ(m_skin.GetColor(SkinColorViewBackground), PixelAt(m_pView->GetSafeHwnd(), content.left + 2, content.top + 2));
    // The notice is drawn in the inactive font colour on the centre line.
    bool bText = false;
    // Scans the centre line from the left until a pixel differs from the background, so the exact
    // place of the letters does not matter.
    const int y = (content.top + content.bottom) / 2;
    for (int x = content.left; x < content.right && !bText; ++x)
    {
        bText = PixelAt(m_pView->GetSafeHwnd(), x, y) != m_skin.GetColor(SkinColorViewBackground);
    }
    EXPECT_TRUE(bText);
}

TEST_F(FolderViewListTest, RefreshKeepsTheCurrentCardAndNotifiesChanges)
{
    CFolderItem* pFolder = Folder(Root(), L"F");
    Note(pFolder, L"a");
    CNoteItem* pB = Note(pFolder, L"b");
    Note(pFolder, L"c");
    MakeView(700, 400);
    // Although no card becomes current, filling the view counts as a change; showing the same
    // unchanged folder again below does not.
    m_pView->ShowFolder(pFolder, 0);
    // Cards but no current one: the change is told once.
    EXPECT_EQ(1, Selections());
    m_pView->ShowFolder(pFolder, 0);
    EXPECT_EQ(1, Selections());

    Click(1);
    EXPECT_EQ(pB, m_pView->GetCurrentNode());
    EXPECT_EQ(2, Selections());

    // A refresh keeps the current card but never takes the focus from another window.
    m_pParent->SetFocus();
    // Inserted at index 0, the new note pushes b from card 1 to card 2. The view has to follow the
    // node, not the number, and reports the moved position as a change.
    pFolder->AddChildNote(false, CRecordId(), 0, 0, true);
    m_pView->Refresh(0);
    EXPECT_EQ(m_pParent->GetSafeHwnd(), ::GetFocus());
    EXPECT_EQ(4, m_pView->GetCardCount());
    EXPECT_EQ(2, m_pView->GetCurrentCard());
    EXPECT_EQ(pB, m_pView->GetCurrentNode());
    EXPECT_EQ(3, Selections());

    // The current item goes: no current card, and the change is told.
    m_pView->Refresh(0);
    // Counted after a refresh that has nothing to do, so the difference below comes from the
    // deletion alone.
    const int nBefore = Selections();
    // DeleteChild takes an index, so it is looked up by node first. The test does not use pB after
    // this.
    pFolder->DeleteChild(pFolder->GetChildIndex(pB, false), false);
    m_pView->Refresh(0);
    EXPECT_EQ(-1, m_pView->GetCurrentCard());
    EXPECT_EQ(nBefore + 1, Selections());
    for (const CNotifyWnd::Received& r : m_pParent->m_received)
    {
        if (r.message == UWM_SELECTION_CHANGED)
        {
            // The message carries the view itself in wParam, which tells the parent who sent it.
            EXPECT_EQ(reinterpret_cast<WPARAM>(m_pView.get()), r.wParam);
        }
    }
}

TEST_F(FolderViewListTest, ClicksWithCtrlAndShiftBuildTheSelection)
{
    CFolderItem* pFolder = FolderOfNotes(6);
    MakeView(700, 480);
    m_pView->ShowFolder(pFolder, 0);
    Click(1);
    // Shift selects from the current card to the clicked one: 1 to 3 gives three cards, and the
    // clicked one becomes current.
    Click(3, MK_SHIFT);
    EXPECT_EQ(3, m_pView->GetCurrentCard());
    EXPECT_EQ(3, m_pView->GetSelectedCount());
    CTreeNodeArray nodes;
    m_pView->GetSelectedNodes(nodes);
    ASSERT_EQ(3, nodes.GetSize());
    // The current card is in the set: the set's order alone.
    EXPECT_EQ(m_pView->GetCard(1).m_pNode, nodes[0]);
    EXPECT_EQ(m_pView->GetCard(3).m_pNode, nodes[2]);

    // Ctrl on a selected card takes it out and leaves no current card.
    Click(2, MK_CONTROL);
    // Cards 1 and 3 remain selected, so a selection can exist without a current card.
    EXPECT_EQ(-1, m_pView->GetCurrentCard());
    EXPECT_EQ(2, m_pView->GetSelectedCount());
    EXPECT_EQ(0u, m_pView->GetSelectedSet().count(2));

    // A plain click clears the set; a click beside the cards leaves none current.
    Click(5);
    // The set is empty now; the current card alone counts as one.
    EXPECT_EQ(1, m_pView->GetSelectedCount());
    // Below both rows, which end at 4 + 2 * 224 = 452, so the click hits no card.
    m_pView->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(650, 470));
    m_pView->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(650, 470));
    EXPECT_EQ(0, m_pView->GetSelectedCount());
}

// Seven cards in three columns make the rows 0-2, 3-5 and 6, and each step starts from the card
// the last one reached. The column count is asserted first because all the expected numbers depend
// on it.
TEST_F(FolderViewListTest, KeysMoveSelectAllAndEscapeFocusesTheTree)
{
    CFolderItem* pFolder = FolderOfNotes(7);
    MakeView(640, 480);
    m_pView->ShowFolder(pFolder, 0);
    ASSERT_EQ(3, m_pView->GetColumns());
    struct Step
    {
        UINT nKey;
        bool bCtrl;
        int nExpected;
    };
    // Down from 5 would be 8 and stops at the last card, 6. Home and End stay within the row, with
    // Ctrl they go to the first or last card, Page Up here moves one row, and Left crosses from 3
    // to the end of the row above.
    const Step steps[] = {
        {VK_RIGHT, false, 0}, // no current card: the first
        {VK_RIGHT, false, 1}, {VK_DOWN, false, 4},  {VK_END, false, 5},  {VK_DOWN, false, 6},
        {VK_END, false, 6},   {VK_HOME, false, 6},  {VK_RIGHT, false, 6}, {VK_UP, false, 3},
        {VK_HOME, true, 0},   {VK_END, true, 6},    {VK_PRIOR, false, 3}, {VK_LEFT, false, 2},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.nKey);
        HoldKeys(s.bCtrl, false);
        Key(s.nKey);
        HoldKeys(false, false);
        EXPECT_EQ(s.nExpected, m_pView->GetCurrentCard());
    }
    HoldKeys(true, false);
    // Ctrl+A is turned into an action number by the host's TranslateKey, so the keys have to be
    // held during the call.
    Key('A');
    HoldKeys(false, false);
    EXPECT_EQ(7, m_pView->GetSelectedCount());

    // Escape first clears the set, then asks for the tree.
    Key(VK_ESCAPE);
    EXPECT_TRUE(m_pView->GetSelectedSet().empty());
    EXPECT_EQ(0, m_pParent->Count(UWM_FOCUS_TREE));
    Key(VK_ESCAPE);
    ASSERT_EQ(1, m_pParent->Count(UWM_FOCUS_TREE));
    for (const CNotifyWnd::Received& r : m_pParent->m_received)
    {
        if (r.message == UWM_FOCUS_TREE)
        {
            EXPECT_EQ(reinterpret_cast<WPARAM>(m_pView.get()), r.wParam);
        }
    }
}

TEST_F(FolderViewListTest, RecycleBinIsTheModelsBinNotAFolderOfThatName)
{
    CFolderItem* pBin = m_pDataCenter->GetRecycleBin(true);
    ASSERT_NE(nullptr, pBin);
    Note(pBin, L"thrown away");
    CFolderItem* pShelf = Folder(Root(), L"Shelf");
    // Has the same title as the language's recycle bin text, so a comparison by title would take
    // it for the bin.
    CFolderItem* pImpostor = Folder(pShelf, L"Recycle Bin");
    Note(pImpostor, L"kept");
    MakeView(640, 480);
    EXPECT_TRUE(m_pView->IsRecycleBin(pBin));
    EXPECT_FALSE(m_pView->IsRecycleBin(pImpostor));

    // The menu offers emptying only for the real bin.
    for (CFolderItem* pFolder : {pBin, pImpostor})
    {
        CSMenu* pMenu = nullptr;
        BuildListContextMenu(pMenu, kListMenuFolder, m_pView.get(), m_pLanguage.get(), pFolder);
        ASSERT_NE(nullptr, pMenu);
        EXPECT_EQ(pFolder == pBin, pMenu->FindItem(CFolderViewList::kCmdEmptyRecycleBin) != nullptr);
        // The menu is handed to the caller, who has to destroy its window and then delete the
        // object.
        pMenu->DestroyWindow();
        delete pMenu;
    }

    // Emptying through the impostor's card does nothing; through the bin's
    // it asks first and empties it on Yes only.
    m_pView->ShowFolder(pShelf, 0);
    // The command works on the selected card, so the selection decides which folder it would
    // empty.
    ASSERT_TRUE(m_pView->SelectCardOfNode(pImpostor));
    m_pView->RunCommand(CFolderViewList::kCmdEmptyRecycleBin);
    EXPECT_EQ(1, pImpostor->GetChildCount(false));
    // Refused before any question is asked.
    EXPECT_TRUE(AnswerBox::Texts().empty());
    m_pView->ShowFolder(Root(), 0);
    ASSERT_TRUE(m_pView->SelectCardOfNode(pBin));
    AnswerBox::s_nAnswer = IDNO;
    m_pView->RunCommand(CFolderViewList::kCmdEmptyRecycleBin);
    EXPECT_EQ(1u, AnswerBox::Texts().size());
    EXPECT_EQ(1, pBin->GetChildCount(false));
    AnswerBox::s_nAnswer = IDYES;
    m_pView->RunCommand(CFolderViewList::kCmdEmptyRecycleBin);
    EXPECT_EQ(2u, AnswerBox::Texts().size());
    EXPECT_EQ(0, pBin->GetChildCount(false));
    // Emptying removes what is in the bin, not the bin itself, so its card stays current.
    EXPECT_EQ(pBin, m_pView->GetCurrentNode());
}

TEST_F(FolderViewListTest, CutRefusesDefaultFoldersAndMovesOtherItemsToTheBin)
{
    CFolderItem* pFolder = Folder(Root(), L"F");
    CFolderItem* pBuiltIn = Folder(pFolder, L"Built in");
    // The category sits on a folder inside the selected one, so the cut has to look below the card
    // to find the reason to refuse.
    Folder(pBuiltIn, L"inner")->SetCategory(5);
    CNoteItem* pNote = Note(pFolder, L"plain");
    MakeView(640, 480);
    m_pView->ShowFolder(pFolder, 0);

    ASSERT_TRUE(m_pView->SelectCardOfNode(pBuiltIn));
    m_pView->RunCommand(CFolderViewList::kCmdCut);
    ASSERT_EQ(1u, AnswerBox::Texts().size());
    EXPECT_STREQ(L"No cut", AnswerBox::Texts()[0]);
    EXPECT_EQ(pFolder, pBuiltIn->GetParent());
    // The copy half of the cut has been done even though the move was refused.
    EXPECT_TRUE(IsTreeDataOnClipboard(false));

    AnswerBox::Texts().clear();
    ASSERT_TRUE(m_pView->SelectCardOfNode(pNote));
    HoldKeys(true, false);
    Key('X');
    HoldKeys(false, false);
    ASSERT_EQ(1u, AnswerBox::Texts().size()); // the delete question
    // Answered Yes, the cut moves the node itself into the bin. Its pointer therefore stays valid,
    // and its parent shows where it went.
    EXPECT_EQ(m_pDataCenter->GetRecycleBin(false), pNote->GetParent());
    EXPECT_EQ(1, m_pView->GetCardCount());

    // Paste brings the copy back at the end of the shown folder.
    m_pView->RunCommand(CFolderViewList::kCmdPaste);
    ASSERT_EQ(2, m_pView->GetCardCount());
    EXPECT_STREQ(L"plain", m_pView->GetCard(1).m_pNode->GetTitle(true));
}

TEST_F(FolderViewListTest, DraggingTheGapResizesEveryCardWithinTheLimits)
{
    CFolderItem* pFolder = FolderOfNotes(4);
    MakeView(700, 480);
    m_pView->ShowFolder(pFolder, 0);
    const int b = Border();
    // The gap right of the third column.
    const int x = b + 4 + 3 * 204 - 2;
    ASSERT_EQ(CFolderViewList::kResizeWidth, m_pView->ResizeZoneAt(CPoint(x, 50)));
    m_pView->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 50));
    EXPECT_EQ(CFolderViewList::kResizeWidth, m_pView->GetResizeState());
    // The 30 pixels are shared by the three columns left of the pointer, so each card grows by 10,
    // from 200 to 210.
    m_pView->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + 30, 50));
    EXPECT_EQ(210, m_pView->GetCardWidth());
    // Far beyond the edge, to reach the upper limit. The move left below gives a negative x, which
    // has to be read from the message as a signed 16-bit value.
    m_pView->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + 3000, 50));
    EXPECT_EQ(ScaleX(400), m_pView->GetCardWidth());
    m_pView->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x - 3000, 50));
    EXPECT_EQ(ScaleX(50), m_pView->GetCardWidth());
    m_pView->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x - 3000, 50));
    EXPECT_EQ(CFolderViewList::kResizeNone, m_pView->GetResizeState());
    // Dragging the width leaves the height at its starting value.
    EXPECT_EQ(220, m_pView->GetCardHeight());

    // Below the first row: the height.
    m_pView->SetCardSize(200, 100);
    ASSERT_EQ(CFolderViewList::kResizeHeight, m_pView->ResizeZoneAt(CPoint(b + 50, 4 + 100 + 1)));
    EXPECT_EQ(CFolderViewList::kResizeNone, m_pView->ResizeZoneAt(CPoint(b + 50, 50)));
}

TEST_F(FolderViewListTest, SelectedCardLooksSelectedOnlyWhileTheViewIsActive)
{
    CFolderItem* pFolder = FolderOfNotes(2);
    MakeView(640, 480);
    m_pView->ShowFolder(pFolder, 0);
    const RECT card = m_pView->GetCardRect(0);
    // The same offset is used in both cards. They have equal content, so a difference in colour
    // can come only from the selection.
    const POINT probe = {card.left + 30, card.bottom - 20};
    // With the focus on the parent the view is inactive, and this pixel gives the plain colour to
    // compare with.
    m_pParent->SetFocus();
    m_pView->Invalidate();
    m_pView->UpdateWindow();
    const COLORREF crPlain = PixelAt(m_pView->GetSafeHwnd(), probe.x, probe.y);
    Click(0); // takes the focus
    m_pView->UpdateWindow();
    EXPECT_EQ(0, m_pView->GetCurrentCard());
    const COLORREF crSelected = PixelAt(m_pView->GetSafeHwnd(), probe.x, probe.y);
    const RECT other = m_pView->GetCardRect(1);
    EXPECT_EQ(crPlain, PixelAt(m_pView->GetSafeHwnd(), other.left + 30, other.bottom - 20));
    EXPECT_NE(crPlain, crSelected);
    // Taking the focus by the click is reported to the parent once.
    EXPECT_EQ(1, m_pParent->Count(UWM_CHILD_FOCUS));
}

namespace
{
// Answers the folder password question without a window.
class CPasswordAnswer : public CModelDialogs
{
public:
    // Counts the questions and checks their kind; a wrong mode fails the running test although the
    // call comes from inside the program.
    int RunAuthDialog(int nMode, CDataCenter&, CFolderItem*, CWnd*) override
    {
        ++m_nAsked;
        EXPECT_EQ(kAuthEnterFolderPassword, nMode);
        return m_nAnswer;
    }
    int m_nAnswer = kAuthCancel;
    int m_nAsked = 0;
};
} // namespace

TEST_F(FolderViewListTest, PanelButtonOpensTheFolderThroughTheTreeAfterThePassword)
{
    CFolderItem* pLocked = Folder(Root(), L"Secret");
    CNoteItem* pHidden = Note(pLocked, L"hidden");
    pLocked->SetPassword(L"pw", L"");
    pLocked->SetExpandedFlag(0, false);
    CPasswordAnswer answer;
    // The global now points to a local object, so it is set back to null before the test ends.
    SetModelDialogs(&answer);
    CNotesTreeCtl tree(m_pDataCenter.get(), m_pLanguage.get());
    ASSERT_TRUE(tree.Create(m_pParent));
    tree.MoveWindow(0, 0, 150, 400);
    // Built by hand because MakeView passes no tree, and opening a folder goes through the tree.
    m_pView = std::make_unique<CFolderViewList>(m_pDataCenter.get(), m_pLanguage.get(), &tree, nullptr);
    ASSERT_TRUE(m_pView->Create(m_pParent));
    m_pView->MoveWindow(150, 0, 500, 400);
    ASSERT_TRUE(tree.SelectNode(pLocked, false, true));
    m_pView->ShowFolder(pLocked, 0);
    ASSERT_TRUE(m_pView->IsPanelShown());

    // The answer is still to cancel: the question is asked once, and the panel stays.
    m_pView->SendMessage(WM_COMMAND, CFolderViewList::kOpenFolderButton, 0);
    EXPECT_EQ(1, answer.m_nAsked);
    EXPECT_TRUE(m_pView->IsPanelShown());
    EXPECT_EQ(0, m_pView->GetCardCount());

    answer.m_nAnswer = CModelDialogs::kAuthAccepted;
    m_pView->SendMessage(WM_COMMAND, CFolderViewList::kOpenFolderButton, 0);
    EXPECT_EQ(2, answer.m_nAsked);
    EXPECT_FALSE(m_pView->IsPanelShown());
    ASSERT_EQ(1, m_pView->GetCardCount());
    EXPECT_EQ(pHidden, m_pView->GetCard(0).m_pNode);

    // Enter opens the current card: the tree selects its item.
    ASSERT_TRUE(m_pView->SelectCardOfNode(pHidden));
    Key(VK_RETURN);
    EXPECT_EQ(pHidden, tree.GetSelectedNode());

    // F makes a new folder through the tree, in the tree's current folder.
    ASSERT_TRUE(tree.SelectNode(pLocked, false, true));
    // Without Ctrl the host gives no action number, so the view handles the letter itself.
    Key('F');
    // The hidden note and the new folder.
    EXPECT_EQ(2, pLocked->GetChildCount(false));
    // The tree is a local and would be gone before TearDown destroys the view that points to it,
    // so the view goes here.
    m_pView.reset();
    SetModelDialogs(nullptr);
}

TEST_F(FolderViewListTest, ItemEventsMarkTheViewForARefreshAtTheNextPaint)
{
    CFolderItem* pShown = Folder(Root(), L"Shown");
    CFolderItem* pSub = Folder(pShown, L"Sub");
    CNoteItem* pInside = Note(pSub, L"deep");
    CFolderItem* pOther = Folder(Root(), L"Other");
    MakeView(500, 400);
    m_pView->ShowFolder(pShown, 0);
    struct Case
    {
        int nCode;
        CTreeNode* pNode;
        int nKind;
        bool bMarked;
    };
    // The kind tells what changed. Titles and bodies count anywhere in the file, since previews
    // and totals may depend on them; changed children count only in the shown folder or below it.
    const Case cases[] = {
        {APPEVT_ITEM_CHANGED, pOther, 1, true},   // a title anywhere
        {APPEVT_ITEM_CHANGED, pOther, 2, true},   // a body anywhere
        {APPEVT_ITEM_CHANGED, pOther, 4, false},  // children of a folder elsewhere
        {APPEVT_ITEM_CHANGED, pShown, 4, true},   // children of the shown folder
        {APPEVT_ITEM_CHANGED, pInside, 4, true},  // below it
        {APPEVT_ITEM_DELETED, pOther, 0, true},   // any removal
        {APPEVT_DISPLAY_CHANGED, nullptr, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nCode * 10 + c.nKind);
        // Painting uses up any mark left over, so the assertion below starts the case from a clean
        // state.
        m_pView->UpdateWindow();
        ASSERT_FALSE(m_pView->IsRefreshPending());
        if (c.pNode != nullptr)
        {
            BroadcastAppEvent(MakeTreeNodeEvent(c.nCode, c.pNode, c.nKind, nullptr));
        }
        else
        {
            BroadcastAppEvent(c.nCode, nullptr);
        }
        EXPECT_EQ(c.bMarked, m_pView->IsRefreshPending());
        m_pView->UpdateWindow();
    }
    // The paint refreshes: a new child shows up.
    Note(pShown, L"late");
    BroadcastAppEvent(MakeTreeNodeEvent(APPEVT_ITEM_CHANGED, pShown, 4, nullptr));
    // The event only marks the view: the cards stay as they were until UpdateWindow paints, and
    // then the second one appears.
    EXPECT_EQ(1, m_pView->GetCardCount());
    m_pView->UpdateWindow();
    EXPECT_EQ(2, m_pView->GetCardCount());
}

TEST_F(FolderViewListTest, At200PercentTheBarInsetsAndCardLimitsScale)
{
    // The new DPI reaches the view in steps: the metrics caches are dropped, then the skin takes
    // its scale from them and makes fonts to match, all before the view is created.
    g_nDpi = 192;
    ResetScreenMetricsCaches();
    m_skin.UpdateScale();
    m_skin.CreateFonts();
    ASSERT_EQ(2, m_skin.GetScale());
    CFolderItem* pFolder = FolderOfNotes(12);
    MakeView(640, 480);
    m_pView->ShowFolder(pFolder, 0);
    ASSERT_TRUE(m_pView->IsScrollBarShown());
    const RECT bar = m_pView->GetScrollBarRect();
    // The 2-pixel inset of the bar doubles with the scale.
    EXPECT_EQ(640 - 4, bar.right);
    EXPECT_EQ(m_skin.GetScrollBarWidth() * 2, bar.right - bar.left);
    EXPECT_EQ(4, bar.top);
    EXPECT_EQ(Border(), m_pView->GetContentRect().left);
    // Sizes outside the limits are pulled to them. The limits scale too: 50 x 60 becomes 100 x
    // 120, and 400 x 500 becomes 800 x 1000.
    m_pView->SetCardSize(10, 10);
    EXPECT_EQ(100, m_pView->GetCardWidth());
    EXPECT_EQ(120, m_pView->GetCardHeight());
    m_pView->SetCardSize(5000, 5000);
    EXPECT_EQ(800, m_pView->GetCardWidth());
    EXPECT_EQ(1000, m_pView->GetCardHeight());
    m_pView.reset();
    // TearDown does not reset this value, so the test does it itself once the view is gone.
    g_nDpi = 96;
    ResetScreenMetricsCaches();
    m_skin.UpdateScale();
}

// The card grid and the locked panel as painted at 100 % and 200 % and in a
// mirrored layout: folder cards filled where the layout puts them (the first
// at the right edge when mirrored), the gaps in the view's background, and
// the panel's buttons drawn, inside the content and centred in it.
TEST_F(FolderViewListTest, CardGridAndLockedPanelPaintAtBothScalesAndMirrored)
{
    struct Case
    {
        int nDpi;
        bool bMirrored;
    };
    for (const Case& c : {Case{96, false}, Case{192, false}, Case{96, true}})
    {
        // Gives 96, 192 or 97, so the mirrored pass can be told from the plain one at the same
        // DPI.
        SCOPED_TRACE(c.nDpi + (c.bMirrored ? 1 : 0));
        g_nDpi = c.nDpi;
        ResetScreenMetricsCaches();
        m_skin.UpdateScale();
        m_skin.CreateFonts();
        ASSERT_TRUE(m_pLanguage->Load(c.bMirrored ? L"Hebrew" : L"English (Default)"));
        ASSERT_EQ(c.bMirrored, IsMirroredLayout(true));
        CFolderItem* pShown = Folder(Root(), L"Grid");
        for (int i = 0; i < 3; ++i)
        {
            Note(Folder(pShown, L"Sub"), L"n");
        }
        CFolderItem* pLocked = Folder(Root(), L"Locked");
        Note(pLocked, L"hidden");
        pLocked->SetPassword(L"pw", L"");
        pLocked->SetExpandedFlag(0, false);
        MakeView(660, 480); // inside the parent: its pixels are on screen
        // Scaled, the cards are 240 x 200 at 200 %. Three would need 720 of the 660 pixels, so the
        // third goes to a second row, which still fits into the height of 480.
        m_pView->SetCardSize(ScaleX(120), ScaleY(100));
        m_pView->ShowFolder(pShown, 0);
        m_pView->Invalidate();
        m_pView->UpdateWindow();
        const HWND hView = m_pView->GetSafeHwnd();
        const COLORREF crBack = m_skin.GetColor(SkinColorViewBackground);
        const RECT content = m_pView->GetContentRect();
        const RECT first = m_pView->GetCardRect(0);
        const RECT second = m_pView->GetCardRect(1);
        const int nEdge = c.bMirrored ? content.right - first.right : first.left - content.left;
        // The edge gap stays at 4 pixels at both scales.
        EXPECT_EQ(4, nEdge);
        EXPECT_EQ(c.bMirrored, second.left < first.left);
        const int yMiddle = (first.top + first.bottom) / 2;
        for (const RECT& card : {first, second, m_pView->GetCardRect(2)})
        {
            EXPECT_NE(crBack, PixelAt(hView, (card.left + card.right) / 2, (card.top + card.bottom) / 2));
        }
        // Both expressions hit the second pixel of the gap: a rectangle's right edge lies just
        // outside it, so right + 1 matches left - 2. When mirrored, the next card is on the left.
        const int xGap = c.bMirrored ? first.left - 2 : first.right + 1;
        EXPECT_EQ(crBack, PixelAt(hView, xGap, yMiddle));
        EXPECT_EQ(crBack, PixelAt(hView, (first.left + first.right) / 2, first.bottom + 1));

        m_pView->ShowFolder(pLocked, 0);
        m_pView->Invalidate();
        m_pView->UpdateWindow();
        ASSERT_TRUE(m_pView->IsPanelShown());
        // Starts inside out, so the first button replaces all four sides and the result is the
        // frame around the three buttons.
        RECT buttons = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
        for (int nId : {CFolderViewList::kOpenFolderButton, CFolderViewList::kChangePasswordButton,
                        CFolderViewList::kRemovePasswordButton})
        {
            CWnd* pButton = m_pView->GetPanelButton(nId);
            ASSERT_NE(nullptr, pButton);
            RECT rect = {};
            pButton->GetWindowRect(&rect);
            ::MapWindowPoints(nullptr, hView, reinterpret_cast<POINT*>(&rect), 2);
            // Mapping into a mirrored window can swap left and right, so they are put in order
            // before widths and corners are taken.
            const RECT ordered = {std::min(rect.left, rect.right), rect.top, std::max(rect.left, rect.right), rect.bottom};
            EXPECT_TRUE(::PtInRect(&content, POINT{ordered.left, ordered.top}));
            // Right and bottom lie just outside the button, so the last pixel is one less.
            EXPECT_TRUE(::PtInRect(&content, POINT{ordered.right - 1, ordered.bottom - 1}));
            buttons = RECT{std::min(buttons.left, ordered.left), std::min(buttons.top, ordered.top),
                           std::max(buttons.right, ordered.right), std::max(buttons.bottom, ordered.bottom)};
            // Drawn: some pixel of the button differs from the window's background.
            const COLORREF crWindow = m_skin.GetColor(SkinColorWindowBackground);
            bool bInk = false;
            HWND hButton = pButton->GetSafeHwnd();
            // Tries every second pixel at half height, without the outer columns, and stops at the
            // first that differs. Coordinates are the button's own here.
            for (int x = 1; x < ordered.right - ordered.left - 1 && !bInk; x += 2)
            {
                bInk = PixelAt(hButton, x, (ordered.bottom - ordered.top) / 2) != crWindow;
            }
            EXPECT_TRUE(bInk) << nId;
        }
        const int nCentre = (content.left + content.right) / 2;
        // Compares the middle of the whole group with that of the content and allows 60 pixels,
        // scaled, so 120 at 200 %.
        EXPECT_LE(std::abs((buttons.left + buttons.right) / 2 - nCentre), ScaleX(60));
        m_pView.reset();
    }
    // Puts the DPI, the skin's scale and fonts and the language back, since the last pass leaves
    // the Hebrew layout active.
    g_nDpi = 96;
    ResetScreenMetricsCaches();
    m_skin.UpdateScale();
    m_skin.CreateFonts();
    ASSERT_TRUE(m_pLanguage->Load(L"English (Default)"));
    IsMirroredLayout(true);
}

namespace
{
// Reads the open context menu from a timer inside its loop, then closes it.
std::function<void()> g_inMenu;
// Fires once: the timer is killed before the action, whether or not the menu is open by then.
void CALLBACK InMenu(HWND, UINT, UINT_PTR nTimer, DWORD)
{
    ::KillTimer(nullptr, nTimer);
    if (g_inMenu)
    {
        g_inMenu();
    }
}

// Item ids with their enabled flags ("2020+ 1080-"), separators left out.
std::string MenuItems(CSMenu* pMenu)
{
    std::string text;
    for (int i = 0; i < pMenu->GetItemCount(); ++i)
    {
        CSMenuItem* pItem = pMenu->GetItem(i);
        if (!pItem->IsSeparator())
        {
            text += std::to_string(pItem->m_nId) + (pItem->m_bEnabled ? "+ " : "- ");
        }
    }
    return text;
}
} // namespace

// Opens the menu for a note, a folder, a mixed selection and the empty area, and compares ids and
// enabled flags. The clipboard is emptied first, so the flags do not depend on what was copied
// earlier.
TEST_F(FolderViewListTest, ContextMenuKindFollowsTheSelection)
{
    CFolderItem* pFolder = Folder(Root(), L"F");
    Folder(pFolder, L"sub");
    Note(pFolder, L"a");
    Note(pFolder, L"b");
    MakeView(700, 480);
    m_pView->ShowFolder(pFolder, 0);
    ::OpenClipboard(nullptr);
    ::EmptyClipboard();
    ::CloseClipboard();
    struct Case
    {
        int nCard; // -1: beside the cards
        UINT nFlags;
        const char* pszItems;
    };
    // The cases build on each other: the second leaves folder card 0 current, so Ctrl on card 2 in
    // the third selects a folder and a note together and gives the shorter list.
    const Case cases[] = {
        {1, 0, "2450+ 2020+ 2021+ 2022- 2024+ 1080- 1053+ 2031+ "},
        {0, 0, "2450+ 2020+ 2021+ 2022- 2024+ 1080- 2031+ "},
        {2, MK_CONTROL, "2020+ 2021+ 2022- 2024+ 1080- "},
        {-1, 0, "2022- 2482+ 2481+ "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nCard);
        POINT at = {690, 470};
        if (c.nCard >= 0)
        {
            const RECT card = m_pView->GetCardRect(c.nCard);
            at = POINT{card.left + 10, card.top + 10};
        }
        // Stays if the action finds no menu, so a failure shows a readable text.
        std::string items = "(not shown)";
        // The right click below does not return while the menu is open, so the items have to be
        // read from a timer inside the menu's loop. Close ends that loop and lets the test go on.
        g_inMenu = [&] {
            CSMenu* pMenu = m_pView->GetContextMenu();
            if (pMenu != nullptr && pMenu->IsWindowVisible())
            {
                items = MenuItems(pMenu);
                pMenu->Close(false, nullptr);
            }
        };
        ::SetTimer(nullptr, 0, 20, &InMenu);
        // Ctrl is set both in the key state and in the message flags, so the two agree whichever
        // is read.
        HoldKeys((c.nFlags & MK_CONTROL) != 0, false);
        m_pView->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON | c.nFlags, MAKELPARAM(at.x, at.y));
        HoldKeys(false, false);
        EXPECT_EQ(c.pszItems, items);
        // The menu object still exists after closing; only its window is hidden.
        EXPECT_FALSE(m_pView->GetContextMenu()->IsWindowVisible());
    }
    // The action holds references to locals of the loop, so it is cleared before a late timer
    // could call it.
    g_inMenu = nullptr;
}
