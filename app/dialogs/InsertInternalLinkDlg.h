#pragma once

#include "Shared/controls/BaseWnd.h"
#include "Shared/core/RecordId.h"
#include "Shared/framework/CString.h"

class CLanguage;
class CSButton;
class CTreeCtl;
class CTreeFolderNode;
class CUILayout;

// Lets the user pick one item of the open file's tree, shown from a private
// copy so that nothing done here touches the real tree. Mode 0 picks the
// target of an internal link (notes and folders), mode 1 a folder to
// synchronise (folders only). The caller runs it with DoModal(true) and
// reads the results after IDOK; Escape and the close box give IDCANCEL.
class CInsertInternalLinkDlg : public CBaseWnd
{
    DECLARE_DYNAMIC(CInsertInternalLinkDlg)
    DECLARE_MESSAGE_MAP()

public:
    enum Mode
    {
        kModeInsertLink = 0,
        kModeFolderToSync = 1
    };
    static constexpr int kButtonId = 20000;

    // Creates the window over pParent with the copy of the data model's tree
    // (pSource null: the open file's root folder); a non-zero preselected id
    // selects that item. pLanguage null: the loaded language.
    CInsertInternalLinkDlg(CWnd* pParent, int nMode, CLanguage* pLanguage = nullptr,
                           const CRecordId& preselectedId = CRecordId(), CTreeFolderNode* pSource = nullptr);
    ~CInsertInternalLinkDlg() override;

    // Mode 0: "\"link://Root\\Folder\\Note\"", mode 1: "Root\\Folder"; empty
    // when nothing was chosen.
    const CString& GetLinkText() const { return m_strLinkText; }
    // The chosen item's caption, else the link text.
    const CString& GetTitle() const { return m_strTitle; }
    // Zero until an item was chosen.
    const CRecordId& GetChosenId() const { return m_chosenId; }

    CTreeCtl* GetTree() const { return m_pTree; }
    CSButton* GetButton() const { return m_pButton; }
    CTreeFolderNode* GetCopiedRoot() const { return m_pRoot; }

    // Copies the folders (and, in mode 0, the notes) below pSource into plain
    // engine nodes with the same ids and captions; the children of a
    // protected folder that is not open stay out. The caller owns the result.
    static CTreeFolderNode* CopyTree(CTreeFolderNode& source, int nMode);

    void RecalcLayout(bool bRefreshMetrics) override;
    // Takes the current item as the result and ends with IDOK, also when no
    // item is current.
    void OnOK() override;

protected:
    void OnButton();

private:
    void CreateControls(const CRecordId& preselectedId);

    int m_nMode;
    CLanguage* m_pLanguage;
    CString m_strLinkText;
    CString m_strTitle;
    CRecordId m_chosenId;
    bool m_bBuilt = false;

    CTreeFolderNode* m_pRoot = nullptr; // owned
    CTreeCtl* m_pTree = nullptr;
    CSButton* m_pButton = nullptr;
    CUILayout* m_pButtonRow = nullptr;
};
