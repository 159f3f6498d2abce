/*
 * Lists the clipboard formats that are present and records the one the user picks; the pasting
 * itself is left to the caller. The constructor does all the setup: it creates the window, takes a
 * snapshot of the formats, then builds, fills and arranges the controls. Rows follow the order of
 * m_formats, and each row carries its format number. The Paste button and row activation share
 * OnOK, which stores that number in m_nChosenFormat and ends the dialog with IDOK.
 */
#include "Shared/editor/dialogs/PasteSpecialDlg.h"

#include "Shared/controls/ListRow.h"
#include "Shared/controls/PrivateMessages.h"
#include "Shared/controls/SButton.h"
#include "Shared/controls/SimpleTextList.h"
#include "Shared/controls/StaticText.h"
#include "Shared/controls/UILayout.h"
#include "Shared/core/Language.h"
#include "Shared/core/RecordId.h"
#include "Shared/document/ClipboardFormats.h"
#include "Shared/editor/dialogs/DialogText.h"
#include "Shared/themes/ScreenMetrics.h"

namespace
{
const wchar_t kClassName[] = L"PasteSpecialDlg";
const int kMinListSize = 250; // at 96 DPI
} // namespace

IMPLEMENT_DYNAMIC(CPasteSpecialDlg, CBaseWnd)

BEGIN_MESSAGE_MAP(CPasteSpecialDlg, CBaseWnd)
    ON_MESSAGE(UWM_ITEM_ACTIVATED, OnItemActivated)
END_MESSAGE_MAP()

CPasteSpecialDlg::CPasteSpecialDlg(CWnd* pParent, bool bTreeFormats, bool bEditorFormats, CLanguage* pLanguage)
    : CBaseWnd(-1, true, false), m_pLanguage(pLanguage != nullptr ? pLanguage : GetLanguage())
{
    SetSettingsName(kClassName);
    CWnd::RegisterClass(kClassName, CS_DBLCLKS, nullptr, nullptr, ::LoadCursorW(nullptr, IDC_ARROW));
    const HWND hOwner = pParent != nullptr ? ::GetAncestor(pParent->GetSafeHwnd(), GA_ROOT) : nullptr;
    const DWORD dwStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    // WS_EX_APPWINDOW gives the dialog its own taskbar button even though it has an owner. The
    // size is provisional until the first RecalcLayout.
    if (!CreateEx(WS_EX_APPWINDOW, kClassName, DialogText(m_pLanguage, L"PASTE_SPEC_DLG_CAPTION"), dwStyle, 0, 0, 100,
                  100, hOwner))
    {
        // After a failed creation the control pointers stay null and the format list stays empty;
        // RecalcLayout and OnOK both check for this.
        return;
    }
    if (HICON hIcon = ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(128)))
    {
        SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(hIcon));
    }
    // Taken once: later clipboard changes do not alter the list. It has to precede FillFormatList,
    // which reads it.
    m_formats = GetAvailableFormats(bTreeFormats, bEditorFormats);
    CreateControls();
    FillFormatList();
    RecalcLayout(true);
    CenterOnParent();
    m_pList->SetFocus();
}

CPasteSpecialDlg::~CPasteSpecialDlg()
{
    // The window lives as long as the object unless it was destroyed earlier, so it is taken down
    // here while the derived members still exist.
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd))
    {
        DestroyWindow();
    }
}

// The order of insertion is the order of the rows, and the first entry becomes the preselected
// one. Tree and note formats precede editor formats when both groups are requested. The result is
// empty if nothing matches.
std::vector<UINT> CPasteSpecialDlg::GetAvailableFormats(bool bTreeFormats, bool bEditorFormats)
{
    std::vector<UINT> formats;
    if (bTreeFormats)
    {
        if (IsTreeDataOnClipboard(false))
        {
            formats.push_back(GetTreeDataClipboardFormat(false));
        }
        if (IsTreeDataOnClipboard(true))
        {
            formats.push_back(GetTreeDataClipboardFormat(true));
        }
        if (IsNoteDataOnClipboard())
        {
            formats.push_back(GetNoteDataClipboardFormat());
        }
    }
    if (bEditorFormats)
    {
        // Listed by preference, not by clipboard order. With HTML and Unicode text present, the
        // result is HTML, then CF_UNICODETEXT, so HTML is preselected.
        const UINT candidates[] = {GetHtmlClipboardFormat(), GetRtfClipboardFormat(), GetRichTextClipboardFormat(),
                                   CF_UNICODETEXT,           GetFileNameClipboardFormat(), CF_DIB};
        for (UINT nFormat : candidates)
        {
            // Zero is no valid format number, so such a candidate is skipped without asking the
            // clipboard.
            if (nFormat != 0 && ::IsClipboardFormatAvailable(nFormat))
            {
                formats.push_back(nFormat);
            }
        }
    }
    return formats;
}

void CPasteSpecialDlg::CreateControls()
{
    COwnedControls& owned = GetOwnedControls();
    // One text serves both as the label above the list and as the title of its single column.
    const CString strLabel = DialogText(m_pLanguage, L"PASTE_SPEC_DLG_LIST_LABEL");
    m_pLabel = new CStaticText();
    owned.Add(m_pLabel);
    m_pLabel->Create(strLabel, this);
    m_pList = new CSimpleTextList();
    owned.Add(m_pList);
    m_pList->Create(this, true);
    m_pList->SetColumnCount(1, false);
    m_pList->SetColumnTitle(0, strLabel);
    m_pList->SetColumnWidth(0, true, 100);
    m_pPaste = new CSButton();
    owned.Add(m_pPaste);
    m_pPaste->Create(DialogText(m_pLanguage, L"MENU_EDIT_PASTE"), -2, this, IDOK, 1);
    SetDefaultButton(m_pPaste);
    m_pCancel = new CSButton();
    owned.Add(m_pCancel);
    m_pCancel->Create(DialogText(m_pLanguage, L"CANCEL_BUTTON"), -2, this, IDCANCEL, 1);

    // The same scaled value is the minimum for both width and height, so the list area starts from
    // a square.
    const double dMin = ScaleX(kMinListSize);
    m_pLeft = new CUILayout();
    owned.Add(m_pLeft);
    m_pLeft->AddCell(CLayoutCell(m_pLabel, LayoutAlignTop, false, LayoutSizeNatural, LayoutSizeNatural));
    m_pLeft->AddCell(CLayoutCell(m_pList, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeFill, dMin, dMin));
    m_pRight = new CUILayout();
    owned.Add(m_pRight);
    m_pRight->AddCell(CLayoutCell(m_pPaste, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeNatural));
    m_pRight->AddCell(CLayoutCell(m_pCancel, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeNatural));
    CUILayout* pRoot = GetRootLayout();
    pRoot->AddCell(CLayoutCell(m_pRight, LayoutAlignRight, true, LayoutSizeNatural, LayoutSizeFill));
    pRoot->AddCell(CLayoutCell(m_pLeft, LayoutAlignLeft, true, LayoutSizeFill, LayoutSizeFill));
}

void CPasteSpecialDlg::FillFormatList()
{
    for (UINT nFormat : m_formats)
    {
        // The format number is stored twice, as the record id and as the row data; OnOK reads it
        // back from the row data.
        CListRow* pRow = new CListRow(1, CRecordId(nFormat), nFormat);
        pRow->SetColumnText(0, GetClipboardFormatDisplayName(nFormat));
        m_pList->AddRow(pRow, false);
    }
    if (!m_formats.empty())
    {
        m_pList->SetCurRow(0);
    }
    // With no formats there is no row to select, so Paste is disabled and only Cancel remains
    // useful.
    m_pPaste->EnableWindow(m_formats.empty() ? FALSE : TRUE);
}

// Does nothing until CreateControls has made the left column, as the window can exist before its
// layout does.
void CPasteSpecialDlg::RecalcLayout(bool bRefreshMetrics)
{
    CUILayout* pRoot = GetRootLayout();
    if (pRoot == nullptr || m_pLeft == nullptr)
    {
        return;
    }
    const int s = DialogSpacing(GetSkin());
    if (bRefreshMetrics)
    {
        pRoot->SetSpacing(s, DialogMargin(GetSkin()), false);
        m_pLeft->SetSpacing(s, 0, false);
        m_pRight->SetSpacing(s, 0, false);
    }
    const SIZE size = pRoot->Measure(SIZE{0, 0});
    if (!m_bBuilt)
    {
        // Set ahead of the fit so that a nested call from the resize only arranges; the window is
        // fitted to its content just once.
        m_bBuilt = true;
        FitToContent(size, true, true, true);
    }
    pRoot->Arrange(GetClientArea());
}

void CPasteSpecialDlg::OnOK()
{
    // A disabled Paste button does not cover row activation, which calls this directly, so the
    // selection is checked again. Without a valid row the dialog stays open and m_nChosenFormat is
    // unchanged.
    const int nRow = m_pList != nullptr ? m_pList->GetCurRow() : -1;
    if (nRow < 0 || nRow >= static_cast<int>(m_formats.size()))
    {
        return;
    }
    // Narrowing to 16 bits loses nothing: standard formats are small numbers, such as 13 for
    // CF_UNICODETEXT, and registered ones lie between 0xC000 and 0xFFFF.
    m_nChosenFormat = static_cast<UINT16>(m_pList->GetRow(nRow)->m_nData);
    EndWindow(IDOK);
}

LRESULT CPasteSpecialDlg::OnItemActivated(WPARAM, LPARAM)
{
    OnOK();
    return 0;
}
