#pragma once

#include "Shared/editor/spelling/SpellDictionaryInfo.h"
#include "Shared/framework/CArray.h"
#include "Shared/framework/CString.h"

class CReplacingFileWriter;
struct Hunhandle;

// Finds the installed dictionaries (descriptions "*.ini" in the dictionaries
// folder), keeps the selected one loaded in a Hunspell object with the
// user's custom words, and answers spelling questions. Nothing is searched
// or loaded before the first question. Failures are logged, never shown.
// UI thread only.
class CSpellCheckerMgr
{
public:
    // Empty folders mean the program's dictionaries folder and the user's
    // data folder (through the application connector).
    explicit CSpellCheckerMgr(const CString& strDictionariesFolder = CString(),
                              const CString& strUserFolder = CString());
    ~CSpellCheckerMgr();

    CSpellCheckerMgr(const CSpellCheckerMgr&) = delete;
    CSpellCheckerMgr& operator=(const CSpellCheckerMgr&) = delete;

    // Searches when the list is empty (again at every call while none is installed).
    void FindInstalledDictionaries();
    void EnsureReady();
    bool HasDictionaries() const { return m_dictionaries.GetSize() > 0; }
    // Appends the names ("None" when there are none), sorted naturally.
    void GetLanguageNames(CStringArray& names) const;
    CString GetSelectedLanguageName() const;
    // False when no dictionary has the name or it is already selected.
    bool SelectDictionary(const CString& strLanguageName);

    // Nonzero when correct; every word is correct without a Hunspell object.
    int IsWordCorrect(const CString& strWord);
    void GetSuggestions(const CString& strWord, CStringArray& suggestions);
    void AddWordToDictionary(const CString& strWord);

    const CArray<SpellDictionaryInfo, const SpellDictionaryInfo&>& GetDictionaries() const { return m_dictionaries; }
    const CStringArray& GetCustomWords() const { return m_customWords; }
    int GetSelectedIndex() const { return m_nSelected; }
    // Test seam: what writes the custom word list (not owned); null puts the
    // default writer back.
    void SetFileWriter(CReplacingFileWriter* pWriter) { m_pWriter = pWriter; }

    // Used by ParseDictionaryInfo: the value after the key's first
    // occurrence up to the next CR; empty without the key or the CR.
    static CString GetInfoValue(const CString& strText, LPCWSTR pszKey);
    // A path Hunspell can open: the ANSI form, else the ANSI form of the
    // short name, else empty.
    static CStringA GetNarrowPath(const CString& strPath);
    // The dictionary to start with (0-based; 0 when none fits): the first
    // whose language is the language module's (its code, "deu"; empty for
    // none), else the first of the locale's language ("de-AT"); among those
    // of one language the locale's region wins. A dictionary's language comes
    // from its file name ("de_DE.dic").
    static int ChooseDictionary(const CArray<SpellDictionaryInfo, const SpellDictionaryInfo&>& dictionaries,
                                const CString& strModuleCode, const CString& strLocaleName);
    // The user's locale name ("en-US"); empty when the system has none.
    static CString GetUserLocaleName();

private:
    void AddDictionaryFromFile(const CString& strPath);
    bool ParseDictionaryInfo(const CString& strPath, const CString& strText, const CString& strFolder);
    void LoadHunspell();
    void FreeHunspell();
    void LoadCustomDictionary();
    bool ReadCustomWords(const CString& strPath);
    void SaveCustomDictionary();
    bool IsSelectionValid() const { return m_nSelected >= 0 && m_nSelected < m_dictionaries.GetSize(); }
    CString GetDictionariesFolder() const;
    CString GetUserFolder() const;

    CString m_strDictionariesFolder;
    CString m_strUserFolder;
    CArray<SpellDictionaryInfo, const SpellDictionaryInfo&> m_dictionaries;
    int m_nSelected;
    CStringArray m_customWords;
    Hunhandle* m_pHunspell;
    CReplacingFileWriter* m_pWriter = nullptr;
};

// The process-wide manager, or the one put in place by SetSpellCheckerMgr.
CSpellCheckerMgr& GetSpellCheckerMgr();
// Test seam: the manager GetSpellCheckerMgr answers (not owned); null puts
// the process-wide one back.
void SetSpellCheckerMgr(CSpellCheckerMgr* pManager);
