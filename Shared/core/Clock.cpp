/*
 * Shifts the system date and the millisecond tick count by an offset in seconds.
 * TotalOffsetSeconds adds an in-process atomic value to a number read from a file. CClockFile
 * looks up the path once, then checks the file's time and size at each query, all under its mutex.
 */
#include "Clock.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace
{
std::atomic<double> g_dOwnOffset{0.0};

// Offset from the QM_CLOCK_FILE file; re-read when its write time changes.
class CClockFile
{
public:
    double GetOffset()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_bInitialised)
        {
            m_bInitialised = true;
            wchar_t path[MAX_PATH];
            DWORD length = GetEnvironmentVariableW(L"QM_CLOCK_FILE", path, MAX_PATH);
            // A length of 0 means unset or empty; MAX_PATH or more means the path did not fit the
            // buffer.
            m_bEnabled = length > 0 && length < MAX_PATH;
            if (m_bEnabled)
            {
                m_path = path;
            }
        }
        if (m_bEnabled)
        {
            Refresh();
        }
        return m_dOffset;
    }

private:
    void Refresh()
    {
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (!GetFileAttributesExW(m_path.c_str(), GetFileExInfoStandard, &data))
        {
            m_dOffset = 0.0;
            return;
        }
        // Comparing the size as well catches a rewrite that keeps the time stamp but changes the
        // length.
        if (CompareFileTime(&data.ftLastWriteTime, &m_lastWrite) == 0 && data.nFileSizeLow == m_nLastSize)
        {
            return;
        }
        m_lastWrite = data.ftLastWriteTime;
        m_nLastSize = data.nFileSizeLow;
        FILE* pFile = _wfopen(m_path.c_str(), L"rb");
        if (pFile == nullptr)
        {
            return;
        }
        char text[64] = {};
        // One byte is held back for the terminator that strtod needs.
        size_t nRead = fread(text, 1, sizeof(text) - 1, pFile);
        fclose(pFile);
        text[nRead] = 0;
        m_dOffset = std::strtod(text, nullptr);
    }

    std::mutex m_mutex;
    bool m_bInitialised = false;
    bool m_bEnabled = false;
    std::wstring m_path;
    FILETIME m_lastWrite = {};
    DWORD m_nLastSize = 0;
    double m_dOffset = 0.0;
};

CClockFile& GetClockFile()
{
    static CClockFile s_file;
    return s_file;
}

double TotalOffsetSeconds()
{
    return g_dOwnOffset.load() + GetClockFile().GetOffset();
}
} // namespace

COleDateTime ClockNow()
{
    COleDateTime now = COleDateTime::GetCurrentTime();
    double dOffset = TotalOffsetSeconds();
    if (dOffset != 0.0)
    {
        // m_dt counts days, so an offset of 43,200 seconds adds 0.5.
        now.m_dt += dOffset / 86400.0;
    }
    return now;
}

ULONGLONG ClockTicks()
{
    double dOffset = TotalOffsetSeconds();
    // A negative offset becomes a huge unsigned number, yet the wrapping sum still subtracts: -2
    // seconds takes 2000 off the tick count.
    return ::GetTickCount64() + static_cast<LONGLONG>(dOffset * 1000.0);
}

void SetClockOffsetSeconds(double dSeconds)
{
    g_dOwnOffset.store(dSeconds);
}

double GetClockOffsetSeconds()
{
    return TotalOffsetSeconds();
}
