/*
 * Draws a repeatable workload from one seeded generator: sizes, orders and later size changes all
 * come from the same stream, so adding, dropping or moving a draw changes everything after it.
 * Record bytes are not stored per slot but are slices of one random pool, chosen by slot and
 * version.
 */
#include "bench/storage/BenchWorkload.h"

#include <algorithm>
#include <numeric>

namespace
{
const size_t kPoolSize = 1 << 16;
// The pool is longer by this much, so a slice starting at any offset below kPoolSize stays inside
// it.
const UINT32 kLargestSize = 2 * CBenchWorkload::kMaxSize;
} // namespace

CBenchWorkload::CBenchWorkload(size_t nRecords) : m_random(kSeed), m_pool(kPoolSize + kLargestSize)
{
    std::uniform_int_distribution<int> byte(0, 255);
    for (BYTE& b : m_pool)
    {
        b = static_cast<BYTE>(byte(m_random));
    }
    m_sizes.resize(nRecords);
    m_versions.assign(nRecords, 0);
    for (UINT32& nSize : m_sizes)
    {
        nSize = DrawSize();
    }
    m_readOrder = Shuffled(nRecords);
    m_rewrites = Shuffled(nRecords / 10);
    m_replacements = Shuffled(nRecords * 3 / 10);
}

const BYTE* CBenchWorkload::GetData(size_t nSlot) const
{
    // Slot 10 at version 1 gives 79190 + 104729 = 183919, which wraps to offset 52847.
    const size_t nOffset = (nSlot * 7919 + static_cast<size_t>(m_versions[nSlot]) * 104729) % kPoolSize;
    return m_pool.data() + nOffset;
}

void CBenchWorkload::SetNextVersion(size_t nSlot, UINT32 nSize)
{
    ++m_versions[nSlot];
    m_sizes[nSlot] = std::min(nSize, kLargestSize);
}

UINT32 CBenchWorkload::DrawLargerSize(size_t nSlot)
{
    const UINT32 nSize = m_sizes[nSlot];
    std::uniform_int_distribution<UINT32> growth(1, nSize);
    return std::min(nSize + growth(m_random), kLargestSize);
}

UINT32 CBenchWorkload::DrawSize()
{
    std::uniform_int_distribution<UINT32> size(kMinSize, kMaxSize);
    return size(m_random);
}

std::vector<size_t> CBenchWorkload::Shuffled(size_t nTake)
{
    std::vector<size_t> slots(m_sizes.size());
    std::iota(slots.begin(), slots.end(), 0);
    std::shuffle(slots.begin(), slots.end(), m_random);
    slots.resize(std::min(nTake, slots.size()));
    return slots;
}
