/*
 * Checks the arguments before it makes anything, so a bad command line returns without opening a
 * window. The host, language and skin are then set up as locals that last until the box has been
 * answered and its result printed.
 */
#include "tools/skingallery/MsgBoxCommand.h"

#include "Shared/controls/MsgBoxes.h"
#include "Shared/core/Language.h"
#include "Shared/themes/ResourceFolders.h"
#include "app/themes/AppSkin.h"
#include "tools/skingallery/GalleryHost.h"

#include <cstdio>
#include <cwchar>

namespace
{
const wchar_t kSampleText[] =
    L"The data file could not be written because another program holds it open. Close the other program, then "
    L"try again; the changes made since the last save are kept until this window closes. This text is long "
    L"enough to wrap onto several lines of the box.";
} // namespace

int RunMessageBoxCommand(int argc, wchar_t** argv)
{
    // The four are the program, "--msgbox", TYPE and CAPTION.
    if (argc != 4)
    {
        std::fwprintf(stderr, L"usage: skingallery --msgbox TYPE CAPTION\n");
        return 1;
    }
    wchar_t* pEnd = nullptr;
    // Base 0 lets the prefix choose: "16" and "0x10" both give 16, while "010" is octal and gives
    // 8.
    const UINT nType = static_cast<UINT>(std::wcstoul(argv[2], &pEnd, 0));
    // The first test catches text without a number, the second a leftover such as the "x" in
    // "12x".
    if (pEnd == argv[2] || *pEnd != 0)
    {
        std::fwprintf(stderr, L"skingallery: TYPE must be a number\n");
        return 1;
    }
    CGalleryHost host;
    CLanguage language(GetResourceFolder(ResourceFolderLanguages));
    language.Load(CLanguage::kDefaultDescription);
    CAppSkin skin;
    skin.Load(L"", false);
    const int nResult = AppMessageBox(kSampleText, nType, argv[3]);
    std::wprintf(L"result: %d\n", nResult);
    std::fflush(stdout);
    return 0;
}
