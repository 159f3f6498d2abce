/*
 * Gives each failure kind a readable text and turns Win32 error codes into the causes of
 * CFileException. A catcher holding a CException reference calls GetErrorMessageText, which
 * reaches the derived class through the virtual GetErrorMessage; the derived versions supply a
 * text and hand it to CopyMessage. File errors usually start in ThrowOsError, which runs the
 * system code through OsErrorToException and keeps both values in the thrown object. The AfxThrow
 * functions at the end build an exception and throw it by value.
 */
#include "CException.h"

#include <cwchar>

// Every DECLARE_DYNAMIC in the header needs its line here, and the second argument must name the
// direct base class. A new exception class needs both.
IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(CInvalidArgException, CException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CException)
IMPLEMENT_DYNAMIC(CResourceException, CException)
IMPLEMENT_DYNAMIC(CFileException, CException)
IMPLEMENT_DYNAMIC(CArchiveException, CException)

namespace
{
// Shared tail of the derived GetErrorMessage methods. lstrcpynW counts the terminator in
// nMaxError, so a long text is cut but still terminated: with nMaxError 5, "Out of memory."
// arrives as "Out " plus the null.
BOOL CopyMessage(LPCWSTR text, LPWSTR lpszError, UINT nMaxError, PUINT pnHelpContext)
{
    // Cleared before the buffer check, so the caller gets a defined help context even when the
    // function returns FALSE.
    if (pnHelpContext != nullptr)
    {
        *pnHelpContext = 0;
    }
    if (lpszError == nullptr || nMaxError == 0)
    {
        return FALSE;
    }
    lstrcpynW(lpszError, text, static_cast<int>(nMaxError));
    return TRUE;
}
} // namespace

// Fallback for classes without a text of their own. The buffer is emptied as well as FALSE
// returned, so a caller that ignores the result still reads a valid, empty string.
BOOL CException::GetErrorMessage(LPWSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const
{
    if (lpszError != nullptr && nMaxError > 0)
    {
        *lpszError = 0;
    }
    if (pnHelpContext != nullptr)
    {
        *pnHelpContext = 0;
    }
    return FALSE;
}

// The call below is virtual, so this one method serves all derived classes. Texts are cut at 1023
// characters, which a very long file name can reach; an exception without a text gives an empty
// string.
CString CException::GetErrorMessageText() const
{
    wchar_t buffer[1024];
    if (!GetErrorMessage(buffer, 1024))
    {
        return CString();
    }
    return CString(buffer);
}

BOOL CMemoryException::GetErrorMessage(LPWSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const
{
    return CopyMessage(L"Out of memory.", lpszError, nMaxError, pnHelpContext);
}

BOOL CInvalidArgException::GetErrorMessage(LPWSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const
{
    return CopyMessage(L"Invalid argument.", lpszError, nMaxError, pnHelpContext);
}

BOOL CNotSupportedException::GetErrorMessage(LPWSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const
{
    return CopyMessage(L"Operation not supported.", lpszError, nMaxError, pnHelpContext);
}

BOOL CResourceException::GetErrorMessage(LPWSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const
{
    return CopyMessage(L"A required resource was unavailable.", lpszError, nMaxError, pnHelpContext);
}

CFileException::CFileException(int cause, LONG lOsError, LPCWSTR lpszFileName)
    : m_cause(cause), m_lOsError(lOsError), m_strFileName(lpszFileName)
{
}

BOOL CFileException::GetErrorMessage(LPWSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const
{
    // Indexed directly by m_cause, so the order must follow the enum in the header, from none (0)
    // to endOfFile (14). Adding a cause means adding a text at the same position and moving the
    // upper bound in the check below.
    static const wchar_t* const texts[] = {
        L"No error occurred.",
        L"An unknown error occurred while accessing %s.",
        L"%s was not found.",
        L"%s contains an invalid path.",
        L"%s could not be opened because there are too many open files.",
        L"Access to %s was denied.",
        L"An invalid file handle was associated with %s.",
        L"%s could not be removed because it is the current directory.",
        L"%s could not be created because the directory is full.",
        L"Seek failed on %s.",
        L"A hardware I/O error was reported while accessing %s.",
        L"A sharing violation occurred while accessing %s.",
        L"A locking violation occurred while accessing %s.",
        L"Disk full while accessing %s.",
        L"An attempt was made to access %s past its end.",
    };
    // m_cause is public and the constructor accepts any int, so this check keeps the index inside
    // the table: a cause of 99 is reported as genericException, entry 1.
    int cause = (m_cause >= none && m_cause <= endOfFile) ? m_cause : genericException;
    CString name = m_strFileName.IsEmpty() ? CString(L"an unnamed file") : m_strFileName;
    CString text;
    // The table entry itself is the format string, so each may hold at most one %s. Entry 0 has
    // none and simply leaves the name unused.
    text.Format(texts[cause], name.GetString());
    return CopyMessage(text, lpszError, nMaxError, pnHelpContext);
}

// Many system codes fall onto one cause, so the mapping cannot be reversed; code that needs the
// exact reason has to look at m_lOsError. Some groupings are broad: ERROR_FILE_EXISTS becomes
// accessDenied, and ERROR_INVALID_HANDLE becomes fileNotFound.
int CFileException::OsErrorToException(LONG lOsError)
{
    switch (lOsError)
    {
    case NO_ERROR:
        return none;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_INVALID_HANDLE:
    case ERROR_NO_MORE_FILES:
    case ERROR_DISK_CHANGE:
        return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_NOT_SAME_DEVICE:
    case ERROR_WRONG_DISK:
    case ERROR_DUP_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_BAD_NET_NAME:
    case ERROR_SHARING_PAUSED:
    case ERROR_ALREADY_ASSIGNED:
    case ERROR_BUFFER_OVERFLOW:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_LEVEL:
    case ERROR_NO_VOLUME_LABEL:
    case ERROR_DIR_NOT_ROOT:
    case ERROR_LABEL_TOO_LONG:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_META_EXPANSION_TOO_LONG:
    case ERROR_DIRECTORY:
        return badPath;
    case ERROR_TOO_MANY_OPEN_FILES:
    case ERROR_SHARING_BUFFER_EXCEEDED:
    case ERROR_TOO_MANY_NAMES:
    case ERROR_NO_MORE_SEARCH_HANDLES:
        return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_INVALID_ACCESS:
    case ERROR_WRITE_PROTECT:
    case ERROR_WRITE_FAULT:
    case ERROR_NETWORK_BUSY:
    case ERROR_BAD_NET_RESP:
    case ERROR_NETNAME_DELETED:
    case ERROR_NETWORK_ACCESS_DENIED:
    case ERROR_REQ_NOT_ACCEP:
    case ERROR_FILE_EXISTS:
    case ERROR_CANNOT_MAKE:
    case ERROR_INVALID_PASSWORD:
    case ERROR_BUSY:
    case ERROR_ALREADY_EXISTS:
    case ERROR_SWAPERROR:
        return accessDenied;
    case ERROR_BAD_FORMAT:
    case ERROR_NOT_DOS_DISK:
    case ERROR_BAD_REM_ADAP:
    case ERROR_BAD_DEV_TYPE:
    case ERROR_INVALID_TARGET_HANDLE:
    case ERROR_INVALID_ORDINAL:
    case ERROR_INVALID_EXE_SIGNATURE:
    case ERROR_BAD_EXE_FORMAT:
        return invalidFile;
    case ERROR_CURRENT_DIRECTORY:
    case ERROR_DIR_NOT_EMPTY:
        return removeCurrentDir;
    case ERROR_NO_SPOOL_SPACE:
        return directoryFull;
    case ERROR_BAD_LENGTH:
    case ERROR_SEEK:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_READ_FAULT:
    case ERROR_NEGATIVE_SEEK:
    case ERROR_SEEK_ON_DEVICE:
        return badSeek;
    case ERROR_BAD_UNIT:
    case ERROR_NOT_READY:
    case ERROR_BAD_COMMAND:
    case ERROR_CRC:
    case ERROR_ADAP_HDW_ERR:
    case ERROR_UNEXP_NET_ERR:
    case ERROR_NET_WRITE_FAULT:
    case ERROR_INVALID_CATEGORY:
    case ERROR_OPERATION_ABORTED:
    case ERROR_IO_INCOMPLETE:
    case ERROR_IO_PENDING:
        return hardIO;
    case ERROR_SHARING_VIOLATION:
        return sharingViolation;
    case ERROR_LOCK_VIOLATION:
    case ERROR_DRIVE_LOCKED:
    case ERROR_LOCK_FAILED:
        return lockViolation;
    case ERROR_HANDLE_EOF:
        return endOfFile;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
        return diskFull;
    // Codes not listed above, ERROR_INVALID_FUNCTION among them, still give a cause that has a
    // text.
    default:
        return genericException;
    }
}

// Throws whatever code it is given, even NO_ERROR, which yields the cause none. Callers must
// therefore test for failure first.
void CFileException::ThrowOsError(LONG lOsError, LPCWSTR lpszFileName)
{
    throw CFileException(OsErrorToException(lOsError), lOsError, lpszFileName);
}

CArchiveException::CArchiveException(int cause, LPCWSTR lpszArchiveName) : m_cause(cause), m_strFileName(lpszArchiveName)
{
}

BOOL CArchiveException::GetErrorMessage(LPWSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const
{
    // Same rule as the file texts: the position equals the enum value, from none (0) to bufferFull
    // (8). These entries take no name, so no formatting is needed and m_strFileName does not
    // appear in the message.
    static const wchar_t* const texts[] = {
        L"No error occurred.",
        L"An unknown error occurred while accessing an archive.",
        L"An attempt was made to write to an archive opened for loading.",
        L"An attempt was made to read past the end of an archive.",
        L"An attempt was made to read from an archive opened for storing.",
        L"The archive has an invalid format.",
        L"The archive contains an unexpected object.",
        L"The archive contains an unsupported version of an object.",
        L"The archive buffer is full.",
    };
    // Causes outside the enum fall back to entry 1, which keeps the lookup within the table.
    int cause = (m_cause >= none && m_cause <= bufferFull) ? m_cause : genericException;
    return CopyMessage(texts[cause], lpszError, nMaxError, pnHelpContext);
}

// Like its siblings below it is declared noreturn, so callers need no return statement after it
// and the compiler may drop code that follows the call.
void AfxThrowMemoryException()
{
    throw CMemoryException();
}

void AfxThrowInvalidArgException()
{
    throw CInvalidArgException();
}

void AfxThrowResourceException()
{
    throw CResourceException();
}

void AfxThrowNotSupportedException()
{
    throw CNotSupportedException();
}

// Takes a cause already chosen by the caller, without the mapping of ThrowOsError. It suits
// failures that have no system code, where lOsError stays -1.
void AfxThrowFileException(int cause, LONG lOsError, LPCWSTR lpszFileName)
{
    throw CFileException(cause, lOsError, lpszFileName);
}

void AfxThrowArchiveException(int cause, LPCWSTR lpszArchiveName)
{
    throw CArchiveException(cause, lpszArchiveName);
}
