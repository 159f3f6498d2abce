#pragma once

#include "Shared/controls/BaseWnd.h"

#include <vector>

class CLanguage;
class CSButton;
class CSimpleTextList;
class CStaticText;
class CUILayout;

// Lets the user choose the clipboard format to paste: the formats the
// clipboard offers at construction that the caller takes (tree formats,
// editor formats), by their display names. The caller runs it with
// DoModal(true) and reads GetChosenFormat() after IDOK.
class CPasteSpecialDlg : public CBaseWnd
{
    DECLARE_DYNAMIC(CPasteSpecialDlg)
    DECLARE_MESSAGE_MAP()

public:
    // pLanguage null: the loaded language.
    CPasteSpecialDlg(CWnd* pParent, bool bTreeFormats, bool bEditorFormats, CLanguage* pLanguage = nullptr);
    ~CPasteSpecialDlg() override;

    // The clipboard format chosen, 0 when none.
    UINT16 GetChosenFormat() const { return m_nChosenFormat; }
    // The listed formats, in the list's order.
    const std::vector<UINT>& GetListedFormats() const { return m_formats; }
    CSimpleTextList* GetList() const { return m_pList; }
    CSButton* GetPasteButton() const { return m_pPaste; }

    // The formats the clipboard offers now, in the order they are listed.
    static std::vector<UINT> GetAvailableFormats(bool bTreeFormats, bool bEditorFormats);

    void RecalcLayout(bool bRefreshMetrics) override;
    void OnOK() override;

protected:
    LRESULT OnItemActivated(WPARAM wParam, LPARAM lParam);

private:
    void CreateControls();
    void FillFormatList();

    CLanguage* m_pLanguage;
    UINT16 m_nChosenFormat = 0;
    bool m_bBuilt = false;
    std::vector<UINT> m_formats;
    CStaticText* m_pLabel = nullptr;
    CSimpleTextList* m_pList = nullptr;
    CSButton* m_pPaste = nullptr;
    CSButton* m_pCancel = nullptr;
    CUILayout* m_pLeft = nullptr;
    CUILayout* m_pRight = nullptr;
};
