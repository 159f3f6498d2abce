#include "UndoTestSupport.h"

#include <gtest/gtest.h>

using namespace undotest;

namespace
{
COLORREF TextColorAt(const CRichTextLine& line, int nIndex)
{
    COLORREF cr = 0;
    line.GetFormatAt(nIndex, &cr, nullptr, nullptr, nullptr, nullptr, nullptr);
    return cr;
}

COLORREF BackColorAt(const CRichTextLine& line, int nIndex)
{
    COLORREF cr = 0;
    line.GetFormatAt(nIndex, nullptr, &cr, nullptr, nullptr, nullptr, nullptr);
    return cr;
}

// What typing does with the pending format: text inserted at the position
// and the format applied to it.
CRichTextLine TypeWithPendingFormat(CFxEdit& edit, const EditPosition& at, LPCWSTR pszText, bool bForce)
{
    CRichTextLine line = edit.GetParagraph(at.paragraph);
    line.InsertText(at.position, pszText);
    edit.ApplyPendingFormat(line, at.paragraph, at.position, static_cast<int>(wcslen(pszText)), bForce);
    return line;
}

const COLORREF kRed = RGB(200, 0, 0);
const COLORREF kYellow = RGB(255, 255, 0);
} // namespace

TEST_F(FxEditTest, APendingColourFormatsTheNextTextAtItsPlaceOnly)
{
    CFxEdit* pEdit = MakeEditor(FxEditModeRich);
    ASSERT_TRUE(pEdit->LoadDocument(PlainDocument({L"one two", L"three"}), 0, 0, 0, 0, 0, nullptr));
    const EditPosition at(0, 3);
    pEdit->SetCaretPosition(at, at);
    ASSERT_EQ(1, pEdit->SetPendingFormat(nullptr, &kRed, nullptr));
    // A second choice at the same place adds to the first.
    ASSERT_EQ(1, pEdit->SetPendingFormat(nullptr, nullptr, &kYellow));
    const COLORREF crPlain = TextColorAt(pEdit->GetParagraph(0), 0);

    CRichTextLine typed = TypeWithPendingFormat(*pEdit, at, L"ab", false);
    EXPECT_EQ(kRed, TextColorAt(typed, 3));
    EXPECT_EQ(kRed, TextColorAt(typed, 4));
    EXPECT_EQ(kYellow, BackColorAt(typed, 4));
    EXPECT_EQ(crPlain, TextColorAt(typed, 5));
    // Elsewhere only when forced; applying does not use the block up.
    EXPECT_EQ(crPlain, TextColorAt(TypeWithPendingFormat(*pEdit, EditPosition(1, 0), L"c", false), 0));
    EXPECT_EQ(kRed, TextColorAt(TypeWithPendingFormat(*pEdit, EditPosition(1, 0), L"c", true), 0));
    EXPECT_TRUE(pEdit->HasPendingFormat());

    // Moving the caret away drops it; a choice at the new place starts afresh.
    pEdit->SetCaretPosition(EditPosition(1, 2), EditPosition(1, 2));
    EXPECT_FALSE(pEdit->HasPendingFormat());
    ASSERT_EQ(1, pEdit->SetPendingFormat(nullptr, &kRed, nullptr));
    pEdit->SetCaretPosition(EditPosition(1, 1), EditPosition(1, 1));
    ASSERT_EQ(1, pEdit->SetPendingFormat(nullptr, nullptr, &kYellow));
    typed = TypeWithPendingFormat(*pEdit, EditPosition(1, 1), L"d", false);
    EXPECT_EQ(TextColorAt(pEdit->GetParagraph(1), 0), TextColorAt(typed, 1));
    EXPECT_EQ(kYellow, BackColorAt(typed, 1));

    pEdit->DropPendingFormat();
    EXPECT_FALSE(pEdit->HasPendingFormat());
}
