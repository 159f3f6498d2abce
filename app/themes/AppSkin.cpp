#include "AppSkin.h"

CAppSkin::CAppSkin() = default;

CAppSkin::~CAppSkin() = default;
