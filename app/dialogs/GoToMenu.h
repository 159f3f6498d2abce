#pragma once

class CGrid;
class CLanguage;
class CSMenu;

// The one-item "go to" popup of the lists that lead to tree items (item id
// 1000): owned by the list's owned controls, its window owned by the list.
CSMenu* CreateGoToMenu(CGrid* pList, CLanguage* pLanguage);
