/*
 * Builds the popup with the single go-to entry for lists of tree items; the list's message map
 * must handle the same command id, 1000.
 */
#include "app/dialogs/GoToMenu.h"

#include "Shared/controls/Grid.h"
#include "Shared/controls/SMenu.h"
#include "Shared/editor/dialogs/DialogText.h"

namespace
{
const int kGoToId = 1000;
}

CSMenu* CreateGoToMenu(CGrid* pList, CLanguage* pLanguage)
{
    CSMenu* pMenu = new CSMenu(nullptr, nullptr, nullptr, false, false);
    pList->GetOwnedControls().Add(pMenu);
    pMenu->Create(pList);
    pMenu->AppendItem(DialogText(pLanguage, L"GLOBALSEARCHDLG_GOTO_BTN"), kGoToId, -1, true);
    return pMenu;
}
