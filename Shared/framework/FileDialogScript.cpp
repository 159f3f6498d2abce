/*
 * Supplies file dialog answers from a text file that works as a queue. TakeAnswer finds the file
 * through the environment, reads it whole, cuts off the first line, writes the remainder back and
 * only then has ParseLine turn the line into an answer. The file is the only state kept between
 * calls, so the order of the calls decides which line each one gets.
 */
#include "FileDialogScript.h"

#include <string>
#include <vector>

const wchar_t CFileDialogScript::kVariable[] = L"QM_FILE_DIALOG_ANSWERS";

namespace
{
CString ScriptPath()
{
    wchar_t path[MAX_PATH * 2] = {};
    DWORD n = ::GetEnvironmentVariableW(CFileDialogScript::kVariable, path, MAX_PATH * 2);
    // A value that does not fit returns the size needed, at least MAX_PATH * 2, so an overlong
    // path counts as no script instead of a truncated one.
    return n > 0 && n < MAX_PATH * 2 ? CString(path) : CString();
}

bool ReadBytes(const CString& strPath, std::string& bytes)
{
    HANDLE hFile = ::CreateFileW(strPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        return false;
    }
    char buffer[4096];
    DWORD nRead = 0;
    while (::ReadFile(hFile, buffer, sizeof(buffer), &nRead, nullptr) && nRead > 0)
    {
        bytes.append(buffer, nRead);
    }
    ::CloseHandle(hFile);
    return true;
}

void WriteBytes(const CString& strPath, const std::string& bytes)
{
    HANDLE hFile = ::CreateFileW(strPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        return;
    }
    DWORD nWritten = 0;
    ::WriteFile(hFile, bytes.data(), static_cast<DWORD>(bytes.size()), &nWritten, nullptr);
    ::CloseHandle(hFile);
}

CString FromUtf8(const std::string& bytes)
{
    // The first call only measures, since the UTF-16 length can differ from the byte count.
    int nChars = ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    CString strText;
    if (nChars > 0)
    {
        ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), strText.GetBuffer(nChars),
                              nChars);
        strText.ReleaseBuffer(nChars);
    }
    return strText;
}
} // namespace

bool CFileDialogScript::TakeAnswer(FileDialogAnswer& answer)
{
    const CString strPath = ScriptPath();
    if (strPath.IsEmpty())
    {
        return false;
    }
    answer = FileDialogAnswer();
    std::string bytes;
    if (!ReadBytes(strPath, bytes))
    {
        // An unreadable file still counts as a set script, and the answer stays freshly reset.
        return true;
    }
    // A UTF-8 byte order mark is skipped here and is not written back with the rest.
    size_t nStart = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    size_t nEnd = bytes.find('\n', nStart);
    std::string line = bytes.substr(nStart, nEnd == std::string::npos ? std::string::npos : nEnd - nStart);
    WriteBytes(strPath, nEnd == std::string::npos ? std::string() : bytes.substr(nEnd + 1));
    // The cut was made at '\n' alone, so a CRLF file leaves its '\r' here.
    if (!line.empty() && line.back() == '\r')
    {
        line.pop_back();
    }
    ParseLine(FromUtf8(line), answer);
    return true;
}

void CFileDialogScript::ParseLine(const CString& strLine, FileDialogAnswer& answer)
{
    answer = FileDialogAnswer();
    CString strTrimmed = strLine;
    strTrimmed.Trim();
    if (strTrimmed.IsEmpty() || strTrimmed.CompareNoCase(L"cancel") == 0)
    {
        return;
    }
    std::vector<CString> paths;
    for (int nFrom = 0; nFrom <= strTrimmed.GetLength();)
    {
        int nBar = strTrimmed.Find(L'|', nFrom);
        int nTo = nBar < 0 ? strTrimmed.GetLength() : nBar;
        if (nTo > nFrom)
        {
            paths.push_back(strTrimmed.Mid(nFrom, nTo - nFrom));
        }
        nFrom = nTo + 1;
    }
    if (paths.size() == 1)
    {
        answer.names.push_back(paths[0]); // a full path with an empty folder
    }
    else
    {
        // For C:\d\a.txt|C:\d\b.txt the folder is C:\d, taken from the first path, and the names
        // are a.txt and b.txt.
        const int nSlash = paths[0].ReverseFind(L'\\');
        answer.strFolder = paths[0].Left(nSlash > 0 ? nSlash : 0);
        for (const CString& strPath : paths)
        {
            answer.names.push_back(strPath.Mid(strPath.ReverseFind(L'\\') + 1));
        }
    }
    answer.bOk = !answer.names.empty();
}
