/*
 * Shows the print choices and keeps the settings of the CPrintDlg behind it in step with the
 * controls. The caller runs Open, then CreateControls, then the modal loop; the controls are
 * filled from the settings once, and after that the data flows the other way. Clicks and list
 * choices arrive in OnCommand and OnWndMsg and end mostly in UpdateOptions, which copies the
 * controls into the settings, while the typed scale is read by ReadScale just before printing or
 * previewing. Layout is computed left to right in RecalcLayout and its helpers, and Place mirrors
 * it for right-to-left languages.
 */
#include "app/print/PrintDlgWnd.h"

#include "app/print/PrintDlg.h"
#include "Shared/controls/PrivateMessages.h"
#include "Shared/core/Language.h"
#include "Shared/core/MirroredLayout.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/outline/TreeNode.h"
#include "Shared/editor/dialogs/DialogText.h"
#include "Shared/themes/ScreenMetrics.h"
#include "Shared/themes/Skin.h"

#include <algorithm>
#include <cwchar>

namespace
{
const wchar_t kClassName[] = L"PrintDlg";
const int kTitleIcon = 8;

// Turns the translated text into a format string for one number. A text without the ^n mark is
// replaced by the English default, since it would have no place for the number.
CString ColumnsTemplate(CLanguage* pLanguage)
{
    CString strTemplate = DialogText(pLanguage, L"PRINTDLG_COLUMNS_LIST_TEMPLATE");
    if (strTemplate.Find(L"^n") < 0)
    {
        return L"Columns: %d";
    }
    // Percent signs are doubled before the mark is replaced; in the other order the new %d would
    // itself become %%d. A text "100% ^n" turns into "100%% %d", which gives "100% 2" for 2.
    strTemplate.Replace(L"%", L"%%");
    strTemplate.Replace(L"^n", L"%d");
    return strTemplate;
}
} // namespace

// m_scale is built from m_pLanguage, so the class has to declare m_pLanguage first: members are
// initialized in the order of declaration, not of this list.
CPrintDlgWnd::CPrintDlgWnd(CPrintDlg& dialog, CLanguage* pLanguage)
    : CBaseWnd(-1, false, false), m_dialog(dialog), m_pLanguage(pLanguage != nullptr ? pLanguage : GetLanguage()), m_printCaptions(CCheckBox::kCheck),
      m_onlyCaptions(CCheckBox::kCheck), m_onlyFiltered(CCheckBox::kCheck), m_onlyVisible(CCheckBox::kCheck),
      m_pageFooters(CCheckBox::kCheck), m_whole(CCheckBox::kRadio), m_items(CCheckBox::kRadio),
      m_text(CCheckBox::kRadio), m_scale(m_pLanguage)
{
}

bool CPrintDlgWnd::Open(CWnd* pParent)
{
    CWnd::RegisterClass(kClassName, CS_DBLCLKS, nullptr, nullptr, ::LoadCursorW(nullptr, IDC_ARROW));
    // The owner is the top-level window around the parent, so a child control can be passed as
    // parent as well.
    const HWND hOwner = pParent != nullptr ? ::GetAncestor(pParent->GetSafeHwnd(), GA_ROOT) : nullptr;
    const DWORD dwStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU;
    SetSettingsName(L"PrintDlg");
    // The size of 100 by 100 is provisional. The window is created without WS_VISIBLE, and
    // CreateControls gives it its real size and place.
    return CreateEx(0, kClassName, DialogText(m_pLanguage, L"PRINTDLG_CAPTION"), dwStyle, 0, 0, 100, 100, hOwner) !=
           FALSE;
}

// Needs the window from Open, as the controls become its children. The order at the end matters:
// the settings are brought in step first, then the window is sized, and then it can be centered by
// that size.
void CPrintDlgWnd::CreateControls()
{
    SetTitleIcon(kTitleIcon);
    const CPrintSettings& settings = m_dialog.GetSettings();
    m_printerHeader.Create(DialogText(m_pLanguage, L"PRINTDLG_PRINTER_LABEL"), this);
    m_printerHeader.SetStyle(false, true, CLR_INVALID);
    m_nameLabel.Create(DialogText(m_pLanguage, L"PRINTDLG_PRINTER_NAME"), this);
    m_typeLabel.Create(DialogText(m_pLanguage, L"PRINTDLG_PRINTER_TYPE"), this);
    m_placeLabel.Create(DialogText(m_pLanguage, L"PRINTDLG_PRINTER_WHERE"), this);
    m_commentLabel.Create(DialogText(m_pLanguage, L"PRINTDLG_PRINTER_COMMENT"), this);
    m_printer.Create(L"", this);
    const std::vector<PrinterEntry>& printers = m_dialog.GetPrinters();
    for (size_t i = 0; i < printers.size(); ++i)
    {
        // Choice ids are the printer's index plus one, so the first printer has id 1.
        // OnPrinterChosen takes the one off again.
        m_printer.AddChoice(printers[i].strName, static_cast<int>(i) + 1);
    }
    m_printer.SelectItemById(m_dialog.GetChosen() + 1);
    m_preferences.Create(DialogText(m_pLanguage, L"PRINTDLG_PRINTER_PREFERENCES_BTN"), 3, this, kPreferencesId, 1);
    m_typeValue.Create(L"", this);
    m_placeValue.Create(L"", this);
    m_commentValue.Create(L"", this);
    m_optionsHeader.Create(DialogText(m_pLanguage, L"PRINTDLG_PRINTER_STYLE_LABEL"), this);
    m_optionsHeader.SetStyle(false, true, CLR_INVALID);
    m_columns.Create(L"", this);
    const CString strColumns = ColumnsTemplate(m_pLanguage);
    for (int n = 1; n <= 6; ++n)
    {
        CString strItem;
        strItem.Format(strColumns, n);
        m_columns.AddChoice(strItem, n);
    }
    m_columns.SelectItemById(std::clamp(settings.nColumns, 1, 6));
    m_printCaptions.Create(DialogText(m_pLanguage, L"PRINTDLG_OPT_PRINT_SEL_TEXT_CAPTION"), this, kPrintCaptionsId, false);
    m_onlyCaptions.Create(DialogText(m_pLanguage, L"PRINTDLG_OPT_PRINT_ONLY_CAPTIONS"), this, kOnlyCaptionsId, false);
    m_onlyFiltered.Create(DialogText(m_pLanguage, L"PRINTDLG_OPT_PRINT_ONLY_FILTERED"), this, kOnlyFilteredId, false);
    m_onlyVisible.Create(DialogText(m_pLanguage, L"PRINTDLG_OPT_PRINT_ONLY_VISIBLE"), this, kOnlyVisibleId, false);
    m_pageFooters.Create(DialogText(m_pLanguage, L"PRINTDLG_OPT_PRINT_PAGE_FOOTERS"), this, kPageFootersId, false);
    m_separator.Create(this, 1);
    m_whole.Create(DialogText(m_pLanguage, L"PRINTDLG_OPT_WHOLE_TREE_RADIOBTN"), this, kWholeTreeId, false);
    m_items.Create(DialogText(m_pLanguage, L"PRINTDLG_OPT_SEL_ITEM_RADIOBTN"), this, kSelectedItemsId, false);
    m_text.Create(DialogText(m_pLanguage, L"PRINTDLG_OPT_SEL_TXT_RADIOBTN"), this, kSelectedTextId, false);
    CCheckBox::MakeGroup(3, &m_whole, &m_items, &m_text);
    // The range always starts at the selected items, whatever was printed last.
    m_items.SetCheck(true);
    const bool bHasText = settings.pSelectedText != nullptr && !settings.pSelectedText->IsEmpty();
    // The selected text can be picked as range only when the editor passed some.
    m_text.EnableWindow(bHasText);
    // The boxes must show the stored options before UpdateOptions runs below, because it copies
    // their state back over the same settings.
    m_printCaptions.SetCheck(settings.bPrintCaptions);
    m_onlyCaptions.SetCheck(settings.bOnlyCaptions);
    m_onlyFiltered.SetCheck(settings.bOnlyFiltered);
    m_onlyVisible.SetCheck(settings.bOnlyVisible);
    m_pageFooters.SetCheck(settings.bPageFooters);
    m_scaleLabel.Create(DialogText(m_pLanguage, L"PRINTDLG_OPT_SCALE_RATIO"), this);
    m_scale.Create(this, FxEditModeNumber, true, true, false);
    CString strScale;
    // The stored scale was loaded without a limit, so a value such as 500 is shown as 300.
    strScale.Format(L"%d", CPrintDlg::ClampScale(settings.nScale));
    m_scale.SetText(strScale, true);
    m_percent.Create(L"%", this);
    m_print.Create(DialogText(m_pLanguage, L"PRINTDLG_PRINT_BTN"), 3, this, kPrintId, 1);
    m_close.Create(DialogText(m_pLanguage, L"CLOSE_BUTTON"), -2, this, IDCANCEL, 1);
    m_preview.Create(DialogText(m_pLanguage, L"PRINTDLG_PREVIEW_BTN"), 4, this, kPreviewId, 1);
    SetDefaultButton(&m_print);
    ShowPrinterValues();
    UpdateOptions();
    RecalcLayout(false);
    // Until this is set UpdateOptions does not lay out again, which keeps its call above from
    // doing so before the first layout.
    m_bLaidOut = true;
    CenterOnParent();
    m_print.SetFocus();
}

// Top to bottom: the printer grid (three columns, five rows), the options
// (range column, vertical separator, option column) and the button row.
void CPrintDlgWnd::RecalcLayout(bool)
{
    CSkin* pSkin = GetSkin();
    // Without a skin the distances fall back to 6 and 8 at scale 1, so the arithmetic below still
    // works.
    const int s = pSkin != nullptr ? pSkin->GetScale() : 1;
    const int g = (pSkin != nullptr ? pSkin->GetDistBetweenControls() : 6) * s;
    const int m = (pSkin != nullptr ? pSkin->GetDistBetweenCtlAndBorder() : 8) * s;
    const int nRow = CSButton::GetHeight();
    const int nLabel = 90 * s;
    const int nValue = 200 * s;
    const int nButton = 120 * s;
    const int nWidth = nLabel + nValue + nButton + 2 * g;
    // Seven rows are the columns choice, the scale row and the five check boxes. LayoutOptions
    // uses the same count for the separator's height, so a new option has to change both.
    const int nOptionRows = 7;
    // With rows of 24, g = 6 and s = 1 this is 420: the printer grid takes 144, the options header
    // with its gaps 36, the option rows 210, and the last gap with the buttons 30. The width is
    // then 90 + 200 + 120 + 12 = 422, and the margin is added on both sides.
    const int nHeight = 5 * nRow + 4 * g + g + nRow + g + nOptionRows * (nRow + g) + g + nRow;
    FitToContent(SIZE{nWidth + 2 * m, nHeight + 2 * m}, true, true, true);
    // Before the buttons exist there is nothing to place, and the call ends with the window's size
    // set.
    if (m_print.GetSafeHwnd() == nullptr)
    {
        return;
    }
    // Read after FitToContent, since the client area depends on the new size.
    const RECT area = GetClientArea();
    const int x = area.left + m;
    int y = area.top + m;
    LayoutPrinterGrid(x, y, nLabel, nValue, nButton, g);
    y += 5 * nRow + 4 * g + 2 * g;
    Place(m_optionsHeader, x, y, nWidth, nRow);
    y += nRow + g;
    LayoutOptions(x, y, nWidth, g);
    // The buttons hang from the bottom edge and are placed from the right, so Close comes first in
    // the code and last on the screen. The wider gap of 3 * g sets it apart from Preview and
    // Print.
    const int yButtons = area.bottom - m - nRow;
    const int nPush = 90 * s;
    int xb = area.right - m - nPush;
    Place(m_close, xb, yButtons, nPush, nRow);
    xb -= nPush + 3 * g;
    Place(m_preview, xb, yButtons, nPush, nRow);
    xb -= nPush + g;
    Place(m_print, xb, yButtons, nPush, nRow);
}

// Row 0 the header; row 1 name label, printer choice, preferences button;
// rows 2 to 4 the labels with their values over the last two columns.
void CPrintDlgWnd::LayoutPrinterGrid(int x, int y, int nLabel, int nValue, int nButton, int g)
{
    const int nRow = CSButton::GetHeight();
    const int xValue = x + nLabel + g;
    const int xButton = xValue + nValue + g;
    Place(m_printerHeader, x, y, nLabel + nValue + nButton + 2 * g, nRow);
    y += nRow + g;
    Place(m_nameLabel, x, y, nLabel, nRow);
    Place(m_printer, xValue, y, nValue, nRow);
    Place(m_preferences, xButton, y, nButton, nRow);
    CStaticText* labels[] = {&m_typeLabel, &m_placeLabel, &m_commentLabel};
    CStaticText* values[] = {&m_typeValue, &m_placeValue, &m_commentValue};
    for (int i = 0; i < 3; ++i)
    {
        y += nRow + g;
        Place(*labels[i], x, y, nLabel, nRow);
        // The value spans the choice and button columns with the gap between them, so its right
        // edge meets that of the header above.
        Place(*values[i], xValue, y, nValue + g + nButton, nRow);
    }
}

// The range buttons on the left, the separator over the block's height, the
// columns choice, the scale row and the check boxes on the right.
void CPrintDlgWnd::LayoutOptions(int x, int y, int nWidth, int g)
{
    const int nRow = CSButton::GetHeight();
    const int nStep = nRow + g;
    // At least one pixel, so the separator cannot vanish from the sums below.
    const int nLine = std::max<int>(1, m_separator.GetSize().cx);
    // The range column gets two fifths of what the separator and its gaps leave. For a width of
    // 422, a line of 1 and g = 6 that is 409 * 2 / 5 = 163, and the options get the remaining 246.
    const int nRange = (nWidth - nLine - 2 * g) * 2 / 5;
    const int xOption = x + nRange + g + nLine + g;
    const int nOption = x + nWidth - xOption;
    int yRange = y;
    for (CCheckBox* pRadio : {&m_whole, &m_items, &m_text})
    {
        Place(*pRadio, x, yRange, nRange, nRow);
        yRange += nStep;
    }
    Place(m_separator, x + nRange + g, y, nLine, 7 * nStep - g);
    int yOption = y;
    Place(m_columns, xOption, yOption, nOption, nRow);
    yOption += nStep;
    const int nField = ScaleX(50);
    const int nPercent = CSButton::GetHeight();
    // The label takes what the field and the percent sign leave: 246 - 50 - 24 - 12 = 160 with the
    // numbers above. The lower limit of 1 keeps the width positive when the column is very narrow.
    const int nScaleLabel = std::max(1, nOption - nField - nPercent - 2 * g);
    Place(m_scaleLabel, xOption, yOption, nScaleLabel, nRow);
    Place(m_scale, xOption + nScaleLabel + g, yOption, nField, nRow);
    Place(m_percent, xOption + nScaleLabel + g + nField + g, yOption, nPercent, nRow);
    yOption += nStep;
    for (CCheckBox* pBox : {&m_printCaptions, &m_onlyCaptions, &m_onlyFiltered, &m_onlyVisible, &m_pageFooters})
    {
        Place(*pBox, xOption, yOption, nOption, nRow);
        yOption += nStep;
    }
}

void CPrintDlgWnd::Place(CWnd& wnd, int x, int y, int cx, int cy)
{
    if (IsMirroredLayout(false))
    {
        const RECT area = GetClientArea();
        // Reflects the rectangle within the client area. In an area from 0 to 438 a control at 8
        // with width 90 moves to 340, the same 8 away from the right edge. A control moved without
        // Place would stay on the wrong side.
        x = area.left + area.right - x - cx;
    }
    wnd.MoveWindow(x, y, cx, cy);
}

BOOL CPrintDlgWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int nId = LOWORD(wParam);
    // The test relies on the ids of the check boxes and radio buttons lying between kWholeTreeId
    // and kPrintCaptionsId, with no push button among them. A push button in that range would have
    // its click passed to the base class instead of the switch below.
    if (lParam != 0 && nId >= kWholeTreeId && nId <= kPrintCaptionsId)
    {
        // A check box's own click goes back to it (it checks itself), and it
        // then sends the command again without a window.
        return CBaseWnd::OnCommand(wParam, lParam);
    }
    switch (nId)
    {
    case kPreferencesId:
        m_dialog.OpenPrinterProperties(this);
        return TRUE;
    case kWholeTreeId:
    case kSelectedItemsId:
    case kSelectedTextId:
    case kOnlyFilteredId:
    case kOnlyVisibleId:
    case kPageFootersId:
        UpdateOptions();
        return TRUE;
    case kOnlyCaptionsId:
    case kPrintCaptionsId:
        OnCaptionOption(nId);
        return TRUE;
    case kPrintId:
        OnPrint();
        return TRUE;
    case kPreviewId:
        OnPreview();
        return TRUE;
    default:
        return CBaseWnd::OnCommand(wParam, lParam);
    }
}

BOOL CPrintDlgWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == UWM_CHOICE_CHANGED)
    {
        // wParam carries the list that changed. A new printer needs its driver asked, while a new
        // column count just goes into the settings.
        if (reinterpret_cast<CWnd*>(wParam) == &m_printer)
        {
            OnPrinterChosen();
        }
        else
        {
            UpdateOptions();
        }
        *pResult = 0;
        return TRUE;
    }
    return CBaseWnd::OnWndMsg(message, wParam, lParam, pResult);
}

void CPrintDlgWnd::OnPrinterChosen()
{
    // When the new printer yields no device mode the dialog closes as if cancelled, because there
    // is nothing left to print with.
    if (!m_dialog.SelectPrinter(m_printer.GetSelectedId() - 1))
    {
        EndWindow(IDCANCEL);
        return;
    }
    ShowPrinterValues();
}

void CPrintDlgWnd::ShowPrinterValues()
{
    const int nChosen = m_dialog.GetChosen();
    // No printer chosen leaves the three values blank, as they were created.
    if (nChosen < 0)
    {
        return;
    }
    const PrinterEntry& printer = m_dialog.GetPrinters()[static_cast<size_t>(nChosen)];
    m_typeValue.SetWindowText(printer.strDriver);
    m_placeValue.SetWindowText(printer.strPort);
    m_commentValue.SetWindowText(printer.strComment);
}

// Unchecking print captions unchecks only captions; checking only captions
// checks print captions.
void CPrintDlgWnd::OnCaptionOption(int nId)
{
    // The box has already changed its own state when the command arrives, so m_bChecked is the new
    // value here.
    if (nId == kPrintCaptionsId && !m_printCaptions.m_bChecked)
    {
        m_onlyCaptions.SetCheck(false);
    }
    if (nId == kOnlyCaptionsId && m_onlyCaptions.m_bChecked)
    {
        m_printCaptions.SetCheck(true);
    }
    UpdateOptions();
}

// Makes the settings match the controls and can be called at any time after the controls exist.
// The scale is left out, since the user may still be typing it.
void CPrintDlgWnd::UpdateOptions()
{
    CPrintSettings& settings = m_dialog.GetSettings();
    const bool bOneNote = settings.pItems != nullptr && settings.pItems->GetSize() == 1 &&
                          (*settings.pItems)[0] != nullptr && (*settings.pItems)[0]->IsNote();
    // The tree options make sense for the whole tree, or for selected items other than a single
    // note. One selected note hides them, one selected folder shows them, and selected text hides
    // them in any case.
    const bool bTreeOptions = (m_whole.m_bChecked || !bOneNote) && !m_text.m_bChecked;
    for (CCheckBox* pBox : {&m_onlyCaptions, &m_onlyFiltered, &m_onlyVisible})
    {
        // Hidden boxes keep their check, so it is back when the range changes again. Until then
        // the settings below treat them as off.
        pBox->ShowWindow(bTreeOptions ? SW_SHOW : SW_HIDE);
    }
    settings.nRange = m_whole.m_bChecked ? PrintRangeWholeTree
                                         : (m_text.m_bChecked ? PrintRangeSelectedText : PrintRangeSelectedItems);
    settings.bPrintCaptions = m_printCaptions.m_bChecked;
    // Holds the rule that only captions implies print captions in the settings too, not just in
    // the boxes.
    settings.bOnlyCaptions = settings.bPrintCaptions && m_onlyCaptions.m_bChecked && bTreeOptions;
    settings.bOnlyFiltered = m_onlyFiltered.m_bChecked && bTreeOptions;
    settings.bOnlyVisible = m_onlyVisible.m_bChecked && bTreeOptions;
    settings.bPageFooters = m_pageFooters.m_bChecked;
    settings.nColumns = std::clamp(m_columns.GetSelectedId(), 1, 6);
    if (m_bLaidOut)
    {
        RecalcLayout(false);
    }
}

// Number parsing stops at the first other character, so "150%" gives 150 and text without a
// leading number gives 0, which is raised to 30.
void CPrintDlgWnd::ReadScale()
{
    CString strText;
    m_scale.GetText(strText);
    const int nTyped = static_cast<int>(std::wcstol(strText, nullptr, 10));
    CPrintSettings& settings = m_dialog.GetSettings();
    // The field is rewritten when the number is new or out of range, so the user sees the scale
    // that is really used: 20 typed over 100 becomes 30 in both places. A number equal to the
    // setting and within range leaves the field alone.
    if (nTyped != settings.nScale || nTyped != CPrintDlg::ClampScale(nTyped))
    {
        settings.nScale = CPrintDlg::ClampScale(nTyped);
        CString strScale;
        strScale.Format(L"%d", settings.nScale);
        m_scale.SetText(strScale, true);
    }
}

void CPrintDlgWnd::OnPrint()
{
    // The controls are read once more before the job starts, and ReadScale adds the one value that
    // UpdateOptions does not take.
    UpdateOptions();
    ReadScale();
    // A failed print leaves the window open, so the user can pick another printer or try again.
    if (m_dialog.Print(this))
    {
        EndWindow(IDOK);
    }
}

void CPrintDlgWnd::OnPreview()
{
    UpdateOptions();
    ReadScale();
    m_dialog.Preview(this);
}
