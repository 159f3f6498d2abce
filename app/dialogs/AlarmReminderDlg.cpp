/*
 * Keeps a window of due alarms that the user can open, dismiss or snooze. ShowDueAlarms builds the
 * window on first use, asks the scheduler for due alarms, and adds a row for each one not already
 * listed, dismissed or still snoozed. Dismissing or snoozing moves the entry from the visible list
 * into one of two arrays, which are loaded from the preferences at construction and written back
 * after such a change. Closing the window only hides it, so the same object and its rows serve the
 * next call.
 */
#include "app/dialogs/AlarmReminderDlg.h"

#include "Shared/controls/PrivateMessages.h"
#include "Shared/controls/SButton.h"
#include "Shared/controls/SDropButtonEx.h"
#include "Shared/controls/StaticImage.h"
#include "Shared/controls/StaticText.h"
#include "Shared/controls/UIGridLayout.h"
#include "Shared/controls/UILayout.h"
#include "Shared/core/Clock.h"
#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/editor/dialogs/DialogText.h"
#include "Shared/themes/ScreenMetrics.h"
#include "Shared/themes/Skin.h"
#include "Shared/themes/UISound.h"
#include "app/core/Prefs.h"
#include "app/dialogs/AlarmReminderList.h"
#include "app/dialogs/DialogControls.h"
#include "app/dialogs/DialogWindow.h"
#include "app/model/AlarmScheduler.h"

namespace
{
// Doubles as the window class name and as the name given to SetSettingsName.
const wchar_t kClassName[] = L"AlarmReminderDlg";
const int kTitleIcon = 10;
const int kOpenImage = 9;
const int kMinListWidth = 400;  // at 96 DPI
const int kMinListHeight = 220; // at 96 DPI
// Dates are counted in days, so half a second is 0.5 / 86400, about 0.0000058. It is the tolerance
// FindSnoozed uses when it compares a snooze end with the clock.
const double kHalfSecond = 0.5 / 86400.0;
const double kMinutesPerDay = 1440.0;

// One entry of the snooze drop-down. The count and the translated unit make the visible text,
// while nMinutes becomes the item's id, which OnSnooze reads back as the duration.
struct SnoozeChoice
{
    int nCount;
    LPCWSTR pszUnitKey;
    int nMinutes;
};

// The two numbers of a row must agree: a count of 3 with the hours key needs 180 minutes. Nothing
// checks this, and a mismatch would snooze for a different time than the text promises.
const SnoozeChoice kSnoozeChoices[CAlarmReminderDlg::kSnoozeChoiceCount] = {
    {2, L"ALARMREMINDDLG_SNOOZE_BTN_MINUTES", 2},   {5, L"ALARMREMINDDLG_SNOOZE_BTN_MINUTES", 5},
    {10, L"ALARMREMINDDLG_SNOOZE_BTN_MINUTES", 10}, {15, L"ALARMREMINDDLG_SNOOZE_BTN_MINUTES", 15},
    {30, L"ALARMREMINDDLG_SNOOZE_BTN_MINUTES", 30}, {1, L"ALARMREMINDDLG_SNOOZE_BTN_HOUR", 60},
    {2, L"ALARMREMINDDLG_SNOOZE_BTN_HOURS", 120},   {3, L"ALARMREMINDDLG_SNOOZE_BTN_HOURS", 180},
    {4, L"ALARMREMINDDLG_SNOOZE_BTN_HOURS", 240},   {6, L"ALARMREMINDDLG_SNOOZE_BTN_HOURS", 360},
    {8, L"ALARMREMINDDLG_SNOOZE_BTN_HOURS", 480},   {10, L"ALARMREMINDDLG_SNOOZE_BTN_HOURS", 600},
    {12, L"ALARMREMINDDLG_SNOOZE_BTN_HOURS", 720}};

// The beep sweep of an alarm without a playable sound (Hz), 5 ms each.
const DWORD kBeepMs = 5;

// Shared by all instances. While it is null, tones go to the system's Beep.
CAlarmReminderDlg::BeepHook g_pBeepHook = nullptr;

void SweepBeep(DWORD nFrequency)
{
    if (g_pBeepHook != nullptr)
    {
        g_pBeepHook(nFrequency, kBeepMs);
        return;
    }
    ::Beep(nFrequency, kBeepMs);
}

// Null pointers and controls without a window are ignored, so callers need not check how far
// creation has got.
void EnableControl(CWnd* pWnd, bool bEnable)
{
    if (pWnd != nullptr && pWnd->GetSafeHwnd() != nullptr)
    {
        pWnd->EnableWindow(bEnable ? TRUE : FALSE);
    }
}

// Damaged archives load empty (logged by the list); nothing escapes.
void LoadList(CMemFile* pStored, CDueAlarmArray& list, LPCWSTR pszName)
{
    // Clearing first means that missing storage also yields an empty list.
    list.RemoveAll();
    if (pStored == nullptr)
    {
        return;
    }
    try
    {
        // The stream keeps its position between uses, so reading has to start with a rewind.
        pStored->SeekToBegin();
        list.Serialize(*pStored, false);
        pStored->SeekToBegin();
    }
    catch (...)
    {
        // A failure partway through may leave some entries already read; they are dropped so the
        // list is never half loaded.
        list.RemoveAll();
        LogPrintf(L"Error: cannot read the stored alarm list %s; it starts empty", pszName);
    }
}

void StoreList(CMemFile& stored, CDueAlarmArray& list)
{
    // Truncating first keeps the tail of a longer, earlier list from staying behind the new data.
    stored.SetLength(0);
    stored.SeekToBegin();
    list.Serialize(stored, true);
    stored.SeekToBegin();
}
} // namespace

IMPLEMENT_DYNAMIC(CAlarmReminderDlg, CBaseWnd)

BEGIN_MESSAGE_MAP(CAlarmReminderDlg, CBaseWnd)
ON_COMMAND(CAlarmReminderDlg::kDismissAllId, OnDismissAll)
ON_COMMAND(CAlarmReminderDlg::kOpenId, OnOpen)
ON_COMMAND(CAlarmReminderDlg::kDismissId, OnDismiss)
ON_COMMAND(CAlarmReminderDlg::kSnoozeId, OnSnooze)
ON_MESSAGE(UWM_SELECTION_CHANGED, OnSelectionChanged)
ON_WM_SIZE()
END_MESSAGE_MAP()

CAlarmReminderDlg::CAlarmReminderDlg() : CBaseWnd(kTitleIcon, true, false), m_pLanguage(GetLanguage())
{
    SetSettingsName(kClassName);
    LoadLists();
}

// The owner's pointer is cleared only if it still refers to this object, so a replacement stored
// there survives. Since the address of that pointer is kept, the variable must outlive the dialog.
CAlarmReminderDlg::~CAlarmReminderDlg()
{
    if (m_ppOwnerPtr != nullptr && *m_ppOwnerPtr == this)
    {
        *m_ppOwnerPtr = nullptr;
    }
    // Closing merely hides the window, so it can still exist at this point.
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd))
    {
        DestroyWindow();
    }
}

// Without preferences both lists start empty and the dialog still works.
void CAlarmReminderDlg::LoadLists()
{
    CPrefs* pPrefs = GetAppPrefs();
    LoadList(pPrefs != nullptr ? &pPrefs->m_alarmsDismissed : nullptr, m_dismissed, L"AlarmsDismissed");
    LoadList(pPrefs != nullptr ? &pPrefs->m_alarmsSnoozed : nullptr, m_snoozed, L"AlarmsSnoozed");
}

// Both lists are written whichever one changed. Errors are logged and go no further, so a failed
// save leaves the lists in memory usable.
void CAlarmReminderDlg::SaveLists()
{
    CPrefs* pPrefs = GetAppPrefs();
    if (pPrefs == nullptr)
    {
        return;
    }
    try
    {
        StoreList(pPrefs->m_alarmsDismissed, m_dismissed);
        StoreList(pPrefs->m_alarmsSnoozed, m_snoozed);
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on saving snoozed/dismissed alarms");
    }
}

// ---- window ----

bool CAlarmReminderDlg::Create()
{
    // Repeated calls are harmless: an existing window counts as success.
    if (m_hWnd != nullptr)
    {
        return true;
    }
    CWnd::RegisterClass(kClassName, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW | GetDropShadowClassStyle(), nullptr, nullptr,
                        ::LoadCursorW(nullptr, IDC_ARROW));
    const DWORD dwStyle =
        WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_BORDER | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    // The always-on-top setting is read here only, when the window is made.
    CPrefsBase* pPrefs = GetPrefs();
    const bool bTopmost = pPrefs != nullptr && pPrefs->m_bAlwaysOnTop;
    const DWORD dwExStyle = WS_EX_APPWINDOW | (bTopmost ? WS_EX_TOPMOST : 0);
    // The 100 by 100 size is provisional; the RecalcLayout call below fits the window to its
    // contents.
    if (!CreateEx(dwExStyle, kClassName, DialogText(m_pLanguage, L"ALARMREMINDDLG_CAPTION"), dwStyle, 0, 0, 100, 100,
                  nullptr))
    {
        return false;
    }
    // The order matters: the layout cells take the control pointers, and the calculation needs
    // both. Only then is m_bLayoutReady set, which lets OnSize start arranging.
    CreateControls();
    BuildLayout();
    RecalcLayout(true);
    m_bLayoutReady = true;
    SetDefaultButton(m_pOpen);
    UpdateButtons();
    return true;
}

void CAlarmReminderDlg::OnInitFrame()
{
    SetProgramIcon(this);
    CBaseWnd::OnInitFrame();
}

void CAlarmReminderDlg::CreateControls()
{
    COwnedControls& owned = GetOwnedControls();
    m_pIcon = new CStaticImage();
    owned.Add(m_pIcon);
    m_pIcon->Create(this);

    m_pLabel = AddDialogLabel(this, m_pLanguage, L"ALARMREMINDDLG_REMIND_IN_LABEL");

    // Each row holds the address of a member pointer, so the loop both creates the button and
    // fills the member that other methods use.
    const struct
    {
        CSButton** ppButton;
        LPCWSTR pszKey;
        int nId;
        int nImage;
    } buttons[] = {{&m_pDismissAll, L"ALARMREMINDDLG_DISMISS_ALL_BTN", kDismissAllId, -2},
                   {&m_pDismiss, L"ALARMREMINDDLG_DISMISS_BTN", kDismissId, -2},
                   {&m_pOpen, L"ALARMREMINDDLG_OPEN_BTN", kOpenId, kOpenImage},
                   {&m_pSnooze, L"ALARMREMINDDLG_SNOOZE_BTN", kSnoozeId, -2}};
    for (const auto& button : buttons)
    {
        *button.ppButton = AddDialogButton(this, m_pLanguage, button.pszKey, button.nImage, button.nId);
    }

    m_pSnoozeChoice = new CSDropButtonEx();
    owned.Add(m_pSnoozeChoice);
    m_pSnoozeChoice->Create(L"", this);
    FillSnoozeChoice();

    m_pList = new CAlarmReminderList(this, m_pLanguage);
    owned.Add(m_pList);
    m_pList->Setup(this);
}

void CAlarmReminderDlg::FillSnoozeChoice()
{
    for (const SnoozeChoice& choice : kSnoozeChoices)
    {
        CString strText;
        strText.Format(L"%d %s", choice.nCount, static_cast<LPCWSTR>(DialogText(m_pLanguage, choice.pszUnitKey)));
        m_pSnoozeChoice->AddChoice(strText, choice.nMinutes);
    }
    // Items are selected by id, that is by minutes, so the default must equal the nMinutes of a
    // table row.
    m_pSnoozeChoice->SelectItemById(kDefaultSnoozeMinutes);
}

void CAlarmReminderDlg::BuildLayout()
{
    COwnedControls& owned = GetOwnedControls();
    m_pUpper = new CUILayout();
    owned.Add(m_pUpper);
    m_pUpper->AddCell(CLayoutCell(m_pIcon, LayoutAlignLeft, false, LayoutSizeNatural, LayoutSizeNatural));
    // The list takes the remaining space, with a minimum size scaled from its 96 DPI values.
    m_pUpper->AddCell(CLayoutCell(m_pList, LayoutAlignLeft, true, LayoutSizeFill, LayoutSizeFill, ScaleX(kMinListWidth),
                                  ScaleY(kMinListHeight)));

    m_pButtonRow = new CUILayout();
    owned.Add(m_pButtonRow);
    for (CWnd* pLeft : {static_cast<CWnd*>(m_pDismissAll), static_cast<CWnd*>(m_pOpen), static_cast<CWnd*>(m_pDismiss)})
    {
        m_pButtonRow->AddCell(CLayoutCell(pLeft, LayoutAlignLeft, true, LayoutSizeNatural, LayoutSizeNatural));
    }
    m_pButtonRow->AddCell(CLayoutCell(m_pSnooze, LayoutAlignRight, true, LayoutSizeNatural, LayoutSizeNatural));
    // A grid row centres the label on the choice's height.
    m_pSnoozeGroup = new CUIGridLayout(2, 1);
    owned.Add(m_pSnoozeGroup);
    m_pSnoozeGroup->SetCell(0, 0, CLayoutCell(m_pLabel, LayoutAlignLeft, false, LayoutSizeNatural, LayoutSizeNatural));
    m_pSnoozeGroup->SetCell(1, 0,
                            CLayoutCell(m_pSnoozeChoice, LayoutAlignLeft, true, LayoutSizeNatural, LayoutSizeNatural));
    m_pButtonRow->AddCell(CLayoutCell(m_pSnoozeGroup, LayoutAlignRight, true, LayoutSizeNatural, LayoutSizeNatural));

    CUILayout* pRoot = GetRootLayout();
    pRoot->AddCell(CLayoutCell(m_pButtonRow, LayoutAlignBottom, true, LayoutSizeFill, LayoutSizeNatural));
    pRoot->AddCell(CLayoutCell(m_pUpper, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeFill));
}

// Does nothing until the window and the layouts exist. With bRefreshMetrics it first takes
// spacing, margins and the icon from the current skin; plain resizing passes false and only
// rearranges.
void CAlarmReminderDlg::RecalcLayout(bool bRefreshMetrics)
{
    CUILayout* pRoot = GetRootLayout();
    if (pRoot == nullptr || m_pUpper == nullptr || m_hWnd == nullptr)
    {
        return;
    }
    CSkin* pSkin = GetSkin();
    if (bRefreshMetrics)
    {
        const int s = DialogSpacing(pSkin);
        pRoot->SetSpacing(s, DialogMargin(pSkin), false);
        m_pUpper->SetSpacingAndMargins(s, s, 0, s, 0, false);
        m_pButtonRow->SetSpacing(s, 0, false);
        m_pSnoozeGroup->SetSpacing(s, 0, false);
        if (pSkin != nullptr)
        {
            m_pIcon->SetSkinImage(pSkin->GetIconRect(kTitleIcon));
        }
    }
    // The window only grows: arrange in the client area as it is now.
    FitDialogToRootLayout(this, false);
}

void CAlarmReminderDlg::OnSize(UINT nType, int cx, int cy)
{
    CBaseWnd::OnSize(nType, cx, cy);
    // Size messages also arrive while the window is being created, before the layout is ready, and
    // a minimized window has no useful client area to arrange in.
    if (m_bLayoutReady && nType != SIZE_MINIMIZED)
    {
        RecalcLayout(false);
    }
}

// Answers null for an unknown id, and also for a known one before the controls are created.
CSButton* CAlarmReminderDlg::GetButton(int nId) const
{
    switch (nId)
    {
    case kDismissAllId:
        return m_pDismissAll;
    case kOpenId:
        return m_pOpen;
    case kDismissId:
        return m_pDismiss;
    case kSnoozeId:
        return m_pSnooze;
    default:
        return nullptr;
    }
}

int CAlarmReminderDlg::GetReminderCount() const
{
    return m_pList != nullptr && m_pList->GetSafeHwnd() != nullptr ? m_pList->GetRowCount() : 0;
}

// Dismiss All needs only a row in the list, while the other commands act on the current row and
// need a valid one. The range check covers both a missing selection and an index beyond the last
// row.
void CAlarmReminderDlg::UpdateButtons()
{
    if (m_pList == nullptr)
    {
        return;
    }
    const bool bRows = m_pList->GetRowCount() > 0;
    const bool bCurrent = m_pList->GetCurRow() >= 0 && m_pList->GetCurRow() < m_pList->GetRowCount();
    EnableControl(m_pDismissAll, bRows);
    for (CWnd* pWnd : {static_cast<CWnd*>(m_pDismiss), static_cast<CWnd*>(m_pOpen), static_cast<CWnd*>(m_pLabel),
                       static_cast<CWnd*>(m_pSnoozeChoice), static_cast<CWnd*>(m_pSnooze)})
    {
        EnableControl(pWnd, bCurrent);
    }
}

// Refreshes the buttons and tells the listener, but unlike AfterListChange it neither saves, stops
// the sound nor hides the window.
void CAlarmReminderDlg::OnListChanged()
{
    UpdateButtons();
    NotifyRemindersChanged();
}

LRESULT CAlarmReminderDlg::OnSelectionChanged(WPARAM, LPARAM)
{
    UpdateButtons();
    return 0;
}

// ---- showing and hiding ----

void CAlarmReminderDlg::ShowDueAlarms(CAlarmScheduler* pScheduler, CAlarmReminderDlg** ppOwnerPtr, bool bManual,
                                      bool bForce)
{
    try
    {
        // A null argument leaves an earlier registered owner pointer in place.
        if (ppOwnerPtr != nullptr)
        {
            m_ppOwnerPtr = ppOwnerPtr;
        }
        CDueAlarmArray due;
        // Remembered before any purge, so that a later difference in size shows that snoozes have
        // expired.
        const int nInitialSnoozed = static_cast<int>(m_snoozed.GetSize());
        // A manual request shows the window even with no alarms; an automatic one needs at least
        // one newly added row.
        bool bShow = bManual;
        if (m_hWnd == nullptr && !Create())
        {
            return;
        }
        // A second pass runs only if the first changed the number of snoozed alarms. With 3 at the
        // start and one expired, 2 differs from 3 and the alarms are collected again; with no
        // change the loop ends after one pass. Rows added by the first pass are not doubled,
        // because CollectPass skips listed alarms.
        for (int nPass = 0; nPass < 2; ++nPass)
        {
            if (nPass == 1)
            {
                due.RemoveAll();
            }
            if (m_pList == nullptr || m_pList->GetSafeHwnd() == nullptr)
            {
                break;
            }
            if (!CollectPass(pScheduler, due, nInitialSnoozed, bManual, bForce, bShow))
            {
                break;
            }
            if (static_cast<int>(m_snoozed.GetSize()) == nInitialSnoozed)
            {
                break;
            }
        }
        if (!bShow)
        {
            return;
        }
        ShowWindowNow();
        // Only automatic reminders make a sound; a user who opened the window is already looking
        // at it.
        if (!bManual)
        {
            PlayAlarmSound();
        }
    }
    catch (...)
    {
    }
}

// One collect-and-list pass; false when nothing can be new.
bool CAlarmReminderDlg::CollectPass(CAlarmScheduler* pScheduler, CDueAlarmArray& due, int nInitialSnoozed, bool bManual,
                                    bool bForce, bool& bShow)
{
    bool bRebuilt = false;
    if (pScheduler != nullptr)
    {
        bRebuilt = pScheduler->CollectDueAlarms(due, nInitialSnoozed == 0, bForce);
    }
    // An automatic check can stop early when the scheduler reports nothing rebuilt and no snooze
    // exists that could have run out. A manual request always goes on.
    if (!bRebuilt && nInitialSnoozed == 0 && !bManual)
    {
        return false;
    }
    // Expired snoozes must go before the filter below, or they would keep hiding their alarms.
    FindSnoozed(nullptr, true);
    for (INT_PTR i = 0; i < due.GetSize(); ++i)
    {
        const DueAlarmEntry& entry = due[i];
        if (m_pList->IsAlarmListed(entry) || FindDismissed(entry) || FindSnoozed(&entry, false))
        {
            continue;
        }
        // Only a row that was really added asks for the window to be shown.
        if (m_pList->AddAlarmRow(entry))
        {
            bShow = true;
        }
    }
    return true;
}

void CAlarmReminderDlg::ShowWindowNow()
{
    // A window already on screen keeps its place and state and is just brought to the front.
    if (!IsWindowVisible())
    {
        ShowModeless(nullptr, true);
        ShowWindow(SW_SHOWNORMAL);
    }
    SetFocus();
    ::BringWindowToTop(m_hWnd);
    SetForegroundWindow();
}

// The sound stops even if the window is not visible. The placement is saved before hiding, and
// only for a visible window.
void CAlarmReminderDlg::Hide()
{
    StopAlarmSound();
    if (m_hWnd != nullptr && IsWindowVisible())
    {
        if (m_bSavePlacement)
        {
            SaveWindowPlacement();
        }
        ShowWindow(SW_HIDE);
    }
}

// The result code is ignored, because ending the window means hiding it; the rows and the window
// itself remain.
void CAlarmReminderDlg::EndWindow(int)
{
    Hide();
}

void CAlarmReminderDlg::OnCancel()
{
    Hide();
}

// Confirming the dialog acts like the Open button, which Create makes the default.
void CAlarmReminderDlg::OnOK()
{
    OnOpen();
}

// ---- the two lists ----

bool CAlarmReminderDlg::FindDismissed(const DueAlarmEntry& entry) const
{
    for (INT_PTR i = 0; i < m_dismissed.GetSize(); ++i)
    {
        if (m_dismissed[i].IsSame(entry))
        {
            return true;
        }
    }
    return false;
}

// Does two jobs. With bPurge it first drops snoozes that have run out, and with an entry it then
// tells whether that alarm is still snoozed. With a null entry the answer is instead whether the
// purge removed something.
bool CAlarmReminderDlg::FindSnoozed(const DueAlarmEntry* pEntry, bool bPurge)
{
    if (bPurge)
    {
        const double dNow = static_cast<double>(ClockNow());
        bool bRemoved = false;
        // Runs backwards because RemoveAt shifts the later entries down; going forwards would skip
        // the one after each removal.
        for (INT_PTR i = m_snoozed.GetSize() - 1; i >= 0; --i)
        {
            const COleDateTime& end = m_snoozed[i].m_second;
            // An end up to half a second ahead already counts as reached: 0.3 s from now is
            // removed, 0.7 s is kept. Entries whose end is not a valid date are left alone.
            if (end.GetStatus() == COleDateTime::valid && static_cast<double>(end) < dNow + kHalfSecond)
            {
                m_snoozed.RemoveAt(i);
                bRemoved = true;
            }
        }
        if (bRemoved)
        {
            SaveLists();
        }
        if (pEntry == nullptr)
        {
            return bRemoved;
        }
    }
    if (pEntry == nullptr)
    {
        return false;
    }
    for (INT_PTR i = 0; i < m_snoozed.GetSize(); ++i)
    {
        if (m_snoozed[i].IsSame(*pEntry))
        {
            return true;
        }
    }
    return false;
}

// ---- commands ----

void CAlarmReminderDlg::AddCurrentTo(CDueAlarmArray& list, const COleDateTime& snoozeEnd)
{
    // Callers must have checked that the current row holds an alarm, since the result of
    // GetRowAlarm is not tested here.
    DueAlarmEntry entry;
    m_pList->GetRowAlarm(m_pList->GetCurRow(), entry);
    DueAlarmEntry copy;
    copy.CopyFrom(entry);
    // In the snoozed list m_second holds the end of the snooze, which is what the purge in
    // FindSnoozed compares with the clock.
    copy.m_second = snoozeEnd;
    list.Add(copy);
    // The row goes last, after its data has been copied and stored.
    m_pList->RemoveRow(m_pList->GetCurRow());
}

void CAlarmReminderDlg::OnDismiss()
{
    try
    {
        DueAlarmEntry entry;
        // This read serves as the check that a current row exists; AddCurrentTo fetches the entry
        // again.
        if (m_pList == nullptr || !m_pList->GetRowAlarm(m_pList->GetCurRow(), entry))
        {
            return;
        }
        // A dismissal has no end time, so zero is passed.
        AddCurrentTo(m_dismissed, COleDateTime(0.0));
        AfterListChange(true);
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CAlarmReminderDlg::OnDismiss");
    }
}

void CAlarmReminderDlg::OnDismissAll()
{
    try
    {
        if (m_pList == nullptr)
        {
            return;
        }
        // The count is taken once and row 0 is removed on each turn, so the rows move up and the
        // loop ends even if an entry cannot be read. Such a row disappears without being recorded
        // as dismissed.
        for (int n = m_pList->GetRowCount(); n > 0; --n)
        {
            DueAlarmEntry entry;
            if (m_pList->GetRowAlarm(0, entry))
            {
                DueAlarmEntry copy;
                copy.CopyFrom(entry);
                m_dismissed.Add(copy);
            }
            m_pList->RemoveRow(0);
        }
        // Much the same steps as AfterListChange, run once for the whole batch instead of once per
        // row; the window is then hidden unconditionally.
        StopAlarmSound();
        UpdateButtons();
        NotifyRemindersChanged();
        SaveLists();
        Hide();
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CAlarmReminderDlg::OnDismissAll");
    }
}

void CAlarmReminderDlg::OnSnooze()
{
    try
    {
        DueAlarmEntry entry;
        if (m_pList == nullptr || m_pSnoozeChoice == nullptr || !m_pList->GetRowAlarm(m_pList->GetCurRow(), entry))
        {
            return;
        }
        const int nMinutes = m_pSnoozeChoice->GetSelectedId();
        // Minutes become a fraction of a day: 360 / 1440 adds 0.25, six hours. The divisor is a
        // double, so short snoozes do not round down to zero.
        const COleDateTime end(static_cast<double>(ClockNow()) + nMinutes / kMinutesPerDay);
        AddCurrentTo(m_snoozed, end);
        AfterListChange(true);
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CAlarmReminderDlg::OnSnooze");
    }
}

void CAlarmReminderDlg::OnOpen()
{
    StopAlarmSound();
    if (m_pList != nullptr)
    {
        m_pList->OnGoTo();
    }
}

// The common end of a dismiss or snooze. It expects the list to exist, and looks at the row count
// last, hiding the window once the final row is gone.
void CAlarmReminderDlg::AfterListChange(bool bHideWhenEmpty)
{
    StopAlarmSound();
    UpdateButtons();
    NotifyRemindersChanged();
    SaveLists();
    if (bHideWhenEmpty && m_pList->GetRowCount() == 0)
    {
        Hide();
    }
}

void CAlarmReminderDlg::NotifyRemindersChanged()
{
    // The callback is optional; without one the change goes unreported.
    if (m_onRemindersChanged)
    {
        m_onRemindersChanged();
    }
}

// ---- sound ----

void CAlarmReminderDlg::PlayAlarmSound()
{
    // The tones below are only the fallback for when the alarm sound could not be played.
    if (PlayUISound(L"Alarm", 0, kSoundInterval))
    {
        return;
    }
    // Rises from 500 to 2900 Hz in 13 tones; the next loop falls from 3000 to 1400 Hz in 5. With
    // the two closing tones that makes 20 of 5 ms each, about a tenth of a second during which
    // Beep holds up the caller.
    for (DWORD nHz = 500; nHz <= 2900; nHz += 200)
    {
        SweepBeep(nHz);
    }
    for (DWORD nHz = 3000; nHz >= 1400; nHz -= 400)
    {
        SweepBeep(nHz);
    }
    SweepBeep(1000);
    SweepBeep(1700);
}

void CAlarmReminderDlg::StopAlarmSound()
{
    StopSystemSounds();
}

// Replaces the hook for all instances; null brings back the real beeps.
void CAlarmReminderDlg::SetBeepHook(BeepHook pHook)
{
    g_pBeepHook = pHook;
}
