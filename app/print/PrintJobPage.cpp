/*
 * Lays the job's items out into pages, each recorded as an enhanced metafile against the printer
 * DC. Paginate calls LayoutPage with one CPrintPosition, which carries the current item and its
 * resume point from page to page. LayoutPage builds the column rectangles and offers items to
 * PrintItem; a false result means the column is full, and the same item is offered again to the
 * next column or page. CreateFonts must run before layout because it also sets the text and footer
 * heights. Text is measured on the printer DC but drawn on the page DC, so both need the same font
 * selected.
 */
#include "PrintJob.h"

#include "Shared/core/Clock.h"
#include "Shared/core/FormatUtils.h"
#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/framework/CDC.h"
#include "Shared/images/DibImage.h"
#include "Shared/outline/TreeNode.h"
#include "Shared/themes/Skin.h"
#include "app/print/PrintJobFonts.h"

#include <algorithm>
#include <vector>

namespace
{
const COLORREF kRuleColor = RGB(0x1E, 0x1E, 0x1E);
const COLORREF kDefaultColor = 0xFEFFFF;
// Ends pagination even if an item keeps reporting that it is unfinished.
const int kMaxPages = 100000;

// Both 0xFEFFFF and 0xFFFEFF stand for "no colour" here and print as black.
COLORREF PrintColor(int cr)
{
    return cr == 0xFEFFFF || cr == 0xFFFEFF ? RGB(0, 0, 0) : static_cast<COLORREF>(cr);
}

void FillSolid(HDC hDC, const RECT& rect, COLORREF cr)
{
    // ETO_OPAQUE with no characters paints the rectangle in the background colour, so no brush has
    // to be created; the previous colour is put back for later text.
    const COLORREF crOld = SetBkColor(hDC, cr);
    ExtTextOutW(hDC, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
    SetBkColor(hDC, crOld);
}

CString PageTemplate(CLanguage* pLanguage)
{
    CString strTemplate = pLanguage != nullptr ? CString(pLanguage->GetString(L"PRINTDLG_PAGE_TEMPLATE")) : CString();
    // Without a language the template is empty and takes this path too, but then nothing is
    // logged.
    if (strTemplate.Find(L"^n") < 0)
    {
        if (pLanguage != nullptr)
        {
            LogPrintf(L"Error: PRINTDLG_PAGE_TEMPLATE string has incorrect format (no ^n field found)");
        }
        return L"Page %d.";
    }
    // The result serves as a Format string, so percent signs are doubled first: "5% ^n" becomes
    // "5%% %d". In the reverse order the inserted %d would be escaped as well.
    strTemplate.Replace(L"%", L"%%");
    strTemplate.Replace(L"^n", L"%d");
    return strTemplate;
}
} // namespace

struct CPrintJob::Frame
{
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;        // of the page text, above the footer
    int footerBottom = 0;  // bottom margin
    std::vector<RECT> columns;
};

void CPrintJob::CreateFonts()
{
    LOGFONTW base = {};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(base), &base);
    // Scales the GUI font from 96 dpi to the printer, then enlarges it by 1.3 and the job's scale.
    // A height of 12 at 600 dpi and scale 1.0 gives 75, then 97.5, cut to 97; the minus sign asks
    // GDI for character height rather than cell height.
    base.lfHeight = -static_cast<int>((std::abs(base.lfHeight) * m_metrics.nDpiY / 96) * 1.3 * m_dScale);
    // A height of 0 would make GDI choose a default size, so tiny scales stop at -1.
    base.lfHeight = std::min(-1L, base.lfHeight);
    base.lfWidth = 0;
    m_pFonts = std::make_unique<Fonts>();
    LOGFONTW font = base;
    m_pFonts->hNormal = CreateFontIndirectW(&font);
    font.lfStrikeOut = TRUE;
    m_pFonts->hNormalStruck = CreateFontIndirectW(&font);
    font = base;
    // If the base font is already bold, 900 keeps the bold variant heavier than the normal one.
    font.lfWeight = base.lfWeight >= 700 ? 900 : 700;
    m_pFonts->hBold = CreateFontIndirectW(&font);
    font.lfStrikeOut = TRUE;
    m_pFonts->hBoldStruck = CreateFontIndirectW(&font);
    font = base;
    font.lfHeight = std::min(-1L, static_cast<LONG>(0.75 * base.lfHeight));
    m_pFonts->hFooter = CreateFontIndirectW(&font);

    SIZE size = {0, 0};
    // The line heights come from the fonts as realized on the printer, and are at least 1 so that
    // later steps advance.
    const HGDIOBJ hOld = SelectObject(m_hPrinterDC, m_pFonts->hNormal);
    GetTextExtentPoint32W(m_hPrinterDC, L"T0A", 3, &size);
    m_nTextHeight = std::max(1L, size.cy);
    SelectObject(m_hPrinterDC, m_pFonts->hFooter);
    GetTextExtentPoint32W(m_hPrinterDC, L"T0A", 3, &size);
    m_nFooterHeight = std::max(1L, size.cy);
    SelectObject(m_hPrinterDC, hOld);
}

void CPrintJob::DeleteFonts()
{
    if (m_hPrinterDC != nullptr)
    {
        // A font must not be deleted while selected into a DC, so a stock font takes its place
        // before the set is released.
        SelectObject(m_hPrinterDC, GetStockObject(SYSTEM_FONT));
    }
    m_pFonts.reset();
}

void CPrintJob::SelectBoth(HFONT hFont)
{
    SelectObject(m_hPrinterDC, hFont);
    // The page DC exists only while LayoutPage is recording; at other times just the printer DC is
    // switched.
    if (m_hPageDC != nullptr)
    {
        SelectObject(m_hPageDC, hFont);
    }
}

int CPrintJob::TextWidth(LPCWSTR psz, int nCount)
{
    SIZE size = {0, 0};
    GetTextExtentPoint32W(m_hPrinterDC, psz, nCount, &size);
    return size.cx;
}

void CPrintJob::Paginate()
{
    const COleDateTime now = ClockNow();
    // Taken once, so every page footer shows the same time.
    m_strDateLine = FormatDate(now, false) + L", " + FormatTime(now, false);
    CPrintPosition pos;
    for (int nPage = 0; nPage < kMaxPages; ++nPage)
    {
        if (LayoutPage(pos, nPage))
        {
            break;
        }
    }
}

// True when every item is done (or no further page can be made).
bool CPrintJob::LayoutPage(CPrintPosition& pos, int nPage)
{
    // The metafile frame is given in hundredths of a millimetre: 4960 pixels at 600 dpi become
    // 20997, about 210 mm.
    const RECT bounds = {0, 0,
                         MulDiv(m_metrics.nWidth, 2540, m_metrics.nDpiX),
                         MulDiv(m_metrics.nHeight, 2540, m_metrics.nDpiY)};
    m_hPageDC = CreateEnhMetaFileW(m_hPrinterDC, nullptr, &bounds, nullptr);
    if (m_hPageDC == nullptr)
    {
        LogPrintf(L"Error: Failed to create metafile.");
        // True stops Paginate; the pages recorded so far stay in the list.
        return true;
    }
    SetMapMode(m_hPageDC, MM_TEXT);
    SetBkMode(m_hPageDC, TRANSPARENT);
    SetTextColor(m_hPageDC, RGB(0, 0, 0));
    SelectBoth(m_pFonts->hNormal);

    Frame frame;
    frame.left = m_nMarginX;
    frame.right = m_metrics.nWidth - m_nMarginX;
    frame.top = m_nMarginY;
    frame.footerBottom = m_metrics.nHeight - m_nMarginY;
    frame.bottom = frame.footerBottom;
    if (m_pSettings->bPageFooters)
    {
        DrawFooter(frame, nPage);
        // Body text ends two gaps above the footer text, which leaves room for the rule that
        // DrawFooter puts one gap above that text.
        frame.bottom = frame.footerBottom - m_nFooterHeight - 2 * m_nGapY;
    }
    const int n = std::clamp(m_pSettings->nColumns, 1, 6);
    // Neighbouring columns are two gaps apart, so n columns lose 2n - 2 gaps. Three columns in
    // 3000 pixels with a gap of 30 get (3000 - 120) / 3 = 960 each.
    const int nWidth = std::max(1, (frame.right - frame.left - (2 * n - 2) * m_nGapX) / n);
    for (int i = 0; i < n; ++i)
    {
        const int left = i == 0 ? frame.left : frame.columns.back().right + 2 * m_nGapX;
        frame.columns.push_back(RECT{left, frame.top, left + nWidth, frame.bottom});
    }
    // Must come before any item is printed, since it also narrows the columns that the items are
    // laid out in.
    DrawColumnSeparators(frame);

    bool bDone = true;
    int nColumn = 0;
    ++pos.nColumnSerial;
    pos.y = frame.columns[0].top;
    const bool bOnlyCaptions = m_pSettings->bOnlyCaptions;
    while (pos.nItem < m_items.GetSize())
    {
        if (!PrintItem(m_items[pos.nItem], pos, frame.columns[static_cast<size_t>(nColumn)]))
        {
            // The item did not finish. It is retried in the next column from the state kept in
            // pos, or on the next page when this was the last column.
            if (++nColumn >= n)
            {
                bDone = false;
                break;
            }
            ++pos.nColumnSerial;
            pos.y = frame.columns[static_cast<size_t>(nColumn)].top;
            continue;
        }
        // Cleared only when the item is complete, so a note continued in another column does not
        // repeat its caption.
        pos.bCaptionPrinted = false;
        if (!bOnlyCaptions)
        {
            pos.y += m_nGapY;
        }
        ++pos.nItem;
    }
    SelectObject(m_hPageDC, GetStockObject(SYSTEM_FONT));
    SelectObject(m_hPrinterDC, GetStockObject(SYSTEM_FONT));
    const HENHMETAFILE hPage = CloseEnhMetaFile(m_hPageDC);
    // CloseEnhMetaFile ends the DC's life, and SelectBoth relies on null to skip it.
    m_hPageDC = nullptr;
    if (hPage == nullptr)
    {
        LogPrintf(L"Error: Failed to create metafile.");
        return true;
    }
    m_pages.Add(hPage);
    return bDone;
}

void CPrintJob::DrawFooter(const Frame& frame, int nPage)
{
    SelectBoth(m_pFonts->hFooter);
    CString strPage;
    strPage.Format(PageTemplate(m_pLanguage), nPage + 1);
    const int nTop = frame.footerBottom - m_nFooterHeight;
    // Right alignment needs the width in the footer font, which is why that font is selected
    // before measuring.
    const int nPageWidth = TextWidth(strPage, strPage.GetLength());
    TextOutW(m_hPageDC, frame.right - nPageWidth, nTop, strPage, strPage.GetLength());
    TextOutW(m_hPageDC, frame.left, nTop, m_strDateLine, m_strDateLine.GetLength());
    const int nRuleTop = nTop - m_nGapY - m_nLineY;
    FillSolid(m_hPageDC, RECT{frame.left, nRuleTop, frame.right, nRuleTop + m_nLineY}, kRuleColor);
    SelectBoth(m_pFonts->hNormal);
}

// Every column but the last: a rule at its right edge, and its text area
// then ends two line units left of it.
void CPrintJob::DrawColumnSeparators(const Frame& frame)
{
    // The caller prints into these same rectangles and needs the narrowed edges. Its Frame is a
    // non-const local, so writing through the cast is well defined.
    auto& columns = const_cast<std::vector<RECT>&>(frame.columns);
    for (size_t i = 0; i + 1 < columns.size(); ++i)
    {
        RECT& column = columns[i];
        FillSolid(m_hPageDC, RECT{column.right - m_nLineX, column.top, column.right, column.bottom}, kRuleColor);
        column.right -= 2 * m_nLineX;
    }
}

// True means the item needs no more room. That includes nodes that are neither folder nor note,
// which draw nothing. A folder consists of its caption alone, printed whatever the caption
// settings say.
bool CPrintJob::PrintItem(CTreeNode* pNode, CPrintPosition& pos, const RECT& column)
{
    if (pNode->IsFolder())
    {
        return pos.bCaptionPrinted || PrintCaption(pNode, pos, column);
    }
    if (!pNode->IsNote())
    {
        return true;
    }
    const bool bCaption = m_pSettings->bPrintCaptions || m_pSettings->bOnlyCaptions;
    if (bCaption && !pos.bCaptionPrinted && !PrintCaption(pNode, pos, column))
    {
        return false;
    }
    return m_pSettings->bOnlyCaptions || PrintBody(pNode, pos, column);
}

bool CPrintJob::PrintCaption(CTreeNode* pNode, CPrintPosition& pos, const RECT& column)
{
    const int nHeight = static_cast<int>(m_nTextHeight * 1.3);
    // A caption that does not fit moves on whole, except at the top of a column, where it is
    // placed anyway; otherwise a very low column would reject it forever.
    if (pos.y + nHeight > column.bottom && pos.y != column.top)
    {
        return false;
    }
    // Converts the text height to horizontal pixels so icons look square when the two resolutions
    // differ: 100 rows at 1200 x 600 dpi give a width of 200.
    const int nIconWidth = MulDiv(m_nTextHeight, m_metrics.nDpiX, m_metrics.nDpiY);
    int x = column.left + nIconWidth * std::max(0, pNode->GetDepth() - m_nMinDepth);
    int crText = kDefaultColor;
    int crBack = kDefaultColor;
    bool bBold = false;
    bool bStruck = false;
    pNode->GetDisplayAttributes(&crText, &crBack, &bBold, &bStruck);
    const bool bFilled = crBack != static_cast<int>(kDefaultColor);
    if (bFilled && x < column.right)
    {
        FillSolid(m_hPageDC, RECT{x, pos.y, column.right, pos.y + nHeight}, static_cast<COLORREF>(crBack));
    }
    SelectBoth(m_pFonts->Pick(bBold, bStruck));
    const int nSpace = TextWidth(L" ", 1);
    x += nSpace;
    DrawCaptionIcons(pNode, &x, pos.y, nHeight, bFilled ? static_cast<COLORREF>(crBack) : RGB(255, 255, 255));
    x += nSpace;
    CString strCaption = pNode->GetTitle(true);
    strCaption.Replace(L"\t", L"    ");
    // Deep indents or many icons can leave no room, even a negative width; FitText then returns an
    // empty string.
    const CString strFitted = FitText(strCaption, column.right - x);
    SetTextColor(m_hPageDC, PrintColor(crText));
    TextOutW(m_hPageDC, x, pos.y + (nHeight - m_nTextHeight) / 2, strFitted, strFitted.GetLength());
    SetTextColor(m_hPageDC, RGB(0, 0, 0));
    SelectBoth(m_pFonts->hNormal);
    pos.y += nHeight;
    pos.bCaptionPrinted = true;
    return true;
}

// Icons are drawn into a bitmap of their own first: a metafile DC has no
// pixels to blend with.
void CPrintJob::DrawCaptionIcons(CTreeNode* pNode, int* pX, int nTop, int nHeight, COLORREF crBack)
{
    const int nIconWidth = std::max(1, MulDiv(m_nTextHeight, m_metrics.nDpiX, m_metrics.nDpiY));
    const int nCount = std::max(0, pNode->GetIconCount());
    const int y = nTop + (nHeight - m_nTextHeight) / 2;
    // The position advances even when no icon can be drawn, so the title starts at the same place.
    if (m_pSkin == nullptr || nCount == 0)
    {
        *pX += nIconWidth * nCount;
        return;
    }
    HDC hMemDC = CreateCompatibleDC(nullptr);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = nIconWidth;
    info.bmiHeader.biHeight = m_nTextHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* pBits = nullptr;
    HBITMAP hBitmap = hMemDC != nullptr ? CreateDIBSection(hMemDC, &info, DIB_RGB_COLORS, &pBits, nullptr, 0) : nullptr;
    if (hBitmap != nullptr)
    {
        const HGDIOBJ hOld = SelectObject(hMemDC, hBitmap);
        CDC dc;
        dc.Attach(hMemDC);
        DibBlendParams blend;
        blend.m_pBackground = &crBack;
        const RECT icon = {0, 0, nIconWidth - 1, m_nTextHeight - 1};
        for (int i = 0; i < nCount; ++i)
        {
            // One bitmap serves all icons, so the background is repainted to remove the previous
            // one.
            FillSolid(hMemDC, RECT{0, 0, nIconWidth, m_nTextHeight}, crBack);
            m_pSkin->DrawTreeIconInRect(&dc, icon, pNode->GetIcon(i), &blend);
            // Completes batched GDI drawing before the bitmap is copied. The metafile record holds
            // its own copy of the pixels, which lets the bitmap be reused.
            GdiFlush();
            BitBlt(m_hPageDC, *pX, y, nIconWidth, m_nTextHeight, hMemDC, 0, 0, SRCCOPY);
            *pX += nIconWidth;
        }
        // The wrapper only borrows the memory DC, which is deleted by handle below.
        dc.Detach();
        SelectObject(hMemDC, hOld);
        DeleteObject(hBitmap);
    }
    else
    {
        *pX += nIconWidth * nCount;
    }
    if (hMemDC != nullptr)
    {
        DeleteDC(hMemDC);
    }
}

// The text before the first line break, cut with "..." to the width.
CString CPrintJob::FitText(const CString& strText, int nWidth)
{
    CString strLine = strText;
    const int nBreak = strLine.FindOneOf(L"\r\n");
    if (nBreak >= 0)
    {
        strLine = strLine.Left(nBreak);
    }
    if (TextWidth(strLine, strLine.GetLength()) <= nWidth)
    {
        return strLine;
    }
    const int nDots = TextWidth(L"...", 3);
    int nUsed = 0;
    int nCount = 0;
    while (nCount < strLine.GetLength())
    {
        const int w = TextWidth(static_cast<LPCWSTR>(strLine) + nCount, 1);
        // Room for the dots is reserved at each step. With width 100, dots 15 and characters of
        // 20, four fit (80 + 15) and the fifth does not (100 + 15). If the dots alone are too
        // wide, the result is empty.
        if (nUsed + w + nDots > nWidth)
        {
            break;
        }
        nUsed += w;
        ++nCount;
    }
    return nUsed + nDots <= nWidth ? strLine.Left(nCount) + L"..." : strLine.Left(nCount);
}
