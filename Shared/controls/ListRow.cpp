/*
 * Stores one list row's texts and reports whether a text really changed.
 */
#include "Shared/controls/ListRow.h"

CListRow::CListRow(int nColumns, const CRecordId& id, UINT_PTR nData)
    : m_id(id), m_nValue(0), m_nData(nData), m_pObject(nullptr)
{
    // A negative count gives a row without columns instead of reaching SetSize.
    m_columns.SetSize(nColumns > 0 ? nColumns : 0);
}

CListRow::~CListRow()
{
    delete m_pObject;
    m_pObject = nullptr;
}

bool CListRow::SetColumnText(int nColumn, const CString& strText)
{
    CString& stored = m_columns.ElementAt(nColumn);
    if (stored == strText)
    {
        return false;
    }
    stored = strText;
    return true;
}
