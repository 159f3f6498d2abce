#pragma once

#include "Shared/framework/CString.h"

class CByteBuffer;
class CChunkedBuffer;

// Free helpers over paths and files. Paths are UTF-16; folder paths returned
// here end with a backslash. None of them throws (except on out-of-memory);
// failures give false, an empty text or the input unchanged.

// True when the system reports attributes for the path (files and folders).
bool FileExists(LPCWSTR pszPath);
bool FolderExists(LPCWSTR pszPath);

// Last-write time in local time as an OLE date (days since 30 Dec 1899);
// 0.0 when the file cannot be queried.
double GetFileModifiedTime(LPCWSTR pszPath);

// Up to and including the last '\', '/' or ':'; empty when there is none or
// it is the first character.
CString ExtractFolderPath(const CString& strPath);
// After the last '\', '/' or ':' (the whole path when there is none or it is
// the first character); optionally without the text from its last '.'.
CString ExtractFileName(const CString& strPath, bool bWithoutExtension = false);
// After the last '.' of the whole path; a '.' at index 0 does not count.
CString ExtractFileExtension(const CString& strPath);

// True when both name the same file as Windows compares paths: the full
// paths, equal but for letter case (ordinal). Empty paths name nothing.
bool IsSameFilePath(const CString& strFirst, const CString& strSecond);

// Turns free text (an item caption) into a file name of at most 130 units.
// A name taken from imported data, reduced to a plain file name that stays
// inside the folder it is written to: no folder part, no reserved
// characters, not "." or ".."; pszFallback when nothing usable remains.
CString MakePlainFileName(const CString& strName, LPCWSTR pszFallback);
CString MakeValidFileName(const CString& strText);

// The running program file; computed once. Without a module name the
// fallback is the current folder plus the name set below.
CString GetAppExePath();
// Program file name used when the system cannot name the module.
void SetAppExeFallbackName(LPCWSTR pszFileName);
CString GetAppFolder();
CString GetCurrentFolder();
CString GetTempFolder();
CString GetMyDocumentsFolder();
CString GetSystemFontsFolder();

// Finds a stored path that moved with a portable installation (other drive
// letter, or the program folder); the path unchanged when nothing is found.
CString CorrectPortablePath(const CString& strPath);

// The file helpers below open exactly the given path, admit no other opener
// meanwhile and refuse anything but a disk file (devices, pipes, folders).

// Reads the whole file; an empty file gives true and an empty buffer. Files
// of 4 GiB or more are refused. The buffer is empty after a failure.
bool ReadFileToBuffer(LPCWSTR pszPath, CByteBuffer& buffer);
// Reads the whole file in 8192-byte chunks, never past the size it had when
// opened; files of 4 GiB or more are refused. The buffer is empty after a
// failure.
bool ReadFileToChunkedBuffer(LPCWSTR pszPath, CChunkedBuffer& buffer);
// Overwrites an existing file's content with zero bytes, keeping its length;
// false when it cannot be opened or written.
bool WipeFileContent(LPCWSTR pszPath);
