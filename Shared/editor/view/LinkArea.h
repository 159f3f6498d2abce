#pragma once

#include <windows.h>

// The hot rectangle of a hyperlink as the last paint drew it, in client
// coordinates, with the paragraph and the text index of its first character.
struct LinkArea
{
    RECT rect;
    int paragraph;
    int textIndex;
};
