#pragma once

#include <windows.h>

class CWnd;

// The largest page a capture may take: the test screen is 1280 x 900 and the
// host stands at (100, 100).
const LONG kGalleryMaxPageWidth = 1180;
const LONG kGalleryMaxPageHeight = 800;

// The skin's scale (1 at 100 %, 2 at 200 %); 1 without a skin.
int GallerySkinScale();

// Puts a built popup at the host's client origin plus a small gap and
// answers the size to capture, cut to nMaxHeight (a taller popup is shown
// down to that height).
SIZE PlaceOverHost(CWnd* pWnd, CWnd* pHost, LONG nMaxHeight = kGalleryMaxPageHeight);

// The same for a popup made without an owner: it is owned by the host first,
// since an unowned window is not in the capture without a window manager.
SIZE PlaceOwnedOverHost(CWnd* pWnd, CWnd* pHost);
