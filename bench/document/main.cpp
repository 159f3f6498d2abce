// Times the document archive (store and load of a 1 MB note with 200
// objects and a table) and the plain-text conversions of a 10 MB note. A
// report only: the exit code is 0 whatever the numbers.
#include "Shared/core/ChunkedBuffer.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/document/RichTextLine.h"
#include "Shared/document/TableManager.h"
#include "Shared/images/DibImage.h"
#include "Shared/framework/CArchive.h"
#include "Shared/framework/CMemFile.h"
#include "Shared/tree/AlarmInfo.h"

#include "bench/Stopwatch.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
const int kRepeats = 5;
const int kObjects = 200;

// The kind follows n % 4: check box, file, alarm, picture. The 200 objects of the note thus hold
// 50 of each, with contents that depend on n alone, so every run builds the same note.
CRichTextAttachment MakeObject(int n)
{
    switch (n % 4)
    {
    case 0:
    {
        CRichTextAttachment box(AttachmentTypeCheckBox);
        // Only multiples of 4 get here, so every third box is checked: 0 is, 4 and 8 are not, 12
        // is.
        box.SetCheckState(n % 3 == 0 ? 1 : 0);
        return box;
    }
    case 1:
    {
        CRichTextAttachment file(AttachmentTypeFile);
        // Sizes grow with n, from 1,061 bytes for object 1 to 8,313 for object 197.
        std::vector<BYTE> bytes(1024 + 37 * static_cast<size_t>(n), static_cast<BYTE>(n));
        CChunkedBuffer* pData = new CChunkedBuffer();
        pData->AppendBlock(bytes.data(), static_cast<UINT32>(bytes.size()));
        CString strName;
        strName.Format(L"attachment_%d.bin", n);
        file.SetFileData(pData, strName);
        return file;
    }
    case 2:
    {
        CRichTextAttachment alarm(AttachmentTypeAlarm);
        alarm.GetAlarm()->m_strDescription.Format(L"Reminder %d", n);
        alarm.GetAlarm()->m_nNumber = 2 + n;
        return alarm;
    }
    default:
    {
        CDibImage* pImage = new CDibImage();
        pImage->Create(48, 32, 24);
        for (int y = 0; y < 32; ++y)
        {
            for (int x = 0; x < 48; ++x)
            {
                // n shifts the pattern, so no two pictures of the note have the same pixels.
                pImage->SetPixel(x, y, static_cast<DWORD>((x * 5 + n) ^ (y * 11)));
            }
        }
        CRichTextAttachment picture(AttachmentTypeImage);
        picture.SetImage(pImage, 1);
        return picture;
    }
    }
}

// About 1 MB stored: formatted paragraphs with links, 200 objects and a
// 4 x 25 table.
void BuildLargeNote(CRichTextDocument& document)
{
    const CString strLink(L"https://example.org/some/page");
    int nObject = 0;
    for (int i = 0; i < 2500; ++i)
    {
        CRichTextLine line;
        CString strText;
        strText.Format(L"Paragraph %d of the benchmark note with some ordinary words in it, and a few more.", i);
        line.SetText(strText);
        if (i % 3 == 0)
        {
            // The remainder keeps the red part within a byte: paragraph 300 gets 45.
            line.SetTextColor(10, 20, RGB(i % 255, 40, 90));
        }
        if (i % 7 == 0)
        {
            line.SetLink(30, 40, &strLink);
        }
        // Every twelfth paragraph takes an object until the limit: the 200th goes into paragraph
        // 2388, and the later multiples of 12 stay without one.
        if (i % 12 == 0 && nObject < kObjects)
        {
            // Inserted after the colour and the link are set, so the offsets used for those count
            // characters of the plain text.
            line.InsertAttachment(5, MakeObject(nObject++));
        }
        document.InsertLine(line);
    }
    CTableStructure table;
    table.Create(4, 25, 100, true, DefaultColor, RGB(90, 90, 90));
    // The table refers to a paragraph by index, so it is added once the paragraphs are in place.
    table.SetFirstLine(100);
    document.GetTables().AddTable(table);
}

std::vector<BYTE> Store(CRichTextDocument& document, int& nResult)
{
    CMemFile file(1 << 20);
    {
        CArchive ar(&file, CArchive::store, 1 << 16);
        nResult = SerializeRichText(document, ar);
        // Closing flushes what the archive still buffers, up to 64 KB. Without it the length read
        // below could miss the end of the note.
        ar.Close();
    }
    std::vector<BYTE> bytes(static_cast<size_t>(file.GetLength()));
    // Writing left the position at the end, so reading has to start over from the beginning.
    file.SeekToBegin();
    file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

int Load(std::vector<BYTE>& bytes, CRichTextDocument& document)
{
    // The memory file is declared before the archive, so the archive is destroyed first, while its
    // file still exists.
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load, 1 << 16);
    return SerializeRichText(document, ar);
}

void BenchArchive()
{
    CRichTextDocument document;
    BuildLargeNote(document);
    int nResult = 0;
    std::vector<BYTE> bytes = Store(document, nResult); // converts pictures to PNG files once
    // Starting values far above any real time, so the first repeat always replaces them.
    double dStore = 1e300;
    double dLoad = 1e300;
    double dCopy = 1e300;
    for (int i = 0; i < kRepeats; ++i)
    {
        Stopwatch store;
        bytes = Store(document, nResult);
        dStore = std::min(dStore, store.Milliseconds());
        CRichTextDocument loaded;
        Stopwatch load;
        const int nLoad = Load(bytes, loaded);
        dLoad = std::min(dLoad, load.Milliseconds());
        // A nonzero store result takes precedence over the load's. The next repeat's Store
        // overwrites nResult, so the value printed comes from the last repeat.
        nResult = nResult != 0 ? nResult : nLoad;
        Stopwatch copy;
        // Copies the loaded document, not the built one. Both are destroyed at the end of the
        // repeat, after the time has been read.
        CRichTextDocument copied(loaded);
        dCopy = std::min(dCopy, copy.Milliseconds());
    }
    std::printf("Note: %d paragraphs, %d objects, %d table(s), %llu bytes stored (result %d)\n",
                document.GetLineCount(), kObjects, document.GetTables().GetTableCount(),
                static_cast<unsigned long long>(bytes.size()), nResult);
    std::printf("  store: %8.2f ms (best of %d)\n", dStore, kRepeats);
    std::printf("  load:  %8.2f ms (best of %d)\n", dLoad, kRepeats);
    std::printf("  copy:  %8.2f ms (best of %d)\n", dCopy, kRepeats);
}

// pszLineFormat must take exactly one int, the line number, and should end in a line break so that
// each line becomes its own paragraph.
void BenchPlainText(LPCWSTR pszLabel, LPCWSTR pszLineFormat)
{
    CString strText;
    const int kTargetChars = 10 * 1024 * 1024;
    // The loop stops after the line that reaches the target, so the 200 spare characters hold the
    // overshoot and the text need not grow while it is built.
    strText.Preallocate(kTargetChars + 200);
    for (int i = 0; strText.GetLength() < kTargetChars; ++i)
    {
        strText.AppendFormat(pszLineFormat, i);
    }
    double dToDocument = 1e300;
    double dToText = 1e300;
    int nLines = 0;
    int nOutLength = 0;
    for (int i = 0; i < 3; ++i)
    {
        // A fresh document for each round, so the conversion never has to clear the previous
        // round's paragraphs.
        CRichTextDocument document;
        Stopwatch toDocument;
        SetDocumentPlainText(document, strText);
        dToDocument = std::min(dToDocument, toDocument.Milliseconds());
        CString strOut;
        Stopwatch toText;
        DocumentToPlainText(document, strOut);
        dToText = std::min(dToText, toText.Milliseconds());
        nLines = document.GetLineCount();
        nOutLength = strOut.GetLength();
    }
    // The label is a wide string in a narrow printf, hence %ls.
    std::printf("Plain text, %ls: %d characters, %d paragraphs, %d characters back\n", pszLabel, strText.GetLength(),
                nLines, nOutLength);
    std::printf("  text to document: %8.2f ms (best of 3)\n", dToDocument);
    std::printf("  document to text: %8.2f ms (best of 3)\n", dToText);
}
} // namespace

int wmain()
{
    BenchArchive();
    BenchPlainText(L"prose", L"Line %d of an ordinary note, with words and numbers such as 42 and 3.5 in it.\r\n");
    // The same volume of text, but every line carries check box marks, a web address and a phone
    // number, which the prose lines lack.
    BenchPlainText(L"check boxes and links",
                   L"Line %d: [ ] a task, [X] done, see www.example.com and call +1 555 0100 today.\r\n");
    return 0;
}
