#pragma once

#include "Shared/core/ConfigFile.h"
#include "Shared/framework/CObject.h"
#include "Shared/framework/CString.h"

// The language modules ("*.lng") of one folder that fit this program: those
// that pass CLanguage::CheckModuleFile, in the order the search finds them.
// Short-lived: build one where a list is needed.
class CLanguagesMgr : public CObject
{
    DECLARE_DYNAMIC(CLanguagesMgr)

public:
    // Searches the folder at once (logged). The caller names the folder, as
    // the resource folders are found above this layer.
    explicit CLanguagesMgr(const CString& strFolder);
    ~CLanguagesMgr() override;

    int GetModuleCount() const;
    // Description or path of the 0-based entry; empty when out of range.
    CString GetModuleDescription(int nIndex) const;
    CString GetModulePath(int nIndex) const;
    // Exact (case-sensitive) match of the description; empty when none.
    CString GetModulePathByDescription(LPCWSTR pszDescription) const;
    // Index of the exact description; -1 when none or empty.
    int FindModule(LPCWSTR pszDescription) const;
    const CString& GetFolder() const { return m_strFolder; }

    CLanguagesMgr(const CLanguagesMgr&) = delete;
    CLanguagesMgr& operator=(const CLanguagesMgr&) = delete;

private:
    void SearchModules();
    void AddIfCompatible(const CString& strPath);

    CString m_strFolder;
    CConfigEntryArray m_modules; // key: description, value: full path
};
