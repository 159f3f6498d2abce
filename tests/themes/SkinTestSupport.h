#pragma once

#include "Shared/core/ConfigFile.h"
#include "Shared/images/DibImage.h"
#include "Shared/themes/ResourceFolders.h"
#include "tests/core/TestLogHost.h"
#include "tests/framework/TempFolder.h"

#include <windows.h>

#include <string>
#include <vector>

// A host of the program's build: it accepts the default skin's header.
class SkinTestHost : public TestLogHost
{
public:
    SkinTestHost() : TestLogHost(110, L"Quillmarsh Project") {}
    unsigned GetBuildNumber() override { return 1410; }
};

inline CString DefaultSkinInfoPath()
{
    return GetDefaultResourceFolder(ResourceFolderSkins) + L"SkinInfo.ini";
}

// A copy of the default skin in a temporary folder whose description starts
// with the given "key=value\r\n" lines; the first of repeated keys wins, so
// they replace the default values. The removed keys' lines are left out.
class EditedDefaultSkin
{
public:
    explicit EditedDefaultSkin(const std::wstring& overrides, const std::vector<std::wstring>& removedKeys = {})
    {
        ::CopyFileW(GetDefaultResourceFolder(ResourceFolderSkins) + L"Skin.png", m_folder.File(L"Skin.png"), FALSE);
        CConfigFile original;
        original.Load(DefaultSkinInfoPath());
        std::wstring text = original.BuildText().GetString();
        if (!text.empty() && text[0] == 0xFEFF)
        {
            text.erase(0, 1);
        }
        for (const std::wstring& key : removedKeys)
        {
            const size_t nAt = text.find(L"\n" + key + L"=");
            if (nAt != std::wstring::npos)
            {
                text.erase(nAt + 1, text.find(L"\n", nAt + 1) - nAt);
            }
        }
        text = L"\xFEFF" + overrides + text;
        HANDLE hFile = ::CreateFileW(IniPath(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD nWritten = 0;
        ::WriteFile(hFile, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &nWritten, nullptr);
        ::CloseHandle(hFile);
    }

    CString IniPath() const { return m_folder.File(L"SkinInfo.ini"); }

private:
    TempFolder m_folder;
};

// The image's pixel as COLORREF, its alpha (for 32-bit images) blended over
// crUnder as the drawing code does.
inline COLORREF SkinImageColor(const CDibImage& image, int x, int y, COLORREF crUnder)
{
    const DWORD v = image.GetPixel(x, y);
    const int nAlpha = image.GetBitCount() == 32 ? static_cast<int>((v >> 24) & 0xFF) : 255;
    auto blend = [nAlpha](int nOver, int nUnder) { return (nOver * nAlpha + nUnder * (255 - nAlpha) + 127) / 255; };
    return RGB(blend((v >> 16) & 0xFF, GetRValue(crUnder)), blend((v >> 8) & 0xFF, GetGValue(crUnder)),
               blend(v & 0xFF, GetBValue(crUnder)));
}
