/*
 * Checks rectangle and point arithmetic by applying operations to small integer values and
 * comparing the results. In the movement test one rectangle carries its state from step to step,
 * so an expected value holds only after the calls above it. Hit testing counts the left and top
 * edges as inside and the right and bottom edges as outside.
 */
#include "Shared/framework/CRect.h"
#include "Shared/framework/CPoint.h"
#include "Shared/framework/CSize.h"

#include <gtest/gtest.h>

namespace
{
// Compares all four edges at once through CRect's equality; on a mismatch the message lists the
// actual left, top, right and bottom.
void ExpectRect(const CRect& rect, int l, int t, int r, int b)
{
    EXPECT_EQ(CRect(l, t, r, b), rect) << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom;
}
} // namespace

TEST(CRect, MeasuresAndTestsPoints)
{
    CRect rect(10, 20, 30, 60);
    EXPECT_EQ(20, rect.Width());
    EXPECT_EQ(40, rect.Height());
    EXPECT_EQ(CSize(20, 40), rect.Size());
    EXPECT_EQ(CPoint(10, 20), rect.TopLeft());
    EXPECT_EQ(CPoint(30, 60), rect.BottomRight());
    EXPECT_EQ(CPoint(20, 40), rect.CenterPoint());
    EXPECT_TRUE(rect.PtInRect(CPoint(10, 20)));
    // The right edge is 30, so x = 30 is already outside, while y = 59 would still fit.
    EXPECT_FALSE(rect.PtInRect(CPoint(30, 59)));
    EXPECT_FALSE(rect.PtInRect(CPoint(29, 60)));
    EXPECT_FALSE(rect.IsRectEmpty());
    EXPECT_TRUE(CRect(5, 5, 5, 9).IsRectEmpty());
    // Width here is 5 - 9 = -4; a negative extent counts as empty just as a zero one does.
    EXPECT_TRUE(CRect(9, 5, 5, 9).IsRectEmpty());
    EXPECT_TRUE(CRect().IsRectNull());
}

TEST(CRect, InflatesDeflatesMovesAndNormalizes)
{
    CRect rect(10, 10, 20, 20);
    rect.InflateRect(2, 3);
    ExpectRect(rect, 8, 7, 22, 23);
    // Four arguments act on separate sides: 8 + 1, 7 + 2, 22 - 3 and 23 - 4.
    rect.DeflateRect(1, 2, 3, 4);
    ExpectRect(rect, 9, 9, 19, 19);
    rect.OffsetRect(-9, 1);
    ExpectRect(rect, 0, 10, 10, 20);
    // Moving to a position keeps the size, here 10 by 10.
    rect.MoveToXY(5, 5);
    ExpectRect(rect, 5, 5, 15, 15);
    ExpectRect(rect + CPoint(1, 1), 6, 6, 16, 16);
    ExpectRect(rect - CSize(5, 5), 0, 0, 10, 10);

    CRect reversed(20, 30, 10, 5);
    reversed.NormalizeRect();
    ExpectRect(reversed, 10, 5, 20, 30);
}

TEST(CRect, IntersectsAndUnites)
{
    const CRect a(0, 0, 10, 10);
    const CRect b(5, 5, 15, 15);
    CRect result;
    EXPECT_TRUE(result.IntersectRect(a, b));
    ExpectRect(result, 5, 5, 10, 10);
    EXPECT_TRUE(result.UnionRect(a, b));
    ExpectRect(result, 0, 0, 15, 15);

    // Disjoint rectangles give the null rectangle; empty ones take no part in a union.
    EXPECT_FALSE(result.IntersectRect(a, CRect(20, 20, 30, 30)));
    EXPECT_TRUE(result.IsRectNull());
    EXPECT_TRUE(result.UnionRect(a, CRect(50, 50, 50, 60)));
    ExpectRect(result, 0, 0, 10, 10);

    // Operators work in place on an alias of their operand.
    CRect c = a;
    c &= b;
    ExpectRect(c, 5, 5, 10, 10);
    ExpectRect(a | b, 0, 0, 15, 15);
}

TEST(CPoint, ArithmeticAndMessageForm)
{
    CPoint point(3, 4);
    point += CSize(1, 1);
    EXPECT_EQ(CPoint(4, 5), point);
    EXPECT_EQ(CSize(3, 3), point - CPoint(1, 2));
    EXPECT_EQ(CPoint(-4, -5), -point);
    // Coordinates packed in an LPARAM are signed 16-bit values.
    EXPECT_EQ(CPoint(-2, 7), CPoint(static_cast<LPARAM>(MAKELONG(static_cast<WORD>(-2), 7))));
}
