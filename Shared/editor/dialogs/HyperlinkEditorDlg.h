#pragma once

#include "Shared/controls/BaseWnd.h"

class CFxEdit;
class CLanguage;
class CSButton;
class CStaticText;
class CUIGridLayout;
class CUILayout;

// What the Test button does with an address that is no internal link:
// open it, or dial it when it is a telephone number. Tests replace both.
struct HyperlinkTestActions
{
    void (*pfnOpen)(const CString& strAddress, HWND hOwner);
    void (*pfnDial)(CWnd* pParent, const CString& strNumber);
};

// Edits one link: the text shown in the note and the address behind it,
// filled from a chosen file or a note of the tree, and tried out by Test.
// After Execute answered 1 the two members hold the fields' texts.
class CHyperlinkEditorDlg : public CBaseWnd
{
    DECLARE_DYNAMIC(CHyperlinkEditorDlg)
    DECLARE_MESSAGE_MAP()

public:
    static constexpr int kInsertFileLinkId = 40200;
    static constexpr int kInsertNoteLinkId = 40201;
    static constexpr int kTestId = 40202;

    // pLanguage null: the loaded language.
    explicit CHyperlinkEditorDlg(CLanguage* pLanguage = nullptr);
    ~CHyperlinkEditorDlg() override;

    // Runs the dialog modally over pParent with its saved placement: 1 with
    // the members set from the fields, else the cancel code (IDCANCEL).
    virtual int Execute(CWnd* pParent, const CString& strAddress, const CString& strDisplayText);

    void RecalcLayout(bool bRefreshMetrics) override;
    void OnOK() override;

    // Builds the window without running it (tests, gallery).
    bool Build(CWnd* pParent, const CString& strAddress, const CString& strDisplayText);
    CFxEdit* GetAddressField() const { return m_pAddress; }
    CFxEdit* GetDisplayField() const { return m_pDisplay; }

    // Null restores the defaults (OpenLink; dialling through a "callto:" link).
    static void SetTestActions(const HyperlinkTestActions* pActions);
    // The examples shown under the fields, one per line after the title.
    static CString GetExamplesText(CLanguage* pLanguage);

    CString m_strAddress;
    CString m_strDisplayText;

protected:
    void OnInsertFileLink();
    void OnInsertNoteLink();
    void OnTest();

private:
    void CreateControls(const CString& strAddress, const CString& strDisplayText);
    void BuildLayout();
    CSButton* MakeButton(LPCWSTR pszKey, int nImage, int nId);
    CFxEdit* MakeField(const CString& strText);
    void PutAddress(const CString& strLink, const CString& strDisplayIfEmpty);

    CLanguage* m_pLanguage;
    bool m_bBuilt = false;
    CSButton* m_pOk = nullptr;
    CSButton* m_pCancel = nullptr;
    CSButton* m_pNoteLink = nullptr;
    CSButton* m_pTest = nullptr;
    CSButton* m_pFileLink = nullptr;
    CStaticText* m_pDisplayLabel = nullptr;
    CFxEdit* m_pDisplay = nullptr;
    CStaticText* m_pAddressLabel = nullptr;
    CFxEdit* m_pAddress = nullptr;
    CStaticText* m_pExamples = nullptr;
    CUIGridLayout* m_pGrid = nullptr;
    CUILayout* m_pButtons = nullptr;
};
