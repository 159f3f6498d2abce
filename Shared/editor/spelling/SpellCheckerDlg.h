#pragma once

#include "Shared/controls/BaseWnd.h"

#include <initializer_list>
#include <vector>

class CFxEdit;
class CLanguage;
class CSButton;
class CSDropButtonEx;
class CSpellCheckerMgr;
class CSpellSuggestionList;
class CStaticText;
class CUIGridLayout;
class CUILayout;
class CUILayoutBase;

// The modal dialog of the spell-check run for one flagged word: the word in
// its paragraph, the suggestions, a correction field and the dictionary
// language. Its result tells the run what to do with the word.
class CSpellCheckerDlg : public CBaseWnd
{
    DECLARE_DYNAMIC(CSpellCheckerDlg)
    DECLARE_MESSAGE_MAP()

public:
    static constexpr int ResultIgnore = 1000;
    static constexpr int ResultIgnoreAll = 1001;
    static constexpr int ResultAddToDictionary = 1002;
    static constexpr int ResultCorrect = 1003;
    static constexpr int ResultCorrectAll = 1004;
    static constexpr int ResultLanguageChanged = 1005;
    // Control ids; commands arrive as their low 16 bits (14464 ...).
    static constexpr int IdIgnore = 80000;
    static constexpr int IdIgnoreAll = 80001;
    static constexpr int IdAddToDictionary = 80002;
    static constexpr int IdCorrect = 80003;
    static constexpr int IdCorrectAll = 80004;
    static constexpr int IdClose = 80005;
    static constexpr int IdMoreDictionaries = 80006;
    static constexpr COLORREF kWordTextColor = 0x2828F0;
    static constexpr COLORREF kWordBackColor = 0x50E9FC;

    explicit CSpellCheckerDlg(CLanguage* pLanguage);
    ~CSpellCheckerDlg() override;

    // Shows the word (first to last index, inclusive) of the paragraph text
    // and runs modally; one of the results above or IDCANCEL.
    virtual int Execute(CWnd* pParent, const CString& strParagraph, int nFirst, int nLast);
    // The correction text as last read.
    CString GetCorrection() const { return m_strCorrection; }

    void RecalcLayout(bool bRefreshMetrics) override;

    CSButton* GetButton(int nId) const;
    CFxEdit* GetContextField() const { return m_pContext; }
    CFxEdit* GetCorrectionField() const { return m_pCorrection; }
    CSpellSuggestionList* GetSuggestionList() const { return m_pSuggestions; }
    CSDropButtonEx* GetLanguageButton() const { return m_pLanguageButton; }

protected:
    void OnButton(UINT nCommand);
    LRESULT OnEditorModified(WPARAM wParam, LPARAM lParam);
    LRESULT OnSuggestionChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnLanguageChosen(WPARAM wParam, LPARAM lParam);

private:
    bool CreateWindowFor(CWnd* pParent);
    void CreateButtons();
    void CreateContext(const CString& strParagraph, int nFirst, int nLast);
    void CreateCorrection(const CStringArray& suggestions);
    void CreateLanguageChoice();
    void BuildLayout();
    CUILayout* NewColumn(std::initializer_list<CObject*> controls, int nFillIndex);
    void UpdateButtons();
    CString Text(LPCWSTR pszKey) const;

    CLanguage* m_pLanguage;
    CSpellCheckerMgr& m_manager;
    CString m_strWord;
    CString m_strCorrection;
    bool m_bBuilt = false;
    // Controls and layouts, owned through the owned-controls list.
    CSButton* m_pButtons[6] = {};
    CFxEdit* m_pContext = nullptr;
    CStaticText* m_pNotInDictLabel = nullptr;
    CStaticText* m_pCorrectToLabel = nullptr;
    CFxEdit* m_pCorrection = nullptr;
    CSpellSuggestionList* m_pSuggestions = nullptr;
    CStaticText* m_pLanguageLabel = nullptr;
    CSDropButtonEx* m_pLanguageButton = nullptr;
    CUILayout* m_pTopRow = nullptr;
    CUIGridLayout* m_pGrid = nullptr;
    std::vector<CUILayoutBase*> m_layouts;
};
