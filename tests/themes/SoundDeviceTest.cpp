// The player on the system's waveOut under Wine. scripts/test gives Wine a
// null ALSA device, which takes blocks and hands them back faster than real
// time; a second run of this executable with an empty ALSA configuration
// has no device at all.
#include "Shared/core/FileUtils.h"
#include "Shared/themes/ResourceFolders.h"
#include "Shared/themes/SoundPlayer.h"
#include "Shared/themes/SoundTheme.h"
#include "Shared/themes/WinmmWaveOutApi.h"
#include "tests/themes/FakeWaveOut.h"
#include "tests/themes/WaveFiles.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
std::vector<CByteBuffer> ReadDefaultSounds()
{
    std::vector<CByteBuffer> waves;
    const CString folder = GetDefaultResourceFolder(ResourceFolderSounds);
    for (const CSoundEntry* pEntry = GetDefaultSoundEntries(); !pEntry->m_strSoundId.IsEmpty(); ++pEntry)
    {
        CByteBuffer wave;
        if (ReadFileToBuffer(folder + pEntry->m_strFilePath, wave))
        {
            waves.push_back(wave);
        }
    }
    return waves;
}
} // namespace

// With a device every sound plays to its end; without one (no device, or
// none that takes the format) each is given up at once and the later ones
// still get their turn. Either way every slot comes free.
TEST(RealWaveOut, PlaysOrGivesUpEveryGeneratedSound)
{
    CWinmmWaveOutApi api;
    const bool bExpectNoDevice = ::GetEnvironmentVariableW(L"QM_EXPECT_NO_AUDIO", nullptr, 0) > 0;
    if (bExpectNoDevice)
    {
        ASSERT_EQ(0u, api.GetNumDevs());
    }
    else if (api.GetNumDevs() == 0)
    {
        GTEST_SKIP() << "no waveOut device (scripts/test gives Wine a null ALSA device in its private HOME)";
    }
    const std::vector<CByteBuffer> waves = ReadDefaultSounds();
    ASSERT_EQ(14u, waves.size());
    CSoundPlayer player(&api);
    for (int round = 0; round < (bExpectNoDevice ? 3 : 1); ++round)
    {
        for (const CByteBuffer& wave : waves)
        {
            // Fourteen sounds, ten slots: later ones wait for a slot to come free.
            ASSERT_TRUE(WaitUntil([&player] { return player.FindFreeSlot() >= 0; }, 30000));
            ASSERT_TRUE(player.Play(wave));
        }
    }
    EXPECT_TRUE(WaitUntil([&player] { return player.IsIdle(); }, 30000));
}

// Headers whose fields disagree never reach the system's device, which may
// corrupt memory or stall on them; with or without a device they are refused.
TEST(RealWaveOut, HostileHeadersNeverReachTheDevice)
{
    CWinmmWaveOutApi api;
    CSoundPlayer player(&api);
    for (const NamedWave& item : HostileWaves())
    {
        EXPECT_FALSE(player.Play(ToBuffer(item.m_bytes))) << item.m_pszName;
    }
    EXPECT_TRUE(player.IsIdle());
}

// Left playing (or queued) on purpose: the exit stops the process-wide
// player without waiting for the sound.
TEST(RealWaveOut, SharedPlayerIsStoppedByTheProcessExit)
{
    const std::vector<CByteBuffer> waves = ReadDefaultSounds();
    ASSERT_FALSE(waves.empty());
    EXPECT_TRUE(CSoundPlayer::PlayBuffer(waves[0])); // the alarm, three seconds
}
