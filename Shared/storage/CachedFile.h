#pragma once

#include "Shared/core/ByteBuffer.h"
#include "Shared/framework/CFile.h"

#include <functional>
#include <memory>

// The record store's file: a CFile with a logical position kept in memory,
// a 2,048-byte read-ahead window, compare-first writes and recovery from
// failing system calls (reopen, then ask the user through the retry prompt).
//
// The system calls go to an inner CFile (the "system file"), a plain CFile
// unless another one is given; tests put a fault-injecting file there.
//
// Failures: a read the retry loop gives up on returns 0 bytes. A write it
// gives up on throws CFileException (cause of the last failure), so callers
// never take a skipped write for a done one.
class CCachedFile : public CFile
{
public:
    static const UINT kWindowSize = 2048;

    // Asked after the second failure of an operation; true = retry. Unset
    // means "do not retry". Runs on the calling thread.
    typedef bool (*RetryPrompt)(LPCWSTR pszFilePath);
    static void SetRetryPrompt(RetryPrompt pPrompt);
    // Wait before a reopen, in ms (50 unless changed; tests lower it).
    static void SetRecoveryDelay(DWORD nMilliseconds);

    // Takes ownership of pSystemFile (a closed CFile); null = a plain CFile.
    explicit CCachedFile(CFile* pSystemFile = nullptr);
    ~CCachedFile() override;

    // Replaces the system file (owned); only while closed.
    void SetSystemFile(CFile* pSystemFile);
    CFile* GetSystemFile() const { return m_pSystem.get(); }

    BOOL Open(LPCWSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr) override;
    BOOL IsOpen() const override;

    ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
    ULONGLONG GetPosition() const override;
    ULONGLONG GetLength() const override;
    void SetLength(ULONGLONG dwNewLen) override;

    UINT Read(void* lpBuf, UINT nCount) override;
    // lpBuf may be null: the position advances and 0 is returned.
    UINT Read(void* lpBuf, UINT nCount, bool bBypassWindow);
    void Write(const void* lpBuf, UINT nCount) override;
    void Write(const void* lpBuf, UINT nCount, bool bCompareFirst);

    void Flush() override;
    // Closes the system file, empties the window and logs the statistics.
    void Close() override;
    void Abort() override;
    CString GetFilePath() const override;

    void ResetWindow();
    // Runs once before the next write or length change that reaches the
    // system file, then is dropped; it may write itself (the position is
    // kept) and throws to stop that write.
    typedef std::function<void()> WriteGuard;
    void SetWriteGuard(WriteGuard guard) { m_writeGuard = std::move(guard); }
    bool HasWriteGuard() const { return static_cast<bool>(m_writeGuard); }
    // Called by the retry loop; nAttempt counts from 0 and is incremented.
    // Returns true when the operation should be tried again.
    bool RecoverAccess(int& nAttempt, LONG lOsError);

    // Statistics. Writes and written bytes count from construction; hits and
    // misses are reset by Close; system reads count from construction.
    ULONGLONG GetWriteCount() const { return m_nWriteCount; }
    ULONGLONG GetBytesWritten() const { return m_nBytesWritten; }
    ULONGLONG GetWindowHits() const { return m_nHits; }
    ULONGLONG GetWindowMisses() const { return m_nMisses; }
    ULONGLONG GetSystemReadCount() const { return m_nSystemReads; }
    // System flushes and the time they took (ms), counted from construction.
    ULONGLONG GetFlushCount() const { return m_nFlushes; }
    double GetFlushMs() const { return m_dFlushMs; }

    CCachedFile(const CCachedFile&) = delete;
    CCachedFile& operator=(const CCachedFile&) = delete;

private:
    bool RunWithRetry(const std::function<void()>& operation, bool bSeekFirst);
    UINT ReadThroughWindow(BYTE* pBuffer, UINT nCount);
    UINT ReadDirect(BYTE* pBuffer, UINT nCount);
    bool IsOnDisk(const BYTE* pData, UINT nCount);
    bool ReopenSystemFile();
    void RunWriteGuard();
    ULONGLONG WindowEnd() const { return m_nWindowStart + m_nWindowLength; }

    std::unique_ptr<CFile> m_pSystem;
    CString m_strPath;
    UINT m_nOpenFlags;
    ULONGLONG m_nPosition;
    bool m_bReseek;
    ULONGLONG m_nLength;
    ULONGLONG m_nWindowStart;
    UINT m_nWindowLength; // 0 = empty
    CByteBuffer m_window;
    ULONGLONG m_nWriteCount;
    ULONGLONG m_nBytesWritten;
    ULONGLONG m_nHits;
    ULONGLONG m_nMisses;
    ULONGLONG m_nSystemReads;
    ULONGLONG m_nFlushes = 0;
    double m_dFlushMs = 0.0;
    double m_dLastPrompt; // OLE date of the last retry prompt
    int m_nLastCause;     // of the last failure the retry loop saw
    LONG m_lLastOsError;
    WriteGuard m_writeGuard;
};
