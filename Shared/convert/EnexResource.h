#pragma once

#include "Shared/core/ByteBuffer.h"
#include "Shared/framework/CString.h"

#include <vector>

// One resource of an Evernote note: its file name ("unnamed file" when it
// has none), the MD5 of its data as 32 lower-case hex digits, and the data.
// "en-media" elements of the note's content find it by hash.
struct EnexResource
{
    CString strFileName;
    CString strHash;
    CByteBuffer data;
};

using EnexResourceArray = std::vector<EnexResource>;
