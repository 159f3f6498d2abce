#pragma once

#include "Shared/framework/CString.h"

#include <vector>

// Import into and export from a data file through the data model, as the
// program's File menu does; file choices are the given paths.
class CModelTransfer
{
public:
    explicit CModelTransfer(const CString& strDataFile);

    // Makes a new data file as the program does (its key, creator text and
    // root folder), replacing an existing one; 0 done, 1 failed.
    int Create();
    // Appends the files' items at the end of the root folder (of a new data
    // file when there is none); 0 done, 1 failed.
    int Import(const std::vector<CString>& sources);
    // Writes the root folder's items into the target (HTML, RTF or text by
    // its extension); 0 done, 1 failed.
    int Export(const CString& strTarget);
    // Prints the plain text of one note, named by its captions below the root
    // joined by '/' (the first match at each level) or by its 32-digit id;
    // 0 done, 1 no such note or no file.
    int PrintNote(const CString& strNote);
    // Prints the facts and attributes of one folder or note, named as for
    // PrintNote: "key: value" lines (id, kind, caption, dates in UTC, size
    // estimate in bytes, contents, attribute fields); 0 done, 1 no such item.
    int PrintItem(const CString& strItem);

private:
    CString m_strDataFile;
};
