#pragma once

#include "Shared/core/ByteBuffer.h"
#include "Shared/framework/CArray.h"
#include "Shared/framework/CString.h"

// One sound event of a theme. Only the first four fields are stored; the
// others live for the run of the program.
struct CSoundEntry
{
    CString m_strSoundId;  // event name, compared exactly
    CString m_strFilePath; // bare file name (sounds folder) or full path
    int m_nVolume = 0;     // percent
    bool m_bEnabled = false;
    UINT m_nLastPlayTick = 0;
    bool m_bPathResolved = false;
    bool m_bWaveLoaded = false;
    CByteBuffer m_waveData;
};

using CSoundEntryArray = CArray<CSoundEntry, const CSoundEntry&>;

// A named list of sound events.
class CSoundTheme
{
public:
    static const wchar_t kDefaultName[];

    // Filled with the defaults.
    CSoundTheme();
    CSoundTheme(const CSoundTheme& src) = default;
    CSoundTheme& operator=(const CSoundTheme& src) = default;
    virtual ~CSoundTheme() = default;

    // Name "Varevir" and the default event table, run-time fields cleared.
    void SetDefaults();
    // Index of the first entry with exactly that event name; -1 when none.
    int FindSound(LPCWSTR pszSoundId) const;

    // Plays the event's sound: false for an unknown event (logged), when the
    // file is missing or refused, or when the event played less than
    // nMinIntervalMs ago (0: never skipped); true for a disabled entry. The
    // file is read once per entry and kept.
    bool PlayEvent(LPCWSTR pszSoundId, int nMinIntervalMs);
    // The entry's file path, resolved once: a bare name that does not exist
    // as given is looked for in the sounds folder, then where a portable
    // installation moved it. The result is written into the entry, so it is
    // saved with the theme. Empty for an unknown event.
    CString GetSoundFilePath(LPCWSTR pszSoundId);

    using PlaySink = bool (*)(const CByteBuffer& wave);
    using TickSource = DWORD (*)();
    // Where sounds go and which clock measures the minimum interval; null
    // restores CSoundPlayer::PlayBuffer and GetTickCount. For tests.
    static void SetPlaybackHooks(PlaySink pfnPlay, TickSource pfnTick);

    CString m_strName;
    CSoundEntryArray m_sounds;

private:
    bool LoadWave(CSoundEntry& entry, LPCWSTR pszSoundId);
    static bool IsTooSoon(CSoundEntry& entry, int nMinIntervalMs);
};

// The built-in event table, ended by an entry with an empty event name.
const CSoundEntry* GetDefaultSoundEntries();
