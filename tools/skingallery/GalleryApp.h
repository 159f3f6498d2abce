#pragma once

#include "Shared/framework/CWinApp.h"

// The application object of a page run: its message filter, which the
// gallery's loop and every modal loop consult, adds the program's keyboard
// navigation (Tab, arrows, Alt) through the layouts to the windows' own
// pre-translation. It has no main window.
class CGalleryApp : public CWinApp
{
public:
    CGalleryApp() : CWinApp(L"Skin gallery") {}

    BOOL PreTranslateMessage(MSG* pMsg) override;
};
