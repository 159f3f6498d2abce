#pragma once

#include "tools/skingallery/GalleryHost.h"

// The gallery's host with the engine's default key bindings, so that keys
// such as Ctrl+Z reach the editor's actions as in the program.
class CBenchKeyHost : public CGalleryHost
{
public:
    int TranslateKey(UINT nVirtKey, int nCtrl, int nShift, int nAlt, int nWin) override;
};
