/*
 * Turns an attachment's name into a valid file name and writes its data to a new file. The folder
 * part is dropped first, then base and extension are cleaned separately and joined again.
 * WriteAttachmentToNewFile tries numbered variants of that name through WriteNewFile, whose
 * bExists result decides between trying the next number and giving up.
 */
#include "AttachmentFileName.h"

#include "ChunkedBuffer.h"
#include "FileUtils.h"
#include "Logger.h"

#include "Shared/framework/CFile.h"

#include <windows.h>

namespace
{
const int kMaxExtensionLength = 32;
const int kMaxNumberedTries = 10000;
// "[n]" as long as it gets within kMaxNumberedTries.
const int kNumberRoom = 7;

// Expects the base without its extension. Besides the fixed names it matches COM or LPT followed
// by one digit, where the superscripts one, two and three count as digits, as they do for Windows.
bool IsReservedDeviceName(const CString& strBase)
{
    static const wchar_t* const s_names[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$", L"CLOCK$"};
    for (const wchar_t* pszName : s_names)
    {
        if (strBase.CompareNoCase(pszName) == 0)
        {
            return true;
        }
    }
    if (strBase.GetLength() != 4)
    {
        return false;
    }
    CString strStem = strBase.Left(3);
    const wchar_t chDigit = strBase[3];
    const bool bDigit = (chDigit >= L'0' && chDigit <= L'9') || chDigit == 0x00B9 || chDigit == 0x00B2 ||
                        chDigit == 0x00B3;
    return bDigit && (strStem.CompareNoCase(L"COM") == 0 || strStem.CompareNoCase(L"LPT") == 0);
}

CString ValidExtension(const CString& strPlain)
{
    CString strExtension = MakeValidFileName(ExtractFileExtension(strPlain));
    if (strExtension.GetLength() > kMaxExtensionLength)
    {
        strExtension.Truncate(kMaxExtensionLength);
        // The cut can leave a blank at the end, so the result may be shorter than the limit.
        strExtension.Trim();
    }
    return strExtension;
}

CString ValidBase(const CString& strPlain)
{
    // The last dot splits the name: "a.tar.gz" gives "a.tar". A leading dot is no split point,
    // since nothing stands before it.
    const int nDot = strPlain.ReverseFind(L'.');
    CString strBase = MakeValidFileName(nDot > 0 ? strPlain.Left(nDot) : strPlain);
    if (strBase.IsEmpty())
    {
        return L"attachment";
    }
    // The system would open the device of that name, whatever the extension.
    return IsReservedDeviceName(strBase) ? L"_" + strBase : strBase;
}

CString PlainName(const CString& strAttachmentName)
{
    return ExtractFileName(strAttachmentName);
}

CString DottedExtension(const CString& strExtension)
{
    return strExtension.IsEmpty() ? CString() : L"." + strExtension;
}

bool WriteNewFile(const CString& strPath, const CChunkedBuffer& data, bool& bExists)
{
    // CREATE_NEW tests and creates in one step, so a file made by another program in between is
    // never overwritten.
    HANDLE hFile = ::CreateFileW(strPath, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        const DWORD dwError = ::GetLastError();
        // Only a name already taken lets the caller go on; other errors would recur with the next
        // number.
        bExists = dwError == ERROR_FILE_EXISTS || dwError == ERROR_ALREADY_EXISTS;
        return false;
    }
    bExists = false;
    CFile file(hFile);
    bool bWritten = data.Write(file);
    try
    {
        // Closed explicitly so that a failure on closing counts as a failed write, and before the
        // deletion, which the handle's share mode of 0 would block.
        file.Close();
    }
    catch (...)
    {
        bWritten = false;
    }
    if (!bWritten)
    {
        ::DeleteFileW(strPath);
    }
    return bWritten;
}
} // namespace

CString MakeAttachmentFileName(const CString& strAttachmentName)
{
    const CString strPlain = PlainName(strAttachmentName);
    return ValidBase(strPlain) + DottedExtension(ValidExtension(strPlain));
}

bool WriteAttachmentToNewFile(const CString& strFolder, const CString& strAttachmentName, const CChunkedBuffer& data,
                              CString& strPath)
{
    const CString strPlain = PlainName(strAttachmentName);
    const CString strDotted = DottedExtension(ValidExtension(strPlain));
    CString strBase = ValidBase(strPlain);
    // Room for the number is set aside even for the plain name, so the base is the same in every
    // try. A 20-unit folder and ".pdf" leave 260 - 1 - 20 - 4 - 7 = 228 units.
    const int nRoom = MAX_PATH - 1 - strFolder.GetLength() - strDotted.GetLength() - kNumberRoom;
    if (nRoom < 1)
    {
        LogPrintf(L"Error: No room for a file name in %s", strFolder.GetString());
        return false;
    }
    if (strBase.GetLength() > nRoom)
    {
        strBase.Truncate(nRoom);
    }
    // Try 0 is the plain name, the others carry "[1]" to "[10000]".
    for (int n = 0; n <= kMaxNumberedTries; ++n)
    {
        CString strCandidate;
        if (n == 0)
        {
            strCandidate = strFolder + strBase + strDotted;
        }
        else
        {
            strCandidate.Format(L"%s%s[%d]%s", strFolder.GetString(), strBase.GetString(), n, strDotted.GetString());
        }
        bool bExists = false;
        if (WriteNewFile(strCandidate, data, bExists))
        {
            strPath = strCandidate;
            return true;
        }
        if (!bExists)
        {
            LogPrintf(L"Error: Cannot write attachment file %s", strCandidate.GetString());
            return false;
        }
    }
    return false;
}
