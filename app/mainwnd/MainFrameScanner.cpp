// The scanner client of the main window: its two commands; the images come
// back as 0x811 (OnScanImage).
#include "MainFrame.h"

#include "Shared/editor/win32/FxEditCommands.h"

#include "Shared/core/Logger.h"
#include "Shared/editor/win32/FxEdit.h"
#include "app/integration/TwainScanner.h"

void CMainFrame::CreateScanner()
{
    try
    {
        // A second call finds the existing instance and creates no other.
        if (TwainScanner::GetInstance() == nullptr)
        {
            // The pointer is not kept here; the other methods reach the scanner through
            // GetInstance.
            new TwainScanner(m_hWnd);
        }
    }
    catch (...)
    {
        LogPrintf(L"ERROR: General assertion failed on TWAIN (scanner) driver initialization!");
    }
}

void CMainFrame::ReleaseScanner()
{
    // Deleting null does nothing, so this also works when no scanner was created.
    delete TwainScanner::GetInstance();
}

bool CMainFrame::IsScannerReady() const
{
    const TwainScanner* pScanner = TwainScanner::GetInstance();
    return pScanner != nullptr && pScanner->IsAvailable();
}

void CMainFrame::OnScanCommand(UINT nId)
{
    TwainScanner* pScanner = TwainScanner::GetInstance();
    if (pScanner == nullptr)
    {
        return;
    }
    // Choosing a source does not require an available scanner; acquiring does, and it needs an
    // editor to receive the image.
    if (nId == IDM_EDIT_INSERT_IMAGE_SCAN_SELECT_SOURCE)
    {
        pScanner->SelectSource();
    }
    else if (pScanner->IsAvailable() && m_pEditor != nullptr)
    {
        pScanner->Acquire();
    }
}
