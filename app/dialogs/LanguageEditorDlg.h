#pragma once

#include "Shared/controls/BaseWnd.h"

class CFxEdit;
class CLanguage;
class CLanguageStringList;
class CSButton;
class CStaticText;
class CUILayout;

// The frame of a translation editor: module name, the list of strings with
// their translations, a translation field, Save and Upload. It holds no
// data: it reads and writes no language module, and only closing it has an
// effect (IDCANCEL).
//
// The constructor creates the window and its controls; the caller runs it
// with DoModal(true) and deletes it afterwards:
//     auto pDlg = std::make_unique<CLanguageEditorDlg>(this, nullptr);
//     pDlg->DoModal(true);
class CLanguageEditorDlg : public CBaseWnd
{
    DECLARE_DYNAMIC(CLanguageEditorDlg)
    DECLARE_MESSAGE_MAP()

public:
    static constexpr int kSaveButtonId = 40000;
    static constexpr int kUploadButtonId = 40001;

    // pParent may be null; pLanguage null: the loaded language.
    CLanguageEditorDlg(CWnd* pParent, CLanguage* pLanguage);
    ~CLanguageEditorDlg() override;

    CLanguageEditorDlg(const CLanguageEditorDlg&) = delete;
    CLanguageEditorDlg& operator=(const CLanguageEditorDlg&) = delete;

    void RecalcLayout(bool bRefreshMetrics) override;
    // Enter does nothing here.
    void OnOK() override;

    // Controls, for tests and the gallery (null when the window could not be made).
    CFxEdit* GetModuleNameField() const { return m_pModuleName; }
    CFxEdit* GetTranslationField() const { return m_pTranslation; }
    CLanguageStringList* GetStringList() const { return m_pStrings; }
    CSButton* GetSaveButton() const { return m_pSave; }
    CSButton* GetUploadButton() const { return m_pUpload; }
    CSButton* GetCancelButton() const { return m_pCancel; }

protected:
    void OnSaveCommand();
    void OnUploadCommand();

private:
    void CreateControls();
    void BuildLayout();

    CLanguage* m_pLanguage;
    bool m_bLaidOut = false;

    CStaticText* m_pModuleLabel = nullptr;
    CFxEdit* m_pModuleName = nullptr;
    CStaticText* m_pStringsLabel = nullptr;
    CLanguageStringList* m_pStrings = nullptr;
    CStaticText* m_pTranslationLabel = nullptr;
    CFxEdit* m_pTranslation = nullptr;
    CSButton* m_pSave = nullptr;
    CSButton* m_pUpload = nullptr;
    CSButton* m_pCancel = nullptr;

    CUILayout* m_pColumn = nullptr;
    CUILayout* m_pButtonRow = nullptr;
};
