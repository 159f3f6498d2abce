#pragma once

#include "Shared/framework/CArray.h"
#include "Shared/framework/CObject.h"
#include "Shared/framework/CString.h"

#include <windows.h>

class CSMenuBase;

// One entry of a popup menu or of the menu bar. A separator has an empty
// text and id 0. The sub-menu is owned: deleted with the item and never
// copied with it (a copy has none).
class CSMenuItem : public CObject
{
public:
    CSMenuItem();
    CSMenuItem(const CString& strText, int nId, int nImage, bool bEnabled);
    CSMenuItem(const CSMenuItem& other);
    CSMenuItem& operator=(const CSMenuItem& other);
    ~CSMenuItem() override;

    bool IsSeparator() const { return m_strText.IsEmpty(); }

    CString m_strText;
    int m_nId;
    int m_nImage;  // skin menu icon index; -1 none
    bool m_bChecked;
    RECT m_rect;   // client coordinates of the last paint; empty when scrolled out
    BOOL m_bEnabled;
    CSMenuBase* m_pSubMenu; // owned
};

// The index of the first item with the command id, or -1.
int FindMenuItemIndex(const CArray<CSMenuItem*, CSMenuItem*>& items, int nId);
