#pragma once

#include "app/model/DueAlarmArray.h"

class CAlarmInfoArray;
class CDataCenter;
class CTreeNode;

// Finds the alarms of the whole tree that are due: today's occurrences whose
// time has come and every occurrence of the previous day. The lists are
// rebuilt only when they may be stale (invalidated, a new day, or the next
// occurrence time reached).
class CAlarmScheduler
{
public:
    explicit CAlarmScheduler(CDataCenter* pOwner);

    // Fills out (previous day first) when the lists changed or bOnlyWhenChanged
    // is not set; true when a rebuild happened. dNow (an OLE date, 0 for the
    // present local time) exists for tests.
    bool CollectDueAlarms(CDueAlarmArray& out, bool bOnlyWhenChanged, bool bForce, double dNow = 0);
    void InvalidateForItem(const CRecordId& id);

    double GetNextTime() const { return m_dNextTime; }
    bool IsDirty() const { return m_bDirty; }

    CAlarmScheduler(const CAlarmScheduler&) = delete;
    CAlarmScheduler& operator=(const CAlarmScheduler&) = delete;

private:
    void Rebuild(double dNow);
    void WalkTree(CTreeNode* pNode, const COleDateTime& date, double dLimit, bool bToday);
    void ExamineList(CTreeNode* pNode, CAlarmInfoArray& alarms, const COleDateTime& date, double dLimit, bool bToday);
    bool ListHasItem(const CDueAlarmArray& list, const CRecordId& id) const;

    CDataCenter* m_pOwner;
    bool m_bDirty;
    int m_nDay;
    double m_dNextTime;
    CDueAlarmArray m_today;
    CDueAlarmArray m_previousDay;
};
