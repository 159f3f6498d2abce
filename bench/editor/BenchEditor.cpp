/*
 * Hosts a rich editor in a popup frame and times single keys: a message is posted to the editor,
 * the thread's queue is drained, the window is made to paint, and only then is the stopwatch read.
 * Open has to succeed before keys are posted or the caret is moved, since it creates the windows.
 * Typed characters and pressed keys end in the same FinishTiming, so their figures cover the same
 * span.
 */
#include "bench/editor/BenchEditor.h"

#include "bench/Stopwatch.h"

#include "Shared/document/RichTextDocument.h"
#include "Shared/framework/CWinThread.h"
#include "Shared/themes/ResourceFolders.h"

#include <cstdio>

namespace
{
const int kWidth = 820;
const int kHeight = 700;
const wchar_t kFrameClass[] = L"QmKeystrokeBench";
} // namespace

CBenchEditor::CBenchEditor() : m_edit(nullptr)
{
}

CBenchEditor::~CBenchEditor()
{
    // The child window goes before its frame, because destroying the frame would take the editor's
    // window with it. The checks cover an Open that stopped at the missing skin, before either
    // window was created.
    if (m_edit.m_hWnd != nullptr)
    {
        m_edit.DestroyWindow();
    }
    if (m_frame.m_hWnd != nullptr)
    {
        m_frame.DestroyWindow();
    }
}

bool CBenchEditor::Open(const CRichTextDocument& document)
{
    if (!m_skin.LoadFromFile(GetDefaultResourceFolder(ResourceFolderSkins) + L"SkinInfo.ini", L"", false))
    {
        std::printf("keystrokes: the default skin is missing; no figures\n");
        return false;
    }
    CWnd::RegisterClass(kFrameClass, 0);
    m_frame.CreateEx(0, kFrameClass, L"keystroke bench", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, kWidth,
                     kHeight, nullptr);
    m_edit.Create(&m_frame, FxEditModeRich, false, true, false);
    m_edit.MoveWindow(0, 0, kWidth, kHeight);
    m_edit.LoadDocument(document, 0, 0, 0, 0, 0, nullptr);
    m_edit.SetFocus();
    Pump();
    return true;
}

void CBenchEditor::Pump()
{
    MSG msg;
    // PeekMessageW returns at once on an empty queue, so the loop ends there instead of waiting as
    // GetMessage would.
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        if (!AfxPreTranslateMessage(&msg))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
}

double CBenchEditor::FinishTiming(const Stopwatch& watch)
{
    Pump();
    // Paints whatever is still invalid before the call returns, so that the reading includes it.
    m_edit.UpdateWindow();
    return watch.Milliseconds();
}

double CBenchEditor::TypeCharacter(wchar_t ch)
{
    Stopwatch watch;
    m_edit.PostMessage(WM_CHAR, ch, 1);
    return FinishTiming(watch);
}

void CBenchEditor::SetCtrlDown(bool bDown)
{
    BYTE state[256] = {};
    ::GetKeyboardState(state);
    // 0x80 is the high bit that marks a key as held. Posted key messages do not change the
    // thread's key state, so it is set by hand.
    state[VK_CONTROL] = state[VK_LCONTROL] = bDown ? 0x80 : 0;
    ::SetKeyboardState(state);
}

double CBenchEditor::PressKey(UINT nVirtKey, bool bCtrl)
{
    SetCtrlDown(bCtrl);
    Stopwatch watch;
    m_edit.PostMessage(WM_KEYDOWN, nVirtKey, 1);
    const double dMs = FinishTiming(watch);
    // Released only after FinishTiming, since the posted key is handled in there; left down, Ctrl
    // would also apply to the characters typed next.
    SetCtrlDown(false);
    return dMs;
}

void CBenchEditor::MoveTo(const EditPosition& position)
{
    m_edit.SetCaretPosition(position, position);
    m_edit.ScrollToCaret(true, nullptr);
    Pump();
    m_edit.UpdateWindow();
}

Figures CBenchEditor::TypeAt(const EditPosition& position, int nKeys)
{
    // Scrolling and painting the new place happen here, outside the timings, so the first sample
    // does not carry them.
    MoveTo(position);
    Figures figures;
    for (int i = 0; i < nKeys; ++i)
    {
        // Words of four letters.
        figures.Add(TypeCharacter(i % 5 == 4 ? L' ' : L'x'));
    }
    return figures;
}
