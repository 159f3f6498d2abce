/*
 * Takes a print session from the choice of printer to the finished job or preview. Execute lists
 * the printers, picks one, restores its stored device mode and opens a modal window, which edits
 * m_settings and calls back into SelectPrinter, OpenPrinterProperties, Print and Preview.
 * m_nChosen indexes m_printers, and m_pDevMode with m_nDevModeSize holds the driver settings that
 * go with that choice, so SelectPrinter has to succeed before a job is started. Print and Preview
 * write the choices to the preferences first and then build a CPrintJob from the same three parts:
 * printer entry, device mode and settings.
 */
#include "app/print/PrintDlg.h"

#include "app/print/PrintDlgWnd.h"
#include "app/print/PrintJob.h"
#include "app/print/PrintPreviewDlg.h"
#include "Shared/appbase/AppBase.h"
#include "Shared/controls/MsgBoxes.h"
#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/core/PrefsBase.h"
#include "Shared/editor/dialogs/DialogText.h"
#include "Shared/framework/CWnd.h"
#include "Shared/themes/Skin.h"

#include <winspool.h>

#include <cstring>
#include <cwchar>
#include <memory>

// The item list and the selected text are held as plain pointers, so the caller must keep both
// alive until Execute has returned. A null language falls back to the application's.
CPrintDlg::CPrintDlg(const CTreeNodeArray* pItems, const CRichTextDocument* pSelectedText, CLanguage* pLanguage)
    : m_pLanguage(pLanguage != nullptr ? pLanguage : GetLanguage())
{
    m_settings.pItems = pItems;
    m_settings.pSelectedText = pSelectedText;
    LoadPreferences();
}

CPrintDlg::~CPrintDlg()
{
    // The block comes from malloc (stored copy) or calloc (driver defaults), hence free and not
    // delete.
    free(m_pDevMode);
}

// Without preferences the settings keep the defaults of CPrintSettings. The print range is not
// among the stored values; the window sets it afresh each time it opens.
void CPrintDlg::LoadPreferences()
{
    const CPrefsBase* pPrefs = GetPrefs();
    if (pPrefs == nullptr)
    {
        return;
    }
    m_settings.nColumns = static_cast<int>(pPrefs->m_nPrintingPrintColumnsNum);
    m_settings.nScale = static_cast<int>(pPrefs->m_nPrintingPrintScaleRationPercents);
    m_settings.bOnlyCaptions = pPrefs->m_bPrintingPrintOnlyCaptions;
    m_settings.bOnlyFiltered = pPrefs->m_bPrintingPrintOnlyFiltered;
    m_settings.bOnlyVisible = pPrefs->m_bPrintingPrintOnlyVisible;
    m_settings.bPrintCaptions = pPrefs->m_bPrintingPrintCaptions;
    m_settings.bPageFooters = pPrefs->m_bPrintingPrintPageFooters;
    // The column count is limited here, so a stored 0 becomes 1 and a stored 9 becomes 6. The
    // scale is taken as it is and passes through ClampScale later, when the window shows it and
    // before a job starts.
    m_settings.nColumns = m_settings.nColumns < 1 ? 1 : (m_settings.nColumns > 6 ? 6 : m_settings.nColumns);
}

void CPrintDlg::SavePreferences()
{
    CPrefsBase* pPrefs = GetPrefs();
    if (pPrefs == nullptr)
    {
        return;
    }
    pPrefs->m_nPrintingPrintColumnsNum = static_cast<UINT>(m_settings.nColumns);
    pPrefs->m_nPrintingPrintScaleRationPercents = static_cast<UINT>(m_settings.nScale);
    pPrefs->m_bPrintingPrintOnlyCaptions = m_settings.bOnlyCaptions;
    pPrefs->m_bPrintingPrintOnlyFiltered = m_settings.bOnlyFiltered;
    pPrefs->m_bPrintingPrintOnlyVisible = m_settings.bOnlyVisible;
    pPrefs->m_bPrintingPrintCaptions = m_settings.bPrintCaptions;
    pPrefs->m_bPrintingPrintPageFooters = m_settings.bPageFooters;
    // The printer's name and its device mode are stored as a pair, because Execute uses the stored
    // block only for the printer of the stored name. With no printer or no block the previous pair
    // stays.
    if (m_nChosen >= 0 && m_pDevMode != nullptr)
    {
        pPrefs->m_strPrintingLastUsedPrinterName = m_printers[static_cast<size_t>(m_nChosen)].strName;
        pPrefs->m_printingLastUsedPrinterSettings.Resize(m_nDevModeSize);
        std::memcpy(pPrefs->m_printingLastUsedPrinterSettings.GetData(), m_pDevMode, m_nDevModeSize);
    }
}

bool CPrintDlg::ListPrinters(std::vector<PrinterEntry>& printers)
{
    printers.clear();
    const DWORD dwFlags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    DWORD cbNeeded = 0;
    DWORD nCount = 0;
    // The first call has no buffer and is expected to fail; it only tells in cbNeeded how many
    // bytes the list takes. Zero bytes means there is nothing to list.
    EnumPrintersW(dwFlags, nullptr, 2, nullptr, 0, &cbNeeded, &nCount);
    if (cbNeeded == 0)
    {
        return false;
    }
    std::vector<BYTE> buffer(cbNeeded);
    // This call can still fail, for example when a printer was added after the size was asked for.
    if (!EnumPrintersW(dwFlags, nullptr, 2, buffer.data(), cbNeeded, &cbNeeded, &nCount))
    {
        return false;
    }
    // The records lie at the start of the buffer and their strings further on in the same buffer,
    // so it has to live until the loop is done.
    const auto* pInfo = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < nCount; ++i)
    {
        printers.push_back(PrinterEntry{pInfo[i].pDriverName, pInfo[i].pPrinterName, pInfo[i].pPortName,
                                        pInfo[i].pComment});
    }
    return true;
}

// For printers A, B, C with B stored and C the default the result is 1; when the stored name is no
// longer installed it is 2, and when neither name is found it is 0. An empty list gives 0 too, so
// the caller has to rule that out before using the index.
int CPrintDlg::ChoosePrinter(const std::vector<PrinterEntry>& printers, const CString& strStored,
                             const CString& strDefault)
{
    for (const CString* pName : {&strStored, &strDefault})
    {
        for (size_t i = 0; i < printers.size() && !pName->IsEmpty(); ++i)
        {
            if (printers[i].strName == *pName)
            {
                return static_cast<int>(i);
            }
        }
    }
    return 0;
}

// A stored block is trusted only when its own sizes lie inside it and its
// device name is the printer's whole name.
DEVMODEW* CPrintDlg::UsableStoredDevMode(const BYTE* pData, size_t nSize, const CString& strPrinter)
{
    if (pData == nullptr || nSize < sizeof(DEVMODEW))
    {
        return nullptr;
    }
    // The header is copied to a local first, so its fields can be read whatever the alignment of
    // the stored bytes.
    DEVMODEW mode;
    std::memcpy(&mode, pData, sizeof(mode));
    // The driver's private data follows the public part. With dmSize 220 and dmDriverExtra 1000
    // the block must hold 1220 bytes, and one of 1200 is refused.
    const size_t nNeeded = static_cast<size_t>(mode.dmSize) + mode.dmDriverExtra;
    if (mode.dmSize < offsetof(DEVMODEW, dmFields) || nNeeded > nSize)
    {
        return nullptr;
    }
    // dmDeviceName has room for 32 characters with the terminator. A longer printer name cannot
    // match it, so such a printer starts from the driver's defaults.
    const size_t nLength = wcsnlen(mode.dmDeviceName, CCHDEVICENAME);
    if (nLength >= CCHDEVICENAME || strPrinter != CString(mode.dmDeviceName))
    {
        return nullptr;
    }
    auto* pCopy = static_cast<DEVMODEW*>(malloc(nSize));
    if (pCopy != nullptr)
    {
        std::memcpy(pCopy, pData, nSize);
    }
    return pCopy;
}

// The choice is recorded before the driver is asked, so m_nChosen already names the new printer
// when false is returned. Execute and the window both give up in that case.
bool CPrintDlg::SelectPrinter(int nIndex)
{
    if (nIndex < 0 || nIndex >= static_cast<int>(m_printers.size()))
    {
        return false;
    }
    m_nChosen = nIndex;
    const CString& strName = m_printers[static_cast<size_t>(nIndex)].strName;
    HANDLE hPrinter = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(strName.GetString()), &hPrinter, nullptr))
    {
        return m_pDevMode != nullptr;
    }
    // Called with mode 0, DocumentPropertiesW returns the size in bytes that this driver needs for
    // its device mode.
    const LONG nDriverSize = DocumentPropertiesW(nullptr, hPrinter, const_cast<LPWSTR>(strName.GetString()), nullptr,
                                                 nullptr, 0);
    // The present block survives when it belongs to this printer and is at least as large as the
    // driver asks: 1500 bytes held for 1400 needed are kept, 1300 are replaced. This preserves a
    // block restored by Execute, and changes made in the properties when the same printer is
    // chosen again.
    const bool bKeep = m_pDevMode != nullptr && nDriverSize > 0 && m_nDevModeSize >= static_cast<size_t>(nDriverSize) &&
                       strName == CString(m_pDevMode->dmDeviceName);
    if (!bKeep)
    {
        free(m_pDevMode);
        m_pDevMode = nullptr;
        m_nDevModeSize = 0;
        if (nDriverSize > 0)
        {
            auto* pMode = static_cast<DEVMODEW*>(calloc(1, static_cast<size_t>(nDriverSize)));
            // DM_OUT_BUFFER alone fills the block with the driver's current defaults and shows no
            // dialog.
            if (pMode != nullptr && DocumentPropertiesW(nullptr, hPrinter, const_cast<LPWSTR>(strName.GetString()),
                                                        pMode, nullptr, DM_OUT_BUFFER) == IDOK)
            {
                m_pDevMode = pMode;
                m_nDevModeSize = static_cast<size_t>(nDriverSize);
            }
            else
            {
                free(pMode);
            }
        }
    }
    ClosePrinter(hPrinter);
    return m_pDevMode != nullptr;
}

void CPrintDlg::OpenPrinterProperties(CWnd* pParent)
{
    if (m_nChosen < 0 || m_pDevMode == nullptr)
    {
        return;
    }
    const CString& strName = m_printers[static_cast<size_t>(m_nChosen)].strName;
    HANDLE hPrinter = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(strName.GetString()), &hPrinter, nullptr))
    {
        LogPrintf(L"Error: Cannot initialize printer driver.");
        ShowError(pParent, L"PRINTDLG_ERR_CANNOT_INIT_DRIVER");
        return;
    }
    // The same block is input and output, so the driver's dialog opens with the present settings
    // and writes the new ones over them. That relies on SelectPrinter having sized the block for
    // this driver.
    DocumentPropertiesW(pParent != nullptr ? pParent->GetSafeHwnd() : nullptr, hPrinter,
                        const_cast<LPWSTR>(strName.GetString()), m_pDevMode, m_pDevMode,
                        DM_IN_BUFFER | DM_PROMPT | DM_OUT_BUFFER);
    ClosePrinter(hPrinter);
}

// True makes the window close with IDOK, which Execute turns into kPrinted.
bool CPrintDlg::Print(CWnd* pParent)
{
    // Clamping comes before saving, so the preferences receive the same scale the job uses.
    m_settings.nScale = ClampScale(m_settings.nScale);
    SavePreferences();
    if (m_nChosen < 0)
    {
        return false;
    }
    const PrinterEntry& printer = m_printers[static_cast<size_t>(m_nChosen)];
    // The job is given pointers to the device mode and the settings, both owned by this object,
    // and it ends with this call.
    CPrintJob job(m_pDevMode, &m_settings, m_pLanguage, CSkin::GetSkin());
    job.SetErrorReporter([this, pParent](LPCWSTR pszKey) { ShowError(pParent, pszKey); });
    if (!job.Begin(printer.strDriver, printer.strName, printer.strPort, false))
    {
        return false;
    }
    return job.PrintAllPages();
}

void CPrintDlg::ShowError(CWnd* pParent, LPCWSTR pszKey)
{
    (void)pParent;
    // The parent is not passed on; the box gets just the text, the style and the language.
    AppMessageBox(DialogText(m_pLanguage, pszKey), MB_OK | MB_ICONERROR, CString(), m_pLanguage);
}

int CPrintDlg::Execute(CWnd* pParent, bool bOpenPreview)
{
    if (!ListPrinters(m_printers))
    {
        LogPrintf(L"Error: Cannot initialize printer information.");
        ShowError(pParent, L"PRINTDLG_ERR_CANNOT_INIT_PRINTERINFO");
        return kClosed;
    }
    if (m_printers.empty())
    {
        LogPrintf(L"Error: Unable to do find printers on this PC.");
        ShowError(pParent, L"PRINTDLG_ERR_NO_PRINTERS");
        return kClosed;
    }
    CString strDefault;
    wchar_t szDefault[512] = {};
    DWORD cch = 512;
    // A missing default printer is no error: strDefault stays empty, and ChoosePrinter skips empty
    // names.
    if (GetDefaultPrinterW(szDefault, &cch))
    {
        strDefault = szDefault;
    }
    else
    {
        LogPrintf(L"Warning: An error occurred on retrieving default printer name.");
    }
    const CPrefsBase* pPrefs = GetPrefs();
    const CString strStored = pPrefs != nullptr ? pPrefs->m_strPrintingLastUsedPrinterName : CString();
    const int nChoice = ChoosePrinter(m_printers, strStored, strDefault);
    // The stored block must be in place before SelectPrinter runs, which then checks it against
    // the driver's size and keeps or replaces it. When another printer was chosen the block is
    // left out and the driver's defaults are used.
    if (pPrefs != nullptr && m_printers[static_cast<size_t>(nChoice)].strName == strStored)
    {
        const CByteBuffer& stored = pPrefs->m_printingLastUsedPrinterSettings;
        m_pDevMode = UsableStoredDevMode(stored.GetData(), static_cast<size_t>(stored.GetSize()), strStored);
        m_nDevModeSize = m_pDevMode != nullptr ? static_cast<size_t>(stored.GetSize()) : 0;
    }
    if (!SelectPrinter(nChoice))
    {
        LogPrintf(L"Error: Cannot get printer information.");
        ShowError(pParent, L"PRINTDLG_ERR_CANNOT_GET_PRINTERINFO");
        return kClosed;
    }
    CPrintDlgWnd wnd(*this, m_pLanguage);
    if (!wnd.Open(pParent))
    {
        return kClosed;
    }
    wnd.CreateControls();
    if (bOpenPreview)
    {
        // Posted and not sent, so the preview starts from the modal loop below, once the window is
        // running. The zero lParam marks a command without a control window.
        wnd.PostMessage(WM_COMMAND, CPrintDlgWnd::kPreviewId, 0);
    }
    const int nResult = wnd.DoModal(true);
    if (wnd.GetSafeHwnd() != nullptr)
    {
        wnd.DestroyWindow();
    }
    return nResult == IDOK ? kPrinted : kClosed;
}

void PrintItems(const CTreeNodeArray* pItems, const CRichTextDocument* pSelectedText, CWnd* pParent,
                bool bOpenPreview)
{
    if (pItems == nullptr || pItems->GetSize() == 0)
    {
        LogPrintf(L"Nothing to print, please select data to print and try again.");
        AppMessageBox(DialogText(GetLanguage(), L"PRINTDLG_NOTING_TO_PRINT"), MB_OK | MB_ICONINFORMATION, CString());
        return;
    }
    CPrintDlg dlg(pItems, pSelectedText, nullptr);
    dlg.Execute(pParent, bOpenPreview);
}

// Differs from Print in the last argument of Begin and in showing the pages instead of printing
// them. Nothing is returned, so the print window stays open behind the preview and the user can go
// on from there.
void CPrintDlg::Preview(CWnd* pParent)
{
    m_settings.nScale = ClampScale(m_settings.nScale);
    SavePreferences();
    if (m_nChosen < 0)
    {
        return;
    }
    const PrinterEntry& printer = m_printers[static_cast<size_t>(m_nChosen)];
    CPrintJob job(m_pDevMode, &m_settings, m_pLanguage, CSkin::GetSkin());
    job.SetErrorReporter([this, pParent](LPCWSTR pszKey) { ShowError(pParent, pszKey); });
    if (job.Begin(printer.strDriver, printer.strName, printer.strPort, true))
    {
        RunPreview(job, pParent);
    }
}

void CPrintDlg::RunPreview(CPrintJob& job, CWnd* pParent)
{
    CPrintPreviewDlg preview(&job, m_pLanguage);
    preview.Execute(pParent);
}
