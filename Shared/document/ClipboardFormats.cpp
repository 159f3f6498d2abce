/*
 * Registers the program's clipboard formats on demand, tests for them on the clipboard and writes
 * plain text to it. The getters go through RegisterFormat, which takes the name from kFormats and
 * keeps the id in g_formats under the same index. The availability tests call the getters, so
 * asking about a format also registers it.
 */
#include "ClipboardFormats.h"

#include "Shared/core/Logger.h"
#include "Shared/framework/CSharedFile.h"
#include "Shared/framework/CWinApp.h"
#include "Shared/framework/CWnd.h"

namespace
{
enum FormatIndex
{
    kNoteData,
    kTreeData,
    kTreeDataVersioned,
    kFileName,
    kFileGroupDescriptor,
    kFileContents,
    kHtml,
    kRtf,
    kRichText,
    kFormatCount
};

struct FormatName
{
    LPCWSTR m_pszName;
    LPCWSTR m_pszFailure; // logged with the error code; null: logged by the caller
};

// Indexed by FormatIndex, so the rows must stay in the order of the enum. A missing last row would
// compile and leave a null name. Windows gives the same id to each program that registers the same
// string, so changing a name breaks exchange with programs that use the old one.
const FormatName kFormats[kFormatCount] = {
    {L"Tarvessa Note Data", L"Error: unable to register clipboard note data format (error code %d)."},
    {L"Tarvessa Tree Data", nullptr},
    {L"Tarvessa Tree Data v100", nullptr},
    {L"FileNameW", L"Error: unable to register file name clipboard OLE data format (error code %d)."},
    {L"FileGroupDescriptorW",
     L"Error: unable to register file group descriptor name clipboard OLE data format (error code %d)."},
    {L"FileContents", L"Error: unable to register file contents clipboard OLE data format (error code %d)."},
    {L"HTML Format", L"Error: unable to register HTML exchange clipboard OLE data format (error code %d)."},
    {L"Rich Text Format", L"Error: unable to register RTF exchange clipboard OLE data format (error code %d)."},
    {L"Tarvessa Rich Text Format",
     L"Error: unable to register Tarvessa Rich Text exchange clipboard OLE data format (error code %d)."},
};

const int kDisplayNameChars = 1024;

// Registered ids; 0 until registration succeeds. Registration runs on the
// UI thread.
UINT g_formats[kFormatCount] = {};

UINT RegisterFormat(FormatIndex nIndex)
{
    if (g_formats[nIndex] == 0)
    {
        g_formats[nIndex] = RegisterClipboardFormatW(kFormats[nIndex].m_pszName);
        if (g_formats[nIndex] == 0 && kFormats[nIndex].m_pszFailure != nullptr)
        {
            LogPrintf(kFormats[nIndex].m_pszFailure, static_cast<int>(GetLastError()));
        }
    }
    return g_formats[nIndex];
}

bool IsOnClipboard(UINT nFormat)
{
    // IsClipboardFormatAvailable does not need the clipboard to be open, so no OpenClipboard and
    // CloseClipboard pair is required here.
    return nFormat != 0 && IsClipboardFormatAvailable(nFormat);
}
} // namespace

UINT GetNoteDataClipboardFormat()
{
    return RegisterFormat(kNoteData);
}

UINT GetTreeDataClipboardFormat(bool bVersioned)
{
    // Both names are registered whichever is asked for. Their rows in kFormats carry no failure
    // text, so a failure is logged below for the requested format alone.
    RegisterFormat(kTreeData);
    RegisterFormat(kTreeDataVersioned);
    UINT nFormat = g_formats[bVersioned ? kTreeDataVersioned : kTreeData];
    if (nFormat == 0)
    {
        LogPrintf(L"Error: unable to register clipboard tree data format (error code %d).",
                  static_cast<int>(GetLastError()));
    }
    return nFormat;
}

UINT GetFileNameClipboardFormat()
{
    return RegisterFormat(kFileName);
}

UINT GetFileGroupDescriptorClipboardFormat()
{
    return RegisterFormat(kFileGroupDescriptor);
}

UINT GetFileContentsClipboardFormat()
{
    return RegisterFormat(kFileContents);
}

UINT GetHtmlClipboardFormat()
{
    return RegisterFormat(kHtml);
}

UINT GetRtfClipboardFormat()
{
    return RegisterFormat(kRtf);
}

UINT GetRichTextClipboardFormat()
{
    return RegisterFormat(kRichText);
}

bool IsNoteDataOnClipboard()
{
    return IsOnClipboard(GetNoteDataClipboardFormat());
}

bool IsTreeDataOnClipboard(bool bVersioned)
{
    return IsOnClipboard(GetTreeDataClipboardFormat(bVersioned));
}

bool IsFileNameOnClipboard()
{
    return IsOnClipboard(GetFileNameClipboardFormat());
}

bool IsHtmlOnClipboard()
{
    return IsOnClipboard(GetHtmlClipboardFormat());
}

bool IsRtfOnClipboard()
{
    return IsOnClipboard(GetRtfClipboardFormat());
}

bool IsRichTextOnClipboard()
{
    return IsOnClipboard(GetRichTextClipboardFormat());
}

CString GetClipboardFormatDisplayName(UINT nFormat)
{
    wchar_t szName[kDisplayNameChars] = {};
    // GetClipboardFormatNameW returns 0 for predefined formats, so CF_UNICODETEXT and CF_DIB fall
    // through to the fixed names below.
    if (GetClipboardFormatNameW(nFormat, szName, kDisplayNameChars) > 0)
    {
        return szName;
    }
    if (nFormat == CF_UNICODETEXT)
    {
        return L"Unformatted Text";
    }
    return nFormat == CF_DIB ? L"Device-Independent Bitmap" : L"";
}

HWND GetClipboardOwnerWindow()
{
    // The application object is tested first, so the main window is not asked for when there is
    // none.
    CWnd* pMain = AfxGetApp() != nullptr ? AfxGetMainWnd() : nullptr;
    return pMain != nullptr ? pMain->GetSafeHwnd() : nullptr;
}

void CopyTextToClipboard(const CString& strText)
{
    try
    {
        if (!OpenClipboard(GetClipboardOwnerWindow()))
        {
            return;
        }
        // Has to come before SetClipboardData: it removes the old contents in their various
        // formats and makes the window given to OpenClipboard the owner.
        if (EmptyClipboard())
        {
            CSharedFile file(GMEM_MOVEABLE, 4096);
            // CF_UNICODETEXT data must end in a NUL, hence the + 1: "abc" writes 4 units, 8 bytes.
            file.Write(strText.GetString(), static_cast<UINT>((strText.GetLength() + 1) * sizeof(wchar_t)));
            HGLOBAL hData = file.Detach();
            // After a successful SetClipboardData the system owns the block and it must not be
            // freed here; after a failure it still belongs to this function.
            if (hData != nullptr && SetClipboardData(CF_UNICODETEXT, hData) == nullptr)
            {
                GlobalFree(hData);
            }
        }
        CloseClipboard();
    }
    catch (...)
    {
        CloseClipboard();
        LogPrintf(L"Error: general exception caught on copying text in to clipboard");
    }
}
