/*
 * Copies the text in one pass, counting the characters of the current line and the line breaks
 * written so far, and stops at the break limit.
 */
#include "TextPreview.h"

namespace
{
const int kMaxLineCharacters = 60;
const int kMaxLineBreaks = 40;
} // namespace

CString MakePreviewText(const CString& strText)
{
    CString strPreview;
    int nLineCharacters = 0;
    int nLineBreaks = 0;
    bool bLineCut = false;
    const int nLength = strText.GetLength();
    for (int i = 0; i < nLength && nLineBreaks < kMaxLineBreaks; ++i)
    {
        wchar_t ch = strText[i];
        if (ch == L'\r')
        {
            strPreview += L"\r\n";
            ++nLineBreaks;
            nLineCharacters = 0;
            bLineCut = false;
            if (i + 1 < nLength && strText[i + 1] == L'\n')
            {
                ++i;
            }
        }
        else if (nLineCharacters < kMaxLineCharacters)
        {
            strPreview += ch;
            ++nLineCharacters;
        }
        else if (!bLineCut)
        {
            // Written once per line: of 65 characters the first 60 and the dots remain, and the
            // rest is skipped up to the next carriage return.
            strPreview += L"...";
            bLineCut = true;
        }
    }
    return strPreview;
}
