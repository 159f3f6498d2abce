#pragma once

class CRichTextDocument;

// The gallery's sample note: a line with accents and a bold part, a line
// with a link, a 2 x 2 table whose top row is one merged, coloured cell, a
// check box, optionally an alarm, and an image with a caption.
// Paragraph indexes (0-based) of the note without the alarm; with it the
// image paragraph moves down by one.
const int kSampleBoldLine = 0;
const int kSampleLinkLine = 1;
const int kSampleTableFirst = 2;
const int kSampleCheckLine = 5;
const int kSampleAlarmLine = 6;
const int kSampleImageLine = 6;

// Returns the index of the image paragraph.
int BuildEditorSample(CRichTextDocument& document, bool bWithAlarm);
