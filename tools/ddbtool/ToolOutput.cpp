/*
 * Formats text as UTF-16, converts it to UTF-8 and writes it to stdout or stderr; raw bytes go to
 * stdout directly. Each write is flushed, which keeps the two streams in call order.
 */
#include "tools/ddbtool/ToolOutput.h"

#include "Shared/framework/CString.h"

#include <cstdarg>
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <string>

namespace
{
void WriteUtf8(FILE* pStream, const CString& strText)
{
    const int nLength = strText.GetLength();
    if (nLength == 0)
    {
        return;
    }
    // The first call only measures. With an explicit length no terminator is counted: "é" is one
    // unit but two bytes.
    const int nBytes = ::WideCharToMultiByte(CP_UTF8, 0, strText, nLength, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(nBytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, strText, nLength, bytes.data(), nBytes, nullptr, nullptr);
    // Binary mode stops the runtime from turning "\n" into "\r\n".
    _setmode(_fileno(pStream), _O_BINARY);
    std::fwrite(bytes.data(), 1, bytes.size(), pStream);
    std::fflush(pStream);
}
} // namespace

void PrintOut(LPCWSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    CString strText;
    strText.FormatV(pszFormat, args);
    va_end(args);
    WriteUtf8(stdout, strText);
}

void PrintError(LPCWSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    CString strText;
    strText.FormatV(pszFormat, args);
    va_end(args);
    WriteUtf8(stderr, strText);
}

void WriteOutBytes(const BYTE* pData, size_t nSize)
{
    _setmode(_fileno(stdout), _O_BINARY);
    if (nSize != 0)
    {
        std::fwrite(pData, 1, nSize, stdout);
    }
    std::fflush(stdout);
}
