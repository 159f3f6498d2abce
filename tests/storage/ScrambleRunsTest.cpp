// The run-wise scrambling gives the same bytes as the store's, over key
// lengths around the period, odd and even offsets (also past 4 GB) and
// lengths from none to several key lengths.
#include "Shared/storage/DataFileFormat.h"
#include "Shared/storage/ScrambleRuns.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ScrambleRunsTest, SameBytesAsTheStoresScrambling)
{
    for (const UINT32 nKeyLength : {1u, 2u, 3u, 6u, 7u, 8u, 13u, 256u, 1848u})
    {
        std::vector<BYTE> key(nKeyLength);
        for (UINT32 i = 0; i < nKeyLength; ++i)
        {
            key[i] = static_cast<BYTE>(i * 131 + 17 + (i >> 3));
        }
        for (const ULONGLONG nOffset : {0ull, 1ull, 40ull, 12345ull, 0x1000000FFull, 0xFFFFFFFFull})
        {
            for (UINT32 nCount : {0u, 1u, 3u, 4u, 7u, 10u, 11u, 255u, 256u, 257u, 1848u, 1849u, 5003u, 6000u})
            {
                SCOPED_TRACE(testing::Message() << nKeyLength << " " << nOffset << " " << nCount);
                std::vector<BYTE> expected(nCount), actual(nCount);
                for (UINT32 i = 0; i < nCount; ++i)
                {
                    expected[i] = actual[i] = static_cast<BYTE>(i * 7 + 1);
                }
                ScrambleBuffer(expected.data(), nCount, nOffset, key.data(), nKeyLength);
                ScrambleBufferRuns(actual.data(), nCount, nOffset, key.data(), nKeyLength);
                ASSERT_EQ(expected, actual);
            }
        }
    }
}
