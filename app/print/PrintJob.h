#pragma once

#include "app/print/PrintPageList.h"
#include "app/print/PrintPosition.h"
#include "app/print/PrintSettings.h"
#include "Shared/framework/CString.h"
#include "Shared/outline/TreeNodeArray.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

class CDC;
class CEditorLayout;
class CFontCache;
class CLanguage;
class CRichTextDocument;
class CSkin;
class CTableStructure;
class CTreeNode;

// The printable page of a device: size in device pixels and resolution.
struct PrintPageMetrics
{
    int nWidth = 1;
    int nHeight = 1;
    int nDpiX = 96;
    int nDpiY = 96;
};

// The spooler calls a job makes on the printer's DC; tests replace them.
struct PrintSpoolerCalls
{
    int(WINAPI* pfnStartPage)(HDC) = ::StartPage;
    int(WINAPI* pfnEndPage)(HDC) = ::EndPage;
    int(WINAPI* pfnEndDoc)(HDC) = ::EndDoc;
    int(WINAPI* pfnAbortDoc)(HDC) = ::AbortDoc;
};

// One print or preview run: the items of the settings laid out into one
// enhanced metafile per page, measured against the printer's DC, then sent
// page by page or played by the preview. Lengths are device pixels.
class CPrintJob
{
public:
    // Pointers are not owned; the settings, device mode, language and skin
    // outlive the job. Language and skin may be null (no footer text from
    // the language, no icons).
    CPrintJob(const DEVMODEW* pDevMode, const CPrintSettings* pSettings, CLanguage* pLanguage, CSkin* pSkin);
    ~CPrintJob();
    CPrintJob(const CPrintJob&) = delete;
    CPrintJob& operator=(const CPrintJob&) = delete;

    // Receives the language key of every message the user must see.
    void SetErrorReporter(std::function<void(LPCWSTR pszKey)> report) { m_report = std::move(report); }
    // Opens the printer, starts the document unless previewing, lays out
    // every page. False leaves nothing spooled and nothing to print.
    // The spooler's name of the document (DocumentName unless set).
    void SetDocumentName(const CString& strName) { m_strDocumentName = strName; }
    void SetSpoolerCalls(const PrintSpoolerCalls& calls) { m_spooler = calls; }
    bool Begin(LPCWSTR pszDriver, LPCWSTR pszDevice, LPCWSTR pszPort, bool bPreview);
    // Preview-mode layout against a DC given the page metrics (the DC is not
    // owned and stays alive while the job does).
    bool BeginOnReference(HDC hReference, const PrintPageMetrics& metrics);
    int GetPageCount() const { return m_pages.GetCount(); }
    HENHMETAFILE GetPage(int nPage) const { return m_pages.GetAt(nPage); }
    const CPrintPageList& GetPages() const { return m_pages; }
    const PrintPageMetrics& GetMetrics() const { return m_metrics; }
    int GetItemCount() const { return static_cast<int>(m_items.GetSize()); }
    bool IsPreview() const { return m_bPreview; }
    // To paper: one printer page (the rectangle is ignored). Preview: the
    // page played into rect of hTarget.
    bool OutputPage(int nPage, HDC hTarget, const RECT& rect);
    // Sends every page; the first failure abandons the document and frees
    // every page. Ends the job either way.
    bool PrintAllPages();
    // Ends the document (abandons it when a page failed) and closes the DC.
    bool End();

    static const LPCWSTR DocumentName;

private:
    struct Fonts;
    struct Frame;

    void BuildItemList();
    bool Prepare();
    void ComputeUnits();
    void CreateFonts();
    void DeleteFonts();
    void Paginate();
    bool LayoutPage(CPrintPosition& pos, int nPage);
    void DrawFooter(const Frame& frame, int nPage);
    void DrawColumnSeparators(const Frame& frame);
    // Item printers answer false when the column has no room left.
    bool PrintItem(CTreeNode* pNode, CPrintPosition& pos, const RECT& column);
    bool PrintCaption(CTreeNode* pNode, CPrintPosition& pos, const RECT& column);
    void DrawCaptionIcons(CTreeNode* pNode, int* pX, int nTop, int nHeight, COLORREF crBack);
    bool PrintBody(CTreeNode* pNode, CPrintPosition& pos, const RECT& column);
    bool PrintParagraph(CEditorLayout& layout, int nParagraph, CPrintPosition& pos, const RECT& column);
    bool PrintTable(CEditorLayout& layout, int nTable, CPrintPosition& pos, const RECT& column);
    void ComputeRowHeights(CEditorLayout& layout, const CTableStructure& table, const CPrintPosition& pos,
                           const RECT& column, std::vector<int>& heights);
    void GetCellSpan(const CTableStructure& table, int nCol, int nRow, const RECT& column, LONG* pLeft,
                     LONG* pRight);
    int RemainingCellHeight(CEditorLayout& layout, const CTableStructure& table, int nCol, int nRow,
                            const PrintTableCellState& state, const RECT& inner);
    // Prints the cell's text from its resume point down to inner.bottom;
    // true when all of it is printed.
    bool PrintCellText(CEditorLayout& layout, const CTableStructure& table, int nCol, PrintTableCellState& state,
                       const RECT& inner, bool bAtColumnTop);
    void DrawCellFrame(const CTableStructure& table, int nCol, int nRow, const RECT& frame);
    void LayoutParagraph(CEditorLayout& layout, int nParagraph, const RECT& rect);
    // Draws lines nFirstLine..nLastLine-1 with the first line's top at origin,
    // clipped to [left, right) of the paragraph's layout.
    void DrawLines(CEditorLayout& layout, int nParagraph, int nFirstLine, int nLastLine, POINT origin, int nRight);
    bool LoadBody(CTreeNode* pNode, CEditorLayout& layout);
    CString FitText(const CString& strText, int nWidth);
    int TextWidth(LPCWSTR psz, int nCount);
    void SelectBoth(HFONT hFont);
    void Report(LPCWSTR pszKey);
    int MmX(double dMm) const;
    int MmY(double dMm) const;

    const DEVMODEW* m_pDevMode;
    const CPrintSettings* m_pSettings;
    CLanguage* m_pLanguage;
    CSkin* m_pSkin;
    std::function<void(LPCWSTR)> m_report;
    CTreeNodeArray m_items;
    int m_nMinDepth = 0;
    double m_dScale = 1.0;
    PrintPageMetrics m_metrics;
    int m_nMarginX = 0;
    int m_nMarginY = 0;
    int m_nGapX = 0;
    int m_nGapY = 0;
    int m_nLineX = 1;
    int m_nLineY = 1;
    int m_nTextHeight = 1;
    int m_nFooterHeight = 1;
    std::unique_ptr<Fonts> m_pFonts;
    std::unique_ptr<CFontCache> m_pFontCache;
    std::unique_ptr<CDC> m_pPrinterDC; // attached to m_hPrinterDC for measuring
    HDC m_hPrinterDC = nullptr;
    bool m_bOwnsDC = false;
    HDC m_hPageDC = nullptr; // the metafile being recorded
    bool m_bPreview = true;
    bool m_bDocStarted = false;
    bool m_bFailed = false;
    CString m_strDateLine;
    CString m_strDocumentName = DocumentName;
    PrintSpoolerCalls m_spooler;
    // The body being printed, fonts scaled to the printer.
    std::unique_ptr<CEditorLayout> m_pBody;
    CTreeNode* m_pBodyNode = nullptr;
    CPrintPageList m_pages;
};
