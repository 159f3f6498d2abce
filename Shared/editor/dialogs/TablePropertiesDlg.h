#pragma once

#include "Shared/document/TableStructure.h"
#include "Shared/editor/dialogs/TableDlgBase.h"

// Asks for the size and colours of a new table and builds it: columns,
// rows, width with its unit, background and frame colours.
class CTablePropertiesDlg : public CTableDlgBase
{
public:
    static const int kMaxColumns = 50;
    static const int kMaxRows = 3000;
    static const int kMaxWidth = 100;
    static const int kMinWidth = 10;

    explicit CTablePropertiesDlg(CLanguage* pLanguage = nullptr);
    ~CTablePropertiesDlg() override;

    // Builds the window and its controls without showing them; false when
    // the window could not be created.
    bool Build(CWnd* pParent);
    // Builds and runs modally: IDOK or IDCANCEL.
    int Execute(CWnd* pParent);
    // The table built by OK; the caller copies it.
    const CTableStructure& GetTable() const { return *m_pTable; }

    CFxEdit* GetColumnsField() const { return m_pColumns; }
    CFxEdit* GetRowsField() const { return m_pRows; }
    CFxEdit* GetWidthField() const { return m_pWidth; }
    CSDropButtonEx* GetUnitChoice() const { return m_pUnit; }
    CSColorButton* GetBackColorButton() const { return m_pBack; }
    CSColorButton* GetFrameColorButton() const { return m_pFrame; }

protected:
    bool Accept() override;

private:
    CTableStructure* m_pTable;
    CFxEdit* m_pColumns = nullptr;
    CFxEdit* m_pRows = nullptr;
    CFxEdit* m_pWidth = nullptr;
    CSDropButtonEx* m_pUnit = nullptr;
    CSColorButton* m_pBack = nullptr;
    CSColorButton* m_pFrame = nullptr;
};
