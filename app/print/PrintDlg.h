#pragma once

#include "app/print/PrintSettings.h"
#include "Shared/framework/CString.h"

#include <windows.h>

#include <vector>

class CLanguage;
class CPrintJob;
class CWnd;

// One installed printer as the spooler lists it.
struct PrinterEntry
{
    CString strDriver;
    CString strName;
    CString strPort;
    CString strComment;
};

// The print dialog: printer, range, columns, scale and options, remembered
// in the preferences; prints through CPrintJob. The settings' item list and
// selected text are the caller's.
class CPrintDlg
{
public:
    static constexpr int kPrinted = 1;
    static constexpr int kClosed = 2;

    CPrintDlg(const CTreeNodeArray* pItems, const CRichTextDocument* pSelectedText, CLanguage* pLanguage);
    ~CPrintDlg();
    CPrintDlg(const CPrintDlg&) = delete;
    CPrintDlg& operator=(const CPrintDlg&) = delete;

    // kPrinted after printing, kClosed after Close or when no printer can
    // be listed.
    int Execute(CWnd* pParent, bool bOpenPreview);

    // Printers in enumeration order; false when the spooler gives none.
    static bool ListPrinters(std::vector<PrinterEntry>& printers);
    // The index of the printer to choose: the stored name, else the
    // default printer, else 0.
    static int ChoosePrinter(const std::vector<PrinterEntry>& printers, const CString& strStored,
                             const CString& strDefault);
    // A copy of the stored device mode when it is whole (its sizes fit the
    // block) and names the printer; else null. The caller frees it.
    static DEVMODEW* UsableStoredDevMode(const BYTE* pData, size_t nSize, const CString& strPrinter);

    // For the window: the choices and the printer in use.
    CPrintSettings& GetSettings() { return m_settings; }
    const std::vector<PrinterEntry>& GetPrinters() const { return m_printers; }
    int GetChosen() const { return m_nChosen; }
    // Makes printer nIndex the chosen one with its device mode; false when
    // the driver gives none.
    bool SelectPrinter(int nIndex);
    // Shows these printers without asking the spooler (gallery pages).
    void SetPrintersForDisplay(const std::vector<PrinterEntry>& printers, int nChosen)
    {
        m_printers = printers;
        m_nChosen = nChosen;
    }
    void OpenPrinterProperties(CWnd* pParent);
    // Stores the choices, lays out and prints; false leaves the dialog open.
    bool Print(CWnd* pParent);
    // Stores the choices, lays out in preview mode and shows the preview.
    void Preview(CWnd* pParent);
    void SavePreferences();
    static int ClampScale(int nScale) { return nScale < 30 ? 30 : (nScale > 300 ? 300 : nScale); }

private:
    void LoadPreferences();
    void RunPreview(CPrintJob& job, CWnd* pParent);
    void ShowError(CWnd* pParent, LPCWSTR pszKey);

    CPrintSettings m_settings;
    CLanguage* m_pLanguage;
    std::vector<PrinterEntry> m_printers;
    int m_nChosen = -1;
    DEVMODEW* m_pDevMode = nullptr; // heap block of m_nDevModeSize bytes, owned
    size_t m_nDevModeSize = 0;
};

// Runs the print dialog for the items (null or empty: tells the user there
// is nothing to print) and the editor's selected text (may be null).
void PrintItems(const CTreeNodeArray* pItems, const CRichTextDocument* pSelectedText, CWnd* pParent,
                bool bOpenPreview);
