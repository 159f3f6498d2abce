/*
 * Edits one alarm record in a modal dialog. Execute builds the window, AlarmToControls fills it,
 * and Save writes the controls back through ControlsToAlarm before the dialog ends, so cancelling
 * or choosing delete leaves the caller's record as it was. UpdateControls is the central step in
 * between: it reads the enable box, the chosen kind and the calendar button, then enables, shows
 * and hides the other controls to match. Days are whole OLE dates, the time of day is a fraction,
 * and weekdays count from 1 for Sunday.
 */
#include "app/dialogs/AlarmEditDlg.h"
#include "app/dialogs/DialogControls.h"
#include "app/dialogs/DialogSpacing.h"
#include "app/dialogs/DialogWindow.h"

#include "Shared/controls/CalendarCtl.h"
#include "Shared/controls/CheckBox.h"
#include "Shared/controls/PrivateMessages.h"
#include "Shared/controls/SButton.h"
#include "Shared/controls/SDropButtonEx.h"
#include "Shared/controls/StaticImage.h"
#include "Shared/controls/StaticText.h"
#include "Shared/controls/UIGridLayout.h"
#include "Shared/controls/UILayout.h"
#include "Shared/core/Clock.h"
#include "Shared/core/FormatUtils.h"
#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/editor/dialogs/DialogText.h"
#include "Shared/editor/fields/TimeDateEdit.h"
#include "Shared/themes/ScreenMetrics.h"
#include "Shared/themes/Skin.h"
#include "Shared/tree/AlarmInfo.h"

#include <cmath>

namespace
{
// Serves as the window class name and also as the settings name set in the constructor, so a
// change affects both.
const wchar_t kClassName[] = L"AlarmEdit Dlg";
const int kTitleIcon = 10;
const int kSaveImage = 7;
const int kDeleteImage = 17;
const int kMinFieldWidth = 100; // at 96 DPI
// Length of both key tables below. The index is the record's m_nKind, so the order of the entries
// has to stay in step with stored alarms.
const int kKindCount = 6;
const LPCWSTR kKindKeys[kKindCount] = {L"ALARME_TYPE_ONCE",           L"ALARME_TYPE_DAILY",
                                       L"ALARME_TYPE_WEEKLY",         L"ALARME_TYPE_MONTHLY_BY_DATE",
                                       L"ALARME_TYPE_MONTHLY_BY_WEEKDAY", L"ALARME_TYPE_YEARLY"};
// Unit shown after the interval, by the same index. The first entry is set but not seen, since the
// interval group is hidden for kind 0.
const LPCWSTR kUnitKeys[kKindCount] = {L"ALARMEDITDLG_INTERVAL_DAY",   L"ALARMEDITDLG_INTERVAL_DAY",
                                       L"ALARMEDITDLG_INTERVAL_WEEK",  L"ALARMEDITDLG_INTERVAL_MONTH",
                                       L"ALARMEDITDLG_INTERVAL_MONTH", L"ALARMEDITDLG_INTERVAL_YEAR"};

// Shows or hides a cell of pLayout and takes it out of the measuring.
void ShowCell(CUILayoutBase* pLayout, CObject* pControl, bool bShow)
{
    // A control that isn't in this layout gives a negative index and is ignored.
    const int nIndex = pLayout->IndexOf(pControl);
    if (nIndex >= 0)
    {
        CLayoutCell& cell = pLayout->GetCell(nIndex);
        cell.SetVisible(bShow, true);
        cell.Exclude(!bShow);
    }
}

// Accepts a null pointer or a control without a window, and then does nothing.
void EnableControl(CWnd* pWnd, bool bEnable)
{
    if (pWnd != nullptr && pWnd->GetSafeHwnd() != nullptr)
    {
        pWnd->EnableWindow(bEnable ? TRUE : FALSE);
    }
}

// A width given fixes the cell's width (editors would take the whole row).
CLayoutCell LeftCell(CObject* pControl, bool bTabStop, double dWidth = 0)
{
    return CLayoutCell(pControl, LayoutAlignLeft, bTabStop, dWidth > 0 ? LayoutSizeFixed : LayoutSizeNatural,
                       LayoutSizeNatural, dWidth);
}

// Turns a whole OLE day number into midnight of that day; 45000 gives 15 March 2023.
COleDateTime DayValue(int nDay)
{
    return COleDateTime(static_cast<DATE>(nDay));
}
} // namespace

IMPLEMENT_DYNAMIC(CAlarmEditDlg, CBaseWnd)

BEGIN_MESSAGE_MAP(CAlarmEditDlg, CBaseWnd)
    ON_COMMAND(CAlarmEditDlg::kDeleteButtonId, OnDeleteCommand)
    ON_COMMAND_RANGE(CAlarmEditDlg::kEnableCheckId, CAlarmEditDlg::kCalendarButtonId, OnUpdateCommand)
    ON_COMMAND_RANGE(CAlarmEditDlg::kMondayButtonId, CAlarmEditDlg::kSundayButtonId, OnWeekdayButton)
    ON_MESSAGE(UWM_CHOICE_CHANGED, OnChoiceChanged)
    ON_MESSAGE(UWM_DATETIME_CHANGED, OnStartDateChanged)
    ON_MESSAGE(UWM_CALENDAR_CHANGED, OnCalendarChanged)
END_MESSAGE_MAP()

CAlarmEditDlg::CAlarmEditDlg(CAlarmInfo* pAlarm, CLanguage* pLanguage)
    : CBaseWnd(kTitleIcon, false, false), m_pAlarm(pAlarm),
      m_pLanguage(pLanguage != nullptr ? pLanguage : GetLanguage())
{
    SetSettingsName(kClassName);
}

// The window has to go while this class is still alive, so that messages sent during its
// destruction reach a complete object.
CAlarmEditDlg::~CAlarmEditDlg()
{
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd))
    {
        DestroyWindow();
    }
}

// A null record is refused before any window is made. The window is destroyed after the run, so a
// second call builds it anew. Any end code other than saved or delete is reported as cancelled,
// which spares callers from knowing the other codes.
int CAlarmEditDlg::Execute(CWnd* pParent)
{
    if (m_pAlarm == nullptr || !Build(pParent))
    {
        return kResultCancelled;
    }
    const int nResult = DoModal(false);
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd))
    {
        DestroyWindow();
    }
    return nResult == kResultSaved || nResult == kResultDelete ? nResult : kResultCancelled;
}

// The record is loaded before RecalcLayout(true), because loading decides which groups are visible
// and so how large the window must be. Centring follows the sizing for the same reason. With a
// null record the controls keep the values they were created with.
bool CAlarmEditDlg::Build(CWnd* pParent)
{
    if (!CreateDialogWindow(this, kClassName, DialogText(m_pLanguage, L"ALARMEDITDLG_CAPTION"), 0,
                            DialogOwnerOf(pParent)))
    {
        return false;
    }
    CreateControls();
    BuildLayout();
    if (m_pAlarm != nullptr)
    {
        AlarmToControls(*m_pAlarm);
    }
    RecalcLayout(true);
    CenterOnParent();
    m_pDescription->SetFocus();
    return true;
}

// Makes the time field (bDate false) and both date fields (bDate true). The owned list holds the
// field from before its window exists; the returned pointer doesn't own it.
CTimeDateEdit* CAlarmEditDlg::MakeDateTimeField(bool bDate)
{
    CTimeDateEdit* pField = new CTimeDateEdit(bDate, m_pLanguage);
    GetOwnedControls().Add(pField);
    pField->Create(this, FxEditModeSingleLine, true, true, false);
    pField->m_bTabsAllowed = false;
    return pField;
}

void CAlarmEditDlg::CreateControls()
{
    COwnedControls& owned = GetOwnedControls();
    m_pIcon = new CStaticImage();
    owned.Add(m_pIcon);
    m_pIcon->Create(this);

    m_pDescriptionLabel = AddDialogLabel(this, m_pLanguage, L"ALARMEDITDLG_DESCRIPTION_LABEL");
    m_pDescription = AddDialogField(this, m_pLanguage, false, false);

    m_pTimeLabel = AddDialogLabel(this, m_pLanguage, L"ALARMEDITDLG_TIME_LABEL");
    m_pTime = MakeDateTimeField(false);

    m_pOccurrenceLabel = AddDialogLabel(this, m_pLanguage, L"ALARMEDITDLG_OCCURRENCE_LABEL");
    m_pOccurrence = new CSDropButtonEx();
    owned.Add(m_pOccurrence);
    m_pOccurrence->Create(L"", this);
    for (int i = 0; i < kKindCount; ++i)
    {
        // Choice ids are the kind plus 1, so kind 0 has id 1. GetKind and AlarmToControls depend
        // on this offset.
        m_pOccurrence->AddChoice(DialogText(m_pLanguage, kKindKeys[i]), i + 1);
    }
    // Gives the list a selection even when no record is loaded afterwards.
    m_pOccurrence->SelectItemById(1);

    m_pDateLabel = AddDialogLabel(this, m_pLanguage, L"ALARMEDITDLG_DATE_LABEL");
    m_pStartDate = MakeDateTimeField(true);
    m_pCalendarButton = AddDialogButton(this, m_pLanguage, L"CALENDAR_BTN", -2, kCalendarButtonId);
    m_pCalendarButton->SetToggle();
    m_pCalendar = new CCalendarCtl();
    owned.Add(m_pCalendar);
    m_pCalendar->Create(this);
    // Starting date for the calendar; AlarmToControls replaces it when the record's start day is
    // valid.
    const COleDateTime today = ClockNow();
    m_pCalendar->SetDate(today.GetYear(), today.GetMonth(), today.GetDay());
    m_pCalendar->ShowWindow(SW_HIDE);

    m_pIntervalLabel = AddDialogLabel(this, m_pLanguage, L"ALARMEDITDLG_INTERVAL_LABEL");
    m_pInterval = new CFxEdit(m_pLanguage);
    owned.Add(m_pInterval);
    m_pInterval->Create(this, FxEditModeNumber, true, true, false);
    m_pInterval->m_bTabsAllowed = false;
    m_pUnit = AddDialogLabel(this, m_pLanguage, L"ALARMEDITDLG_INTERVAL_DAY");

    m_pHasEnd = new CCheckBox(CCheckBox::kCheck);
    owned.Add(m_pHasEnd);
    m_pHasEnd->Create(DialogText(m_pLanguage, L"ALARMEDITDLG_HAS_END_DATE_CHECKBOX"), this, kHasEndCheckId, false);
    m_pEndDate = MakeDateTimeField(true);

    m_pWeekdayLabel = AddDialogLabel(this, m_pLanguage, L"ALARMEDITDLG_REPEAT_ON_WEEK_DAYS_LABEL");
    // Monday comes first on screen and Sunday last, while the array stays ordered by weekday
    // number: Monday (2) is in slot 1 and Sunday (1) in slot 0.
    for (int nWeekday : {2, 3, 4, 5, 6, 7, 1})
    {
        CSButton* pButton = AddDialogButton(this, GetWeekdayShortName(nWeekday), -2, WeekdayButtonId(nWeekday));
        pButton->SetToggle();
        m_pWeekdays[nWeekday - 1] = pButton;
    }

    m_pEnable = new CCheckBox(CCheckBox::kCheck);
    owned.Add(m_pEnable);
    m_pEnable->Create(DialogText(m_pLanguage, L"ALARMEDITDLG_ENABLE_CHECK"), this, kEnableCheckId, false);

    m_pSave = AddDialogButton(this, m_pLanguage, L"ALARMEDITDLG_SAVE_BTN", kSaveImage, IDOK);
    SetDefaultButton(m_pSave);
    m_pDelete = AddDialogButton(this, m_pLanguage, L"ALARMEDITDLG_DELETE_BTN", kDeleteImage, kDeleteButtonId);
    m_pCancel = AddDialogButton(this, m_pLanguage, L"CANCEL_BUTTON", -2, IDCANCEL);
}

// Builds the tree from the inside out. The root holds the icon and the column; the column holds
// the grid, the enable box and the button row; the grid's last row holds the flow with the date,
// interval, end and weekday groups. These groups are separate layouts so that UpdateControls can
// take a whole group out with one cell.
void CAlarmEditDlg::BuildLayout()
{
    COwnedControls& owned = GetOwnedControls();
    // The height of the time field is the unit for the field widths: a height of 20 gives 80 for
    // dates and times and 40 for the interval. The button height stands in when the field reports
    // nothing usable.
    int nLine = m_pTime->GetRequiredHeight();
    if (nLine <= 0)
    {
        nLine = CSButton::GetHeight();
    }
    const double dFieldWidth = 4.0 * nLine;
    const double dShortWidth = 2.0 * nLine;

    m_pDateGroup = new CUIGridLayout(3, 2);
    owned.Add(m_pDateGroup);
    m_pDateGroup->SetCell(0, 0, LeftCell(m_pDateLabel, false));
    m_pDateGroup->SetCell(1, 0, LeftCell(m_pStartDate, true, dFieldWidth));
    m_pDateGroup->SetCell(2, 0, LeftCell(m_pCalendarButton, true));
    // Second row, middle column: the calendar opens directly under the start date field.
    m_pDateGroup->SetCell(1, 1, CLayoutCell(m_pCalendar, LayoutAlignTop, true, LayoutSizeNatural, LayoutSizeNatural));

    m_pIntervalGroup = new CUILayout();
    owned.Add(m_pIntervalGroup);
    m_pIntervalGroup->AddCell(LeftCell(m_pIntervalLabel, false));
    m_pIntervalGroup->AddCell(LeftCell(m_pInterval, true, dShortWidth));
    m_pIntervalGroup->AddCell(CLayoutCell(m_pUnit, LayoutAlignLeft, false, LayoutSizeNatural, LayoutSizeNatural, dShortWidth));

    m_pEndGroup = new CUILayout();
    owned.Add(m_pEndGroup);
    m_pEndGroup->AddCell(LeftCell(m_pHasEnd, true));
    m_pEndGroup->AddCell(LeftCell(m_pEndDate, true, dFieldWidth));

    m_pWeekdayGroup = new CUILayout();
    owned.Add(m_pWeekdayGroup);
    m_pWeekdayGroup->AddCell(LeftCell(m_pWeekdayLabel, false));
    for (int nWeekday : {2, 3, 4, 5, 6, 7, 1})
    {
        m_pWeekdayGroup->AddCell(LeftCell(m_pWeekdays[nWeekday - 1], true));
    }

    m_pFlow = new CUILayout();
    owned.Add(m_pFlow);
    // The casts give the list one element type, as the groups are of two different layout classes.
    for (CUILayoutBase* pGroup : {static_cast<CUILayoutBase*>(m_pDateGroup), static_cast<CUILayoutBase*>(m_pIntervalGroup),
                                  static_cast<CUILayoutBase*>(m_pEndGroup), static_cast<CUILayoutBase*>(m_pWeekdayGroup)})
    {
        m_pFlow->AddCell(CLayoutCell(pGroup, LayoutAlignTop, true, LayoutSizeNatural, LayoutSizeNatural));
    }

    m_pGrid = new CUIGridLayout(2, 4);
    owned.Add(m_pGrid);
    // Extra width goes to the column of fields, and the labels keep their own width.
    m_pGrid->SetStretchColumn(1);
    const double dMinWidth = ScaleX(kMinFieldWidth);
    m_pGrid->SetCell(0, 0, LeftCell(m_pDescriptionLabel, false));
    m_pGrid->SetCell(1, 0, CLayoutCell(m_pDescription, LayoutAlignLeft, true, LayoutSizeFill, LayoutSizeNatural, dMinWidth));
    m_pGrid->SetCell(0, 1, LeftCell(m_pTimeLabel, false));
    m_pGrid->SetCell(1, 1, LeftCell(m_pTime, true, dFieldWidth));
    m_pGrid->SetCell(0, 2, LeftCell(m_pOccurrenceLabel, false));
    m_pGrid->SetCell(1, 2, CLayoutCell(m_pOccurrence, LayoutAlignLeft, true, LayoutSizeNatural, LayoutSizeNatural, dMinWidth));
    // Column 0 is left empty in this row, so the groups line up with the fields above.
    m_pGrid->SetCell(1, 3, LeftCell(m_pFlow, true));

    m_pButtonRow = new CUILayout();
    owned.Add(m_pButtonRow);
    m_pButtonRow->AddCell(LeftCell(m_pSave, true));
    m_pButtonRow->AddCell(LeftCell(m_pDelete, true));
    m_pButtonRow->AddCell(CLayoutCell(m_pCancel, LayoutAlignRight, true, LayoutSizeNatural, LayoutSizeNatural));

    m_pColumn = new CUILayout();
    owned.Add(m_pColumn);
    m_pColumn->AddCell(CLayoutCell(m_pGrid, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeNatural));
    m_pColumn->AddCell(CLayoutCell(m_pEnable, LayoutAlignTop, true, LayoutSizeNatural, LayoutSizeNatural));
    m_pColumn->AddCell(CLayoutCell(m_pButtonRow, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeNatural));

    CUILayout* pRoot = GetRootLayout();
    pRoot->AddCell(CLayoutCell(m_pIcon, LayoutAlignLeft, false, LayoutSizeNatural, LayoutSizeNatural));
    pRoot->AddCell(CLayoutCell(m_pColumn, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeNatural));
}

// Does nothing until BuildLayout has set m_pColumn. Spacing and icon are set again just for a
// metrics refresh; UpdateControls passes false, as showing or hiding a group changes the size but
// not the spacing.
void CAlarmEditDlg::RecalcLayout(bool bRefreshMetrics)
{
    CUILayout* pRoot = GetRootLayout();
    if (pRoot == nullptr || m_pColumn == nullptr)
    {
        return;
    }
    CSkin* pSkin = GetSkin();
    if (bRefreshMetrics)
    {
        const CDialogSpacing spacing(pSkin);
        pRoot->SetSpacing(spacing.Between(), spacing.Border(), false);
        spacing.Apart({m_pColumn, m_pGrid, m_pFlow, m_pDateGroup, m_pIntervalGroup, m_pEndGroup, m_pWeekdayGroup,
                       m_pButtonRow},
                      true);
        spacing.SetIcon(m_pIcon, kTitleIcon);
    }
    FitToRootLayout();
}

// ---- record and controls ----

int CAlarmEditDlg::WeekdayButtonId(int nWeekday)
{
    // Weekdays 2 to 7 map to kMondayButtonId up to kMondayButtonId + 5; Sunday, number 1, has its
    // own id because it stands last in the row.
    return nWeekday == 1 ? kSundayButtonId : kMondayButtonId + nWeekday - 2;
}

// Null for a number outside 1 to 7.
CSButton* CAlarmEditDlg::GetWeekdayButton(int nWeekday) const
{
    return nWeekday >= 1 && nWeekday <= 7 ? m_pWeekdays[nWeekday - 1] : nullptr;
}

// Undoes the offset of the choice ids: id 3 gives kind 2, weekly. A missing list or an id out of
// range gives 0, so the result can index the key tables directly.
int CAlarmEditDlg::GetKind() const
{
    const int nKind = m_pOccurrence != nullptr ? m_pOccurrence->GetSelectedId() - 1 : 0;
    return nKind >= 0 && nKind < kKindCount ? nKind : 0;
}

// Copies the record into the controls and ends with UpdateControls, which reads the values just
// set; calling it earlier would match the display to the old kind and check boxes.
void CAlarmEditDlg::AlarmToControls(const CAlarmInfo& alarm)
{
    m_pDescription->SetText(alarm.m_strDescription, true);
    m_pEnable->SetCheck(alarm.m_bEnabled);
    m_pOccurrence->SelectItemById(alarm.m_nKind + 1);
    m_pTime->SetValue(COleDateTime(alarm.m_dTimeOfDay));
    const COleDateTime start = DayValue(alarm.m_nStartDay);
    m_pStartDate->SetValue(start);
    // With an invalid start day the calendar keeps the date it had.
    if (start.GetStatus() == COleDateTime::valid)
    {
        m_pCalendar->SetDate(start.GetYear(), start.GetMonth(), start.GetDay());
    }
    m_pEndDate->SetValue(DayValue(alarm.m_nEndDay));
    m_pHasEnd->SetCheck(alarm.m_bHasEnd);
    CString strInterval;
    strInterval.Format(L"%d", alarm.m_nInterval);
    m_pInterval->SetText(strInterval, true);
    for (int nWeekday = 1; nWeekday <= 7; ++nWeekday)
    {
        m_pWeekdays[nWeekday - 1]->SetChecked(alarm.IsWeekdaySet(nWeekday));
    }
    UpdateControls();
}

// Writes the controls into the record. A start, time or end that isn't valid leaves the record's
// own value in place, so a half-typed date doesn't overwrite a good one.
void CAlarmEditDlg::ControlsToAlarm(CAlarmInfo& alarm)
{
    const COleDateTime time = m_pTime->GetValue();
    const COleDateTime start = m_pStartDate->GetValue();
    COleDateTime end = m_pEndDate->GetValue();
    const bool bStartValid = start.GetStatus() == COleDateTime::valid;
    m_pDescription->GetText(alarm.m_strDescription);
    alarm.m_bEnabled = m_pEnable->m_bChecked;
    if (bStartValid)
    {
        // Drops the time part, so 45000.75 is stored as day 45000.
        alarm.m_nStartDay = static_cast<int>(std::floor(static_cast<DATE>(start)));
    }
    if (time.GetStatus() == COleDateTime::valid)
    {
        const double dTime = static_cast<DATE>(time);
        // Keeps just the fraction of the day: 2.25 becomes 0.25, which is 06:00.
        alarm.m_dTimeOfDay = dTime - std::floor(dTime);
    }
    alarm.m_bHasEnd = m_pHasEnd->m_bChecked;
    // An end before the start is raised to the start: start 45010 with end 45000 stores 45010.
    // This happens even when the end box is unchecked, so the stored pair is already in order if
    // the box is checked later.
    if (bStartValid && end.GetStatus() == COleDateTime::valid && static_cast<DATE>(end) < static_cast<DATE>(start))
    {
        end = start;
    }
    if (end.GetStatus() == COleDateTime::valid)
    {
        alarm.m_nEndDay = static_cast<int>(std::floor(static_cast<DATE>(end)));
    }
    alarm.m_nKind = GetKind();
    int nInterval = 0;
    m_pInterval->GetNumber(&nInterval);
    // An interval below 1 becomes 1, also when GetNumber leaves the initial 0; thus 0 and -3 are
    // both stored as 1.
    alarm.m_nInterval = nInterval < 1 ? 1 : nInterval;
    // The start day's weekday alone, shown for an empty mask, keeps it empty.
    const bool bWasEmpty = (alarm.m_nWeekdayMask & 0x7F) == 0;
    // Counts the checked buttons for the test after the loop. The old mask had to be examined
    // before this point, because SetWeekday overwrites it.
    int nChecked = 0;
    for (int nWeekday : {2, 3, 4, 5, 6, 7, 1})
    {
        const bool bOn = m_pWeekdays[nWeekday - 1]->GetChecked();
        alarm.SetWeekday(nWeekday, bOn);
        nChecked += bOn ? 1 : 0;
    }
    // Example: the mask was empty, the start is a Wednesday and Wednesday alone is checked, so its
    // bit is cleared again. A mask that already held Wednesday keeps it, and so does a choice of
    // two or more days.
    if (bWasEmpty && nChecked == 1 && bStartValid && m_pWeekdays[start.GetDayOfWeek() - 1]->GetChecked())
    {
        alarm.SetWeekday(start.GetDayOfWeek(), false);
    }
}

// Can be called again at any time, since it derives everything from the current control states.
// The enable box is created after the other controls used here, so while it is null the set is
// incomplete and nothing is done.
void CAlarmEditDlg::UpdateControls()
{
    if (m_pEnable == nullptr)
    {
        return;
    }
    const bool bEnabled = m_pEnable->m_bChecked;
    // The enable box and the save, delete and cancel buttons are left out on purpose of use: a
    // disabled alarm can still be switched on, saved or deleted.
    for (CWnd* pWnd : {static_cast<CWnd*>(m_pDescription), static_cast<CWnd*>(m_pTime),
                       static_cast<CWnd*>(m_pOccurrence), static_cast<CWnd*>(m_pDateLabel),
                       static_cast<CWnd*>(m_pStartDate), static_cast<CWnd*>(m_pCalendarButton),
                       static_cast<CWnd*>(m_pCalendar), static_cast<CWnd*>(m_pIntervalLabel),
                       static_cast<CWnd*>(m_pInterval), static_cast<CWnd*>(m_pUnit), static_cast<CWnd*>(m_pHasEnd),
                       static_cast<CWnd*>(m_pWeekdayLabel)})
    {
        EnableControl(pWnd, bEnabled);
    }
    for (CSButton* pButton : m_pWeekdays)
    {
        EnableControl(pButton, bEnabled);
    }
    // Kept out of the list above because the end date needs two conditions: the alarm enabled and
    // its end box checked.
    EnableControl(m_pEndDate, bEnabled && m_pHasEnd->m_bChecked);

    const bool bCalendar = m_pCalendarButton->GetChecked();
    const int nKind = GetKind();
    // Layout work is done when the kind or the calendar state differs from what was last shown; a
    // click on the enable box alone changes no sizes and skips it.
    if (nKind != m_nShownKind || bCalendar != m_bCalendarShown || m_pFlow->GetCellCount() == 0)
    {
        ShowCell(m_pDateGroup, m_pCalendar, bCalendar);
        // Kind 0, once, shows neither interval nor end. Kind 2, weekly, shows both and the
        // weekdays; the remaining kinds show interval and end.
        ShowCell(m_pFlow, m_pIntervalGroup, nKind != 0);
        ShowCell(m_pFlow, m_pEndGroup, nKind != 0);
        ShowCell(m_pFlow, m_pWeekdayGroup, nKind == 2);
        m_pUnit->SetText(DialogText(m_pLanguage, kUnitKeys[nKind]));
        m_pDateLabel->SetText(
            DialogText(m_pLanguage, nKind == 0 ? L"ALARMEDITDLG_DATE_LABEL" : L"ALARMEDITDLG_START_DATE_LABEL"));
        RecalcLayout(false);
        Invalidate(FALSE);
    }
    // Remembered for the comparison in the next call.
    m_nShownKind = nKind;
    m_bCalendarShown = bCalendar;
}

// ---- commands ----

void CAlarmEditDlg::Save()
{
    // The record is filled before the window ends, so it is complete by the time Execute returns
    // kResultSaved.
    if (m_pAlarm != nullptr)
    {
        ControlsToAlarm(*m_pAlarm);
    }
    EndWindow(kResultSaved);
}

// An exception while the record is being filled skips EndWindow, so the dialog stays open; it is
// logged here and goes no further up the message handling.
void CAlarmEditDlg::OnOK()
{
    try
    {
        Save();
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CAlarmEditDlg::Save");
    }
}

// Reports the choice through the end code and leaves the record untouched.
void CAlarmEditDlg::OnDeleteCommand()
{
    EndWindow(kResultDelete);
}

// One handler serves the whole id range, as UpdateControls reads the states itself and doesn't
// need to know which control was clicked.
void CAlarmEditDlg::OnUpdateCommand(UINT)
{
    UpdateControls();
}

void CAlarmEditDlg::OnWeekdayButton(UINT)
{
    // Sends the controls through a temporary record and back, so they show what saving would
    // store, while the edited record stays unchanged until Save. The weekday rule for an empty
    // mask is applied on the way, and an interval of 0 comes back as 1.
    CAlarmInfo fresh;
    ControlsToAlarm(fresh);
    AlarmToControls(fresh);
}

LRESULT CAlarmEditDlg::OnChoiceChanged(WPARAM, LPARAM)
{
    UpdateControls();
    return 0;
}

LRESULT CAlarmEditDlg::OnStartDateChanged(WPARAM wParam, LPARAM)
{
    // The time and end date fields are of the same class as the start date field, so the sender's
    // window handle in wParam is compared and other senders are ignored.
    if (m_pStartDate == nullptr || reinterpret_cast<HWND>(wParam) != m_pStartDate->GetSafeHwnd())
    {
        return 0;
    }
    const COleDateTime start = m_pStartDate->GetValue();
    if (start.GetStatus() != COleDateTime::valid)
    {
        return 0;
    }
    // Keeps the calendar on the typed date, even while it is hidden.
    m_pCalendar->SetDate(start.GetYear(), start.GetMonth(), start.GetDay());
    const COleDateTime end = m_pEndDate->GetValue();
    // Moves the end along when the start passes it; an end on or after the start stays put.
    if (end.GetStatus() == COleDateTime::valid && static_cast<DATE>(end) < static_cast<DATE>(start))
    {
        m_pEndDate->SetValue(start);
    }
    return 0;
}

LRESULT CAlarmEditDlg::OnCalendarChanged(WPARAM, LPARAM)
{
    int nYear = 0;
    int nMonth = 0;
    int nDay = 0;
    m_pCalendar->GetDate(&nYear, &nMonth, &nDay);
    COleDateTime value;
    // SetDate returns nonzero for numbers that form no date, such as 31 February; the start field
    // is then given an explicitly invalid value.
    if (value.SetDate(nYear, nMonth, nDay) != 0)
    {
        value.SetStatus(COleDateTime::invalid);
    }
    m_pStartDate->SetValue(value);
    return 0;
}
