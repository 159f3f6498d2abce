#include "FxEditKeysTestSupport.h"

#include "Shared/controls/SMenuBase.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
RECT g_menuRect = {};

// Runs inside the menu's loop: notes where the menu stands and closes it.
void CALLBACK ReadMenuPlace(HWND, UINT, UINT_PTR nTimer, DWORD)
{
    CSMenuBase* pMenu = CSMenuBase::GetActiveMenu();
    if (pMenu == nullptr)
    {
        return;
    }
    ::KillTimer(nullptr, nTimer);
    pMenu->GetWindowRect(&g_menuRect);
    pMenu->Close(false, nullptr);
}

// The key's menu hangs from the caret, with or without a selection (a
// selection leaves the window without a system caret).
TEST_F(FxEditKeysTest, TheContextMenuKeyOpensTheMenuAtTheCaret)
{
    struct Case
    {
        const char* pszName;
        EditPosition anchor;
        EditPosition caret;
    };
    const Case cases[] = {
        {"empty selection", {2, 6}, {2, 6}},
        {"selected word", {2, 0}, {2, 5}},
    };
    for (const Case& c : cases)
    {
        CFxEdit* pEdit = FocusedEditor(FxEditModeRich, L"first line\r\nsecond line\r\nthird line", c.anchor, c.caret);
        int nHeight = 0;
        POINT caret = pEdit->GetCaretPoint(pEdit->GetCaret(), &nHeight, nullptr);
        pEdit->ClientToScreen(&caret);
        g_menuRect = {};
        ::SetTimer(nullptr, 0, 30, &ReadMenuPlace);
        pEdit->OnKeyDown(VK_APPS, 0);
        EXPECT_LE(std::abs(g_menuRect.left - caret.x), 2) << c.pszName;
        EXPECT_LE(std::abs(g_menuRect.top - caret.y), nHeight) << c.pszName;
        EXPECT_EQ(c.anchor.position, TextAnchor(pEdit).position) << c.pszName;
    }
}
} // namespace
