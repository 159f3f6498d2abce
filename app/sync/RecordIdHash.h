#pragma once

#include "Shared/core/RecordId.h"

#include <cstddef>

// Hash of record ids for unordered containers: ids are GUIDs or counters,
// so mixing the four words is enough.
struct RecordIdHash
{
    size_t operator()(const CRecordId& id) const
    {
        unsigned long long h = (static_cast<unsigned long long>(id.GetWord(0)) << 32 | id.GetWord(1)) *
                               0x9E3779B97F4A7C15ull;
        h ^= (static_cast<unsigned long long>(id.GetWord(2)) << 32 | id.GetWord(3)) + (h >> 29);
        return static_cast<size_t>(h * 0xBF58476D1CE4E5B9ull);
    }
};
