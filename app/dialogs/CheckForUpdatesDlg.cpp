/*
 * Asks whether betas count, runs the update query and stays open until a query succeeds or the
 * user cancels. CCheckForUpdatesDlg is the outer face and owns the window class defined here. Its
 * Create opens the window, then adds the controls, and Execute runs the result modally. OnOK
 * passes the check box state, the checker address and the running version to RunUpdateQuery and
 * closes only when that returns true. Positions are computed by hand from measured texts, not by
 * layout cells.
 */
#include "app/dialogs/CheckForUpdatesDlg.h"

#include "app/dialogs/DialogWindow.h"
#include "app/dialogs/UpdateAvailableDlg.h"
#include "app/dialogs/UpdateDlgLayout.h"

#include "Shared/controls/BaseWnd.h"
#include "Shared/controls/CheckBox.h"
#include "Shared/controls/SButton.h"
#include "Shared/controls/StaticImage.h"
#include "Shared/controls/StaticText.h"
#include "Shared/core/Language.h"
#include "Shared/editor/dialogs/DialogText.h"
#include "Shared/themes/ScreenMetrics.h"
#include "Shared/themes/Skin.h"

#include <algorithm>
#include <memory>

namespace
{
const wchar_t kClassName[] = L"QmCheckForUpdatesDlg";
const int kTitleIcon = 5;
const int kUpdateIcon = 8;
const int kBetaCheckId = 60000;
const int kMinTextWidth = 200;
const int kTextWidth = 300;
const int kButtonWidth = 90;

// The controls are plain members and live exactly as long as this object. Address, version and
// handler are held by value, so the window does not depend on the caller's arguments after
// construction.
class CCheckForUpdatesWnd : public CBaseWnd
{
public:
    CCheckForUpdatesWnd(CLanguage* pLanguage, const CString& strChecker, const CRunningVersion& version,
                        const UpdateShowHandler& show)
        : CBaseWnd(-1, false, false), m_beta(CCheckBox::kCheck), m_pLanguage(pLanguage), m_strChecker(strChecker),
          m_version(version), m_show(show)
    {
    }

    // Must succeed before CreateControls, which needs the window as parent for its controls.
    bool Open(CWnd* pParent)
    {
        SetSettingsName(L"CheckForUpdadates Dlg");
        return CreateDialogWindow(this, kClassName, DialogText(m_pLanguage, L"CHECKUPDATES_DLG_CAPTION"), 0,
                                  DialogOwnerOf(pParent));
    }

    void CreateControls()
    {
        SetTitleIcon(kTitleIcon);
        m_icon.Create(this);
        if (CSkin* pSkin = CSkin::GetSkin())
        {
            m_icon.SetSkinImage(pSkin->GetIconRect(kUpdateIcon));
        }
        m_title.Create(DialogText(m_pLanguage, L"CHECKUPDATES_DLG_CHECK_LABEL"), this);
        m_title.SetStyle(false, true, 0xFEFFFF);
        m_beta.Create(DialogText(m_pLanguage, L"CHECKUPDATES_DLG_INCL_BETA_CHK"), this, kBetaCheckId, false);
        m_note.Create(DialogText(m_pLanguage, L"CHECKUPDATES_DLG_NOTE_LABEL"), this);
        m_check.Create(DialogText(m_pLanguage, L"CHECKUPDATES_DLG_CHECKUPDATES_BTN_TXT"), -2, this, IDOK, 1);
        m_cancel.Create(DialogText(m_pLanguage, L"CANCEL_BUTTON"), -2, this, IDCANCEL, 1);
        SetDefaultButton(&m_check);
        // Layout comes first because it sets the window's size, and centring needs the final size.
        RecalcLayout(false);
        CenterOnParent();
        m_check.SetFocus();
    }

    void RecalcLayout(bool) override
    {
        // The check button is created after the icon and the texts, so once it has a handle those
        // can be measured. A layout call before that does nothing.
        if (m_check.GetSafeHwnd() == nullptr)
        {
            return;
        }
        const int s = CUpdateDlgLayout::Scale();
        const int nGap = CUpdateDlgLayout::Gap();
        const int nRow = CSButton::GetHeight();
        const SIZE icon = m_icon.GetImageSize();
        // The larger of two differently scaled widths wins. With a scale of 1 and ScaleX leaving
        // 200 as it is, the text gets 300.
        const int nTextWidth = std::max(ScaleX(kMinTextWidth), kTextWidth * s);
        const int nTitle = m_title.GetTextSize(nTextWidth).cy;
        // The check box line is at least as high as a button, even when its text needs less.
        const int nBeta = std::max<int>(nRow, m_beta.GetIdealSize(nTextWidth).cy);
        const int nNote = m_note.GetTextSize(nTextWidth).cy;
        // Two gaps separate the three texts. With heights of 16, 24 and 32 and a gap of 10 the
        // block is 92 high.
        const int nText = nTitle + nBeta + nNote + 2 * nGap;
        const int nButton = CUpdateDlgLayout::ButtonWidth(kButtonWidth, m_check, m_cancel);
        // Three gaps across: left of the icon, between icon and text, right of the text. An icon
        // 48 wide, text of 300 and a gap of 10 make 378.
        const int nWidth = icon.cx + nTextWidth + 3 * nGap;
        // Again three gaps: above the content, between content and buttons, below the buttons. The
        // taller of icon and text block counts, so a block of 92 over a button row of 24 gives 92
        // + 24 + 30 = 146.
        const int nHeight = std::max<int>(icon.cy, nText) + nRow + 3 * nGap;
        FitToContent(SIZE{nWidth, nHeight}, true, true, true);
        // Read only after FitToContent, since the client area changes with the window's size.
        const RECT area = GetClientArea();
        const CUpdateDlgLayout layout(area);
        const int xText = layout.PlaceIcon(m_icon, icon);
        // Walks down with the same heights and gaps that nText added up. From a top of 0 and the
        // heights above, the title starts at 10, the check box at 36 and the note at 70, ending at
        // 102, which is one gap plus 92.
        int y = area.top + nGap;
        layout.Place(m_title, xText, y, nTextWidth, nTitle);
        y += nTitle + nGap;
        layout.Place(m_beta, xText, y, nTextWidth, nBeta);
        y += nBeta + nGap;
        layout.Place(m_note, xText, y, nTextWidth, nNote);
        layout.PlaceButtons(m_check, m_cancel, nButton);
    }

    // Check: the dialog closes only when the server answered.
    void OnOK() override
    {
        // An empty handler would throw when called, so it is replaced by one that opens the
        // update-available dialog.
        const UpdateShowHandler show = m_show ? m_show : UpdateShowHandler([](const CUpdateHandOver& handOver) {
            CUpdateAvailableDlg(nullptr).Execute(handOver);
        });
        // On false the window stays as it is, and the user can change the beta choice and try
        // again.
        if (RunUpdateQuery(m_beta.m_bChecked, m_strChecker, m_version, false, show))
        {
            CBaseWnd::OnOK();
        }
    }

private:
    CStaticImage m_icon;
    CStaticText m_title;
    CCheckBox m_beta;
    CStaticText m_note;
    CSButton m_check;
    CSButton m_cancel;
    CLanguage* m_pLanguage;
    CString m_strChecker;
    CRunningVersion m_version;
    UpdateShowHandler m_show;
};
} // namespace

CCheckForUpdatesDlg::CCheckForUpdatesDlg(const CString& strCheckerAddress, const CString& strProduct,
                                         const CString& strVersion, CLanguage* pLanguage)
    : m_strCheckerAddress(strCheckerAddress), m_strProduct(strProduct),
      m_pLanguage(pLanguage != nullptr ? pLanguage : GetLanguage())
{
    m_version.m_strText = strVersion;
}

CCheckForUpdatesDlg::~CCheckForUpdatesDlg() = default;

CBaseWnd* CCheckForUpdatesDlg::Create(CWnd* pParent, const UpdateShowHandler& show)
{
    // Held locally until it is complete: on failure the new window is deleted here and m_pWnd
    // keeps what it had.
    auto pWnd = std::make_unique<CCheckForUpdatesWnd>(m_pLanguage, m_strCheckerAddress, m_version, show);
    if (!pWnd->Open(pParent))
    {
        return nullptr;
    }
    pWnd->CreateControls();
    // Replaces, and so deletes, a window from an earlier Create; pointers returned before are then
    // no longer valid.
    m_pWnd = std::move(pWnd);
    return m_pWnd.get();
}

int CCheckForUpdatesDlg::Execute(CWnd* pParent, const UpdateShowHandler& show)
{
    CBaseWnd* pWnd = Create(pParent, show);
    if (pWnd == nullptr)
    {
        return IDCANCEL;
    }
    const int nResult = pWnd->DoModal(false);
    // The modal loop may leave the window in existence, so it is destroyed here, before reset
    // deletes the object behind it.
    if (pWnd->GetSafeHwnd() != nullptr)
    {
        pWnd->DestroyWindow();
    }
    m_pWnd.reset();
    // Any result other than IDOK counts as a cancel.
    return nResult == IDOK ? IDOK : IDCANCEL;
}
