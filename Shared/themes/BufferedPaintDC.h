#pragma once

#include "Shared/framework/CBitmap.h"
#include "Shared/framework/CBrush.h"
#include "Shared/framework/CDC.h"
#include "Shared/framework/CFont.h"
#include "Shared/framework/CPen.h"
#include "Shared/framework/CRect.h"

#include <windows.h>

class CWnd;

// The paint device context of own controls. With a back buffer, drawing goes
// into the control's cache bitmap (kept by the control, reused while the
// client size stays) and is copied to the target in one BitBlt when the
// object goes out of scope; without one it draws directly. The pen, brush and
// font first replaced by the selection calls are put back at the end.
class CBufferedPaintDC : public CDC
{
public:
    // For WM_PAINT of pWnd. pCache may be null (no back buffer then).
    CBufferedPaintDC(CWnd* pWnd, bool bDoubleBuffer, CBitmap* pCache);
    // For a DC the caller owns (owner-drawn items); it is never deleted.
    CBufferedPaintDC(HDC hDC, CBitmap* pCache);
    // A plain memory DC; call CreateCompatibleDC before drawing.
    CBufferedPaintDC();
    ~CBufferedPaintDC() override;

    // CreateCompatibleDC of pOther (null: the screen), attached to this object.
    virtual BOOL CreateCompatibleDC(CDC* pOther);

    // Each remembers the first object it replaced.
    HGDIOBJ Select(HGDIOBJ hObject);
    HGDIOBJ SelectPen(CPen* pPen);
    HGDIOBJ SelectBrush(CBrush* pBrush);
    void RestorePen();
    void RestoreBrush();
    void RestoreObjects();
    void ResetSelections();
    void SelectDefaultFont();

    bool IsBuffered() const { return m_bBuffered; }

    // Offsets (dx, dy) of the halo copies of DrawTextWithHalo, in drawing
    // order; the text itself goes to (size, size). Returns their count.
    static int GetHaloOffsets(int nHaloSize, POINT* pOffsets, int nMaxOffsets);

    // Draws the text with a halo of nHaloSize pixels in the contrast of the
    // current text colour, the text itself at offset (size, size). With
    // DT_CALCRECT only measures: rect receives the measured rectangle grown
    // by the halo size on every side. Returns DrawText's result.
    int DrawTextWithHalo(LPCWSTR pszText, int nLength, RECT* pRect, UINT nFormat, int nHaloSize);

    CBufferedPaintDC(const CBufferedPaintDC&) = delete;
    CBufferedPaintDC& operator=(const CBufferedPaintDC&) = delete;

private:
    bool SetUpBackBuffer(CDC* pTarget);
    void DrawHaloCopies(LPCWSTR pszText, int nLength, const RECT& rect, UINT nFormat, int nHaloSize);
    int DrawTextAt(LPCWSTR pszText, int nLength, const RECT& rect, UINT nFormat, int dx, int dy);
    void FinishBuffered();
    void Init(CBitmap* pCache);

    HGDIOBJ m_hOldFont;
    HGDIOBJ m_hOldPen;
    HGDIOBJ m_hOldBrush;
    HWND m_hWnd;
    PAINTSTRUCT m_ps;
    bool m_bPainting; // BeginPaint was called and EndPaint is due
    bool m_bBuffered;
    CBitmap* m_pCache;
    HGDIOBJ m_hOldBitmap;         // replaced by the back buffer
    HGDIOBJ m_hOldSelectedBitmap; // replaced by Select
    CRect m_clipBox;
    CDC m_target;         // window DC or the caller's DC (detached, never deleted)
    bool m_bWindowDC;     // m_target holds GetDC(m_hWnd)
    HDC m_hCallerDC;      // the caller's DC in the owner-draw form
};

// The default interface font ("MS Shell Dlg" 8.5 pt): the first of the
// shared interface fonts, created once on first use.
HFONT GetDefaultPaintFont();
