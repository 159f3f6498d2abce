/*
 * Reads one picture group of an RTF text and puts the image into the current line at the reading
 * position. The bytes come from a "\bin" block or, failing that, from hex digits; their type is
 * then detected from the data itself, and LoadPicture picks the matching decoder. A picture that
 * cannot be decoded is passed over without leaving its data behind as text.
 */
#include "RtfReader.h"

#include "Shared/convert/RtfScan.h"
#include "Shared/core/ByteBuffer.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/RichTextLine.h"
#include "Shared/images/DibImage.h"

#include <cstring>

namespace
{
// "\bin N" data that lies whole inside the group.
bool ReadBinaryData(const std::string& text, int nPos, int nEnd, std::string& data)
{
    const size_t nFound = text.find("\\bin", nPos);
    if (nFound == std::string::npos || static_cast<int>(nFound) >= nEnd)
    {
        return false;
    }
    int nCount = 0;
    int nBehind = 0;
    // The number must be followed by one blank, and the data must end at or before the closing
    // brace. In "\bin3 abc}" the blank is at 5, the data starts at 6 and 6 + 3 = 9 is the brace,
    // so it fits. The sum is taken in 64 bits because the count comes from the text and could
    // overflow an int.
    if (!ReadRtfNumber(text, static_cast<int>(nFound) + 4, nCount, &nBehind) || nCount <= 0 || nBehind >= nEnd ||
        text[nBehind] != ' ' || static_cast<long long>(nBehind) + 1 + nCount > nEnd)
    {
        return false;
    }
    data = text.substr(nBehind + 1, nCount);
    return true;
}

// Hex digits of the group, outside nested groups and control words.
void ReadHexData(const std::string& text, int nPos, int nEnd, std::string& data)
{
    bool bStarted = false;
    int nHigh = -1;
    for (int i = nPos; i < nEnd; ++i)
    {
        const char ch = text[i];
        if (ch == '{')
        {
            i = FindRtfGroupEnd(text, i + 1);
            continue;
        }
        const int nDigit = RtfHexDigit(ch);
        if (!bStarted)
        {
            // The data starts at the first hex digit behind white space. Without this test the "b"
            // in "\pngblip" would be taken for data.
            const char chBefore = i > 0 ? text[i - 1] : ' ';
            if (nDigit < 0 || (chBefore != ' ' && chBefore != '\r' && chBefore != '\n' && chBefore != '\t'))
            {
                continue;
            }
            bStarted = true;
        }
        if (ch == '\r' || ch == '\n')
        {
            continue;
        }
        if (nDigit < 0)
        {
            break;
        }
        if (nHigh < 0)
        {
            nHigh = nDigit;
        }
        else
        {
            // Two digits make one byte, also across a line break; a single digit left at the end
            // is dropped.
            data.push_back(static_cast<char>(nHigh * 16 + nDigit));
            nHigh = -1;
        }
    }
}

bool LoadPicture(CDibImage& image, const std::string& data, const CString& strType, bool bMetafileGroup, int nWidth,
                 int nHeight)
{
    const void* pData = data.data();
    const ULONGLONG nSize = data.size();
    if (strType == L"jpg")
    {
        return image.LoadPictureFromMemory(pData, nSize);
    }
    if (strType == L"gif")
    {
        return image.LoadGifFromMemory(pData, nSize);
    }
    if (strType == L"png")
    {
        return image.LoadPngFromMemory(pData, nSize);
    }
    if (strType == L"bmp")
    {
        return image.LoadBmpFromMemory(pData, nSize);
    }
    // A metafile may carry no recognizable type, so the "\wmetafile" word of the group decides
    // then. It also needs a target size, which the other formats do not.
    if (strType == L"wmf" || (strType.IsEmpty() && bMetafileGroup))
    {
        if (nWidth <= 0 || nHeight <= 0 || !image.CreateFromMetafile(pData, static_cast<UINT>(nSize), nWidth, nHeight))
        {
            return false;
        }
        image.ConvertTo24Bit();
        return true;
    }
    return false;
}
} // namespace

int CRtfReader::ReadPicture(int nPos)
{
    const int nEnd = FindRtfGroupEnd(m_text, nPos + 1);
    std::string data;
    if (!ReadBinaryData(m_text, nPos, nEnd, data))
    {
        ReadHexData(m_text, nPos, nEnd, data);
    }
    int nWidthGoal = 0;
    int nHeightGoal = 0;
    const int nWidthAt = FindRtfControlWord(m_text, nPos, "\\picwgoal#", nullptr, &nWidthGoal);
    const int nHeightAt = FindRtfControlWord(m_text, nPos, "\\pichgoal#", nullptr, &nHeightGoal);
    // The goal sizes are in twips: 1440 / 15 gives 96 pixels. The search runs over the whole text,
    // so a word found behind nEnd belongs to something else and counts as 0.
    const int nWidth = (nWidthAt >= 0 && nWidthAt < nEnd) ? nWidthGoal / 15 : 0;
    const int nHeight = (nHeightAt >= 0 && nHeightAt < nEnd) ? nHeightGoal / 15 : 0;
    const int nMetafileAt = FindRtfControlWord(m_text, nPos, "\\wmetafile#");
    const bool bMetafileGroup = nMetafileAt >= 0 && nMetafileAt < nEnd;

    CByteBuffer buffer(data.size());
    if (!data.empty() && buffer.GetData() != nullptr)
    {
        std::memcpy(buffer.GetData(), data.data(), data.size());
    }
    CDibImage* pImage = new CDibImage();
    if (data.empty() || !LoadPicture(*pImage, data, buffer.GetImageType(), bMetafileGroup, nWidth, nHeight) ||
        !pImage->IsValid())
    {
        delete pImage;
        // The step ends on the closing brace, which Walk needs to see to pop the group's state.
        return nEnd - nPos;
    }
    if (pImage->GetBitCount() == 32 && !pImage->HasAlpha())
    {
        pImage->ConvertTo24Bit();
    }
    // Text collected so far must enter the line first, or the picture would land in front of it.
    MaterializeText();
    CRichTextAttachment object(AttachmentTypeImage);
    object.SetImage(pImage, 1);
    const int nAt = m_pLine->GetLength();
    m_pLine->InsertAttachment(nAt, object);
    RangeAttributes attrs;
    attrs.pFont = &Top().font;
    attrs.pTextColor = &Top().textColor;
    attrs.pBackColor = &Top().backColor;
    m_pLine->SetRangeAttributes(nAt, nAt, attrs);
    return nEnd - nPos;
}
