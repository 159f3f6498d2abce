#pragma once

#include "Shared/controls/BaseWnd.h"
#include "Shared/core/RecordId.h"
#include "Shared/framework/CString.h"

class CDataCenter;
class CFolderItem;
class CFolderSyncInfo;
class CFxEdit;
class CLanguage;
class CSButton;
class CSDropButtonEx;
class CStaticImage;
class CStaticText;
class CUIGridLayout;
class CUILayout;

// Edits one sync relationship: the folder it belongs to (picked in the
// internal-link dialog's folder mode), the sync type, the shared data file
// (or server address) and its password. Adds a relationship to the
// preselected folder when no relationship id is given. Its Cancel button
// has id 1 and ends the dialog with 1 as Save does; the close box and
// Escape end it with 2.
class CSyncFolderConfigurationDlg : public CBaseWnd
{
    DECLARE_DYNAMIC(CSyncFolderConfigurationDlg)
    DECLARE_MESSAGE_MAP()

public:
    static constexpr int kFolderBrowseId = 40200;
    static constexpr int kAddressBrowseId = 40201;
    static constexpr int kNewFileId = 40202;
    static constexpr int kSaveId = 40203;
    static constexpr int kTestConnectionId = 40204;
    static constexpr int kCancelId = IDOK;
    // Choice ids of the sync type: the stored type + 1.
    static constexpr int kTypeLanChoice = 1;
    static constexpr int kTypeHttpChoice = 2;

    // pRelationshipId given: edits that relationship of the open file, else
    // adds one for preselectedFolder. pLanguage null: the loaded language;
    // pDataCenter null: the global data center. Nothing is owned.
    CSyncFolderConfigurationDlg(CLanguage* pLanguage, const CRecordId* pRelationshipId,
                                const CRecordId& preselectedFolder, CDataCenter* pDataCenter = nullptr);
    ~CSyncFolderConfigurationDlg() override;

    // Builds the window over pParent and runs it modally: 1 after Save or
    // Cancel, 2 after the close box or Escape (and when it could not be made).
    int Execute(CWnd* pParent);
    // Builds the window without running it (tests and the gallery).
    bool Build(CWnd* pParent);

    void RecalcLayout(bool bRefreshMetrics) override;

    // Commands (public for tests).
    void OnFolderBrowse();
    void OnAddressBrowse();
    void OnNewFile();
    void OnSave();
    void OnTestConnection();

    bool IsEditing() const { return !m_relationshipId.IsZero(); }
    const CRecordId& GetChosenFolderId() const { return m_chosenFolderId; }
    const CRecordId& GetHoldingFolderId() const { return m_holdingFolderId; }
    int GetRelationshipIndex() const { return m_nIndex; }

    CFxEdit* GetFolderField() const { return m_pFolderField; }
    CFxEdit* GetAddressField() const { return m_pAddressField; }
    CFxEdit* GetPasswordField() const { return m_pPasswordField; }
    CSDropButtonEx* GetTypeChoice() const { return m_pTypeChoice; }
    CSButton* GetButton(int nId) const;

private:
    CFolderItem* Root() const;
    CFolderItem* FindFolder(const CRecordId& id) const;
    CString FolderPath(const CRecordId& id) const;
    void LoadInitialValues();
    void CreateControls();
    void BuildLayout();
    CUILayout* MakeFieldRow(CFxEdit* pField, CSButton* pFirst, CSButton* pSecond);
    void ShowMessage(LPCWSTR pszKey, UINT nIcon);
    void FocusControl(CWnd* pWnd);
    bool CheckFields();
    // The relationship to store into, moved or appended as the edit asks;
    // null when it cannot be had.
    CFolderSyncInfo* TakeRelationship(CFolderItem* pChosen);
    void StoreFields(CFolderSyncInfo& info, CFolderItem* pChosen);
    CString FieldText(CFxEdit* pField) const;
    bool IsOpenDataFile(const CString& strPath) const;
    void RememberFolder(const CString& strPath);

    CLanguage* m_pLanguage;
    CDataCenter* m_pDataCenter;
    CRecordId m_relationshipId;  // zero when adding
    CRecordId m_holdingFolderId; // zero when adding
    int m_nIndex = -1;           // in the holding folder's relationships
    CRecordId m_chosenFolderId;
    int m_nInitialType = 0;
    CString m_strInitialAddress;
    CString m_strInitialPassword;

    CStaticImage* m_pImage = nullptr;
    CStaticText* m_pTitle = nullptr;
    CStaticText* m_pFolderLabel = nullptr;
    CFxEdit* m_pFolderField = nullptr;
    CSButton* m_pFolderBrowse = nullptr;
    CStaticText* m_pTypeLabel = nullptr;
    CSDropButtonEx* m_pTypeChoice = nullptr;
    CStaticText* m_pAddressLabel = nullptr;
    CFxEdit* m_pAddressField = nullptr;
    CSButton* m_pNewFile = nullptr;
    CSButton* m_pAddressBrowse = nullptr;
    CStaticText* m_pPasswordLabel = nullptr;
    CFxEdit* m_pPasswordField = nullptr;
    CSButton* m_pSave = nullptr;
    CSButton* m_pTestConnection = nullptr;
    CSButton* m_pCancel = nullptr;

    CUILayout* m_pUpper = nullptr;
    CUILayout* m_pText = nullptr;
    CUIGridLayout* m_pGrid = nullptr;
    CUILayout* m_pFolderRow = nullptr;
    CUILayout* m_pAddressRow = nullptr;
    CUILayout* m_pButtonRow = nullptr;
};
