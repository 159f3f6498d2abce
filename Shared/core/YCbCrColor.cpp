/*
 * Converts between COLORREF and luma with two colour differences; the weights of m_y add up to 1
 * and those of each difference to 0, so greys get differences of about 0.
 */
#include "YCbCrColor.h"

namespace
{
double Channel(COLORREF cr, int nShift)
{
    return ((cr >> nShift) & 0xFF) / 255.0;
}

BYTE ClampedByte(double dValue)
{
    if (dValue < 0)
    {
        dValue = 0;
    }
    if (dValue > 1)
    {
        dValue = 1;
    }
    // The cast truncates: 0.5 gives 127, not 128.
    return static_cast<BYTE>(static_cast<int>(dValue * 255));
}
} // namespace

void CYCbCrColor::FromRgb(COLORREF cr)
{
    const double r = Channel(cr, 0);
    const double g = Channel(cr, 8);
    const double b = Channel(cr, 16);
    m_y = 0.2989 * r + 0.5866 * g + 0.1145 * b;
    m_cb = -0.1687 * r - 0.3313 * g + 0.5 * b;
    m_cr = 0.5 * r - 0.4184 * g - 0.0816 * b;
}

COLORREF CYCbCrColor::ToRgb() const
{
    return RGB(ClampedByte(m_y + 1.4022 * m_cr), ClampedByte(m_y - 0.3456 * m_cb - 0.7145 * m_cr),
               ClampedByte(m_y + 1.771 * m_cb));
}
