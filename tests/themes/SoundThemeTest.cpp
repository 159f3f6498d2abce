/*
 * Follows a sound request from PlayUISound through the manager to the active theme's entry, and
 * checks how themes are saved to a config file and read back. Two hooks stand in for the player
 * and the clock: one records the size of each buffer handed over, the other returns a tick that
 * the test sets. The hooks are static to CSoundTheme, so the fixture installs them before each of
 * its tests and removes them afterwards. The loading tests parse short key lists with gaps or odd
 * counts and check what survives.
 */
#include "Shared/themes/SoundTheme.h"

#include "Shared/core/ConfigFile.h"
#include "Shared/core/FileUtils.h"
#include "Shared/themes/ResourceFolders.h"
#include "Shared/themes/SoundManager.h"
#include "Shared/themes/UISound.h"
#include "tests/core/TestLogHost.h"
#include "tests/themes/WaveFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// The hooks are plain functions without a context argument, so what they share with the tests has
// to be global. SetUp puts both variables back before each test.
DWORD g_nTick = 0;
std::vector<ULONGLONG> g_played; // sizes of the buffers handed to the player

// An empty buffer counts as a failed play, which is how a missing sound file can make the whole
// request return false.
bool RecordPlay(const CByteBuffer& wave)
{
    g_played.push_back(wave.GetSize());
    return wave.GetSize() > 0;
}

DWORD FakeTick()
{
    return g_nTick;
}

// Gives 0 for a file that cannot be read, a size that no playable sound has.
ULONGLONG FileSize(const CString& strPath)
{
    CByteBuffer bytes;
    return ReadFileToBuffer(strPath, bytes) ? bytes.GetSize() : 0;
}

void WriteFile(const CString& strPath, const CByteBuffer& bytes)
{
    HANDLE hFile = ::CreateFileW(strPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD nWritten = 0;
    ::WriteFile(hFile, bytes.GetData(), static_cast<DWORD>(bytes.GetSize()), &nWritten, nullptr);
    ::CloseHandle(hFile);
}

// The text goes in as single bytes without its terminating null, and the name "test" takes the
// place of a file path.
void ParseText(CConfigFile& file, const char* pszText)
{
    file.Parse(reinterpret_cast<const BYTE*>(pszText), static_cast<UINT>(std::strlen(pszText)), L"test");
}

// Sounds go to a recorder and the clock is the test's; the manager plays
// the default theme from the generated sounds folder.
class SoundThemeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An entry that has not been played has a last tick of 0. Starting at 1000 puts the first
        // request well outside the 170 ms interval used below.
        g_nTick = 1000;
        g_played.clear();
        CSoundTheme::SetPlaybackHooks(&RecordPlay, &FakeTick);
        m_manager.ResetToDefaults();
    }

    // Left in place, the hooks would also act on tests outside this fixture.
    void TearDown() override { CSoundTheme::SetPlaybackHooks(nullptr, nullptr); }

    // Gives the live entry, so a path set through it is what the next play uses. The name must be
    // one the active theme has, since the result of FindSound serves directly as the index.
    CSoundEntry& Entry(LPCWSTR pszSoundId)
    {
        return m_manager.m_activeTheme.m_sounds[m_manager.m_activeTheme.FindSound(pszSoundId)];
    }

    // Declared before the manager, so the log is still there when the manager is destroyed.
    TestLogHost m_host;
    CSoundManager m_manager;
};

struct PlayStep
{
    LPCWSTR m_pszEvent;
    DWORD m_nTick;
    int m_nInterval;
    bool m_bResult;
    // Kept apart from the result because the two can differ: a disabled event returns true and
    // plays nothing.
    bool m_bPlays;
};
} // namespace

TEST_F(SoundThemeTest, RequestsFromATable)
{
    // The steps depend on their order, since each request moves its event's last tick even when it
    // is skipped. "Select" at 1500 comes 200 ms after the last sound, at 1300, but only 100 ms
    // after the skipped request at 1400, and so it is skipped too.
    const PlayStep steps[] = {
        {L"Select", 1000, 170, true, true},
        {L"Select", 1100, 170, false, false}, // 100 ms after the last request
        {L"Select", 1300, 170, true, true},   // 200 ms after it
        {L"Select", 1400, 170, false, false},
        {L"Select", 1500, 170, false, false}, // a skipped request restarts the interval
        {L"Select", 1500, 170, true, true},   // same tick as the last request
        {L"Hoover", 1510, 170, true, true},   // events keep their own ticks
        {L"Keyboard", 1510, 170, true, true},
        {L"Select", 1520, 0, true, true},     // interval 0 never skips
        {L"Select", 1521, 0, true, true},
        {L"AppStart", 5000, 170, true, false}, // disabled by default
        {L"NoSuchEvent", 6000, 170, false, false},
        {L"select", 7000, 170, false, false}, // names compare exactly
        {L"", 8000, 0, false, false},
    };
    for (const PlayStep& step : steps)
    {
        g_nTick = step.m_nTick;
        const size_t nBefore = g_played.size();
        EXPECT_EQ(step.m_bResult, PlayUISound(step.m_pszEvent, 0, step.m_nInterval))
            << CStringA(step.m_pszEvent).GetString() << " at " << step.m_nTick;
        // Must stop the test on a mismatch, because the next check reads the last element of the
        // list.
        ASSERT_EQ(step.m_bPlays ? nBefore + 1 : nBefore, g_played.size()) << CStringA(step.m_pszEvent).GetString();
        if (step.m_bPlays)
        {
            // By now the play has replaced the bare name with the full path, so the entry leads to
            // the file. Its size shows that this file's data was handed over.
            EXPECT_EQ(FileSize(Entry(step.m_pszEvent).m_strFilePath), g_played.back());
        }
    }
    EXPECT_TRUE(m_host.LogContains(L"Info: invalid sound name to play requested: NoSuchEvent. Ignoring it..."));
    EXPECT_TRUE(m_host.LogContains(L"Info: invalid sound name to play requested: select. Ignoring it..."));
    // A disabled event returns before its file is read.
    EXPECT_FALSE(Entry(L"AppStart").m_bWaveLoaded);
}

TEST_F(SoundThemeTest, SwitchedOffPlaysAndReadsNothing)
{
    m_manager.SetEnabled(false);
    // The switch is looked at before the name, so even an unknown event counts as done while
    // sounds are off.
    EXPECT_TRUE(PlayUISound(L"Select", 0, 170));
    EXPECT_TRUE(PlayUISound(L"NoSuchEvent", 0, 170));
    EXPECT_TRUE(g_played.empty());
    EXPECT_FALSE(Entry(L"Select").m_bWaveLoaded);
    EXPECT_FALSE(Entry(L"Select").m_bPathResolved);
    // The request leaves no trace in the entry, so it cannot cause a skip once sounds are switched
    // on again.
    EXPECT_EQ(0u, Entry(L"Select").m_nLastPlayTick);
}

// A bare name resolves to the sounds folder on the first play; the full path
// stays in the entry and is what the themes save.
TEST_F(SoundThemeTest, BareNameResolvesToTheSoundsFolderAndIsSaved)
{
    const CString expected = GetDefaultResourceFolder(ResourceFolderSounds) + L"crstl-select.wav";
    ASSERT_TRUE(FileExists(expected));
    EXPECT_TRUE(m_manager.PlayEvent(L"Select", 170));
    EXPECT_STREQ(expected, Entry(L"Select").m_strFilePath);
    // GetSoundFilePath resolves bare names as well; the checks below use it without playing
    // anything.
    EXPECT_STREQ(expected, m_manager.m_activeTheme.GetSoundFilePath(L"Select"));
    EXPECT_STREQ(L"", m_manager.m_activeTheme.GetSoundFilePath(L"NoSuchEvent"));
    // Not found anywhere: the sounds folder's path is kept all the same.
    Entry(L"Alarm").m_strFilePath = L"no-such-sound.wav";
    EXPECT_STREQ(GetDefaultResourceFolder(ResourceFolderSounds) + L"no-such-sound.wav",
                 m_manager.m_activeTheme.GetSoundFilePath(L"Alarm"));

    // A relative path goes below the sounds folder too; a network path stays.
    Entry(L"WndMin").m_strFilePath = L"sub\\min.wav";
    EXPECT_STREQ(GetDefaultResourceFolder(ResourceFolderSounds) + L"sub\\min.wav",
                 m_manager.m_activeTheme.GetSoundFilePath(L"WndMin"));
    // A path that begins with two backslashes is already complete, so no folder is put in front,
    // although the server does not exist.
    Entry(L"WndMax").m_strFilePath = L"\\\\nohost\\share\\max.wav";
    EXPECT_STREQ(L"\\\\nohost\\share\\max.wav", m_manager.m_activeTheme.GetSoundFilePath(L"WndMax"));

    CConfigFile file;
    m_manager.SaveThemes(file);
    CString saved;
    // The number in the key is the entry's index in the theme: 12 for Select, 1 for Keyboard.
    ASSERT_TRUE(file.GetString(L"SoundThemes_ThemeN_Active_Snd12_FilePath", saved));
    EXPECT_STREQ(expected, saved);
    ASSERT_TRUE(file.GetString(L"SoundThemes_ThemeN_Active_Snd1_FilePath", saved));
    EXPECT_STREQ(L"crstl-keyboard-snd.wav", saved); // never played: still bare
}

TEST_F(SoundThemeTest, MissingFileIsNeverReadAgain)
{
    const CString path = m_host.Folder().File(L"late.wav");
    Entry(L"Alarm").m_strFilePath = path;
    EXPECT_FALSE(PlayUISound(L"Alarm", 0, 0));
    // The flag means that loading was attempted, not that there is data. It is what keeps the
    // second request from looking at the file, which exists by then.
    EXPECT_TRUE(Entry(L"Alarm").m_bWaveLoaded);
    WriteFile(path, MakeWave(1, 22050, 8, 100));
    EXPECT_FALSE(PlayUISound(L"Alarm", 0, 0));
    EXPECT_EQ(0u, Entry(L"Alarm").m_waveData.GetSize());
    EXPECT_STREQ(path, Entry(L"Alarm").m_strFilePath);
}

// A file that exists but cannot be opened is logged and tried again.
TEST_F(SoundThemeTest, UnreadableFileIsTriedAgain)
{
    const CString path = m_host.Folder().File(L"locked.wav");
    WriteFile(path, MakeWave(1, 22050, 8, 100));
    Entry(L"Alarm").m_strFilePath = path;
    // A share mode of 0 bars every other open while this handle is held, so the file is found but
    // reading it fails.
    HANDLE hLock = ::CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, hLock);
    EXPECT_FALSE(PlayUISound(L"Alarm", 0, 0));
    ::CloseHandle(hLock);
    // Unlike with a missing file, the flag stays clear, and so the next request reads the file
    // again.
    EXPECT_FALSE(Entry(L"Alarm").m_bWaveLoaded);
    EXPECT_TRUE(m_host.LogContains(
        L"Error: General exception caught on playing sound theme event Alarm in sound theme Varevir"));
    EXPECT_TRUE(PlayUISound(L"Alarm", 0, 0));
    ASSERT_FALSE(g_played.empty());
    // The 44-byte header and 100 bytes of data.
    EXPECT_EQ(144u, g_played.back());
}

TEST(SoundThemeNoManager, PlayUISoundFails)
{
    // Managers made by other tests in this process must have withdrawn themselves when destroyed,
    // or this would not be null.
    ASSERT_EQ(nullptr, CSoundManager::GetSoundManager());
    EXPECT_FALSE(PlayUISound(L"Select", 0, 170));
    // Works without a manager, and a second call with nothing left to stop succeeds as well.
    EXPECT_TRUE(StopSystemSounds());
    EXPECT_TRUE(StopSystemSounds());
}

TEST_F(SoundThemeTest, SaveAndLoadGiveBackEveryTheme)
{
    CSoundTheme quiet;
    quiet.m_strName = L"Quiet";
    quiet.m_sounds.SetSize(2);
    quiet.m_sounds[0].m_strSoundId = L"Alarm";
    quiet.m_sounds[0].m_strFilePath = L"C:\\sounds\\soft.wav";
    quiet.m_sounds[0].m_nVolume = 40;
    quiet.m_sounds[0].m_bEnabled = true;
    quiet.m_sounds[1].m_strSoundId = L"Select";
    quiet.m_sounds[1].m_nVolume = 100;
    m_manager.m_storedThemes.Add(quiet);
    CSoundTheme second;
    second.m_strName = L"Second";
    m_manager.m_storedThemes.Add(second);
    m_manager.m_activeTheme.m_strName = L"Mine";
    m_manager.m_activeTheme.m_sounds[0].m_nVolume = 7;
    m_manager.m_activeTheme.m_sounds[11].m_bEnabled = true;
    // Removing entry 5 moves the later ones down, so the entry enabled at 11 is saved as number
    // 10. The theme also no longer has the default count, which a load that merely restored
    // defaults would give.
    m_manager.m_activeTheme.m_sounds.RemoveAt(5);
    m_manager.SetEnabled(false);

    CConfigFile file;
    m_manager.SaveThemes(file);
    UINT nCount = 0;
    ASSERT_TRUE(file.GetUInt(L"SoundThemes_Count", nCount));
    // The count covers the two stored themes and the active one.
    EXPECT_EQ(3u, nCount);
    CString name;
    ASSERT_TRUE(file.GetString(L"SoundThemes_ActiveThemeName", name));
    EXPECT_STREQ(L"Mine", name);

    // Loaded into a second manager, so that nothing can be left over from the one that was saved.
    CSoundManager loaded;
    loaded.LoadThemes(file);
    EXPECT_FALSE(loaded.IsEnabled());
    ASSERT_EQ(2, loaded.m_storedThemes.GetSize());
    const CSoundTheme* pExpected[] = {&m_manager.m_storedThemes[0], &m_manager.m_storedThemes[1],
                                      &m_manager.m_activeTheme};
    const CSoundTheme* pActual[] = {&loaded.m_storedThemes[0], &loaded.m_storedThemes[1], &loaded.m_activeTheme};
    for (int t = 0; t < 3; ++t)
    {
        EXPECT_STREQ(pExpected[t]->m_strName, pActual[t]->m_strName);
        // Has to hold before the loop, which uses the same index in both lists. The comparison by
        // index also proves that the order is kept.
        ASSERT_EQ(pExpected[t]->m_sounds.GetSize(), pActual[t]->m_sounds.GetSize()) << t;
        for (int j = 0; j < static_cast<int>(pExpected[t]->m_sounds.GetSize()); ++j)
        {
            const CSoundEntry& a = pExpected[t]->m_sounds[j];
            const CSoundEntry& b = pActual[t]->m_sounds[j];
            EXPECT_STREQ(a.m_strSoundId, b.m_strSoundId) << t << "/" << j;
            EXPECT_STREQ(a.m_strFilePath, b.m_strFilePath) << t << "/" << j;
            EXPECT_EQ(a.m_bEnabled, b.m_bEnabled) << t << "/" << j;
            EXPECT_EQ(a.m_nVolume, b.m_nVolume) << t << "/" << j;
        }
    }
}

TEST_F(SoundThemeTest, LoadingDamagedThemes)
{
    {
        // Each block has its own config and manager, so no case inherits themes from the one
        // before.
        CConfigFile file;
        CSoundManager manager;
        manager.LoadThemes(file); // no count: defaults, sounds on
        EXPECT_TRUE(manager.IsEnabled());
        EXPECT_EQ(0, manager.m_storedThemes.GetSize());
        EXPECT_EQ(14, manager.m_activeTheme.m_sounds.GetSize());
    }
    {
        // Count 5000 reads as 3000; the active theme is number 2999. The
        // 2999 stored themes have no keys: each is logged and dropped, and
        // the next save writes the active theme alone.
        CConfigFile file;
        ParseText(file, "SoundThemes_Count=5000\r\n"
                        "SoundThemes_ThemeN_Active_Name=Big\r\n"
                        "SoundThemes_ThemeN_Active_SoundsCount=1\r\n"
                        "SoundThemes_ThemeN_Active_Snd0_SoundID=Alarm\r\n");
        CSoundManager manager;
        manager.LoadThemes(file);
        EXPECT_EQ(0, manager.m_storedThemes.GetSize());
        EXPECT_STREQ(L"Big", manager.m_activeTheme.m_strName);
        ASSERT_EQ(1, manager.m_activeTheme.m_sounds.GetSize());
        // The keys name no file for Alarm, so the default path for that event stays.
        EXPECT_STREQ(L"crstl-alarm.wav", manager.m_activeTheme.m_sounds[0].m_strFilePath); // kept
        // The highest stored number: 3000 themes less the active one leaves 0 to 2998.
        EXPECT_TRUE(m_host.LogContains(L"ERROR: Cannot load sound theme entry 2998"));
        EXPECT_TRUE(m_host.LogContains(L"ERROR: Cannot load sound theme entry 0 - it's not present"));
        CConfigFile saved;
        manager.SaveThemes(saved);
        UINT nCount = 0;
        ASSERT_TRUE(saved.GetUInt(L"SoundThemes_Count", nCount));
        EXPECT_EQ(1u, nCount);
        // Keys for 2999 empty themes would make the text far longer than this.
        EXPECT_LT(saved.BuildText().GetLength(), 2000);
    }
    {
        // Only the stored themes that are there survive, in their order.
        CConfigFile file;
        // With a count of 5, numbers 0 to 3 are stored themes and the fifth is the active one.
        // Number 0 has no keys and number 2 has no sound count, so One and Three move up to places
        // 0 and 1.
        ParseText(file, "SoundThemes_Count=5\r\n"
                        "SoundThemes_ThemeN1_Name=One\r\n"
                        "SoundThemes_ThemeN1_SoundsCount=1\r\n"
                        "SoundThemes_ThemeN1_Snd0_SoundID=Alarm\r\n"
                        "SoundThemes_ThemeN2_Name=No count\r\n"
                        "SoundThemes_ThemeN3_Name=Three\r\n"
                        "SoundThemes_ThemeN3_SoundsCount=2\r\n"
                        "SoundThemes_ThemeN3_Snd0_SoundID=Select\r\n"
                        "SoundThemes_ThemeN3_Snd1_SoundID=Hoover\r\n");
        CSoundManager manager;
        manager.LoadThemes(file);
        ASSERT_EQ(2, manager.m_storedThemes.GetSize());
        EXPECT_STREQ(L"One", manager.m_storedThemes[0].m_strName);
        EXPECT_EQ(1, manager.m_storedThemes[0].m_sounds.GetSize());
        EXPECT_STREQ(L"Three", manager.m_storedThemes[1].m_strName);
        EXPECT_EQ(2, manager.m_storedThemes[1].m_sounds.GetSize());
        EXPECT_STREQ(CSoundTheme::kDefaultName, manager.m_activeTheme.m_strName); // no active keys: defaults
        EXPECT_EQ(14, manager.m_activeTheme.m_sounds.GetSize());
    }
    // Neither count is usable. The sounds then stay the 14 defaults, while the name, read on its
    // own, is still taken over. The active theme is logged as entry 0 because a count of 1 leaves
    // no stored themes before it.
    for (const char* pszCount : {"0", "114"})
    {
        CConfigFile file;
        CStringA text;
        text.Format("SoundThemes_Count=1\r\nSoundThemes_ThemeN_Active_Name=Odd\r\n"
                    "SoundThemes_ThemeN_Active_SoundsCount=%s\r\n",
                    pszCount);
        ParseText(file, text);
        CSoundManager manager;
        manager.LoadThemes(file);
        EXPECT_EQ(14, manager.m_activeTheme.m_sounds.GetSize()) << pszCount;
        EXPECT_STREQ(L"Odd", manager.m_activeTheme.m_strName);
        EXPECT_TRUE(m_host.LogContains(L"ERROR: Cannot load sound theme entry 0 - it's not present")) << pszCount;
    }
    {
        CConfigFile file;
        // Four sounds are announced and number 2 has no ID. It is logged and left out, and D moves
        // from place 3 to place 2.
        ParseText(file, "SoundThemes_Count=1\r\nSoundThemes_ThemeN_Active_Name=Gap\r\n"
                        "SoundThemes_ThemeN_Active_SoundsCount=4\r\n"
                        "SoundThemes_ThemeN_Active_Snd0_SoundID=A\r\n"
                        "SoundThemes_ThemeN_Active_Snd1_SoundID=B\r\n"
                        "SoundThemes_ThemeN_Active_Snd3_SoundID=D\r\n"
                        "SoundThemes_ThemeN_Active_Snd3_Volume=55\r\n");
        CSoundManager manager;
        manager.LoadThemes(file);
        ASSERT_EQ(3, manager.m_activeTheme.m_sounds.GetSize());
        EXPECT_STREQ(L"A", manager.m_activeTheme.m_sounds[0].m_strSoundId);
        EXPECT_STREQ(L"B", manager.m_activeTheme.m_sounds[1].m_strSoundId);
        EXPECT_STREQ(L"D", manager.m_activeTheme.m_sounds[2].m_strSoundId);
        // The volume stored under number 3 moves along with D: values are read by the number in
        // the key, not by the final place.
        EXPECT_EQ(55, manager.m_activeTheme.m_sounds[2].m_nVolume);
        EXPECT_TRUE(m_host.LogContains(L"ERROR: Sound theme entry SoundThemes_ThemeN_Active_Snd2_SoundID not present "
                                       L"in the config file, theme name: Gap"));
    }
}
