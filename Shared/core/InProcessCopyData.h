#pragma once

#include <windows.h>

// WM_COPYDATA between threads of this process. Any program on the desktop
// can send WM_COPYDATA to a window, and its wParam (the sender's window) is
// only a claim; so a worker of this process sends with a ticket in wParam
// that is known only inside the process, and only while its send runs. The
// receiver accepts the kinds meant for the process alone when the ticket is
// valid. The data itself is flat (no pointers), as for any WM_COPYDATA.
class CInProcessCopyData
{
public:
    // SendMessageW of WM_COPYDATA (nId, the nSize bytes at pData) with a
    // fresh ticket; the receiver's answer. Waits for the answer, as
    // SendMessageW does.
    static LRESULT Send(HWND hWnd, ULONG_PTR nId, const void* pData, DWORD nSize);
    // True while a Send with this ticket is under way.
    static bool IsTicketValid(WPARAM wParam);
};
