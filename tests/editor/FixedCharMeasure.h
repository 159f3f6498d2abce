#pragma once

#include "Shared/core/CharScript.h"
#include "Shared/editor/layout/CharMeasure.h"
#include "Shared/framework/CDC.h"
#include "Shared/framework/CException.h"

#include <cstdlib>

// A fixed-width stand-in for the font cache: every character 8 pixels wide
// (CJK 16), as high as the font's height or 16, whichever is more. It can
// be told to fail after a number of measurements.
class CFixedCharMeasure : public CCharMeasure
{
public:
    static const int kWidth = 8;
    static const int kWideWidth = 16;
    static const int kHeight = 16;

    SIZE GetCharSize(wchar_t ch, CDC*, const LOGFONTW& font) override
    {
        if (m_nFailAfter >= 0 && m_nCalls++ >= m_nFailAfter)
        {
            AfxThrowMemoryException();
        }
        const int nHeight = std::abs(static_cast<int>(font.lfHeight)) > kHeight ? std::abs(font.lfHeight) : kHeight;
        return SIZE{IsCjkChar(ch) ? kWideWidth : kWidth, nHeight};
    }

    void FailAfter(int nCalls)
    {
        m_nFailAfter = nCalls;
        m_nCalls = 0;
    }

private:
    int m_nFailAfter = -1;
    int m_nCalls = 0;
};

// A memory DC for the duration of a test.
class CMemoryDC
{
public:
    CMemoryDC() { m_dc.CreateCompatibleDC(nullptr); }
    CDC* Get() { return &m_dc; }

private:
    CDC m_dc;
};
