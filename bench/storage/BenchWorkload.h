#pragma once

#include <windows.h>

#include <random>
#include <vector>

// The benchmark's workload, drawn from a fixed seed: record sizes, the order
// of the reads, the records rewritten larger and those deleted and re-added.
// The bytes of a record follow from its slot and version, so what was written
// can be checked when read back.
class CBenchWorkload
{
public:
    static const UINT32 kSeed = 20061;
    static const UINT32 kMinSize = 100;
    static const UINT32 kMaxSize = 4096;

    explicit CBenchWorkload(size_t nRecords);

    size_t GetCount() const { return m_sizes.size(); }
    const std::vector<size_t>& GetReadOrder() const { return m_readOrder; }
    const std::vector<size_t>& GetRewrites() const { return m_rewrites; }
    const std::vector<size_t>& GetReplacements() const { return m_replacements; }

    UINT32 GetSize(size_t nSlot) const { return m_sizes[nSlot]; }
    const BYTE* GetData(size_t nSlot) const;
    // Moves the slot to its next version with a new size.
    void SetNextVersion(size_t nSlot, UINT32 nSize);
    // A size larger than the slot's current one.
    UINT32 DrawLargerSize(size_t nSlot);
    UINT32 DrawSize();

private:
    std::vector<size_t> Shuffled(size_t nTake);

    std::mt19937 m_random;
    std::vector<BYTE> m_pool;
    std::vector<UINT32> m_sizes;
    std::vector<UINT32> m_versions;
    std::vector<size_t> m_readOrder;
    std::vector<size_t> m_rewrites;
    std::vector<size_t> m_replacements;
};
