#pragma once

#include "Shared/themes/Skin.h"

// The product's skin: a skin with the product's own description keys.
class CAppSkin : public CSkin
{
public:
    CAppSkin();
    ~CAppSkin() override;
};
