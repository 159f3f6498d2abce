/*
 * Runs polling passes on a worker thread until it is told to stop. After each pass it signals the
 * list's event and sleeps on its own auto-reset event, for longer the more files are watched. When
 * the loop ends, for whatever reason, Run gives back the slot in the list.
 */
#include "ExternalFilesMonitorBackgroundThread.h"

#include "ExternalFilesWatchList.h"

#include "Shared/core/Logger.h"

CExternalFilesMonitorBackgroundThread::CExternalFilesMonitorBackgroundThread(
    std::shared_ptr<CExternalFilesWatchList> pList)
    : m_pList(std::move(pList)), m_bStop(false), m_hWake(::CreateEventW(nullptr, FALSE, FALSE, nullptr))
{
}

CExternalFilesMonitorBackgroundThread::~CExternalFilesMonitorBackgroundThread()
{
    if (m_hWake != nullptr)
    {
        ::CloseHandle(m_hWake);
    }
}

// Up to 3 files give one second, 4 to 10 two seconds, 11 or more five seconds.
DWORD CExternalFilesMonitorBackgroundThread::GetPollInterval(int nCount)
{
    if (nCount <= 3)
    {
        return 1000;
    }
    return nCount <= 10 ? 2000 : 5000;
}

BOOL CExternalFilesMonitorBackgroundThread::InitInstance()
{
    return TRUE;
}

int CExternalFilesMonitorBackgroundThread::Run()
{
    // Without the event a stop request could not end the sleep, so no polling is done at all.
    if (m_hWake != nullptr)
    {
        PollUntilStopped();
    }
    // Must come before the object deletes itself: the list calls RequestStop and Wake through this
    // slot. It is reached after an exception too, as PollUntilStopped catches them.
    m_pList->ReleaseThread(this);
    LogPrintf(L"Info: External attachments updates check for update thread is finished");
    return 0;
}

void CExternalFilesMonitorBackgroundThread::PollUntilStopped()
{
    try
    {
        while (!m_bStop)
        {
            const int nCount = m_pList->Poll(m_bStop);
            m_pList->SignalPassDone();
            if (m_bStop)
            {
                break;
            }
            ::WaitForSingleObject(m_hWake, GetPollInterval(nCount));
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in check for ext files modification checked");
    }
}

void CExternalFilesMonitorBackgroundThread::RequestStop()
{
    // The flag goes first: a thread woken before it was set would find it false and could sleep
    // for another interval.
    m_bStop = true;
    Wake();
}

void CExternalFilesMonitorBackgroundThread::Wake()
{
    if (m_hWake != nullptr)
    {
        ::SetEvent(m_hWake);
    }
}
