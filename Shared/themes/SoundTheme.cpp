/*
 * Keeps a named list of sound events and plays the wave file that belongs to an event name.
 * PlayEvent is the main path: it finds the entry, loads its wave through LoadWave and
 * GetSoundFilePath, asks IsTooSoon, then hands the bytes to PlayWave. The resolved path, the wave
 * bytes and the last tick are cached in the entry itself, so they last until SetDefaults or other
 * code replaces the entry. The sound output and the clock go through two file-wide pointers that
 * SetPlaybackHooks can exchange.
 */
#include "Shared/themes/SoundTheme.h"

#include "Shared/core/FileUtils.h"
#include "Shared/core/Logger.h"
#include "Shared/themes/ResourceFolders.h"
#include "Shared/themes/SoundPlayer.h"

namespace
{
// Equals the number of rows in g_defaultSounds, the entries that SetDefaults adds.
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

// Set on the user-interface thread only (tests).
CSoundTheme::PlaySink g_pfnPlay = nullptr;
CSoundTheme::TickSource g_pfnTick = nullptr;

bool PlayWave(const CByteBuffer& wave)
{
    return g_pfnPlay != nullptr ? g_pfnPlay(wave) : CSoundPlayer::PlayBuffer(wave);
}

DWORD CurrentTick()
{
    return g_pfnTick != nullptr ? g_pfnTick() : ::GetTickCount();
}

// A drive path ("C:\x.wav") or a network path ("\\server\x.wav"); a network
// path, having no colon, would otherwise be put below the sounds folder.
bool IsFullPath(const CString& strPath)
{
    return (strPath.Find(L':') >= 0 && strPath.Find(L'\\') >= 0) || strPath.Left(2) == L"\\\\";
}

// LoadWave also calls this for a file that exists but cannot be read, so the log line does not
// prove that something was thrown.
void LogPlayException(LPCWSTR pszSoundId, const CString& strTheme)
{
    LogPrintf(L"Error: General exception caught on playing sound theme event %s in sound theme %s",
              pszSoundId != nullptr ? pszSoundId : L"", strTheme.GetString());
}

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

    // The constructor fills kDefaultSoundCount elements and leaves the last one as constructed.
    // Its empty m_strSoundId is what stops the loop in SetDefaults, so the extra element must
    // stay.
    CSoundEntry m_entries[kDefaultSoundCount + 1];
};
} // namespace

const wchar_t CSoundTheme::kDefaultName[] = L"Varevir";

const CSoundEntry* GetDefaultSoundEntries()
{
    // Built once, on the first call, and kept until the program ends, so callers may hold the
    // returned pointer.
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
    // Dropping the old entries also drops their loaded waves and resolved paths, so the next play
    // looks for the files again.
    m_sounds.RemoveAll();
    m_sounds.SetSize(0, kDefaultGrowBy);
    for (const CSoundEntry* pEntry = GetDefaultSoundEntries(); !pEntry->m_strSoundId.IsEmpty(); ++pEntry)
    {
        // Copies the four stored fields; the run-time fields keep their initial values, so a new
        // entry counts as unresolved and not loaded.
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
        // A null name is compared as an empty string, so it can match nothing but an entry without
        // a name.
        if (m_sounds[i].m_strSoundId == (pszSoundId != nullptr ? pszSoundId : L""))
        {
            return i;
        }
    }
    return -1;
}

void CSoundTheme::SetPlaybackHooks(PlaySink pfnPlay, TickSource pfnTick)
{
    g_pfnPlay = pfnPlay;
    g_pfnTick = pfnTick;
}

bool CSoundTheme::PlayEvent(LPCWSTR pszSoundId, int nMinIntervalMs)
{
    try
    {
        int nIndex = FindSound(pszSoundId);
        if (nIndex < 0)
        {
            LogPrintf(L"Info: invalid sound name to play requested: %s. Ignoring it...",
                      pszSoundId != nullptr ? pszSoundId : L"");
            return false;
        }
        // A reference into m_sounds, valid here because nothing called below adds or removes
        // entries.
        CSoundEntry& entry = m_sounds[nIndex];
        // Tested before any file access: a disabled event succeeds even when its file does not
        // exist.
        if (!entry.m_bEnabled)
        {
            return true;
        }
        if (!entry.m_bWaveLoaded && !LoadWave(entry, pszSoundId))
        {
            return false;
        }
        // Comes after loading because IsTooSoon records the tick: a request that failed to load
        // leaves the interval untouched.
        if (IsTooSoon(entry, nMinIntervalMs))
        {
            return false;
        }
        return PlayWave(entry.m_waveData);
    }
    catch (...)
    {
        LogPlayException(pszSoundId, m_strName);
        return false;
    }
}

// Reads the file once: a missing file is not looked for again during the
// run. A file that exists but cannot be read is logged and tried again on
// the next request.
bool CSoundTheme::LoadWave(CSoundEntry& entry, LPCWSTR pszSoundId)
{
    const CString strPath = GetSoundFilePath(pszSoundId);
    // A missing file skips the read and still counts as loaded, so PlayEvent passes the unread
    // buffer on and the player's answer decides the result.
    if (FileExists(strPath) && !ReadFileToBuffer(strPath, entry.m_waveData))
    {
        LogPlayException(pszSoundId, m_strName);
        return false;
    }
    entry.m_bWaveLoaded = true;
    return true;
}

// A request in the same tick as the previous one is not too soon.
bool CSoundTheme::IsTooSoon(CSoundEntry& entry, int nMinIntervalMs)
{
    // Without an interval neither the clock is read nor the last tick changed.
    if (nMinIntervalMs <= 0)
    {
        return false;
    }
    const DWORD nNow = CurrentTick();
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFFB to 5 gives 10.
    const DWORD nElapsed = nNow - entry.m_nLastPlayTick;
    // Recorded for refused requests too, so the interval runs from the last request. With 100 ms,
    // requests at 1000, 1060 and 1120 after a long pause play the first and skip the other two.
    entry.m_nLastPlayTick = nNow;
    return nElapsed != 0 && nElapsed < static_cast<DWORD>(nMinIntervalMs);
}

CString CSoundTheme::GetSoundFilePath(LPCWSTR pszSoundId)
{
    int nIndex = FindSound(pszSoundId);
    if (nIndex < 0)
    {
        return CString();
    }
    CSoundEntry& entry = m_sounds[nIndex];
    // A path that exists as given is kept unchanged, and once resolved the disk is not asked
    // again.
    if (!entry.m_bPathResolved && !FileExists(entry.m_strFilePath))
    {
        if (!IsFullPath(entry.m_strFilePath))
        {
            // Joined without adding a separator, so the folder string has to end with one.
            entry.m_strFilePath = GetDefaultResourceFolder(ResourceFolderSounds) + entry.m_strFilePath;
        }
        if (!FileExists(entry.m_strFilePath))
        {
            entry.m_strFilePath = CorrectPortablePath(entry.m_strFilePath);
        }
    }
    // Set even if no file was found, so the search is not repeated and the folder is not put in
    // front a second time.
    entry.m_bPathResolved = true;
    return entry.m_strFilePath;
}
