#pragma once

#include "Shared/framework/CString.h"

#include <windows.h>

// What the statistics part of the update query reports. The engine fills
// what it knows (GatherQueryFacts); the product adds its name, version, skin
// and the item counts of the open file.
struct CCommonQueryFacts
{
    bool m_bPrefsLoaded = false;
    UINT m_nLastAID = 0;
    UINT m_nFolderCounter = 0;
    UINT m_nNoteCounter = 0;
    UINT m_nAIDCounter = 0;
    UINT m_nS1Counter = 0;
    UINT m_nS2Counter = 0;
    CString m_strSystem;       // Windows version name without build details
    int m_nFolders = 0;        // of the open file
    int m_nNotes = 0;
    bool m_bPortable = false;
    CString m_strLanguageFile; // file name of the loaded module; empty for none
    CString m_strSkinName;
    CString m_strAppName;
    int m_nMajor = 0;
    int m_nMinor = 0;
    int m_nBuild = 0;
};

// Preferences counters, system name, portable mode and language module.
void GatherQueryFacts(CCommonQueryFacts& facts);

// "&sgni=...&system=...": the keys of the update query in their fixed order,
// each starting with '&'; not yet URL-encoded.
CString BuildCommonQuery(const CCommonQueryFacts& facts, bool bIncludeDataCounts);

// Letters a-z and A-Z, digits and blanks in order; leading blanks dropped.
CString KeepAlphanumeric(const CString& strText);

// The value in hexadecimal digits after mixing its UTF-8 bytes with a fixed
// 15-character key; the server undoes it with the same key.
CString ScrambleQueryValue(const CString& strValue);

// "https://" + host + path + query. Empty when the host is not a plain host
// name (letters, digits, '.' and '-'): no user, port or path can be slipped
// in through the setting. The path starts with '/'.
CString BuildUpdateRequestUrl(const CString& strHost, const CString& strPath, const CString& strQuery);
