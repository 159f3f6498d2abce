#pragma once

#include "Shared/outline/TreeAttributeBlock.h"

// The 200-byte attribute block of folders and notes, stored as it lies in
// the records' attribute fields (little-endian):
//   0 flags (bit 0 read-only, 1 bold, 2 text colour set, 3 own alarm,
//     4 background colour set), 8 task byte (bit 0 task, bits 1-7 percent),
//   12 text colour, 16 priority, 20 icon (command number, icon + 987),
//   32 folder password hash, 40 background colour; the rest reserved, 0.
class CItemExtAttributes : public CTreeAttributeBlock
{
public:
    static const UINT32 kSize = 200;

    enum Flags
    {
        kReadOnly = 0x01,
        kBold = 0x02,
        kTextColorSet = 0x04,
        kOwnAlarm = 0x08,
        kBackColorSet = 0x10
    };

    enum Priority
    {
        kPriorityNormal = 0,
        kPriorityIgnore = 1,
        kPriorityLow = 2,
        kPriorityHigh = 3
    };

    static const int kIconCommandBase = 987;

    CItemExtAttributes();

    UINT32 GetSize() const override { return kSize; }
    BYTE* GetData() override { return m_data; }

    bool HasFlag(BYTE nFlag) const { return (m_data[0] & nFlag) != 0; }
    void SetFlag(BYTE nFlag, bool bOn);
    bool IsTask() const { return (m_data[8] & 1) != 0; }
    int GetTaskPercent() const { return m_data[8] >> 1; }
    // Percent 0-100; a negative percent makes the item no task.
    void SetTask(int nPercent);
    BYTE GetTaskByte() const { return m_data[8]; }
    void SetTaskByte(BYTE nValue) { m_data[8] = nValue; }
    COLORREF GetTextColor() const { return ReadU32(12); }
    void SetTextColor(COLORREF cr) { WriteU32(12, cr); }
    UINT32 GetPriority() const { return ReadU32(16); }
    void SetPriority(UINT32 nPriority) { WriteU32(16, nPriority); }
    UINT32 GetIcon() const { return ReadU32(20); }
    void SetIcon(UINT32 nIcon) { WriteU32(20, nIcon); }
    ULONGLONG GetPasswordHash() const;
    void SetPasswordHash(ULONGLONG nHash);
    COLORREF GetBackColor() const { return ReadU32(40); }
    void SetBackColor(COLORREF cr) { WriteU32(40, cr); }

    bool IsAllZero() const;
    void Clear();
    void CopyFrom(const CItemExtAttributes& src);
    // Resets the block to zeros when a value is out of range or the last
    // reserved word is not 0; true when it was valid.
    bool Validate();

private:
    UINT32 ReadU32(int nOffset) const;
    void WriteU32(int nOffset, UINT32 nValue);

    BYTE m_data[kSize];
};

// The state icons an item with this block shows beside its title (the block
// may be null): their number, and the icon at an index (-1 for a negative
// index or no block, 0 past the end).
int GetItemStateIconCount(const CItemExtAttributes* pBlock);
int GetItemStateIcon(const CItemExtAttributes* pBlock, int nIndex);
// Colours (0xFEFFFF when unset), bold and completed from the block; 0.
int GetItemDisplayAttributes(const CItemExtAttributes* pBlock, int* pTextColor, int* pBackColor, bool* pBold,
                             bool* pCompleted);
