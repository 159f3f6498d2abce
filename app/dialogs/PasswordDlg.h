#pragma once

#include "Shared/controls/BaseWnd.h"
#include "Shared/framework/CString.h"

class CDataCenter;
class CFolderItem;
class CFxEdit;
class CLanguage;
class CSButton;
class CStaticImage;
class CStaticText;
class CUIGridLayout;
class CUILayout;

// The one modal password question of the program: enter, set, change or
// remove the password of the data file (modes 0-3, with a data center) or of
// a folder (modes 4-7, with a folder item). Changes go through the data
// model, which hashes and stores them; the dialog keeps no password after
// it closes.
class CPasswordDlg : public CBaseWnd
{
    DECLARE_DYNAMIC(CPasswordDlg)
    DECLARE_MESSAGE_MAP()

public:
    // The action is the mode mod 4.
    enum Mode
    {
        kEnterFilePassword = 0,
        kSetFilePassword = 1,
        kChangeFilePassword = 2,
        kRemoveFilePassword = 3,
        kEnterFolderPassword = 4,
        kSetFolderPassword = 5,
        kChangeFolderPassword = 6,
        kRemoveFolderPassword = 7
    };
    enum Action
    {
        kActionEnter = 0,
        kActionSet = 1,
        kActionChange = 2,
        kActionRemove = 3
    };

    static constexpr int kResultAccepted = IDOK;
    static constexpr int kResultCancelled = IDCANCEL;
    static constexpr int kResultOpenOther = 4; // enter file password only
    static constexpr int kResultCreateNew = 5; // enter file password only

    static constexpr int kOpenOtherButtonId = 4;
    static constexpr int kCreateNewButtonId = 5;

    // pDataCenter given: the subject is the file; else pFolder. pLanguage
    // null: the loaded language. The dialog does not own any of them.
    CPasswordDlg(int nMode, CDataCenter* pDataCenter, CFolderItem* pFolder, CLanguage* pLanguage);
    ~CPasswordDlg() override;

    // Builds the window over pParent (null: the main window's last active
    // popup, or the main window), runs it modally and answers
    // kResultAccepted when the password was accepted or the change made,
    // kResultCancelled, or kResultOpenOther / kResultCreateNew (mode 0; the
    // caller acts on them).
    virtual int Execute(CWnd* pParent = nullptr);

    // Builds the window and its controls without running it (tests and the
    // gallery); false when the window could not be made.
    bool Build(CWnd* pParent);

    // Validates the fields and makes the change; ends with IDOK only on
    // success, else shows the reason and stays.
    void OnOK() override;
    void RecalcLayout(bool bRefreshMetrics) override;

    int GetMode() const { return m_nMode; }
    int GetAction() const { return m_nMode % 4; }
    bool IsFolderMode() const { return m_pDataCenter == nullptr; }

    // The heading for the mode and subject (the built-in English text when
    // the language's lacks its tag).
    CString BuildHeading() const;

    // Controls, for tests and the gallery (null when the mode has none or
    // before Build).
    CFxEdit* GetOldPasswordField() const { return m_pOldPassword; }
    CFxEdit* GetPasswordField() const { return m_pPassword; }
    CFxEdit* GetConfirmationField() const { return m_pConfirmation; }
    CFxEdit* GetHintField() const { return m_pHint; }
    CStaticText* GetHeadingLabel() const { return m_pHeading; }
    CSButton* GetOpenOtherButton() const { return m_pOpenOther; }
    CSButton* GetCreateNewButton() const { return m_pCreateNew; }

protected:
    void OnOpenOther();
    void OnCreateNew();

private:
    void CreateControls();
    void BuildLayout();
    void Validate();
    void Store(const CString& strOld, const CString& strNew, const CString& strHint);
    bool HasHintRow() const;
    bool CheckSubject(const CString& strPassword);
    bool StoreSubject(const CString& strOld, const CString& strNew, const CString& strHint);
    void ShowMessage(LPCWSTR pszKey);
    void ClearField(CFxEdit* pField, bool bFocus);
    CString FieldText(CFxEdit* pField) const;

    int m_nMode;
    CDataCenter* m_pDataCenter;
    CFolderItem* m_pFolder;
    CLanguage* m_pLanguage;
    CString m_strStoredHint;
    bool m_bHasStoredHint = false;

    CStaticImage* m_pIcon = nullptr;
    CStaticText* m_pHeading = nullptr;
    CStaticText* m_pOldLabel = nullptr;
    CFxEdit* m_pOldPassword = nullptr;
    CStaticText* m_pPasswordLabel = nullptr;
    CFxEdit* m_pPassword = nullptr;
    CStaticText* m_pConfirmLabel = nullptr;
    CFxEdit* m_pConfirmation = nullptr;
    CStaticText* m_pHintLabel = nullptr;
    CFxEdit* m_pHint = nullptr;
    CSButton* m_pOK = nullptr;
    CSButton* m_pOpenOther = nullptr;
    CSButton* m_pCreateNew = nullptr;
    CSButton* m_pCancel = nullptr;

    CUILayout* m_pUpper = nullptr;
    CUILayout* m_pText = nullptr;
    CUIGridLayout* m_pGrid = nullptr;
    CUILayout* m_pButtons = nullptr;
    CUILayout* m_pButtonRow = nullptr;
};
