// The main window keeps no GDI objects: painting the tree, the editor and
// the folder view over and over, switching between them and building the
// window again leave as many free GDI handles as after the first round.
#include "app/mainwnd/FolderViewList.h"
#include "tests/framework/FreeGdiSlots.h"
#include "tests/mainwnd/MainFrameTestSupport.h"

namespace
{
class MainFrameLeakTest : public MainFrameTest
{
protected:
    void Paint()
    {
        m_pFrame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE | RDW_ALLCHILDREN);
        Pump();
    }

    // Folder view, both notes, typing, a resize: what a user does most.
    void WorkRound(int nRound)
    {
        Select(Projects());
        Paint();
        Select(Note(nRound % 2));
        Type(L"x");
        Paint();
        m_pFrame->SetWindowPos(nullptr, 0, 0, 600 + (nRound % 3) * 40, 420, SWP_NOMOVE | SWP_NOZORDER);
        Paint();
    }

    void Reopen()
    {
        m_pFrame.reset();
        m_pFrame = std::make_unique<CMainFrame>(false, m_pLanguage);
        ASSERT_TRUE(m_pFrame->IsConstructed());
        m_pFrame->ShowWindow(SW_RESTORE);
        Pump();
    }
};

TEST_F(MainFrameLeakTest, WorkAndNewWindowsKeepNoGdiObjects)
{
    OpenFrame();
    m_pFrame->ShowWindow(SW_RESTORE);
    for (int i = 0; i < 3; ++i)
    {
        WorkRound(i);
    }
    Reopen();
    WorkRound(0);
    const int nWarm = CountFreeGdiSlots();
    ASSERT_LT(nWarm, 200000) << "counting must reach the limit of GDI handles";
    for (int i = 0; i < 12; ++i)
    {
        WorkRound(i);
    }
    for (int i = 0; i < 3; ++i)
    {
        Reopen();
        WorkRound(i);
    }
    EXPECT_GE(CountFreeGdiSlots(), nWarm);
}
} // namespace
