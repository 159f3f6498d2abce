/*
 * Shows a print job in a modal window with a toolbar, the page canvas and a status pane. Execute
 * opens the window, runs the modal loop and destroys the window afterwards. Toolbar clicks arrive
 * as UWM_FORMATBAR_ACTION in OnWndMsg and go to RunAction, which changes the page or zoom held by
 * the canvas. UpdateToolbar then reads the canvas back to set the buttons and the status text, so
 * the dialog keeps no copy of that state.
 */
#include "app/print/PrintPreviewDlg.h"

#include "app/print/PrintJob.h"
#include "Shared/controls/PrivateMessages.h"
#include "Shared/core/Language.h"
#include "Shared/controls/SStatusBar.h"
#include "Shared/controls/SToolBar.h"
#include "Shared/core/Logger.h"
#include "Shared/editor/dialogs/DialogText.h"
#include "Shared/themes/ScreenMetrics.h"

#include <algorithm>

namespace
{
const wchar_t kClassName[] = L"PrintPreviewDlg";
const int kTitleIcon = 8;
const UINT64 kStatusPane = 1;
// The big bar's strip holds the preview's images after the main bar's:
// print is image 35, the other buttons follow in id order.
const int kFirstImage = 35;
} // namespace

CPrintPreviewDlg::CPrintPreviewDlg(CPrintJob* pJob, CLanguage* pLanguage)
    : CBaseWnd(kTitleIcon, true, true), m_pJob(pJob), m_pLanguage(pLanguage != nullptr ? pLanguage : GetLanguage())
{
}

CPrintPreviewDlg::~CPrintPreviewDlg() = default;

bool CPrintPreviewDlg::Open(CWnd* pParent)
{
    CWnd::RegisterClass(kClassName, CS_DBLCLKS, nullptr, nullptr, ::LoadCursorW(nullptr, IDC_ARROW));
    // The owner is the top-level window above pParent, so a child control can be passed as the
    // parent.
    const HWND hOwner = pParent != nullptr ? ::GetAncestor(pParent->GetSafeHwnd(), GA_ROOT) : nullptr;
    const DWORD dwStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU | WS_THICKFRAME;
    SetSettingsName(L"PrintPreviewDlg");
    // The 100 by 100 size is provisional: the first RecalcLayout fits the window to its content.
    if (!CreateEx(0, kClassName, DialogText(m_pLanguage, L"PRINTPREVIEWDLG_CAPTION"), dwStyle, 0, 0, 100, 100,
                  hOwner))
    {
        return false;
    }
    CreateControls();
    return true;
}

void CPrintPreviewDlg::CreateControls()
{
    m_pToolbar = new CSToolBar(m_pLanguage, 0);
    GetOwnedControls().Add(m_pToolbar);
    m_pToolbar->Create(this, false, nullptr);
    const struct
    {
        int nId;
        LPCWSTR pszKey;
        bool bSeparatorAfter;
    } buttons[] = {
        {kPrintId, L"PRINTPREVIEWDLG_TLBR_PRINT", true},
        {kPrevPageId, L"PRINTPREVIEWDLG_TLBR_PREVPAGE", false},
        {kNextPageId, L"PRINTPREVIEWDLG_TLBR_NEXTPAGE", true},
        {kZoomInId, L"PRINTPREVIEWDLG_TLBR_ZOOMIN", false},
        {kZoomOutId, L"PRINTPREVIEWDLG_TLBR_ZOONOUT", false},
        {kActualSizeId, L"PRINTPREVIEWDLG_TLBR_ZOOM_TO_FIT_PAGE", false},
        {kFitId, L"PRINTPREVIEWDLG_TLBR_ZOOM_TO_PAGE_WIDTH", false},
    };
    for (const auto& b : buttons)
    {
        m_pToolbar->AddButton(b.nId, DialogText(m_pLanguage, b.pszKey), false);
        // Image numbers follow the ids: zoom in has id 21 and gets image 35 + 21 - 18 = 38. A new
        // button must keep ids and strip images in the same order.
        m_pToolbar->SetButtonImage(b.nId, kFirstImage + b.nId - kPrintId);
        if (b.bSeparatorAfter)
        {
            m_pToolbar->AddSeparator();
        }
    }
    m_canvas.Create(this, m_pJob);
    if (GetStatusBar() != nullptr)
    {
        GetStatusBar()->AddPane(kStatusPane, 100, true, 0);
    }
    // The first layout runs with m_bLaidOut still false and so sets the window's size; setting the
    // flag before this call would skip the fitting.
    RecalcLayout(false);
    m_bLaidOut = true;
    UpdateToolbar();
}

int CPrintPreviewDlg::Execute(CWnd* pParent)
{
    if (!Open(pParent))
    {
        return IDCANCEL;
    }
    CenterOnParent();
    m_canvas.SetFocus();
    const int nResult = DoModal(true);
    // The window can be gone by the time the modal loop returns, hence the test of the handle.
    if (GetSafeHwnd() != nullptr)
    {
        DestroyWindow();
    }
    return nResult;
}

void CPrintPreviewDlg::RecalcLayout(bool)
{
    if (!m_bLaidOut)
    {
        FitToContent(SIZE{ScaleX(400), ScaleY(300)}, false, false, false);
    }
    if (m_pToolbar == nullptr || m_canvas.GetSafeHwnd() == nullptr)
    {
        return;
    }
    const RECT area = GetClientArea();
    const int nBar = m_pToolbar->GetHeight();
    m_pToolbar->MoveWindow(area.left, area.top, area.right - area.left, nBar);
    // Below 300 by 200 scaled units the canvas stops shrinking and is clipped by the window. This
    // also keeps its height positive when the client area is lower than the toolbar.
    const int cx = std::max<int>(ScaleX(300), area.right - area.left);
    const int cy = std::max<int>(ScaleY(200), area.bottom - area.top - nBar);
    m_canvas.MoveWindow(area.left, area.top + nBar, cx, cy);
}

void CPrintPreviewDlg::RunAction(int nId)
{
    switch (nId)
    {
    case kPrintId:
        // Nothing is printed here: IDOK becomes the result of Execute. The early return skips
        // UpdateToolbar because the window is closing.
        EndWindow(IDOK);
        return;
    case kPrevPageId:
        m_canvas.SetPage(m_canvas.GetPage() - 1);
        break;
    case kNextPageId:
        m_canvas.SetPage(m_canvas.GetPage() + 1);
        break;
    case kZoomInId:
        m_canvas.ZoomIn();
        break;
    case kZoomOutId:
        m_canvas.ZoomOut();
        break;
    case kActualSizeId:
        m_canvas.SetZoom(CPrintPreviewCanvas::kActualSizeStep);
        break;
    case kFitId:
        m_canvas.SetZoom(CPrintPreviewCanvas::kFitStep);
        break;
    default:
        return;
    }
    UpdateToolbar();
}

CString CPrintPreviewDlg::GetStatusText() const
{
    CString strTemplate = DialogText(m_pLanguage, L"PRINTPREVIEWDLG_STATUS_TEMPLATE");
    // A translated template lacking one of the three fields is replaced as a whole by the English
    // text, so page, count and zoom are shown in any case.
    if (strTemplate.Find(L"^p") < 0 || strTemplate.Find(L"^c") < 0 || strTemplate.Find(L"^z") < 0)
    {
        LogPrintf(L"Error: PRINTPREVIEWDLG_STATUS_TEMPLATE string has incorrect format (no ^p, ^c, or ^z field(s) "
                  L"found)");
        strTemplate = L"Page ^p of ^c. Size - ^z";
    }
    CString strPage;
    // Page indexes start at 0: index 0 of a 3-page job reads as page 1 of 3.
    strPage.Format(L"%d", m_canvas.GetPage() + 1);
    CString strCount;
    strCount.Format(L"%d", m_canvas.GetPageCount());
    CString strZoom;
    if (m_canvas.GetZoom() == CPrintPreviewCanvas::kFitStep)
    {
        strZoom = DialogText(m_pLanguage, L"PRINTPREVIEWDLG_FIT_TO_WINDOW");
    }
    else
    {
        strZoom.Format(L"%d%%", CPrintPreviewCanvas::ZoomPercent(m_canvas.GetZoom()));
    }
    strTemplate.Replace(L"^p", strPage);
    strTemplate.Replace(L"^c", strCount);
    strTemplate.Replace(L"^z", strZoom);
    return strTemplate;
}

void CPrintPreviewDlg::UpdateToolbar()
{
    if (m_pToolbar == nullptr)
    {
        return;
    }
    const int nZoom = m_canvas.GetZoom();
    m_pToolbar->EnableButton(kPrevPageId, m_canvas.GetPage() > 0);
    m_pToolbar->EnableButton(kNextPageId, m_canvas.GetPage() + 1 < m_canvas.GetPageCount());
    // Step 1 is the largest zoom and step 6 the smallest, so these two end the range. At the
    // fitted step 0 both zoom buttons stay enabled.
    m_pToolbar->EnableButton(kZoomInId, nZoom != 1);
    m_pToolbar->EnableButton(kZoomOutId, nZoom != CPrintPreviewCanvas::kZoomSteps - 1);
    m_pToolbar->EnableButton(kActualSizeId, nZoom != CPrintPreviewCanvas::kActualSizeStep);
    m_pToolbar->EnableButton(kFitId, nZoom != CPrintPreviewCanvas::kFitStep);
    StatusPane* pPane = GetStatusBar() != nullptr ? GetStatusBar()->FindPane(kStatusPane) : nullptr;
    if (pPane != nullptr && pPane->SetText(GetStatusText(), CString()))
    {
        GetStatusBar()->Invalidate(FALSE);
    }
}

// The canvas posts WM_COMMAND 0 after painting a page for the first time.
BOOL CPrintPreviewDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Commands with another id or with a control handle in lParam go to the base class.
    if (LOWORD(wParam) == 0 && lParam == 0)
    {
        UpdateToolbar();
        return TRUE;
    }
    return CBaseWnd::OnCommand(wParam, lParam);
}

BOOL CPrintPreviewDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == UWM_FORMATBAR_ACTION)
    {
        RunAction(static_cast<int>(lParam));
        *pResult = 0;
        return TRUE;
    }
    return CBaseWnd::OnWndMsg(message, wParam, lParam, pResult);
}
