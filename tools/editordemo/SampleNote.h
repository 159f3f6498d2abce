#pragma once

class CRichTextDocument;

// Paragraph indexes of the sample note.
enum SampleNoteParagraph
{
    SampleTitle = 0,
    SampleHitAndLink = 1,
    SampleRule = 2,
    SampleTableFirst = 3
};

// The editor demo's note: a title in a large coloured font, a search hit, a
// link, a rule, a 3 x 2 table whose top-left cells are merged (one cell
// coloured, one without a right border), a check box, an image and two
// plain paragraphs. Returns the index of the first paragraph after the table.
int BuildSampleNote(CRichTextDocument& document);
// Text and range of the search hit and the link inside SampleHitAndLink.
extern const wchar_t kSampleHitText[];
const int kSampleHitFrom = 16;
const int kSampleHitTo = 26;
const int kSampleLinkFrom = 33;
const int kSampleLinkTo = 37;
// Colours the sample uses.
const unsigned kSampleTitleColor = 0x00A03000;  // RGB(0, 48, 160)
const unsigned kSampleCellColor = 0x0080F0FF;   // RGB(255, 240, 128)
const unsigned kSampleHitColor = 0x0000FFFF;    // yellow
