/*
 * Pastes the clipboard into the editor through a chain of readers, one per format. Paste opens the
 * clipboard, lets ChooseFirstPasteReader pick the start, and then calls reader after reader, each
 * answering which one comes next, until one answers ReadNothing. The readers fetch clipboard
 * handles themselves and therefore work only between OpenClipboard and CloseClipboard. The handles
 * stay the clipboard's property and are not freed here.
 */
#include "Shared/editor/win32/FxEdit.h"

#include "Shared/controls/StatusMessageScope.h"
#include "Shared/core/FileUtils.h"
#include "Shared/core/Logger.h"
#include "Shared/core/TextEncoding.h"
#include "Shared/document/ClipboardFormats.h"
#include "Shared/images/DibImage.h"
#include "Shared/editor/win32/ClipboardBlock.h"
#include "Shared/editor/win32/DroppedFileList.h"

#include <cstring>
#include <cwchar>
#include <memory>

namespace
{
// The paste readers in the order in which one hands over to the next.
enum PasteReader
{
    // The values serve as indexes into kReaders in Paste, so both lists must keep the same order,
    // and ReadNothing must stay last as the end mark.
    ReadDroppedFiles,
    ReadFileName,
    ReadNative,
    ReadHtml,
    ReadRtf,
    ReadUnicodeText,
    ReadAnsiText,
    ReadDib,
    ReadNothing
};

const int kLocaleBufferChars = 40;
// Bitmaps with more bits per pixel than this, such as 32, are converted to 24 before they are
// inserted.
const WORD kMaxImportedBitCount = 24;

struct ReaderFormat
{
    PasteReader reader;
    // A function instead of a value, because the ids of registered formats are known only at run
    // time.
    UINT (*pfnFormat)();
    // Looked at when the editor picks a format by itself; a format requested by the caller is
    // matched without it.
    bool bRichOnly;
};

UINT DroppedFilesFormat() { return CF_HDROP; }
UINT UnicodeTextFormat() { return CF_UNICODETEXT; }
UINT AnsiTextFormat() { return CF_TEXT; }
UINT DibFormat() { return CF_DIB; }

// Formats by preference; the rich ones only in the rich mode.
const ReaderFormat kReaderFormats[] = {
    {ReadDroppedFiles, &DroppedFilesFormat, true}, {ReadFileName, &GetFileNameClipboardFormat, true},
    {ReadNative, &GetRichTextClipboardFormat, true}, {ReadHtml, &GetHtmlClipboardFormat, true},
    {ReadRtf, &GetRtfClipboardFormat, true},        {ReadUnicodeText, &UnicodeTextFormat, false},
    {ReadAnsiText, &AnsiTextFormat, false},          {ReadDib, &DibFormat, false},
};

// The ANSI code page of the locale that CF_LOCALE names; 0 when absent.
UINT ClipboardLocaleCodePage()
{
    CClipboardBlock block(::GetClipboardData(CF_LOCALE));
    if (!block.IsLocked() || block.GetSize() < sizeof(LCID))
    {
        return 0;
    }
    LCID lcid = 0;
    std::memcpy(&lcid, block.GetData(), sizeof(lcid));
    wchar_t szCodePage[kLocaleBufferChars] = {};
    if (::GetLocaleInfoW(lcid, LOCALE_IDEFAULTANSICODEPAGE, szCodePage, kLocaleBufferChars) == 0)
    {
        return 0;
    }
    // The system returns the number as text, so "1252" becomes 1252. Locales without an ANSI code
    // page yield "0", which the caller treats like a missing locale.
    return static_cast<UINT>(std::wcstoul(szCodePage, nullptr, 10));
}
} // namespace

bool CFxEdit::IsPasteFormatAvailable(bool bRich)
{
    // Windows derives this format from CF_TEXT as well, so ANSI text alone also passes this test.
    // It is enough in both modes.
    if (::IsClipboardFormatAvailable(CF_UNICODETEXT))
    {
        return true;
    }
    // A file list alone (as file managers copy several files) is pasted too.
    return bRich && (IsHtmlOnClipboard() || IsRtfOnClipboard() || IsRichTextOnClipboard() ||
                     IsFileNameOnClipboard() || ::IsClipboardFormatAvailable(CF_DIB) ||
                     ::IsClipboardFormatAvailable(CF_HDROP));
}

bool CFxEdit::CanPaste() const
{
    return !m_bReadOnly && IsPasteFormatAvailable(m_nMode == FxEditModeRich) && m_hWnd != nullptr &&
           IsWindowEnabled();
}

void CFxEdit::OnPaste()
{
    Paste(0);
}

int CFxEdit::ChooseFirstPasteReader(UINT nFormat) const
{
    // A requested format goes straight to its reader, without a look at the mode or at what the
    // clipboard holds. The native format is left out: a request for it falls through to the search
    // below, where files and file names come before it. The test for 0 keeps "no request" from
    // matching an unregistered format.
    for (const ReaderFormat& entry : kReaderFormats)
    {
        if (nFormat != 0 && entry.reader != ReadNative && nFormat == entry.pfnFormat())
        {
            return entry.reader;
        }
    }
    const bool bRich = m_nMode == FxEditModeRich;
    for (const ReaderFormat& entry : kReaderFormats)
    {
        const UINT nId = entry.pfnFormat();
        if ((bRich || !entry.bRichOnly) && nId != 0 && ::IsClipboardFormatAvailable(nId))
        {
            return entry.reader;
        }
    }
    return ReadNothing;
}

void CFxEdit::Paste(UINT nFormat)
{
    if (!CanPaste())
    {
        return;
    }
    {
        CStatusMessageScope busy(MainStatusPane, GetBusyStatusText(L"MAIN_WND_STATUS_WAIT"), CString());
        if (!::OpenClipboard(m_hWnd))
        {
            LogPrintf(L"Error: Unable to open clipboard [Edit->Paste]");
            return;
        }
        using Reader = int (CFxEdit::*)();
        static const Reader kReaders[] = {&CFxEdit::PasteDroppedFiles, &CFxEdit::PasteFileName,
                                          &CFxEdit::PasteNativeFormat, &CFxEdit::PasteHtmlFormat,
                                          &CFxEdit::PasteRtfFormat,    &CFxEdit::PasteUnicodeText,
                                          &CFxEdit::PasteAnsiText,     &CFxEdit::PasteDib};
        try
        {
            // Unreadable HTML (3) hands over to RTF (4), unreadable RTF to Unicode text (5), and
            // inserted text answers 8, which ends the loop. Each reader answers a higher number
            // than its own, so the chain cannot run in circles; a new reader must keep to that.
            // Exceptions are caught here so that the clipboard is closed in any case.
            for (int nReader = ChooseFirstPasteReader(nFormat); nReader >= 0 && nReader < ReadNothing;)
            {
                nReader = (this->*kReaders[nReader])();
            }
        }
        catch (...)
        {
            LogPrintf(L"Error: General exception caught in CFxEdit::Paste");
        }
        ::CloseClipboard();
    }
    // Reached after a failed reader too, but not when pasting is not allowed or the clipboard
    // could not be opened.
    ClearSearchHits();
    ScrollToCaret(true, nullptr);
}

// ---- readers: each answers the reader that follows it ----

// Each listed file that exists becomes an attachment, one undo step each.
int CFxEdit::PasteDroppedFiles()
{
    HANDLE hData = ::GetClipboardData(CF_HDROP);
    if (hData == nullptr)
    {
        return ReadNothing;
    }
    bool bInserted = false;
    for (const CString& strPath : GetDroppedFilePaths(static_cast<HDROP>(hData)))
    {
        if (FileExists(strPath))
        {
            // The import stands on the left of the || on purpose: the other way round, the first
            // success would stop all later files from being imported.
            bInserted = ImportAttachmentFile(strPath) || bInserted;
        }
    }
    return bInserted ? ReadNothing : ReadFileName;
}

int CFxEdit::PasteFileName()
{
    const UINT nFormat = GetFileNameClipboardFormat();
    HANDLE hData = nFormat != 0 ? ::GetClipboardData(nFormat) : nullptr;
    if (hData == nullptr)
    {
        return ReadNothing;
    }
    CClipboardBlock block(hData);
    const CString strPath = block.IsLocked() ? block.GetWideText() : CString();
    // The && binds before the ?:, so an empty path and a failed import both lead on to the native
    // format.
    return !strPath.IsEmpty() && ImportAttachmentFile(strPath) ? ReadNothing : ReadNative;
}

// A reader of one byte format: absent data ends the chain, a block that
// cannot be locked or read hands over to nOnFailure.
int CFxEdit::PasteByteFormat(UINT nFormat, ByteReader pfnRead, int nOnFailure)
{
    HANDLE hData = nFormat != 0 ? ::GetClipboardData(nFormat) : nullptr;
    if (hData == nullptr)
    {
        return ReadNothing;
    }
    CClipboardBlock block(hData);
    return block.IsLocked() && (this->*pfnRead)(block.GetData(), block.GetSize()) ? ReadNothing : nOnFailure;
}

int CFxEdit::PasteNativeFormat()
{
    // Native data that cannot be read goes on to RTF and skips HTML.
    return PasteByteFormat(GetRichTextClipboardFormat(), &CFxEdit::PasteRichTextData, ReadRtf);
}

int CFxEdit::PasteHtmlFormat()
{
    return PasteByteFormat(GetHtmlClipboardFormat(), &CFxEdit::PasteHtmlData, ReadRtf);
}

int CFxEdit::PasteRtfFormat()
{
    return PasteByteFormat(GetRtfClipboardFormat(), &CFxEdit::PasteRtfData, ReadUnicodeText);
}

int CFxEdit::PasteUnicodeText()
{
    // Missing data hands over to the ANSI reader, while a block that cannot be locked ends the
    // chain with nothing inserted.
    HANDLE hData = ::GetClipboardData(CF_UNICODETEXT);
    if (hData == nullptr)
    {
        return ReadAnsiText;
    }
    CClipboardBlock block(hData);
    if (block.IsLocked())
    {
        InsertText(block.GetWideText(), true, true);
    }
    return ReadNothing;
}

int CFxEdit::PasteAnsiText()
{
    HANDLE hData = ::GetClipboardData(CF_TEXT);
    if (hData == nullptr)
    {
        return ReadDib;
    }
    CClipboardBlock block(hData);
    if (!block.IsLocked())
    {
        return ReadNothing;
    }
    const CStringA strBytes = block.GetNarrowText();
    // The code page is settled in three steps: the clipboard's locale, then detection from the
    // bytes, then the system's ANSI code page. Each step runs only when the one before gave 0.
    UINT nCodePage = ClipboardLocaleCodePage();
    if (nCodePage == 0)
    {
        nCodePage = DetectCodePage(strBytes.GetString());
    }
    if (nCodePage == 0)
    {
        nCodePage = ::GetACP();
    }
    InsertText(MultiByteToWide(strBytes.GetString(), nCodePage), true, true);
    return ReadNothing;
}

int CFxEdit::PasteDib()
{
    CClipboardBlock block(::GetClipboardData(CF_DIB));
    if (!block.IsLocked())
    {
        return ReadNothing;
    }
    auto pImage = std::make_unique<CDibImage>();
    // Data that is refused or has an invalid header is dropped together with the image object,
    // which the unique_ptr deletes.
    if (pImage->SetPackedDib(block.GetData(), block.GetSize()) && IsValidDibHeader(pImage->GetHeader()))
    {
        if (pImage->GetBitCount() > kMaxImportedBitCount)
        {
            pImage->ConvertTo24Bit();
        }
        // release() gives up ownership, so from here on the image is no longer deleted by this
        // method.
        InsertImage(pImage.release());
    }
    return ReadNothing;
}
