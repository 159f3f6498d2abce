#pragma once

#include "tests/app/ProgramRun.h"

#include "Shared/framework/CString.h"

#include <windows.h>

#include <string>
#include <vector>

// Drives the real program as a user does, in a private portable installation
// (ProgramRun): prepares its data file, preferences, clock and file-dialog
// answers, starts it on the data file, sends commands, timers, keys and
// clicks, reads pixels, closes it and reads the results back (outline and
// note texts through ddbtool, the log, the preferences). One driver serves
// many starts of one journey; the installation folder goes with it.
class ProgramDriver
{
public:
    static const DWORD kStartTimeoutMs = 60000;

    ProgramDriver();
    // Runs a copy of strProgramFile (its file name kept) in place of the
    // built program.
    explicit ProgramDriver(const CString& strProgramFile);
    ~ProgramDriver();

    bool IsReady() const { return m_run.IsReady(); }
    ProgramRun& Run() { return m_run; }
    CString File(LPCWSTR pszName) const { return m_run.File(pszName); }
    // The data file the program starts on ("notes.ddb" in the installation).
    const CString& DataFile() const { return m_strDataFile; }

    // ---- before a start ----
    // Preferences: the first-launch wizard off, the installed skin, no tray
    // icon unless the lines say otherwise, then the given CRLF-ended
    // "key=value" lines. Replaces the file.
    bool WritePrefs(const CString& strExtraLines = CString());
    // The offset of the program's clock in seconds (the file of QM_CLOCK_FILE;
    // the program reads it again whenever it changes).
    bool SetClockOffset(double dSeconds);
    // Answers for the coming file dialogs, one line each (see
    // CFileDialogScript): a path, paths joined by '|', or "cancel".
    bool ScriptFileDialogs(const std::vector<CString>& answers);
    // What is left of the script: the lines no dialog has taken.
    std::vector<CString> UnusedFileDialogAnswers() const;
    // While on, the data file's writes fail as on a full disk (the switch
    // file of QM_DATA_WRITE_FAULT); may change while the program runs.
    bool SetWriteFault(bool bOn);

    // ---- a start ----
    // Starts on the data file and waits for the main window and the end of
    // start-up ("Init: Done!" in the log); false on failure.
    bool Start(const CString& strExtraArguments = CString());
    // Starts without arguments, as a user does from the Start menu (data file
    // from the preferences; an empty command line lets the first-launch
    // wizard come before the main window), and returns once the process
    // runs; WaitForStartup waits for the main window then.
    bool StartWithoutFile();
    // The main window and the end of start-up ("Init: Done!"); false on failure.
    bool WaitForStartup();
    // The data file the results (Outline, NoteText ...) read from now on.
    void SetDataFile(const CString& strPath) { m_strDataFile = strPath; }
    // Start in two halves, for a question the program asks before its main
    // window (a protected file's password, a file that cannot be opened):
    // Launch starts the process, WaitForStartup waits as Start does.
    bool Launch(const CString& strExtraArguments = CString());
    HWND MainWindow() const { return m_hMain; }
    // Starts the program; false when it has no note tree (it is ended then,
    // and the caller skips). A failed start fails the test.
    bool StartWithTree();
    // The keyboard goes to the note tree.
    void FocusTree();
    bool IsRunning() const;
    // The first visible child (at any depth) of the main window with the class.
    HWND FindChild(LPCWSTR pszClass) const;
    std::vector<HWND> FindChildren(LPCWSTR pszClass) const;
    // A top-level window of the program's process with the class, waiting up
    // to nMilliseconds for it.
    HWND WaitForTopLevel(LPCWSTR pszClass, DWORD nMilliseconds) const;
    // The rebuilt main window has a note tree; today's plain frame has none.
    bool HasNoteTree() const;

    // Runs a command id as a menu does (WM_COMMAND, sent, so it is done on
    // return; a command that opens a modal window returns when it closes or
    // after nMilliseconds). False when the window did not answer.
    bool Command(UINT nId, DWORD nMilliseconds = 10000);
    void PostCommand(UINT nId);
    // Fires a window timer of the main window and waits until it ran.
    void FireTimer(UINT_PTR nTimerId);
    // Sends a message to the main window (or hWnd) and waits for its answer.
    LRESULT Send(UINT nMessage, WPARAM wParam, LPARAM lParam, HWND hWnd = nullptr);
    // WM_COPYDATA as a second start sends it; the answer, -1 when none.
    LRESULT SendCopyData(ULONG_PTR nId, const CString& strText);
    // Waits until the program has handled what was sent or typed so far.
    void Settle();

    // ---- input (the real input queue: the window must be in front) ----
    bool BringToFront();
    // A window of the program (a dialog) in front, for typed input.
    bool BringWindowToFront(HWND hWnd);
    void TypeText(const CString& strText);
    // A key with modifiers (VK_CONTROL, VK_MENU, VK_SHIFT held around it).
    void PressKey(WORD nVirtualKey, const std::vector<WORD>& modifiers = {});
    // A left click at a point of the window's client area.
    void Click(HWND hWnd, POINT client, const std::vector<WORD>& modifiers = {});
    void DoubleClick(HWND hWnd, POINT client);
    void ClickCenter(HWND hWnd);
    // Types at the end of the note shown in the editor; false when none is shown.
    bool AppendToEditor(const CString& strText);
    // Vertical centres of the rows a tree window shows, top down, found in
    // its pixels: bands of lines with ink beside the background.
    std::vector<int> FindRowCenters(HWND hTree) const;

    // A file the build wrote below its tests folder, by its path there
    // ("app\\standin_dsm\\TWAINDSM.dll").
    static CString TestsBuildFile(const CString& strRelative);

    // ---- menus ----
    // Opens the menu bar's menu at nIndex (0 File, 1 Edit, ...) from the
    // keyboard (F9, Right, Down); the open menu's window, null when none came.
    HWND OpenBarMenu(int nIndex);
    // A skinned menu's items as it tells them (its window text): one a line,
    // "-" a separator, "\t(disabled)" and "\t(checked)" after the text.
    static CString MenuText(HWND hMenu);
    // A sub-menu of the open menu hMenu, chosen by pressing the keys of the
    // start of its item's text (letters and digits); null when none opened.
    HWND OpenSubMenu(HWND hMenu, const CString& strItemStart);
    // Escape until no menu is open and the menu bar gave the keyboard back.
    void CloseMenus();

    // ---- pixels ----
    // The window's pixels as seen on screen (0x00RRGGBB, rows top down);
    // empty when the window is hidden.
    std::vector<DWORD> ReadPixels(HWND hWnd, int* pWidth = nullptr, int* pHeight = nullptr) const;
    // Number of pixels that differ from the most common colour.
    static int CountNonBackground(const std::vector<DWORD>& pixels);

    // ---- message boxes ----
    // Texts of the program's message boxes now open (system and skinned).
    CString MessageBoxTexts() const;
    // Presses OK (or closes) each open box; the number pressed.
    int DismissMessageBoxes(CString* pTexts = nullptr);
    // Waits up to nMilliseconds for boxes and presses the button with the id
    // in each (IDYES, IDCANCEL, ...) until no further box comes for a while;
    // the number answered.
    int AnswerMessageBoxes(int nButtonId, DWORD nMilliseconds, CString* pTexts = nullptr);

    // ---- ending ----
    // WM_CLOSE (or the Exit command) and the wait for the process; its exit
    // code, -1 when it still runs after the wait.
    int Close(DWORD nMilliseconds = kStartTimeoutMs);
    int Exit(DWORD nMilliseconds = kStartTimeoutMs);
    int WaitForExit(DWORD nMilliseconds);
    void Kill();

    // ---- results ----
    // `ddbtool outline` of the data file (lines of kind, id and caption).
    std::string Outline() const;
    // The outline without the record ids: "kind \"caption\"" lines, indented.
    std::string OutlineCaptions() const;
    // `ddbtool note`: a note's plain text by captions below the root
    // ("Folder/Note"); false when there is no such note.
    bool NoteText(const CString& strCaptions, std::string& strText) const;
    // The note's text without trailing line breaks and blanks; a missing note
    // fails the test and gives "".
    std::string NoteBody(const CString& strCaptions) const;
    // The captions from the root down to the first item with the caption,
    // joined by '/' (root excluded); empty when there is none.
    CString CaptionPath(const CString& strCaption) const;
    CString ReadLog() const { return m_run.ReadLog(); }
    // A value of the preferences file; empty when missing.
    CString ReadPref(LPCWSTR pszKey) const;
    CString ReadPrefsText() const;
    // Runs ddbtool with the arguments; its output, the exit code in pnExit.
    std::string RunTool(const CString& strArguments, DWORD* pnExit = nullptr) const;

private:
    static const int kWindowWidth = 1100;
    static const int kWindowHeight = 760;

    CString ToolPath() const;
    // Starts the program with the test seams' variables set.
    bool Run(const CString& strArguments);
    void PlaceMainWindow();

    ProgramRun m_run;
    CString m_strDataFile;
    CString m_strClockFile;
    CString m_strDialogScript;
    CString m_strWriteFaultSwitch;
    HWND m_hMain;
};

// Writes bytes to a file (replacing it); false on failure.
bool WriteFileBytes(const CString& strPath, const std::string& bytes);
bool ReadFileBytes(const CString& strPath, std::string& bytes);
std::string ToUtf8(const CString& strText);
