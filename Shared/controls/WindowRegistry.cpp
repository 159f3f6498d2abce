#include "WindowRegistry.h"

#include "Shared/controls/MsgBoxes.h"
#include "Shared/themes/Skin.h"

// No skinned window class exists yet, so there is nothing to visit.
void RefreshAllWindows()
{
}

void RelayoutAllWindows()
{
}

namespace
{
void ShowSkinMessage(const CString& strText)
{
    AppMessageBox(strText, MB_ICONINFORMATION, CString());
}
} // namespace

void InstallSkinWindowHooks()
{
    CSkin::SetWindowHooks(&RefreshAllWindows, &ShowSkinMessage);
}
