#pragma once

#include <windows.h>

// What a user's program run reaches from outside: window classes, command
// ids, timer ids and private messages of the main window.
namespace ProgramIds
{
const wchar_t kTreeClass[] = L"QmTreeCtl";
const wchar_t kEditorClass[] = L"QmFxEdit";
const wchar_t kReminderClass[] = L"AlarmReminderDlg";

// Commands.
const UINT kFileImport = 1052;
const UINT kFileExport = 1053;
const UINT kFileSave = 1050;
const UINT kFileExit = 1090;
const UINT kTreeDelete = 2024;
const UINT kPasteAsNewNote = 2027;
const UINT kTreeRename = 2030;
const UINT kNewNote = 2481;
const UINT kNewFolder = 2482;
const UINT kTreeExpandAll = 2600;
const UINT kTreeCollapseAll = 2601;
const UINT kReminders = 2702;

// Timers.
const UINT_PTR kTimerAutosave = 37093;
const UINT_PTR kTimerBackup = 37194;
const UINT_PTR kTimerDelayedStart = 37295;
const UINT_PTR kTimerReminders = 37396;
const UINT_PTR kTimerStatus = 37497;

// Hand-over from a second start: the path of the file to show.
const ULONG_PTR kCopyDataOpenFile = 3443;

// Private messages.
const UINT kSelectionChanged = 0x813;
const UINT kChildFocus = 0x81B;
const UINT kFocusTree = 0x81F;
const UINT kEditorModified = 0x820;
} // namespace ProgramIds
