#pragma once

#include "Shared/framework/CString.h"

#include <windows.h>

#include <shellapi.h>

// The system calls through which the launcher opens files and links and the
// tray icon talks to the shell. Callers use the current layer (the real one
// unless a test set another); tests put a recording layer in place so that
// nothing is launched.
class CShellLayer
{
public:
    virtual ~CShellLayer();

    virtual bool ShellExecuteEx(SHELLEXECUTEINFOW& info);
    // ShellExecuteW with no parameters and no folder; the system's result.
    virtual INT_PTR ShellExecute(HWND hOwner, LPCWSTR pszVerb, LPCWSTR pszFile, int nShow);
    virtual DWORD GetLastError();
    virtual HWND GetDesktopWindow();
    // Shell_NotifyIconW: the notification-area icon.
    virtual bool NotifyIcon(DWORD nMessage, NOTIFYICONDATAW& data);

    virtual bool FileExists(const CString& strPath);
    virtual bool FolderExists(const CString& strPath);
    virtual CString CorrectPortablePath(const CString& strPath);
    virtual CString GetMyDocumentsFolder();

    // The default value of a key under HKEY_CLASSES_ROOT.
    virtual bool ReadClassesRootDefault(const CString& strSubKey, CString& strValue);
};

// The layer in use; never null.
CShellLayer& GetShellLayer();
// Puts a layer in place (not owned; null restores the real one).
void SetShellLayer(CShellLayer* pLayer);
