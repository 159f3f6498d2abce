#pragma once

#include <windows.h>

// A node's optional attribute block: a size and, for blocks that carry data,
// that many bytes. The engine's default block reports 8 bytes and has none.
class CTreeAttributeBlock
{
public:
    virtual ~CTreeAttributeBlock() = default;

    virtual UINT32 GetSize() const { return 8; }
    // Null for a block without data bytes.
    virtual BYTE* GetData() { return nullptr; }
    const BYTE* GetData() const { return const_cast<CTreeAttributeBlock*>(this)->GetData(); }
};
