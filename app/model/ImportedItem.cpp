/*
 * Keeps an import item's date as local time, with no conversion to UTC: construction stamps the
 * current time, SetDate replaces it, and both record in m_bDateValid whether the conversion
 * worked.
 */
#include "ImportedItem.h"

CImportedItem::CImportedItem() : CImportedItem(0)
{
}

CImportedItem::CImportedItem(int nLevel, const CString& strTitle)
    : m_nLevel(nLevel), m_strTitle(strTitle), m_date(), m_bDateValid(false)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    m_bDateValid = SystemTimeToFileTime(&now, &m_date) != FALSE;
}

void CImportedItem::SetDate(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond)
{
    SYSTEMTIME time = {};
    time.wYear = static_cast<WORD>(nYear);
    time.wMonth = static_cast<WORD>(nMonth);
    time.wDay = static_cast<WORD>(nDay);
    time.wHour = static_cast<WORD>(nHour);
    time.wMinute = static_cast<WORD>(nMinute);
    time.wSecond = static_cast<WORD>(nSecond);
    // Tested on the ints because the WORD casts wrap: month 65537 would pass as 1.
    bool bInRange = nYear >= 1601 && nYear <= 30827 && nMonth >= 1 && nMonth <= 12 && nDay >= 1 && nHour >= 0 &&
                    nHour < 24 && nMinute >= 0 && nMinute < 60 && nSecond >= 0 && nSecond < 60;
    m_bDateValid = bInRange && SystemTimeToFileTime(&time, &m_date) != FALSE;
}
