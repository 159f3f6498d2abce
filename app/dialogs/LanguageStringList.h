#pragma once

#include "Shared/controls/SimpleTextList.h"

#include <memory>

class CSMenu;

// The language editor's list of strings: original and translation (30 % and
// 70 % of the width), sortable by a header click. Activating a row and the
// (empty) context menu do nothing yet.
class CLanguageStringList : public CSimpleTextList
{
    DECLARE_DYNAMIC(CLanguageStringList)

public:
    CLanguageStringList();
    ~CLanguageStringList() override;

    // Creates the list window as a child of pParent with its two columns.
    bool CreateList(CWnd* pParent);

    void OnRowActivated(CPoint point) override;
    void OnContextMenu(CPoint point) override;

    CSMenu* GetContextMenu() const { return m_pMenu.get(); }

private:
    std::unique_ptr<CSMenu> m_pMenu;
};
