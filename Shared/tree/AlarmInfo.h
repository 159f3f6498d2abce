#pragma once

#include "Shared/core/CIntArray.h"
#include "Shared/core/TextSearch.h"
#include "Shared/framework/CArray.h"
#include "Shared/framework/COleDateTime.h"
#include "Shared/framework/CString.h"

#include <windows.h>

class CArchive;
class CSearchQuery;

// One reminder: a time of day and a recurrence rule over day numbers (whole
// OLE dates). Fields are public: the alarm editor fills them directly.
class CAlarmInfo
{
public:
    enum Kind
    {
        Once = 0,
        EveryNDays = 1,
        WeeklyOnWeekdays = 2,
        MonthlyByDate = 3,
        MonthlyByWeekday = 4,
        Yearly = 5
    };

    static const int kReservedBytes = 100;
    // Day number used as the last day when the alarm has no end.
    static const int kNoEndDay = 99999999;

    // Enabled, today at the present local time of day, kind 0, interval 1,
    // number 1, no end.
    CAlarmInfo();
    CAlarmInfo(const CAlarmInfo& src);
    CAlarmInfo& operator=(const CAlarmInfo& src);
    virtual ~CAlarmInfo();

    void Copy(const CAlarmInfo& src);
    // Every field; the end day only when has-end is set.
    bool IsEqual(const CAlarmInfo& other) const;

    // Whether the alarm falls on the date's day; the time of day is ignored.
    // Never throws.
    bool IsDueOn(const COleDateTime& date) const;

    // Weekday 1 (Sunday) .. 7. An empty mask stands for the start day's weekday.
    bool IsWeekdaySet(int nWeekday) const;
    void SetWeekday(int nWeekday, bool bOn);

    // Takes the smallest number >= 2 not in nNumbers; with bAdd appends it.
    CIntArray& AssignUniqueNumber(CIntArray& nNumbers, bool bAdd);

    // The description, with " (title)" behind it when the item title is not
    // empty; the title alone for an empty description. Null: no item.
    void GetDisplayText(CString& strOut, LPCWSTR pszItemTitle) const;
    // The same for a tree item, through its display title (GetTitle(true)).
    template <class TItem>
    requires requires(TItem* p) { p->GetTitle(true); }
    void GetDisplayText(CString& strOut, TItem* pItem) const
    {
        if (pItem == nullptr)
        {
            GetDisplayText(strOut, static_cast<LPCWSTR>(nullptr));
            return;
        }
        CString strTitle(pItem->GetTitle(true));
        GetDisplayText(strOut, strTitle.GetString());
    }

    // Whether the description contains strText.
    bool FindText(const CString& strText, bool bCaseSensitive, bool bWholeWord) const;
    bool MatchesQuery(const CSearchQuery& query, CString* pSnippet) const;

    LONGLONG GetSizeEstimate() const;

    // Loads or stores by the archive's mode. A failed load throws and leaves
    // the alarm unchanged.
    void Serialize(CArchive& ar);

    bool m_bEnabled;
    double m_dTimeOfDay; // fraction of a day
    int m_nStartDay;     // days since 30 December 1899
    bool m_bHasEnd;
    int m_nEndDay; // last possible day; only with m_bHasEnd
    int m_nKind;
    int m_nInterval; // below 1 counts as 1
    CString m_strDescription;
    CString m_strText2;
    CString m_strText3;
    int m_nNumber;       // 1 the item's own alarm, 2.. embedded in a note body
    BYTE m_nWeekdayMask; // bit n-1 for weekday n
    CArray<LONGLONG, LONGLONG> m_values;
    BYTE m_nExtraFlag;
    BYTE m_reserved[kReservedBytes];

private:
    struct CalendarDay
    {
        int nYear;
        int nMonth;
        int nDay;
        int nWeekday;
    };

    static bool ToCalendarDay(int nDayNumber, CalendarDay& day);
    bool MatchesRule(int nDayNumber) const;
    bool MatchesWeekly(int nDayNumber, long long nDiff, int nInterval) const;
    bool MatchesCalendarRule(int nDayNumber, int nInterval) const;
    void Store(CArchive& ar) const;
    void Load(CArchive& ar);
};
