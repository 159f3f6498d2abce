/*
 * Keeps a UTF-16 log file with a fixed header, appending time-stamped lines and trimming old ones
 * when the file is opened. Opening takes the first usable folder and registers the logger with the
 * application connector, where LogPrintf looks it up for each call. LogPrintf formats on its own
 * stack under a fault guard and then hands the finished line to WriteLine, which takes the lock
 * that protects the file. Without a registered logger or an open file, lines are silently dropped.
 */
#include "Logger.h"

#include "Shared/core/AppConnector.h"
#include "Shared/core/FaultGuard.h"
#include "Shared/core/FileUtils.h"
#include "Shared/framework/COleDateTime.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace
{
const wchar_t kHeaderText[] = L"\xFEFF*** Information: New entries are added to the bottom of this file.\r\n\r\n\r\n";
const wchar_t kStartPattern[] = L"\r\n\r\n++++++++++++++++++++++ Application started at %m\\%d\\%Y - %I:%M:%S %p\r\n";
const wchar_t kFinishPattern[] = L"---------------------- Application finished at %m\\%d\\%Y - %I:%M:%S %p\r\n\r\n\r\n";
// Creating without truncating opens an existing log with its contents and makes a new one
// otherwise. Others may read the file while it is open but not write to it, so a second program
// instance fails on the same path and moves on to the next candidate.
const UINT kOpenFlags = CFile::modeReadWrite | CFile::shareDenyWrite | CFile::modeNoInherit | CFile::modeCreate |
                        CFile::modeNoTruncate;

// The header length is used as the fixed offset of the first log line, so changing the header text
// requires changing kHeaderBytes too. The subtraction leaves out the terminator.
static_assert(sizeof(kHeaderText) / sizeof(wchar_t) - 1 == CLogger::kHeaderBytes / 2);

// Offset (in units) of the first line start after which at most limitBytes remain.
size_t FindKeptTail(const wchar_t* text, size_t units, ULONGLONG limitBytes)
{
    size_t i = 0;
    while (i < units)
    {
        if (text[i] == L'\r' && i + 1 < units && text[i + 1] == L'\n')
        {
            i += 2;
            // Ten units "ab", CR LF, "cd", CR LF, "ef" with a limit of 12 bytes give 4: after the
            // first line break 6 units, or 12 bytes, remain. If no line start fits, the result is
            // the full length and nothing is kept.
            if ((units - i) * 2 <= limitBytes)
            {
                return i;
            }
        }
        else
        {
            ++i;
        }
    }
    return units;
}
} // namespace

CLogger::CLogger(LPCWSTR pszFileName) : m_strFileName(pszFileName)
{
    Open();
}

CLogger::~CLogger()
{
    if (IsOpen())
    {
        Close();
    }
}

bool CLogger::IsOpen() const
{
    return m_file.m_hFile != CFile::hFileNull;
}

CString CLogger::GetFilePath() const
{
    CSingleLock lock(&m_lock, TRUE);
    return m_strPath;
}

void CLogger::Open()
{
    CSingleLock lock(&m_lock, TRUE);
    if (!OpenFirstUsable())
    {
        return;
    }
    // Reached only with an open file, so a logger that found no usable path is not registered
    // here.
    if (CAppConnector* pConnector = GetAppConnector())
    {
        pConnector->SetLogger(this);
    }
    try
    {
        PrepareOpenedFile();
    }
    catch (CException&)
    {
        // Abort closes the file without throwing; IsOpen is false from then on and WriteLine
        // ignores its calls.
        m_file.Abort();
    }
}

bool CLogger::OpenFirstUsable()
{
    // File names are appended directly, so the folder functions must return a trailing backslash.
    // Without a connector the documents folder takes the first place as well and is simply tried
    // twice.
    CString documents = GetMyDocumentsFolder() + m_strFileName;
    CString candidates[4];
    CAppConnector* pConnector = GetAppConnector();
    if (pConnector != nullptr)
    {
        CString folder;
        candidates[0] = pConnector->GetDataFolder(folder) + m_strFileName;
    }
    else
    {
        candidates[0] = documents;
    }
    candidates[1] = documents;
    candidates[2] = GetModuleFolder() + m_strFileName;
    candidates[3] = GetTempFolder() + m_strFileName;
    for (const CString& path : candidates)
    {
        if (m_file.Open(path, kOpenFlags))
        {
            m_strPath = path;
            return true;
        }
    }
    // GetFilePath still names a path when nothing could be opened, so a non-empty path does not
    // prove that a log exists.
    m_strPath = documents;
    return false;
}

void CLogger::PrepareOpenedFile()
{
    ULONGLONG size = m_file.GetLength();
    if (size < static_cast<ULONGLONG>(kHeaderBytes))
    {
        // A file shorter than the header, such as a new one, gets the header written from its
        // start.
        m_file.SeekToBegin();
        m_file.Write(kHeaderText, static_cast<UINT>(kHeaderBytes));
    }
    else if (size <= static_cast<ULONGLONG>(kTrimLimitBytes))
    {
        m_file.SeekToEnd();
    }
    else
    {
        TrimTo(size);
    }
    WriteStamped(kStartPattern);
}

// Drops the oldest lines so that at most kTrimLimitBytes follow the header.
void CLogger::TrimTo(ULONGLONG fileSize)
{
    // Cannot underflow, because the caller has ruled out files shorter than the header. An odd
    // last byte is dropped by the division.
    size_t units = static_cast<size_t>((fileSize - kHeaderBytes) / 2);
    std::vector<wchar_t> text(units + 1);
    m_file.Seek(kHeaderBytes, CFile::begin);
    size_t got = 0;
    while (got < units)
    {
        // Reads at most 1,048,576 units, which is 2 MiB, at a time. Reading may stop early, so
        // got, not units, tells how much text is valid.
        UINT chunk = static_cast<UINT>(std::min<size_t>(units - got, 1 << 20));
        UINT read = m_file.Read(text.data() + got, chunk * 2) / 2;
        if (read == 0)
        {
            break;
        }
        got += read;
    }
    size_t from = FindKeptTail(text.data(), got, kTrimLimitBytes);
    // The old text is cut off before the kept part is written, otherwise its remains would follow
    // the shorter new contents. Writing leaves the position at the end, ready for the start line.
    m_file.SetLength(kHeaderBytes);
    m_file.Seek(kHeaderBytes, CFile::begin);
    if (from < got)
    {
        m_file.Write(text.data() + from, static_cast<UINT>((got - from) * 2));
    }
}

void CLogger::WriteText(LPCWSTR pszText)
{
    // The terminator is not counted and so never reaches the file. This method takes no lock; its
    // callers hold it.
    m_file.Write(pszText, static_cast<UINT>(wcslen(pszText) * sizeof(wchar_t)));
}

void CLogger::WriteStamped(LPCWSTR pszPattern)
{
    CString line = COleDateTime::GetCurrentTime().Format(pszPattern);
    WriteText(line);
}

void CLogger::WriteLine(LPCWSTR pszText)
{
    CSingleLock lock(&m_lock, TRUE);
    if (!IsOpen())
    {
        return;
    }
    try
    {
        SYSTEMTIME st;
        GetLocalTime(&st);
        wchar_t stamp[32];
        // A stamp such as "[09:05:07] " takes 11 units, well within the 32.
        _snwprintf(stamp, 32, L"[%02u:%02u:%02u] ", st.wHour, st.wMinute, st.wSecond);
        WriteText(stamp);
        WriteText(pszText);
        WriteText(L"\r\n");
    }
    catch (CException&)
    {
        // The line is lost; the file stays open for the next one.
    }
}

void CLogger::Close()
{
    CSingleLock lock(&m_lock, TRUE);
    // Makes a repeated call harmless, so the finish line is written once per opened file.
    if (!IsOpen())
    {
        return;
    }
    try
    {
        WriteStamped(kFinishPattern);
        m_file.Close();
    }
    catch (CException&)
    {
        m_file.Abort();
    }
}

namespace
{
CLogger* CurrentLogger()
{
    CAppConnector* pConnector = GetAppConnector();
    return pConnector != nullptr ? pConnector->GetLogger() : nullptr;
}

// Bundles the arguments of a formatting step, because the fault guard passes a single untyped
// pointer to the function it runs.
struct FormatJob
{
    wchar_t* m_pBuffer; // kLineBufferUnits units
    LPCWSTR m_pszFormat;
    va_list* m_pArgs;
};

// Cut to the buffer and always terminated.
void FormatIntoBuffer(void* pContext)
{
    FormatJob* pJob = static_cast<FormatJob*>(pContext);
    // Writes no terminator when the text fills the given count, so the last unit is set
    // separately.
    _vsnwprintf(pJob->m_pBuffer, CLogger::kLineBufferUnits - 1, pJob->m_pszFormat, *pJob->m_pArgs);
    pJob->m_pBuffer[CLogger::kLineBufferUnits - 1] = 0;
}

// The raw format text, cut to the buffer; reads no further than its terminator.
void CopyFormatIntoBuffer(void* pContext)
{
    FormatJob* pJob = static_cast<FormatJob*>(pContext);
    int n = 0;
    while (n < CLogger::kLineBufferUnits - 1 && pJob->m_pszFormat[n] != 0)
    {
        pJob->m_pBuffer[n] = pJob->m_pszFormat[n];
        ++n;
    }
    pJob->m_pBuffer[n] = 0;
}

// Formatting and copying may fault on a bad pointer; both run under a fault
// guard and never while the logger's lock is held.
void WriteFormatFallback(CLogger* pLogger, FormatJob& job)
{
    // Nothing may escape from here, as this is the last resort of a logging call.
    try
    {
        pLogger->WriteLine(L"Unknown exception occured on formating following log line:");
        if (job.m_pszFormat == nullptr)
        {
            pLogger->WriteLine(L"<invalid address>");
        }
        else if (CFaultGuard::Run(&CopyFormatIntoBuffer, &job))
        {
            pLogger->WriteLine(job.m_pBuffer);
        }
        else
        {
            pLogger->WriteLine(
                L"Error: Unable to display log line because of either invalid pointer or missed zero terminator");
        }
    }
    catch (...)
    {
    }
}
} // namespace

void LogPrintf(LPCWSTR pszFormat, ...)
{
    CLogger* pLogger = CurrentLogger();
    if (pLogger == nullptr)
    {
        return;
    }
    wchar_t buffer[CLogger::kLineBufferUnits];
    va_list args;
    va_start(args, pszFormat);
    FormatJob job = {buffer, pszFormat, &args};
    // A null format skips formatting and goes to the fallback, which logs a fixed text for it. The
    // fallback reads just the format and the buffer, so the argument list can be ended before it
    // runs.
    bool bFormatted = pszFormat != nullptr && CFaultGuard::Run(&FormatIntoBuffer, &job);
    va_end(args);
    if (!bFormatted)
    {
        WriteFormatFallback(pLogger, job);
        return;
    }
    try
    {
        pLogger->WriteLine(buffer);
    }
    catch (...)
    {
        WriteFormatFallback(pLogger, job);
    }
}

void LogAssertion(LPCWSTR pszMessage, LPCWSTR pszSourceFile, int nLine)
{
    LogPrintf(L"Log Assertion Failed: %s. [file: %s, line: %d]", pszMessage, pszSourceFile, nLine);
}

CString GetModuleFolder()
{
    wchar_t path[MAX_PATH * 4];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
    // A count equal to the buffer size means the path was cut off, so it is treated as a failure.
    if (n == 0 || n >= MAX_PATH * 4)
    {
        return CString();
    }
    CString folder(path, static_cast<int>(n));
    int slash = folder.ReverseFind(L'\\');
    // The backslash is kept so that a file name can be appended: "C:\App\a.exe" has its last one
    // at index 6, and the first 7 characters are "C:\App\".
    return slash < 0 ? CString() : folder.Left(slash + 1);
}
