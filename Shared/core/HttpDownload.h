#pragma once

#include "Shared/framework/CString.h"

class CByteBuffer;

// Largest body DownloadImage accepts, and its time-out for connecting,
// sending and each receive.
const ULONGLONG kMaxDownloadBytes = 32ULL * 1024 * 1024;
const DWORD kDownloadTimeoutMs = 15000;

// HTTP or HTTPS GET of the address into the buffer; only "http:" and
// "https:" addresses are fetched. False (buffer empty, error logged) on any
// failure, a status other than 200, or a body above kMaxDownloadBytes.
bool DownloadImage(const CString& strUrl, CByteBuffer& buffer);

// Replaces the transport of DownloadImage (tests); null restores it.
using DownloadFunction = bool (*)(const CString& strUrl, CByteBuffer& buffer);
void SetDownloadFunction(DownloadFunction pfnDownload);
