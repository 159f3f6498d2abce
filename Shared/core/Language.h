#pragma once

#include "Shared/framework/CArray.h"
#include "Shared/framework/CString.h"

// The loaded language module: the process-wide singleton that maps upper-case
// keys to the texts the user sees. A module is a UTF-16LE file of CR LF lines
// "KEY=text" with the header lines "FileDescription=",
// "RequiredAppBuildNumber=" and "ProjectSignature="; it is chosen by its
// description. The English module is always loaded too: it fills missing keys
// and replaces texts whose placeholders differ, or serves alone.
// User-interface thread only.
class CLanguage
{
public:
    static const wchar_t kDefaultDescription[]; // "English (Default)"

    // Publishes the object as the singleton. The modules folder (with or
    // without trailing backslash) is given by the caller, as the resource
    // folders are found above this layer.
    explicit CLanguage(const CString& strModulesFolder);
    virtual ~CLanguage();

    // Loads English, then the module of the description on top of it;
    // falls back to English alone. False only without a usable English module.
    bool Load(const CString& strDescription);

    // The key's text (keys ignore case); valid until the next Load. A missing
    // key is logged and gives an empty text. Never null.
    LPCWSTR GetString(LPCWSTR pszKey) const;

    bool IsLoaded() const;
    bool IsDefault() const { return m_bDefault; }
    bool IsRightToLeft() const { return m_bRightToLeft; }
    const CString& GetDescription() const { return m_strDescription; }
    // Three-letter code ("en" for English, empty for Chinese).
    const CString& GetLanguageCode() const { return m_strLanguageCode; }
    const CString& GetModulesFolder() const { return m_strModulesFolder; }

    // Checks the header in the first 1024 bytes of a module file; the
    // description is handed back when the module has one.
    static bool CheckModuleFile(LPCWSTR pszPath, CString* pDescription = nullptr);
    // Checks the three header tags of a module text against the connector's
    // resource build number and project signature (logged on failure).
    static bool CheckModuleHeader(LPCWSTR pszText, LPCWSTR pszPath, CString* pDescription = nullptr);
    // Text after the first occurrence of the tag up to the next CR; empty
    // when the tag is missing or its line has no CR.
    static CString GetHeaderTagValue(LPCWSTR pszText, LPCWSTR pszTag);
    // The placeholders of a text in order: '^', tabs, line feeds and the
    // character after each '%' (but D, M and I).
    static CString GetFormatMarkers(LPCWSTR pszText);
    // \n, \r and \t escapes, then mnemonic ampersands removed ("&&" kept).
    static void UnescapeLine(CString& strLine);
    static CString GetLanguageCode(const CString& strDescription);

    CLanguage(const CLanguage&) = delete;
    CLanguage& operator=(const CLanguage&) = delete;

private:
    bool LoadModuleLines(const CString& strDescription, CStringArray& lines, const CStringArray* pEnglish) const;
    bool ReadModuleLines(const CString& strPath, CStringArray& lines, const CStringArray* pEnglish) const;
    static void MergeEnglish(CStringArray& lines, const CStringArray& english, const CString& strPath);
    static void MergeEnglishLine(CStringArray& lines, const CString& strEnglish, const CString& strPath);
    void TakeEnglish(const CStringArray& english);
    void UpdateRightToLeft();

    bool m_bDefault;
    bool m_bLoading;
    bool m_bRightToLeft;
    CString m_strDescription;
    CString m_strLanguageCode;
    CStringArray m_lines; // sorted by the plain comparison
    CString m_strModulesFolder;
};

// The singleton or null.
CLanguage* GetLanguage();
bool HasLanguage();
bool IsLanguageLoaded();
