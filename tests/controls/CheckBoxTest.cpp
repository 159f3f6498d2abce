/*
 * Checks check boxes and radio buttons by driving them through their parent window, as the system
 * would. Every test makes its boxes as children of one shared parent, which outlives the tests,
 * and compares their state with the commands and sounds recorded. The skin must be loaded before a
 * box is made, so the fixture stops a test when it is not. Size and drawing are checked too, the
 * drawing by reading back pixels for both layout directions.
 */
#include "Shared/controls/CheckBox.h"
#include "Shared/controls/LayoutCell.h"
#include "Shared/controls/UILayout.h"
#include "Shared/core/MirroredLayout.h"
#include "tests/controls/ControlsTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class CheckBoxTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_host.IsSkinLoaded()); }
    // The parent outlives the test, and handlers capture its locals by reference, so a handler
    // left in place would refer to dead variables.
    void TearDown() override { m_parent.m_onCommand = nullptr; }

    void CreateBox(CCheckBox& box, UINT nId, LPCWSTR pszCaption = L"Option", bool bMultiLine = false)
    {
        ASSERT_TRUE(box.Create(pszCaption, &m_parent, nId, bMultiLine));
        box.MoveWindow(10, 10, 120, 20);
    }
    // What the parent gets from the system button on a click.
    void Click(CCheckBox& box)
    {
        // The lParam is not zero, so the parent passes this message on instead of recording it.
        // CountCommands therefore counts only commands that arrive with a zero lParam, never this
        // simulated click.
        m_parent.SendMessage(WM_COMMAND, MAKEWPARAM(box.GetDlgCtrlID(), BN_CLICKED),
                             reinterpret_cast<LPARAM>(box.m_hWnd));
    }
    SIZE Glyph() const
    {
        // The skin gives the glyph unscaled. A piece of 10 by 10 at scale 2 gives 20 by 20.
        const SIZE g = m_host.Skin().GetPieces().checkGlyphSize;
        const int s = m_host.Skin().GetScale();
        return SIZE{g.cx * s, g.cy * s};
    }

    CSkinnedTestHost m_host;
    CSoundRecorder m_sounds;
    // Fetching the shared parent also clears its records and handlers, so each test counts from
    // zero.
    CNotifyWnd& m_parent = SharedParent();
};

TEST_F(CheckBoxTest, CheckBoxTogglesAndTheCommandSeesTheNewState)
{
    CCheckBox box(CCheckBox::kCheck);
    CreateBox(box, 5);
    // The mask drops bits 4 to 15. What remains is WS_CHILD, WS_VISIBLE, WS_CLIPSIBLINGS and
    // WS_TABSTOP, with BS_OWNERDRAW in the low four bits.
    EXPECT_EQ(0x5401000Bu, box.GetStyle() & 0xFFFF000Fu);
    std::vector<bool> seen;
    // The state is read while the command is being handled, so a box that sent the command before
    // toggling would give false, true here.
    m_parent.m_onCommand = [&](WPARAM) { seen.push_back(box.m_bChecked); };
    Click(box);
    Click(box);
    EXPECT_EQ((std::vector<bool>{true, false}), seen);
    EXPECT_EQ(2, m_parent.CountCommands(5));
    EXPECT_EQ(2, m_sounds.Count(L"Select"));
}

TEST_F(CheckBoxTest, RadioGroupKeepsOneChecked)
{
    CCheckBox a(CCheckBox::kRadio), b(CCheckBox::kRadio), c(CCheckBox::kRadio);
    CreateBox(a, 1);
    CreateBox(b, 2);
    CreateBox(c, 3);
    // The first argument is the number of radios that follow. The group size leaves out the radio
    // that is asked, so three radios give 2.
    CCheckBox::MakeGroup(3, &a, &b, &c);
    EXPECT_EQ(2, a.GetGroupSize());
    Click(b);
    EXPECT_TRUE(b.m_bChecked);
    EXPECT_EQ(1, m_sounds.Count(L"Select"));
    // Clicking the checked one keeps it, plays nothing, still sends the command.
    Click(b);
    EXPECT_TRUE(b.m_bChecked);
    EXPECT_EQ(1, m_sounds.Count(L"Select"));
    EXPECT_EQ(2, m_parent.CountCommands(2));
    Click(c);
    EXPECT_FALSE(a.m_bChecked);
    EXPECT_FALSE(b.m_bChecked);
    EXPECT_TRUE(c.m_bChecked);
    a.SetCheck(true);
    EXPECT_TRUE(a.m_bChecked);
    EXPECT_FALSE(c.m_bChecked);
    // Code may clear the checked radio and leave the group with none checked, which a click cannot
    // do.
    a.SetCheck(false);
    EXPECT_FALSE(a.m_bChecked);
}

TEST_F(CheckBoxTest, DestroyedRadioLeavesItsGroup)
{
    CCheckBox a(CCheckBox::kRadio), c(CCheckBox::kRadio);
    std::unique_ptr<CCheckBox> b(new CCheckBox(CCheckBox::kRadio));
    CreateBox(a, 1);
    CreateBox(*b, 2);
    CreateBox(c, 3);
    CCheckBox::MakeGroup(3, &a, b.get(), &c);
    b->SetCheck(true);
    // Destroyed while checked and still grouped. Both remaining radios must drop it, so each goes
    // from 2 peers to 1.
    b.reset();
    EXPECT_EQ(1, a.GetGroupSize());
    EXPECT_EQ(1, c.GetGroupSize());
    // Checking one after the other shows that the two survivors still exclude each other.
    a.SetCheck(true);
    c.SetCheck(true);
    EXPECT_FALSE(a.m_bChecked);
}

TEST_F(CheckBoxTest, CommandHandlerMayDeleteTheControl)
{
    CCheckBox* pBox = new CCheckBox(CCheckBox::kRadio);
    CCheckBox other(CCheckBox::kRadio);
    CreateBox(*pBox, 8);
    CreateBox(other, 9);
    CCheckBox::MakeGroup(2, pBox, &other);
    // The control is deleted while its own click is still being handled, so it must not touch its
    // members once the command is sent.
    m_parent.m_onCommand = [&](WPARAM)
    {
        delete pBox;
        pBox = nullptr;
    };
    Click(*pBox);
    EXPECT_EQ(nullptr, pBox);
    // The only peer is gone, so the group of two shrinks to nothing for the radio that is left.
    EXPECT_EQ(0, other.GetGroupSize());
}

TEST_F(CheckBoxTest, IdealSizeOfGlyphCaptionAndWrappedCaption)
{
    const SIZE g = Glyph();
    ASSERT_GT(g.cx, 0);
    CCheckBox empty(CCheckBox::kCheck);
    CreateBox(empty, 1, L"");
    // Half a glyph is added even without a caption, in whole pixels: a glyph 13 wide gives 13 + 6
    // = 19.
    EXPECT_EQ(g.cx + g.cx / 2, empty.GetIdealSize(0).cx);
    EXPECT_EQ(g.cy, empty.GetIdealSize(0).cy);

    const wchar_t kLong[] = L"A caption of several words that wraps when it is given a narrow width";
    CCheckBox single(CCheckBox::kCheck);
    CreateBox(single, 2, kLong);
    const SIZE one = single.GetIdealSize(0);
    // The caption must be clearly wider than 150 on one line, or the wrapping checks below would
    // prove nothing.
    EXPECT_GT(one.cx, 200);
    CCheckBox multi(CCheckBox::kCheck);
    CreateBox(multi, 3, kLong, true);
    EXPECT_TRUE(multi.IsMultiLine());
    const SIZE wrapped = multi.GetIdealSize(150);
    EXPECT_LE(wrapped.cx, 150);
    EXPECT_GE(wrapped.cy, 3 * one.cy);
    EXPECT_LT(multi.GetIdealSize(400).cy, wrapped.cy);

    // Through the layout: a multi-line box wraps at the cell's width unless
    // the width fills (then at its client width); a single line never wraps.
    CUILayout column;
    column.AddCell(CLayoutCell(&multi, LayoutAlignTop, true, LayoutSizeFixed, LayoutSizeNatural, 150, 0, false));
    EXPECT_EQ(wrapped.cy, column.Measure(SIZE{0, 0}).cy);
    // The cell width stays 150 in the next layout, so only the client width of 600 can make the
    // box measure lower.
    multi.MoveWindow(10, 10, 600, 20);
    CUILayout filled;
    filled.AddCell(CLayoutCell(&multi, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeNatural, 150, 0, false));
    EXPECT_LT(filled.Measure(SIZE{0, 0}).cy, wrapped.cy);
    CUILayout plain;
    plain.AddCell(CLayoutCell(&single, LayoutAlignTop, true, LayoutSizeNatural, LayoutSizeNatural, 150, 0, false));
    EXPECT_EQ(one.cy, plain.Measure(SIZE{0, 0}).cy);
}

// Pixels differing from the window background in the columns [x0, x1).
int CountInk(const std::vector<DWORD>& pixels, int cx, int cy, int x0, int x1, COLORREF crBack)
{
    // A COLORREF keeps red in the low byte, the bitmap keeps blue there. RGB(1, 2, 3) is 0x030201
    // as a COLORREF and becomes 0x010203 to match the pixels.
    const DWORD back = (GetRValue(crBack) << 16) | (GetGValue(crBack) << 8) | GetBValue(crBack);
    int n = 0;
    for (int y = 0; y < cy; ++y)
    {
        for (int x = x0; x < x1; ++x)
        {
            n += (pixels[y * cx + x] & 0xFFFFFF) != back ? 1 : 0;
        }
    }
    return n;
}

TEST_F(CheckBoxTest, GlyphAndCaptionSidesFollowTheLayoutDirection)
{
    const int cx = 160;
    const int cy = 24;
    const int g = Glyph().cx;
    const COLORREF crBack = m_host.Skin().GetColor(SkinColorWindowBackground);
    CCheckBox box(CCheckBox::kCheck);
    CreateBox(box, 1, L"Wx");
    // The bitmap and the draw rectangle are 160 by 24, whatever size the window has.
    std::vector<DWORD> pixels = DrawControlPixels(box, cx, cy, 0);
    EXPECT_GT(CountInk(pixels, cx, cy, 0, g, crBack), 0);
    EXPECT_EQ(0, CountInk(pixels, cx, cy, cx - g - g / 2, cx, crBack));
    EXPECT_GT(CountInk(pixels, cx, cy, g + g / 2, cx / 2, crBack), 0); // caption at the left

    ASSERT_TRUE(m_host.SetRightToLeft(true));
    // Without this check a language that failed to switch would look like a drawing error.
    ASSERT_TRUE(IsMirroredLayout(false));
    CCheckBox mirrored(CCheckBox::kCheck);
    CreateBox(mirrored, 2, L"Wx");
    pixels = DrawControlPixels(mirrored, cx, cy, 0);
    EXPECT_EQ(0, CountInk(pixels, cx, cy, 0, g, crBack));
    EXPECT_GT(CountInk(pixels, cx, cy, cx - g, cx, crBack), 0);
    EXPECT_GT(CountInk(pixels, cx, cy, cx / 2, cx - g - g / 2, crBack), 0); // caption right-aligned
    // The caption is short, so an empty left half shows that it sits at the right and not merely
    // somewhere after the middle.
    EXPECT_EQ(0, CountInk(pixels, cx, cy, 0, cx / 2, crBack));
    ASSERT_TRUE(m_host.SetRightToLeft(false));
}
} // namespace
