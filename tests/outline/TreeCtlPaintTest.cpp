#include "Shared/core/Color.h"
#include "Shared/core/MirroredLayout.h"
#include "tests/outline/TreeCtlTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// The client area of a window as painted on the screen.
class CCapture
{
public:
    explicit CCapture(CWnd& wnd)
    {
        wnd.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        RECT client = {};
        wnd.GetClientRect(&client);
        HDC hWindow = ::GetDC(wnd.GetSafeHwnd());
        m_hDC = ::CreateCompatibleDC(hWindow);
        m_hBitmap = ::CreateCompatibleBitmap(hWindow, client.right, client.bottom);
        m_hOld = ::SelectObject(m_hDC, m_hBitmap);
        ::BitBlt(m_hDC, 0, 0, client.right, client.bottom, hWindow, 0, 0, SRCCOPY);
        ::ReleaseDC(wnd.GetSafeHwnd(), hWindow);
    }
    ~CCapture()
    {
        ::SelectObject(m_hDC, m_hOld);
        ::DeleteObject(m_hBitmap);
        ::DeleteDC(m_hDC);
    }
    COLORREF At(int x, int y) const { return ::GetPixel(m_hDC, x, y) & 0xFFFFFF; }
    // Whether any pixel of the rectangle has the colour.
    bool Has(const RECT& rect, COLORREF cr) const
    {
        for (int y = rect.top; y < rect.bottom; ++y)
        {
            for (int x = rect.left; x < rect.right; ++x)
            {
                if (At(x, y) == cr)
                {
                    return true;
                }
            }
        }
        return false;
    }

private:
    HDC m_hDC;
    HBITMAP m_hBitmap;
    HGDIOBJ m_hOld;
};

// The looks every painting case runs in.
struct PaintLook
{
    const char* name;
    int dpi;
    bool mirrored;
};

const PaintLook kPaintLooks[] = {
    {"Plain", 96, false},
    {"Mirrored", 96, true},
    {"Zoom200", 192, false},
    {"Zoom200Mirrored", 192, true},
};

class TreeCtlPaintTest : public TreeCtlTest, public ::testing::WithParamInterface<PaintLook>
{
protected:
    TreeCtlPaintTest() : TreeCtlTest(GetParam().dpi) {}
    void SetUp() override
    {
        TreeCtlTest::SetUp();
        ASSERT_EQ(GetParam().dpi / 96, m_host.Skin().GetScale());
        ASSERT_TRUE(m_host.SetRightToLeft(GetParam().mirrored));
    }
    static void TearDownTestSuite() { ReleaseSharedParent(); }
    void TearDown() override
    {
        m_host.SetRightToLeft(false);
        TreeCtlTest::TearDown();
    }
    COLORREF Color(int nIndex) { return m_host.Skin().GetColor(nIndex); }
    // Client x of a pixel nOffset from the rows area's near edge.
    int X(int nOffset) const
    {
        const RECT& area = m_pTree->GetRowsArea();
        return IsMirroredLayout(false) ? area.right - 1 - nOffset : area.left + nOffset;
    }
};

TEST_P(TreeCtlPaintTest, ConnectorsSelectionBarAndIconsAtTheirPlaces)
{
    MakeSample();
    CTreeCtl& tree = MakeTree(false, 300, 380);
    tree.SetFocus();
    tree.SelectNode(m_pX, false, false);
    const int s = m_host.Skin().GetScale();
    const COLORREF crLine = Color(SkinColorTreeOutline);
    const COLORREF crPath = Color(SkinColorTreeOutlineHighlighted);
    const COLORREF crView = Color(SkinColorViewBackground);
    ASSERT_NE(crLine, crPath);
    CCapture capture(*m_pParent);
    auto at = [&](int nOffset, int y)
    {
        POINT p = {X(nOffset), y};
        tree.ClientToScreen(&p);
        m_pParent->ScreenToClient(&p);
        return capture.At(p.x, p.y);
    };
    const int h = tree.GetRowHeight();
    const int c = 7 * s; // the centre of a level cell
    auto top = [&](int nRow) { return tree.GetRowTop(nRow); };
    // A: its line down on the path; a1: a branch whose vertical part is on the
    // path, its arm is not; x: last branch on the path.
    EXPECT_EQ(crPath, at(c, top(0) + h - 1));
    EXPECT_EQ(crPath, at(c, top(1) + 1));
    EXPECT_EQ(crLine, at(c + 3 * s, top(1) + h / 2));
    EXPECT_EQ(crPath, at(14 * s + c, top(3) + 1));
    EXPECT_EQ(crPath, at(14 * s + c + 3 * s, top(3) + h / 2));
    // Nothing below the last branch: B's level has no line.
    EXPECT_EQ(crView, at(c, top(4) + 1));
    EXPECT_EQ(crView, at(14 * s + c, top(3) + h - 1));

    // The selection bar marks the current row's text area only.
    const RECT title = tree.GetTitleRect(3);
    const int nTitleEnd = IsMirroredLayout(false) ? title.left : title.right;
    RECT barProbe = {nTitleEnd - 3, top(3) + h / 2, nTitleEnd - 2, top(3) + h / 2 + 1};
    POINT p = {barProbe.left, barProbe.top};
    tree.ClientToScreen(&p);
    m_pParent->ScreenToClient(&p);
    EXPECT_NE(crView, capture.At(p.x, p.y));
    POINT q = {barProbe.left, top(4) + h / 2};
    tree.ClientToScreen(&q);
    m_pParent->ScreenToClient(&q);
    EXPECT_EQ(crView, capture.At(q.x, q.y));

    // The base icon is drawn at the indent, from the near edge.
    RECT icon = tree.GetIconRect(4);
    bool bInk = false;
    for (int y = icon.top; y < icon.bottom && !bInk; ++y)
    {
        for (int x = icon.left; x < icon.right && !bInk; ++x)
        {
            POINT r = {x, y};
            tree.ClientToScreen(&r);
            m_pParent->ScreenToClient(&r);
            bInk = capture.At(r.x, r.y) != crView;
        }
    }
    EXPECT_TRUE(bInk);
    EXPECT_EQ(IsMirroredLayout(false) ? tree.GetRowsArea().right : tree.GetRowsArea().left,
              IsMirroredLayout(false) ? icon.right : icon.left);
    // A row two levels deeper starts one scaled cell of 14 pixels further in.
    const RECT deep = tree.GetIconRect(3);
    EXPECT_EQ(m_host.Skin().GetTreeIconSize().cx, deep.right - deep.left);
    EXPECT_EQ(2 * 14 * s, IsMirroredLayout(false) ? icon.right - deep.right : deep.left - icon.left);
    EXPECT_GE(h, m_host.Skin().GetTreeIconSize().cy);
}

TEST_P(TreeCtlPaintTest, StrikeOutFadesTheCaptionAndABackgroundColourMarksTheFolderBlock)
{
    MakeSample();
    m_pA1->m_look.text = RGB(200, 0, 0);
    m_pA1->m_look.strike = true;
    m_pA2->m_look.back = RGB(0, 190, 0);
    CTreeCtl& tree = MakeTree();
    tree.SelectNode(m_pB, false, false);
    CCapture capture(tree);
    CColor faded(RGB(200, 0, 0));
    faded.BlendTo(Color(SkinColorViewBackground), 30);
    const RECT title = tree.GetTitleRect(1);
    EXPECT_TRUE(capture.Has(title, faded));
    EXPECT_FALSE(capture.Has(title, RGB(200, 0, 0)));
    // a2 and its child x are in the block; a1 above and B below are not.
    const int h = tree.GetRowHeight();
    const int xEnd = X(tree.GetRowsArea().right - tree.GetRowsArea().left - 3);
    EXPECT_EQ(RGB(0, 190, 0), capture.At(xEnd, tree.GetRowTop(2) + h / 2));
    EXPECT_EQ(RGB(0, 190, 0), capture.At(xEnd, tree.GetRowTop(3) + h / 2));
    EXPECT_NE(RGB(0, 190, 0), capture.At(xEnd, tree.GetRowTop(1) + h / 2));
    EXPECT_NE(RGB(0, 190, 0), capture.At(xEnd, tree.GetRowTop(4) + h / 2));
}

TEST_P(TreeCtlPaintTest, DropMarkerIsDrawnAtTheInsertionRow)
{
    MakeSample();
    CTreeCtl& tree = MakeTree();
    // Over a1 with other data: after a1 in A, the marker above row 2 at
    // the indent of A's children.
    const RECT title = tree.GetTitleRect(1);
    ASSERT_TRUE(tree.UpdateDropMarker(CPoint((title.left + title.right) / 2, RowY(1)), true));
    CCapture capture(tree);
    const int s = m_host.Skin().GetScale();
    const int y = 2 * tree.GetRowHeight() + tree.GetRowsArea().top - 1;
    EXPECT_EQ(Color(SkinColorTreeDropMarker), capture.At(X(14 * s - 6), y));
    tree.HideDropMarker();
    CCapture after(tree);
    EXPECT_NE(Color(SkinColorTreeDropMarker), after.At(X(14 * s - 6), y));
}

INSTANTIATE_TEST_SUITE_P(Looks, TreeCtlPaintTest, ::testing::ValuesIn(kPaintLooks),
                         [](const ::testing::TestParamInfo<PaintLook>& info) { return std::string(info.param.name); });

class TreeCtlPaintPlainTest : public TreeCtlTest
{
protected:
    static void TearDownTestSuite() { ReleaseSharedParent(); }
};

TEST_F(TreeCtlPaintPlainTest, ManyPaintsWithRenameAndMarkerLeaveNoGdiObjects)
{
    MakeSample();
    CTreeCtl& tree = MakeTree();
    tree.SelectNode(m_pA1, false, false);
    const RECT over = tree.GetTitleRect(0);
    tree.UpdateDropMarker(CPoint((over.left + over.right) / 2, RowY(0)), true);
    tree.UpdateWindow();
    tree.BeginRename();
    ASSERT_TRUE(tree.IsRenaming());
    tree.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const int nBefore = CountGdiObjects();
    if (nBefore < 0)
    {
        GTEST_SKIP() << "GDI objects cannot be counted here";
    }
    for (int i = 0; i < 200; ++i)
    {
        tree.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    EXPECT_EQ(nBefore, CountGdiObjects());
}

} // namespace
