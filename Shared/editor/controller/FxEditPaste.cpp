#include "Shared/editor/win32/FxEdit.h"

#include "Shared/document/RichTextAttachment.h"

#include <algorithm>

void CFxEdit::GetSelectedText(CString& strOut, int nMaxChars)
{
    strOut.Empty();
    EditPosition start;
    EditPosition end;
    GetSelectionRange(&start, &end, nullptr, true);
    if (start == end || m_layout.GetParagraphCount() == 0)
    {
        return;
    }
    for (int i = start.paragraph; i <= end.paragraph; ++i)
    {
        if (nMaxChars >= 0 && strOut.GetLength() >= nMaxChars)
        {
            break;
        }
        const CEditorParagraph& paragraph = m_layout.GetParagraph(i);
        const int nFrom = i == start.paragraph ? paragraph.CaretToTextIndex(start.position) : 0;
        const int nTo = i == end.paragraph ? paragraph.CaretToTextIndex(end.position) : paragraph.GetLength();
        if (i > start.paragraph)
        {
            strOut += L"\r\n";
        }
        CString strPart = paragraph.GetText().Mid(nFrom, std::max(0, nTo - nFrom));
        strPart.Remove(ObjectCharacter);
        strOut += strPart;
    }
}
