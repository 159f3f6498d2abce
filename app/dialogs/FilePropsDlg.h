#pragma once

#include "Shared/controls/BaseWnd.h"

class CDataCenter;
class CFxEdit;
class CLanguage;
class CSButton;
class CStaticImage;
class CStaticLine;
class CStaticText;
class CUIGridLayout;
class CUILayout;

// Facts about the open data file and the file-level tools: open its folder,
// defragment, back up now, save as, and set, change or remove its password.
// After each tool the values are read again.
class CFilePropsDlg : public CBaseWnd
{
    DECLARE_MESSAGE_MAP()

public:
    enum Command
    {
        kDefragmentId = 4000,
        kBackupId = 4001,
        kSaveAsId = 4002,
        kSetPasswordId = 4003,
        kChangePasswordId = 4004,
        kRemovePasswordId = 4005,
        kOpenFolderId = 4006
    };
    // The fields of the facts area, in order.
    enum Value
    {
        ValuePath = 0,
        ValueSize,
        ValueContains,
        ValueCreated,
        ValueModified,
        ValueCount
    };

    explicit CFilePropsDlg(CDataCenter* pDataCenter);
    ~CFilePropsDlg() override;

    // Runs modally with its saved placement; the end code.
    int Execute(CWnd* pParent);
    // The window and its controls with their values, not shown.
    bool Create(CWnd* pParent);
    void RecalcLayout(bool bRefreshMetrics) override;
    void UpdateValues();

    // "^n Notes, ^f Folders" from the language's template (a template
    // without both tags is logged and the built-in form used).
    static CString MakeContainsText(CLanguage* pLanguage, int nNotes, int nFolders);

    CString GetValueText(int nValue) const;
    CString GetFragmentationText() const;
    CString GetPasswordStatusText() const;
    CSButton* GetButton(int nId) const;

private:
    void CreateControls();
    void CreateFacts();
    void CreateTools();
    void BuildLayout();
    CSButton* AddButton(LPCWSTR pszKey, int nId, int nImage);
    CStaticText* AddText(const CString& strText, bool bBold);
    CFxEdit* AddValue();
    void SetValue(int nValue, const CString& strText);
    void OnOpenFolder();
    void OnDefragment();
    void OnBackup();
    void OnSaveAs();
    void OnPassword(UINT nId);

    CDataCenter* m_pDataCenter;
    CLanguage* m_pLanguage;
    CString m_strPath;
    CStaticImage* m_pIcon;
    CStaticText* m_pLabels[ValueCount];
    CFxEdit* m_pValues[ValueCount];
    CStaticText* m_pToolsHeading;
    CStaticText* m_pFragmentation;
    CStaticText* m_pPasswordHeading;
    CFxEdit* m_pPasswordStatus;
    CStaticLine* m_pLines[2];
    CSButton* m_pButtons[7];
    CSButton* m_pClose;
    CUILayout* m_pIconColumn;
    CUILayout* m_pContent;
    CUIGridLayout* m_pFacts;
    CUIGridLayout* m_pTools;
    CUILayout* m_pPasswordArea;
    CUILayout* m_pButtonRow;
};
