/*
 * Entry points for interface sounds: PlayUISound passes an event to the sound manager, or to a
 * hook while one is set, and StopSystemSounds silences PlaySoundW. Exceptions end here as a false
 * result, so callers need no handler of their own.
 */
#include "UISound.h"

#include "Shared/core/Logger.h"
#include "Shared/themes/SoundManager.h"

namespace
{
using PlaySoundProc = BOOL(WINAPI*)(LPCWSTR, HMODULE, DWORD);

const DWORD kPurgeFlags = 0x2041; // SND_ASYNC | SND_PURGE | SND_NOWAIT

UISoundHook g_pSoundHook = nullptr;

struct CSystemSoundApi
{
    CSystemSoundApi()
    {
        // Never released, so the function pointer taken from it stays valid for the life of the
        // process.
        m_hLibrary = ::LoadLibraryW(L"Winmm.dll");
        m_hInstance = ::GetModuleHandleW(nullptr);
        if (m_hLibrary != nullptr)
        {
            m_pfnPlaySound = reinterpret_cast<PlaySoundProc>(
                reinterpret_cast<void*>(::GetProcAddress(m_hLibrary, "PlaySoundW")));
        }
    }

    HMODULE m_hLibrary = nullptr;
    HMODULE m_hInstance = nullptr;
    PlaySoundProc m_pfnPlaySound = nullptr;
};
} // namespace

void SetUISoundHook(UISoundHook pHook)
{
    g_pSoundHook = pHook;
}

bool PlayUISound(LPCWSTR pszEventName, int, int nMinIntervalMs)
{
    try
    {
        if (g_pSoundHook != nullptr)
        {
            // Runs inside the try block: a hook that throws is logged and gives false.
            g_pSoundHook(pszEventName, nMinIntervalMs);
            return true;
        }
        CSoundManager* pManager = CSoundManager::GetSoundManager();
        return pManager != nullptr && pManager->PlayEvent(pszEventName, nMinIntervalMs);
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on playing sound theme event");
        return false;
    }
}

bool StopSystemSounds()
{
    try
    {
        static const CSystemSoundApi s_api; // loaded once, thread-safely
        // Covers both a library that did not load and a missing export, since the pointer then
        // keeps its null start value.
        if (s_api.m_pfnPlaySound == nullptr)
        {
            return false;
        }
        // A null sound name makes PlaySoundW stop playback instead of starting a sound.
        return s_api.m_pfnPlaySound(nullptr, s_api.m_hInstance, kPurgeFlags) != FALSE;
    }
    catch (...)
    {
        return false;
    }
}
