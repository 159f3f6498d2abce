#pragma once

class CSToolBar;
class CToolbarPrefs;

// The edits the toolbar's context menu makes to its button set, and showing
// a set on a bar. Kept apart from the bar so that the set's own editing
// operations can take over these bodies.

// Validates the set, empties the bar and adds every visible entry that has a
// default record (separators too).
void ApplyButtonSet(CToolbarPrefs& set, CSToolBar& bar);
// After the visible button nId, when it is not followed by a separator and is
// not the last entry; false when nothing changed.
bool InsertSeparatorAfterButton(CToolbarPrefs& set, int nId);
// Hides the visible button nId and drops a separator right after it; false
// when nId is not shown in the set.
bool HideButtonInSet(CToolbarPrefs& set, int nId);
