#pragma once

#include "Shared/controls/BaseWnd.h"

class CCheckBox;
class CFxEdit;
class CLanguage;
class CSButton;
class CStaticLine;
class CStaticText;
class CUIGridLayout;
class CUILayout;

// The modal find dialog (kind 0) and replace dialog (kind 1) of an editor.
// Every edit of a field writes the values into the preferences (without the
// histories) and asks the owner editor, by UWM_FIND_NEXT with the dialog's
// window as wParam, to show the hits; the buttons also push the histories.
class CFindReplaceDlg : public CBaseWnd
{
    DECLARE_DYNAMIC(CFindReplaceDlg)
    DECLARE_MESSAGE_MAP()

public:
    static constexpr int KindFind = 0;
    static constexpr int KindReplace = 1;
    static constexpr int ResultReplace = 1300;
    static constexpr int ResultReplaceAll = 1301;
    static constexpr int ResultFind = 1302;
    static constexpr int IdMatchCase = 40000;
    static constexpr int IdWholeText = 40001;
    static constexpr int IdSelection = 40002;
    static constexpr int IdFind = 40003;
    static constexpr int IdReplace = 40004;
    static constexpr int IdReplaceAll = 40005;
    static constexpr int IdCancel = 40006;

    explicit CFindReplaceDlg(CLanguage* pLanguage);
    ~CFindReplaceDlg() override;

    // Builds the dialog for the owner editor (may be null) and runs it; the
    // result is one of the results above or IDCANCEL.
    int Execute(CFxEdit* pOwner, int nKind, bool bInSelection, const CString& strDefaultText);
    // The values collected at the last edit or button; each pointer may be null.
    void GetValues(CString* pFind, CString* pReplace, bool* pMatchCase, bool* pInSelection) const;
    int GetKind() const { return m_nKind; }

    void RecalcLayout(bool bRefreshMetrics) override;
    void OnOK() override;

    CFxEdit* GetFindField() const { return m_pFindField; }
    CFxEdit* GetReplaceField() const { return m_pReplaceField; }
    CCheckBox* GetMatchCaseBox() const { return m_pMatchCase; }
    CCheckBox* GetSelectionRadio() const { return m_pSelection; }
    CSButton* GetButton(int nId) const;

protected:
    void OnFind();
    void OnReplace();
    void OnReplaceAll();
    LRESULT OnEditorModified(WPARAM wParam, LPARAM lParam);

private:
    bool CreateWindowFor(CFxEdit* pOwner);
    void CreateControls(bool bInSelection);
    CFxEdit* CreateField();
    CSButton* CreateButton(LPCWSTR pszKey, int nImage, int nId);
    void BuildLayout();
    void LoadValues(const CString& strDefaultText);
    void UpdateButtons();
    void CollectValues(bool bPushHistory);
    void StoreValues(bool bPushHistory);
    void EndWithValues(int nResult);
    CString Text(LPCWSTR pszKey) const;

    CLanguage* m_pLanguage;
    int m_nKind = KindFind;
    CString m_strFind;
    CString m_strReplace;
    bool m_bMatchCase = false;
    bool m_bInSelection = false;
    bool m_bLayoutMade = false;
    // Controls, owned through the owned-controls list.
    CStaticText* m_pFindLabel = nullptr;
    CFxEdit* m_pFindField = nullptr;
    CStaticText* m_pReplaceLabel = nullptr;
    CFxEdit* m_pReplaceField = nullptr;
    CCheckBox* m_pMatchCase = nullptr;
    CStaticLine* m_pSeparator = nullptr;
    CStaticText* m_pReplaceInLabel = nullptr;
    CCheckBox* m_pWholeText = nullptr;
    CCheckBox* m_pSelection = nullptr;
    CSButton* m_pFind = nullptr;
    CSButton* m_pReplace = nullptr;
    CSButton* m_pReplaceAll = nullptr;
    CSButton* m_pCancel = nullptr;
    CUIGridLayout* m_pGrid = nullptr;
    CUILayout* m_pOptions = nullptr;
    CUILayout* m_pReplaceIn = nullptr;
    CUILayout* m_pButtons = nullptr;
};
