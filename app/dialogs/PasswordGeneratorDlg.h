#pragma once

#include "app/dialogs/PasswordStrength.h"
#include "Shared/controls/BaseWnd.h"

class CCheckBox;
class CFxEdit;
class CLanguage;
class CSButton;
class CStaticImage;
class CStaticText;
class CUIGridLayout;
class CUILayout;

// Makes random passwords from the chosen character classes, rates the
// settings' strength and copies the passwords or inserts them into the note
// editor it was opened for. The settings are remembered in the preferences
// by each generation with at least one class.
class CPasswordGeneratorDlg : public CBaseWnd
{
    DECLARE_DYNAMIC(CPasswordGeneratorDlg)
    DECLARE_MESSAGE_MAP()

public:
    // The controls' ids; their commands arrive with the low 16 bits.
    static constexpr int kLowerCaseId = 70000;
    static constexpr int kUpperCaseId = 70001;
    static constexpr int kDigitsId = 70002;
    static constexpr int kSymbolsId = 70003;
    static constexpr int kNoLookAlikesId = 70004;
    static constexpr int kGenerateId = 70005;
    static constexpr int kInsertId = 70006;
    static constexpr int kCopyId = 70007;

    // pTarget: the editor Insert writes into (may be null); pLanguage null:
    // the loaded language.
    CPasswordGeneratorDlg(CFxEdit* pTarget, CLanguage* pLanguage);
    ~CPasswordGeneratorDlg() override;

    CPasswordGeneratorDlg(const CPasswordGeneratorDlg&) = delete;
    CPasswordGeneratorDlg& operator=(const CPasswordGeneratorDlg&) = delete;

    // Builds the window over pParent (may be null), loads the settings,
    // generates once and runs modally; the end code.
    int Execute(CWnd* pParent);
    // Builds the window with the stored settings and fresh passwords without
    // running it (tests and the gallery); false when it could not be made.
    bool Build(CWnd* pParent);

    // Makes the passwords of the settings shown; on failure the output and
    // the preferences stay as they were.
    void Generate();
    void UpdateStrength();
    void InsertIntoEditor();
    void CopyToClipboard();

    void RecalcLayout(bool bRefreshMetrics) override;

    PasswordStrength GetStrength() const { return m_nStrength; }
    CCheckBox* GetClassCheck(int nId) const;
    CFxEdit* GetLengthField() const { return m_pLength; }
    CFxEdit* GetCountField() const { return m_pCount; }
    CFxEdit* GetOutputField() const { return m_pOutput; }
    CStaticText* GetStrengthValue() const { return m_pStrengthValue; }
    CSButton* GetGenerateButton() const { return m_pGenerate; }
    CSButton* GetInsertButton() const { return m_pInsert; }
    CSButton* GetCopyButton() const { return m_pCopy; }

protected:
    void OnClassCommand(UINT nId);
    void OnGenerateCommand();
    void OnInsertCommand();
    void OnCopyCommand();
    LRESULT OnEditorModified(WPARAM wParam, LPARAM lParam);

private:
    void CreateControls();
    void BuildLayout();
    void LoadSettings();
    void StoreSettings(int nCount, int nLength);
    CString CurrentAlphabet() const;
    bool AnyClassOn() const;
    bool AllClassesOn() const;
    bool CanInsert() const;
    // The field's number clamped to 1..1000.
    static int ClampedNumber(CFxEdit* pField);
    CFxEdit* MakeField(int nMode);

    CFxEdit* m_pTarget;
    CLanguage* m_pLanguage;
    PasswordStrength m_nStrength = PasswordStrengthWeak;

    CStaticImage* m_pPicture = nullptr;
    CStaticText* m_pClassesLabel = nullptr;
    CCheckBox* m_pClasses[5] = {}; // lower, upper, digits, symbols, no look-alikes
    CStaticText* m_pLengthLabel = nullptr;
    CFxEdit* m_pLength = nullptr;
    CStaticText* m_pStrengthLabel = nullptr;
    CStaticText* m_pStrengthValue = nullptr;
    CStaticText* m_pCountLabel = nullptr;
    CFxEdit* m_pCount = nullptr;
    CSButton* m_pGenerate = nullptr;
    CStaticText* m_pOutputLabel = nullptr;
    CFxEdit* m_pOutput = nullptr;
    CSButton* m_pInsert = nullptr;
    CSButton* m_pCopy = nullptr;
    CSButton* m_pCancel = nullptr;

    CUILayout* m_pColumn = nullptr;
    CUILayout* m_pChecks = nullptr;
    CUIGridLayout* m_pGrid = nullptr;
    CUILayout* m_pButtonRow = nullptr;
};
