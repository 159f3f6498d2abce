/*
 * Declares a window that keeps its controls as value members, so each control lives exactly as
 * long as the window object. The choices themselves belong to a CPrintDlg held by reference, while
 * the language is held as a plain pointer. Commands and other messages reach the class through its
 * overrides of OnCommand and OnWndMsg. RangeButton and its neighbours hand out references to the
 * controls, valid only while the window exists.
 */
#pragma once

#include "Shared/controls/BaseWnd.h"
#include "Shared/controls/CheckBox.h"
#include "Shared/controls/SButton.h"
#include "Shared/controls/SDropButtonEx.h"
#include "Shared/controls/StaticLine.h"
#include "Shared/controls/StaticText.h"
#include "Shared/editor/win32/FxEdit.h"

class CLanguage;
class CPrintDlg;

// The print dialog's window: it edits the CPrintDlg's settings and calls it
// to print.
class CPrintDlgWnd : public CBaseWnd
{
public:
    // WM_COMMAND carries a control id in the low word of wParam, so an id must fit in 16 bits and
    // stay distinct from the others.
    static constexpr int kPreferencesId = 4000;
    static constexpr int kWholeTreeId = 4002;
    static constexpr int kSelectedItemsId = 4003;
    static constexpr int kSelectedTextId = 4004;
    static constexpr int kOnlyCaptionsId = 4005;
    static constexpr int kOnlyFilteredId = 4006;
    static constexpr int kOnlyVisibleId = 4007;
    static constexpr int kPageFootersId = 4008;
    static constexpr int kPrintCaptionsId = 4009;
    static constexpr int kPrintId = 4010;
    static constexpr int kPreviewId = 4011;

    CPrintDlgWnd(CPrintDlg& dialog, CLanguage* pLanguage);
    bool Open(CWnd* pParent);
    void CreateControls();
    void RecalcLayout(bool bRefreshMetrics) override;

    // Controls, for tests.
    CSDropButtonEx& PrinterChoice() { return m_printer; }
    CSDropButtonEx& ColumnsChoice() { return m_columns; }
    CFxEdit& ScaleField() { return m_scale; }
    // 0 gives m_whole and 2 gives m_text; any other number, 1 included, falls through to m_items,
    // so an out-of-range value still yields a control.
    CCheckBox& RangeButton(int nRange) { return nRange == 0 ? m_whole : (nRange == 2 ? m_text : m_items); }
    CCheckBox& OnlyCaptions() { return m_onlyCaptions; }
    CCheckBox& PrintCaptions() { return m_printCaptions; }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    void OnPrinterChosen();
    void OnCaptionOption(int nId);
    void OnPrint();
    void OnPreview();
    void UpdateOptions();
    void ReadScale();
    void ShowPrinterValues();
    void LayoutPrinterGrid(int x, int y, int nLabel, int nValue, int nButton, int g);
    void LayoutOptions(int x, int y, int nWidth, int g);
    // MoveWindow in left-to-right coordinates; mirrored in a right-to-left layout.
    void Place(CWnd& wnd, int x, int y, int cx, int cy);

    // A reference cannot be null or reseated, so the CPrintDlg must exist before the window and
    // outlive it.
    CPrintDlg& m_dialog;
    CLanguage* m_pLanguage;
    bool m_bLaidOut = false;
    CStaticText m_printerHeader;
    CStaticText m_nameLabel;
    CStaticText m_typeLabel;
    CStaticText m_placeLabel;
    CStaticText m_commentLabel;
    CSDropButtonEx m_printer;
    CSButton m_preferences;
    CStaticText m_typeValue;
    CStaticText m_placeValue;
    CStaticText m_commentValue;
    CStaticText m_optionsHeader;
    CSDropButtonEx m_columns;
    CCheckBox m_printCaptions;
    CCheckBox m_onlyCaptions;
    CCheckBox m_onlyFiltered;
    CCheckBox m_onlyVisible;
    CCheckBox m_pageFooters;
    CStaticLine m_separator;
    CCheckBox m_whole;
    CCheckBox m_items;
    CCheckBox m_text;
    CStaticText m_scaleLabel;
    CFxEdit m_scale;
    CStaticText m_percent;
    CSButton m_print;
    CSButton m_close;
    CSButton m_preview;
};
