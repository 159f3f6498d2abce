#pragma once

class CToolbarPrefs;

// The edits the toolbar's context menu makes to its button set.

// After the visible button nId, when it is not followed by a separator and is
// not the last entry; false when nothing changed.
bool InsertSeparatorAfterButton(CToolbarPrefs& set, int nId);
// Hides the visible button nId and drops a separator right after it; false
// when nId is not shown in the set.
bool HideButtonInSet(CToolbarPrefs& set, int nId);
