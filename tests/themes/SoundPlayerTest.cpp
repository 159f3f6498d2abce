/*
 * Runs CSoundPlayer against a fake waveOut device and checks what reaches it. Some tests call only
 * the header parser; the others hand a wave to Play, wait for the player's worker to free the
 * slot, and then read the fake's record of formats, bytes and writes. Holding the fake's blocks
 * freezes sounds in mid-play, so that slot states and block counts can be read without a race.
 * Since the worker runs on its own, a test has to wait for a condition before it checks the
 * outcome.
 */
#include "Shared/themes/SoundPlayer.h"

#include "Shared/core/FileUtils.h"
#include "Shared/themes/ResourceFolders.h"
#include "Shared/themes/SoundTheme.h"
#include "tests/themes/FakeWaveOut.h"
#include "tests/themes/WaveFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Overwrites exactly as many bytes as the part has, so the file keeps its length and later offsets
// stay valid. A part with a zero byte in it must be built with an explicit length, as the format
// tag case does.
std::string Replace(std::string s, size_t nOffset, const std::string& part)
{
    return s.replace(nOffset, part.size(), part);
}

// Lowest byte first, as WAVE files store numbers: Le32(11) gives 0B 00 00 00.
std::string Le32(DWORD v)
{
    std::string s;
    for (int i = 0; i < 4; ++i)
    {
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    return s;
}

struct HeaderCase
{
    const char* m_pszName;
    std::string m_bytes;
    bool m_bAccepted;
};

// The header takes 44 bytes, with the data size at offset 40. With 10 data bytes present, a stated
// size of 10 or 9 is accepted and 11 is refused. A stated size of 0 passes only if at least one
// byte follows the header.
std::vector<HeaderCase> HeaderCases()
{
    const std::string good = MakeWaveBytes(1, 22050, 8, 10);
    // Offset 36 is where the data chunk begins. The 12 bytes inserted there form a valid chunk,
    // but they move the data chunk to offset 48, and the parser expects it directly after the
    // format.
    const std::string withList = good.substr(0, 36) + "LIST" + Le32(4) + "INFO" + good.substr(36);
    return {
        {"canonical", good, true},
        {"header only", MakeWaveBytes(1, 22050, 8, 0), false},
        {"one sample byte", MakeWaveBytes(1, 22050, 8, 1), true},
        {"data size 0 with a trailing byte", MakeWaveBytes(1, 22050, 8, 0) + "x", true},
        {"shorter than the header", good.substr(0, 30), false},
        {"not RIFF", Replace(good, 0, "RIFX"), false},
        {"not WAVEfmt", Replace(good, 8, "WAVEfmX "), false},
        {"list chunk before data", withList, false},
        {"format size 18", Replace(good, 16, Le32(18)), false},
        {"format tag 3 (float)", Replace(good, 20, std::string("\x03\x00", 2)), false},
        {"data size beyond the file", Replace(good, 40, Le32(11)), false},
        {"data size far beyond the file", Replace(good, 40, Le32(0xFFFFFFF0)), false},
        {"data shorter than the file", Replace(good, 40, Le32(9)), true},
    };
}

// Every header a sound may have: 1 to 8 channels, 8 or 16 bits, the common rates.
const struct
{
    WORD m_nChannels;
    DWORD m_nRate;
    WORD m_nBits;
} kGoodFormats[] = {{1, 8000, 8},  {1, 11025, 8},  {2, 22050, 8},  {2, 44100, 16},
                    {3, 8000, 16}, {6, 48000, 16}, {2, 96000, 16}, {8, 192000, 16}};

class SoundPlayerTest : public ::testing::Test
{
protected:
    // Every slot free again.
    bool WaitIdle() { return WaitUntil([this] { return m_player.IsIdle(); }); }

    // Members are destroyed in reverse order, so the player stops its worker while the fake that
    // the worker calls still exists. Swapping the two lines would break that.
    FakeWaveOut m_fake;      // outlives the player
    CSoundPlayer m_player{&m_fake};
};
} // namespace

TEST(SoundPlayerWave, HeaderTable)
{
    for (const HeaderCase& item : HeaderCases())
    {
        WAVEFORMATEX format = {};
        DWORD nDataSize = 0;
        EXPECT_EQ(item.m_bAccepted, CSoundPlayer::ReadWaveHeader(ToBuffer(item.m_bytes), format, nDataSize))
            << item.m_pszName;
    }
    // Checks the values themselves, which the table above does not. Two 16-bit channels make a
    // 4-byte frame, and 44100 frames a second make 176400 bytes a second.
    WAVEFORMATEX format = {};
    DWORD nDataSize = 0;
    ASSERT_TRUE(CSoundPlayer::ReadWaveHeader(MakeWave(2, 44100, 16, 8), format, nDataSize));
    EXPECT_EQ(8u, nDataSize);
    EXPECT_EQ(WAVE_FORMAT_PCM, format.wFormatTag);
    EXPECT_EQ(2, format.nChannels);
    EXPECT_EQ(44100u, format.nSamplesPerSec);
    EXPECT_EQ(176400u, format.nAvgBytesPerSec);
    EXPECT_EQ(4, format.nBlockAlign);
    EXPECT_EQ(16, format.wBitsPerSample);
    EXPECT_EQ(0, format.cbSize);
}

// Well-formed headers whose fields are absurd or disagree are refused, and
// take no slot; every consistent common format is still accepted and plays.
TEST(SoundPlayerWave, HostileFormatFieldsAreRefused)
{
    for (const NamedWave& item : HostileWaves())
    {
        WAVEFORMATEX format = {};
        DWORD nDataSize = 0;
        EXPECT_FALSE(CSoundPlayer::ReadWaveHeader(ToBuffer(item.m_bytes), format, nDataSize)) << item.m_pszName;
    }
    for (const auto& good : kGoodFormats)
    {
        WAVEFORMATEX format = {};
        DWORD nDataSize = 0;
        // 48 bytes are a whole number of frames in every format of the table, from 48 frames of
        // mono 8-bit to 3 frames of eight 16-bit channels, so the length gives no reason to
        // refuse.
        EXPECT_TRUE(
            CSoundPlayer::ReadWaveHeader(MakeWave(good.m_nChannels, good.m_nRate, good.m_nBits, 48), format, nDataSize))
            << good.m_nChannels << " x " << good.m_nBits << " at " << good.m_nRate;
    }
}

TEST_F(SoundPlayerTest, HostileHeadersTakeNoSlotAndGoodOnesPlay)
{
    for (const NamedWave& item : HostileWaves())
    {
        EXPECT_FALSE(m_player.Play(ToBuffer(item.m_bytes))) << item.m_pszName;
    }
    // A slot taken by a refused file would have no sound to end it and would be lost to later
    // ones.
    EXPECT_TRUE(m_player.IsIdle());
    for (const auto& good : kGoodFormats)
    {
        // 480 frames in each format: 1920 bytes for 16-bit stereo, 7680 for eight 16-bit channels.
        const DWORD nBytes = 480u * good.m_nChannels * good.m_nBits / 8;
        ASSERT_TRUE(m_player.Play(MakeWave(good.m_nChannels, good.m_nRate, good.m_nBits, nBytes)));
        // The sounds run one at a time, so the fake's last record is complete and belongs to this
        // format.
        ASSERT_TRUE(WaitIdle());
        const FakeWaveOut::Device device = m_fake.Devices().back();
        EXPECT_EQ(good.m_nRate, device.m_format.nSamplesPerSec);
        EXPECT_EQ(good.m_nChannels, device.m_format.nChannels);
        EXPECT_EQ(PatternBytes(nBytes), std::string(device.m_written.begin(), device.m_written.end()));
    }
    // One device for each good format, which also shows that the refused headers opened none.
    EXPECT_EQ(sizeof(kGoodFormats) / sizeof(kGoodFormats[0]), m_fake.Devices().size());
}

// The generated default sounds: named as the default table names them,
// accepted by the player, in both formats, short where the interface plays
// them often, and an alarm long enough to stream past the first 15 blocks.
TEST(SoundPlayerWave, GeneratedSoundsAreAccepted)
{
    const CString folder = GetDefaultResourceFolder(ResourceFolderSounds);
    int nMono8 = 0;
    int nStereo16 = 0;
    for (const CSoundEntry* pEntry = GetDefaultSoundEntries(); !pEntry->m_strSoundId.IsEmpty(); ++pEntry)
    {
        CByteBuffer wave;
        const CString path = folder + pEntry->m_strFilePath;
        ASSERT_TRUE(ReadFileToBuffer(path, wave)) << CStringA(path).GetString();
        WAVEFORMATEX format = {};
        DWORD nDataSize = 0;
        ASSERT_TRUE(CSoundPlayer::ReadWaveHeader(wave, format, nDataSize)) << CStringA(path).GetString();
        // The file must be the 44-byte header and its data, with nothing after them.
        EXPECT_EQ(wave.GetSize(), 44u + nDataSize);
        // Each comparison adds 0 or 1. The two formats exclude each other, so a total of 14 below
        // means that every sound has one of them.
        nMono8 += format.nChannels == 1 && format.wBitsPerSample == 8 && format.nSamplesPerSec == 22050;
        nStereo16 += format.nChannels == 2 && format.wBitsPerSample == 16 && format.nSamplesPerSec == 44100;
        // Bytes divided by bytes per second. For mono 8-bit at 22050 Hz, the limit of 150 ms
        // allows at most 3307 bytes.
        const double ms = 1000.0 * nDataSize / format.nAvgBytesPerSec;
        if (pEntry->m_strSoundId == L"Hoover" || pEntry->m_strSoundId == L"Select" ||
            pEntry->m_strSoundId == L"Keyboard")
        {
            EXPECT_LT(ms, 150.0) << CStringA(pEntry->m_strSoundId).GetString();
        }
        if (pEntry->m_strSoundId == L"Alarm")
        {
            EXPECT_GT(nDataSize, 15u * CSoundPlayer::kBlockBytes);
        }
    }
    EXPECT_EQ(14, nMono8 + nStereo16);
    EXPECT_GT(nMono8, 0);
    EXPECT_GT(nStereo16, 0);
}

// Files that another program wrote (sox, beside the test when installed).
TEST(SoundPlayerWave, FilesWrittenBySox)
{
    const struct
    {
        LPCWSTR m_pszName;
        bool m_bAccepted;
    } files[] = {
        {L"s16-stereo.wav", true},  {L"u8-mono.wav", true},    {L"s24-mono.wav", false}, // extensible format
        {L"f32-mono.wav", false},   {L"s16-6ch.wav", false},   {L"ulaw-mono.wav", false},
    };
    const CString folder = GetAppFolder() + L"sox\\";
    // Only the first file decides whether the test is skipped. Once it is there, a missing other
    // file is a failure.
    if (!FileExists(folder + files[0].m_pszName))
    {
        GTEST_SKIP() << "no sox files beside the test (sox is not installed)";
    }
    for (const auto& file : files)
    {
        CByteBuffer wave;
        ASSERT_TRUE(ReadFileToBuffer(folder + file.m_pszName, wave)) << CStringA(file.m_pszName).GetString();
        WAVEFORMATEX format = {};
        DWORD nDataSize = 0;
        EXPECT_EQ(file.m_bAccepted, CSoundPlayer::ReadWaveHeader(wave, format, nDataSize))
            << CStringA(file.m_pszName).GetString();
    }
}

TEST_F(SoundPlayerTest, RefusedFilesTakeNoSlot)
{
    for (const HeaderCase& item : HeaderCases())
    {
        if (!item.m_bAccepted)
        {
            EXPECT_FALSE(m_player.Play(ToBuffer(item.m_bytes))) << item.m_pszName;
        }
    }
    // An empty buffer is refused like a bad header, without taking a slot.
    EXPECT_FALSE(m_player.Play(CByteBuffer()));
    EXPECT_TRUE(m_player.IsIdle());
    // Slots run from 0 to 9, so these are the numbers just outside either end.
    EXPECT_EQ(-1, m_player.StartSlot(10));
    EXPECT_EQ(-1, m_player.StartSlot(-1));
}

TEST_F(SoundPlayerTest, TenPlayAtOnceAndTheEleventhIsRefused)
{
    // Without the hold an early sound could end while the loop still runs, and its slot would let
    // the eleventh in.
    m_fake.Hold(true);
    for (int i = 0; i < CSoundPlayer::kSlotCount; ++i)
    {
        EXPECT_TRUE(m_player.Play(MakeWave(1, 22050, 8, 4000))) << i;
    }
    EXPECT_FALSE(m_player.Play(MakeWave(1, 22050, 8, 4000)));
    EXPECT_EQ(-1, m_player.FindFreeSlot());
    // Play returns before the worker has opened the device, so the state is read only after this
    // wait. 4000 bytes fit into one block, hence ten blocks for ten sounds.
    ASSERT_TRUE(WaitUntil([this] { return m_fake.OpenCount() == 10 && m_fake.OutstandingBlocks() == 10; }));
    for (int i = 0; i < CSoundPlayer::kSlotCount; ++i)
    {
        EXPECT_EQ(CSoundPlayer::SlotPlaying, m_player.GetSlotState(i));
    }
    m_fake.Hold(false);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(0u, m_fake.OpenCount());
    // All ten had a device of their own at the same time; they were not played in turn.
    EXPECT_EQ(10u, m_fake.MaxOpenAtOnce());
    for (const FakeWaveOut::Device& device : m_fake.Devices())
    {
        EXPECT_EQ(PatternBytes(4000), std::string(device.m_written.begin(), device.m_written.end()));
        EXPECT_TRUE(device.m_bClosed);
    }
    // The slots are free again for later sounds.
    EXPECT_TRUE(m_player.Play(MakeWave(1, 22050, 8, 1)));
    ASSERT_TRUE(WaitIdle());
    // The ten earlier records stay in the fake after closing, so the later sound makes eleven.
    EXPECT_EQ(11u, m_fake.Devices().size());
}

// A sound longer than 15 blocks: the first 15 fill the device, then one more
// goes out whenever one comes back; every byte arrives, in whole frames.
TEST_F(SoundPlayerTest, LongSoundStreamsCompletelyInBoundedBlocks)
{
    // Twenty full blocks and a rest of 1000 bytes, itself a whole number of 4-byte frames, so 21
    // writes are expected below.
    const DWORD nBytes = 20 * CSoundPlayer::kBlockBytes + 1000;
    m_fake.Hold(true);
    ASSERT_TRUE(m_player.Play(MakeWave(2, 44100, 16, nBytes)));
    ASSERT_TRUE(WaitUntil([this] { return m_fake.OutstandingBlocks() == 15; }));
    ::Sleep(50); // the worker keeps passing; nothing more may go out
    EXPECT_EQ(15u, m_fake.OutstandingBlocks());
    m_fake.SetReturnInterval(5);
    m_fake.Hold(false);
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(1u, m_fake.Devices().size());
    const FakeWaveOut::Device device = m_fake.Devices()[0];
    EXPECT_EQ(PatternBytes(nBytes), std::string(device.m_written.begin(), device.m_written.end()));
    // The limit also holds while blocks come back: a new one goes out only in place of a returned
    // one.
    EXPECT_EQ(15u, device.m_nMaxOutstanding);
    EXPECT_EQ(CSoundPlayer::kBlockBytes, device.m_nMaxBlock);
    EXPECT_EQ(21u, device.m_nWrites);
    EXPECT_EQ(44100u, device.m_format.nSamplesPerSec);
    EXPECT_EQ(4, device.m_format.nBlockAlign);
    EXPECT_TRUE(device.m_bClosed);
}

TEST_F(SoundPlayerTest, BlocksHoldWholeFrames)
{
    // Three 16-bit channels: 6-byte frames, so full blocks are 16,380 bytes.
    ASSERT_TRUE(m_player.Play(MakeWave(3, 8000, 16, 39996)));
    ASSERT_TRUE(WaitIdle());
    const FakeWaveOut::Device device = m_fake.Devices()[0];
    // The block size is rounded down to whole frames: 2730 frames of 6 bytes.
    EXPECT_EQ(16380u, device.m_nMaxBlock);
    EXPECT_FALSE(device.m_bUnalignedBlock);
    // 39996 bytes are two blocks of 16380 and a last one of 7236, which is 1206 whole frames.
    EXPECT_EQ(3u, device.m_nWrites);
    EXPECT_EQ(PatternBytes(39996), std::string(device.m_written.begin(), device.m_written.end()));
}

TEST_F(SoundPlayerTest, FormatComesFromTheFile)
{
    ASSERT_TRUE(m_player.Play(MakeWave(1, 22050, 8, 1)));
    ASSERT_TRUE(m_player.Play(ToBuffer(MakeWaveBytes(2, 44100, 16, 0) + "x"))); // data size 0
    ASSERT_TRUE(WaitIdle());
    std::vector<FakeWaveOut::Device> devices = m_fake.Devices();
    // The checks below take the devices in the order in which the sounds were played.
    ASSERT_EQ(2u, devices.size());
    EXPECT_EQ(1, devices[0].m_format.nChannels);
    EXPECT_EQ(8, devices[0].m_format.wBitsPerSample);
    EXPECT_EQ(1u, devices[0].m_written.size()); // one byte plays
    EXPECT_EQ(2, devices[1].m_format.nChannels);
    EXPECT_EQ(0u, devices[1].m_nWrites); // no data: opened and closed at once
    EXPECT_TRUE(devices[1].m_bClosed);
}

// Without a device every queued sound is given up at once, not retried for
// ever in front of the later ones; once a device exists sounds play again.
TEST_F(SoundPlayerTest, NoDeviceFreesEachSlot)
{
    m_fake.SetDeviceCount(0);
    // Thirty sounds go through ten slots. Waiting after every fifth keeps at most five in use, so
    // Play has a free slot each time unless one was lost on the way.
    for (int i = 0; i < 3 * CSoundPlayer::kSlotCount; ++i)
    {
        ASSERT_TRUE(m_player.Play(MakeWave(1, 22050, 8, 100))) << i;
        if (i % 5 == 4)
        {
            ASSERT_TRUE(WaitIdle()) << i;
        }
    }
    ASSERT_TRUE(WaitIdle());
    // With no device the sound is dropped before anything is opened, so the fake has no record of
    // it.
    EXPECT_TRUE(m_fake.Devices().empty());
    m_fake.SetDeviceCount(1);
    ASSERT_TRUE(m_player.Play(MakeWave(1, 22050, 8, 100)));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(1u, m_fake.Devices().size());
}

TEST_F(SoundPlayerTest, RefusedFormatDoesNotHoldBackLaterSounds)
{
    m_fake.RefuseBitsPerSample(8);
    // Keeps the second sound playing while the slot states are read.
    m_fake.Hold(true);
    ASSERT_TRUE(m_player.Play(MakeWave(1, 22050, 8, 100)));  // slot 0, refused by the device
    ASSERT_TRUE(m_player.Play(MakeWave(2, 44100, 16, 100))); // slot 1
    // A block of the 16-bit sound is out, so the worker has got past the refused one, whose slot
    // must be free by now.
    ASSERT_TRUE(WaitUntil([this] { return m_fake.OutstandingBlocks() == 1; }));
    EXPECT_EQ(CSoundPlayer::SlotFree, m_player.GetSlotState(0));
    EXPECT_EQ(CSoundPlayer::SlotPlaying, m_player.GetSlotState(1));
    m_fake.Hold(false);
    ASSERT_TRUE(WaitIdle());
    // A refused open leaves no record, so the only device is that of the second sound.
    ASSERT_EQ(1u, m_fake.Devices().size());
    EXPECT_EQ(16, m_fake.Devices()[0].m_format.wBitsPerSample);
}

// A write the device refuses ends the sound; the block never reached the
// device, so the channel still drains and closes, and plays again later.
TEST_F(SoundPlayerTest, FailedWriteEndsTheSound)
{
    // Writes are counted from 0: blocks 0 and 1 go out and the third write fails. The record then
    // holds two writes and the first two blocks of the pattern.
    m_fake.FailWrite(2);
    ASSERT_TRUE(m_player.Play(MakeWave(2, 44100, 16, 10 * CSoundPlayer::kBlockBytes)));
    ASSERT_TRUE(WaitIdle());
    FakeWaveOut::Device first = m_fake.Devices()[0];
    EXPECT_EQ(2u, first.m_nWrites);
    EXPECT_EQ(PatternBytes(2 * CSoundPlayer::kBlockBytes), std::string(first.m_written.begin(), first.m_written.end()));
    EXPECT_TRUE(first.m_bClosed);

    // A block header still marked as in use after the failed write would stop this sound at 14
    // blocks instead of 15.
    m_fake.Hold(true);
    ASSERT_TRUE(m_player.Play(MakeWave(2, 44100, 16, 20 * CSoundPlayer::kBlockBytes)));
    EXPECT_TRUE(WaitUntil([this] { return m_fake.OutstandingBlocks() == 15; })); // all 15 headers free again
    m_fake.Hold(false);
    ASSERT_TRUE(WaitIdle());
}

// A close the device refuses is tried again on a later pass.
TEST_F(SoundPlayerTest, FailedCloseIsTriedAgain)
{
    m_fake.FailClose(0);
    ASSERT_TRUE(m_player.Play(MakeWave(1, 22050, 8, 100)));
    // The slot comes free only when a close has succeeded, so reaching idle already shows that the
    // worker tried again.
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(1u, m_fake.Devices().size());
    EXPECT_TRUE(m_fake.Devices()[0].m_bClosed);
    // The repeated close must not send the data a second time.
    EXPECT_EQ(1u, m_fake.Devices()[0].m_nWrites);
}

// Destroying the player while sounds play (the device keeps every block)
// stops the worker, which resets and closes every device.
TEST(SoundPlayerExit, StopsTheWorkerAndClosesEveryChannel)
{
    // Declared outside the inner block so that its records can be read after the player is gone.
    FakeWaveOut fake;
    fake.Hold(true);
    {
        CSoundPlayer player(&fake);
        for (int i = 0; i < 4; ++i)
        {
            // Thirty blocks are twice what a device gets at once, so each sound still has data
            // left when the player is destroyed.
            ASSERT_TRUE(player.Play(MakeWave(2, 44100, 16, 30 * CSoundPlayer::kBlockBytes)));
        }
        ASSERT_TRUE(WaitUntil([&fake] { return fake.OutstandingBlocks() == 4 * 15; }));
    }
    // There is no wait here: by the time the destructor returns, the worker must have closed every
    // device.
    EXPECT_EQ(0u, fake.OpenCount());
    std::vector<FakeWaveOut::Device> devices = fake.Devices();
    ASSERT_EQ(4u, devices.size());
    for (const FakeWaveOut::Device& device : devices)
    {
        // waveOut refuses to close a device that still holds blocks. The reset hands them back
        // first, so it has to come before the close.
        EXPECT_TRUE(device.m_bReset);
        EXPECT_TRUE(device.m_bClosed);
    }
}

TEST(SoundPlayerExit, NeverStartedPlayerEndsAtOnce)
{
    FakeWaveOut fake;
    {
        CSoundPlayer player(&fake);
        // Loading fills slot 0 but starts nothing. The destructor must not wait for this slot,
        // since no sound will ever end in it.
        EXPECT_EQ(0, player.LoadWave(MakeWave(1, 22050, 8, 10))); // loaded, never started
    }
    EXPECT_TRUE(fake.Devices().empty());
}
