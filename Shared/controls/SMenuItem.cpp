/*
 * Holds the data of one menu entry and keeps its sub-menu with a single owner: constructors start
 * without one, copying leaves it out and the destructor deletes it.
 */
#include "SMenuItem.h"

#include "Shared/controls/SMenuBase.h"

CSMenuItem::CSMenuItem() : m_nId(0), m_nImage(-1), m_bChecked(false), m_rect(), m_bEnabled(TRUE), m_pSubMenu(nullptr)
{
}

CSMenuItem::CSMenuItem(const CString& strText, int nId, int nImage, bool bEnabled)
    : m_strText(strText), m_nId(nId), m_nImage(nImage), m_bChecked(false), m_rect(), m_bEnabled(bEnabled ? TRUE : FALSE),
      m_pSubMenu(nullptr)
{
}

CSMenuItem::CSMenuItem(const CSMenuItem& other)
    : CObject(other), m_strText(other.m_strText), m_nId(other.m_nId), m_nImage(other.m_nImage),
      m_bChecked(other.m_bChecked), m_rect(other.m_rect), m_bEnabled(other.m_bEnabled), m_pSubMenu(nullptr)
{
}

// The target keeps its own m_pSubMenu, so assigning over an item neither deletes nor replaces its
// sub-menu.
CSMenuItem& CSMenuItem::operator=(const CSMenuItem& other)
{
    if (this != &other)
    {
        m_strText = other.m_strText;
        m_nId = other.m_nId;
        m_nImage = other.m_nImage;
        m_bChecked = other.m_bChecked;
        m_rect = other.m_rect;
        m_bEnabled = other.m_bEnabled;
    }
    return *this;
}

CSMenuItem::~CSMenuItem()
{
    delete m_pSubMenu;
}

int FindMenuItemIndex(const CArray<CSMenuItem*, CSMenuItem*>& items, int nId)
{
    for (INT_PTR i = 0; i < items.GetSize(); ++i)
    {
        // Separators have id 0, so a search for 0 can return one of them.
        if (items[i]->m_nId == nId)
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}
