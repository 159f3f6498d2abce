/*
 * Routes the two list notifications to the counting handlers of CListParent.
 */
#include "tests/controls/GridTestSupport.h"

#include "Shared/controls/PrivateMessages.h"

BEGIN_MESSAGE_MAP(CListParent, CWnd)
    ON_MESSAGE(UWM_ITEM_ACTIVATED, OnActivated)
    ON_MESSAGE(UWM_SELECTION_CHANGED, OnSelectionChanged)
END_MESSAGE_MAP()
