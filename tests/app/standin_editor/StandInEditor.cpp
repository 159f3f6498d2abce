// Stands in for the program the user opens an attachment with: it appends
// a line to the file named on its command line, saves it and ends.
#include <windows.h>

#include <shellapi.h>

#include <string>

namespace
{
const char kAppended[] = "changed elsewhere\r\n";
}

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int)
{
    int nArgs = 0;
    LPWSTR* ppArgs = ::CommandLineToArgvW(::GetCommandLineW(), &nArgs);
    if (ppArgs == nullptr || nArgs < 2)
    {
        return 2;
    }
    const std::wstring strPath = ppArgs[1];
    ::LocalFree(ppArgs);
    // A moment later, as a user saves: the file time moves on.
    ::Sleep(1500);
    HANDLE hFile = ::CreateFileW(strPath.c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                 nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        return 3;
    }
    DWORD nWritten = 0;
    const BOOL bDone = ::WriteFile(hFile, kAppended, sizeof(kAppended) - 1, &nWritten, nullptr);
    ::CloseHandle(hFile);
    return bDone && nWritten == sizeof(kAppended) - 1 ? 0 : 4;
}
