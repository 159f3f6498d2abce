#pragma once

// Times the HTML import, the link lookup and the HTML export of one
// paragraph whose link address (its target and its text, in runs of 512
// characters with alternating weight) is nLength characters long.
void TimeLongLink(int nLength);
