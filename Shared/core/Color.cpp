/*
 * Splits COLORREF values into four bytes and does per-channel arithmetic on them. BlendTo changes
 * the object using floating-point steps, Mix returns a new colour using integer steps, and Grayed
 * blends a colour toward its own grey. The conversion operator lets a CColor be passed where a
 * COLORREF is expected.
 */
#include "Color.h"

namespace
{
BYTE ClampChannel(int nValue)
{
    if (nValue < 0)
    {
        return 0;
    }
    return static_cast<BYTE>(nValue > 255 ? 255 : nValue);
}

BYTE BlendChannel(BYTE nFrom, BYTE nTo, int nPercent)
{
    // From 200 to 100 at 25 percent the step is 25 x -100 / 100.0 = -25, giving 175. The cast
    // below drops the fraction toward zero.
    const double dStep = nPercent * (static_cast<int>(nTo) - static_cast<int>(nFrom)) / 100.0;
    return static_cast<BYTE>(nFrom + static_cast<int>(dStep));
}

BYTE MixChannel(int nFrom, int nTo, int nPercent)
{
    // Multiplying before dividing keeps the precision: from 10 to 15 at 50 percent, 250 / 100 = 2
    // gives 12.
    return static_cast<BYTE>(nFrom + nPercent * (nTo - nFrom) / 100);
}
} // namespace

CColor::CColor() : m_red(0), m_green(0), m_blue(0), m_extra(0)
{
}

CColor::CColor(COLORREF cr)
    : m_red(static_cast<BYTE>(cr & 0xFF)), m_green(static_cast<BYTE>((cr >> 8) & 0xFF)),
      m_blue(static_cast<BYTE>((cr >> 16) & 0xFF)), m_extra(static_cast<BYTE>((cr >> 24) & 0xFF))
{
}

CColor::CColor(BYTE red, BYTE green, BYTE blue, BYTE extra) : m_red(red), m_green(green), m_blue(blue), m_extra(extra)
{
}

void CColor::AddToChannels(int nDelta)
{
    m_red = ClampChannel(m_red + nDelta);
    m_green = ClampChannel(m_green + nDelta);
    m_blue = ClampChannel(m_blue + nDelta);
}

void CColor::BlendTo(COLORREF crTarget, int nPercent)
{
    const CColor target(crTarget);
    m_red = BlendChannel(m_red, target.m_red, nPercent);
    m_green = BlendChannel(m_green, target.m_green, nPercent);
    m_blue = BlendChannel(m_blue, target.m_blue, nPercent);
}

COLORREF CColor::Contrast(COLORREF cr)
{
    const CColor c(cr);
    const double dLuma = 0.3 * c.m_red + 0.59 * c.m_green + 0.11 * c.m_blue;
    // Pure green gives 150.45 and so black; pure blue gives 28.05 and so white.
    return dLuma > 127.5 ? 0 : 0xFFFFFF;
}

CColor CColor::Mix(COLORREF crFrom, COLORREF crTo, int nPercent)
{
    const CColor from(crFrom);
    const CColor to(crTo);
    return CColor(MixChannel(from.m_red, to.m_red, nPercent), MixChannel(from.m_green, to.m_green, nPercent),
                  MixChannel(from.m_blue, to.m_blue, nPercent), 0);
}

CColor CColor::Grayed(COLORREF cr, int nPercent)
{
    CColor result(cr);
    // The weights add up to 32, so shifting by 5 divides by their sum and white stays 255.
    const BYTE nGrey = static_cast<BYTE>((11 * result.m_red + 16 * result.m_green + 5 * result.m_blue) >> 5);
    result.BlendTo(CColor(nGrey, nGrey, nGrey, result.m_extra), nPercent);
    return result;
}

CColor::operator COLORREF() const
{
    return static_cast<COLORREF>(m_red) | (static_cast<COLORREF>(m_green) << 8) |
           (static_cast<COLORREF>(m_blue) << 16) | (static_cast<COLORREF>(m_extra) << 24);
}
