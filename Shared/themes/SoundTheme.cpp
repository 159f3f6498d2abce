#include "Shared/themes/SoundTheme.h"

namespace
{
const INT_PTR kDefaultGrowBy = 14;

struct CDefaultSound
{
    LPCWSTR m_pszSoundId;
    LPCWSTR m_pszFileName;
    bool m_bEnabled;
};

const CDefaultSound g_defaultSounds[] = {
    {L"Alarm", L"crstl-alarm.wav", true},
    {L"Keyboard", L"crstl-keyboard-snd.wav", true},
    {L"WndMin", L"crstl-wnd-minimize.wav", true},
    {L"WndMax", L"crstl-wnd-maximize.wav", true},
    {L"WndRest", L"crstl-wnd-restore.wav", true},
    {L"WndStick", L"crstl-wnd-stick.wav", true},
    {L"WndHide", L"crstl-wnd-hide.wav", true},
    {L"InfoMsg", L"crstl-msg-info.wav", true},
    {L"WarnMsg", L"crstl-msg-warning.wav", true},
    {L"ErrMsg", L"crstl-msg-error.wav", true},
    {L"QuestionMsg", L"crstl-msg-question.wav", true},
    {L"AppStart", L"crstl-app-start.wav", false},
    {L"Select", L"crstl-select.wav", true},
    {L"Hoover", L"crstl-hoover.wav", true},
};

const int kDefaultSoundCount = static_cast<int>(sizeof(g_defaultSounds) / sizeof(g_defaultSounds[0]));
const int kDefaultVolume = 100;

// Built on first use: the table's entries plus the empty end mark.
struct CDefaultSoundTable
{
    CDefaultSoundTable()
    {
        for (int i = 0; i < kDefaultSoundCount; ++i)
        {
            m_entries[i].m_strSoundId = g_defaultSounds[i].m_pszSoundId;
            m_entries[i].m_strFilePath = g_defaultSounds[i].m_pszFileName;
            m_entries[i].m_nVolume = kDefaultVolume;
            m_entries[i].m_bEnabled = g_defaultSounds[i].m_bEnabled;
        }
    }

    CSoundEntry m_entries[kDefaultSoundCount + 1];
};
} // namespace

const wchar_t CSoundTheme::kDefaultName[] = L"Varevir";

const CSoundEntry* GetDefaultSoundEntries()
{
    static const CDefaultSoundTable s_table;
    return s_table.m_entries;
}

CSoundTheme::CSoundTheme()
{
    SetDefaults();
}

void CSoundTheme::SetDefaults()
{
    m_strName = kDefaultName;
    m_sounds.RemoveAll();
    m_sounds.SetSize(0, kDefaultGrowBy);
    for (const CSoundEntry* pEntry = GetDefaultSoundEntries(); !pEntry->m_strSoundId.IsEmpty(); ++pEntry)
    {
        CSoundEntry entry;
        entry.m_strSoundId = pEntry->m_strSoundId;
        entry.m_strFilePath = pEntry->m_strFilePath;
        entry.m_nVolume = pEntry->m_nVolume;
        entry.m_bEnabled = pEntry->m_bEnabled;
        m_sounds.Add(entry);
    }
}

int CSoundTheme::FindSound(LPCWSTR pszSoundId) const
{
    for (int i = 0; i < static_cast<int>(m_sounds.GetSize()); ++i)
    {
        if (m_sounds[i].m_strSoundId == (pszSoundId != nullptr ? pszSoundId : L""))
        {
            return i;
        }
    }
    return -1;
}
