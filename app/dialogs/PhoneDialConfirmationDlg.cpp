/*
 * Asks the user to confirm or edit a phone number and to choose how to dial it. Execute reads the
 * stored provider, opens a CPhoneDialWnd, fills it and runs it modally. On OK the window copies
 * its controls into plain members, and Execute takes them from there and stores the provider as
 * the new default. On cancel the caller's object and the preference keep their values. No dialling
 * happens here; the caller acts on the returned code.
 */
#include "app/dialogs/PhoneDialConfirmationDlg.h"

#include "Shared/appbase/AppBase.h"
#include "Shared/controls/BaseWnd.h"
#include "Shared/controls/SButton.h"
#include "Shared/controls/SDropButtonEx.h"
#include "Shared/controls/StaticText.h"
#include "Shared/core/Language.h"
#include "Shared/core/PrefsBase.h"
#include "Shared/editor/dialogs/DialogText.h"
#include "Shared/editor/win32/FxEdit.h"
#include "Shared/themes/ScreenMetrics.h"
#include "Shared/themes/Skin.h"

#include <algorithm>
#include <memory>

namespace
{
const wchar_t kClassName[] = L"QmPhoneDialConfirmationDlg";
// Menu ids are the provider number plus 1: provider 0 is choice 1 and provider 1 is choice 2.
// CreateControls adds the 1 and OnOK takes it off again.
const int kChoiceLink = 1;
const int kChoiceTapi = 2;
const int kTitleIcon = 5;
const int kMinFieldWidth = 150;

// The dialog window: number row, note, provider choice on the left; Dial
// and Cancel at the top right.
class CPhoneDialWnd : public CBaseWnd
{
public:
    // m_number gets the parameter and not m_pLanguage, because members are initialised in the
    // order of declaration and m_pLanguage comes last.
    explicit CPhoneDialWnd(CLanguage* pLanguage)
        : CBaseWnd(-1, false, false), m_number(pLanguage), m_pLanguage(pLanguage)
    {
    }

    // Makes the bare window and must succeed before CreateControls, whose controls need it as
    // their parent.
    bool Open(CWnd* pParent)
    {
        CWnd::RegisterClass(kClassName, CS_DBLCLKS, nullptr, nullptr, ::LoadCursorW(nullptr, IDC_ARROW));
        // A popup is owned by a top-level window, so the root of pParent is used even when pParent
        // is a child control.
        const HWND hOwner = pParent != nullptr ? ::GetAncestor(pParent->GetSafeHwnd(), GA_ROOT) : nullptr;
        const DWORD dwStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU;
        SetSettingsName(L"PhoneDialConfirmation Dlg");
        // The size of 100 by 100 is only a start; RecalcLayout sets the real one.
        return CreateEx(0, kClassName, DialogText(m_pLanguage, L"PHONE_DIAL_CONFIRM_DLG_CAPTION"), dwStyle, 0, 0, 100, 100,
                        hOwner) != FALSE;
    }

    void CreateControls(const CString& strNumber, int nProvider)
    {
        SetTitleIcon(kTitleIcon);
        m_dialLabel.Create(DialogText(m_pLanguage, L"PHONE_DIAL_CONFIRM_DLG_DIAL_LABEL"), this);
        m_number.Create(this, FxEditModeSingleLine, true, true, false);
        m_number.SetText(strNumber, true);
        m_note.Create(DialogText(m_pLanguage, L"PHONE_DIAL_CONFIRM_DLG_NOTE_LABEL"), this);
        m_usingLabel.Create(DialogText(m_pLanguage, L"PHONE_DIAL_CONFIRM_DLG_DIAL_USING_LABEL"), this);
        m_provider.Create(L"", this);
        m_provider.AddChoice(DialogText(m_pLanguage, L"PHONE_DIAL_CONFIRM_DLG_PROVIDER_SKYPE"), kChoiceLink);
        m_provider.AddChoice(DialogText(m_pLanguage, L"PHONE_DIAL_CONFIRM_DLG_PROVIDER_TAPI"), kChoiceTapi);
        // Expects 0 or 1, which Execute ensures.
        m_provider.SelectItemById(nProvider + 1);
        m_dial.Create(DialogText(m_pLanguage, L"PHONE_DIAL_CONFIRM_DLG_DIAL_BTN"), -2, this, IDOK, 1);
        m_cancel.Create(DialogText(m_pLanguage, L"CANCEL_BUTTON"), -2, this, IDCANCEL, 1);
        SetDefaultButton(&m_dial);
        // Runs once all controls exist, and before centring, which depends on the final size.
        RecalcLayout(false);
        CenterOnParent();
        m_number.SetFocus();
    }

    void RecalcLayout(bool) override
    {
        const int s = GetSkin() != nullptr ? GetSkin()->GetScale() : 1;
        const int nGap = 8 * s;
        const int nRow = CSButton::GetHeight();
        const int nFieldWidth = std::max(ScaleX(kMinFieldWidth), 200 * s);
        const int nButtonWidth = 90 * s;
        const int nLabelWidth = 60 * s;
        // The width holds label, field, buttons and four gaps. With scale 1 at 96 DPI that is 60 +
        // 200 + 90 + 32 = 382.
        FitToContent(SIZE{nLabelWidth + nFieldWidth + nButtonWidth + 4 * nGap, 4 * nRow + 5 * nGap}, true, true, true);
        // The window can be sized before its controls exist; there is nothing to move then.
        if (m_dial.GetSafeHwnd() == nullptr)
        {
            return;
        }
        const RECT area = GetClientArea();
        const int x = area.left + nGap;
        int y = area.top + nGap;
        // Takes off the button column and three gaps: left edge, middle and right edge. A client
        // width of 382 leaves 268, of which the number field gets 208 after its label.
        const int nLeftWidth = area.right - area.left - nButtonWidth - 3 * nGap;
        m_dialLabel.MoveWindow(x, y, nLabelWidth, nRow);
        m_number.MoveWindow(x + nLabelWidth, y, nLeftWidth - nLabelWidth, nRow);
        y += nRow + nGap;
        m_note.MoveWindow(x, y, nLeftWidth, nRow);
        y += nRow + nGap;
        m_usingLabel.MoveWindow(x, y, nLeftWidth, nRow);
        y += nRow + nGap;
        m_provider.MoveWindow(x, y, nLeftWidth, nRow);
        const int xButtons = area.right - nGap - nButtonWidth;
        m_dial.MoveWindow(xButtons, area.top + nGap, nButtonWidth, nRow);
        m_cancel.MoveWindow(xButtons, area.top + 2 * nGap + nRow, nButtonWidth, nRow);
    }

    void OnOK() override
    {
        // The limit of 0 turns a selected id of 0 into the first provider instead of -1.
        m_nProvider = std::max(0, m_provider.GetSelectedId() - 1);
        // The controls are read before the base class ends the dialog, since Execute looks only at
        // the two members afterwards.
        m_number.GetText(m_strNumber);
        CBaseWnd::OnOK();
    }

    // Results of OnOK; they mean something only when the dialog ended with IDOK.
    int m_nProvider = 0;
    CString m_strNumber;

private:
    CStaticText m_dialLabel;
    CFxEdit m_number;
    CStaticText m_note;
    CStaticText m_usingLabel;
    CSDropButtonEx m_provider;
    CSButton m_dial;
    CSButton m_cancel;
    CLanguage* m_pLanguage;
};
} // namespace

CPhoneDialConfirmationDlg::CPhoneDialConfirmationDlg(CLanguage* pLanguage)
    : m_pLanguage(pLanguage != nullptr ? pLanguage : GetLanguage()), m_nProvider(0)
{
}

CPhoneDialConfirmationDlg::~CPhoneDialConfirmationDlg() = default;

int CPhoneDialConfirmationDlg::Execute(CWnd* pParent, const CString& strNumber)
{
    CPrefsBase* pPrefs = GetPrefs();
    const int nStored = pPrefs != nullptr ? pPrefs->GetDefaultPhoneDialer() : 0;
    auto pWnd = std::make_unique<CPhoneDialWnd>(m_pLanguage);
    if (!pWnd->Open(pParent))
    {
        return IDCANCEL;
    }
    // Any stored value other than 1 selects provider 0, so an unknown preference still gives a
    // valid choice.
    pWnd->CreateControls(strNumber, nStored == 1 ? 1 : 0);
    const int nResult = pWnd->DoModal(false);
    if (nResult == IDOK)
    {
        // Copied before the window object goes away at the end of this function.
        m_nProvider = pWnd->m_nProvider;
        m_strNumber = pWnd->m_strNumber;
        if (pPrefs != nullptr)
        {
            pPrefs->SetDefaultPhoneDialer(m_nProvider);
        }
    }
    // The window is destroyed while its C++ object is still whole, ahead of the unique_ptr
    // deleting it.
    if (pWnd->GetSafeHwnd() != nullptr)
    {
        pWnd->DestroyWindow();
    }
    // IDOK is translated to kDial, and every other end code counts as a cancel.
    return nResult == IDOK ? kDial : IDCANCEL;
}
