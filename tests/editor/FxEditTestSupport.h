#pragma once

#include "Shared/controls/PrivateMessages.h"
#include "Shared/editor/win32/FxEdit.h"
#include "Shared/framework/CWnd.h"
#include "tests/controls/SkinnedControlTest.h"
#include "tests/framework/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

// The window an editor lives in: it counts the editor's notifications and
// answers UWM_EDITOR_AUTOHEIGHT through a hook the test sets.
class CEditorHostWnd : public CWnd
{
    DECLARE_MESSAGE_MAP()

public:
    bool Open(int nWidth, int nHeight, DWORD dwExStyle = 0)
    {
        return CreateEx(WS_EX_TOOLWINDOW | dwExStyle, TestWindowClass(), L"editor host",
                        WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 40, 40, nWidth, nHeight, nullptr) != FALSE;
    }
    ~CEditorHostWnd() override { DestroyWindow(); }

    // Posted notifications still queued for this window, removed.
    int TakePosted(UINT nMessage)
    {
        int nCount = 0;
        MSG msg;
        while (::PeekMessageW(&msg, m_hWnd, nMessage, nMessage, PM_REMOVE))
        {
            ++nCount;
        }
        return nCount;
    }

    int m_nAutoHeight = 0;
    int m_nChildFocus = 0;
    int m_nKillFocus = 0;
    std::function<void()> m_onAutoHeight;

protected:
    LRESULT OnAutoHeight(WPARAM, LPARAM)
    {
        ++m_nAutoHeight;
        if (m_onAutoHeight)
        {
            m_onAutoHeight();
        }
        return 0;
    }
    LRESULT OnChildFocus(WPARAM, LPARAM)
    {
        ++m_nChildFocus;
        return 0;
    }
    LRESULT OnKillFocusNote(WPARAM, LPARAM)
    {
        ++m_nKillFocus;
        return 0;
    }
};


// The default skin, a host window and editors in it; the caret flash is
// off unless a test turns it on.
class FxEditTest : public SkinnedControlTest
{
protected:
    void SetUp() override
    {
        SkinnedControlTest::SetUp();
        CFxEdit::SetFlashPreference([] { return false; });
        ASSERT_TRUE(m_host.Open(kHostWidth, kHostHeight));
    }
    void TearDown() override
    {
        m_editors.clear();
        m_host.DestroyWindow();
        CFxEdit::SetFlashPreference(nullptr);
        CFxEdit::SetTickSource(nullptr);
        PumpPending();
        SkinnedControlTest::TearDown();
    }

    // An editor filling the host's client area below nTop.
    CFxEdit* MakeEditor(int nMode, int nWidth = kHostWidth, int nHeight = kHostHeight, bool bFramed = false)
    {
        auto pEdit = std::make_unique<CFxEdit>(nullptr);
        if (!pEdit->Create(&m_host, nMode, bFramed, true, false))
        {
            return nullptr;
        }
        pEdit->MoveWindow(0, 0, nWidth, nHeight);
        m_editors.push_back(std::move(pEdit));
        return m_editors.back().get();
    }

    static const int kHostWidth = 600;
    static const int kHostHeight = 400;
    CEditorHostWnd m_host;
    std::vector<std::unique_ptr<CFxEdit>> m_editors;
};

// Client point of a text index's left edge, in the middle of its line.
inline POINT TextPointOf(CFxEdit* pEdit, int nParagraph, int nTextIndex)
{
    const int nCaret = pEdit->GetParagraph(nParagraph).TextIndexToCaret(nTextIndex);
    int nHeight = 0;
    POINT pt = pEdit->GetCaretPoint(EditPosition(nParagraph, nCaret), &nHeight, nullptr);
    pt.y += nHeight / 2;
    return pt;
}

// The text colour in effect at a text index.
inline COLORREF TextColorOf(CFxEdit& edit, int nParagraph, int nIndex)
{
    COLORREF cr = 0;
    edit.GetParagraph(nParagraph).GetFormatAt(nIndex, &cr, nullptr, nullptr, nullptr, nullptr, nullptr);
    return cr;
}
