#pragma once

#include "Shared/framework/CCriticalSection.h"
#include "Shared/framework/CFile.h"
#include "Shared/framework/CString.h"

// The program's log: one UTF-16LE file with a byte-order mark, appended to,
// trimmed to its size limit when opened. Every line is written under the lock,
// which is taken last: nothing else is locked while it is held.
class CLogger
{
public:
    static const LONGLONG kHeaderBytes = 146;
    static const LONGLONG kTrimLimitBytes = 731136;
    static const int kLineBufferUnits = 14336; // terminator included

    // Opens (or creates) pszFileName in the first usable folder: the
    // connector's data folder, the documents folder, the program folder, the
    // temporary folder. The name comes from the host; the engine names no product.
    explicit CLogger(LPCWSTR pszFileName);
    virtual ~CLogger();

    void WriteLine(LPCWSTR pszText);
    void Close();
    bool IsOpen() const;
    CString GetFilePath() const;

    CLogger(const CLogger&) = delete;
    CLogger& operator=(const CLogger&) = delete;

private:
    void Open();
    bool OpenFirstUsable();
    void PrepareOpenedFile();
    void TrimTo(ULONGLONG fileSize);
    void WriteText(LPCWSTR pszText);
    void WriteStamped(LPCWSTR pszPattern);

    CFile m_file;
    CString m_strFileName;
    CString m_strPath;
    mutable CCriticalSection m_lock;
};

// printf-style log line (Microsoft wide format semantics) through the
// connector's logger; does nothing without connector or logger. Never throws.
void LogPrintf(LPCWSTR pszFormat, ...);

// Soft assertion: logs "Log Assertion Failed: ..." and lets the caller go on.
void LogAssertion(LPCWSTR pszMessage, LPCWSTR pszSourceFile, int nLine);

// Folder of the running program file with its trailing backslash; empty when
// the module name cannot be read or has no backslash. Not cached.
CString GetModuleFolder();
