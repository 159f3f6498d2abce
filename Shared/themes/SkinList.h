#pragma once

#include "Shared/framework/CArray.h"
#include "Shared/framework/CString.h"

class CConfigFile;

// One installed skin or one theme variant of it.
struct SkinListEntry
{
    CString m_strSkinName;   // the skin's "FileDescription"
    CString m_strFolderPath; // with a trailing backslash
    CString m_strThemeName;  // the skin name, or the variant's display name
};

using CSkinListEntryArray = CArray<SkinListEntry, const SkinListEntry&>;

// The installed skins and their theme variants, scanned at construction.
class CSkinList
{
public:
    static const int kMinResourceBuild = 110;

    // Scans the installed skins folder.
    CSkinList();
    // Scans the given skins folder (with a trailing backslash).
    explicit CSkinList(const CString& strSkinsFolder);
    virtual ~CSkinList() = default;

    CSkinList(const CSkinList&) = delete;
    CSkinList& operator=(const CSkinList&) = delete;

    int GetCount() const { return static_cast<int>(m_entries.GetSize()); }
    // An index outside the list throws CInvalidArgException.
    CString GetFolderPath(int nIndex) const { return m_entries[nIndex].m_strFolderPath; }
    CString GetThemeName(int nIndex) const { return m_entries[nIndex].m_strThemeName; }
    CString GetSkinName(int nIndex) const { return m_entries[nIndex].m_strSkinName; }

    // Reads strFolder + "SkinInfo.ini": the header and the quoted variant names.
    bool ReadSkinInfo(const CString& strFolder, CString* pName, CStringArray* pThemes) const;

private:
    void Scan(const CString& strSkinsFolder);
    void AddSkin(const CString& strFolder);

    CSkinListEntryArray m_entries;
};

// Checks the header of an add-on description (skin, language module):
// the host's project signature, a required build from nMinBuild to the
// program's build, and a display name, copied to pName when given.
bool CheckAddonHeader(const CConfigFile& file, int nMinBuild, CString* pName);
