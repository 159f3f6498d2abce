/*
 * Caches two lists of due alarms, one for the day before and one for today, and hands out copies
 * of them. CollectDueAlarms judges whether the cache is stale and, if so, has Rebuild walk the
 * tree twice, once for each day; WalkTree passes a node's alarms to ExamineList, which adds the
 * entries. InvalidateForItem only sets m_bDirty, so the lists themselves are not redone until the
 * next collect.
 */
#include "AlarmScheduler.h"

#include "Shared/core/Clock.h"
#include "Shared/tree/AlarmInfoArray.h"
#include "Shared/outline/TreeFolderNode.h"
#include "app/model/DataCenter.h"

#include <cmath>
#include <vector>

CAlarmScheduler::CAlarmScheduler(CDataCenter* pOwner)
    : m_pOwner(pOwner), m_bDirty(true), m_nDay(0), m_dNextTime(0)
{
}

bool CAlarmScheduler::CollectDueAlarms(CDueAlarmArray& out, bool bOnlyWhenChanged, bool bForce, double dNow)
{
    bool bChanged = false;
    try
    {
        if (dNow == 0)
        {
            dNow = static_cast<double>(ClockNow());
        }
        int nDay = static_cast<int>(std::floor(dNow));
        bool bStale = bForce || m_bDirty || (m_dNextTime != 0 && dNow >= m_dNextTime) || nDay != m_nDay;
        if (bStale && m_pOwner != nullptr && m_pOwner->GetRootFolder() != nullptr)
        {
            Rebuild(dNow);
            bChanged = true;
        }
        // With bOnlyWhenChanged set and nothing rebuilt, out keeps whatever the caller had in it.
        if (bChanged || !bOnlyWhenChanged)
        {
            out.RemoveAll();
            for (const CDueAlarmArray* pList : {&m_previousDay, &m_today})
            {
                for (INT_PTR i = 0; i < pList->GetSize(); ++i)
                {
                    DueAlarmEntry entry;
                    entry.CopyFrom(pList->GetAt(i));
                    out.Add(entry);
                }
            }
        }
    }
    catch (...)
    {
    }
    return bChanged;
}

void CAlarmScheduler::Rebuild(double dNow)
{
    m_today.RemoveAll();
    m_previousDay.RemoveAll();
    m_dNextTime = 0;
    CTreeNode* pRoot = m_pOwner->GetRootFolder();
    WalkTree(pRoot, COleDateTime(dNow), dNow, true);
    WalkTree(pRoot, COleDateTime(dNow - 1.0), dNow, false);
    // Set only after both walks, so if one throws, a dirty flag or a new day still calls for a
    // rebuild at the next collect.
    m_nDay = static_cast<int>(std::floor(dNow));
    m_bDirty = false;
}

void CAlarmScheduler::WalkTree(CTreeNode* pNode, const COleDateTime& date, double dLimit, bool bToday)
{
    // Depth first, each node before its children.
    std::vector<CTreeNode*> stack{pNode};
    while (!stack.empty())
    {
        CTreeNode* pNext = stack.back();
        stack.pop_back();
        CAlarmInfoArray* pAlarms = pNext->GetAlarms(false);
        if (pAlarms != nullptr)
        {
            ExamineList(pNext, *pAlarms, date, dLimit, bToday);
        }
        if (!pNext->IsFolder())
        {
            continue;
        }
        auto* pFolder = static_cast<CTreeFolderNode*>(pNext);
        // Pushed last to first, so that the first child is popped next and entries are added in
        // tree order.
        for (int i = pFolder->GetChildCount(false) - 1; i >= 0; --i)
        {
            stack.push_back(pFolder->GetChild(i, false));
        }
    }
}

void CAlarmScheduler::ExamineList(CTreeNode* pNode, CAlarmInfoArray& alarms, const COleDateTime& date, double dLimit,
                                  bool bToday)
{
    // An exception ends the scan of this node's alarms only; entries already added stay and
    // WalkTree goes on with the next node.
    try
    {
        double dDay = std::floor(static_cast<double>(date));
        for (INT_PTR i = 0; i < alarms.GetSize(); ++i)
        {
            const CAlarmInfo& alarm = alarms.GetAt(i);
            if (!alarm.IsDueOn(date))
            {
                continue;
            }
            double dTime = alarm.m_dTimeOfDay - std::floor(alarm.m_dTimeOfDay);
            // Only the fraction of the stored time counts: date 45000.75 with 0.375 (09:00) gives
            // 45000.375, which is due. The second walk has date 44999.75 and gives 44999.375; its
            // results lie before today, so they pass the limit whatever the hour.
            double dOccurrence = dDay + dTime;
            if (dLimit >= dOccurrence)
            {
                DueAlarmEntry entry;
                entry.m_due = COleDateTime(dOccurrence);
                entry.m_itemId = pNode->GetId();
                entry.m_nAlarmNumber = alarm.m_nNumber;
                entry.m_second = COleDateTime(0.0);
                (bToday ? m_today : m_previousDay).Add(entry);
            }
            if (bToday && (m_dNextTime == 0 || dOccurrence < m_dNextTime))
            {
                m_dNextTime = dOccurrence;
            }
        }
    }
    catch (...)
    {
    }
}

bool CAlarmScheduler::ListHasItem(const CDueAlarmArray& list, const CRecordId& id) const
{
    for (INT_PTR i = 0; i < list.GetSize(); ++i)
    {
        if (list.GetAt(i).m_itemId == id)
        {
            return true;
        }
    }
    return false;
}

void CAlarmScheduler::InvalidateForItem(const CRecordId& id)
{
    try
    {
        // The lists are checked first because an item in them may just have been deleted or lost
        // its alarms, and the tree search below would then find nothing to react to.
        if (id.IsZero() || ListHasItem(m_today, id) || ListHasItem(m_previousDay, id))
        {
            m_bDirty = true;
            return;
        }
        CTreeNode* pNode = m_pOwner != nullptr ? m_pOwner->GetRootFolder()->FindById(id, true) : nullptr;
        CAlarmInfoArray* pAlarms = pNode != nullptr ? pNode->GetAlarms(false) : nullptr;
        if (pAlarms != nullptr && pAlarms->GetSize() > 0)
        {
            m_bDirty = true;
        }
    }
    catch (...)
    {
    }
}
