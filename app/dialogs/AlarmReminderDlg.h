#pragma once

#include "Shared/controls/BaseWnd.h"
#include "app/model/DueAlarmArray.h"

#include <functional>

class CAlarmReminderList;
class CAlarmScheduler;
class CLanguage;
class CSButton;
class CSDropButtonEx;
class CStaticImage;
class CStaticText;
class CUIGridLayout;
class CUILayout;

// The modeless, resizable reminder window: lists the due alarm occurrences
// that are neither dismissed nor snoozed, plays the alarm sound when new ones
// arrive and lets the user dismiss, snooze or open them. The dismissed and
// snoozed lists live in the preferences ("AlarmsDismissed", "AlarmsSnoozed").
// Closing only hides the window; the owner deletes the object.
class CAlarmReminderDlg : public CBaseWnd
{
    DECLARE_DYNAMIC(CAlarmReminderDlg)
    DECLARE_MESSAGE_MAP()

public:
    static constexpr int kDismissAllId = 4000;
    static constexpr int kOpenId = 4001;
    static constexpr int kDismissId = 4002;
    static constexpr int kSnoozeId = 4003;
    static constexpr int kDefaultSnoozeMinutes = 5;
    static constexpr int kSnoozeChoiceCount = 13;

    // Loads both lists from the preferences; no window yet.
    CAlarmReminderDlg();
    ~CAlarmReminderDlg() override;

    // Creates the window on first use, lists new due occurrences, shows the
    // window when something was added (always when bManual) and plays the
    // alarm sound when not bManual. pScheduler may be null (nothing new is
    // collected). ppOwnerPtr (may be null) is where the owner keeps this
    // object; it is set to null when the object goes.
    void ShowDueAlarms(CAlarmScheduler* pScheduler, CAlarmReminderDlg** ppOwnerPtr, bool bManual, bool bForce);
    // Listed occurrences; 0 before the list exists.
    int GetReminderCount() const;

    // Called whenever rows were dismissed, snoozed or removed: the main
    // window refreshes its reminder status pane here.
    void SetRemindersChangedHandler(std::function<void()> handler) { m_onRemindersChanged = std::move(handler); }

    // Hides the window and stops the alarm sound; the rows stay.
    void Hide();
    void UpdateButtons();
    // The list's rows changed: buttons and the owner's status follow.
    void OnListChanged();
    // Stores both lists into the preferences in memory.
    void SaveLists();
    bool FindDismissed(const DueAlarmEntry& entry) const;
    // With pEntry: true when it is snoozed. With bPurge: removes every entry
    // whose snooze end has come (saving the lists when any went) and answers
    // whether any went.
    bool FindSnoozed(const DueAlarmEntry* pEntry, bool bPurge);

    const CDueAlarmArray& GetDismissed() const { return m_dismissed; }
    const CDueAlarmArray& GetSnoozed() const { return m_snoozed; }

    // Controls, for tests and the gallery (null before the window exists).
    CAlarmReminderList* GetList() const { return m_pList; }
    CSDropButtonEx* GetSnoozeChoice() const { return m_pSnoozeChoice; }
    CSButton* GetButton(int nId) const;
    CStaticText* GetRemindInLabel() const { return m_pLabel; }

    // Builds the hidden window and its controls (the gallery shows it this
    // way); false when the window could not be made.
    bool Create();

    // The "Alarm" interface sound, or a 20-beep sweep when it does not play.
    static void PlayAlarmSound();
    static void StopAlarmSound();
    // Test seam: while set, each beep of the sweep goes to the hook (Hz, ms).
    using BeepHook = void (*)(DWORD nFrequency, DWORD nDurationMs);
    static void SetBeepHook(BeepHook pHook);

    void RecalcLayout(bool bRefreshMetrics) override;
    void OnInitFrame() override;
    void EndWindow(int nResult) override;
    void OnOK() override;
    void OnCancel() override;

    // Commands (public for the list and tests).
    void OnDismissAll();
    void OnOpen();
    void OnDismiss();
    void OnSnooze();

protected:
    LRESULT OnSelectionChanged(WPARAM wParam, LPARAM lParam);
    void OnSize(UINT nType, int cx, int cy);

private:
    void LoadLists();
    void CreateControls();
    void FillSnoozeChoice();
    void BuildLayout();
    bool CollectPass(CAlarmScheduler* pScheduler, CDueAlarmArray& due, int nInitialSnoozed, bool bManual, bool bForce,
                     bool& bShow);
    void ShowWindowNow();
    // After a dismiss or snooze: stop the sound, tell the owner, store.
    void AfterListChange(bool bHideWhenEmpty);
    void NotifyRemindersChanged();
    void AddCurrentTo(CDueAlarmArray& list, const COleDateTime& snoozeEnd);

    CLanguage* m_pLanguage;
    CDueAlarmArray m_dismissed;
    CDueAlarmArray m_snoozed;
    CAlarmReminderDlg** m_ppOwnerPtr = nullptr;
    std::function<void()> m_onRemindersChanged;
    bool m_bLayoutReady = false;

    CStaticImage* m_pIcon = nullptr;
    CAlarmReminderList* m_pList = nullptr;
    CStaticText* m_pLabel = nullptr;
    CSButton* m_pDismissAll = nullptr;
    CSButton* m_pOpen = nullptr;
    CSButton* m_pDismiss = nullptr;
    CSButton* m_pSnooze = nullptr;
    CSDropButtonEx* m_pSnoozeChoice = nullptr;
    CUILayout* m_pUpper = nullptr;
    CUILayout* m_pButtonRow = nullptr;
    CUIGridLayout* m_pSnoozeGroup = nullptr;
};
