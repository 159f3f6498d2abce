/*
 * Puts raw blocks on the Windows clipboard and reads them back, so that tests can play the other
 * program. Text and file lists are first turned into bytes, which are then set together with their
 * format numbers; reading returns bytes again. Setting and reading each open and close the
 * clipboard themselves, so neither may be called while the caller has it open. A separate holder
 * keeps it open from a second thread, for tests of a busy clipboard.
 */
#pragma once

#include "Shared/framework/CString.h"

#include <windows.h>
#include <shlobj.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace cliptest
{
using Bytes = std::vector<BYTE>;
using Block = std::pair<UINT, Bytes>;

// Narrow("ab") gives three bytes, the last one zero; without termination it gives two, for testing
// readers that must not rely on the null.
inline Bytes Narrow(const std::string& text, bool bTerminated = true)
{
    Bytes bytes(text.begin(), text.end());
    if (bTerminated)
    {
        bytes.push_back(0);
    }
    return bytes;
}

inline Bytes Wide(const std::wstring& text, bool bTerminated = true)
{
    // The buffer starts zeroed, so the terminator is already in place after the copy. With
    // two-byte characters L"ab" takes 6 bytes, or 4 unterminated.
    Bytes bytes(text.size() * sizeof(wchar_t) + (bTerminated ? sizeof(wchar_t) : 0), 0);
    std::memcpy(bytes.data(), text.data(), text.size() * sizeof(wchar_t));
    return bytes;
}

// The clipboard emptied and given exactly these blocks (each exactly as
// large as its bytes, as another program may make them).
inline bool SetBlocks(const std::vector<Block>& blocks)
{
    if (!::OpenClipboard(nullptr))
    {
        return false;
    }
    ::EmptyClipboard();
    bool bOk = true;
    for (const Block& block : blocks)
    {
        // A moveable block of zero bytes could not be locked, so an empty block is given one byte,
        // whose value is not set.
        HGLOBAL hData = ::GlobalAlloc(GMEM_MOVEABLE, block.second.empty() ? 1 : block.second.size());
        void* pData = hData != nullptr ? ::GlobalLock(hData) : nullptr;
        if (pData == nullptr)
        {
            // One failed block does not stop the others; the result is false all the same.
            bOk = false;
            continue;
        }
        if (!block.second.empty())
        {
            std::memcpy(pData, block.second.data(), block.second.size());
        }
        ::GlobalUnlock(hData);
        // The call stands before bOk so that it is made even after an earlier failure. Once it
        // succeeds, the memory belongs to the system and must not be freed here.
        bOk = ::SetClipboardData(block.first, hData) != nullptr && bOk;
    }
    ::CloseClipboard();
    return bOk;
}

// The clipboard's block in a format, copied out; empty when absent.
inline Bytes Read(UINT nFormat)
{
    Bytes data;
    // A clipboard that cannot be opened gives the same empty result as a missing format.
    if (!::OpenClipboard(nullptr))
    {
        return data;
    }
    HGLOBAL hData = ::GetClipboardData(nFormat);
    const BYTE* pData = hData != nullptr ? static_cast<const BYTE*>(::GlobalLock(hData)) : nullptr;
    if (pData != nullptr)
    {
        // The copy is made before closing, as the handle stays the clipboard's. GlobalSize may
        // round up, so extra bytes can follow the data.
        data.assign(pData, pData + ::GlobalSize(hData));
        ::GlobalUnlock(hData);
    }
    ::CloseClipboard();
    return data;
}

inline CString ReadUnicodeText()
{
    const Bytes data = Read(CF_UNICODETEXT);
    // CString stops at the first null, which drops such extra bytes. A block smaller than one
    // character gives an empty string.
    return data.size() >= sizeof(wchar_t) ? CString(reinterpret_cast<const wchar_t*>(data.data())) : CString();
}

// A CF_HDROP block naming the files.
inline Bytes DropFiles(const std::vector<std::wstring>& paths)
{
    std::wstring list;
    for (const std::wstring& path : paths)
    {
        list += path;
        list.push_back(L'\0');
    }
    // One more null ends the list: the paths "a" and "b" become a, null, b, null, null, five
    // characters.
    list.push_back(L'\0');
    DROPFILES header = {};
    // The offset from the block's start to the list, which follows the header directly.
    header.pFiles = sizeof(header);
    header.fWide = TRUE;
    Bytes bytes(sizeof(header) + list.size() * sizeof(wchar_t));
    std::memcpy(bytes.data(), &header, sizeof(header));
    std::memcpy(bytes.data() + sizeof(header), list.data(), list.size() * sizeof(wchar_t));
    return bytes;
}

// Holds the clipboard open from another thread until the object ends.
class CClipboardHolder
{
public:
    // Returns once the thread has tried to open the clipboard, or after five seconds. The try can
    // fail, so tests should ask IsHolding first.
    CClipboardHolder()
    {
        m_hOpened = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        m_hRelease = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        m_hThread = ::CreateThread(nullptr, 0, &CClipboardHolder::Run, this, 0, nullptr);
        ::WaitForSingleObject(m_hOpened, 5000);
    }
    // The thread uses this object and its events, so it is released and waited for before the
    // handles are closed.
    ~CClipboardHolder()
    {
        ::SetEvent(m_hRelease);
        ::WaitForSingleObject(m_hThread, 5000);
        ::CloseHandle(m_hThread);
        ::CloseHandle(m_hOpened);
        ::CloseHandle(m_hRelease);
    }
    bool IsHolding() const { return m_bHolding; }

    CClipboardHolder(const CClipboardHolder&) = delete;
    CClipboardHolder& operator=(const CClipboardHolder&) = delete;

private:
    static DWORD WINAPI Run(void* pParam)
    {
        CClipboardHolder* pThis = static_cast<CClipboardHolder*>(pParam);
        // Set before the event is signalled, so the constructor's wait ends with the result known,
        // also when opening failed.
        pThis->m_bHolding = ::OpenClipboard(nullptr) != FALSE;
        ::SetEvent(pThis->m_hOpened);
        ::WaitForSingleObject(pThis->m_hRelease, INFINITE);
        if (pThis->m_bHolding)
        {
            ::CloseClipboard();
        }
        return 0;
    }

    HANDLE m_hOpened = nullptr;
    HANDLE m_hRelease = nullptr;
    HANDLE m_hThread = nullptr;
    volatile bool m_bHolding = false;
};
} // namespace cliptest
