#pragma once

#include "Shared/controls/BaseWnd.h"

class CFxEdit;
class CLanguage;
class CSButton;
class CStaticImage;
class CStaticText;
class CTreeNode;
class CUIGridLayout;
class CUILayout;

// The facts of one folder or note: caption, kind, tree path (with a button
// that copies its internal link), data file, size, contents, dates and id;
// for folders also the password status with set, change and remove. Values
// are read-only fields, so their text can be selected and copied.
class CItemPropsDlg : public CBaseWnd
{
    DECLARE_DYNAMIC(CItemPropsDlg)
    DECLARE_MESSAGE_MAP()

public:
    static constexpr int kCopyLinkId = 40200;
    static constexpr int kSetPasswordId = 40201;
    static constexpr int kChangePasswordId = 40202;
    static constexpr int kRemovePasswordId = 40203;

    // Grid rows with a value; the others stay empty as spacing.
    enum Row
    {
        kRowCaption = 0,
        kRowType = 1,
        kRowPath = 3,
        kRowFile = 4,
        kRowSize = 6,
        kRowContains = 7,
        kRowCreated = 9,
        kRowModified = 10,
        kRowId = 12,
        kRowPassword = 14,
        kRowCount = 15
    };

    // Neither is owned; the item must be a folder or note item. pLanguage
    // null: the loaded language.
    CItemPropsDlg(CTreeNode* pItem, CLanguage* pLanguage);
    ~CItemPropsDlg() override;

    // Builds the window owned by pParent's top-level window and runs it
    // modally; the code that ended it (IDOK for Close).
    int Execute(CWnd* pParent);
    // Builds the window and fills it without running it (tests, gallery).
    bool Build(CWnd* pParent);

    void RecalcLayout(bool bRefreshMetrics) override;
    // The status line and the enabled password buttons (folders only).
    void UpdatePasswordStatus();
    // The quoted internal link of the item's tree path on the clipboard.
    void CopyLink();

    // The value shown in a row; empty for a spacing row or a row not shown.
    CString GetValueText(int nRow) const;
    CFxEdit* GetValueField(int nRow) const;
    // 40200-40203 or IDOK; null when not shown.
    CSButton* GetButton(int nId) const;

    // "0x" and the id's hexadecimal digits without leading zeros.
    static CString FormatItemId(const CString& strHexDigits);

protected:
    void OnCopyLink();
    void OnPasswordCommand(UINT nId);

private:
    bool IsFolder() const;
    void CreateControls();
    void BuildLayout();
    void FillValues();
    CFxEdit* MakeValue(int nRow);
    CString PathText() const;

    CTreeNode* m_pItem;
    CLanguage* m_pLanguage;
    int m_nIcon;

    CStaticImage* m_pIcon = nullptr;
    CStaticText* m_pLabels[kRowCount] = {};
    CFxEdit* m_pValues[kRowCount] = {};
    CSButton* m_pCopyLink = nullptr;
    CSButton* m_pSetPassword = nullptr;
    CSButton* m_pChangePassword = nullptr;
    CSButton* m_pRemovePassword = nullptr;
    CSButton* m_pClose = nullptr;

    CUILayout* m_pColumn = nullptr;
    CUIGridLayout* m_pGrid = nullptr;
    CUILayout* m_pPathRow = nullptr;
    CUILayout* m_pPasswordRow = nullptr;
    CUILayout* m_pBottomRow = nullptr;
};
