/*
 * Keeps the active sound theme and the stored ones in memory, plays events through the active one,
 * and turns them into flat config keys and back. A key is built from a theme prefix and a sound
 * prefix, as in SoundThemes_ThemeN_Active_Snd0_SoundID, and loading and saving share the helpers
 * that build both. The count in the file includes the active theme. An exception during a load
 * ends in the defaults, so a half-read set of themes is not kept.
 */
#include "Shared/themes/SoundManager.h"

#include "Shared/core/ConfigFile.h"
#include "Shared/core/Logger.h"

#include <algorithm>

namespace
{
// The limits bound what a count in the file can make the load allocate. Too many themes are cut to
// the limit, while too many sounds make that theme invalid.
const UINT kMaxThemeCount = 3000;
const UINT kMaxSoundsPerTheme = 113;
const wchar_t kThemePrefix[] = L"SoundThemes_ThemeN";

// Set and cleared on the user-interface thread.
CSoundManager* g_pSoundManager = nullptr;

CString ThemePrefix(int nIndex, bool bActive)
{
    CString strPrefix;
    if (bActive)
    {
        strPrefix.Format(L"%s_Active", kThemePrefix);
    }
    else
    {
        strPrefix.Format(L"%s%d", kThemePrefix, nIndex);
    }
    return strPrefix;
}

CString SoundPrefix(const CString& strThemePrefix, int nSound)
{
    CString strPrefix;
    strPrefix.Format(L"%s_Snd%d_", strThemePrefix.GetString(), nSound);
    return strPrefix;
}
} // namespace

CSoundManager::CSoundManager()
{
    g_pSoundManager = this;
}

CSoundManager::~CSoundManager()
{
    // A manager built later takes over the pointer, and the end of an earlier one must not
    // withdraw it.
    if (g_pSoundManager == this)
    {
        g_pSoundManager = nullptr;
    }
}

CSoundManager* CSoundManager::GetSoundManager()
{
    return g_pSoundManager;
}

bool CSoundManager::SetEnabled(bool bEnabled)
{
    bool bChanged = m_bEnabled != bEnabled;
    m_bEnabled = bEnabled;
    return bChanged;
}

bool CSoundManager::PlayEvent(LPCWSTR pszSoundId, int nMinIntervalMs)
{
    if (!m_bEnabled)
    {
        return true;
    }
    try
    {
        return m_activeTheme.PlayEvent(pszSoundId, nMinIntervalMs);
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on playing sound theme event %s in sound theme %s",
                  pszSoundId != nullptr ? pszSoundId : L"", m_activeTheme.m_strName.GetString());
        return false;
    }
}

void CSoundManager::ResetToDefaults()
{
    m_activeTheme.SetDefaults();
    m_bEnabled = true;
    m_storedThemes.RemoveAll();
}

void CSoundManager::LoadThemes(const CConfigFile& file)
{
    try
    {
        // Defaults go in before the reads: with a count of 0 the loop below does not run and the
        // active theme stays at its defaults.
        m_activeTheme.SetDefaults();
        UINT nCount = 0;
        file.GetUInt(L"SoundThemes_Count", nCount);
        nCount = std::min(nCount, kMaxThemeCount);
        m_bEnabled = true;
        file.GetBool(L"SoundThemes_Enabled", m_bEnabled);
        m_storedThemes.RemoveAll();
        // The last index stands for the active theme: a count of 4 gives three stored themes, 0 to
        // 2, and index 3 loads the active one. Running downwards lets LoadTheme remove a bad
        // stored theme without shifting those still to be read.
        m_storedThemes.SetSize(nCount > 0 ? static_cast<INT_PTR>(nCount) - 1 : 0);
        for (int i = static_cast<int>(nCount) - 1; i >= 0; --i)
        {
            LoadTheme(file, i, i == static_cast<int>(nCount) - 1);
        }
    }
    catch (...)
    {
        LogPrintf(L"ERROR: General exception caught on loading sound themes");
        ResetToDefaults();
    }
}

void CSoundManager::LoadTheme(const CConfigFile& file, int nIndex, bool bActive)
{
    // For the active theme nIndex is one past the stored themes, so it must not be used as an
    // index there; it only appears in the log line.
    CSoundTheme& theme = bActive ? m_activeTheme : m_storedThemes[nIndex];
    const CString strPrefix = ThemePrefix(nIndex, bActive);
    UINT nSounds = 0;
    bool bValid = file.GetUInt(strPrefix + L"_SoundsCount", nSounds);
    bValid = bValid && file.GetString(strPrefix + L"_Name", theme.m_strName);
    bValid = bValid && !theme.m_strName.IsEmpty() && nSounds >= 1 && nSounds <= kMaxSoundsPerTheme;
    if (bValid)
    {
        LoadEntries(file, strPrefix, theme, nSounds);
    }
    else
    {
        LogPrintf(L"ERROR: Cannot load sound theme entry %d - it's not present in the config file or has "
                  L"incorrent values [no name, or, no sounds count specified]",
                  nIndex);
    }
    // A stored theme without its keys is dropped, not kept as a copy of the
    // defaults: else a large count alone would fill every later save.
    if (theme.m_sounds.IsEmpty() || theme.m_strName.IsEmpty() || (!bValid && !bActive))
    {
        if (bActive)
        {
            // The active theme cannot be removed, so it falls back to the defaults. This also
            // covers a theme whose entries all lacked a SoundID, which LoadEntries leaves empty.
            m_activeTheme.SetDefaults();
        }
        else
        {
            // The reference named theme points at this element and must not be used after the
            // removal.
            m_storedThemes.RemoveAt(nIndex);
        }
    }
}

void CSoundManager::LoadEntries(const CConfigFile& file, const CString& strPrefix, CSoundTheme& theme, UINT nCount)
{
    // Sized first and then filled from the end, so removing an entry leaves the lower indexes
    // valid. With three sounds and no SoundID for number 1, entries 0 and 2 remain, in that order.
    theme.m_sounds.SetSize(static_cast<INT_PTR>(nCount));
    for (int j = static_cast<int>(nCount) - 1; j >= 0; --j)
    {
        const CString strSound = SoundPrefix(strPrefix, j);
        CSoundEntry& entry = theme.m_sounds[j];
        if (!file.GetString(strSound + L"SoundID", entry.m_strSoundId))
        {
            LogPrintf(L"ERROR: Sound theme entry %s not present in the config file, theme name: %s",
                      (strSound + L"SoundID").GetString(), theme.m_strName.GetString());
            theme.m_sounds.RemoveAt(j);
            continue;
        }
        // Only SoundID is required; the results of these three reads are ignored and the entry is
        // kept without them.
        file.GetString(strSound + L"FilePath", entry.m_strFilePath);
        file.GetBool(strSound + L"Enabled", entry.m_bEnabled);
        file.GetUInt(strSound + L"Volume", entry.m_nVolume);
    }
}

void CSoundManager::SaveThemes(CConfigFile& file)
{
    try
    {
        file.AddString(L"SoundThemes_ActiveThemeName", m_activeTheme.m_strName);
        file.AddInt(L"SoundThemes_Count", static_cast<int>(m_storedThemes.GetSize() + 1));
        file.AddBool(L"SoundThemes_Enabled", m_bEnabled);
        for (int i = 0; i < static_cast<int>(m_storedThemes.GetSize()); ++i)
        {
            // Stored themes are numbered from 0 without gaps, which is how LoadThemes looks for
            // them.
            SaveTheme(file, ThemePrefix(i, false), m_storedThemes[i]);
        }
        SaveTheme(file, ThemePrefix(0, true), m_activeTheme);
    }
    catch (...)
    {
        LogPrintf(L"ERROR: General exception caught on saving sound themes");
    }
}

// The key endings must match those in LoadTheme and LoadEntries, or saved values are not found
// again.
void CSoundManager::SaveTheme(CConfigFile& file, const CString& strPrefix, const CSoundTheme& theme)
{
    file.AddString(strPrefix + L"_Name", theme.m_strName);
    file.AddInt(strPrefix + L"_SoundsCount", static_cast<int>(theme.m_sounds.GetSize()));
    for (int j = 0; j < static_cast<int>(theme.m_sounds.GetSize()); ++j)
    {
        const CString strSound = SoundPrefix(strPrefix, j);
        const CSoundEntry& entry = theme.m_sounds[j];
        file.AddString(strSound + L"SoundID", entry.m_strSoundId);
        file.AddString(strSound + L"FilePath", entry.m_strFilePath);
        file.AddBool(strSound + L"Enabled", entry.m_bEnabled);
        file.AddInt(strSound + L"Volume", entry.m_nVolume);
    }
}
