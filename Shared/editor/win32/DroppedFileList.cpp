/*
 * Reads a drop handle in two passes per name, first the length and then the text, so no fixed path
 * limit applies; a null handle gives an empty list.
 */
#include "Shared/editor/win32/DroppedFileList.h"

#include <shellapi.h>

#include <string>

std::vector<CString> GetDroppedFilePaths(HDROP hDrop)
{
    std::vector<CString> paths;
    const UINT nCount = hDrop != nullptr ? ::DragQueryFileW(hDrop, 0xFFFFFFFF, nullptr, 0) : 0;
    for (UINT i = 0; i < nCount; ++i)
    {
        const UINT nLength = ::DragQueryFileW(hDrop, i, nullptr, 0);
        // The reported length leaves out the terminating zero, which the second call needs room
        // for.
        std::wstring path(nLength + 1, L'\0');
        const UINT nCopied = ::DragQueryFileW(hDrop, i, path.data(), nLength + 1);
        if (nCopied > 0)
        {
            paths.emplace_back(path.c_str(), static_cast<int>(nCopied));
        }
    }
    return paths;
}
