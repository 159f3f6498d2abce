#pragma once

#include "app/model/ModelDialogs.h"

// The data model's questions answered by the program's own dialogs, in
// place of the least forms of CModelDialogs.
class CProgramModelDialogs : public CModelDialogs
{
public:
    // The password dialog: a file's password (modes 0-3) or the folder's
    // (modes 4-7).
    int RunAuthDialog(int nMode, CDataCenter& dataCenter, CFolderItem* pFolder, CWnd* pParent) override;
};
