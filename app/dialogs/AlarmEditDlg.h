#pragma once

#include "Shared/controls/BaseWnd.h"

class CAlarmInfo;
class CCalendarCtl;
class CCheckBox;
class CFxEdit;
class CLanguage;
class CSButton;
class CSDropButtonEx;
class CStaticImage;
class CStaticText;
class CTimeDateEdit;
class CUIGridLayout;
class CUILayout;

// The modal editor of one alarm: description, time of day, occurrence rule,
// start and end dates, weekdays and the enabled flag. The caller owns the
// record, which changes only when the user saves.
class CAlarmEditDlg : public CBaseWnd
{
    DECLARE_DYNAMIC(CAlarmEditDlg)
    DECLARE_MESSAGE_MAP()

public:
    static constexpr int kResultSaved = IDOK;
    static constexpr int kResultCancelled = IDCANCEL;
    static constexpr int kResultDelete = 3;

    static constexpr int kEnableCheckId = 40000;
    static constexpr int kHasEndCheckId = 40001;
    static constexpr int kCalendarButtonId = 40002;
    static constexpr int kDeleteButtonId = 40003;
    static constexpr int kMondayButtonId = 40004; // .. 40009 Saturday
    static constexpr int kSundayButtonId = 40010;

    // pLanguage null: the loaded language.
    CAlarmEditDlg(CAlarmInfo* pAlarm, CLanguage* pLanguage);
    ~CAlarmEditDlg() override;

    // Builds the window over pParent (may be null), runs it modally and
    // answers kResultSaved, kResultCancelled or kResultDelete.
    virtual int Execute(CWnd* pParent);
    // Writes the controls into the caller's record and ends with IDOK.
    virtual void Save();

    void RecalcLayout(bool bRefreshMetrics) override;
    void OnOK() override;

    void AlarmToControls(const CAlarmInfo& alarm);
    void ControlsToAlarm(CAlarmInfo& alarm);
    void UpdateControls();

    // Controls, for tests and the gallery (null before Execute builds them).
    CFxEdit* GetDescriptionField() const { return m_pDescription; }
    CTimeDateEdit* GetTimeField() const { return m_pTime; }
    CTimeDateEdit* GetStartDateField() const { return m_pStartDate; }
    CTimeDateEdit* GetEndDateField() const { return m_pEndDate; }
    CSDropButtonEx* GetOccurrenceChoice() const { return m_pOccurrence; }
    CCalendarCtl* GetCalendar() const { return m_pCalendar; }
    CSButton* GetCalendarButton() const { return m_pCalendarButton; }
    CFxEdit* GetIntervalField() const { return m_pInterval; }
    CStaticText* GetUnitLabel() const { return m_pUnit; }
    CStaticText* GetDateLabel() const { return m_pDateLabel; }
    CCheckBox* GetHasEndCheck() const { return m_pHasEnd; }
    CCheckBox* GetEnableCheck() const { return m_pEnable; }
    // Weekday 1 = Sunday .. 7 = Saturday.
    CSButton* GetWeekdayButton(int nWeekday) const;

    // Builds the window and its controls without running it (the gallery
    // shows it this way); false when the window could not be made.
    bool Build(CWnd* pParent);

protected:
    void OnDeleteCommand();
    void OnUpdateCommand(UINT nId);
    void OnWeekdayButton(UINT nId);
    LRESULT OnChoiceChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnStartDateChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnCalendarChanged(WPARAM wParam, LPARAM lParam);

private:
    void CreateControls();
    void BuildLayout();
    CTimeDateEdit* MakeDateTimeField(bool bDate);
    static int WeekdayButtonId(int nWeekday);
    int GetKind() const;

    CAlarmInfo* m_pAlarm;
    CLanguage* m_pLanguage;
    int m_nShownKind = -1;
    bool m_bCalendarShown = false;

    CStaticImage* m_pIcon = nullptr;
    CStaticText* m_pDescriptionLabel = nullptr;
    CFxEdit* m_pDescription = nullptr;
    CStaticText* m_pTimeLabel = nullptr;
    CTimeDateEdit* m_pTime = nullptr;
    CStaticText* m_pOccurrenceLabel = nullptr;
    CSDropButtonEx* m_pOccurrence = nullptr;
    CStaticText* m_pDateLabel = nullptr;
    CTimeDateEdit* m_pStartDate = nullptr;
    CSButton* m_pCalendarButton = nullptr;
    CCalendarCtl* m_pCalendar = nullptr;
    CStaticText* m_pIntervalLabel = nullptr;
    CFxEdit* m_pInterval = nullptr;
    CStaticText* m_pUnit = nullptr;
    CCheckBox* m_pHasEnd = nullptr;
    CTimeDateEdit* m_pEndDate = nullptr;
    CStaticText* m_pWeekdayLabel = nullptr;
    CSButton* m_pWeekdays[7] = {}; // index weekday - 1
    CCheckBox* m_pEnable = nullptr;
    CSButton* m_pSave = nullptr;
    CSButton* m_pDelete = nullptr;
    CSButton* m_pCancel = nullptr;

    CUILayout* m_pColumn = nullptr;
    CUIGridLayout* m_pGrid = nullptr;
    CUILayout* m_pFlow = nullptr;
    CUIGridLayout* m_pDateGroup = nullptr;
    CUILayout* m_pIntervalGroup = nullptr;
    CUILayout* m_pEndGroup = nullptr;
    CUILayout* m_pWeekdayGroup = nullptr;
    CUILayout* m_pButtonRow = nullptr;
};
