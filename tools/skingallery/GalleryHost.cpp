/*
 * Fills the caller's string and returns that same string.
 */
#include "tools/skingallery/GalleryHost.h"

#include "Shared/core/FileUtils.h"

CString& CGalleryHost::GetDataFolder(CString& strFolder)
{
    strFolder = GetTempFolder();
    return strFolder;
}
