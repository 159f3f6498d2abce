#pragma once

#include "Shared/document/RichTextDocument.h"
#include "Shared/document/RichTextLine.h"
#include "Shared/framework/CString.h"

#include <windows.h>

#include <cwctype>
#include <fstream>
#include <iterator>
#include <string>

namespace converttest
{
inline CString ModuleFolder()
{
    wchar_t szPath[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, szPath, MAX_PATH);
    CString strPath(szPath);
    return strPath.Left(strPath.ReverseFind(L'\\') + 1);
}

inline bool FolderExists(const CString& strFolder)
{
    const DWORD nAttributes = ::GetFileAttributesW(strFolder);
    return nAttributes != INVALID_FILE_ATTRIBUTES && (nAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The shared test corpora: the first "shared\corpora" found above the test
// program's folder; empty when there is none.
inline CString CorporaFolder()
{
    CString strUp;
    for (int i = 0; i < 8; ++i)
    {
        const CString strCandidate = ModuleFolder() + strUp + L"shared\\corpora\\";
        if (FolderExists(strCandidate))
        {
            return strCandidate;
        }
        strUp += L"..\\";
    }
    return CString();
}

// Expected texts written on the build machine before the tests run.
inline CString PandocTextsFolder()
{
    return ModuleFolder() + L"..\\..\\test-data\\pandoc\\";
}

inline bool ReadBytes(const CString& strPath, std::string& bytes)
{
    std::ifstream file(strPath.GetString(), std::ios::binary);
    if (!file)
    {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

inline std::wstring FromUtf8(const std::string& bytes)
{
    std::wstring wide(bytes.size() + 1, L'\0');
    const int nCount = ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(),
                                             static_cast<int>(wide.size()));
    wide.resize(nCount > 0 ? nCount : 0);
    return wide;
}

// White space runs (no-break space included) become one blank; both ends trimmed.
inline std::wstring NormalizeSpaces(const std::wstring& text)
{
    std::wstring result;
    bool bSpace = false;
    for (wchar_t ch : text)
    {
        if (std::iswspace(ch) || ch == 0x00A0)
        {
            bSpace = !result.empty();
            continue;
        }
        if (bSpace)
        {
            result.push_back(L' ');
            bSpace = false;
        }
        result.push_back(ch);
    }
    return result;
}

inline std::wstring PlainText(const CRichTextDocument& document)
{
    CString strText;
    DocumentToPlainText(document, strText);
    return std::wstring(strText.GetString());
}

inline std::wstring LinesText(const CRichTextDocument& document)
{
    std::wstring result;
    for (int i = 0; i < document.GetLineCount(); ++i)
    {
        result += i > 0 ? L"|" : L"";
        result += document.GetLine(i)->GetText().GetString();
    }
    return result;
}
} // namespace converttest
