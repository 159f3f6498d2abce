#pragma once

// A place in an editor's text: a 0-based paragraph index and a caret index
// inside that paragraph's layout (the text index plus one for every wrapped
// line end before it). Ordered by paragraph, then position.
struct EditPosition
{
    int paragraph = 0;
    int position = 0;

    EditPosition() = default;
    EditPosition(int nParagraph, int nPosition) : paragraph(nParagraph), position(nPosition) {}

    bool operator==(const EditPosition& other) const
    {
        return paragraph == other.paragraph && position == other.position;
    }
    bool operator!=(const EditPosition& other) const { return !(*this == other); }
    bool operator<(const EditPosition& other) const
    {
        return paragraph != other.paragraph ? paragraph < other.paragraph : position < other.position;
    }
    bool operator>(const EditPosition& other) const { return other < *this; }
    bool operator<=(const EditPosition& other) const { return !(other < *this); }
    bool operator>=(const EditPosition& other) const { return !(*this < other); }
};

// The same record under the name the paragraph code uses.
using EditorPos = EditPosition;
