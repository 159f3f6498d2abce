// Sorting a folder's children from the tree's sort commands.
#include "FolderItem.h"

#include "Shared/core/SortWithContext.h"
#include "Shared/core/StringCompare.h"
#include "Shared/tree/AlarmInfoArray.h"
#include "app/model/DataCenter.h"
#include "app/model/ItemExtAttributes.h"

#include <cmath>

namespace
{
// Handed to the comparison as an untyped pointer. It lives on the stack of SortEntries, so it is
// valid for the duration of that one sort only.
struct SortContext
{
    int m_nCommand;
    CTreeNode* m_pRecycleBin; // only when the root is sorted
};

// Lower keys come first: ignore, low, normal, high, then every other value. An item without an
// attribute block is ranked as if its priority were 0.
int PriorityKey(CTreeNode* pNode)
{
    auto* pBlock = static_cast<CItemExtAttributes*>(pNode->GetExtAttributes(false));
    switch (pBlock != nullptr ? pBlock->GetPriority() : 0)
    {
    case CItemExtAttributes::kPriorityIgnore:
        return 0;
    case CItemExtAttributes::kPriorityLow:
        return 1;
    case CItemExtAttributes::kPriorityNormal:
        return 2;
    case CItemExtAttributes::kPriorityHigh:
        return 3;
    default:
        return 4;
    }
}

CItemExtAttributes* BlockOf(CTreeNode* pNode)
{
    return static_cast<CItemExtAttributes*>(pNode->GetExtAttributes(false));
}

// Reduces a 64-bit difference to a sign. A plain cast to int would lose the high bits: a
// difference of 4294967296 would become 0 and read as a tie.
int Sign(LONGLONG nValue)
{
    return nValue < 0 ? -1 : (nValue > 0 ? 1 : 0);
}

// Items with the key first (ordered by the key), items without after them.
int CompareOptional(bool bHasA, LONGLONG nA, bool bHasB, LONGLONG nB)
{
    // Decided before the keys are looked at, so the 0 that callers pass for a missing key never
    // competes with a real one.
    if (bHasA != bHasB)
    {
        return bHasA ? -1 : 1;
    }
    // Two items without the key tie here and are left to the name comparison. With keys 30 and 80
    // the sign is -1, so the smaller key comes first.
    return bHasA ? Sign(nA - nB) : 0;
}

LONGLONG LocalSeconds(const FILETIME& ft)
{
    FILETIME local;
    // File times count units of 100 nanoseconds, so the division gives whole seconds. Items dated
    // within the same second therefore tie and fall back to name order.
    FileTimeToLocalFileTime(&ft, &local);
    return static_cast<LONGLONG>((static_cast<ULONGLONG>(local.dwHighDateTime) << 32 | local.dwLowDateTime) /
                                 10000000ull);
}

// Start day and time of day in whole seconds of the own alarm, or false.
bool OwnAlarmKey(CTreeNode* pNode, LONGLONG& nKey)
{
    CAlarmInfoArray* pAlarms = pNode->GetAlarms(false);
    int nIndex = pAlarms != nullptr ? pAlarms->FindByNumber(1) : -1;
    if (nIndex < 0)
    {
        return false;
    }
    const CAlarmInfo& alarm = pAlarms->GetAt(nIndex);
    // Day 2 at 0.5 gives 2 * 86400 + 43200 = 216000. The product is rounded because a fraction of
    // a day is seldom exact in binary, and truncation could lose a second.
    nKey = static_cast<LONGLONG>(alarm.m_nStartDay) * 86400 + std::llround(alarm.m_dTimeOfDay * 86400.0);
    return true;
}

// Drops one leading quotation mark, so a quoted title sorts by its first word and not among the
// punctuation. A closing quote stays.
CString SortTitle(CTreeNode* pNode)
{
    CString strTitle = pNode->GetTitle(true);
    return !strTitle.IsEmpty() && strTitle[0] == L'"' ? strTitle.Mid(1) : strTitle;
}

int CompareByName(const SortContext& context, CTreeNode* pA, CTreeNode* pB)
{
    if (context.m_pRecycleBin != nullptr && (pA == context.m_pRecycleBin || pB == context.m_pRecycleBin))
    {
        // The bin goes after every other item. Comparing it with itself must give 0, or the order
        // would contradict itself.
        return pA == pB ? 0 : (pA == context.m_pRecycleBin ? 1 : -1);
    }
    return CompareNatural(SortTitle(pA), SortTitle(pB));
}

// Returns 0 for a tie, which CompareChildren then settles by name.
int CompareByCommand(int nCommand, CTreeNode* pA, CTreeNode* pB)
{
    CItemExtAttributes* pBlockA = BlockOf(pA);
    CItemExtAttributes* pBlockB = BlockOf(pB);
    switch (nCommand)
    {
    case CFolderItem::kSortByPriority:
        return PriorityKey(pA) - PriorityKey(pB);
    case CFolderItem::kSortByCompletion:
        return CompareOptional(pBlockA != nullptr && pBlockA->IsTask(), pBlockA ? pBlockA->GetTaskPercent() : 0,
                               pBlockB != nullptr && pBlockB->IsTask(), pBlockB ? pBlockB->GetTaskPercent() : 0);
    case CFolderItem::kSortBySize:
        // The operands are swapped to put the largest first: with A at 100 and B at 300 the result
        // is 1, so A follows B.
        return Sign(pB->GetSizeEstimate() - pA->GetSizeEstimate());
    case CFolderItem::kSortByCreated:
    case CFolderItem::kSortByModified:
    {
        FILETIME a[2] = {};
        FILETIME b[2] = {};
        pA->GetDates(&a[0], &a[1]);
        pB->GetDates(&b[0], &b[1]);
        int i = nCommand == CFolderItem::kSortByCreated ? 0 : 1;
        // Swapped as for sizes, so the newest item comes first.
        return Sign(LocalSeconds(b[i]) - LocalSeconds(a[i]));
    }
    case CFolderItem::kSortByAlarm:
    {
        LONGLONG nA = 0;
        LONGLONG nB = 0;
        bool bA = OwnAlarmKey(pA, nA);
        bool bB = OwnAlarmKey(pB, nB);
        return CompareOptional(bA, nA, bB, nB);
    }
    case CFolderItem::kSortByType:
        return pA->GetKind() - pB->GetKind();
    case CFolderItem::kSortByIcon:
        // Icon 0 counts as having no icon, so such items follow those with one.
        return CompareOptional(pBlockA != nullptr && pBlockA->GetIcon() != 0, pBlockA ? pBlockA->GetIcon() : 0,
                               pBlockB != nullptr && pBlockB->GetIcon() != 0, pBlockB ? pBlockB->GetIcon() : 0);
    case CFolderItem::kSortByColor:
    {
        bool bTextA = pBlockA != nullptr && pBlockA->HasFlag(CItemExtAttributes::kTextColorSet);
        bool bTextB = pBlockB != nullptr && pBlockB->HasFlag(CItemExtAttributes::kTextColorSet);
        // The flag decides whether a colour exists, since 0 is itself a valid colour. Keys are
        // negated to put higher colour values first, and the cast comes before the minus so that
        // the negation is done in 64 bits.
        int nResult = CompareOptional(bTextA, bTextA ? -static_cast<LONGLONG>(pBlockA->GetTextColor()) : 0, bTextB,
                                      bTextB ? -static_cast<LONGLONG>(pBlockB->GetTextColor()) : 0);
        if (nResult != 0)
        {
            return nResult;
        }
        // Reached only when both items have the same text colour or neither has one.
        bool bBackA = pBlockA != nullptr && pBlockA->HasFlag(CItemExtAttributes::kBackColorSet);
        bool bBackB = pBlockB != nullptr && pBlockB->HasFlag(CItemExtAttributes::kBackColorSet);
        return CompareOptional(bBackA, bBackA ? -static_cast<LONGLONG>(pBlockA->GetBackColor()) : 0, bBackB,
                               bBackB ? -static_cast<LONGLONG>(pBlockB->GetBackColor()) : 0);
    }
    default:
        return 0;
    }
}

int CompareChildren(CTreeNode* pNodeA, CTreeNode* pNodeB, void* pContext)
{
    const auto& context = *static_cast<const SortContext*>(pContext);
    int nResult = context.m_nCommand == CFolderItem::kSortByName ? 0 : CompareByCommand(context.m_nCommand, pNodeA, pNodeB);
    return nResult != 0 ? nResult : CompareByName(context, pNodeA, pNodeB);
}
} // namespace

// Reorders the list in memory only; saving and notifying are left to SortChildren. False means the
// command is unknown and the order is untouched.
bool CFolderItem::SortEntries(int nCommand)
{
    INT_PTR nCount = m_children.GetSize();
    CTreeNode* pBin = GetParent() == nullptr && m_pDataCenter != nullptr ? m_pDataCenter->GetRecycleBin(false) : nullptr;
    if (nCommand == kSortReverse)
    {
        // One past the last entry to reverse. A bin in last place stays there: A, B, C, bin
        // becomes C, B, A, bin.
        INT_PTR nEnd = nCount;
        if (pBin != nullptr && nCount > 0 && m_children[nCount - 1] == pBin)
        {
            --nEnd;
        }
        for (INT_PTR i = 0, j = nEnd - 1; i < j; ++i, --j)
        {
            CTreeNode* pSwap = m_children[i];
            m_children[i] = m_children[j];
            m_children[j] = pSwap;
        }
        return true;
    }
    // Relies on the sort commands being numbered without gaps from name to colour. A new command
    // outside that range would be refused here.
    if (nCommand < kSortByName || nCommand > kSortByColor)
    {
        return false;
    }
    SortContext context{nCommand, pBin};
    SortWithContext(m_children.GetData(), nCount, &context, CompareChildren);
    return true;
}

void CFolderItem::SortChildren(int nCommand)
{
    try
    {
        // An empty folder returns before access is asked for, so no one is prompted for a sort
        // that has nothing to do.
        if (m_children.GetSize() == 0 || (IsLocked() && !RequestAccess(nullptr)))
        {
            return;
        }
        if (!SortEntries(nCommand))
        {
            return;
        }
        for (INT_PTR i = m_children.GetSize() - 1; i >= 0; --i)
        {
            // Each child is marked, even one that kept its place, because the sort does not report
            // which entries moved.
            MarkItemChangedForSync(m_children[i], kSyncChangedChildren);
        }
        Save(kPartChildren, true, false);
        NotifyChanged(kTreeChangeChildren);
    }
    catch (...)
    {
    }
}
