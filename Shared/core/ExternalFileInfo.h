#pragma once

#include "Shared/core/ByteBuffer.h"
#include "Shared/framework/CString.h"

#include <windows.h>

// One attachment that was written to a temporary file and opened in another
// program. Within the process it travels as a flat record (WM_COPYDATA
// 3447): a fixed header, then the five texts as UTF-16 without terminators;
// the receiver accepts it only when every length adds up to cbData.
class CExternalFileInfo
{
public:
    static const ULONG_PTR kCopyDataId = 3447;

    CString m_strFilePath;      // full path of the temporary file
    CString m_strFileName;      // the attachment's own file name
    double m_dtModified = 0.0;  // last-write time as an OLE date (local time)
    LONG m_nTimeStatus = 0;     // 0 valid; anything else: not yet known
    CString m_strDataFilePath;  // the data file holding the note
    CString m_strNoteId;        // the note's id as 32 hexadecimal digits
    LONG m_nParagraph = 0;      // 0-based paragraph of the attachment
    LONG m_nPosition = 0;       // 0-based character index in that paragraph
    CString m_strDigest;        // MD5 hex of the content as written out
    ULONGLONG m_nContentSize = 0;

    // The flat record; false only when memory runs out.
    bool Encode(CByteBuffer& record) const;
    // Reads a flat record of exactly nSize bytes; false (info untouched) for
    // a null block, a wrong length or an impossible text length.
    static bool Decode(const void* pData, size_t nSize, CExternalFileInfo& info);
};
