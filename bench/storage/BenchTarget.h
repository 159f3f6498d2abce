#pragma once

#include "Shared/framework/CString.h"

#include <windows.h>

#include <vector>

// One storage engine under the benchmark. Keys are the engine's own record
// keys as 64-bit numbers. Every change is its own write-through operation.
class CBenchTarget
{
public:
    virtual ~CBenchTarget() = default;

    virtual LPCWSTR GetName() const = 0;
    // Creates an empty store inside the folder.
    virtual bool Create(const CString& strFolder) = 0;
    virtual bool Insert(const BYTE* pData, UINT32 nSize, LONGLONG& nKey) = 0;
    virtual bool Read(LONGLONG nKey, std::vector<BYTE>& data) = 0;
    virtual bool Update(LONGLONG nKey, const BYTE* pData, UINT32 nSize) = 0;
    virtual bool Delete(LONGLONG nKey) = 0;
    virtual bool Close() = 0;
    virtual bool Reopen() = 0;
    // Bytes on disk, all of the store's files together.
    virtual ULONGLONG GetFileSize() = 0;
    // A line about the last reopen, empty when there is nothing to say.
    virtual CString DescribeReopen() { return CString(); }
    // Removes the store's files (closed).
    virtual void Remove() = 0;
};
