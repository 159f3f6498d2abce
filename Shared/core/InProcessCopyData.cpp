/*
 * Sends WM_COPYDATA with a random ticket that the receiver can check against a list kept in this
 * process. Send registers a ticket, waits in SendMessageW and removes it afterwards; IsTicketValid
 * is meant to be called while the message is being handled. The define must come before the
 * standard headers, or rand_s is not declared.
 */
#define _CRT_RAND_S
#include "Shared/core/InProcessCopyData.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace
{
std::mutex g_ticketLock;
// Guarded by g_ticketLock. It is a list because several threads can be sending at once.
std::vector<WPARAM> g_tickets;

// 64 random bits from the system's generator; never 0 (no ticket).
WPARAM NewTicket()
{
    WPARAM nTicket = 0;
    while (nTicket == 0)
    {
        unsigned int nHigh = 0;
        unsigned int nLow = 0;
        if (rand_s(&nHigh) != 0 || rand_s(&nLow) != 0)
        {
            nHigh = static_cast<unsigned int>(GetTickCount64()) ^ GetCurrentThreadId();
            nLow = static_cast<unsigned int>(reinterpret_cast<UINT_PTR>(&nHigh));
        }
        // Widened before the shift so that the upper half is kept; this relies on a 64-bit WPARAM.
        nTicket = (static_cast<WPARAM>(nHigh) << 32) | nLow;
    }
    return nTicket;
}

class CTicketScope
{
public:
    CTicketScope() : m_nTicket(NewTicket())
    {
        std::lock_guard<std::mutex> guard(g_ticketLock);
        g_tickets.push_back(m_nTicket);
    }
    ~CTicketScope()
    {
        std::lock_guard<std::mutex> guard(g_ticketLock);
        auto it = std::find(g_tickets.begin(), g_tickets.end(), m_nTicket);
        if (it != g_tickets.end())
        {
            g_tickets.erase(it);
        }
    }
    // A copy would remove the ticket while the other scope still needs it.
    CTicketScope(const CTicketScope&) = delete;
    CTicketScope& operator=(const CTicketScope&) = delete;

    WPARAM Get() const { return m_nTicket; }

private:
    WPARAM m_nTicket;
};
} // namespace

LRESULT CInProcessCopyData::Send(HWND hWnd, ULONG_PTR nId, const void* pData, DWORD nSize)
{
    if (hWnd == nullptr)
    {
        return 0;
    }
    // Must live across SendMessageW. Its constructor has released the lock by then, so the
    // receiver can take that non-recursive mutex in IsTicketValid, even on this same thread.
    CTicketScope ticket;
    COPYDATASTRUCT data = {};
    data.dwData = nId;
    data.cbData = nSize;
    data.lpData = const_cast<void*>(pData);
    return ::SendMessageW(hWnd, WM_COPYDATA, ticket.Get(), reinterpret_cast<LPARAM>(&data));
}

bool CInProcessCopyData::IsTicketValid(WPARAM wParam)
{
    if (wParam == 0)
    {
        return false;
    }
    std::lock_guard<std::mutex> guard(g_ticketLock);
    return std::find(g_tickets.begin(), g_tickets.end(), wParam) != g_tickets.end();
}
