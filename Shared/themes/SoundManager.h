#pragma once

#include "Shared/core/PrefsSection.h"
#include "Shared/themes/SoundTheme.h"

using CSoundThemeArray = CArray<CSoundTheme, const CSoundTheme&>;

// The sound-theme manager that the preferences own: the global sounds switch,
// the active theme and further stored themes, kept in the preferences file.
// One per process, published for its lifetime (GetSoundManager).
class CSoundManager : public CPrefsSection
{
public:
    // Default active theme, no stored themes, sounds off until loaded or reset.
    CSoundManager();
    ~CSoundManager() override;

    static CSoundManager* GetSoundManager();

    // True when the flag changed.
    bool SetEnabled(bool bEnabled);
    bool IsEnabled() const { return m_bEnabled; }

    // True without playing while sounds are off; else the active theme's PlayEvent.
    bool PlayEvent(LPCWSTR pszSoundId, int nMinIntervalMs);

    // Active theme to the defaults, sounds on, stored themes removed.
    void ResetToDefaults();
    void LoadThemes(const CConfigFile& file);
    // A failed save is logged; the themes in memory stay as they are.
    void SaveThemes(CConfigFile& file);

    void LoadSection(const CConfigFile& file) override { LoadThemes(file); }
    void SaveSection(CConfigFile& file) override { SaveThemes(file); }
    void ResetSection() override { ResetToDefaults(); }

    CSoundTheme m_activeTheme;
    CSoundThemeArray m_storedThemes;

private:
    void LoadTheme(const CConfigFile& file, int nIndex, bool bActive);
    void LoadEntries(const CConfigFile& file, const CString& strPrefix, CSoundTheme& theme, UINT nCount);
    static void SaveTheme(CConfigFile& file, const CString& strPrefix, const CSoundTheme& theme);

    bool m_bEnabled = false;
};
