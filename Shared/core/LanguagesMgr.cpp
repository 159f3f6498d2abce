/*
 * Searches one folder for language modules while the object is being constructed and keeps the
 * usable ones as pairs of description and path. Each "*.lng" file found goes through the header
 * check of CLanguage before it enters the list, and the lookups read just that list. Nothing
 * refreshes it later, so a module added to the folder afterwards needs a new object. Failures
 * during the search are logged and leave a shorter list.
 */
#include "LanguagesMgr.h"

#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"

#include <io.h>

IMPLEMENT_DYNAMIC(CLanguagesMgr, CObject)

CLanguagesMgr::CLanguagesMgr(const CString& strFolder) : m_strFolder(strFolder)
{
    // The search pattern and the found names are appended directly, so "C:\Lang" must become
    // "C:\Lang\". An empty folder stays empty, which makes the search run in the current
    // directory; testing for it first also keeps the index from being -1.
    if (!m_strFolder.IsEmpty() && m_strFolder[m_strFolder.GetLength() - 1] != L'\\' &&
        m_strFolder[m_strFolder.GetLength() - 1] != L'/')
    {
        m_strFolder += L'\\';
    }
    SearchModules();
}

CLanguagesMgr::~CLanguagesMgr() = default;

void CLanguagesMgr::SearchModules()
{
    LogPrintf(L"Starting search for language modules installed...");
    intptr_t hFind = -1;
    try
    {
        _wfinddata64_t data;
        hFind = _wfindfirst64(m_strFolder + L"*.lng", &data);
        if (hFind != -1)
        {
            // The first match is already in data when the loop starts, so it is handled before
            // asking for the next one.
            do
            {
                if ((data.attrib & _A_SUBDIR) == 0)
                {
                    AddIfCompatible(m_strFolder + data.name);
                }
            } while (_wfindnext64(hFind, &data) == 0);
            intptr_t hDone = hFind;
            // Cleared before closing, so that the catch block cannot close the same handle again.
            hFind = -1;
            if (_findclose(hDone) != 0)
            {
                LogAssertion(L"Warning: Cannot finalize language modules search properly", L"LanguagesMgr", 63);
            }
        }
    }
    catch (...)
    {
        if (hFind != -1)
        {
            _findclose(hFind);
        }
        LogPrintf(L"Error: General exception caught on enumerating language modules");
    }
    LogPrintf(L"Search for language modules finished. %d language modules found.", GetModuleCount());
}

void CLanguagesMgr::AddIfCompatible(const CString& strPath)
{
    // Exceptions are caught for each file, so one failing module does not end the search for the
    // rest.
    try
    {
        CString strDescription;
        if (!CLanguage::CheckModuleFile(strPath, &strDescription))
        {
            LogPrintf(L"    WARNING: Language module %s found, but it is incompatible with current application "
                      L"version. Skipped.",
                      strPath.GetString());
            return;
        }
        CConfigEntry entry;
        entry.m_strKey = strDescription;
        entry.m_strValue = strPath;
        m_modules.Add(entry);
        LogPrintf(L"    Language module %s found.", strPath.GetString());
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on verifying language module %s version", strPath.GetString());
    }
}

int CLanguagesMgr::GetModuleCount() const
{
    return static_cast<int>(m_modules.GetSize());
}

CString CLanguagesMgr::GetModuleDescription(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetModuleCount() ? m_modules[nIndex].m_strKey : CString();
}

CString CLanguagesMgr::GetModulePath(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetModuleCount() ? m_modules[nIndex].m_strValue : CString();
}

CString CLanguagesMgr::GetModulePathByDescription(LPCWSTR pszDescription) const
{
    // An unknown description gives index -1, which GetModulePath turns into an empty path.
    return GetModulePath(FindModule(pszDescription));
}

int CLanguagesMgr::FindModule(LPCWSTR pszDescription) const
{
    if (pszDescription == nullptr || pszDescription[0] == 0)
    {
        return -1;
    }
    // With duplicate descriptions the module found first wins.
    for (int i = 0; i < GetModuleCount(); ++i)
    {
        if (wcscmp(m_modules[i].m_strKey, pszDescription) == 0)
        {
            return i;
        }
    }
    return -1;
}
