#pragma once

#include "Shared/core/ByteBuffer.h"
#include "Shared/core/FileUtils.h"
#include "Shared/framework/CString.h"

#include <string>

// A file's bytes as a string; "(unreadable)" when it cannot be read, so a
// comparison with the expected text fails and shows why.
inline std::string ReadFileText(const CString& strPath)
{
    CByteBuffer bytes;
    if (!ReadFileToBuffer(strPath, bytes))
    {
        return "(unreadable)";
    }
    return std::string(reinterpret_cast<const char*>(bytes.GetData()), static_cast<size_t>(bytes.GetSize()));
}
