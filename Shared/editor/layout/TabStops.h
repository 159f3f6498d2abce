#pragma once

// Characters per Tab: the preference "RichTextSpacesNumInSingleTabChar",
// 8 when there are no preferences or the value lies outside 1 to 99.
int GetTabSpaces();

// Width in pixels of a Tab that starts x pixels from the paragraph's left
// edge. Stops lie every nCharWidth x GetTabSpaces() + 1 pixels; a Tab is
// never narrower than one character.
int NextTabStop(int nCharWidth, int x);
