#pragma once

#include "app/print/PrintPreviewCanvas.h"
#include "Shared/controls/BaseWnd.h"

#include <memory>

class CLanguage;
class CPrintJob;
class CSToolBar;

// The print preview: toolbar (print, pages, zoom), the page canvas and a
// status line. The job was begun in preview mode and is not owned.
class CPrintPreviewDlg : public CBaseWnd
{
public:
    // Toolbar button ids.
    static constexpr int kPrintId = 18;
    static constexpr int kPrevPageId = 19;
    static constexpr int kNextPageId = 20;
    static constexpr int kZoomInId = 21;
    static constexpr int kZoomOutId = 22;
    static constexpr int kActualSizeId = 23;
    static constexpr int kFitId = 24;

    CPrintPreviewDlg(CPrintJob* pJob, CLanguage* pLanguage);
    ~CPrintPreviewDlg() override;

    bool Open(CWnd* pParent);
    int Execute(CWnd* pParent);
    void RecalcLayout(bool bRefreshMetrics) override;
    // Acts as the toolbar button nId.
    void RunAction(int nId);
    void UpdateToolbar();
    CString GetStatusText() const;
    CPrintPreviewCanvas& Canvas() { return m_canvas; }
    CSToolBar* Toolbar() { return m_pToolbar; }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    void CreateControls();

    CPrintJob* m_pJob;
    CLanguage* m_pLanguage;
    CSToolBar* m_pToolbar = nullptr; // owned through the owned-controls list
    CPrintPreviewCanvas m_canvas;
    bool m_bLaidOut = false;
};
