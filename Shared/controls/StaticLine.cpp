/*
 * Draws a separator through the skin and reports the skin's minimum size for its orientation to
 * the layout; without a skin it paints nothing and measures (0, 0).
 */
#include "StaticLine.h"

#include "Shared/controls/LayoutMeasureRules.h"
#include "Shared/themes/BufferedPaintDC.h"
#include "Shared/themes/Skin.h"

IMPLEMENT_DYNAMIC(CStaticLine, CWnd)

BEGIN_MESSAGE_MAP(CStaticLine, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CStaticLine::CStaticLine() : m_pSkin(CSkin::GetSkin()), m_nOrientation(1)
{
    // Registered once, by the first line constructed, so that the layout measures the class
    // through GetSize.
    static const bool s_registered =
        (CLayoutControlClasses::Register({RUNTIME_CLASS(CStaticLine), kLayoutRankOwnMeasure, false,
                                          &MeasureOwn<CStaticLine, &CStaticLine::GetSize>, false}),
         true);
    (void)s_registered;
}

BOOL CStaticLine::Create(CWnd* pParent, int nOrientation)
{
    m_pSkin = CSkin::GetSkin(); // the skin may have loaded after construction
    m_nOrientation = nOrientation;
    LPCWSTR pszClass = AfxRegisterWndClass(CS_VREDRAW | CS_HREDRAW, ::LoadCursorW(nullptr, IDC_ARROW), nullptr);
    const RECT rect = {0, 0, 0, 0};
    return CreateEx(0, pszClass, L"", WS_CHILD | WS_VISIBLE, rect, pParent, 0);
}

SIZE CStaticLine::GetSize() const
{
    // Only 0 means horizontal; every other orientation value counts as vertical, here and in
    // OnPaint.
    return m_pSkin != nullptr ? m_pSkin->GetSeparatorMinSize(m_nOrientation == 0) : SIZE{0, 0};
}

void CStaticLine::OnPaint()
{
    CBufferedPaintDC dc(this, false, nullptr);
    if (m_pSkin != nullptr)
    {
        RECT client;
        GetClientRect(&client);
        m_pSkin->DrawSeparator(&dc, client, m_nOrientation == 0);
    }
}
