#pragma once

#include "app/dialogs/OptionsDlg.h"

// The controls of one toolbar page of the options dialog. The buttons and
// the list are owned by the dialog's window; the page keeps pointers.
struct COptionsDlg::ToolbarPage
{
    static const int kButtonCount = 7; // show, hide, up, down, add, remove, reset

    CToolbarCustomizeList* m_pList = nullptr;
    CSToolBar* m_pPreview = nullptr;
    CSButton* m_pButtons[kButtonCount] = {};
    CToolbarPrefs* m_pSet = nullptr; // the stored set the page edits; may be null
    UINT m_nFirstId = 0;
    int m_nToolbar = 0;
    int m_nStyle = 0;
};
