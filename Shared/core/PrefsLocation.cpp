/*
 * Works out which preferences file to use and remembers the answer in one shared state object. A
 * lookup takes the registry override if its file exists, otherwise the data folder plus the
 * registered file name. The names must be registered before the first lookup, because both the
 * registry sub-key and the file name come from them. A snapshot taken before a move to a numbered
 * name lets the caller put back both the cached path and the override.
 */
#include "Shared/core/PrefsLocation.h"

#include "Shared/core/AppConnector.h"
#include "Shared/core/FileUtils.h"
#include "Shared/core/Logger.h"
#include "Shared/core/RegistryKey.h"

#include <windows.h>

namespace
{
const int kMaxUniqueNameNumber = 499;

// Process-wide state of the user-interface thread.
struct CLocationState
{
    CPrefsFileNames m_names;
    // Empty means that the next GetConfigFilePath call has to run the lookup.
    CString m_strCachedPath;
    int m_nPortable = -1; // -1 not tested yet, else 0 or 1
};

CLocationState& State()
{
    static CLocationState s_state;
    return s_state;
}

bool PathExists(const CString& strPath)
{
    // Folders have attributes too, so an existing folder also counts.
    return !strPath.IsEmpty() && GetFileAttributesW(strPath) != INVALID_FILE_ATTRIBUTES;
}

LPCWSTR GetOverrideValueName()
{
    // Each mode has its own value under the same key, so a path recorded in one mode does not
    // affect the other.
    return IsPortableMode() ? L"PortableINIFilePath" : L"DesktopINIFilePath";
}

// Step of the lookup that reads the registry override into the cache.
void ReadRegistryOverride(CRegistryKey& key)
{
    CString& strCached = State().m_strCachedPath;
    if (!key.IsOpen())
    {
        return;
    }
    CString strValue;
    key.QueryString(GetOverrideValueName(), strValue);
    // Assigned even when the query gave no text: this drops an older cached path, so that the
    // caller falls back to the default name.
    strCached = strValue;
    if (!strCached.IsEmpty() && !PathExists(strCached))
    {
        LogPrintf(L"Error: Cannot load file config file %s - file doesn't exists or cannot be accessed!",
                  strCached.GetString());
        // Only the cache is cleared. The registry value stays, so the override applies again in a
        // later lookup once its file can be reached.
        strCached.Empty();
    }
}

CString FindLegacyFile(const CString& strDataFolder)
{
    const CString& strLegacyName = State().m_names.m_strLegacyFileName;
    if (strLegacyName.IsEmpty())
    {
        return CString();
    }
    // Joined without a separator, so the folder must end with a backslash. A file here wins over
    // one in the program folder.
    CString strCandidate = strDataFolder + strLegacyName;
    if (PathExists(strCandidate))
    {
        return strCandidate;
    }
    strCandidate = GetAppFolder() + strLegacyName;
    return PathExists(strCandidate) ? strCandidate : CString();
}

void MoveToUniqueName(CRegistryKey& key, const CString& strDataFolder)
{
    const CString& strFileName = State().m_names.m_strFileName;
    CString strTitle = ExtractFileName(strFileName, true);
    CString strExtension = ExtractFileExtension(strFileName);
    // With the title "Prefs" and the extension "xml", the first candidate is Prefs1.xml and the
    // last Prefs499.xml. If all are taken, the cache and the registry keep their values.
    for (int i = 1; i <= kMaxUniqueNameNumber; ++i)
    {
        CString strCandidate;
        strCandidate.Format(L"%s%s%i.%s", strDataFolder.GetString(), strTitle.GetString(), i,
                            strExtension.GetString());
        if (!PathExists(strCandidate))
        {
            // Cached although the file does not exist yet, so that later calls return the same
            // name for the save to create.
            State().m_strCachedPath = strCandidate;
            key.SetString(GetOverrideValueName(), strCandidate);
            LogPrintf(L"Info: Cannot save log file, generating unique name %s", strCandidate.GetString());
            return;
        }
    }
}
} // namespace

void SetPrefsFileNames(const CPrefsFileNames& names)
{
    // Leaves the cached path alone; new names count only in the next full lookup.
    State().m_names = names;
}

CPrefsFileNames GetPrefsFileNames()
{
    return State().m_names;
}

bool IsPortableMode()
{
    int& nPortable = State().m_nPortable;
    if (nPortable < 0)
    {
        nPortable = PathExists(GetAppFolder() + L"Portable.sig") ? 1 : 0;
    }
    return nPortable == 1;
}

CString GetAppDataFolder()
{
    CAppConnector* pConnector = GetAppConnector();
    if (pConnector == nullptr)
    {
        return GetAppFolder();
    }
    CString strFolder;
    return pConnector->GetDataFolder(strFolder);
}

CString GetConfigFilePath(bool bLegacyLookup, bool bNewUniqueName)
{
    CLocationState& state = State();
    // A cached path is returned without checking the disk again, so it stays the same even while
    // the file is missing.
    if (!state.m_strCachedPath.IsEmpty() && !bNewUniqueName)
    {
        return state.m_strCachedPath;
    }
    CRegistryKey key;
    key.CreateCurrentUser(state.m_names.m_strRegistryKey, KEY_ALL_ACCESS);
    const CString strDataFolder = GetAppDataFolder();
    ReadRegistryOverride(key);
    // Also true for an empty path, which is how a missing or rejected override ends up at the
    // default name.
    if (!PathExists(state.m_strCachedPath))
    {
        state.m_strCachedPath = strDataFolder + state.m_names.m_strFileName;
    }
    if (bLegacyLookup && !PathExists(state.m_strCachedPath))
    {
        CString strLegacy = FindLegacyFile(strDataFolder);
        if (!strLegacy.IsEmpty())
        {
            // The cache already holds the new name, so the next call returns that one and a save
            // goes there rather than to the older file.
            return strLegacy;
        }
    }
    // A legacy lookup takes precedence: with both flags set, no numbered name is made.
    if (!bLegacyLookup && bNewUniqueName)
    {
        MoveToUniqueName(key, strDataFolder);
    }
    return state.m_strCachedPath;
}

CConfigPathSnapshot TakeConfigPathSnapshot()
{
    CConfigPathSnapshot snapshot;
    snapshot.m_strCachedPath = State().m_strCachedPath;
    CRegistryKey key;
    if (!key.OpenCurrentUser(State().m_names.m_strRegistryKey, KEY_QUERY_VALUE))
    {
        return snapshot;
    }
    DWORD cbData = 0;
    // The first query fetches only the type and size, to size the buffer for the second.
    if (RegQueryValueExW(key.GetHandle(), GetOverrideValueName(), nullptr, &snapshot.m_dwType, nullptr, &cbData) !=
        ERROR_SUCCESS)
    {
        return snapshot;
    }
    snapshot.m_value.resize(cbData);
    snapshot.m_bHadValue = RegQueryValueExW(key.GetHandle(), GetOverrideValueName(), nullptr, &snapshot.m_dwType,
                                            snapshot.m_value.data(), &cbData) == ERROR_SUCCESS;
    snapshot.m_value.resize(cbData);
    return snapshot;
}

void RestoreConfigPathSnapshot(const CConfigPathSnapshot& snapshot)
{
    // Done before the key is opened, so the cached path comes back even if the registry cannot be
    // written.
    State().m_strCachedPath = snapshot.m_strCachedPath;
    CRegistryKey key;
    if (!key.OpenCurrentUser(State().m_names.m_strRegistryKey, KEY_SET_VALUE))
    {
        return;
    }
    if (!snapshot.m_bHadValue)
    {
        RegDeleteValueW(key.GetHandle(), GetOverrideValueName());
        return;
    }
    RegSetValueExW(key.GetHandle(), GetOverrideValueName(), 0, snapshot.m_dwType, snapshot.m_value.data(),
                   static_cast<DWORD>(snapshot.m_value.size()));
}

void ResetPrefsLocationCache()
{
    State().m_strCachedPath.Empty();
    State().m_nPortable = -1;
}
