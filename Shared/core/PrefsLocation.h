#pragma once

#include "Shared/framework/CString.h"

#include <windows.h>

#include <vector>

// Names under which the host keeps its preferences; the engine names no
// product. Registered once by the preferences object before its first load.
struct CPrefsFileNames
{
    CString m_strFileName;       // file name in the data folder, with extension
    CString m_strLegacyFileName; // older name read when the file is missing
    CString m_strRegistryKey;    // HKEY_CURRENT_USER sub-key of the path override
};

void SetPrefsFileNames(const CPrefsFileNames& names);
CPrefsFileNames GetPrefsFileNames();

// True when "Portable.sig" (file or folder) lies in the program folder.
// Tested on the first call; the answer is kept for the process.
bool IsPortableMode();

// The host's data folder (ends with a backslash); the program folder when no
// host interface exists.
CString GetAppDataFolder();

// Path of the preferences file. The chosen path is cached for the process.
// bLegacyLookup may answer an older file name that exists instead, without
// caching it; bNewUniqueName moves the cache to the first free numbered name
// in the data folder and records it in the registry.
CString GetConfigFilePath(bool bLegacyLookup, bool bNewUniqueName);

// The cached path and the registry override as they stand, so that a move to
// a numbered name whose save then failed can be taken back.
struct CConfigPathSnapshot
{
    CString m_strCachedPath;
    bool m_bHadValue = false; // the override value existed
    DWORD m_dwType = REG_NONE;
    std::vector<BYTE> m_value; // its raw data
};

CConfigPathSnapshot TakeConfigPathSnapshot();
// Puts back the cached path and the override value (deleted when it did not
// exist).
void RestoreConfigPathSnapshot(const CConfigPathSnapshot& snapshot);

// Forgets the cached path and portable-mode answer (for tests).
void ResetPrefsLocationCache();
