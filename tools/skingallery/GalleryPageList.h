#pragma once

#include <windows.h>

class CGalleryPage;

// The registered pages, in registration order.
int GetGalleryPageCount();
// A new page object (owned by the caller); null for a bad index or name.
CGalleryPage* CreateGalleryPage(int nIndex);
CGalleryPage* CreateGalleryPage(LPCWSTR pszName);
