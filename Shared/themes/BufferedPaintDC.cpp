/*
 * Paints a control either into a cached bitmap that is copied out at destruction, or straight to
 * the target. The constructors try SetUpBackBuffer first and fall back to direct drawing when
 * there is no cache or it cannot be made. The selection calls note what they replace, and the
 * destructor puts those objects back before it copies the buffer and lets go of the target.
 * DrawTextWithHalo builds on the current font and text colour and restores both.
 */
#include "BufferedPaintDC.h"

#include "Shared/core/Color.h"
#include "Shared/themes/DefaultUIFonts.h"
#include "Shared/framework/CWnd.h"

#include <vector>

// The handle stays owned by the shared or static CFont, so callers must not delete it.
HFONT GetDefaultPaintFont()
{
    CDefaultUIFonts* pShared = CDefaultUIFonts::GetInstance();
    if (pShared != nullptr)
    {
        CreateDefaultUIFonts();
        if (pShared->m_fontDialog.GetSafeHandle() != nullptr)
        {
            return static_cast<HFONT>(pShared->m_fontDialog.GetSafeHandle());
        }
    }
    // Without the process-wide fonts (tools, tests): the same font kept here.
    static CFont s_font;
    // Tested on each call, so a failed creation is tried again next time.
    if (s_font.GetSafeHandle() == nullptr)
    {
        LOGFONTW font = {};
        // CreatePointFontIndirect takes the height in tenths of a point: 85 is 8.5 pt.
        font.lfHeight = 85;
        font.lfCharSet = DEFAULT_CHARSET;
        wcscpy_s(font.lfFaceName, L"MS Shell Dlg");
        s_font.CreatePointFontIndirect(&font);
    }
    return static_cast<HFONT>(s_font.GetSafeHandle());
}

void CBufferedPaintDC::Init(CBitmap* pCache)
{
    m_hOldFont = nullptr;
    m_hOldPen = nullptr;
    m_hOldBrush = nullptr;
    m_hWnd = nullptr;
    m_ps = {};
    m_bPainting = false;
    m_bBuffered = false;
    m_pCache = pCache;
    m_hOldBitmap = nullptr;
    m_hOldSelectedBitmap = nullptr;
    m_bWindowDC = false;
    m_hCallerDC = nullptr;
}

CBufferedPaintDC::CBufferedPaintDC()
{
    Init(nullptr);
}

CBufferedPaintDC::CBufferedPaintDC(CWnd* pWnd, bool bDoubleBuffer, CBitmap* pCache)
{
    Init(pCache);
    m_hWnd = pWnd != nullptr ? pWnd->GetSafeHwnd() : nullptr;
    if (bDoubleBuffer && m_hWnd != nullptr)
    {
        // GetDC instead of BeginPaint: the update region stays pending until FinishBuffered has
        // the finished picture to show.
        HDC hWindowDC = ::GetDC(m_hWnd);
        if (hWindowDC != nullptr)
        {
            m_target.Attach(hWindowDC);
            m_bWindowDC = true;
            if (SetUpBackBuffer(&m_target))
            {
                SelectDefaultFont();
                return;
            }
            ::ReleaseDC(m_hWnd, m_target.Detach());
            m_bWindowDC = false;
        }
    }
    // Direct painting. A DC that cannot be had leaves this one empty: the
    // drawing calls then do nothing.
    if (m_hWnd != nullptr && Attach(::BeginPaint(m_hWnd, &m_ps)))
    {
        m_bPainting = true;
    }
    SelectDefaultFont();
}

CBufferedPaintDC::CBufferedPaintDC(HDC hDC, CBitmap* pCache)
{
    Init(pCache);
    m_hWnd = ::WindowFromDC(hDC);
    m_target.Attach(hDC);
    // m_target must let go of the caller's DC before this object attaches it for direct drawing.
    if (!SetUpBackBuffer(&m_target))
    {
        m_target.Detach();
        m_hCallerDC = hDC;
        Attach(hDC);
    }
    SelectDefaultFont();
}

CBufferedPaintDC::~CBufferedPaintDC()
{
    // Runs while the DC is still attached; afterwards the old objects could not be selected back.
    RestoreObjects();
    if (m_bBuffered)
    {
        FinishBuffered();
        return; // the base class deletes the memory DC
    }
    if (m_bPainting)
    {
        ::EndPaint(m_hWnd, &m_ps);
    }
    Detach(); // a paint DC or the caller's DC is never deleted here
}

void CBufferedPaintDC::FinishBuffered()
{
    PAINTSTRUCT ps = {};
    // BeginPaint here validates the update region so that WM_PAINT is not sent again. The copy
    // goes through m_target, whose GetDC clipping is not narrowed to that region.
    bool bPaint = m_bWindowDC && ::BeginPaint(m_hWnd, &ps) != nullptr;
    m_target.BitBlt(m_clipBox.left, m_clipBox.top, m_clipBox.Width(), m_clipBox.Height(), this, m_clipBox.left,
                    m_clipBox.top, SRCCOPY);
    if (bPaint)
    {
        ::EndPaint(m_hWnd, &ps);
    }
    // GDI allows a bitmap in one DC at a time, so the cache must be selected out before the
    // control can use it for its next paint.
    CDC::SelectObject(m_hOldBitmap);
    if (m_bWindowDC)
    {
        ::ReleaseDC(m_hWnd, m_target.Detach());
    }
    else
    {
        m_target.Detach();
    }
}

BOOL CBufferedPaintDC::CreateCompatibleDC(CDC* pOther)
{
    return CDC::CreateCompatibleDC(pOther);
}

bool CBufferedPaintDC::SetUpBackBuffer(CDC* pTarget)
{
    if (m_pCache == nullptr || !CreateCompatibleDC(pTarget))
    {
        return false;
    }
    CRect client;
    if (m_hWnd != nullptr)
    {
        ::GetClientRect(m_hWnd, &client);
    }
    else
    {
        pTarget->GetClipBox(&client);
        // Without a window the bitmap reaches from the origin to the clip box's far corner, so
        // drawing coordinates need no shift: a clip box of (10, 20, 110, 60) gives 110 x 60.
        client.SetRect(0, 0, client.right, client.bottom);
    }
    // The bitmap carries its own size in its dimension tag, which GDI does not use for drawing.
    // With no bitmap yet, (-1, -1) matches no client size and forces creation.
    CSize tag = m_pCache->GetSafeHandle() != nullptr ? m_pCache->GetBitmapDimension() : CSize(-1, -1);
    if (tag.cx != client.Width() || tag.cy != client.Height())
    {
        m_pCache->DeleteObject();
        if (m_pCache->CreateCompatibleBitmap(pTarget, client.Width(), client.Height()))
        {
            m_pCache->SetBitmapDimension(client.Width(), client.Height());
        }
    }
    m_bBuffered = m_pCache->GetSafeHandle() != nullptr;
    if (!m_bBuffered)
    {
        // Drops the memory DC so that the caller can attach a real one to this object.
        DeleteDC();
        return false;
    }
    m_hOldBitmap = CDC::SelectObject(m_pCache->GetSafeHandle());
    pTarget->GetClipBox(&m_clipBox);
    return true;
}

HGDIOBJ CBufferedPaintDC::Select(HGDIOBJ hObject)
{
    HGDIOBJ hOld = CDC::SelectObject(hObject);
    DWORD nType = hObject != nullptr ? ::GetObjectType(hObject) : 0;
    // Only the first replaced font is kept: later calls return a font chosen through this object,
    // not the DC's original one.
    if (nType == OBJ_FONT && m_hOldFont == nullptr)
    {
        m_hOldFont = hOld;
    }
    else if (nType == OBJ_BITMAP && m_hOldSelectedBitmap == nullptr)
    {
        m_hOldSelectedBitmap = hOld;
    }
    return hOld;
}

HGDIOBJ CBufferedPaintDC::SelectPen(CPen* pPen)
{
    HGDIOBJ hOld = CDC::SelectObject(pPen != nullptr ? pPen->GetSafeHandle() : nullptr);
    if (m_hOldPen == nullptr)
    {
        m_hOldPen = hOld;
    }
    return hOld;
}

HGDIOBJ CBufferedPaintDC::SelectBrush(CBrush* pBrush)
{
    HGDIOBJ hOld = CDC::SelectObject(pBrush != nullptr ? pBrush->GetSafeHandle() : nullptr);
    if (m_hOldBrush == nullptr)
    {
        m_hOldBrush = hOld;
    }
    return hOld;
}

void CBufferedPaintDC::RestorePen()
{
    if (m_hOldPen != nullptr)
    {
        CDC::SelectObject(m_hOldPen);
        // Cleared so that the next SelectPen remembers afresh.
        m_hOldPen = nullptr;
    }
}

void CBufferedPaintDC::RestoreBrush()
{
    if (m_hOldBrush != nullptr)
    {
        CDC::SelectObject(m_hOldBrush);
        m_hOldBrush = nullptr;
    }
}

void CBufferedPaintDC::RestoreObjects()
{
    RestorePen();
    RestoreBrush();
    if (m_hOldFont != nullptr)
    {
        CDC::SelectObject(m_hOldFont);
        m_hOldFont = nullptr;
    }
    // With a back buffer the bitmap is left to FinishBuffered, which still has to copy from this
    // DC.
    if (!m_bBuffered && m_hOldSelectedBitmap != nullptr)
    {
        CDC::SelectObject(m_hOldSelectedBitmap);
        m_hOldSelectedBitmap = nullptr;
    }
}

void CBufferedPaintDC::ResetSelections()
{
    RestoreObjects();
    SelectDefaultFont();
}

void CBufferedPaintDC::SelectDefaultFont()
{
    if (m_hDC != nullptr)
    {
        Select(GetDefaultPaintFont());
    }
}

// Counts offsets even when they are not stored, so a call with null gives the array size. They
// surround the centre (s, s) and stay within 0 to 2s. Size 1 gives 4: (0, 1), (2, 1), (1, 2) and
// (1, 0); size 2 gives 12, as k = 1 also adds the four diagonals.
int CBufferedPaintDC::GetHaloOffsets(int nHaloSize, POINT* pOffsets, int nMaxOffsets)
{
    int nCount = 0;
    auto add = [&](int dx, int dy) {
        if (pOffsets != nullptr && nCount < nMaxOffsets)
        {
            pOffsets[nCount] = {dx, dy};
        }
        ++nCount;
    };
    int s = nHaloSize;
    for (int k = 1; k <= s; ++k)
    {
        add(s - k, s);
        add(s + k, s);
        add(s, s + k);
        add(s, s - k);
        if (k <= s / 2)
        {
            add(s - k, s - k);
            add(s + k, s + k);
            add(s - k, s + k);
            add(s + k, s - k);
        }
    }
    return nCount;
}

int CBufferedPaintDC::DrawTextAt(LPCWSTR pszText, int nLength, const RECT& rect, UINT nFormat, int dx, int dy)
{
    RECT moved = rect;
    ::OffsetRect(&moved, dx, dy);
    return DrawText(pszText, nLength, &moved, nFormat);
}

void CBufferedPaintDC::DrawHaloCopies(LPCWSTR pszText, int nLength, const RECT& rect, UINT nFormat, int nHaloSize)
{
    COLORREF crText = GetTextColor();
    HGDIOBJ hFont = GetCurrentObject(OBJ_FONT);
    LOGFONTW font = {};
    CFont haloFont;
    HGDIOBJ hOldFont = nullptr;
    // GetObjectW returns the bytes written; if the font cannot be described or copied, the halo
    // uses the current font.
    if (hFont != nullptr && ::GetObjectW(hFont, sizeof(font), &font) == sizeof(font))
    {
        font.lfQuality = 0; // no smoothing: the halo stays a hard outline
        if (haloFont.CreateFontIndirect(&font))
        {
            hOldFont = CDC::SelectObject(haloFont.GetSafeHandle());
        }
    }
    SetTextColor(CColor::Contrast(crText));
    std::vector<POINT> offsets(GetHaloOffsets(nHaloSize, nullptr, 0));
    GetHaloOffsets(nHaloSize, offsets.data(), static_cast<int>(offsets.size()));
    for (const POINT& offset : offsets)
    {
        DrawTextAt(pszText, nLength, rect, nFormat, offset.x, offset.y);
    }
    SetTextColor(crText);
    if (hOldFont != nullptr)
    {
        // haloFont is deleted on return and must not be selected then.
        CDC::SelectObject(hOldFont);
    }
}

int CBufferedPaintDC::DrawTextWithHalo(LPCWSTR pszText, int nLength, RECT* pRect, UINT nFormat, int nHaloSize)
{
    if (pRect == nullptr)
    {
        return 0;
    }
    int nOldMode = GetBkMode();
    if (nOldMode != TRANSPARENT)
    {
        // An opaque background would let each copy's box paint over the copies before it.
        SetBkMode(TRANSPARENT);
    }
    int nSize = nHaloSize > 0 ? nHaloSize : 0;
    int nResult = 0;
    if ((nFormat & DT_CALCRECT) != 0)
    {
        ::OffsetRect(pRect, nSize, nSize);
        // The shift and the growth cancel at the top left: with size 2, a 50 x 13 text measured at
        // (0, 0) moves to (2, 2, 52, 15) and ends as (0, 0, 54, 17).
        nResult = DrawText(pszText, nLength, pRect, nFormat);
        ::InflateRect(pRect, nSize, nSize);
    }
    else
    {
        if (nSize > 0)
        {
            DrawHaloCopies(pszText, nLength, *pRect, nFormat, nSize);
        }
        // Drawn last, over the middle of the halo.
        nResult = DrawTextAt(pszText, nLength, *pRect, nFormat, nSize, nSize);
    }
    if (nOldMode != TRANSPARENT)
    {
        SetBkMode(nOldMode);
    }
    return nResult;
}
