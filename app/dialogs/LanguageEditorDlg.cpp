/*
 * Builds the window of a translation editor: a module name field, a list of strings, a translation
 * field and a row of buttons. The constructor does the whole set-up: it creates the window, then
 * the controls, then the layout that takes their pointers, and only then sizes and centres the
 * window. RecalcLayout can run again later, with or without fresh skin metrics, and m_bLaidOut
 * tells it whether the first sizing is over.
 */
#include "app/dialogs/LanguageEditorDlg.h"

#include "Shared/controls/SButton.h"
#include "Shared/controls/StaticText.h"
#include "Shared/controls/UILayout.h"
#include "Shared/core/Language.h"
#include "Shared/editor/dialogs/DialogText.h"
#include "Shared/editor/win32/FxEdit.h"
#include "Shared/themes/ScreenMetrics.h"
#include "Shared/themes/Skin.h"
#include "app/dialogs/DialogControls.h"
#include "app/dialogs/DialogWindow.h"
#include "app/dialogs/LanguageStringList.h"

namespace
{
const wchar_t kClassName[] = L"LanguageEditorDlg";
const int kTitleIcon = 5;
const int kSaveImage = 7;
const int kMinListWidth = 250;  // at 96 DPI
const int kMinListHeight = 150; // at 96 DPI

// Full-width cell at its natural height, stacked from the top; the labels and text fields use it,
// so they take no spare height from the string list.
CLayoutCell RowCell(CObject* pControl, bool bTabStop)
{
    return CLayoutCell(pControl, LayoutAlignTop, bTabStop, LayoutSizeFill, LayoutSizeNatural);
}

CLayoutCell ButtonCell(CObject* pControl, int nAlign)
{
    return CLayoutCell(pControl, nAlign, true, LayoutSizeNatural, LayoutSizeNatural);
}
} // namespace

IMPLEMENT_DYNAMIC(CLanguageEditorDlg, CBaseWnd)

BEGIN_MESSAGE_MAP(CLanguageEditorDlg, CBaseWnd)
    ON_COMMAND(CLanguageEditorDlg::kSaveButtonId, OnSaveCommand)
    ON_COMMAND(CLanguageEditorDlg::kUploadButtonId, OnUploadCommand)
END_MESSAGE_MAP()

CLanguageEditorDlg::CLanguageEditorDlg(CWnd* pParent, CLanguage* pLanguage)
    : CBaseWnd(kTitleIcon, true, true), m_pLanguage(pLanguage != nullptr ? pLanguage : GetLanguage())
{
    SetSettingsName(kClassName);
    // A constructor cannot return a failure, so the sign of one is that the control pointers keep
    // their null defaults. The steps below need the window and must not run without it.
    if (!CreateDialogWindow(this, kClassName, DialogText(m_pLanguage, L"LANGEDITDLG_CAPTION"), 0,
                            DialogOwnerOf(pParent)))
    {
        return;
    }
    CreateControls();
    BuildLayout();
    RecalcLayout(true);
    // Set only after the first RecalcLayout; if it were true earlier, that call would already
    // count as a later one.
    m_bLaidOut = true;
    CenterOnParent();
    m_pModuleName->SetFocus();
}

// Ends a window that still exists while the object is still a CLanguageEditorDlg; in the base
// destructor this class's overrides would no longer be reached.
CLanguageEditorDlg::~CLanguageEditorDlg()
{
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd))
    {
        DestroyWindow();
    }
}

void CLanguageEditorDlg::CreateControls()
{
    COwnedControls& owned = GetOwnedControls();
    m_pModuleLabel = AddDialogLabel(this, m_pLanguage, L"LANGEDITDLG_MODULE_NAME");
    m_pModuleName = AddDialogField(this, m_pLanguage, false, false);
    m_pStringsLabel = AddDialogLabel(this, m_pLanguage, L"LANGEDITDLG_STRINGS_LABEL");
    m_pStrings = new CLanguageStringList();
    // Goes into the owned controls before its window is made. The member pointer is for access
    // only, and the destructor here deletes no control.
    owned.Add(m_pStrings);
    m_pStrings->CreateList(this);
    m_pTranslationLabel = AddDialogLabel(this, m_pLanguage, L"LANGEDITDLG_STRING_TRANS_LABEL");
    m_pTranslation = AddDialogField(this, m_pLanguage, false, false);
    m_pSave = AddDialogButton(this, m_pLanguage, L"LANGEDITDLG_SAVE_BTN", kSaveImage, kSaveButtonId);
    m_pUpload = AddDialogButton(this, m_pLanguage, L"LANGEDITDLG_UPLOAD_BTN", -2, kUploadButtonId);
    m_pCancel = AddDialogButton(this, m_pLanguage, L"CANCEL_BUTTON", -2, IDCANCEL);
}

void CLanguageEditorDlg::BuildLayout()
{
    COwnedControls& owned = GetOwnedControls();
    m_pColumn = new CUILayout();
    owned.Add(m_pColumn);
    m_pColumn->AddCell(RowCell(m_pModuleLabel, false));
    m_pColumn->AddCell(RowCell(m_pModuleName, true));
    m_pColumn->AddSpacer(LayoutAlignTop);
    m_pColumn->AddCell(RowCell(m_pStringsLabel, false));
    // The only cell of the column that fills in both directions, so extra window height goes to
    // the list. The minimum size is scaled: 250 by 150 becomes 375 by 225 at 144 DPI.
    m_pColumn->AddCell(CLayoutCell(m_pStrings, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeFill, ScaleX(kMinListWidth),
                                   ScaleY(kMinListHeight)));
    m_pColumn->AddCell(RowCell(m_pTranslationLabel, false));
    m_pColumn->AddCell(RowCell(m_pTranslation, true));

    m_pButtonRow = new CUILayout();
    owned.Add(m_pButtonRow);
    m_pButtonRow->AddCell(ButtonCell(m_pSave, LayoutAlignLeft));
    m_pButtonRow->AddCell(ButtonCell(m_pCancel, LayoutAlignRight));
    m_pButtonRow->AddCell(ButtonCell(m_pUpload, LayoutAlignRight));

    CUILayout* pRoot = GetRootLayout();
    // The button row keeps its natural height at the bottom edge, and the column fills the rest.
    pRoot->AddCell(CLayoutCell(m_pButtonRow, LayoutAlignBottom, true, LayoutSizeFill, LayoutSizeNatural));
    pRoot->AddCell(CLayoutCell(m_pColumn, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeFill));
}

void CLanguageEditorDlg::RecalcLayout(bool bRefreshMetrics)
{
    CUILayout* pRoot = GetRootLayout();
    // Covers a call before BuildLayout has run or after the window could not be created; the
    // column and the button row used below are still null then.
    if (pRoot == nullptr || m_pColumn == nullptr || m_hWnd == nullptr)
    {
        return;
    }
    if (bRefreshMetrics)
    {
        CSkin* pSkin = GetSkin();
        const int s = DialogSpacing(pSkin);
        pRoot->SetSpacing(s, DialogMargin(pSkin), false);
        m_pColumn->SetSpacing(s, 0, false);
        m_pButtonRow->SetSpacing(s, 0, false);
    }
    // The first layout sizes the window to its content; later ones only grow it.
    FitDialogToRootLayout(this, !m_bLaidOut);
}

void CLanguageEditorDlg::OnOK()
{
}

void CLanguageEditorDlg::OnSaveCommand()
{
}

void CLanguageEditorDlg::OnUploadCommand()
{
}
