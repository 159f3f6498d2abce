/*
 * Wraps a GDI device context and forwards drawing, mapping, clipping and text calls to the handle
 * in m_hDC. The object owns that handle: the destructor deletes it unless Detach has taken it away
 * first. Selecting a pen, brush, font or bitmap returns the previously selected one as a wrapper
 * object kept in m_wrappers, so callers can select it back later. Those wrappers borrow their
 * handles and die with the CDC, so a returned pointer must not outlive it.
 */
#include "CDC.h"

#include "CBitmap.h"
#include "CBrush.h"
#include "CFont.h"
#include "CPen.h"
#include "CRgn.h"

IMPLEMENT_DYNAMIC(CDC, CObject)

namespace
{
// The class made here must fit the static_cast in the SelectObject overloads. An unlisted type,
// including the 0 that GetObjectType gives for an invalid handle, gets a plain CGdiObject.
std::unique_ptr<CGdiObject> MakeWrapper(DWORD nObjectType)
{
    switch (nObjectType)
    {
    case OBJ_PEN:
    case OBJ_EXTPEN:
        return std::make_unique<CPen>();
    case OBJ_BRUSH:
        return std::make_unique<CBrush>();
    case OBJ_FONT:
        return std::make_unique<CFont>();
    case OBJ_BITMAP:
        return std::make_unique<CBitmap>();
    case OBJ_REGION:
        return std::make_unique<CRgn>();
    default:
        return std::make_unique<CGdiObject>();
    }
}

// Turns a null object into a null handle, which SelectObject(HGDIOBJ) answers with null without
// touching the current selection.
HGDIOBJ HandleOf(const CGdiObject* pObject)
{
    return pObject != nullptr ? pObject->GetSafeHandle() : nullptr;
}
} // namespace

CDC::CDC() : m_hDC(nullptr)
{
}

CDC::~CDC()
{
    // The wrappers do not own their GDI objects. Each gives up its handle before m_wrappers is
    // destroyed, so that destroying a wrapper cannot delete an object that belongs to someone
    // else.
    for (std::unique_ptr<CGdiObject>& pWrapper : m_wrappers)
    {
        pWrapper->Detach();
    }
    DeleteDC();
}

// A null handle leaves the current one in place, so a failed create reports FALSE and changes
// nothing. A valid handle overwrites m_hDC without deleting the old DC, so delete or detach that
// one first.
BOOL CDC::Attach(HDC hDC)
{
    if (hDC == nullptr)
    {
        return FALSE;
    }
    m_hDC = hDC;
    return TRUE;
}

HDC CDC::Detach()
{
    HDC hDC = m_hDC;
    m_hDC = nullptr;
    return hDC;
}

BOOL CDC::CreateCompatibleDC(CDC* pDC)
{
    // A null pDC gives a memory DC compatible with the screen.
    return Attach(::CreateCompatibleDC(pDC != nullptr ? pDC->m_hDC : nullptr));
}

BOOL CDC::CreateDC(LPCWSTR lpszDriverName, LPCWSTR lpszDeviceName, LPCWSTR lpszOutput, const DEVMODEW* lpInitData)
{
    return Attach(::CreateDCW(lpszDriverName, lpszDeviceName, lpszOutput, lpInitData));
}

BOOL CDC::DeleteDC()
{
    if (m_hDC == nullptr)
    {
        return FALSE;
    }
    // Detach clears m_hDC before the DC is deleted, so a later call, such as the destructor's,
    // finds null and returns FALSE instead of deleting twice.
    return ::DeleteDC(Detach());
}

int CDC::SaveDC()
{
    return ::SaveDC(m_hDC);
}

// A positive nSavedDC is a level returned by SaveDC. A negative one counts back from the current
// state, so -1 undoes the latest save.
BOOL CDC::RestoreDC(int nSavedDC)
{
    return ::RestoreDC(m_hDC, nSavedDC);
}

int CDC::GetDeviceCaps(int nIndex) const
{
    return ::GetDeviceCaps(m_hDC, nIndex);
}

// Returns the wrapper for a borrowed handle, reusing one made earlier so that repeated selections
// do not keep adding entries. A null handle gives null, which is how a failed selection reaches
// the caller.
CGdiObject* CDC::WrapHandle(HGDIOBJ hObject, DWORD nObjectType)
{
    if (hObject == nullptr)
    {
        return nullptr;
    }
    // Zero means that the caller does not know the type, as in SelectStockObject, so GDI is asked.
    if (nObjectType == 0)
    {
        nObjectType = ::GetObjectType(hObject);
    }
    std::unique_ptr<CGdiObject> pWrapper = MakeWrapper(nObjectType);
    for (std::unique_ptr<CGdiObject>& pExisting : m_wrappers)
    {
        // The class must match as well as the handle, because GDI can reuse a handle value for an
        // object of another kind and the caller casts the result to a fixed class.
        if (pExisting->m_hObject == hObject && pExisting->GetRuntimeClass() == pWrapper->GetRuntimeClass())
        {
            return pExisting.get();
        }
    }
    pWrapper->m_hObject = hObject;
    m_wrappers.push_back(std::move(pWrapper));
    // The wrapper lives on the heap, so this pointer stays valid when more wrappers are added.
    return m_wrappers.back().get();
}

// Selects the new pen, then wraps the handle that GDI returns for the old one. The brush, font and
// bitmap overloads work the same way.
CPen* CDC::SelectObject(CPen* pPen)
{
    return static_cast<CPen*>(WrapHandle(SelectObject(HandleOf(pPen)), OBJ_PEN));
}

CBrush* CDC::SelectObject(CBrush* pBrush)
{
    return static_cast<CBrush*>(WrapHandle(SelectObject(HandleOf(pBrush)), OBJ_BRUSH));
}

CFont* CDC::SelectObject(CFont* pFont)
{
    return static_cast<CFont*>(WrapHandle(SelectObject(HandleOf(pFont)), OBJ_FONT));
}

// GDI accepts a bitmap only in a memory DC, and in one DC at a time. Select the old bitmap back
// before using this one elsewhere.
CBitmap* CDC::SelectObject(CBitmap* pBitmap)
{
    return static_cast<CBitmap*>(WrapHandle(SelectObject(HandleOf(pBitmap)), OBJ_BITMAP));
}

// Unlike the other overloads, this returns a region type code, not the previous object, and a null
// pRgn removes the clip region instead of being ignored.
int CDC::SelectObject(CRgn* pRgn)
{
    return SelectClipRgn(pRgn);
}

HGDIOBJ CDC::SelectObject(HGDIOBJ hObject)
{
    if (m_hDC == nullptr || hObject == nullptr)
    {
        return nullptr;
    }
    return ::SelectObject(m_hDC, hObject);
}

CGdiObject* CDC::SelectStockObject(int nIndex)
{
    return WrapHandle(SelectObject(::GetStockObject(nIndex)));
}

HGDIOBJ CDC::GetCurrentObject(UINT nObjectType) const
{
    return ::GetCurrentObject(m_hDC, nObjectType);
}

// Selecting does not map the colours yet; RealizePalette has to follow.
HPALETTE CDC::SelectPalette(HPALETTE hPalette, BOOL bForceBackground)
{
    return ::SelectPalette(m_hDC, hPalette, bForceBackground);
}

UINT CDC::RealizePalette()
{
    return ::RealizePalette(m_hDC);
}

COLORREF CDC::GetTextColor() const
{
    return ::GetTextColor(m_hDC);
}

COLORREF CDC::SetTextColor(COLORREF crColor)
{
    return ::SetTextColor(m_hDC, crColor);
}

COLORREF CDC::GetBkColor() const
{
    return ::GetBkColor(m_hDC);
}

COLORREF CDC::SetBkColor(COLORREF crColor)
{
    return ::SetBkColor(m_hDC, crColor);
}

int CDC::GetBkMode() const
{
    return ::GetBkMode(m_hDC);
}

int CDC::SetBkMode(int nBkMode)
{
    return ::SetBkMode(m_hDC, nBkMode);
}

int CDC::SetROP2(int nDrawMode)
{
    return ::SetROP2(m_hDC, nDrawMode);
}

int CDC::GetStretchBltMode() const
{
    return ::GetStretchBltMode(m_hDC);
}

int CDC::SetStretchBltMode(int nStretchMode)
{
    return ::SetStretchBltMode(m_hDC, nStretchMode);
}

UINT CDC::SetTextAlign(UINT nFlags)
{
    return ::SetTextAlign(m_hDC, nFlags);
}

int CDC::SetPolyFillMode(int nPolyFillMode)
{
    return ::SetPolyFillMode(m_hDC, nPolyFillMode);
}

CPoint CDC::SetBrushOrg(int x, int y)
{
    // Zeroed so that a failed call returns (0, 0) instead of stack contents. The other origin,
    // extent and position methods do the same.
    POINT old = {};
    ::SetBrushOrgEx(m_hDC, x, y, &old);
    return CPoint(old);
}

int CDC::GetMapMode() const
{
    return ::GetMapMode(m_hDC);
}

int CDC::SetMapMode(int nMapMode)
{
    return ::SetMapMode(m_hDC, nMapMode);
}

CPoint CDC::GetViewportOrg() const
{
    POINT point = {};
    ::GetViewportOrgEx(m_hDC, &point);
    return CPoint(point);
}

CPoint CDC::SetViewportOrg(int x, int y)
{
    POINT old = {};
    ::SetViewportOrgEx(m_hDC, x, y, &old);
    return CPoint(old);
}

// Moves the origin relative to where it is: from (10, 5), an offset of (3, -2) gives (13, 3) and
// returns (10, 5).
CPoint CDC::OffsetViewportOrg(int nWidth, int nHeight)
{
    POINT old = {};
    ::OffsetViewportOrgEx(m_hDC, nWidth, nHeight, &old);
    return CPoint(old);
}

CSize CDC::GetViewportExt() const
{
    SIZE size = {};
    ::GetViewportExtEx(m_hDC, &size);
    return CSize(size);
}

// Extents take effect in the MM_ISOTROPIC and MM_ANISOTROPIC modes. In MM_ISOTROPIC, set the
// window extent first, as GDI adjusts the viewport to keep both axes at one scale.
CSize CDC::SetViewportExt(int cx, int cy)
{
    SIZE old = {};
    ::SetViewportExtEx(m_hDC, cx, cy, &old);
    return CSize(old);
}

CPoint CDC::GetWindowOrg() const
{
    POINT point = {};
    ::GetWindowOrgEx(m_hDC, &point);
    return CPoint(point);
}

CPoint CDC::SetWindowOrg(int x, int y)
{
    POINT old = {};
    ::SetWindowOrgEx(m_hDC, x, y, &old);
    return CPoint(old);
}

CSize CDC::GetWindowExt() const
{
    SIZE size = {};
    ::GetWindowExtEx(m_hDC, &size);
    return CSize(size);
}

CSize CDC::SetWindowExt(int cx, int cy)
{
    SIZE old = {};
    ::SetWindowExtEx(m_hDC, cx, cy, &old);
    return CSize(old);
}

void CDC::DPtoLP(LPPOINT lpPoints, int nCount) const
{
    ::DPtoLP(m_hDC, lpPoints, nCount);
}

// A RECT has the layout of two POINTs, left-top and right-bottom, so it is converted in place as
// an array of 2. If the mapping mode flips the y axis, top can end up greater than bottom.
void CDC::DPtoLP(LPRECT lpRect) const
{
    ::DPtoLP(m_hDC, reinterpret_cast<LPPOINT>(lpRect), 2);
}

void CDC::LPtoDP(LPPOINT lpPoints, int nCount) const
{
    ::LPtoDP(m_hDC, lpPoints, nCount);
}

void CDC::LPtoDP(LPRECT lpRect) const
{
    ::LPtoDP(m_hDC, reinterpret_cast<LPPOINT>(lpRect), 2);
}

int CDC::GetClipBox(LPRECT lpRect) const
{
    return ::GetClipBox(m_hDC, lpRect);
}

// GDI copies the region, so pRgn stays with the caller and may be changed or destroyed afterwards.
// Null removes the clip region.
int CDC::SelectClipRgn(CRgn* pRgn)
{
    return ::SelectClipRgn(m_hDC, pRgn != nullptr ? static_cast<HRGN>(*pRgn) : nullptr);
}

// A null pRgn is valid only with RGN_COPY, where it restores the default clipping.
int CDC::SelectClipRgn(CRgn* pRgn, int nMode)
{
    return ::ExtSelectClipRgn(m_hDC, pRgn != nullptr ? static_cast<HRGN>(*pRgn) : nullptr, nMode);
}

int CDC::IntersectClipRect(int x1, int y1, int x2, int y2)
{
    return ::IntersectClipRect(m_hDC, x1, y1, x2, y2);
}

int CDC::IntersectClipRect(LPCRECT lpRect)
{
    return IntersectClipRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}

int CDC::ExcludeClipRect(int x1, int y1, int x2, int y2)
{
    return ::ExcludeClipRect(m_hDC, x1, y1, x2, y2);
}

int CDC::ExcludeClipRect(LPCRECT lpRect)
{
    return ExcludeClipRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}

BOOL CDC::PtVisible(int x, int y) const
{
    return ::PtVisible(m_hDC, x, y);
}

BOOL CDC::RectVisible(LPCRECT lpRect) const
{
    return ::RectVisible(m_hDC, lpRect);
}

CPoint CDC::GetCurrentPosition() const
{
    POINT point = {};
    ::GetCurrentPositionEx(m_hDC, &point);
    return CPoint(point);
}

CPoint CDC::MoveTo(int x, int y)
{
    POINT old = {};
    ::MoveToEx(m_hDC, x, y, &old);
    return CPoint(old);
}

CPoint CDC::MoveTo(POINT point)
{
    return MoveTo(point.x, point.y);
}

// Draws from the current position up to, but not including, the end point, which then becomes the
// current position.
BOOL CDC::LineTo(int x, int y)
{
    return ::LineTo(m_hDC, x, y);
}

BOOL CDC::LineTo(POINT point)
{
    return LineTo(point.x, point.y);
}

BOOL CDC::Polyline(const POINT* lpPoints, int nCount)
{
    return ::Polyline(m_hDC, lpPoints, nCount);
}

BOOL CDC::Polygon(const POINT* lpPoints, int nCount)
{
    return ::Polygon(m_hDC, lpPoints, nCount);
}

// The first curve takes 4 points and each further one 3 more, starting at the previous end: 7
// points make two curves.
BOOL CDC::PolyBezier(const POINT* lpPoints, int nCount)
{
    return ::PolyBezier(m_hDC, lpPoints, static_cast<DWORD>(nCount));
}

BOOL CDC::Rectangle(int x1, int y1, int x2, int y2)
{
    return ::Rectangle(m_hDC, x1, y1, x2, y2);
}

BOOL CDC::Rectangle(LPCRECT lpRect)
{
    return Rectangle(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}

BOOL CDC::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3)
{
    return ::RoundRect(m_hDC, x1, y1, x2, y2, x3, y3);
}

BOOL CDC::RoundRect(LPCRECT lpRect, POINT point)
{
    return RoundRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom, point.x, point.y);
}

BOOL CDC::Ellipse(int x1, int y1, int x2, int y2)
{
    return ::Ellipse(m_hDC, x1, y1, x2, y2);
}

BOOL CDC::Ellipse(LPCRECT lpRect)
{
    return Ellipse(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}

BOOL CDC::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    return ::Arc(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4);
}

BOOL CDC::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    return ::Pie(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4);
}

void CDC::FillRect(LPCRECT lpRect, CBrush* pBrush)
{
    ::FillRect(m_hDC, lpRect, pBrush != nullptr ? static_cast<HBRUSH>(*pBrush) : nullptr);
}

void CDC::FrameRect(LPCRECT lpRect, CBrush* pBrush)
{
    ::FrameRect(m_hDC, lpRect, pBrush != nullptr ? static_cast<HBRUSH>(*pBrush) : nullptr);
}

void CDC::InvertRect(LPCRECT lpRect)
{
    ::InvertRect(m_hDC, lpRect);
}

// Fills by drawing an empty string with an opaque background, so no brush has to be created. The
// DC's background colour stays set to clr afterwards.
void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr)
{
    ::SetBkColor(m_hDC, clr);
    ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, lpRect, nullptr, 0, nullptr);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr)
{
    // Right and bottom are exclusive: x = 10 with cx = 5 gives right = 15 and fills columns 10 to
    // 14.
    const RECT rect = {x, y, x + cx, y + cy};
    FillSolidRect(&rect, clr);
}

void CDC::Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
    Draw3dRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, clrTopLeft,
               clrBottomRight);
}

// For x = 10, y = 20, cx = 5, cy = 4, the top edge covers columns 10 to 13 of row 20 and the left
// edge rows 20 to 22 of column 10. The right edge then fills column 14 and the bottom edge row 23,
// both at full length.
void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
    // The right and bottom edges own the top-right and bottom-left corner pixels.
    FillSolidRect(x, y, cx - 1, 1, clrTopLeft);
    FillSolidRect(x, y, 1, cy - 1, clrTopLeft);
    FillSolidRect(x + cx - 1, y, 1, cy, clrBottomRight);
    FillSolidRect(x, y + cy - 1, cx, 1, clrBottomRight);
}

// Drawn with XOR, so a second call with the same rectangle erases it.
void CDC::DrawFocusRect(LPCRECT lpRect)
{
    ::DrawFocusRect(m_hDC, lpRect);
}

BOOL CDC::DrawEdge(LPRECT lpRect, UINT nEdge, UINT nFlags)
{
    return ::DrawEdge(m_hDC, lpRect, nEdge, nFlags);
}

// Both pointers are dereferenced, so neither may be null, unlike the brush in FillRect.
BOOL CDC::FillRgn(CRgn* pRgn, CBrush* pBrush)
{
    return ::FillRgn(m_hDC, static_cast<HRGN>(*pRgn), static_cast<HBRUSH>(*pBrush));
}

BOOL CDC::FrameRgn(CRgn* pRgn, CBrush* pBrush, int nWidth, int nHeight)
{
    return ::FrameRgn(m_hDC, static_cast<HRGN>(*pRgn), static_cast<HBRUSH>(*pBrush), nWidth, nHeight);
}

BOOL CDC::PaintRgn(CRgn* pRgn)
{
    return ::PaintRgn(m_hDC, static_cast<HRGN>(*pRgn));
}

// Returns CLR_INVALID for a point outside the clip region.
COLORREF CDC::GetPixel(int x, int y) const
{
    return ::GetPixel(m_hDC, x, y);
}

COLORREF CDC::GetPixel(POINT point) const
{
    return GetPixel(point.x, point.y);
}

COLORREF CDC::SetPixel(int x, int y, COLORREF crColor)
{
    return ::SetPixel(m_hDC, x, y, crColor);
}

COLORREF CDC::SetPixel(POINT point, COLORREF crColor)
{
    return SetPixel(point.x, point.y, crColor);
}

BOOL CDC::PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop)
{
    return ::PatBlt(m_hDC, x, y, nWidth, nHeight, dwRop);
}

// pSrcDC may be null for raster operations that read no source, such as PATCOPY or BLACKNESS.
BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop)
{
    return ::BitBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC != nullptr ? pSrcDC->m_hDC : nullptr, xSrc, ySrc, dwRop);
}

BOOL CDC::StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                     int nSrcHeight, DWORD dwRop)
{
    return ::StretchBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC != nullptr ? pSrcDC->m_hDC : nullptr, xSrc, ySrc,
                        nSrcWidth, nSrcHeight, dwRop);
}

// pSrcDC must not be null. With AC_SRC_ALPHA the source colours must already be multiplied by
// their alpha: a channel of 200 at alpha 128 is stored as 100.
BOOL CDC::AlphaBlend(int xDest, int yDest, int nDestWidth, int nDestHeight, CDC* pSrcDC, int xSrc, int ySrc,
                     int nSrcWidth, int nSrcHeight, BLENDFUNCTION blend)
{
    return ::GdiAlphaBlend(m_hDC, xDest, yDest, nDestWidth, nDestHeight, pSrcDC->m_hDC, xSrc, ySrc, nSrcWidth,
                           nSrcHeight, blend);
}

// Source pixels of the colour clrTransparent are skipped, leaving the destination as it was.
// pSrcDC must not be null.
BOOL CDC::TransparentBlt(int xDest, int yDest, int nDestWidth, int nDestHeight, CDC* pSrcDC, int xSrc, int ySrc,
                         int nSrcWidth, int nSrcHeight, UINT clrTransparent)
{
    return ::GdiTransparentBlt(m_hDC, xDest, yDest, nDestWidth, nDestHeight, pSrcDC->m_hDC, xSrc, ySrc, nSrcWidth,
                               nSrcHeight, clrTransparent);
}

BOOL CDC::DrawIcon(int x, int y, HICON hIcon)
{
    return ::DrawIcon(m_hDC, x, y, hIcon);
}

BOOL CDC::DrawIcon(POINT point, HICON hIcon)
{
    return DrawIcon(point.x, point.y, hIcon);
}

BOOL CDC::PlayMetaFile(HMETAFILE hMF)
{
    return ::PlayMetaFile(m_hDC, hMF);
}

BOOL CDC::TextOut(int x, int y, LPCWSTR lpszString, int nCount)
{
    return ::TextOutW(m_hDC, x, y, lpszString, nCount);
}

BOOL CDC::TextOut(int x, int y, const CString& str)
{
    return TextOut(x, y, str, str.GetLength());
}

BOOL CDC::ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, LPCWSTR lpszString, UINT nCount,
                     const INT* lpDxWidths)
{
    return ::ExtTextOutW(m_hDC, x, y, nOptions, lpRect, lpszString, nCount, lpDxWidths);
}

// An nCount of -1 means that the string is null-terminated. With DT_CALCRECT nothing is drawn and
// lpRect is resized to fit the text, so pass a copy if the original is still needed.
int CDC::DrawText(LPCWSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat)
{
    return ::DrawTextW(m_hDC, lpszString, nCount, lpRect, nFormat);
}

int CDC::DrawText(const CString& str, LPRECT lpRect, UINT nFormat)
{
    return DrawText(str, str.GetLength(), lpRect, nFormat);
}

// Measures the text as a single line in the selected font; line breaks do not add height.
CSize CDC::GetTextExtent(LPCWSTR lpszString, int nCount) const
{
    SIZE size = {};
    ::GetTextExtentPoint32W(m_hDC, lpszString, nCount, &size);
    return CSize(size);
}

CSize CDC::GetTextExtent(const CString& str) const
{
    return GetTextExtent(str, str.GetLength());
}

BOOL CDC::GetTextMetrics(LPTEXTMETRICW lpMetrics) const
{
    return ::GetTextMetricsW(m_hDC, lpMetrics);
}

// nCount is the buffer size in characters, including the terminating null; a longer name is cut.
int CDC::GetTextFace(int nCount, LPWSTR lpszFacename) const
{
    return ::GetTextFaceW(m_hDC, nCount, lpszFacename);
}
