#include "Shared/framework/CWnd.h"

#include <gtest/gtest.h>

// The desktop as a parent: one object naming the handle, never bound to it,
// so no message of the desktop is routed to the class library.
TEST(CWndDesktop, NamesTheDesktopWithoutBindingIt)
{
    CWnd* pDesktop = CWnd::GetDesktopWindow();
    ASSERT_NE(nullptr, pDesktop);
    EXPECT_EQ(::GetDesktopWindow(), pDesktop->GetSafeHwnd());
    EXPECT_EQ(pDesktop, CWnd::GetDesktopWindow());
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(::GetDesktopWindow()));
}
