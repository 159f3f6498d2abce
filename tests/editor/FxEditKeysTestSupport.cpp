/*
 * Turns a key script into real keyboard input and pumps messages until that input has been
 * handled. Press parses the script into one batch of INPUT records closed by a marker key;
 * PumpUntilMarker then drains the queue again and again, because the input arrives asynchronously.
 * SendInput delivers to whatever window has the focus, so FocusedEditor must have run first. The
 * remaining helpers read the text and selection back for comparison.
 */
#include "FxEditKeysTestSupport.h"

#include "Shared/framework/CWinThread.h"

#include <map>
#include <algorithm>
#include <vector>

namespace
{
// KeyCode has no name for this key, so a script token does not end the pumping early.
const WORD kMarkerKey = VK_F24;

INPUT KeyInput(WORD vk, bool bUp)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.dwFlags = bUp ? KEYEVENTF_KEYUP : 0;
    // These keys carry the extended flag on a real keyboard. Without it Windows takes the arrows
    // for those of the number pad and, with Num Lock on, lifts Shift around them, so S+Right would
    // no longer extend.
    if (vk == VK_RIGHT || vk == VK_LEFT || vk == VK_UP || vk == VK_DOWN || vk == VK_HOME || vk == VK_END ||
        vk == VK_PRIOR || vk == VK_NEXT || vk == VK_DELETE || vk == VK_RCONTROL)
    {
        input.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
    }
    return input;
}

INPUT UnicodeInput(wchar_t ch, bool bUp)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    // With the Unicode flag the character travels in the scan code and the virtual key stays 0.
    // TranslateMessage later makes the character message from it. A surrogate pair goes out as two
    // such inputs.
    input.ki.wScan = ch;
    input.ki.dwFlags = KEYEVENTF_UNICODE | (bUp ? KEYEVENTF_KEYUP : 0);
    return input;
}

WORD KeyCode(const std::wstring& strName)
{
    static const std::map<std::wstring, WORD> s_names = {
        {L"Right", VK_RIGHT}, {L"Left", VK_LEFT},  {L"Up", VK_UP},       {L"Down", VK_DOWN},
        {L"Home", VK_HOME},   {L"End", VK_END},    {L"PgUp", VK_PRIOR},  {L"PgDn", VK_NEXT},
        {L"Tab", VK_TAB},     {L"Enter", VK_RETURN}, {L"Back", VK_BACK}, {L"Del", VK_DELETE},
        {L"Esc", VK_ESCAPE},
    };
    const auto it = s_names.find(strName);
    if (it != s_names.end())
    {
        return it->second;
    }
    // Virtual keys of letters and digits equal their uppercase ASCII codes, so "z" and "Z" both
    // give the Z key. A longer name not in the table gives 0.
    return strName.size() == 1 ? static_cast<WORD>(towupper(strName[0])) : 0;
}

void AddKeyToken(const std::wstring& strToken, std::vector<INPUT>& inputs)
{
    std::wstring strRest = strToken;
    std::vector<WORD> modifiers;
    // More than two characters are required so that a key remains after the prefix is cut off. A
    // prefix letter other than C or S counts as Alt.
    while (strRest.size() > 2 && strRest[1] == L'+')
    {
        modifiers.push_back(strRest[0] == L'C' ? VK_LCONTROL : strRest[0] == L'S' ? VK_LSHIFT : VK_LMENU);
        strRest = strRest.substr(2);
    }
    for (WORD vk : modifiers)
    {
        inputs.push_back(KeyInput(vk, false));
    }
    const WORD vk = KeyCode(strRest);
    inputs.push_back(KeyInput(vk, false));
    inputs.push_back(KeyInput(vk, true));
    // Modifiers are released in reverse, so they nest: C+S+Right is Ctrl down, Shift down, Right
    // down and up, Shift up, Ctrl up.
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
    {
        inputs.push_back(KeyInput(*it, true));
    }
}
} // namespace

bool FxEditKeysTest::PumpPreTranslated()
{
    bool bMarker = false;
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        // Looked at before pre-translation, which may consume the message. Only the release
        // counts, and the loop still empties the rest of the queue.
        bMarker = bMarker || (msg.message == WM_KEYUP && msg.wParam == kMarkerKey);
        // A message taken here must not be dispatched too, or one key would act twice.
        if (!AfxPreTranslateMessage(&msg))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    return bMarker;
}

void FxEditKeysTest::SetUp()
{
    FxEditTest::SetUp();
    // The fixture's connector gives way to one with the default bindings.
    m_pHost.reset();
    // The old connector is already destroyed at this point; assigning over it would build the new
    // one while the old one still lived.
    m_pHost = std::make_unique<KeyTableHost>();
}

CFxEdit* FxEditKeysTest::FocusedEditor(int nMode, const std::wstring& strLines, EditPosition anchor,
                                       EditPosition caret, int nHeight)
{
    CFxEdit* pEdit = MakeEditor(nMode, kHostWidth, nHeight);
    if (pEdit == nullptr)
    {
        return nullptr;
    }
    pEdit->SetText(strLines.c_str(), false);
    EXPECT_TRUE(ActivateWindow(m_host.GetSafeHwnd()));
    pEdit->SetFocus();
    // Messages caused by activation and focus are handled before the selection is set, not after
    // it.
    PumpPending();
    // Text indexes equal caret indexes on lines that do not wrap.
    pEdit->SetCaretPosition(anchor, caret);
    return pEdit;
}

bool FxEditKeysTest::Press(const std::wstring& strScript)
{
    std::vector<INPUT> inputs;
    size_t i = 0;
    while (i < strScript.size())
    {
        if (strScript[i] == L' ')
        {
            ++i;
        }
        else if (strScript[i] == L'\'')
        {
            // Quoted text, blanks included, typed as Unicode input.
            const size_t nEnd = strScript.find(L'\'', i + 1);
            for (size_t k = i + 1; k < nEnd && k < strScript.size(); ++k)
            {
                inputs.push_back(UnicodeInput(strScript[k], false));
                inputs.push_back(UnicodeInput(strScript[k], true));
            }
            // For "'x' Enter" the closing quote is at 2 and parsing goes on at 3. A missing
            // closing quote takes the rest of the script as text.
            i = nEnd == std::wstring::npos ? strScript.size() : nEnd + 1;
        }
        else
        {
            // The last token has no blank behind it; find then gives npos and the minimum gives
            // the script's length.
            const size_t nEnd = std::min(strScript.find(L' ', i), strScript.size());
            AddKeyToken(strScript.substr(i, nEnd - i), inputs);
            i = nEnd;
        }
    }
    inputs.push_back(KeyInput(kMarkerKey, false));
    inputs.push_back(KeyInput(kMarkerKey, true));
    ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    return PumpUntilMarker();
}

bool FxEditKeysTest::PumpUntilMarker(DWORD nTimeoutMs)
{
    const DWORD dwStart = ::GetTickCount();
    bool bSeen = false;
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    while (!bSeen && ::GetTickCount() - dwStart < nTimeoutMs)
    {
        bSeen = PumpPreTranslated();
        if (!bSeen)
        {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        }
    }
    return bSeen;
}

std::wstring FxEditKeysTest::TextOf(CFxEdit* pEdit)
{
    CString strText;
    pEdit->GetText(strText);
    // The explicit length keeps a null character inside the text from cutting the comparison
    // short.
    return std::wstring(static_cast<LPCWSTR>(strText), strText.GetLength());
}

EditPosition FxEditKeysTest::TextAnchor(CFxEdit* pEdit)
{
    const EditPosition pos = pEdit->GetAnchor();
    // The editor stores caret indexes, which can differ from text indexes on wrapped lines, so
    // they are converted through the paragraph.
    return EditPosition(pos.paragraph, pEdit->GetParagraph(pos.paragraph).CaretToTextIndex(pos.position));
}

EditPosition FxEditKeysTest::TextCaret(CFxEdit* pEdit)
{
    const EditPosition pos = pEdit->GetCaret();
    return EditPosition(pos.paragraph, pEdit->GetParagraph(pos.paragraph).CaretToTextIndex(pos.position));
}
