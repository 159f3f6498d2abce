/*
 * Offers the layout navigation only those messages the base class did not take.
 */
#include "tools/skingallery/GalleryApp.h"

#include "Shared/controls/KeyboardRouting.h"

BOOL CGalleryApp::PreTranslateMessage(MSG* pMsg)
{
    return CWinApp::PreTranslateMessage(pMsg) || HandleLayoutNavigationKey(*pMsg);
}
