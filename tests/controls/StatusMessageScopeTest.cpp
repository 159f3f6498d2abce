/*
 * Exercises status messages that replace the text of a status bar pane for as long as a scope
 * object lives. One test runs with no main status bar, the other registers a local bar as the main
 * one, ends nested scopes in mixed order and checks which text the pane shows after each step. The
 * registration is global, so the second test clears it before its bar goes out of scope.
 */
#include "Shared/controls/SStatusBar.h"
#include "Shared/controls/StatusMessageScope.h"

#include <gtest/gtest.h>

#include <memory>

TEST(StatusMessageScopeTest, WithoutAMainWindowNothingShows)
{
    ASSERT_EQ(nullptr, GetMainStatusBar());
    CStatusMessageScope scope(MainStatusPane, L"Busy", CString());
    EXPECT_EQ(CString(L"Busy"), scope.GetText());
    EXPECT_TRUE(GetBusyStatusText(L"MAIN_WND_STATUS_WAIT").IsEmpty()); // no language module
}

TEST(StatusMessageScopeTest, NestedScopesRestoreEachOtherInAnyOrder)
{
    CSStatusBar bar(nullptr);
    bar.AddPane(MainStatusPane, 100, true, 0);
    bar.AddPane(2, 77, false, 0);
    bar.AddPane(3, 10, false, 0);
    // Panes 2 and 3 add up to 77 + 10; the 100 of the main pane, added with true, does not count.
    EXPECT_EQ(87, bar.GetFixedWidth());
    StatusPane* pPane = bar.FindPane(MainStatusPane);
    ASSERT_NE(nullptr, pPane);
    pPane->SetText(L"Ready", L"http://example.org");
    SetMainStatusBar(&bar);
    {
        CStatusMessageScope outer(MainStatusPane, L"Outer", CString());
        EXPECT_EQ(CString(L"Outer"), pPane->GetShownText());
        auto pInner = std::make_unique<CStatusMessageScope>(MainStatusPane, L"Inner", L"x");
        EXPECT_EQ(CString(L"Inner"), pPane->GetShownText());
        EXPECT_EQ(CString(L"http://example.org"), pPane->GetLink());
        {
            CStatusMessageScope other(99, L"No such pane", CString());
            EXPECT_EQ(CString(L"Inner"), pPane->GetShownText());
        }
        auto pLast = std::make_unique<CStatusMessageScope>(MainStatusPane, L"Last", CString());
        pInner.reset(); // ended out of order
        EXPECT_EQ(CString(L"Last"), pPane->GetShownText());
        pLast.reset();
        // Last must fall back to Outer, not to Inner, whose scope has already ended.
        EXPECT_EQ(CString(L"Outer"), pPane->GetShownText());
    }
    EXPECT_EQ(CString(L"Ready"), pPane->GetShownText());
    SetMainStatusBar(nullptr);

    // An unchanged text returns false and leaves the old link in place, even though a different
    // link was passed.
    EXPECT_FALSE(pPane->SetText(L"Ready", L"other link"));
    EXPECT_EQ(CString(L"http://example.org"), pPane->GetLink());
    bar.RemovePane(2);
    EXPECT_EQ(10, bar.GetFixedWidth());
    EXPECT_EQ(-1, bar.IndexOfPane(2));
    EXPECT_THROW(bar.GetPane(5), CInvalidArgException);
}
