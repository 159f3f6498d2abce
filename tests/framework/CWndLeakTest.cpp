/*
 * Paints a hundred windows, collects the raw handles of their GDI objects and then asks GDI
 * whether any of them is still alive. Each window adds three: a brush held as a member from
 * OnCreate, and a pen and a font local to OnPaint. Raw handles can still be queried once the
 * wrapper objects are gone.
 */
#include "Shared/framework/CBrush.h"
#include "Shared/framework/CFont.h"
#include "Shared/framework/CPaintDC.h"
#include "Shared/framework/CPen.h"
#include "Shared/framework/CWnd.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
std::vector<HGDIOBJ> g_handles;

// Paints with objects of its own and one it keeps for its life.
class CPaintingWnd : public CWnd
{
    DECLARE_MESSAGE_MAP()

protected:
    int OnCreate(LPCREATESTRUCTW lpCreateStruct)
    {
        m_background.CreateSolidBrush(RGB(10, 20, 30));
        g_handles.push_back(m_background.GetSafeHandle());
        return CWnd::OnCreate(lpCreateStruct);
    }
    void OnPaint()
    {
        CPaintDC dc(this);
        CPen pen;
        pen.CreatePen(PS_SOLID, 2, RGB(200, 0, 0));
        CFont font;
        font.CreatePointFont(90, L"Tahoma");
        g_handles.push_back(pen.GetSafeHandle());
        g_handles.push_back(font.GetSafeHandle());
        CPen* pOldPen = dc.SelectObject(&pen);
        CFont* pOldFont = dc.SelectObject(&font);
        RECT rect = {};
        GetClientRect(&rect);
        dc.FillRect(&rect, &m_background);
        dc.MoveTo(0, 0);
        dc.LineTo(rect.right, rect.bottom);
        dc.TextOut(2, 2, CString(L"x"));
        // The previous font and pen go back before the locals are destroyed, because GDI does not
        // properly delete an object that is still selected. dc was declared first, so it outlives
        // both.
        dc.SelectObject(pOldFont);
        dc.SelectObject(pOldPen);
    }

private:
    CBrush m_background;
};

BEGIN_MESSAGE_MAP(CPaintingWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_PAINT()
END_MESSAGE_MAP()
} // namespace

TEST(CWndLeaks, HundredPaintedWindowsLeaveNoGdiObjectBehind)
{
    g_handles.clear();
    std::vector<std::unique_ptr<CPaintingWnd>> windows;
    for (int i = 0; i < 100; ++i)
    {
        windows.push_back(std::make_unique<CPaintingWnd>());
        // Hidden: showing and hiding top-level windows is slow under Wine.
        ASSERT_TRUE(CreateTopWindow(*windows.back()));
        // Sent directly, so OnPaint runs before the call returns, even for a hidden window.
        windows.back()->SendMessage(WM_PAINT);
    }
    ASSERT_EQ(300u, g_handles.size()); // each window painted once
    EXPECT_NE(0u, ::GetObjectType(g_handles.front()));
    for (auto& pWnd : windows)
    {
        pWnd->DestroyWindow();
    }
    windows.clear();
    PumpPending();
    size_t nAlive = 0;
    for (HGDIOBJ hObject : g_handles)
    {
        // GetObjectType gives 0 for a handle that no longer names an object, so the sum counts the
        // leaked ones.
        nAlive += ::GetObjectType(hObject) != 0 ? 1 : 0;
    }
    EXPECT_EQ(0u, nAlive);
}
