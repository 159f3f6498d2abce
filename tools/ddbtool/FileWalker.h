#pragma once

#include "Shared/framework/CFile.h"
#include "Shared/framework/CString.h"
#include "Shared/storage/DataFileFormat.h"

#include <vector>

// Read-only views of a data file as it lies on disk, without opening the
// store (which would rewrite the header): the file header, the record chain
// and a structural check of both.
class CFileWalker
{
public:
    explicit CFileWalker(const CString& strPath);

    // Each returns the tool's exit code: 0 fine, 1 unreadable or (check) faulty.
    int PrintHeader();
    int PrintRecords();
    int Check();

    CFileWalker(const CFileWalker&) = delete;
    CFileWalker& operator=(const CFileWalker&) = delete;

private:
    struct Record
    {
        ULONGLONG m_nPosition = 0;
        RecordHeader m_header = {};
    };

    bool Load();
    void WalkRecords();
    void CheckHeader();
    void CheckRecord(const Record& record);
    void CheckDuplicates();
    void CheckSnapshot();
    void Problem(LPCWSTR pszFormat, ...);

    CString m_strPath;
    CFile m_file;
    ULONGLONG m_nLength = 0;
    DataFileHeader m_header = {};
    std::vector<Record> m_records;
    bool m_bPartialTail = false; // fewer than 40 bytes after the last record
    bool m_bOverrun = false;     // the last record claims bytes past the end
    int m_nProblems = 0;
};
