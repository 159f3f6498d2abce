#pragma once

#include "HttpClient.h"

#include "Shared/framework/CString.h"

class CByteBuffer;

// HTTP or HTTPS GET of an image into the buffer; only "http:" and "https:"
// addresses are fetched. False (buffer empty) on any failure, a status
// outside 200..299 (logged), an empty body or one above kMaxDownloadBytes.
bool DownloadImage(const CString& strUrl, CByteBuffer& buffer);

// Replaces the transport of DownloadImage (tests); null restores it.
using DownloadFunction = bool (*)(const CString& strUrl, CByteBuffer& buffer);
void SetDownloadFunction(DownloadFunction pfnDownload);
