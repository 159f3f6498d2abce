#pragma once

#include "Shared/core/RecordId.h"
#include "Shared/framework/CString.h"

class CLanguage;
class CWnd;

// The model singleton that owns the open data file. For now it only remembers
// which file it opened; the record store and the item tree come with the
// outline data model.
class CDataCenter
{
public:
    CDataCenter(bool bPrimaryInstance, CLanguage* pLanguage);
    virtual ~CDataCenter();

    static CDataCenter* GetInstance();

    // 0 when the file is loaded; 4 when the user cancelled or another process
    // holds the file; other values for other failures.
    int OpenFile(const CString& strPath, CWnd* pParent);
    bool CreateFile(const CString& strPath, CWnd* pParent);

    bool IsDataLoaded() const { return !m_strFilePath.IsEmpty(); }
    const CString& GetFilePath() const { return m_strFilePath; }
    // Resolves a "link://" text to the id of the item it names.
    bool FindItemIdByLink(LPCWSTR pszLink, CRecordId& id) const;

    CDataCenter(const CDataCenter&) = delete;
    CDataCenter& operator=(const CDataCenter&) = delete;

private:
    bool m_bPrimaryInstance;
    CLanguage* m_pLanguage;
    CString m_strFilePath;
};
