/*
 * Finds a button by id among the visible entries and edits the set at that index, refusing the
 * separator id.
 */
#include "Shared/controls/ToolbarSetEditing.h"

#include "Shared/controls/ToolbarPrefs.h"

bool InsertSeparatorAfterButton(CToolbarPrefs& set, int nId)
{
    const int nIndex = set.FindEntry(nId);
    if (nIndex < 0 || nId == -1 || nIndex + 1 >= set.GetCount() || set.IsSeparator(nIndex + 1))
    {
        return false;
    }
    set.InsertSeparatorAfter(nIndex);
    return true;
}

bool HideButtonInSet(CToolbarPrefs& set, int nId)
{
    const int nIndex = set.FindEntry(nId);
    if (nIndex < 0 || nId == -1)
    {
        return false;
    }
    set.SetVisible(nIndex, false);
    // Hiding a button keeps its entry, so nIndex + 1 is still its neighbour; past the end, nothing
    // happens.
    set.RemoveSeparator(nIndex + 1);
    return true;
}
