#pragma once

#include "Shared/controls/SScrollBar.h"
#include "Shared/framework/CWnd.h"

class CPrintJob;
class CSkin;

// The preview's page: the current page's metafile played on a white sheet
// at one of seven zoom steps (0 fitted, 1..6: 400 % .. 10 %), scrolled by
// its own bars when the sheet is larger than the window.
class CPrintPreviewCanvas : public CWnd
{
public:
    static constexpr int kZoomSteps = 7;
    static constexpr int kFitStep = 0;
    static constexpr int kActualSizeStep = 3;

    CPrintPreviewCanvas();
    ~CPrintPreviewCanvas() override;

    // The job is not owned and outlives the canvas; pNotify receives
    // WM_COMMAND 0 after a new page was painted first.
    BOOL Create(CWnd* pParent, CPrintJob* pJob);
    int GetPage() const { return m_nPage; }
    int GetPageCount() const;
    void SetPage(int nPage);
    int GetZoom() const { return m_nZoom; }
    void SetZoom(int nStep);
    void ZoomIn();
    void ZoomOut();
    // Percent of the step (0 for the fitted step).
    static int ZoomPercent(int nStep);
    // The sheet in client coordinates, scrolled.
    RECT GetSheetRect() const;
    int GetHighestPainted() const { return m_nHighestPainted; }
    void ApplyZoom();

protected:
    void OnPaint();
    void OnSize(UINT nType, int cx, int cy);
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    LRESULT OnScrolled(WPARAM wParam, LPARAM lParam);
    void OnDestroy();
    BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

private:
    void PlaceBars(const RECT& client, int nSheetWidth, int nSheetHeight);

    CSkin* m_pSkin;
    CPrintJob* m_pJob = nullptr;
    int m_nZoom = kFitStep;
    int m_nPage = 0;
    int m_nHighestPainted = -1;
    int m_nScreenDpiX = 0;
    int m_nScreenDpiY = 0;
    RECT m_sheet = {0, 0, 0, 0};
    bool m_bBarLeft = false; // the vertical bar at the left edge (mirrored)
    CSScrollBar m_vertical;
    CSScrollBar m_horizontal;
};
