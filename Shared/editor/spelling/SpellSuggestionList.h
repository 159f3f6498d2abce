#pragma once

#include "Shared/controls/SimpleTextList.h"

// The suggestion list of the spell-check dialog: one full-width column; a
// row activated (double click, Enter) asks the dialog to correct with it.
class CSpellSuggestionList : public CSimpleTextList
{
    DECLARE_DYNAMIC(CSpellSuggestionList)

public:
    // The command sent to the parent: the Correct button's id.
    static constexpr UINT kCorrectCommand = 80003;

    CSpellSuggestionList() = default;
    ~CSpellSuggestionList() override = default;

    void OnRowActivated(CPoint point) override;
    // The current row's text; empty without one.
    CString GetCurrentText() const;
};
