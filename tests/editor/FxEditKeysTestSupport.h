#pragma once

#include "FxEditTestSupport.h"

#include "Shared/editor/DefaultKeyTable.h"

#include <string>

// A host whose key bindings are the engine's default table.
class KeyTableHost : public SkinnedControlHost
{
public:
    int TranslateKey(UINT nVirtKey, int nCtrl, int nShift, int nAlt, int nWin) override
    {
        return DefaultKeyActions(nVirtKey, nCtrl, nShift, nAlt, nWin);
    }
};

// Real keys for a focused editor: SendInput, then the framework's
// pre-translating pump until a closing marker key has come through.
class FxEditKeysTest : public FxEditTest
{
protected:
    void SetUp() override;

    // A rich (or other mode) editor holding the lines, focused, with the
    // selection given as text indexes.
    CFxEdit* FocusedEditor(int nMode, const std::wstring& strLines, EditPosition anchor, EditPosition caret,
                           int nHeight = kHostHeight);

    // Presses a script of keys: tokens separated by blanks; "C+", "S+",
    // "A+" prefixes hold Ctrl, Shift, Alt; key names Right, Left, Up, Down,
    // Home, End, PgUp, PgDn, Tab, Enter, Back, Del, Esc, or a single
    // character key (letters and digits); 'text' types the text as
    // Unicode input. False when the marker did not arrive.
    bool Press(const std::wstring& strScript);

    // The pump the application's loop runs: each message is offered to the
    // windows' pre-translation before it is translated and dispatched.
    static bool PumpUntilMarker(DWORD nTimeoutMs = 5000);
    // Everything queued, through the pre-translation; true when the marker
    // key's release was among it.
    static bool PumpPreTranslated();

    static std::wstring TextOf(CFxEdit* pEdit);
    // Anchor and caret as text indexes.
    static EditPosition TextAnchor(CFxEdit* pEdit);
    static EditPosition TextCaret(CFxEdit* pEdit);
};
