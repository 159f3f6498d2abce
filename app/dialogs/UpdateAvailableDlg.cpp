/*
 * Shows an offered update in a modal window: the running and available versions, the update type
 * and two links. ExecuteHandOver splits the incoming text into fields, and Execute creates the
 * window, runs it and destroys it again. The window must be opened before its controls are made,
 * and the layout pass waits until the last control exists. Ticking or clearing the ignore box
 * changes the preferences at once, however the dialog is closed afterwards.
 */
#include "app/dialogs/UpdateAvailableDlg.h"

#include "app/dialogs/DialogWindow.h"
#include "app/dialogs/UpdateDlgLayout.h"

#include "Shared/controls/BaseWnd.h"
#include "Shared/controls/CheckBox.h"
#include "Shared/controls/HyperLink.h"
#include "Shared/controls/SButton.h"
#include "Shared/controls/StaticImage.h"
#include "Shared/controls/StaticText.h"
#include "Shared/core/Language.h"
#include "Shared/core/Launcher.h"
#include "Shared/core/Logger.h"
#include "Shared/core/PrefsBase.h"
#include "Shared/editor/dialogs/DialogText.h"
#include "Shared/framework/CWinApp.h"
#include "Shared/themes/ScreenMetrics.h"
#include "Shared/themes/Skin.h"

#include <algorithm>
#include <memory>

namespace
{
const wchar_t kClassName[] = L"QmUpdateAvailableDlg";
const int kTitleIcon = 5;
const int kBoxIcon = 9;
const int kGetNewId = 80000;
const int kIgnoreId = 80001;
const int kMinValueWidth = 340;
const int kMinGridWidth = 200;
const int kLabelWidth = 130;
const int kButtonWidth = 120;
const int kRows = 5;

// Known outside this namespace only as a CBaseWnd. The controls are plain members and go away with
// this object; the two strings keep what the commands need after the hand-over itself is gone.
class CUpdateAvailableWnd : public CBaseWnd
{
public:
    explicit CUpdateAvailableWnd(CLanguage* pLanguage)
        : CBaseWnd(-1, false, false), m_ignore(CCheckBox::kCheck), m_pLanguage(pLanguage)
    {
    }

    bool Open()
    {
        CWnd* pMain = AfxGetMainWnd();
        // Owned by the most recently active popup of the main window, so that it stands above a
        // dialog already open there. Without a main window it has no owner.
        HWND hOwner =
            pMain != nullptr && ::IsWindow(pMain->GetSafeHwnd()) ? ::GetLastActivePopup(pMain->GetSafeHwnd()) : nullptr;
        SetSettingsName(L"Update Available Dlg");
        return CreateDialogWindow(this, kClassName, DialogText(m_pLanguage, L"UPDAVAIL_DLG_CAPTION"), 0, hOwner);
    }

    void CreateControls(const CUpdateHandOver& handOver)
    {
        SetTitleIcon(kTitleIcon);
        m_strAvailable = handOver.m_strAvailable;
        // The link and the Get New button both use this filtered result, not the address as handed
        // over. If it is empty, the button has nothing to open.
        m_strDownloadUrl = KeepHttpsAddress(handOver.m_strDownloadUrl, L"Download");
        m_icon.Create(this);
        if (CSkin* pSkin = CSkin::GetSkin())
        {
            m_icon.SetSkinImage(pSkin->GetIconRect(kBoxIcon));
        }
        static const LPCWSTR kLabels[kRows] = {L"UPDAVAIL_DLG_VERSION_LABEL", L"UPDAVAIL_DLG_AVIALVERSION_LABEL",
                                               L"UPDAVAIL_DLG_UPDTYPE_LABEL", L"UPDAVAIL_DLG_DOWNLOAD_PAGE_LABEL",
                                               L"UPDAVAIL_DLG_CHANGE_LIST_LABEL"};
        for (int i = 0; i < kRows; ++i)
        {
            m_labels[i].Create(DialogText(m_pLanguage, kLabels[i]), this);
        }
        m_running.Create(BoundText(handOver.m_strRunning, kMaxVersionChars), this);
        // Only the displayed text goes through BoundText; m_strAvailable keeps the full string,
        // which is what the ignore box stores.
        m_available.Create(BoundText(m_strAvailable, kMaxVersionChars), this);
        m_available.SetStyle(false, true, 0xFEFFFF);
        m_type.Create(BoundText(handOver.m_strUpdateType, kMaxVersionChars), this);
        m_download.Create(m_strDownloadUrl, m_strDownloadUrl, 0, this);
        const CString strWhatsNew = KeepHttpsAddress(handOver.m_strWhatsNewUrl, L"What's new");
        m_whatsNew.Create(strWhatsNew, strWhatsNew, 0, this);
        m_ignore.Create(DialogText(m_pLanguage, L"UPDAVAIL_DLG_DON_NOTIFY_ABOUT_THIS_VER_CHECKBOX"), this, kIgnoreId, true);
        const CPrefsBase* pPrefs = GetPrefs();
        m_ignore.SetCheck(pPrefs != nullptr && !pPrefs->m_strAppVerToIgnoreOnCheckingUpdates.IsEmpty());
        m_getNew.Create(DialogText(m_pLanguage, L"UPDAVAIL_DLG_GET_NEW_BTN_TXT"), -2, this, kGetNewId, 1);
        m_cancel.Create(DialogText(m_pLanguage, L"CANCEL_BUTTON"), -2, this, IDCANCEL, 1);
        SetDefaultButton(&m_getNew);
        // The layout fits the window to its content, so centring has to come after it.
        RecalcLayout(false);
        CenterOnParent();
        m_getNew.SetFocus();
    }

    void RecalcLayout(bool) override
    {
        // The Cancel button is created last, so its window shows that all the other controls have
        // been through creation; earlier calls return here.
        if (m_cancel.GetSafeHwnd() == nullptr)
        {
            return;
        }
        const int s = CUpdateDlgLayout::Scale();
        const int nGap = CUpdateDlgLayout::Gap();
        const int nRow = CSButton::GetHeight();
        const SIZE icon = m_icon.GetImageSize();
        // The label column starts at a scaled minimum and grows to the widest label, so that long
        // translations fit. The tallest text sets one line height for all five rows.
        int nLabel = kLabelWidth * s;
        int nLine = 0;
        for (CStaticText& label : m_labels)
        {
            const SIZE text = label.GetTextSize(0);
            nLabel = std::max<int>(nLabel, text.cx);
            nLine = std::max<int>(nLine, text.cy);
        }
        nLine = std::max<int>(nLine, m_available.GetTextSize(0).cy);
        const int nValue = std::max(ScaleX(kMinValueWidth), kMinValueWidth * s);
        const int nGrid = std::max(ScaleX(kMinGridWidth), nLabel + nGap + nValue);
        const int nIgnore = std::max<int>(nRow, m_ignore.GetIdealSize(nGrid).cy);
        const int nButton = CUpdateDlgLayout::ButtonWidth(kButtonWidth, m_getNew, m_cancel);
        // With nLine 16, nGap 10 and nIgnore 24 this is 80 + 20 + 10 + 24 = 134: five lines, four
        // half gaps, a full gap and the check box. The placing below must add up to the same
        // height.
        const int nContent = kRows * nLine + (kRows - 1) * nGap / 2 + nGap + nIgnore;
        // Three gaps are added each way: an icon 32 wide, a grid of 480 and a gap of 10 give a
        // width of 542. The button row is added below the taller of icon and content.
        FitToContent(SIZE{icon.cx + nGrid + 3 * nGap, std::max<int>(icon.cy, nContent) + nRow + 3 * nGap}, true, true,
                     true);
        // Read after FitToContent, which may have changed the client size.
        const RECT area = GetClientArea();
        const CUpdateDlgLayout layout(area);
        const int xGrid = layout.PlaceIcon(m_icon, icon);
        int y = area.top + nGap;
        CWnd* values[kRows] = {&m_running, &m_available, &m_type, &m_download, &m_whatsNew};
        for (int i = 0; i < kRows; ++i)
        {
            layout.Place(m_labels[i], xGrid, y, nLabel, nLine);
            // The value takes what the label and gap leave. That is at least nValue, because nGrid
            // was made no smaller than the sum of the three.
            layout.Place(*values[i], xGrid + nLabel + nGap, y, nGrid - nLabel - nGap, nLine);
            y += nLine + nGap / 2;
        }
        // The loop left half a gap after the last row; this adds the other half, giving the full
        // gap counted in nContent.
        y += nGap / 2;
        layout.Place(m_ignore, xGrid, y, nGrid, nIgnore);
        layout.PlaceButtons(m_getNew, m_cancel, nButton);
    }

    // The controls' own notifications (lParam the control) are reflected to
    // them first; the check box toggles there and then sends its command.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (lParam != 0)
        {
            return CBaseWnd::OnCommand(wParam, lParam);
        }
        // LOWORD leaves 16 bits, so the id 80000 is compared as 80000 - 65536 = 14464 and 80001 as
        // 14465. The case constants have to be in that cut form to match.
        switch (LOWORD(wParam))
        {
        case CUpdateAvailableDlg::kGetNewCommand:
            OnGetNewVersion();
            return TRUE;
        case CUpdateAvailableDlg::kIgnoreVersionCommand:
            OnIgnoreVersion();
            return TRUE;
        default:
            return CBaseWnd::OnCommand(wParam, lParam);
        }
    }

    // Enter does nothing here: the new version is fetched only by a click.
    bool OnDialogKey(UINT nKey, LPARAM) override
    {
        return nKey == VK_RETURN;
    }

private:
    void OnGetNewVersion()
    {
        // Without an address nothing is opened, but the dialog still goes on to OnOK.
        if (!m_strDownloadUrl.IsEmpty())
        {
            OpenLink(m_strDownloadUrl, m_hWnd);
        }
        CBaseWnd::OnOK();
    }

    // The check box has its new state already.
    void OnIgnoreVersion()
    {
        CPrefsBase* pPrefs = GetPrefs();
        if (pPrefs != nullptr)
        {
            // Clearing the box stores an empty string, which drops whatever version was remembered
            // before.
            pPrefs->m_strAppVerToIgnoreOnCheckingUpdates = m_ignore.m_bChecked ? m_strAvailable : CString();
        }
    }

    CStaticImage m_icon;
    CStaticText m_labels[kRows];
    CStaticText m_running;
    CStaticText m_available;
    CStaticText m_type;
    CHyperLink m_download;
    CHyperLink m_whatsNew;
    CCheckBox m_ignore;
    CSButton m_getNew;
    CSButton m_cancel;
    CLanguage* m_pLanguage;
    CString m_strAvailable;
    CString m_strDownloadUrl;
};
} // namespace

CUpdateAvailableDlg::CUpdateAvailableDlg(CLanguage* pLanguage)
    : m_pLanguage(pLanguage != nullptr ? pLanguage : GetLanguage())
{
}

CUpdateAvailableDlg::~CUpdateAvailableDlg() = default;

// m_pWnd takes the window only once its controls are made, and goes on owning it after the return.
// If Open fails, the new object is deleted here and m_pWnd stays as it was.
CBaseWnd* CUpdateAvailableDlg::Create(const CUpdateHandOver& handOver)
{
    auto pWnd = std::make_unique<CUpdateAvailableWnd>(m_pLanguage);
    if (!pWnd->Open())
    {
        return nullptr;
    }
    pWnd->CreateControls(handOver);
    m_pWnd = std::move(pWnd);
    return m_pWnd.get();
}

int CUpdateAvailableDlg::Execute(const CUpdateHandOver& handOver)
{
    CBaseWnd* pWnd = Create(handOver);
    if (pWnd == nullptr)
    {
        return IDCANCEL;
    }
    const int nResult = pWnd->DoModal(false);
    // The window is destroyed while the object handling its messages still exists; after the reset
    // pWnd must not be used.
    if (pWnd->GetSafeHwnd() != nullptr)
    {
        pWnd->DestroyWindow();
    }
    m_pWnd.reset();
    return nResult;
}

// True means that the text had the expected fields and the dialog was attempted. The user's
// choice, or a window that could not be created, does not show in the result.
bool CUpdateAvailableDlg::ExecuteHandOver(const CString& strText)
{
    CUpdateHandOver handOver;
    if (!CUpdateHandOver::Split(strText, handOver))
    {
        LogPrintf(L"Warning: Update hand-over ignored: it has not five fields");
        return false;
    }
    CUpdateAvailableDlg(nullptr).Execute(handOver);
    return true;
}
