#include "UISound.h"

#include "Shared/core/FileUtils.h"
#include "Shared/themes/ResourceFolders.h"
#include "Shared/themes/SoundManager.h"

#include <mmsystem.h>

namespace
{
// A bare file name lies in the sounds folder; anything else is a full path.
CString ResolveSoundFile(const CString& strFile)
{
    if (strFile.FindOneOf(L"\\/:") >= 0)
    {
        return strFile;
    }
    return GetResourceFolder(ResourceFolderSounds) + strFile;
}
} // namespace

void PlayUISound(LPCWSTR pszEventName, int, DWORD nMinIntervalMs)
{
    CSoundManager* pManager = CSoundManager::GetSoundManager();
    if (pManager == nullptr || !pManager->IsEnabled() || pszEventName == nullptr)
    {
        return;
    }
    int index = pManager->m_activeTheme.FindSound(pszEventName);
    if (index < 0)
    {
        return;
    }
    CSoundEntry& entry = pManager->m_activeTheme.m_sounds[index];
    if (!entry.m_bEnabled)
    {
        return;
    }
    DWORD now = GetTickCount();
    if (entry.m_nLastPlayTick != 0 && now - entry.m_nLastPlayTick < nMinIntervalMs)
    {
        return;
    }
    entry.m_nLastPlayTick = now;
    CString path = ResolveSoundFile(entry.m_strFilePath);
    if (FileExists(path))
    {
        PlaySoundW(path, nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT);
    }
}
