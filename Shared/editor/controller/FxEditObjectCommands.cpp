/*
 * Runs the insert commands for attachments, pictures, file links, special characters, scans and
 * hyperlinks. The attachment and picture commands check that objects may be edited, ask for files,
 * remember the folder for the next dialog and pass the data to the import and insert methods of
 * the same class. Scans and internal links are only posted to the main window, and hyperlinks go
 * on to EditHyperlink. The two file dialog commands catch exceptions here, so the focus returns to
 * the editor even after a failure.
 */
#include "Shared/editor/win32/FxEdit.h"

#include "Shared/controls/MsgBoxes.h"
#include "Shared/controls/StatusMessageScope.h"
#include "Shared/core/AppConnector.h"
#include "Shared/core/FileUtils.h"
#include "Shared/core/Logger.h"
#include "Shared/core/PrefsBase.h"
#include "Shared/images/DibImage.h"
#include "Shared/editor/win32/FxEditCommands.h"
#include "Shared/framework/CFileDialog.h"
#include "Shared/framework/CWinApp.h"

#include <memory>

namespace
{
// OFN_SHAREAWARE lets the dialog accept a file that another program holds open, so a sharing
// conflict shows up only when the file is read.
const DWORD kOpenFlags = OFN_FILEMUSTEXIST | OFN_ENABLESIZING | OFN_SHAREAWARE | OFN_HIDEREADONLY;

void RememberOpenFolder(const CString& strPath)
{
    if (CPrefsBase* pPrefs = GetPrefs())
    {
        pPrefs->SetLastAccessedFolder(ExtractFolderPath(strPath), true);
    }
}

// Empty without preferences; the callers turn an empty folder into a null initial directory, which
// leaves the choice to the dialog.
CString OpenFolder()
{
    const CPrefsBase* pPrefs = GetPrefs();
    return pPrefs != nullptr ? pPrefs->GetLastAccessedFolder(true) : CString();
}

// The picture of a file by its extension; null when it is of another kind
// or cannot be read.
std::unique_ptr<CDibImage> LoadPictureByExtension(const CString& strPath)
{
    const CString strExtension = ExtractFileExtension(strPath);
    // The extension alone picks the reader, in upper or lower case, so "PHOTO.JPEG" goes to
    // LoadPictureFile. An unknown extension leaves bLoaded false and gives null, just as a failed
    // read does.
    auto pImage = std::make_unique<CDibImage>();
    bool bLoaded = false;
    if (strExtension.CompareNoCase(L"bmp") == 0)
    {
        bLoaded = pImage->LoadBmpFile(strPath);
    }
    else if (strExtension.CompareNoCase(L"png") == 0)
    {
        bLoaded = pImage->LoadPngFile(strPath);
    }
    else if (strExtension.CompareNoCase(L"gif") == 0)
    {
        bLoaded = pImage->LoadGifFile(strPath);
    }
    else if (strExtension.CompareNoCase(L"jpg") == 0 || strExtension.CompareNoCase(L"jpeg") == 0)
    {
        bLoaded = pImage->LoadPictureFile(strPath);
    }
    return bLoaded ? std::move(pImage) : nullptr;
}

// Posts and returns without waiting, so the command runs after the current handler; without a main
// window it is dropped.
void PostToMainWindow(UINT nCommand)
{
    if (CWnd* pMain = AfxGetMainWnd())
    {
        pMain->PostMessage(WM_COMMAND, nCommand, 0);
    }
}
} // namespace

void CFxEdit::OnInsertAttachment()
{
    if (!CanEditObjects())
    {
        return;
    }
    try
    {
        // Title and folder are kept in variables because m_ofn holds bare pointers to their text,
        // which must stay valid through DoModal.
        const CString strTitle = LocalText(L"ATTACHMENT_DLG_CAPTION");
        const CString strFolder = OpenFolder();
        CFileDialog dialog(TRUE, L"*.*", nullptr, kOpenFlags | OFN_ALLOWMULTISELECT, L"All files (*.*)|*.*||", this);
        dialog.m_ofn.lpstrTitle = strTitle;
        dialog.m_ofn.lpstrInitialDir = strFolder.IsEmpty() ? nullptr : strFolder.GetString();
        if (dialog.DoModal() == IDOK)
        {
            CStatusMessageScope busy(MainStatusPane, LoadingText(), CString());
            POSITION pos = dialog.GetStartPosition();
            while (pos != nullptr)
            {
                // GetNextPathName moves pos on. A file that cannot be imported reports its own
                // error in ImportAttachmentFile, and the loop goes on with the next one.
                const CString strPath = dialog.GetNextPathName(pos);
                ImportAttachmentFile(strPath);
                RememberOpenFolder(strPath);
            }
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::OnInsertAttachment");
    }
    SetFocus();
}

void CFxEdit::OnInsertImageFromFile()
{
    if (!CanEditObjects())
    {
        return;
    }
    try
    {
        const CString strTitle = LocalText(L"IMAGE_DLG_CAPTION");
        const CString strFolder = OpenFolder();
        CFileDialog dialog(TRUE, L"*.jpg,*.jpeg,*.gif,*.bmp,*.png", nullptr, kOpenFlags,
                           L"Images (*.jpg; *.jpeg; *.gif; *.bmp; *.png)|*.jpg;*.jpeg;*.gif;*.bmp;*.png||", this);
        dialog.m_ofn.lpstrTitle = strTitle;
        dialog.m_ofn.lpstrInitialDir = strFolder.IsEmpty() ? nullptr : strFolder.GetString();
        if (dialog.DoModal() == IDOK)
        {
            const CString strPath = dialog.GetPathName();
            RememberOpenFolder(strPath);
            CStatusMessageScope busy(MainStatusPane, LoadingText(), CString());
            std::unique_ptr<CDibImage> pImage = LoadPictureByExtension(strPath);
            if (pImage == nullptr)
            {
                ShowObjectError(L"ERR_CANNOT_LOAD_FILE");
            }
            else
            {
                // InsertImage takes ownership and frees the picture even when it refuses it.
                InsertImage(pImage.release());
            }
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::OnInsertImageFromFile");
    }
    SetFocus();
}

void CFxEdit::OnInsertFileLinks()
{
    if (!CanEditObjects())
    {
        return;
    }
    CAppConnector* pHost = GetAppConnector();
    const CString strLinks = pHost != nullptr ? pHost->SelectFileLinks(this) : CString();
    if (!strLinks.IsEmpty())
    {
        InsertText(strLinks, true, true);
    }
    SetFocus();
}

// The system's character map; its full path goes as the program name, never
// through a command line that a blank in the folder would split.
void CFxEdit::OnInsertCharacter()
{
    wchar_t szWindows[MAX_PATH] = {};
    const UINT nLength = ::GetWindowsDirectoryW(szWindows, MAX_PATH);
    // GetWindowsDirectoryW returns the length without the final null, 10 for "C:\Windows", but the
    // needed size when the buffer is too small. That size must not serve as a text length, so it
    // counts as 0.
    const CString strProgram = CString(szWindows, nLength < MAX_PATH ? static_cast<int>(nLength) : 0) +
                               L"\\system32\\charmap.exe";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    // The new process runs on its own; closing its two handles only gives up this side's hold on
    // it.
    if (::CreateProcessW(strProgram, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    {
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
        return;
    }
    LogPrintf(L"Error. Cannot launch shortcut %s. Error code %x.", strProgram.GetString(), ::GetLastError());
}

void CFxEdit::OnScanImage()
{
    PostToMainWindow(IDM_EDIT_INSERT_IMAGE_SCAN);
}

void CFxEdit::OnSelectScanSource()
{
    PostToMainWindow(IDM_EDIT_INSERT_IMAGE_SCAN_SELECT_SOURCE);
}

void CFxEdit::OnInsertInternalLink()
{
    if (!m_bReadOnly && !m_bPassword)
    {
        PostToMainWindow(IDM_EDIT_INSERT_INTERNAL_LINK);
    }
}

void CFxEdit::OnInsertHyperlink()
{
    EditHyperlink();
}
