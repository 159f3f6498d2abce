/*
 * Sends WM_COPYDATA to a message-only window and checks the ticket that travels in wParam. The
 * window procedure stores what it received in the global g_seen, which the tests read after the
 * send and which SetUp clears. The procedure runs on the thread that made the window, so a send
 * from a worker needs that thread to pump messages.
 */
#include "Shared/core/InProcessCopyData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>

namespace
{
struct Seen
{
    bool bValid = false;
    WPARAM nTicket = 0;
    ULONG_PTR nId = 0;
    char text[16] = {};
};
Seen g_seen;

LRESULT CALLBACK ReceiverProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    if (nMsg == WM_COPYDATA)
    {
        const auto* pData = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        g_seen.bValid = CInProcessCopyData::IsTicketValid(wParam);
        g_seen.nTicket = wParam;
        g_seen.nId = pData->dwData;
        // Copies at most 15 bytes, so the last zero of the cleared array still ends the text.
        memcpy(g_seen.text, pData->lpData, std::min<DWORD>(pData->cbData, sizeof(g_seen.text) - 1));
        // An arbitrary answer that the sender must get back unchanged.
        return 7;
    }
    return DefWindowProcW(hWnd, nMsg, wParam, lParam);
}

class InProcessCopyDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = ReceiverProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"QmCopyDataReceiver";
        // The class is never unregistered, so in a shared process later registrations fail and the
        // window uses the first one.
        RegisterClassW(&wc);
        m_hWnd = CreateWindowW(wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        g_seen = Seen();
    }
    void TearDown() override { DestroyWindow(m_hWnd); }

    // Runs the message loop until the thread has sent.
    void PumpUntil(std::thread& sender)
    {
        MSG msg;
        // A non-zero id marks arrival, so a sender must not use id 0 or this never ends.
        while (g_seen.nId == 0)
        {
            // A message sent from another thread is delivered inside PeekMessage itself, not
            // returned in msg; the 50 ms wait below bounds each idle round.
            if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            {
                DispatchMessageW(&msg);
            }
            else
            {
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
            }
        }
        sender.join();
    }

    HWND m_hWnd = nullptr;
};
} // namespace

// A worker thread's send carries a ticket that is valid during the send
// only; the data arrives whole.
TEST_F(InProcessCopyDataTest, TicketOfAWorkerSendIsValidOnlyWhileItRuns)
{
    LRESULT nAnswer = 0;
    std::thread sender([&]() { nAnswer = CInProcessCopyData::Send(m_hWnd, 3447, "flat", 5); });
    PumpUntil(sender);
    EXPECT_TRUE(g_seen.bValid);
    EXPECT_EQ(7, nAnswer);
    EXPECT_EQ(3447u, g_seen.nId);
    EXPECT_STREQ("flat", g_seen.text);
    EXPECT_FALSE(CInProcessCopyData::IsTicketValid(g_seen.nTicket));
}

// Plain WM_COPYDATA, as another program sends it: no ticket is valid, not
// even the receiver's own window handle or a ticket seen before.
TEST_F(InProcessCopyDataTest, PlainSendsAndReplayedTicketsAreRefused)
{
    // This thread owns the window, so g_seen is filled when the call returns, without pumping.
    CInProcessCopyData::Send(m_hWnd, 4299, "a", 2);
    const WPARAM nOld = g_seen.nTicket;
    ASSERT_TRUE(g_seen.bValid);
    for (WPARAM wParam : {WPARAM(0), reinterpret_cast<WPARAM>(m_hWnd), nOld, WPARAM(1)})
    {
        g_seen = Seen();
        COPYDATASTRUCT data = {4299, 2, const_cast<char*>("b")};
        SendMessageW(m_hWnd, WM_COPYDATA, wParam, reinterpret_cast<LPARAM>(&data));
        EXPECT_FALSE(g_seen.bValid) << wParam;
    }
}

TEST_F(InProcessCopyDataTest, TicketsDifferFromSendToSend)
{
    // Both sends are identical, so only the ticket can differ.
    CInProcessCopyData::Send(m_hWnd, 1, "", 1);
    const WPARAM nFirst = g_seen.nTicket;
    CInProcessCopyData::Send(m_hWnd, 1, "", 1);
    EXPECT_NE(nFirst, g_seen.nTicket);
    EXPECT_NE(0u, g_seen.nTicket);
}
