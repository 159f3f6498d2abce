#pragma once

#include "Shared/core/ByteBuffer.h"
#include "Shared/core/RecordId.h"
#include "Shared/framework/CString.h"
#include "Shared/storage/DataFile.h"

#include <vector>

// What the command line asked for.
struct DdbToolOptions
{
    CString m_strCommand;
    CString m_strFile;
    std::vector<CString> m_args; // the command's own arguments
    CByteBuffer m_key;           // empty: the program's key
    int m_nReserve = 0;          // reserve percentage of added and updated records
    CString m_strOutFile;        // read: write the data here instead of stdout
    CString m_strLogFolder;      // empty: no log
};

// The tool's commands. Those that change a file go through the record store;
// the read-only views walk the file as it lies (CFileWalker).
// Exit codes: 0 done, 1 failed, 2 bad arguments, 3 repaired (repair changed
// the file).
class CDdbTool
{
public:
    static const int kExitRepaired = 3;

    explicit CDdbTool(const DdbToolOptions& options);

    int Run();

    static void PrintUsage();
    // "@path" is a file's bytes, "hex:..." hexadecimal bytes, anything else
    // the UTF-8 form of the text. False on a bad argument.
    static bool DecodeData(const CString& strArg, CByteBuffer& data);
    // 32 hexadecimal digits, or a decimal number n for the id with value n.
    static bool ParseId(const CString& strArg, CRecordId& id);

    CDdbTool(const CDdbTool&) = delete;
    CDdbTool& operator=(const CDdbTool&) = delete;

private:
    int Create();
    int Add();
    int Read();
    int Update();
    int Delete();
    int Repair();
    int Defragment();
    int Outline();

    bool OpenStore();
    bool ArgumentId(size_t nIndex, CRecordId& id);
    bool ExpectArgs(size_t nCount);
    int Finish(bool bDone);
    // The key of --key or --key-file, else the program's.
    const CByteBuffer* Key() const;

    const DdbToolOptions& m_options;
    CDataFile m_store;
};
