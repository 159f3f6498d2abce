/*
 * Drives editors on a host window and compares what Windows reports about the thread's caret, the
 * input method windows and GDI handles with what the editor computes itself. Each test begins from
 * FocusedSample, because the system caret is only of use to the window that has the keyboard
 * focus. The flash test swaps the editor's clock for a counter in this file, so time passes by
 * adding to it and not by waiting. The last test gathers handles while the editor lives and asks
 * GDI about them once it is gone.
 */
#include "FxEditTestSupport.h"

#include "Shared/document/RichTextDocument.h"
#include "Shared/editor/ImeSupport.h"
#include "Shared/themes/FontCache.h"
#include "tools/editordemo/SampleNote.h"

#include <gtest/gtest.h>
#include <imm.h>

namespace
{
DWORD g_dwNow = 5000;
DWORD FakeTicks()
{
    return g_dwNow;
}

WORD Korean()
{
    return 0x412;
}

HWND CaretWindow()
{
    // The call fails unless cbSize is set. The zeroed structure then leaves hwndCaret null, which
    // matches no editor window.
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    ::GetGUIThreadInfo(::GetCurrentThreadId(), &info);
    return info.hwndCaret;
}

class FxEditCaretTest : public FxEditTest
{
protected:
    // The order matters: the host has to be active before the focus can settle in its child, and
    // the pump lets queued focus messages arrive before a test looks at the caret. The checks are
    // EXPECT because gtest's ASSERT macros need a function that returns void.
    CFxEdit* FocusedSample()
    {
        CFxEdit* pEdit = MakeEditor(FxEditModeRich);
        CRichTextDocument note;
        BuildSampleNote(note);
        EXPECT_TRUE(pEdit->LoadDocument(note, 0, 0, 0, 0, 0, nullptr));
        EXPECT_TRUE(ActivateWindow(m_host.GetSafeHwnd()));
        pEdit->SetFocus();
        PumpPending();
        return pEdit;
    }
};
} // namespace

TEST_F(FxEditCaretTest, TheSystemCaretStandsAtTheCaretPoint)
{
    CFxEdit* pEdit = FocusedSample();
    for (const EditPosition pos : {EditPosition(SampleTitle, 3), EditPosition(SampleHitAndLink, 20),
                                   EditPosition(SampleTableFirst + 1, 2)})
    {
        pEdit->SetCaretPosition(pos, pos);
        EXPECT_TRUE(pEdit->IsCaretShown());
        const POINT expected = pEdit->GetCaretPoint(pos, nullptr, nullptr);
        // GetCaretPos answers in client coordinates of the window that owns the caret, so the
        // values compare directly with GetCaretPoint.
        POINT actual = {};
        ::GetCaretPos(&actual);
        EXPECT_EQ(expected.x, actual.x) << pos.paragraph;
        EXPECT_EQ(expected.y, actual.y) << pos.paragraph;
    }
    // A selection hides the caret.
    pEdit->SetCaretPosition(EditPosition(1, 0), EditPosition(1, 4));
    EXPECT_FALSE(pEdit->IsCaretShown());
}

TEST_F(FxEditCaretTest, TwoEditorsShareOneCaretAndNeitherKillsTheOthers)
{
    CFxEdit* pNote = FocusedSample();
    CFxEdit* pField = MakeEditor(FxEditModeSingleLine, 200, 30);
    pField->MoveWindow(0, 350, 200, 30);
    EXPECT_EQ(pNote->GetSafeHwnd(), CaretWindow());
    pField->SetFocus();
    PumpPending();
    EXPECT_EQ(pField->GetSafeHwnd(), CaretWindow());
    EXPECT_FALSE(pNote->IsCaretShown());
    // The note updates its caret (a live search moving its hits) while the
    // field keeps the focus: the field's caret stays.
    pNote->UpdateCaret(false, false);
    // Windows keeps one caret per message queue. An unfocused editor that created or destroyed a
    // caret here would take away the field's.
    pNote->SetCaretPosition(EditPosition(1, 2), EditPosition(1, 2));
    EXPECT_EQ(pField->GetSafeHwnd(), CaretWindow());
    // Lower bounds, since activating the host may add focus changes to the two made here.
    EXPECT_GE(m_host.m_nChildFocus, 2);
    EXPECT_GE(m_host.m_nKillFocus, 1);
}

TEST_F(FxEditCaretTest, TheInputMethodWindowsFollowTheCaret)
{
    CImeSupport ime; // the program keeps one for its lifetime
    CFxEdit* pEdit = FocusedSample();
    const HIMC hImc = ::ImmGetContext(pEdit->GetSafeHwnd());
    if (hImc == nullptr || CImeSupport::GetInstance() == nullptr || !CImeSupport::GetInstance()->IsAvailable())
    {
        GTEST_SKIP() << "no input method manager";
    }
    const EditPosition pos(SampleTitle, 4);
    pEdit->SetCaretPosition(pos, pos);
    pEdit->UpdateCaret(true, false);
    LOGFONTW font = {};
    const POINT caret = pEdit->GetCaretPoint(pos, nullptr, &font);
    COMPOSITIONFORM composition = {};
    ASSERT_TRUE(::ImmGetCompositionWindow(hImc, &composition));
    // CFS_RECT (1), CFS_POINT (2) and CFS_FORCE_POSITION (0x20) together. Without the area, as for
    // Korean below, 0x22 remains.
    EXPECT_EQ(0x23u, composition.dwStyle);
    EXPECT_EQ(caret.x, composition.ptCurrentPos.x);
    EXPECT_EQ(caret.y, composition.ptCurrentPos.y);
    EXPECT_TRUE(::EqualRect(&composition.rcArea, &pEdit->GetViewRect()));
    CANDIDATEFORM candidate = {};
    ASSERT_TRUE(::ImmGetCandidateWindow(hImc, 0, &candidate));
    EXPECT_EQ(caret.x, candidate.ptCurrentPos.x);
    EXPECT_EQ(caret.y, candidate.ptCurrentPos.y);
    LOGFONTW imeFont = {};
    ASSERT_TRUE(::ImmGetCompositionFontW(hImc, &imeFont));
    EXPECT_EQ(font.lfHeight, imeFont.lfHeight);
    EXPECT_STREQ(font.lfFaceName, imeFont.lfFaceName);

    // A Korean layout gets no area.
    CImeSupport::SetLayoutLanguageSource(&Korean);
    // The composition window keeps its earlier form until the caret is updated again.
    pEdit->UpdateCaret(true, false);
    // The source is static and would outlive this test, so it is reset before the next ASSERT can
    // leave the function.
    CImeSupport::SetLayoutLanguageSource(nullptr);
    ASSERT_TRUE(::ImmGetCompositionWindow(hImc, &composition));
    EXPECT_EQ(0x22u, composition.dwStyle);
    ::ImmReleaseContext(pEdit->GetSafeHwnd(), hImc);
}

TEST_F(FxEditCaretTest, TheCaretFlashRunsTwoHundredMillisecondsInsideTheView)
{
    CFxEdit::SetTickSource(&FakeTicks);
    CFxEdit* pEdit = FocusedSample();
    pEdit->SetCaretPosition(EditPosition(0, 0), EditPosition(0, 0));
    pEdit->StartCaretFlash();
    EXPECT_FALSE(pEdit->IsFlashRunning()); // the preference is off

    CFxEdit::SetFlashPreference([] { return true; });
    pEdit->StartCaretFlash();
    ASSERT_TRUE(pEdit->IsFlashRunning());
    // One of 200 milliseconds is half a per cent, which is reported as 0.
    g_dwNow += 1;
    int nPercent = -1;
    const RECT rect = pEdit->GetCaretFlashRect(&nPercent);
    EXPECT_EQ(0, nPercent);
    // The caret is on the first line: the frame moves down into the view.
    EXPECT_GE(rect.top, pEdit->GetViewRect().top);
    EXPECT_LE(rect.top, pEdit->GetCaretPoint(EditPosition(0, 0), nullptr, nullptr).y);
    g_dwNow += 100;
    // The timer message is sent by hand, so the result depends only on the fake clock: 101 ms have
    // passed here and the flash goes on, 251 ms at the next message and it ends.
    pEdit->SendMessage(WM_TIMER, CFxEdit::kFlashTimer, 0);
    EXPECT_TRUE(pEdit->IsFlashRunning());
    g_dwNow += 150;
    pEdit->SendMessage(WM_TIMER, CFxEdit::kFlashTimer, 0);
    EXPECT_FALSE(pEdit->IsFlashRunning());
}

TEST_F(FxEditCaretTest, ADestroyedEditorLeavesNoBitmapOrFont)
{
    CFxEdit* pEdit = FocusedSample();
    pEdit->SetSearchMarksShown(true);
    pEdit->UpdateWindow();
    const HGDIOBJ hBuffer = pEdit->GetBackBufferHandle();
    ASSERT_NE(nullptr, hBuffer);
    std::vector<HGDIOBJ> fonts;
    CFontCache* pCache = pEdit->GetFontCache();
    for (int i = 0; i < pCache->GetCount(); ++i)
    {
        fonts.push_back(pCache->GetFontHandle(*pCache->GetLogFontAt(i)));
    }
    ASSERT_FALSE(fonts.empty());
    // Shows that the handle is live first; otherwise the 0 after destruction would prove nothing.
    EXPECT_NE(0u, ::GetObjectType(hBuffer));
    // Destroys the editor, so pEdit and pCache dangle from here on and only the saved handle
    // values may be used.
    m_editors.clear();
    EXPECT_EQ(0u, ::GetObjectType(hBuffer));
    for (HGDIOBJ hFont : fonts)
    {
        EXPECT_EQ(0u, ::GetObjectType(hFont));
    }
}
