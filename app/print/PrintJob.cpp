/*
 * Runs a print or preview job from the item list to the finished pages. The constructor gathers
 * the tree nodes; Begin or BeginOnReference then sets the DC and page metrics, and Prepare turns
 * them into units, fonts and a list of recorded pages. OutputPage plays one page at a time, and
 * PrintAllPages does so for a whole document. End is the shared exit for success, failure, restart
 * and destruction, steered by m_bDocStarted, m_bFailed and m_bOwnsDC.
 */
#include "PrintJob.h"

#include "Shared/core/Logger.h"
#include "Shared/editor/layout/EditorLayout.h"
#include "Shared/framework/CDC.h"
#include "Shared/outline/TreeFolderNode.h"
#include "Shared/outline/TreeNode.h"
#include "Shared/themes/FontCache.h"
#include "app/print/PrintJobFonts.h"

#include <algorithm>

const LPCWSTR CPrintJob::DocumentName = L"Quillmarsh Document";

CPrintJob::CPrintJob(const DEVMODEW* pDevMode, const CPrintSettings* pSettings, CLanguage* pLanguage, CSkin* pSkin)
    : m_pDevMode(pDevMode), m_pSettings(pSettings), m_pLanguage(pLanguage), m_pSkin(pSkin)
{
    const int nScale = pSettings != nullptr ? pSettings->nScale : 100;
    // A scale outside 30 to 300 is replaced by 100 percent, not clamped: 150 gives 1.5, while 29
    // and 301 both give 1.0.
    m_dScale = nScale >= 30 && nScale <= 300 ? nScale / 100.0 : 1.0;
    BuildItemList();
}

CPrintJob::~CPrintJob()
{
    End();
    m_pages.RemoveAll();
}

namespace
{
// The node or a folder above it has a password and is collapsed.
bool IsInLockedFolder(CTreeNode* pNode)
{
    for (; pNode != nullptr; pNode = pNode->GetParent())
    {
        if (pNode->IsFolder() && static_cast<CTreeFolderNode*>(pNode)->IsLocked())
        {
            return true;
        }
    }
    return false;
}
} // namespace

void CPrintJob::BuildItemList()
{
    m_items.RemoveAll();
    if (m_pSettings == nullptr || m_pSettings->pItems == nullptr || m_pSettings->pItems->GetSize() == 0)
    {
        return;
    }
    const CTreeNodeArray& given = *m_pSettings->pItems;
    if (m_pSettings->nRange == PrintRangeWholeTree)
    {
        // Any node leads up to its root, so the first given item is enough to find the tree; it
        // must not be null.
        CTreeNode* pTop = given[0];
        while (pTop->GetParent() != nullptr)
        {
            pTop = pTop->GetParent();
        }
        if (m_pSettings->bOnlyVisible)
        {
            // Only what the tree shows: children of collapsed folders stay out,
            // a locked folder too.
            CTreeNodeArray rows;
            pTop->CollectDisplayedRows(rows, m_pSettings->bOnlyFiltered ? 1 : 0, true, false);
            for (int i = 0; i < rows.GetSize(); ++i)
            {
                if (!IsInLockedFolder(rows[i]))
                {
                    m_items.Add(rows[i]);
                }
            }
        }
        else
        {
            pTop->CollectNodes(m_items, m_pSettings->bOnlyFiltered, true, false);
        }
    }
    else
    {
        for (int i = 0; i < given.GetSize(); ++i)
        {
            bool bListed = false;
            // The linear search drops repeats and keeps the order of first appearance: A, B, A
            // becomes A, B.
            for (int k = 0; k < m_items.GetSize() && !bListed; ++k)
            {
                bListed = m_items[k] == given[i];
            }
            if (!bListed && given[i] != nullptr)
            {
                m_items.Add(given[i]);
            }
        }
    }
    // Starting at INT_MAX lets the first item set the minimum; depths 3, 2 and 4 give 2.
    m_nMinDepth = INT_MAX;
    for (int i = 0; i < m_items.GetSize(); ++i)
    {
        m_nMinDepth = std::min(m_nMinDepth, m_items[i]->GetDepth());
    }
}

bool CPrintJob::Begin(LPCWSTR pszDriver, LPCWSTR pszDevice, LPCWSTR pszPort, bool bPreview)
{
    LogPrintf(L"Info: Initializing printer. Driver name = %s, device name = %s, port name = %s, preview mode = %d.",
              pszDriver, pszDevice, pszPort, bPreview ? 1 : 0);
    End();
    m_pages.RemoveAll();
    if (m_items.GetSize() == 0)
    {
        return false;
    }
    // A null device mode makes the driver use its defaults. The port is only logged, not passed
    // on.
    m_hPrinterDC = CreateDCW(pszDriver, pszDevice, nullptr, m_pDevMode);
    if (m_hPrinterDC == nullptr)
    {
        LogPrintf(L"Error: Cannot create printer device context (driver name - %s; device name - %s)", pszDriver,
                  pszDevice);
        Report(L"PRINTDLG_ERR_CANNOT_GET_PRINTER_DC");
        return false;
    }
    // Only a DC created here is marked as owned: End deletes it, but merely forgets one lent to
    // BeginOnReference.
    m_bOwnsDC = true;
    m_bPreview = bPreview;
    m_metrics.nWidth = std::max(1, GetDeviceCaps(m_hPrinterDC, HORZRES));
    m_metrics.nHeight = std::max(1, GetDeviceCaps(m_hPrinterDC, VERTRES));
    m_metrics.nDpiX = std::max(1, GetDeviceCaps(m_hPrinterDC, LOGPIXELSX));
    m_metrics.nDpiY = std::max(1, GetDeviceCaps(m_hPrinterDC, LOGPIXELSY));
    if (!bPreview)
    {
        DOCINFOW info = {};
        info.cbSize = sizeof(info);
        info.lpszDocName = m_strDocumentName;
        if (StartDocW(m_hPrinterDC, &info) <= 0)
        {
            LogPrintf(L"Error: Cannot start document printing.");
            Report(L"PRINTDLG_ERR_CANNOT_START");
            End();
            return false;
        }
        // Set only after StartDocW succeeds, so the End call above neither ends nor aborts a
        // document that never began.
        m_bDocStarted = true;
    }
    return Prepare();
}

bool CPrintJob::BeginOnReference(HDC hReference, const PrintPageMetrics& metrics)
{
    End();
    m_pages.RemoveAll();
    if (m_items.GetSize() == 0 || hReference == nullptr)
    {
        return false;
    }
    m_hPrinterDC = hReference;
    m_bOwnsDC = false;
    m_bPreview = true;
    m_metrics = metrics;
    m_metrics.nWidth = std::max(1, m_metrics.nWidth);
    m_metrics.nHeight = std::max(1, m_metrics.nHeight);
    m_metrics.nDpiX = std::max(1, m_metrics.nDpiX);
    m_metrics.nDpiY = std::max(1, m_metrics.nDpiY);
    return Prepare();
}

// Units, fonts and every page; a run that made no page fails.
bool CPrintJob::Prepare()
{
    m_pPrinterDC = std::make_unique<CDC>();
    m_pPrinterDC->Attach(m_hPrinterDC);
    m_pFontCache = std::make_unique<CFontCache>(false);
    // The units are derived from m_metrics, which the caller must have filled before Prepare runs.
    ComputeUnits();
    CreateFonts();
    Paginate();
    LogPrintf(L"Info: Print job laid out %d page(s).", m_pages.GetCount());
    if (m_pages.GetCount() == 0)
    {
        End();
        return false;
    }
    return true;
}

int CPrintJob::MmX(double dMm) const
{
    // At 600 dpi and scale 1.0, 10 mm is 600 x 10 x 0.03937 = 236.22, truncated to 236 pixels; at
    // scale 0.5 it is 118.
    return static_cast<int>(m_metrics.nDpiX * dMm * 0.03937 * m_dScale);
}

int CPrintJob::MmY(double dMm) const
{
    return static_cast<int>(m_metrics.nDpiY * dMm * 0.03937 * m_dScale);
}

void CPrintJob::ComputeUnits()
{
    m_nMarginX = MmX(10);
    m_nMarginY = MmY(10);
    m_nGapX = MmX(1.5);
    m_nGapY = MmY(1);
    // These two ignore the scale, unlike the margins and gaps. Integer division gives 6 at 600
    // dpi, and the minimum of 1 covers a dpi below 96, where it would give 0.
    m_nLineX = std::max(1, m_metrics.nDpiX / 96);
    m_nLineY = std::max(1, m_metrics.nDpiY / 96);
}

bool CPrintJob::OutputPage(int nPage, HDC hTarget, const RECT& rect)
{
    const HENHMETAFILE hPage = m_pages.GetAt(nPage);
    if (hPage == nullptr)
    {
        return false;
    }
    if (m_bPreview)
    {
        return hTarget != nullptr && PlayEnhMetaFile(hTarget, hPage, &rect) != FALSE;
    }
    if (m_hPrinterDC == nullptr || !m_bDocStarted)
    {
        return false;
    }
    if (m_spooler.pfnStartPage(m_hPrinterDC) <= 0)
    {
        LogPrintf(L"Error: Cannot start a new page.");
        Report(L"PRINTDLG_ERR_CANNOT_START_NEWPAGE");
        m_bFailed = true;
        return false;
    }
    const RECT page = {0, 0, m_metrics.nWidth, m_metrics.nHeight};
    const bool bPlayed = PlayEnhMetaFile(m_hPrinterDC, hPage, &page) != FALSE;
    // EndPage stands first in the test so that it runs even when playing failed, and the started
    // page is closed.
    if (m_spooler.pfnEndPage(m_hPrinterDC) <= 0 || !bPlayed)
    {
        LogPrintf(L"Error: Cannot print page %d.", nPage + 1);
        Report(L"PRINTDLG_ERR_CANNOT_START_NEWPAGE");
        m_bFailed = true;
        return false;
    }
    return true;
}

bool CPrintJob::PrintAllPages()
{
    bool bAll = !m_bPreview && m_bDocStarted;
    for (int i = 0; bAll && i < GetPageCount(); ++i)
    {
        bAll = OutputPage(i, nullptr, RECT{});
    }
    // The flag must be set before End, which reads it to choose between AbortDoc and EndDoc. A
    // preview job also lands here: it sends nothing, returns false and loses its pages.
    m_bFailed = m_bFailed || !bAll;
    const bool bEnded = End();
    if (!bAll)
    {
        // Nothing of a failed run is kept for a second try.
        m_pages.RemoveAll();
    }
    return bEnded && bAll;
}

// Handles and flags are cleared on the way, so a second call finds nothing open and returns true.
// An aborted document returns true as well; PrintAllPages reports that failure through bAll.
bool CPrintJob::End()
{
    bool bOk = true;
    if (m_bDocStarted)
    {
        // A run that failed part-way is abandoned: nothing stays spooled half.
        if (m_bFailed)
        {
            m_spooler.pfnAbortDoc(m_hPrinterDC);
        }
        else if (m_spooler.pfnEndDoc(m_hPrinterDC) <= 0)
        {
            LogPrintf(L"Error: Cannot properly close printer device context.");
            bOk = false;
        }
        m_bDocStarted = false;
    }
    DeleteFonts();
    m_pFontCache.reset();
    if (m_pPrinterDC != nullptr)
    {
        // The wrapper lets go of the handle before DeleteDC below destroys it.
        m_pPrinterDC->Detach();
        m_pPrinterDC.reset();
    }
    if (m_hPrinterDC != nullptr && m_bOwnsDC)
    {
        DeleteDC(m_hPrinterDC);
    }
    m_hPrinterDC = nullptr;
    m_bOwnsDC = false;
    return bOk;
}

void CPrintJob::Report(LPCWSTR pszKey)
{
    // Calling an empty std::function throws, so a job without a reporter drops the message here.
    if (m_report)
    {
        m_report(pszKey);
    }
}
