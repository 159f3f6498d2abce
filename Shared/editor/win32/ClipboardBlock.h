#pragma once

#include "Shared/framework/CString.h"

#include <windows.h>

#include <cstddef>

// A global memory block locked for reading for the object's lifetime. The
// size is GlobalSize's: data of other programs is read only within it.
class CClipboardBlock
{
public:
    explicit CClipboardBlock(HANDLE hData);
    ~CClipboardBlock();

    bool IsLocked() const { return m_pData != nullptr; }
    const BYTE* GetData() const { return m_pData; }
    size_t GetSize() const { return m_nSize; }
    // The bytes up to the first zero byte or the block's end.
    CStringA GetNarrowText() const;
    // The UTF-16 units up to the first zero unit or the block's end.
    CString GetWideText() const;

    CClipboardBlock(const CClipboardBlock&) = delete;
    CClipboardBlock& operator=(const CClipboardBlock&) = delete;

private:
    HGLOBAL m_hData;
    const BYTE* m_pData;
    size_t m_nSize;
};

// A moveable, zeroed block with the bytes and nZeroBytes zero bytes behind
// them; null when memory cannot be had.
HGLOBAL MakeClipboardBlock(const void* pData, size_t nSize, size_t nZeroBytes);

// The "HTML Format" text of a UTF-8 page: the version header with the
// page's offsets, the page between the fragment comments.
CStringA MakeHtmlClipboardText(const CStringA& strPage);
