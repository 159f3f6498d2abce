/*
 * Reads and writes fields at fixed offsets inside one 200-byte block, then turns such a block into
 * what an item shows. The setters store values without range checks, apart from the percent clamp
 * in SetTask, so Validate is the step that rejects a bad block, and it does so by zeroing all of
 * it. The free functions at the end only read the block and accept null; both icon functions build
 * the same list, so index and count agree.
 */
#include "ItemExtAttributes.h"

#include "Shared/framework/CArray.h"

#include <cstring>

namespace
{
const UINT32 kMaxPriority = 100;
const int kMaxTaskPercentByte = 200; // byte 8 without bit 0
const int kLastWordOffset = 196;
const int kHashOffset = 32;
} // namespace

CItemExtAttributes::CItemExtAttributes() : m_data{}
{
}

void CItemExtAttributes::SetFlag(BYTE nFlag, bool bOn)
{
    m_data[0] = static_cast<BYTE>(bOn ? (m_data[0] | nFlag) : (m_data[0] & ~nFlag));
}

void CItemExtAttributes::SetTask(int nPercent)
{
    // The percent sits above the task bit: 50 becomes 50 << 1 | 1 = 101, and 0 becomes 1, still a
    // task. A negative percent stores 0, which clears the bit.
    m_data[8] = nPercent < 0 ? 0 : static_cast<BYTE>((nPercent > 100 ? 100 : nPercent) << 1 | 1);
}

ULONGLONG CItemExtAttributes::GetPasswordHash() const
{
    ULONGLONG nHash = 0;
    // Copied bytewise because a BYTE array promises no alignment for a 64-bit read.
    memcpy(&nHash, m_data + kHashOffset, sizeof(nHash));
    return nHash;
}

void CItemExtAttributes::SetPasswordHash(ULONGLONG nHash)
{
    memcpy(m_data + kHashOffset, &nHash, sizeof(nHash));
}

bool CItemExtAttributes::IsAllZero() const
{
    for (BYTE b : m_data)
    {
        if (b != 0)
        {
            return false;
        }
    }
    return true;
}

void CItemExtAttributes::Clear()
{
    memset(m_data, 0, sizeof(m_data));
}

void CItemExtAttributes::CopyFrom(const CItemExtAttributes& src)
{
    memcpy(m_data, src.m_data, sizeof(m_data));
}

bool CItemExtAttributes::Validate()
{
    // Masking bit 0 lets 100 percent through both as a task (201) and without the bit (200); 202
    // or more fails.
    bool bValid = GetPriority() <= kMaxPriority && (m_data[8] & ~1) <= kMaxTaskPercentByte &&
                  ReadU32(kLastWordOffset) == 0;
    if (!bValid)
    {
        Clear();
    }
    return bValid;
}

UINT32 CItemExtAttributes::ReadU32(int nOffset) const
{
    UINT32 nValue = 0;
    memcpy(&nValue, m_data + nOffset, sizeof(nValue));
    return nValue;
}

void CItemExtAttributes::WriteU32(int nOffset, UINT32 nValue)
{
    memcpy(m_data + nOffset, &nValue, sizeof(nValue));
}

namespace
{
// The state icons of an attribute block, in their order.
void CollectStateIcons(const CItemExtAttributes* pBlock, CArray<int, int>& icons)
{
    if (pBlock == nullptr)
    {
        return;
    }
    // One icon serves both causes, so a read-only item with a password hash adds it once.
    if (pBlock->HasFlag(CItemExtAttributes::kReadOnly) || pBlock->GetPasswordHash() != 0)
    {
        icons.Add(8);
    }
    if (pBlock->HasFlag(CItemExtAttributes::kOwnAlarm))
    {
        icons.Add(7);
    }
    UINT32 nPriority = pBlock->GetPriority();
    if (nPriority != 0)
    {
        // Any other nonzero priority, kPriorityIgnore included, gets 11.
        icons.Add(nPriority == CItemExtAttributes::kPriorityHigh  ? 9
                  : nPriority == CItemExtAttributes::kPriorityLow ? 10
                                                                  : 11);
    }
    if (pBlock->IsTask())
    {
        icons.Add(pBlock->GetTaskPercent() < 100 ? 6 : 5);
    }
    if (pBlock->GetIcon() != 0)
    {
        // The field holds a command number, so a stored 990 yields icon 3; 0 means no icon was
        // chosen.
        icons.Add(static_cast<int>(pBlock->GetIcon()) - CItemExtAttributes::kIconCommandBase);
    }
}
} // namespace

int GetItemStateIcon(const CItemExtAttributes* pBlock, int nIndex)
{
    if (nIndex < 0)
    {
        return -1;
    }
    if (pBlock == nullptr)
    {
        return -1;
    }
    CArray<int, int> icons;
    CollectStateIcons(pBlock, icons);
    return nIndex < icons.GetSize() ? icons[nIndex] : 0;
}

int GetItemStateIconCount(const CItemExtAttributes* pBlock)
{
    CArray<int, int> icons;
    CollectStateIcons(pBlock, icons);
    return static_cast<int>(icons.GetSize());
}

int GetItemDisplayAttributes(const CItemExtAttributes* pBlock, int* pTextColor, int* pBackColor, bool* pBold,
                             bool* pCompleted)
{
    const int kDefaultColor = 0xFEFFFF;
    bool bHas = pBlock != nullptr;
    if (pTextColor != nullptr)
    {
        *pTextColor = bHas && pBlock->HasFlag(CItemExtAttributes::kTextColorSet)
                          ? static_cast<int>(pBlock->GetTextColor())
                          : kDefaultColor;
    }
    if (pBackColor != nullptr)
    {
        *pBackColor = bHas && pBlock->HasFlag(CItemExtAttributes::kBackColorSet)
                          ? static_cast<int>(pBlock->GetBackColor())
                          : kDefaultColor;
    }
    if (pBold != nullptr)
    {
        *pBold = bHas && pBlock->HasFlag(CItemExtAttributes::kBold);
    }
    // The task bit has to be tested too, since a byte of 200 also reads as 100 percent but is no
    // task.
    if (pCompleted != nullptr)
    {
        *pCompleted = bHas && pBlock->IsTask() && pBlock->GetTaskPercent() == 100;
    }
    return 0;
}

