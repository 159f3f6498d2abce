#pragma once

#include "Shared/core/RecordId.h"
#include "Shared/framework/CArray.h"
#include "Shared/framework/CObject.h"
#include "Shared/framework/CString.h"

#include <windows.h>

// One row of the text lists: a text per column, the record it stands for and
// two values free for the list's owner. The row owns m_pObject.
class CListRow
{
public:
    CListRow(int nColumns, const CRecordId& id, UINT_PTR nData);
    virtual ~CListRow();

    // True when the text differed (case counts) and was replaced. A column
    // outside the row throws CInvalidArgException.
    bool SetColumnText(int nColumn, const CString& strText);

    CStringArray m_columns;
    CRecordId m_id;
    INT32 m_nValue;
    UINT_PTR m_nData;
    CObject* m_pObject; // deleted with the row

    CListRow(const CListRow&) = delete;
    CListRow& operator=(const CListRow&) = delete;
};
