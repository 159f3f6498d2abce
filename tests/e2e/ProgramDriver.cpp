/*
 * Runs the program as a child process and works it from outside: it sends commands, keys and
 * clicks, and reads back windows, screen pixels, the log and the settings. Launching and waiting
 * are separate steps: Run starts the process, and WaitForStartup fills m_hMain, the main window
 * that commands, child searches and Settle work on. Settings, clock offset, file dialog answers
 * and the write fault switch are files of the run, and the last three reach the program through
 * environment variables set only during the launch. Input goes through SendInputs and then Settle,
 * so the next step finds it handled. Contents of the data file are read with a separate command
 * line tool, not from the program's windows.
 */
#include "ProgramDriver.h"
#include "ProgramIds.h"

#include "Shared/core/Logger.h"
#include "Shared/framework/FileDialogScript.h"
#include "Shared/storage/WriteFaultSwitchFile.h"
#include "tests/framework/ConsoleRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <map>

namespace
{
const wchar_t kClockVariable[] = L"QM_CLOCK_FILE";
const DWORD kSendTimeoutMs = 10000;
const size_t kInputEventMs = 15; // time allowed per input event
const DWORD kQuietMs = 2500;      // no further message box within this time

// Carries the wanted class in and the matches out through the one LPARAM of the enumeration;
// matches keep the enumeration order.
struct ChildSearch
{
    LPCWSTR m_pszClass;
    std::vector<HWND> m_found;
};

BOOL CALLBACK CollectChildren(HWND hWnd, LPARAM lParam)
{
    auto* pSearch = reinterpret_cast<ChildSearch*>(lParam);
    wchar_t className[256];
    // Hidden windows are passed over, and the class name must match exactly, including case.
    if (IsWindowVisible(hWnd) && GetClassNameW(hWnd, className, 256) && wcscmp(className, pSearch->m_pszClass) == 0)
    {
        pSearch->m_found.push_back(hWnd);
    }
    return TRUE;
}

// Adds one line for each child that has text, hidden or not, and cuts a text after 2047
// characters. The box's own title is not included, as only its children are enumerated.
BOOL CALLBACK AppendText(HWND hWnd, LPARAM lParam)
{
    wchar_t text[2048];
    if (GetWindowTextW(hWnd, text, 2048) > 0)
    {
        *reinterpret_cast<CString*>(lParam) += CString(text) + L"\n";
    }
    return TRUE;
}

INPUT KeyInput(WORD nKey, bool bUp)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = nKey;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(nKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = bUp ? KEYEVENTF_KEYUP : 0;
    // These keys share their scan codes with the numeric keypad. Without the extended flag they
    // can be taken for keypad keys, which changes what Shift with an arrow does.
    if (nKey == VK_LEFT || nKey == VK_RIGHT || nKey == VK_UP || nKey == VK_DOWN || nKey == VK_DELETE ||
        nKey == VK_HOME || nKey == VK_END || nKey == VK_PRIOR || nKey == VK_NEXT || nKey == VK_INSERT)
    {
        input.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
    }
    return input;
}

// Real input waits in the program's queue, where a sent or posted message
// overtakes it. So the driver waits until the program is idle and gives each
// event time to be handled before its next message may overtake what is
// still queued.
void SendInputs(std::vector<INPUT>& inputs, HANDLE hProcess)
{
    if (inputs.empty())
    {
        return;
    }
    // One call inserts the whole batch, so no other input gets between a modifier and its key.
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    if (hProcess != nullptr)
    {
        WaitForInputIdle(hProcess, 2000);
    }
    // At least 100 ms, and more for long batches: 4 events give 60 and so wait 100, 20 events wait
    // 300.
    Sleep(static_cast<DWORD>(std::max<size_t>(100, inputs.size() * kInputEventMs)));
}

// The CRLF- or LF-separated lines of a UTF-8 text.
std::vector<CString> SplitLines(const std::string& bytes)
{
    std::vector<CString> lines;
    size_t nFrom = 0;
    // A line break at the end adds no empty last line, but blank lines in between are kept:
    // "a\r\n\nb\n" gives "a", "" and "b".
    while (nFrom < bytes.size())
    {
        size_t nEnd = bytes.find('\n', nFrom);
        std::string line = bytes.substr(nFrom, nEnd == std::string::npos ? std::string::npos : nEnd - nFrom);
        if (!line.empty() && line.back() == '\r')
        {
            line.pop_back();
        }
        // The length is passed, so no terminator is counted or written; ReleaseBuffer therefore
        // needs the count too. A blank line converts to 0 characters and is stored as an empty
        // text.
        int nChars = MultiByteToWideChar(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), nullptr, 0);
        CString text;
        if (nChars > 0)
        {
            MultiByteToWideChar(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), text.GetBuffer(nChars),
                                nChars);
            text.ReleaseBuffer(nChars);
        }
        lines.push_back(text);
        nFrom = nEnd == std::string::npos ? bytes.size() : nEnd + 1;
    }
    return lines;
}
} // namespace

// Replaces an existing file completely. Readers may open it during the write, and a short write
// counts as failure.
bool WriteFileBytes(const CString& strPath, const std::string& bytes)
{
    HANDLE hFile = CreateFileW(strPath, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        return false;
    }
    DWORD nWritten = 0;
    bool bOk = WriteFile(hFile, bytes.data(), static_cast<DWORD>(bytes.size()), &nWritten, nullptr) &&
               nWritten == bytes.size();
    CloseHandle(hFile);
    return bOk;
}

bool ReadFileBytes(const CString& strPath, std::string& bytes)
{
    // The wide sharing lets the driver read files that the program still holds open for writing,
    // such as its log.
    HANDLE hFile = CreateFileW(strPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        return false;
    }
    // Cleared only after the file was opened: on failure the caller's bytes stay as they were,
    // while an empty file gives true and no bytes.
    bytes.clear();
    char buffer[65536];
    DWORD nRead = 0;
    while (ReadFile(hFile, buffer, sizeof(buffer), &nRead, nullptr) && nRead > 0)
    {
        bytes.append(buffer, nRead);
    }
    CloseHandle(hFile);
    return true;
}

// Asks for the size first, then converts. The length is explicit, so the result holds no
// terminator, and an empty text gives an empty string.
std::string ToUtf8(const CString& strText)
{
    int nBytes = WideCharToMultiByte(CP_UTF8, 0, strText, strText.GetLength(), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(nBytes), '\0');
    if (nBytes > 0)
    {
        WideCharToMultiByte(CP_UTF8, 0, strText, strText.GetLength(), &bytes[0], nBytes, nullptr, nullptr);
    }
    return bytes;
}

ProgramDriver::ProgramDriver() : m_hMain(nullptr)
{
    m_strDataFile = m_run.File(L"notes.ddb");
    m_strClockFile = m_run.File(L"clock.txt");
    m_strDialogScript = m_run.File(L"dialogs.txt");
    m_strWriteFaultSwitch = m_run.File(L"write-fault.on");
    // Writes the clock file at once, so it exists before the first launch even if a test sets no
    // offset.
    SetClockOffset(0);
}

// Must set the same paths as the other constructor, because Run hands them to the program
// whichever one was used.
ProgramDriver::ProgramDriver(const CString& strProgramFile)
    : m_run(ProgramRun::WithAll, strProgramFile), m_hMain(nullptr)
{
    m_strDataFile = m_run.File(L"notes.ddb");
    m_strClockFile = m_run.File(L"clock.txt");
    m_strDialogScript = m_run.File(L"dialogs.txt");
    m_strWriteFaultSwitch = m_run.File(L"write-fault.on");
    SetClockOffset(0);
}

// A test that stops at a failed assertion skips its own closing steps; this keeps the process from
// outliving it.
ProgramDriver::~ProgramDriver()
{
    Kill();
}

// Writes the whole settings file anew, so a second call drops the lines of the first. Each extra
// line but the last must bring its own line break.
bool ProgramDriver::WritePrefs(const CString& strExtraLines)
{
    // The text starts with a byte order mark, which ReadPrefsText removes again. The escape ends
    // after FEFF only because the next letter, S, is no hex digit; a first key beginning with A to
    // F would be swallowed into it.
    CString text = L"\xFEFFStartupShowFirstLaunchWizard=false\r\nSkinThemeName=Vevo Rovar\r\n";
    // The test screen has no notification area: Wine then shows tray icons
    // in a window of its own on the desktop, which takes clicks and the
    // activation meant for the program. A journey about the tray asks for it.
    if (strExtraLines.Find(L"SysTrayShow=") < 0)
    {
        // Added only when the caller names no value, so the key does not appear twice.
        text += L"SysTrayShow=false\r\n";
    }
    text += strExtraLines;
    // The file holds the UTF-16 units as they lie in memory, without the terminator.
    std::string bytes(reinterpret_cast<const char*>(text.GetString()), text.GetLength() * sizeof(wchar_t));
    return WriteFileBytes(m_run.File(L"Quillmarsh.cnfg"), bytes);
}

bool ProgramDriver::SetClockOffset(double dSeconds)
{
    char text[64];
    // Seconds with three decimals: 1.5 is written as "1.500".
    snprintf(text, sizeof(text), "%.3f\n", dSeconds);
    return WriteFileBytes(m_strClockFile, text);
}

// Writes one answer per line, so an answer cannot contain a line break. An empty list leaves an
// empty script.
bool ProgramDriver::ScriptFileDialogs(const std::vector<CString>& answers)
{
    std::string bytes;
    for (const CString& answer : answers)
    {
        bytes += ToUtf8(answer) + "\n";
    }
    return WriteFileBytes(m_strDialogScript, bytes);
}

std::vector<CString> ProgramDriver::UnusedFileDialogAnswers() const
{
    std::string bytes;
    // The result is not needed: if the script cannot be opened, bytes stays empty and the list has
    // no entries.
    ReadFileBytes(m_strDialogScript, bytes);
    return SplitLines(bytes);
}

bool ProgramDriver::SetWriteFault(bool bOn)
{
    // The file's presence is the switch. Turning it off deletes the file, so turning it off twice
    // returns false the second time.
    return bOn ? WriteFileBytes(m_strWriteFaultSwitch, "on") : DeleteFileW(m_strWriteFaultSwitch) != FALSE;
}

bool ProgramDriver::Start(const CString& strExtraArguments)
{
    return Launch(strExtraArguments) && WaitForStartup();
}

bool ProgramDriver::Launch(const CString& strExtraArguments)
{
    // The quotes keep a path with spaces one argument. Extra arguments are passed on as they are,
    // so the caller has to quote them where needed.
    CString arguments = L"\"" + m_strDataFile + L"\"";
    if (!strExtraArguments.IsEmpty())
    {
        arguments += L" " + strExtraArguments;
    }
    return Run(arguments);
}

bool ProgramDriver::Run(const CString& strArguments)
{
    // Forgets the window of an earlier run, so nothing is sent to a stale handle while the new one
    // starts.
    m_hMain = nullptr;
    // The program inherits the variables; this process does not keep them.
    SetEnvironmentVariableW(kClockVariable, m_strClockFile);
    SetEnvironmentVariableW(CFileDialogScript::kVariable, m_strDialogScript);
    SetEnvironmentVariableW(CWriteFaultSwitchFile::kVariable, m_strWriteFaultSwitch);
    // The result is kept rather than returned at once, so the variables are cleared after a failed
    // start too and do not reach programs started later, such as the data file tool.
    const bool bStarted = m_run.Start(strArguments);
    SetEnvironmentVariableW(kClockVariable, nullptr);
    SetEnvironmentVariableW(CFileDialogScript::kVariable, nullptr);
    SetEnvironmentVariableW(CWriteFaultSwitchFile::kVariable, nullptr);
    return bStarted;
}

bool ProgramDriver::WaitForStartup()
{
    m_hMain = m_run.WaitForMainWindow(kStartTimeoutMs);
    if (m_hMain == nullptr)
    {
        return false;
    }
    PlaceMainWindow();
    // Start-up ends after the window exists; the log says when.
    DWORD nStart = GetTickCount();
    // The log wait has its own time limit, counted from here, and ends early when the process
    // dies. Reaching the limit is not a failure in itself: the result only says whether the
    // program still runs. The unsigned tick difference stays right when the counter wraps: from
    // 0xFFFFFFF0 to 0x10 gives 32 ms.
    while (ReadLog().Find(L"Init: Done!") < 0 && GetTickCount() - nStart < kStartTimeoutMs && IsRunning())
    {
        Sleep(50);
    }
    Settle();
    return IsRunning();
}

bool ProgramDriver::StartWithTree()
{
    const bool bStarted = Start();
    // A program that does not start is recorded as a test failure, while a missing tree only
    // returns false, which lets the caller skip. In both cases the process is ended first.
    EXPECT_TRUE(bStarted) << CStringA(ReadLog()).GetString();
    if (bStarted && HasNoteTree())
    {
        return true;
    }
    Kill();
    return false;
}

void ProgramDriver::FocusTree()
{
    // Key presses go to the foreground window, so the program must be in front before the focus
    // inside it matters.
    BringToFront();
    Send(ProgramIds::kFocusTree, 0, 0);
    Settle();
}

// Only launches, without a data file argument: m_hMain stays null until WaitForStartup is called.
bool ProgramDriver::StartWithoutFile()
{
    return Run(CString());
}

// Without a window manager a maximised window stays on the screen where it
// was before while its rectangle says otherwise: the driver makes it a
// plain window at a known place, so screen pixels and clicks agree.
void ProgramDriver::PlaceMainWindow()
{
    // Restored first, so that the size set below applies to a plain window.
    if (IsZoomed(m_hMain) || IsIconic(m_hMain))
    {
        ShowWindow(m_hMain, SW_RESTORE);
    }
    SetWindowPos(m_hMain, nullptr, 0, 0, kWindowWidth, kWindowHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

bool ProgramDriver::IsRunning() const
{
    HANDLE hProcess = m_run.ProcessHandle();
    // A process handle becomes signalled when the process ends, so a wait of 0 ms that times out
    // means it still runs.
    return hProcess != nullptr && WaitForSingleObject(hProcess, 0) == WAIT_TIMEOUT;
}

std::vector<HWND> ProgramDriver::FindChildren(LPCWSTR pszClass) const
{
    ChildSearch search = {pszClass, {}};
    // The check is needed because EnumChildWindows with a null parent enumerates the top-level
    // windows of the whole desktop.
    if (m_hMain != nullptr)
    {
        EnumChildWindows(m_hMain, &CollectChildren, reinterpret_cast<LPARAM>(&search));
    }
    return search.m_found;
}

HWND ProgramDriver::FindChild(LPCWSTR pszClass) const
{
    std::vector<HWND> found = FindChildren(pszClass);
    return found.empty() ? nullptr : found.front();
}

// Looks at least once, even with a time of 0, and passes over windows that exist but are not
// visible yet. It gives up early when the program has ended.
HWND ProgramDriver::WaitForTopLevel(LPCWSTR pszClass, DWORD nMilliseconds) const
{
    DWORD nStart = GetTickCount();
    do
    {
        for (HWND hWnd : FindProcessWindows(m_run.ProcessId(), pszClass))
        {
            if (IsWindowVisible(hWnd))
            {
                return hWnd;
            }
        }
        Sleep(50);
    } while (GetTickCount() - nStart < nMilliseconds && IsRunning());
    return nullptr;
}

bool ProgramDriver::HasNoteTree() const
{
    return FindChild(L"QmTreeCtl") != nullptr;
}

// Waits until the command's handler has returned, so a command that opens a modal dialog needs
// PostCommand instead. After a timeout Settle is left out, as it would wait on the same busy
// window.
bool ProgramDriver::Command(UINT nId, DWORD nMilliseconds)
{
    DWORD_PTR nAnswer = 0;
    bool bDone = SendMessageTimeoutW(m_hMain, WM_COMMAND, MAKEWPARAM(nId, 0), 0, SMTO_NORMAL, nMilliseconds,
                                     &nAnswer) != 0;
    if (bDone)
    {
        Settle();
    }
    return bDone;
}

void ProgramDriver::PostCommand(UINT nId)
{
    PostMessageW(m_hMain, WM_COMMAND, MAKEWPARAM(nId, 0), 0);
}

void ProgramDriver::FireTimer(UINT_PTR nTimerId)
{
    // The handler runs at once instead of after the timer's period. A null lParam means no
    // callback, so the message goes to the window procedure.
    PostMessageW(m_hMain, WM_TIMER, nTimerId, 0);
    Settle();
}

// A null hWnd means the main window. The result is 0 after a timeout too, so it cannot be told
// from an answer of 0.
LRESULT ProgramDriver::Send(UINT nMessage, WPARAM wParam, LPARAM lParam, HWND hWnd)
{
    DWORD_PTR nAnswer = 0;
    SendMessageTimeoutW(hWnd != nullptr ? hWnd : m_hMain, nMessage, wParam, lParam, SMTO_NORMAL, kSendTimeoutMs,
                        &nAnswer);
    return static_cast<LRESULT>(nAnswer);
}

LRESULT ProgramDriver::SendCopyData(ULONG_PTR nId, const CString& strText)
{
    COPYDATASTRUCT data = {};
    data.dwData = nId;
    // The size is in bytes and includes the terminator: "ab" sends 6 bytes. The data has to be
    // sent, not posted, as it must stay valid until the receiver is done.
    data.cbData = static_cast<DWORD>((strText.GetLength() + 1) * sizeof(wchar_t));
    data.lpData = const_cast<wchar_t*>(strText.GetString());
    DWORD_PTR nAnswer = 0;
    if (SendMessageTimeoutW(m_hMain, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL, kSendTimeoutMs,
                            &nAnswer) == 0)
    {
        return -1;
    }
    return static_cast<LRESULT>(nAnswer);
}

// Posted messages and real input are taken before a sent message only when
// they were queued first: a pause lets the input reach the queue, the sent
// message returns once what was queued before it has run.
void ProgramDriver::Settle()
{
    // The second round catches what the handling of the first has posted. Without a main window
    // there is nothing to wait for.
    for (int i = 0; i < 2 && m_hMain != nullptr; ++i)
    {
        Sleep(60);
        PostMessageW(m_hMain, WM_NULL, 0, 0);
        DWORD_PTR nAnswer = 0;
        SendMessageTimeoutW(m_hMain, WM_NULL, 0, 0, SMTO_NORMAL, kSendTimeoutMs, &nAnswer);
    }
}

bool ProgramDriver::BringToFront()
{
    if (m_hMain == nullptr)
    {
        return false;
    }
    SetForegroundWindow(m_hMain);
    // Windows may refuse or delay a change of the foreground window, so it is asked for again for
    // about a second, and the result tells whether it worked.
    for (int i = 0; i < 20 && GetForegroundWindow() != m_hMain; ++i)
    {
        Sleep(50);
        SetForegroundWindow(m_hMain);
    }
    return GetForegroundWindow() == m_hMain;
}

bool ProgramDriver::BringWindowToFront(HWND hWnd)
{
    for (int i = 0; i < 20 && GetForegroundWindow() != hWnd; ++i)
    {
        SetForegroundWindow(hWnd);
        Sleep(50);
    }
    return GetForegroundWindow() == hWnd;
}

void ProgramDriver::TypeText(const CString& strText)
{
    std::vector<INPUT> inputs;
    for (int i = 0; i < strText.GetLength(); ++i)
    {
        wchar_t ch = strText[i];
        if (ch == L'\r' || ch == L'\n')
        {
            // A CRLF pair is one Enter: "a\r\nb" becomes a, Enter and b, six events in all.
            if (ch == L'\n' && i > 0 && strText[i - 1] == L'\r')
            {
                continue;
            }
            inputs.push_back(KeyInput(VK_RETURN, false));
            inputs.push_back(KeyInput(VK_RETURN, true));
            continue;
        }
        for (bool bUp : {false, true})
        {
            INPUT input = {};
            input.type = INPUT_KEYBOARD;
            // With the Unicode flag the scan field carries the character itself and the virtual
            // key stays 0, so the text does not depend on the keyboard layout.
            input.ki.wScan = ch;
            input.ki.dwFlags = KEYEVENTF_UNICODE | (bUp ? KEYEVENTF_KEYUP : 0);
            inputs.push_back(input);
        }
    }
    SendInputs(inputs, m_run.ProcessHandle());
    Settle();
}

// Modifiers go down in the given order and up in reverse: for Ctrl and Shift with a key, Shift is
// released before Ctrl. All of it is one batch, so no modifier stays down between steps.
void ProgramDriver::PressKey(WORD nVirtualKey, const std::vector<WORD>& modifiers)
{
    std::vector<INPUT> inputs;
    for (WORD nModifier : modifiers)
    {
        inputs.push_back(KeyInput(nModifier, false));
    }
    inputs.push_back(KeyInput(nVirtualKey, false));
    inputs.push_back(KeyInput(nVirtualKey, true));
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
    {
        inputs.push_back(KeyInput(*it, true));
    }
    SendInputs(inputs, m_run.ProcessHandle());
    Settle();
}

void ProgramDriver::Click(HWND hWnd, POINT client, const std::vector<WORD>& modifiers)
{
    POINT screen = client;
    ClientToScreen(hWnd, &screen);
    const int nWidth = GetSystemMetrics(SM_CXSCREEN);
    const int nHeight = GetSystemMetrics(SM_CYSCREEN);
    std::vector<INPUT> inputs;
    for (WORD nModifier : modifiers)
    {
        inputs.push_back(KeyInput(nModifier, false));
    }
    INPUT move = {};
    move.type = INPUT_MOUSE;
    // Absolute mouse positions span 65536 units over the screen, and half the width is added to
    // round. On a screen 1024 wide, x = 100 gives (6553600 + 512) / 1024 = 6400, which maps back
    // to 100.
    move.mi.dx = static_cast<LONG>((screen.x * 65536LL + nWidth / 2) / nWidth);
    move.mi.dy = static_cast<LONG>((screen.y * 65536LL + nHeight / 2) / nHeight);
    move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    // The button events carry no position of their own, so the move must come before them in the
    // batch.
    inputs.push_back(move);
    INPUT down = {};
    down.type = INPUT_MOUSE;
    down.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs.push_back(down);
    INPUT up = down;
    up.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    inputs.push_back(up);
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
    {
        inputs.push_back(KeyInput(*it, true));
    }
    SendInputs(inputs, m_run.ProcessHandle());
    Settle();
}

void ProgramDriver::DoubleClick(HWND hWnd, POINT client)
{
    // Each Click pauses at least 100 ms in SendInputs and 120 ms in Settle. Longer pauses there
    // could push the second press past the system's double-click time.
    Click(hWnd, client);
    Click(hWnd, client);
}

void ProgramDriver::ClickCenter(HWND hWnd)
{
    RECT client = {};
    GetClientRect(hWnd, &client);
    // A client rectangle starts at 0, 0, so right and bottom are its width and height.
    Click(hWnd, POINT{client.right / 2, client.bottom / 2});
}

bool ProgramDriver::AppendToEditor(const CString& strText)
{
    HWND hEditor = FindChild(ProgramIds::kEditorClass);
    if (hEditor == nullptr)
    {
        return false;
    }
    ClickCenter(hEditor);
    // The click gives the editor the focus but puts the caret somewhere in the text; Ctrl+End
    // moves it to the end before typing.
    PressKey(VK_END, {VK_CONTROL});
    TypeText(strText);
    return true;
}

// Finds the rows by their painted pixels and returns the middle of each, in pixels from the
// window's top edge, from top to bottom. The list is empty when the window could not be read.
std::vector<int> ProgramDriver::FindRowCenters(HWND hTree) const
{
    int nWidth = 0;
    int nHeight = 0;
    std::vector<DWORD> pixels = ReadPixels(hTree, &nWidth, &nHeight);
    std::vector<int> centers;
    if (pixels.empty())
    {
        return centers;
    }
    // The background: the most common colour of the left half (no scroll bar).
    std::map<DWORD, int> counts;
    for (int y = 0; y < nHeight; ++y)
    {
        for (int x = 0; x < nWidth / 2; ++x)
        {
            ++counts[pixels[static_cast<size_t>(y) * nWidth + x]];
        }
    }
    DWORD background = 0;
    int nMost = 0;
    for (const auto& entry : counts)
    {
        if (entry.second > nMost)
        {
            nMost = entry.second;
            background = entry.first;
        }
    }
    // A line belongs to a row when more than a few pixels differ: connector
    // lines alone give one or two per line.
    const int nRight = nWidth * 3 / 4;
    int nBandStart = -1;
    // Runs one line past the picture: that line has no ink, so a row that touches the lower edge
    // is closed as well.
    for (int y = 0; y <= nHeight; ++y)
    {
        int nInk = 0;
        for (int x = 0; y < nHeight && x < nRight; ++x)
        {
            nInk += pixels[static_cast<size_t>(y) * nWidth + x] != background ? 1 : 0;
        }
        if (nInk > 4 && nBandStart < 0)
        {
            nBandStart = y;
        }
        else if (nInk <= 4 && nBandStart >= 0)
        {
            if (y - nBandStart >= 4)
            {
                centers.push_back((nBandStart + y) / 2);
            }
            nBandStart = -1;
        }
    }
    return centers;
}

std::vector<DWORD> ProgramDriver::ReadPixels(HWND hWnd, int* pWidth, int* pHeight) const
{
    std::vector<DWORD> pixels;
    RECT rect = {};
    // For a hidden or vanished window the result is empty and the caller's width and height are
    // left untouched.
    if (!IsWindowVisible(hWnd) || !GetWindowRect(hWnd, &rect))
    {
        return pixels;
    }
    const int nWidth = rect.right - rect.left;
    const int nHeight = rect.bottom - rect.top;
    if (nWidth <= 0 || nHeight <= 0)
    {
        return pixels;
    }
    // The screen as the user sees it: what the program painted last.
    HDC hScreen = GetDC(nullptr);
    HDC hMemory = CreateCompatibleDC(hScreen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = nWidth;
    // A negative height puts the top row first, so the pixel at x, y lies at y * width + x. With
    // 32 bits per pixel the rows have no padding.
    info.bmiHeader.biHeight = -nHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* pBits = nullptr;
    HBITMAP hBitmap = CreateDIBSection(hScreen, &info, DIB_RGB_COLORS, &pBits, nullptr, 0);
    if (hBitmap != nullptr)
    {
        HGDIOBJ hOld = SelectObject(hMemory, hBitmap);
        // Copies from the screen and not from the window, so anything lying over the window is in
        // the picture too.
        BitBlt(hMemory, 0, 0, nWidth, nHeight, hScreen, rect.left, rect.top, SRCCOPY);
        // GDI may still hold the copy back in a batch; the bits must not be read directly before
        // it is flushed.
        GdiFlush();
        const DWORD* pFirst = static_cast<const DWORD*>(pBits);
        pixels.assign(pFirst, pFirst + static_cast<size_t>(nWidth) * nHeight);
        for (DWORD& pixel : pixels)
        {
            // The top byte is not part of the colour. Clearing it lets equal colours compare
            // equal.
            pixel &= 0x00FFFFFF;
        }
        // A bitmap must be taken out of the device context before it is deleted.
        SelectObject(hMemory, hOld);
        DeleteObject(hBitmap);
    }
    DeleteDC(hMemory);
    ReleaseDC(nullptr, hScreen);
    if (pWidth != nullptr)
    {
        *pWidth = nWidth;
    }
    if (pHeight != nullptr)
    {
        *pHeight = nHeight;
    }
    return pixels;
}

// Takes the most common colour as background: of 100 pixels with 90 alike, 10 are counted. An
// empty picture gives 0.
int ProgramDriver::CountNonBackground(const std::vector<DWORD>& pixels)
{
    std::map<DWORD, int> counts;
    for (DWORD pixel : pixels)
    {
        ++counts[pixel];
    }
    int nMost = 0;
    for (const auto& entry : counts)
    {
        nMost = std::max(nMost, entry.second);
    }
    return static_cast<int>(pixels.size()) - nMost;
}

CString ProgramDriver::MessageBoxTexts() const
{
    CString texts;
    // Message boxes appear in two window classes, the system's dialog class and one of the
    // program's own. AnswerMessageBoxes gathers the same pair, so a change here belongs there too.
    std::vector<HWND> boxes = FindProcessWindows(m_run.ProcessId(), L"#32770");
    for (HWND hBox : FindProcessWindows(m_run.ProcessId(), L"QmWnd:803:*"))
    {
        boxes.push_back(hBox);
    }
    for (HWND hBox : boxes)
    {
        if (IsWindowVisible(hBox))
        {
            EnumChildWindows(hBox, &AppendText, reinterpret_cast<LPARAM>(&texts));
        }
    }
    return texts;
}

int ProgramDriver::DismissMessageBoxes(CString* pTexts)
{
    int nPressed = m_run.DismissMessageBoxes(pTexts);
    // Gives the pressed boxes time to disappear before the caller looks again.
    Sleep(100);
    return nPressed;
}

// Answers boxes as they come, including those that follow from an earlier answer, and returns how
// many. With a limit of 10 s and a single box after 1 s it ends at about 3.5 s; with no box at all
// it waits the full time.
int ProgramDriver::AnswerMessageBoxes(int nButtonId, DWORD nMilliseconds, CString* pTexts)
{
    int nAnswered = 0;
    DWORD nStart = GetTickCount();
    DWORD nLastBox = nStart;
    // A box answered but slow to close under load is still visible on the
    // next look: it is counted (and clicked) once.
    std::vector<HWND> answered;
    // Until the time is up, or no box came for a while after the first.
    while (GetTickCount() - nStart < nMilliseconds && IsRunning() &&
           (nAnswered == 0 || GetTickCount() - nLastBox < kQuietMs))
    {
        std::vector<HWND> boxes = FindProcessWindows(m_run.ProcessId(), L"#32770");
        for (HWND hBox : FindProcessWindows(m_run.ProcessId(), L"QmWnd:803:*"))
        {
            boxes.push_back(hBox);
        }
        for (HWND hBox : boxes)
        {
            if (!IsWindowVisible(hBox) || std::find(answered.begin(), answered.end(), hBox) != answered.end())
            {
                continue;
            }
            answered.push_back(hBox);
            if (pTexts != nullptr)
            {
                EnumChildWindows(hBox, &AppendText, reinterpret_cast<LPARAM>(pTexts));
            }
            // Posted, so a handler that opens the next box does not hold up the driver. The box
            // gets the button's command directly, without a mouse click.
            PostMessageW(hBox, WM_COMMAND, MAKEWPARAM(nButtonId, BN_CLICKED), 0);
            ++nAnswered;
            nLastBox = GetTickCount();
        }
        Sleep(boxes.empty() ? 50 : 300);
    }
    return nAnswered;
}

int ProgramDriver::Close(DWORD nMilliseconds)
{
    PostMessageW(m_hMain, WM_CLOSE, 0, 0);
    return WaitForExit(nMilliseconds);
}

int ProgramDriver::Exit(DWORD nMilliseconds)
{
    // Posted like the WM_CLOSE in Close, since the program may ask something first, and the driver
    // must stay free to answer.
    PostCommand(1090);
    return WaitForExit(nMilliseconds);
}

int ProgramDriver::WaitForExit(DWORD nMilliseconds)
{
    int nCode = m_run.WaitForExit(nMilliseconds);
    // -1 means that no exit was seen in time: the window is then kept, so the test can go on with
    // it or kill the program.
    if (nCode != -1)
    {
        m_hMain = nullptr;
    }
    return nCode;
}

void ProgramDriver::Kill()
{
    m_run.Kill();
    m_hMain = nullptr;
}

CString ProgramDriver::ToolPath() const
{
    // The path is built from the test program's folder, whose text must end with a backslash, as
    // none is added here.
    return GetModuleFolder() + L"..\\..\\tools\\ddbtool\\ddbtool.exe";
}

// The output is returned even when the tool fails, so a caller that must know passes pnExit.
std::string ProgramDriver::RunTool(const CString& strArguments, DWORD* pnExit) const
{
    ConsoleRun run = RunConsoleProgram(ToolPath(), strArguments);
    if (pnExit != nullptr)
    {
        *pnExit = run.m_nExitCode;
    }
    return run.m_output;
}

// The tool reads the file on disk, so changes the program has not saved yet are missing from the
// result.
std::string ProgramDriver::Outline() const
{
    return RunTool(L"outline \"" + m_strDataFile + L"\"");
}

// "  note 0123...ABCD \"Caption\"" becomes "  note \"Caption\"".
std::string ProgramDriver::OutlineCaptions() const
{
    std::string outline = Outline();
    std::string result;
    size_t nFrom = 0;
    while (nFrom < outline.size())
    {
        size_t nEnd = outline.find('\n', nFrom);
        std::string line = outline.substr(nFrom, nEnd == std::string::npos ? std::string::npos : nEnd - nFrom);
        nFrom = nEnd == std::string::npos ? outline.size() : nEnd + 1;
        if (!line.empty() && line.back() == '\r')
        {
            line.pop_back();
        }
        // Finds the space after the kind word and the one after the id. In the example above they
        // are at 6 and 39.
        size_t nKindEnd = line.find(' ', line.find_first_not_of(' '));
        size_t nIdEnd = nKindEnd == std::string::npos ? std::string::npos : line.find(' ', nKindEnd + 1);
        // 33 is a space and an id of 32 characters. Erasing from the first space leaves the second
        // one before the caption; a line without such an id stays as it is.
        if (nIdEnd != std::string::npos && nIdEnd - nKindEnd == 33)
        {
            line.erase(nKindEnd, 33);
        }
        result += line + "\n";
    }
    return result;
}

bool ProgramDriver::NoteText(const CString& strCaptions, std::string& strText) const
{
    DWORD nExit = 1;
    strText = RunTool(L"note \"" + m_strDataFile + L"\" \"" + strCaptions + L"\"", &nExit);
    return nExit == 0;
}

std::string ProgramDriver::NoteBody(const CString& strCaptions) const
{
    std::string text;
    // A note that cannot be read is recorded as a failure, but the test goes on with whatever text
    // came back.
    EXPECT_TRUE(NoteText(strCaptions, text)) << CStringA(strCaptions).GetString();
    // Line breaks and spaces at the end are cut, so comparisons do not depend on them. A text of
    // nothing else becomes empty.
    const size_t nEnd = text.find_last_not_of("\r\n ");
    return nEnd == std::string::npos ? std::string() : text.substr(0, nEnd + 1);
}

CString ProgramDriver::CaptionPath(const CString& strCaption) const
{
    // The quotes are part of the comparison, so only a whole caption matches.
    const std::string wanted = "\"" + ToUtf8(strCaption) + "\"";
    std::string outline = OutlineCaptions();
    std::vector<std::string> stack; // captions by depth (depth 0: the root)
    size_t nFrom = 0;
    while (nFrom < outline.size())
    {
        size_t nEnd = outline.find('\n', nFrom);
        std::string line = outline.substr(nFrom, nEnd - nFrom);
        nFrom = nEnd == std::string::npos ? outline.size() : nEnd + 1;
        size_t nIndent = line.find_first_not_of(' ');
        size_t nQuote = line.find('"');
        if (nIndent == std::string::npos || nQuote == std::string::npos)
        {
            continue;
        }
        std::string caption = line.substr(nQuote);
        // Two spaces of indent are one level. Shrinking to the line's depth drops the previous
        // sibling and all below it: after a root, "Diary" at indent 2 and "Day 1" at indent 4, the
        // stack is root, Diary, Day 1 and the path "Diary/Day 1".
        stack.resize(nIndent / 2);
        stack.push_back(caption.substr(1, caption.size() - 2));
        // The root is passed over, as its path would be empty. Where a caption occurs twice, the
        // first in the outline wins.
        if (caption == wanted && stack.size() > 1)
        {
            std::string path;
            for (size_t i = 1; i < stack.size(); ++i)
            {
                path += (i > 1 ? "/" : "") + stack[i];
            }
            int nChars = MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
            CString text;
            if (nChars > 0)
            {
                MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), text.GetBuffer(nChars),
                                    nChars);
                text.ReleaseBuffer(nChars);
            }
            return text;
        }
    }
    return CString();
}

CString ProgramDriver::ReadPrefsText() const
{
    std::string bytes;
    if (!ReadFileBytes(m_run.File(L"Quillmarsh.cnfg"), bytes))
    {
        return CString();
    }
    // The file is UTF-16, so two bytes make one character.
    CString text(reinterpret_cast<const wchar_t*>(bytes.data()), static_cast<int>(bytes.size() / sizeof(wchar_t)));
    return text.GetLength() > 0 && text[0] == 0xFEFF ? text.Mid(1) : text;
}

CString ProgramDriver::ReadPref(LPCWSTR pszKey) const
{
    // The added line break lets the first line match like the others. With the break in the key,
    // "Show" does not match inside "SysTrayShow=".
    CString text = L"\n" + ReadPrefsText();
    CString key = CString(L"\n") + pszKey + L"=";
    int nAt = text.Find(key);
    if (nAt < 0)
    {
        return CString();
    }
    int nStart = nAt + key.GetLength();
    int nEnd = text.Find(L'\n', nStart);
    CString value = nEnd < 0 ? text.Mid(nStart) : text.Mid(nStart, nEnd - nStart);
    // Lines end in CRLF and the search stops at LF, so the CR is still there. A missing key and an
    // empty value both give an empty text.
    return value.TrimRight(L'\r');
}

// nIndex counts from 0, the leftmost menu. Open menus are closed first, since they would take the
// keys meant for the bar. The result is null if no menu shows within 5 seconds.
HWND ProgramDriver::OpenBarMenu(int nIndex)
{
    BringToFront();
    CloseMenus();
    PressKey(VK_F9);
    for (int i = 0; i < nIndex; ++i)
    {
        PressKey(VK_RIGHT);
    }
    PressKey(VK_DOWN);
    return WaitForTopLevel(L"QmSkinnedMenu", 5000);
}

CString ProgramDriver::MenuText(HWND hMenu)
{
    wchar_t szText[8192] = {};
    DWORD_PTR nCopied = 0;
    // A null menu gives an empty text, so the result of OpenBarMenu can be passed on unchecked.
    if (hMenu == nullptr || !SendMessageTimeoutW(hMenu, WM_GETTEXT, 8192, reinterpret_cast<LPARAM>(szText),
                                                 SMTO_NORMAL, 5000, &nCopied))
    {
        return CString();
    }
    return CString(szText);
}

HWND ProgramDriver::OpenSubMenu(HWND hMenu, const CString& strItemStart)
{
    // The parent menus have the same class as the new one, so those already visible are noted and
    // only a window not among them is returned.
    std::vector<HWND> before;
    for (HWND hWnd : FindProcessWindows(m_run.ProcessId(), L"QmSkinnedMenu"))
    {
        if (IsWindowVisible(hWnd))
        {
            before.push_back(hWnd);
        }
    }
    // The menu's type-ahead reads key presses, not typed characters.
    for (int i = 0; i < strItemStart.GetLength(); ++i)
    {
        // For letters and digits the virtual key code equals the upper-case character; other
        // characters would press unrelated keys, so strItemStart should hold only those and
        // spaces.
        PressKey(static_cast<WORD>(towupper(strItemStart[i])));
    }
    PressKey(VK_RIGHT);
    for (DWORD nStart = GetTickCount(); GetTickCount() - nStart < 5000; Sleep(50))
    {
        for (HWND hWnd : FindProcessWindows(m_run.ProcessId(), L"QmSkinnedMenu"))
        {
            if (hWnd != hMenu && IsWindowVisible(hWnd) &&
                std::find(before.begin(), before.end(), hWnd) == before.end())
            {
                return hWnd;
            }
        }
    }
    return nullptr;
}

void ProgramDriver::CloseMenus()
{
    // Escape goes out at most four times, and not at all once no menu is visible, so that it does
    // not reach the window behind.
    for (int i = 0; i < 4; ++i)
    {
        bool bOpen = false;
        for (HWND hWnd : FindProcessWindows(m_run.ProcessId(), L"QmSkinnedMenu"))
        {
            bOpen = bOpen || IsWindowVisible(hWnd);
        }
        if (!bOpen)
        {
            break;
        }
        PressKey(VK_ESCAPE);
    }
    HWND hBar = FindChild(L"QmMenuBar");
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    // The menu bar can keep the focus after its menus are gone, which takes one more Escape. The
    // focus belongs to another process's thread, so it has to be asked for through
    // GetGUIThreadInfo, which fails unless cbSize is set.
    if (hBar != nullptr && GetGUIThreadInfo(GetWindowThreadProcessId(m_hMain, nullptr), &info) &&
        info.hwndFocus == hBar)
    {
        PressKey(VK_ESCAPE);
    }
}

CString ProgramDriver::TestsBuildFile(const CString& strRelative)
{
    wchar_t szPath[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, szPath, MAX_PATH);
    CString strPath = szPath;
    // Cuts the program's name, then its folder: from "C:\b\e2e\t.exe" the result is "C:\b\"
    // followed by strRelative.
    strPath = strPath.Left(strPath.ReverseFind(L'\\'));
    return strPath.Left(strPath.ReverseFind(L'\\')) + L"\\" + strRelative;
}
