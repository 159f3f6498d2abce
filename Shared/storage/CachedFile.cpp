/*
 * Puts a small read window and a retry loop between callers and the system file. Seeks by the
 * three standard origins move only the logical position and set m_bReseek; the system pointer
 * follows when RunWithRetry starts the next read or write. Reads are copied from the window when
 * it covers them, and writes that overlap it empty it. A failing system call goes to
 * RecoverAccess, which reopens the file by the path and flags Open stored. The repeat starts at
 * m_nPosition, so callers move that only once the call is over.
 */
#include "Shared/storage/CachedFile.h"

#include "Shared/core/Logger.h"
#include "Shared/framework/COleDateTime.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

// OLE dates count in days, so this is 2 / 86,400.
const double kPromptIntervalDays = 0.000023148148148148147; // 2 seconds
const UINT kCompareChunk = 65536;

// Prompt and delay are shared by all cached files of the process.
CCachedFile::RetryPrompt s_pRetryPrompt = nullptr;
DWORD s_nRecoveryDelay = 50;

} // namespace

void CCachedFile::SetRetryPrompt(RetryPrompt pPrompt)
{
    s_pRetryPrompt = pPrompt;
}

void CCachedFile::SetRecoveryDelay(DWORD nMilliseconds)
{
    s_nRecoveryDelay = nMilliseconds;
}

CCachedFile::CCachedFile(CFile* pSystemFile)
    : m_pSystem(pSystemFile != nullptr ? pSystemFile : new CFile), m_nOpenFlags(0), m_nPosition(0), m_bReseek(false),
      m_nLength(0), m_nWindowStart(0), m_nWindowLength(0), m_window(kWindowSize), m_nWriteCount(0), m_nBytesWritten(0),
      m_nHits(0), m_nMisses(0), m_nSystemReads(0), m_dLastPrompt(0), m_nLastCause(CFileException::genericException),
      m_lLastOsError(0)
{
}

CCachedFile::~CCachedFile()
{
    // Abort closes without throwing, which a destructor needs; the statistics are logged by Close
    // alone.
    if (m_pSystem->IsOpen())
    {
        m_pSystem->Abort();
    }
}

void CCachedFile::SetSystemFile(CFile* pSystemFile)
{
    if (m_pSystem->IsOpen())
    {
        m_pSystem->Abort();
    }
    m_pSystem.reset(pSystemFile != nullptr ? pSystemFile : new CFile);
}

BOOL CCachedFile::Open(LPCWSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    ResetWindow();
    // Path and flags are stored before the open, since a later reopen takes them from here.
    m_strPath = lpszFileName != nullptr ? lpszFileName : L"";
    m_nOpenFlags = nOpenFlags;
    if (!m_pSystem->Open(lpszFileName, nOpenFlags, pError))
    {
        return FALSE;
    }
    // The length is kept in memory from here on; a file whose length cannot be read is closed
    // again and counts as not opened.
    try
    {
        m_nLength = m_pSystem->GetLength();
    }
    catch (CFileException& e)
    {
        if (pError != nullptr)
        {
            *pError = e;
        }
        m_pSystem->Abort();
        return FALSE;
    }
    m_nPosition = 0;
    m_bReseek = false;
    return TRUE;
}

BOOL CCachedFile::IsOpen() const
{
    return m_pSystem->IsOpen();
}

CString CCachedFile::GetFilePath() const
{
    return m_strPath;
}

ULONGLONG CCachedFile::Seek(LONGLONG lOff, UINT nFrom)
{
    // With a length of 100, -10 from the end gives 90 and no system call is made. The target is
    // not checked against the length, so a position past the end is accepted; only a negative one
    // throws, and then the old position stays.
    LONGLONG nNew = 0;
    switch (nFrom)
    {
    case begin:
        nNew = lOff;
        break;
    case current:
        nNew = static_cast<LONGLONG>(m_nPosition) + lOff;
        break;
    case end:
        nNew = static_cast<LONGLONG>(m_nLength) + lOff;
        break;
    default:
        m_nPosition = m_pSystem->Seek(lOff, nFrom);
        m_bReseek = false;
        return m_nPosition;
    }
    if (nNew < 0)
    {
        AfxThrowFileException(CFileException::badSeek, -1, m_strPath);
    }
    m_nPosition = static_cast<ULONGLONG>(nNew);
    m_bReseek = true;
    return m_nPosition;
}

ULONGLONG CCachedFile::GetPosition() const
{
    return m_nPosition;
}

ULONGLONG CCachedFile::GetLength() const
{
    return m_nLength;
}

void CCachedFile::SetLength(ULONGLONG dwNewLen)
{
    // The guard comes first, as a length change alters the file just as a write does.
    RunWriteGuard();
    if (!RunWithRetry([&] { m_pSystem->SetLength(dwNewLen); }, false))
    {
        ResetWindow();
        m_bReseek = true;
        AfxThrowFileException(m_nLastCause, m_lLastOsError, m_strPath);
    }
    m_nLength = dwNewLen;
    // CFile leaves its pointer at the new end after a length change, so the logical position
    // follows it and no seek is due.
    m_nPosition = dwNewLen;
    m_bReseek = false;
    // A window ending at 3,048 is dropped for a new length of 3,048 or less, as it could hold
    // bytes that were cut off; growing to 5,000 keeps it.
    if (WindowEnd() >= dwNewLen)
    {
        ResetWindow();
    }
}

UINT CCachedFile::Read(void* lpBuf, UINT nCount)
{
    return Read(lpBuf, nCount, false);
}

UINT CCachedFile::Read(void* lpBuf, UINT nCount, bool bBypassWindow)
{
    BYTE* pBuffer = static_cast<BYTE*>(lpBuf);
    // With a window of 1,000 to 3,048, a read of 100 bytes at 1,100 ends at 1,200 and is a hit.
    // The system pointer does not move on a hit, hence the reseek flag.
    if (m_nWindowLength != 0 && m_nPosition >= m_nWindowStart && m_nPosition + nCount < WindowEnd())
    {
        if (pBuffer != nullptr)
        {
            memcpy(pBuffer, m_window.GetData() + (m_nPosition - m_nWindowStart), nCount);
        }
        m_nPosition += nCount;
        m_bReseek = true;
        ++m_nHits;
        return pBuffer != nullptr ? nCount : 0;
    }
    ++m_nMisses;
    if (!bBypassWindow && nCount <= kWindowSize)
    {
        return ReadThroughWindow(pBuffer, nCount);
    }
    return ReadDirect(pBuffer, nCount);
}

UINT CCachedFile::ReadThroughWindow(BYTE* pBuffer, UINT nCount)
{
    // Emptied before the system call overwrites the buffer, so a failed read cannot leave old
    // bounds over new bytes.
    ResetWindow();
    UINT nGot = 0;
    bool bDone = RunWithRetry(
        [&]
        {
            ++m_nSystemReads;
            nGot = m_pSystem->Read(m_window.GetData(), kWindowSize);
        },
        true);
    if (!bDone)
    {
        m_bReseek = true;
        return 0;
    }
    // The window may get more than was asked for, or less near the end of the file; the caller
    // gets the smaller of the two counts.
    UINT nResult = std::min(nGot, nCount);
    if (pBuffer != nullptr)
    {
        memcpy(pBuffer, m_window.GetData(), nResult);
    }
    m_nWindowStart = m_nPosition;
    m_nWindowLength = nGot;
    m_nPosition += nResult;
    // Reading 100 bytes at 1,000 fills the window to 3,048 and leaves the system pointer there,
    // while the logical position is 1,100: a seek is due. When the file had no more than the
    // requested bytes, both agree.
    m_bReseek = nGot != nResult;
    return pBuffer != nullptr ? nResult : 0;
}

UINT CCachedFile::ReadDirect(BYTE* pBuffer, UINT nCount)
{
    // Without a buffer this is a plain skip: no system read, and the position may pass the end of
    // the file.
    if (pBuffer == nullptr)
    {
        m_nPosition += nCount;
        m_bReseek = true;
        return 0;
    }
    UINT nGot = 0;
    bool bDone = RunWithRetry(
        [&]
        {
            ++m_nSystemReads;
            nGot = m_pSystem->Read(pBuffer, nCount);
        },
        true);
    if (!bDone)
    {
        m_bReseek = true;
        return 0;
    }
    m_nPosition += nGot;
    m_bReseek = false;
    return nGot;
}

void CCachedFile::Write(const void* lpBuf, UINT nCount)
{
    Write(lpBuf, nCount, false);
}

void CCachedFile::Write(const void* lpBuf, UINT nCount, bool bCompareFirst)
{
    if (nCount == 0)
    {
        return;
    }
    const BYTE* pData = static_cast<const BYTE*>(lpBuf);
    // Equal bytes end the call before the write guard runs, so rewriting the same data does not
    // count as a change.
    if (bCompareFirst && IsOnDisk(pData, nCount))
    {
        m_nPosition += nCount;
        m_bReseek = true;
        return;
    }
    RunWriteGuard();
    // Taken after the guard, whose own file access can change the window. With a window of 1,000
    // to 3,048, 100 bytes at 3,000 overlap it, while a block starting at 3,048 does not.
    const bool bOverlapsWindow = m_nWindowLength != 0 && m_nPosition < WindowEnd() && m_nWindowStart < m_nPosition + nCount;
    if (!RunWithRetry([&] { m_pSystem->Write(pData, nCount); }, true))
    {
        // Part of the bytes may have reached the disk: the window may be stale.
        if (bOverlapsWindow)
        {
            ResetWindow();
        }
        m_nPosition += nCount;
        m_bReseek = true;
        AfxThrowFileException(m_nLastCause, m_lLastOsError, m_strPath);
    }
    ++m_nWriteCount;
    m_nBytesWritten += nCount;
    m_nPosition += nCount;
    // Only a write that ends past the old end makes the file longer.
    m_nLength = std::max(m_nLength, m_nPosition);
    m_bReseek = false;
    if (bOverlapsWindow)
    {
        ResetWindow();
    }
}

// Whether the file already holds these bytes at the logical position. The
// position is left unchanged (the system pointer may have moved).
bool CCachedFile::IsOnDisk(const BYTE* pData, UINT nCount)
{
    if (m_nWindowLength != 0 && m_nPosition >= m_nWindowStart && m_nPosition + nCount <= WindowEnd())
    {
        return memcmp(pData, m_window.GetData() + (m_nPosition - m_nWindowStart), nCount) == 0;
    }
    // A block that reaches past the end cannot be there in full, so no read is needed.
    if (m_nLength < m_nPosition + nCount)
    {
        return false;
    }
    const ULONGLONG nStart = m_nPosition;
    std::vector<BYTE> chunk(std::min(nCount, kCompareChunk));
    bool bEqual = true;
    // 150,000 bytes are compared as 65,536, 65,536 and 18,928, stopping at the first difference.
    // The position moves with each part so that a retry seeks to the part being read. A failed
    // read counts as different, so the caller goes on to write.
    for (UINT nDone = 0; nDone < nCount && bEqual;)
    {
        UINT nPart = std::min(nCount - nDone, kCompareChunk);
        UINT nGot = 0;
        bool bRead = RunWithRetry(
            [&]
            {
                ++m_nSystemReads;
                nGot = m_pSystem->Read(chunk.data(), nPart);
            },
            true);
        bEqual = bRead && nGot == nPart && memcmp(chunk.data(), pData + nDone, nPart) == 0;
        nDone += nPart;
        m_nPosition = nStart + nDone;
    }
    m_nPosition = nStart;
    m_bReseek = true;
    return bEqual;
}

void CCachedFile::RunWriteGuard()
{
    if (!m_writeGuard)
    {
        return;
    }
    // The guard is taken out before it runs, so a write it makes itself does not call it again.
    // The explicit null is needed because a moved-from function has no specified state.
    WriteGuard guard = std::move(m_writeGuard);
    m_writeGuard = nullptr;
    const ULONGLONG nPosition = m_nPosition;
    guard();
    m_nPosition = nPosition;
    m_bReseek = true;
}

void CCachedFile::Flush()
{
    LARGE_INTEGER start;
    LARGE_INTEGER end;
    LARGE_INTEGER frequency;
    ::QueryPerformanceCounter(&start);
    // Flushing does not depend on the file pointer, so no seek goes first. The time measured
    // includes waits and retries, and a failed flush is counted too.
    const bool bDone = RunWithRetry([&] { m_pSystem->Flush(); }, false);
    ::QueryPerformanceCounter(&end);
    ::QueryPerformanceFrequency(&frequency);
    ++m_nFlushes;
    m_dFlushMs += 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
    if (!bDone)
    {
        AfxThrowFileException(m_nLastCause, m_lLastOsError, m_strPath);
    }
}

void CCachedFile::Close()
{
    if (m_pSystem->IsOpen())
    {
        // The result is ignored: Abort then releases the handle whether or not the close
        // succeeded.
        RunWithRetry([&] { m_pSystem->Close(); }, false);
        m_pSystem->Abort();
        ULONGLONG nAll = m_nHits + m_nMisses;
        // The test for no hits also avoids a division by zero when nothing was read. Three hits
        // and one miss give 75.
        int nPercent = m_nHits == 0 ? 0 : static_cast<int>(m_nHits * 100 / nAll);
        LogPrintf(L"Info - Low-level file cache stats. Successfull cache hits %.0f (out of %.0f) - %d%% of success",
                  static_cast<double>(m_nHits), static_cast<double>(nAll), nPercent);
        LogPrintf(L"Data writing operations: %llu, %llu bytes of data", m_nWriteCount, m_nBytesWritten);
    }
    ResetWindow();
    m_writeGuard = nullptr;
    m_nHits = 0;
    m_nMisses = 0;
}

void CCachedFile::Abort()
{
    m_pSystem->Abort();
    ResetWindow();
    m_writeGuard = nullptr;
}

void CCachedFile::ResetWindow()
{
    m_nWindowStart = 0;
    m_nWindowLength = 0;
}

// Runs one system call; on a CFileException asks RecoverAccess and repeats.
// False when the retries were given up.
bool CCachedFile::RunWithRetry(const std::function<void()>& operation, bool bSeekFirst)
{
    int nAttempt = 0;
    for (;;)
    {
        try
        {
            // The seek is inside the try block, so its failure is retried like that of the
            // operation. The flag is cleared only after the seek worked.
            if (bSeekFirst && m_bReseek)
            {
                m_pSystem->Seek(static_cast<LONGLONG>(m_nPosition), begin);
                m_bReseek = false;
            }
            operation();
            return true;
        }
        catch (CFileException& e)
        {
            m_nLastCause = e.m_cause;
            m_lLastOsError = e.m_lOsError;
            // After a failure the place of the system pointer is unknown, so the next try has to
            // seek again.
            m_bReseek = true;
            if (!RecoverAccess(nAttempt, e.m_lOsError))
            {
                return false;
            }
        }
    }
}

bool CCachedFile::RecoverAccess(int& nAttempt, LONG lOsError)
{
    if (lOsError == 0)
    {
        lOsError = static_cast<LONG>(::GetLastError());
    }
    LogPrintf(L"Warning: cannot work with file %s, error code - %d, trying to recover, attempt %d",
              static_cast<LPCWSTR>(m_strPath), lOsError, nAttempt);
    // The first failure (attempt 0) is retried without asking. From the second on the prompt
    // decides, and without a prompt the operation is given up.
    if (nAttempt > 0)
    {
        if (s_pRetryPrompt == nullptr)
        {
            ++nAttempt;
            return false;
        }
        double dNow = COleDateTime::GetCurrentTime().m_dt;
        // Within two seconds of the last prompt the retry goes ahead unasked, so a run of failures
        // does not ask each time.
        if (dNow - m_dLastPrompt > kPromptIntervalDays)
        {
            m_dLastPrompt = dNow;
            if (!s_pRetryPrompt(m_strPath))
            {
                ++nAttempt;
                return false;
            }
        }
    }
    ::Sleep(s_nRecoveryDelay);
    // The old handle is released before the same path is opened again. If that reopen fails, the
    // result is false and the operation ends without a further try.
    m_pSystem->Abort();
    bool bOpen = ReopenSystemFile();
    if (!bOpen)
    {
        LogPrintf(L"Critical: Failed to restore file access to %s (attempt %d).", static_cast<LPCWSTR>(m_strPath),
                  nAttempt);
    }
    ++nAttempt;
    return bOpen;
}

// Reopens the remembered path in place. Never with modeCreate: a reopen must
// not truncate the file that is being worked on.
bool CCachedFile::ReopenSystemFile()
{
    ResetWindow();
    m_bReseek = true;
    UINT nFlags = m_nOpenFlags & ~static_cast<UINT>(modeCreate);
    if (!m_pSystem->Open(m_strPath, nFlags, nullptr))
    {
        return false;
    }
    try
    {
        m_nLength = m_pSystem->GetLength();
    }
    catch (CFileException&)
    {
        m_pSystem->Abort();
        return false;
    }
    return true;
}
