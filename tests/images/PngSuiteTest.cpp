/*
 * Decodes the PngSuite images through CDibImage and compares them with reference hashes, then
 * checks that the damaged ones are refused. The fixture finds the image folder before each test
 * and skips the test if it is absent. For a valid image the path runs from file to DIB, from DIB
 * to a plain run of RGBA bytes and from there to an MD5, so DIBs of different bit depths can be
 * held against one kind of reference. The corrupt set must load as false, leave the image empty
 * and put no general exception in the log.
 */
#include "Shared/core/Md5.h"
#include "Shared/images/DibImage.h"
#include "tests/core/TestLogHost.h"
#include "tests/images/ImageTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// One valid image with what it must decode to. The size is stored beside the hash because the hash
// covers pixel bytes alone: an 8x32 and a 32x8 image both give 256 pixels, and the hash input says
// nothing about where a row ends.
struct SuiteImage
{
    // Appended directly to m_strFolder, so it holds a bare file name without a leading separator.
    const wchar_t* pszName;
    int nWidth;
    int nHeight;
    // MD5 of the red, green, blue and alpha bytes of every pixel, top row
    // first, as ImageMagick reports them at 16 bits with the high bytes kept
    // and its colour space set to sRGB, so that it converts nothing (no
    // gamma applied; palette indices looked up; opaque alpha 255).
    const char* pszRgbaMd5;
};

// Equal hashes are intended: they mark files that store the same pixels in different ways.
// basi0g01 and basn0g01 differ in interlacing, the four oi files of one format in how the image
// data is split into chunks, and z00 to z09 in compression. cs8n2c08 and cs8n3p08 show that RGB
// and palette storage must agree, and cs3n2c16 gives that same hash from 16-bit samples. The bg
// files share the hashes of the basn files, so a background colour must not be blended in. A
// change that breaks one member of such a group therefore points to the feature that sets it
// apart.
const SuiteImage kValidImages[] = {
    {L"basi0g01.png", 32, 32, "4336909be7bff35103266c9b215ab516"},
    {L"basi0g02.png", 32, 32, "b16bee35e71dce6c08c2447a62ccedea"},
    {L"basi0g04.png", 32, 32, "0b40ec7e4231183b51e1c23f818a955f"},
    {L"basi0g08.png", 32, 32, "f6470f9f6296c5109e2bd730fe203773"},
    {L"basi0g16.png", 32, 32, "a14e204bbf905586d3763f3cc5dcb2f3"},
    {L"basi2c08.png", 32, 32, "512c3874e30061e623739e2f9adc4eba"},
    {L"basi2c16.png", 32, 32, "a3774d09367dd147a3539d2d2f6ca133"},
    {L"basi3p01.png", 32, 32, "1ba59f527ff2cfdc68bb0c3487862e91"},
    {L"basi3p02.png", 32, 32, "0528e9ac365252a8c0e2d9ced8a2cc6b"},
    {L"basi3p04.png", 32, 32, "a339593b0d82103e30ed7b00afd68816"},
    {L"basi3p08.png", 32, 32, "d36bdbefc126ef50bd57d51eb38f2ac4"},
    {L"basi4a08.png", 32, 32, "e2212ec5fa026a41826136e983bf92b2"},
    {L"basi4a16.png", 32, 32, "f1423ebc08979252299ca238656ab0ba"},
    {L"basi6a08.png", 32, 32, "e80a60aecf13ebd863b61167ba95960b"},
    {L"basi6a16.png", 32, 32, "4d9d6473bb7403d7f85e3e7537c34e9d"},
    {L"basn0g01.png", 32, 32, "4336909be7bff35103266c9b215ab516"},
    {L"basn0g02.png", 32, 32, "b16bee35e71dce6c08c2447a62ccedea"},
    {L"basn0g04.png", 32, 32, "0b40ec7e4231183b51e1c23f818a955f"},
    {L"basn0g08.png", 32, 32, "f6470f9f6296c5109e2bd730fe203773"},
    {L"basn0g16.png", 32, 32, "a14e204bbf905586d3763f3cc5dcb2f3"},
    {L"basn2c08.png", 32, 32, "512c3874e30061e623739e2f9adc4eba"},
    {L"basn2c16.png", 32, 32, "a3774d09367dd147a3539d2d2f6ca133"},
    {L"basn3p01.png", 32, 32, "1ba59f527ff2cfdc68bb0c3487862e91"},
    {L"basn3p02.png", 32, 32, "0528e9ac365252a8c0e2d9ced8a2cc6b"},
    {L"basn3p04.png", 32, 32, "a339593b0d82103e30ed7b00afd68816"},
    {L"basn3p08.png", 32, 32, "d36bdbefc126ef50bd57d51eb38f2ac4"},
    {L"basn4a08.png", 32, 32, "e2212ec5fa026a41826136e983bf92b2"},
    {L"basn4a16.png", 32, 32, "f1423ebc08979252299ca238656ab0ba"},
    {L"basn6a08.png", 32, 32, "e80a60aecf13ebd863b61167ba95960b"},
    {L"basn6a16.png", 32, 32, "4d9d6473bb7403d7f85e3e7537c34e9d"},
    {L"bgai4a08.png", 32, 32, "e2212ec5fa026a41826136e983bf92b2"},
    {L"bgai4a16.png", 32, 32, "f1423ebc08979252299ca238656ab0ba"},
    {L"bgan6a08.png", 32, 32, "e80a60aecf13ebd863b61167ba95960b"},
    {L"bgan6a16.png", 32, 32, "4d9d6473bb7403d7f85e3e7537c34e9d"},
    {L"bgbn4a08.png", 32, 32, "e2212ec5fa026a41826136e983bf92b2"},
    {L"bggn4a16.png", 32, 32, "f1423ebc08979252299ca238656ab0ba"},
    {L"bgwn6a08.png", 32, 32, "e80a60aecf13ebd863b61167ba95960b"},
    {L"bgyn6a16.png", 32, 32, "4d9d6473bb7403d7f85e3e7537c34e9d"},
    {L"ccwn2c08.png", 32, 32, "5189ed8d023b977fa90833e90e4a830a"},
    {L"ccwn3p08.png", 32, 32, "1a63f18f17006d850d1c041e49a7721f"},
    {L"cdfn2c08.png", 8, 32, "dbfdad37268883ddeeecc745da77130c"},
    {L"cdhn2c08.png", 32, 8, "650268c7196860898cbe701005cf2407"},
    {L"cdsn2c08.png", 8, 8, "9e580d6237f77bfa8e49cfef19236bcb"},
    {L"cdun2c08.png", 32, 32, "fbe519db5608cf411e933ccbd1f92f87"},
    {L"ch1n3p04.png", 32, 32, "a339593b0d82103e30ed7b00afd68816"},
    {L"ch2n3p08.png", 32, 32, "d36bdbefc126ef50bd57d51eb38f2ac4"},
    {L"cm0n0g04.png", 32, 32, "cf2f1ab4f34d0c70f15f636ef584d53a"},
    {L"cm7n0g04.png", 32, 32, "cf2f1ab4f34d0c70f15f636ef584d53a"},
    {L"cm9n0g04.png", 32, 32, "cf2f1ab4f34d0c70f15f636ef584d53a"},
    {L"cs3n2c16.png", 32, 32, "023541189afc3aa4ae617158b59fe635"},
    {L"cs3n3p08.png", 32, 32, "6b15613bf70a37c37de24edfb8f6d1df"},
    {L"cs5n2c08.png", 32, 32, "3211fb3ede03caf163fe33b4cf6d78f6"},
    {L"cs5n3p08.png", 32, 32, "3211fb3ede03caf163fe33b4cf6d78f6"},
    {L"cs8n2c08.png", 32, 32, "023541189afc3aa4ae617158b59fe635"},
    {L"cs8n3p08.png", 32, 32, "023541189afc3aa4ae617158b59fe635"},
    {L"ct0n0g04.png", 32, 32, "cf2f1ab4f34d0c70f15f636ef584d53a"},
    {L"ct1n0g04.png", 32, 32, "cf2f1ab4f34d0c70f15f636ef584d53a"},
    {L"cten0g04.png", 32, 32, "ac076245d12023e111ec36acb36dcff1"},
    {L"ctfn0g04.png", 32, 32, "0428cabaa4c89cb12cd5cf0f269a0ff1"},
    {L"ctgn0g04.png", 32, 32, "32546f7ef2cce19fcbaa6b8849592c38"},
    {L"cthn0g04.png", 32, 32, "c570e7393458556ecef30b71824e0d6e"},
    {L"ctjn0g04.png", 32, 32, "81fd25285e6b46f3996cfd02b1f16071"},
    {L"ctzn0g04.png", 32, 32, "cf2f1ab4f34d0c70f15f636ef584d53a"},
    {L"exif2c08.png", 32, 32, "7acea6df2b0e2a7613981decc569b2fb"},
    {L"f00n0g08.png", 32, 32, "f34b8a71205dc26cd37d58fb19179172"},
    {L"f00n2c08.png", 32, 32, "d70ea8925988413a9fe9de1633a31033"},
    {L"f01n0g08.png", 32, 32, "38446c18ff7e0ca3951b7ad5fa5e81c0"},
    {L"f01n2c08.png", 32, 32, "a9081889af0c30f206d793919792a0b6"},
    {L"f02n0g08.png", 32, 32, "9af1c44cbb489e5385f422d047612dfc"},
    {L"f02n2c08.png", 32, 32, "14658e750fd12c4777c46a949bb3399c"},
    {L"f03n0g08.png", 32, 32, "bab714eea8df8ab97f4095442247c9e1"},
    {L"f03n2c08.png", 32, 32, "eef71a6ef947497fe0c45ea2ba65c5dd"},
    {L"f04n0g08.png", 32, 32, "2bb4337fabd31e8786cbb3aec25315b1"},
    {L"f04n2c08.png", 32, 32, "82a6745345706f5c5a662a94fdd0ea29"},
    {L"f99n0g04.png", 32, 32, "207c771481d8e0786644d1d3ccdc1253"},
    {L"g03n0g16.png", 32, 32, "33bca103ab06d5288fc5a40d52b46648"},
    {L"g03n2c08.png", 32, 32, "5ab30d7747a459c1051650a1351a4519"},
    {L"g03n3p04.png", 32, 32, "cab490ee86d478d165f2a516345d0ff0"},
    {L"g04n0g16.png", 32, 32, "e38a1551172886575b1d91af694ecfde"},
    {L"g04n2c08.png", 32, 32, "daa8561d65a6598e69d6ddb060d802b7"},
    {L"g04n3p04.png", 32, 32, "0f81d4307736954402890d7203244bd0"},
    {L"g05n0g16.png", 32, 32, "5f67c34aadb2f3a602fea6d4ad14fa6d"},
    {L"g05n2c08.png", 32, 32, "30cda048c618598b39f96c40141851fa"},
    {L"g05n3p04.png", 32, 32, "2be19a2ad1bdba9734899e453a27625b"},
    {L"g07n0g16.png", 32, 32, "cdd82be241cbfadbceffc98d967dfe30"},
    {L"g07n2c08.png", 32, 32, "0dcc8b7a828dd05df802b636673ed0ab"},
    {L"g07n3p04.png", 32, 32, "8f1a3f91ca328ca507273e80324087e9"},
    {L"g10n0g16.png", 32, 32, "75b64641f0a3c0899ae3b466fcb97c06"},
    {L"g10n2c08.png", 32, 32, "69926b0e52c1371c81ca49d7cd0cf2b1"},
    {L"g10n3p04.png", 32, 32, "832e5401524ab7238a6eccd5d852b8ef"},
    {L"g25n0g16.png", 32, 32, "698f892bb4453fdd325ae414dc82b34f"},
    {L"g25n2c08.png", 32, 32, "a64f63bacd6a0edec500179d538ede01"},
    {L"g25n3p04.png", 32, 32, "c2b4d9eb0587bc254212b05beb972578"},
    {L"oi1n0g16.png", 32, 32, "a14e204bbf905586d3763f3cc5dcb2f3"},
    {L"oi1n2c16.png", 32, 32, "a3774d09367dd147a3539d2d2f6ca133"},
    {L"oi2n0g16.png", 32, 32, "a14e204bbf905586d3763f3cc5dcb2f3"},
    {L"oi2n2c16.png", 32, 32, "a3774d09367dd147a3539d2d2f6ca133"},
    {L"oi4n0g16.png", 32, 32, "a14e204bbf905586d3763f3cc5dcb2f3"},
    {L"oi4n2c16.png", 32, 32, "a3774d09367dd147a3539d2d2f6ca133"},
    {L"oi9n0g16.png", 32, 32, "a14e204bbf905586d3763f3cc5dcb2f3"},
    {L"oi9n2c16.png", 32, 32, "a3774d09367dd147a3539d2d2f6ca133"},
    {L"pp0n2c16.png", 32, 32, "a3774d09367dd147a3539d2d2f6ca133"},
    {L"pp0n6a08.png", 32, 32, "de9a6b2025046b20b3a408990a2b7e71"},
    {L"ps1n0g08.png", 32, 32, "f6470f9f6296c5109e2bd730fe203773"},
    {L"ps1n2c16.png", 32, 32, "a3774d09367dd147a3539d2d2f6ca133"},
    {L"ps2n0g08.png", 32, 32, "f6470f9f6296c5109e2bd730fe203773"},
    {L"ps2n2c16.png", 32, 32, "a3774d09367dd147a3539d2d2f6ca133"},
    {L"s01i3p01.png", 1, 1, "c987217b78dd44056a9da58cf06b8c7a"},
    {L"s01n3p01.png", 1, 1, "c987217b78dd44056a9da58cf06b8c7a"},
    {L"s02i3p01.png", 2, 2, "e1b1f768e50f5269db92782b4ad62247"},
    {L"s02n3p01.png", 2, 2, "e1b1f768e50f5269db92782b4ad62247"},
    {L"s03i3p01.png", 3, 3, "b05c579eb095ddac5d3b30e0329c33f4"},
    {L"s03n3p01.png", 3, 3, "b05c579eb095ddac5d3b30e0329c33f4"},
    {L"s04i3p01.png", 4, 4, "c268bd54d984c22857d450e233766115"},
    {L"s04n3p01.png", 4, 4, "c268bd54d984c22857d450e233766115"},
    {L"s05i3p02.png", 5, 5, "fceb20e261cb29ebb6349bc6c2265beb"},
    {L"s05n3p02.png", 5, 5, "fceb20e261cb29ebb6349bc6c2265beb"},
    {L"s06i3p02.png", 6, 6, "b5c9900082b8119515e3b00634a379c5"},
    {L"s06n3p02.png", 6, 6, "b5c9900082b8119515e3b00634a379c5"},
    {L"s07i3p02.png", 7, 7, "cefe38d2a35e41b73b6270a398c283e8"},
    {L"s07n3p02.png", 7, 7, "cefe38d2a35e41b73b6270a398c283e8"},
    {L"s08i3p02.png", 8, 8, "3f0fc2c825d2fad899359508e7f645e1"},
    {L"s08n3p02.png", 8, 8, "3f0fc2c825d2fad899359508e7f645e1"},
    {L"s09i3p02.png", 9, 9, "5c55b2480d623eae3a3aaac444eb9542"},
    {L"s09n3p02.png", 9, 9, "5c55b2480d623eae3a3aaac444eb9542"},
    {L"s32i3p04.png", 32, 32, "bbe63d9433641df3fcd2c745fed89a93"},
    {L"s32n3p04.png", 32, 32, "bbe63d9433641df3fcd2c745fed89a93"},
    {L"s33i3p04.png", 33, 33, "20708bc9a6ffa8d8ca6e004e1e9aa3ae"},
    {L"s33n3p04.png", 33, 33, "20708bc9a6ffa8d8ca6e004e1e9aa3ae"},
    {L"s34i3p04.png", 34, 34, "0912e0f97224057b298f163739d1365f"},
    {L"s34n3p04.png", 34, 34, "0912e0f97224057b298f163739d1365f"},
    {L"s35i3p04.png", 35, 35, "b46d9ba87963f526624a6d485ff6465e"},
    {L"s35n3p04.png", 35, 35, "b46d9ba87963f526624a6d485ff6465e"},
    {L"s36i3p04.png", 36, 36, "65e57e33b4763a3b0c3f0fa92295406d"},
    {L"s36n3p04.png", 36, 36, "65e57e33b4763a3b0c3f0fa92295406d"},
    {L"s37i3p04.png", 37, 37, "f21eff5c07a755577fea69c01459c65f"},
    {L"s37n3p04.png", 37, 37, "f21eff5c07a755577fea69c01459c65f"},
    {L"s38i3p04.png", 38, 38, "f6237240a70b5844def0406dc8f63bbd"},
    {L"s38n3p04.png", 38, 38, "f6237240a70b5844def0406dc8f63bbd"},
    {L"s39i3p04.png", 39, 39, "ceb3b33633c181e13ecee80b153fb602"},
    {L"s39n3p04.png", 39, 39, "ceb3b33633c181e13ecee80b153fb602"},
    {L"s40i3p04.png", 40, 40, "140f0d2eb778dad4a1871c17767e2d48"},
    {L"s40n3p04.png", 40, 40, "140f0d2eb778dad4a1871c17767e2d48"},
    {L"tbbn0g04.png", 32, 32, "d9b53613bd731e66dcfd5be93186c100"},
    {L"tbbn2c16.png", 32, 32, "75954a76132c3971509841e973f029cd"},
    {L"tbbn3p08.png", 32, 32, "d1f6636d81c74f163bfff1405bf406cf"},
    {L"tbgn2c16.png", 32, 32, "75954a76132c3971509841e973f029cd"},
    {L"tbgn3p08.png", 32, 32, "d1f6636d81c74f163bfff1405bf406cf"},
    {L"tbrn2c08.png", 32, 32, "75954a76132c3971509841e973f029cd"},
    {L"tbwn0g16.png", 32, 32, "56ea136a6e299452015ac02a7837e365"},
    {L"tbwn3p08.png", 32, 32, "d1f6636d81c74f163bfff1405bf406cf"},
    {L"tbyn3p08.png", 32, 32, "d1f6636d81c74f163bfff1405bf406cf"},
    {L"tm3n3p02.png", 32, 32, "82e044043a1f2c91533b2fea5e271daa"},
    {L"tp0n0g08.png", 32, 32, "38deadbdfb7b0ff5a2b4cad35e866b39"},
    {L"tp0n2c08.png", 32, 32, "c37c05b6929096c1736f91dccbe93d15"},
    {L"tp0n3p08.png", 32, 32, "985ccf415de9754ff21296de6cf69a38"},
    {L"tp1n3p08.png", 32, 32, "d1f6636d81c74f163bfff1405bf406cf"},
    {L"z00n2c08.png", 32, 32, "6284c288d49534c897da4e50a9d05002"},
    {L"z03n2c08.png", 32, 32, "6284c288d49534c897da4e50a9d05002"},
    {L"z06n2c08.png", 32, 32, "6284c288d49534c897da4e50a9d05002"},
    {L"z09n2c08.png", 32, 32, "6284c288d49534c897da4e50a9d05002"},
};

// Files that must fail as a whole. Nothing is recorded about the reason, so the test cannot tell
// one kind of refusal from another, and a file added here needs no more than its name.
const wchar_t* const kCorruptImages[] = {
    L"xc1n0g08.png", L"xc9n2c08.png", L"xcrn0g04.png", L"xcsn0g01.png", L"xd0n2c08.png",
    L"xd3n2c08.png", L"xd9n2c08.png", L"xdtn0g01.png", L"xhdn0g08.png", L"xlfn0g04.png",
    L"xs1n0g01.png", L"xs2n0g01.png", L"xs4n0g01.png", L"xs7n0g01.png",
};

// Shared by both tests below. GoogleTest builds a new fixture object for each test, so the folder
// is looked up again every time and no state passes from one test to the other.
class PngSuite : public ::testing::Test
{
protected:
    // Runs before the test body. GTEST_SKIP returns from here and keeps the body from running, so
    // a machine without the images reports skipped tests instead of a failure for every file.
    void SetUp() override
    {
        // The pieces are joined as they stand: CorporaFolder has to end in a separator, and the
        // trailing one here lets the tests append a file name.
        m_strFolder = CorporaFolder() + L"pngsuite\\png\\";
        if (!FolderPresent(m_strFolder))
        {
            GTEST_SKIP() << "PngSuite not found beside the repository (shared\\corpora\\pngsuite)";
        }
    }

    // Ends in a backslash and is set before a test body runs; the bodies only read it.
    CString m_strFolder;
};
} // namespace

// Loading stops the test at the first file that fails, because the checks after it need an image
// to look at. Size and hash use EXPECT, so one run can list every image whose pixels are wrong.
// The file name is added to each message, since all entries pass through the same few lines.
TEST_F(PngSuite, ValidImagesDecodeToTheReferencePixels)
{
    for (const SuiteImage& entry : kValidImages)
    {
        // A new image for each entry, so a result cannot be left over from the file before.
        CDibImage image;
        // The name is narrowed for the message. The temporary CStringA lives until the end of the
        // full statement, which is long enough for the pointer from GetString.
        ASSERT_TRUE(image.LoadPngFile(m_strFolder + entry.pszName)) << CStringA(entry.pszName).GetString();
        EXPECT_EQ(entry.nWidth, image.GetWidth()) << CStringA(entry.pszName).GetString();
        EXPECT_EQ(entry.nHeight, image.GetHeight()) << CStringA(entry.pszName).GetString();
        // Brings palette, 24-bit and 32-bit DIBs to the same order, four bytes per pixel from the
        // top row down. A 32x32 image gives 4096 bytes and a 1x1 image gives 4. Without this step
        // bottom-up rows, row padding and palette indices would enter the hash.
        const Bytes rgba = ImageToRgba(image);
        // EXPECT_STREQ compares the text and respects case, so the hashes in the table have to
        // stay in lower case. The bit count in the message tells which DIB format the wrong pixels
        // came from.
        EXPECT_STREQ(entry.pszRgbaMd5, CStringA(Md5HexOfBytes(rgba.data(), rgba.size())).GetString())
            << CStringA(entry.pszName).GetString() << " (" << image.GetBitCount() << " bits)";
    }
}

// A refusal has to be complete: LoadPngFile returns false, and no partly decoded picture stays in
// the image. EXPECT lets the loop go on, so one run names every file that was wrongly accepted.
TEST_F(PngSuite, CorruptImagesAreRefused)
{
    // Created before the first load and kept until after the last, so the check at the end covers
    // what all the files in the loop wrote to the log.
    TestLogHost host;
    for (const wchar_t* pszName : kCorruptImages)
    {
        // Declared inside the loop so that the check for emptiness speaks for this file alone.
        CDibImage image;
        EXPECT_FALSE(image.LoadPngFile(m_strFolder + pszName)) << CStringA(pszName).GetString();
        // Checked apart from the return value, because a file can fail late, after its header and
        // some rows have been read, and those rows must not be left behind.
        EXPECT_TRUE(image.IsEmpty()) << CStringA(pszName).GetString();
    }
    // libpng's complaints are the converter's business, not the log's.
    EXPECT_FALSE(host.LogContains(L"general exception"));
}
