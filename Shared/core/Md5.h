#pragma once

#include "Shared/framework/CString.h"

#include <cstddef>

class CChunkedBuffer;

// Incremental MD5 digest (RFC 1321). Feed bytes with Update, close with
// Finalize; the digest is read as 32 lower-case hexadecimal digits.
class CMd5
{
public:
    CMd5();

    // Ignored once finalized: the digest is fixed by then.
    void Update(const BYTE* pData, UINT32 nCount);
    // Pads and stores the digest; later calls do nothing.
    void Finalize();
    // Empty until Finalize has run.
    CString GetHexDigest() const;

private:
    void Transform(const BYTE* pBlock);

    BYTE m_bFinalized;
    BYTE m_input[64];
    UINT32 m_count[2]; // bit count, low word first
    UINT32 m_state[4];
    BYTE m_digest[16];
};

CString Md5HexOfBytes(const void* pData, size_t nCount);
// Digest of the chunks in content order.
CString Md5HexOfChunkedBuffer(const CChunkedBuffer& buffer);
// Digest of the text converted to the multibyte code page of the C library's
// current locale; characters that page cannot represent count as '?'.
CString Md5HexOfString(LPCWSTR pszText);
