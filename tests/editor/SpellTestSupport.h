/*
 * Puts small spelling dictionaries on disk for tests and reads files back as raw bytes.
 * WriteDictionary writes the affix and word files through WriteBytes, Description composes the
 * text that names such files, and Utf16 turns wide text into bytes that WriteBytes can store.
 */
#pragma once

#include "Shared/framework/CString.h"

#include <gtest/gtest.h>

#include <string>
#include <windows.h>

// Tiny Hunspell dictionaries and their descriptions, written by the tests.

inline const wchar_t kSignature[] = L"Tarvessa Version 1";

inline void WriteBytes(const CString& strPath, const std::string& bytes)
{
    HANDLE hFile = ::CreateFileW(strPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    // A failed assertion returns from this helper only; the calling code runs on with the test
    // already marked as failed.
    ASSERT_NE(INVALID_HANDLE_VALUE, hFile) << strPath.GetString();
    DWORD nWritten = 0;
    ::WriteFile(hFile, bytes.data(), static_cast<DWORD>(bytes.size()), &nWritten, nullptr);
    ::CloseHandle(hFile);
}

inline std::string ReadBytes(const CString& strPath)
{
    std::string bytes;
    HANDLE hFile = ::CreateFileW(strPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // A file that cannot be opened gives an empty string, just as an empty file does.
    if (hFile != INVALID_HANDLE_VALUE)
    {
        char buffer[4096];
        DWORD nRead = 0;
        while (::ReadFile(hFile, buffer, sizeof(buffer), &nRead, nullptr) && nRead > 0)
        {
            bytes.append(buffer, nRead);
        }
        ::CloseHandle(hFile);
    }
    return bytes;
}

inline std::string Utf16(const std::wstring& text)
{
    std::string bytes;
    for (wchar_t ch : text)
    {
        // The low byte goes first, so the mark 0xFEFF is stored as FF FE, which readers take as
        // little-endian UTF-16.
        bytes += static_cast<char>(ch & 0xFF);
        bytes += static_cast<char>(ch >> 8);
    }
    return bytes;
}

inline std::wstring Description(LPCWSTR pszName, LPCWSTR pszSignature, LPCWSTR pszCode)
{
    std::wstring text = L"\xFEFF";
    if (pszName != nullptr)
    {
        text += std::wstring(L"LanguageName=") + pszName + L"\r\n";
    }
    text += std::wstring(L"DictionaryFormatSignature=") + pszSignature + L"\r\n";
    text += std::wstring(L"FileNameDictionary=") + pszCode + L".dic\r\n";
    text += std::wstring(L"FileNameCustomDictionary=") + pszCode + L"_custom.txt\r\n";
    text += std::wstring(L"FileNameAffix=") + pszCode + L".aff\r\n";
    return text;
}

// A tiny UTF-8 Hunspell dictionary "code" with the given words.
inline void WriteDictionary(const CString& strFolder, LPCWSTR pszCode, const std::string& words)
{
    WriteBytes(strFolder + pszCode + L".aff", "SET UTF-8\nTRY esianrtolcdugmphbyfvkwz\n");
    int nLines = 0;
    // The word file starts with its entry count, taken from the line ends: "one\ntwo\n" gives 2,
    // but without the last line end it would give 1.
    for (char ch : words)
    {
        nLines += ch == '\n' ? 1 : 0;
    }
    WriteBytes(strFolder + pszCode + L".dic", std::to_string(nLines) + "\n" + words);
}
