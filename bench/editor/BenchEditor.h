#pragma once

#include "bench/editor/BenchFigures.h"
#include "bench/editor/BenchKeyHost.h"

#include "Shared/editor/layout/EditPosition.h"
#include "Shared/editor/win32/FxEdit.h"
#include "Shared/framework/CWnd.h"
#include "Shared/themes/Skin.h"

class CRichTextDocument;
class Stopwatch;

// A rich editor in a frame window on the default skin, for timings from a
// posted key to the end of the paint it causes. Keys go through the queue
// and the pre-translation as in the program's loop.
class CBenchEditor
{
public:
    CBenchEditor();
    ~CBenchEditor();

    // The window holding the note, focused. False, after saying so, when
    // the default skin is missing.
    bool Open(const CRichTextDocument& document);
    CFxEdit& GetEdit() { return m_edit; }

    // Milliseconds from posting to the end of the paint.
    double TypeCharacter(wchar_t ch);
    // A key with Ctrl held (in the thread's keyboard state) when asked.
    double PressKey(UINT nVirtKey, bool bCtrl);
    // nKeys characters typed at the place, one timing each.
    Figures TypeAt(const EditPosition& position, int nKeys);
    // The caret (and selection) at the place, scrolled into view and painted.
    void MoveTo(const EditPosition& position);

    // Everything queued, as the application's loop handles it.
    static void Pump();

    CBenchEditor(const CBenchEditor&) = delete;
    CBenchEditor& operator=(const CBenchEditor&) = delete;

private:
    static void SetCtrlDown(bool bDown);
    double FinishTiming(const Stopwatch& watch);

    CBenchKeyHost m_host;
    CSkin m_skin;
    CWnd m_frame;
    CFxEdit m_edit;
};
