/*
 * Shows one picture, copied from the skin image or loaded from a PNG resource into m_image, over
 * the window background. A failed load leaves the image empty, which GetImageSize reports as (0,
 * 0) to both the layout and OnPaint. Clicks do nothing until SetCommand has been called; from then
 * on a press posts a command to the owner window.
 */
#include "StaticImage.h"

#include "Shared/controls/ControlPaint.h"
#include "Shared/controls/LayoutMeasureRules.h"
#include "Shared/themes/BufferedPaintDC.h"
#include "Shared/themes/Skin.h"

namespace
{
const int kImageButtonCommand = 2833;

int SkinScale(const CSkin* pSkin)
{
    return pSkin != nullptr ? pSkin->GetScale() : 1;
}
} // namespace

IMPLEMENT_DYNAMIC(CStaticImage, CWnd)

BEGIN_MESSAGE_MAP(CStaticImage, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CStaticImage::CStaticImage() : m_pSkin(CSkin::GetSkin()), m_nCommand(0)
{
    // Runs once, with the first object; the layout then asks GetImageSize for the control's size.
    static const bool s_registered =
        (CLayoutControlClasses::Register({RUNTIME_CLASS(CStaticImage), kLayoutRankOwnMeasure, false,
                                          &MeasureOwn<CStaticImage, &CStaticImage::GetImageSize>, false}),
         true);
    (void)s_registered;
}

BOOL CStaticImage::Create(CWnd* pParent)
{
    m_pSkin = CSkin::GetSkin(); // the skin may have loaded after construction
    LPCWSTR pszClass = AfxRegisterWndClass(CS_VREDRAW | CS_HREDRAW, ::LoadCursorW(nullptr, IDC_ARROW), nullptr);
    const RECT rect = {0, 0, 0, 0};
    return CreateEx(0, pszClass, L"", WS_CHILD | WS_VISIBLE, rect, pParent, 0);
}

void CStaticImage::SetSkinImage(const RECT& piece)
{
    if (m_pSkin == nullptr || !m_pSkin->CopyImagePart(piece, m_image))
    {
        // Drops the former picture, so a failed copy does not leave it on display.
        m_image.Free();
    }
    if (m_hWnd != nullptr)
    {
        Invalidate(FALSE);
    }
}

void CStaticImage::SetResourceImage(UINT nResourceId)
{
    if (!m_image.LoadPngResource(nResourceId))
    {
        m_image.Free();
    }
    if (m_hWnd != nullptr)
    {
        Invalidate(FALSE);
    }
}

void CStaticImage::SetCommand()
{
    m_nCommand = kImageButtonCommand;
}

SIZE CStaticImage::GetImageSize() const
{
    if (!m_image.IsValid())
    {
        return SIZE{0, 0};
    }
    const int s = SkinScale(m_pSkin);
    return SIZE{m_image.GetWidth() * s, m_image.GetHeight() * s};
}

// A smaller image is centred on the window background; a larger one is
// drawn from the top-left corner and cropped.
void CStaticImage::OnPaint()
{
    CBufferedPaintDC dc(this, false, nullptr);
    RECT client;
    GetClientRect(&client);
    const SIZE size = GetImageSize();
    const int nWidth = client.right - client.left;
    const int nHeight = client.bottom - client.top;
    // The picture is blended over the background, also where it covers the
    // whole control (the back buffer starts black).
    FillSolid(dc.GetSafeHdc(), client,
              m_pSkin != nullptr ? m_pSkin->GetColor(SkinColorWindowBackground) : ::GetSysColor(COLOR_BTNFACE));
    int x = 0;
    int y = 0;
    // One smaller side is enough to centre both axes: in a 60 x 20 client, a 100 x 10 picture
    // starts at x = -20, y = 5 and loses both ends.
    if (size.cx < nWidth || size.cy < nHeight)
    {
        x = (nWidth - size.cx) / 2;
        y = (nHeight - size.cy) / 2;
    }
    // A 32-bit picture (the skin's pieces) keeps its transparent pixels.
    DibBlendParams blend;
    blend.m_bUseAlpha = 1;
    const bool bAlpha = m_image.GetBitCount() == 32 && m_image.GetHeader()->biCompression == BI_RGB;
    // The source rectangle includes its last column and row, hence the -1: a 16 x 16 picture spans
    // 0 to 15.
    const RECT source = {0, 0, m_image.GetWidth() - 1, m_image.GetHeight() - 1};
    m_image.DrawPart(dc.GetSafeHdc(), x, y, source, bAlpha ? &blend : nullptr, SkinScale(m_pSkin));
}

BOOL CStaticImage::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CStaticImage::OnLButtonDown(UINT, CPoint)
{
    if (m_nCommand == 0)
    {
        return;
    }
    CWnd* pTarget = GetOwner();
    if (pTarget != nullptr)
    {
        // Posted, not sent, so the click handler has returned before the command runs; that
        // matters if the command destroys this control.
        pTarget->PostMessage(WM_COMMAND, MAKEWPARAM(m_nCommand, 0), 0);
    }
}
