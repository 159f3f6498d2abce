// Times a settings file of many keys (200,000 by default, --keys N) the way
// the preferences use it: filled with Add calls and saved, then loaded and
// every key read back. A report only: the exit code is 0 whatever the numbers.
#include "Shared/core/ConfigFile.h"
#include "bench/Stopwatch.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace
{
const int kDefaultKeys = 200000;
const int kKeysPerGroup = 4; // a sound entry: id, path, enabled, volume

// Key names shaped like the sound-theme keys: long shared prefixes.
CString KeyName(int nGroup, int nField)
{
    static const wchar_t* const kFields[kKeysPerGroup] = {L"SoundID", L"FilePath", L"Enabled", L"Volume"};
    CString strKey;
    strKey.Format(L"SoundThemes_Theme%d_Sound%d_%s", nGroup / 14, nGroup % 14, kFields[nField]);
    return strKey;
}

void Fill(CConfigFile& file, int nKeys)
{
    for (int i = 0; i < nKeys; ++i)
    {
        const int nGroup = i / kKeysPerGroup;
        const CString strKey = KeyName(nGroup, i % kKeysPerGroup);
        switch (i % kKeysPerGroup)
        {
        case 0:
            file.AddString(strKey, L"SOUND_EVENT_NAME");
            break;
        case 1:
            file.AddString(strKey, L"C:\\Program Files\\Organizer\\Sounds\\event.wav");
            break;
        case 2:
            file.AddBool(strKey, nGroup % 2 == 0);
            break;
        default:
            file.AddInt(strKey, 80);
            break;
        }
    }
}

// Reads every key; returns how many were found.
int ReadAll(const CConfigFile& file, int nKeys)
{
    int nFound = 0;
    for (int i = 0; i < nKeys; ++i)
    {
        CString strValue;
        nFound += file.GetString(KeyName(i / kKeysPerGroup, i % kKeysPerGroup), strValue) ? 1 : 0;
    }
    return nFound;
}

int ParseKeys(int argc, wchar_t** argv)
{
    for (int i = 1; i + 1 < argc; ++i)
    {
        if (wcscmp(argv[i], L"--keys") == 0)
        {
            int nKeys = _wtoi(argv[i + 1]);
            return nKeys > 0 ? nKeys : kDefaultKeys;
        }
    }
    return kDefaultKeys;
}

CString TempFilePath()
{
    wchar_t szFolder[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, szFolder);
    CString strPath;
    strPath.Format(L"%sbench_config_%lu.cnfg", szFolder, ::GetCurrentProcessId());
    return strPath;
}
} // namespace

int wmain(int argc, wchar_t** argv)
{
    const int nKeys = ParseKeys(argc, argv);
    const CString strPath = TempFilePath();
    wprintf(L"Settings file of %d keys\n", nKeys);

    CConfigFile saved;
    saved.SetFileNameForSave(strPath);
    Stopwatch fillTime;
    Fill(saved, nKeys);
    const double dFill = fillTime.Milliseconds();
    Stopwatch writeTime;
    const bool bSaved = saved.Save();
    const double dWrite = writeTime.Milliseconds();

    WIN32_FILE_ATTRIBUTE_DATA data = {};
    ::GetFileAttributesExW(strPath, GetFileExInfoStandard, &data);
    const double dMegabytes = static_cast<double>(data.nFileSizeLow) / (1024.0 * 1024.0);

    CConfigFile loaded;
    Stopwatch loadTime;
    const bool bLoaded = loaded.Load(strPath);
    const double dLoad = loadTime.Milliseconds();
    Stopwatch readTime;
    const int nFound = ReadAll(loaded, nKeys);
    const double dRead = readTime.Milliseconds();
    ::DeleteFileW(strPath);

    wprintf(L"  save: add %d keys %10.1f ms, write %.1f MB %10.1f ms, total %10.1f ms%ls\n", nKeys, dFill, dMegabytes,
            dWrite, dFill + dWrite, bSaved ? L"" : L" (FAILED)");
    wprintf(L"  load: parse %10.1f ms, read %d keys %10.1f ms, total %10.1f ms%ls\n", dLoad, nFound, dRead,
            dLoad + dRead, bLoaded && nFound == nKeys ? L"" : L" (keys missing)");
    return 0;
}
