/*
 * Runs one command of the data file tool and turns its outcome into an exit code. Run chooses
 * between the model transfer, the file walker and this class's own handlers. The handlers that
 * take arguments parse them before opening the shared m_store, so bad input is refused without
 * opening the data file. Once the store is open, a handler leaves through Finish, which closes it
 * and maps success to 0 and failure to 1.
 */
#include "tools/ddbtool/DdbTool.h"

#include "Shared/framework/CFile.h"
#include "app/model/DataCenter.h"
#include "app/model/DatabaseKeyBlock.h"
#include "tools/ddbtool/FileWalker.h"
#include "tools/ddbtool/ModelTransfer.h"
#include "tools/ddbtool/OutlinePrinter.h"
#include "tools/ddbtool/ToolOutput.h"

#include <cwchar>
#include <string>

namespace
{
// Repair installs this as the store's repair request probe for the length of its own open; other
// commands open the store without it.
bool AlwaysRepair()
{
    return true;
}

bool ReadWholeFile(LPCWSTR pszPath, CByteBuffer& data)
{
    CFile file;
    // Other writers are shut out while the file is open, so the length measured below stays the
    // length that is read.
    if (!file.Open(pszPath, CFile::modeRead | CFile::shareDenyWrite))
    {
        return false;
    }
    // An exception from GetLength or Read is swallowed here and ends in the plain false at the
    // bottom; the caller words the error.
    try
    {
        const ULONGLONG nLength = file.GetLength();
        // CFile::Read takes a 32-bit count, so longer files are refused before the length is cast
        // to UINT. An empty file skips Resize and Read, succeeds, and leaves data as it was passed
        // in.
        if (nLength > 0xFFFFFFFFULL || (nLength != 0 && data.Resize(nLength) == nullptr))
        {
            return false;
        }
        return nLength == 0 || file.Read(data.GetData(), static_cast<UINT>(nLength)) == nLength;
    }
    catch (CException&)
    {
    }
    return false;
}

bool DecodeHex(LPCWSTR pszHex, CByteBuffer& data)
{
    const size_t nDigits = wcslen(pszHex);
    if (nDigits % 2 != 0)
    {
        return false;
    }
    data.Resize(nDigits / 2);
    for (size_t i = 0; i < nDigits / 2; ++i)
    {
        // wcstoul would run on into the following digits, so each pair is copied into its own
        // terminated string: "0A1B" is converted as 0A, then as 1B.
        wchar_t szByte[3] = {pszHex[2 * i], pszHex[2 * i + 1], 0};
        wchar_t* pEnd = nullptr;
        const unsigned long nValue = wcstoul(szByte, &pEnd, 16);
        // The conversion has to use both characters. For "0G" it stops at the G, and the function
        // fails with data already resized and partly filled.
        if (pEnd != szByte + 2)
        {
            return false;
        }
        data.GetData()[i] = static_cast<BYTE>(nValue);
    }
    return true;
}

void EncodeUtf8(const CString& strText, CByteBuffer& data)
{
    const int nLength = strText.GetLength();
    // The first call only measures, the second one converts. The length is passed explicitly, so
    // no terminator is counted or written, and an empty text gives 0 bytes and skips the second
    // call.
    const int nBytes = ::WideCharToMultiByte(CP_UTF8, 0, strText, nLength, nullptr, 0, nullptr, nullptr);
    data.Resize(nBytes);
    if (nBytes > 0)
    {
        ::WideCharToMultiByte(CP_UTF8, 0, strText, nLength, reinterpret_cast<char*>(data.GetData()), nBytes, nullptr,
                              nullptr);
    }
}

// Accepts the text only if the conversion reaches its end: "12x" stops at the x and fails. The
// empty string needs its own test, because there too the end pointer stands on the terminator.
// nValue is overwritten even on failure.
bool ParseNumber(const CString& strArg, unsigned long& nValue)
{
    wchar_t* pEnd = nullptr;
    nValue = wcstoul(strArg, &pEnd, 10);
    return !strArg.IsEmpty() && pEnd != nullptr && *pEnd == 0;
}

CString IdText(const CRecordId& id)
{
    CString strText;
    return id.ToString(strText);
}
} // namespace

// Only a reference to the options is kept, so the caller's object has to outlive the tool.
CDdbTool::CDdbTool(const DdbToolOptions& options) : m_options(options)
{
}

// Returns the exit code of the chosen command. A wrong argument count gives 2 before any file is
// touched, and so does an unknown command, which also prints the usage.
int CDdbTool::Run()
{
    const CString& strCommand = m_options.m_strCommand;
    if (strCommand == L"outline")
    {
        return ExpectArgs(0) ? Outline() : 2;
    }
    // Import takes one or more files, which the exact count of ExpectArgs can't express. Without
    // files this test fails, and control runs on to the unknown command branch.
    if (strCommand == L"import" && !m_options.m_args.empty())
    {
        return CModelTransfer(m_options.m_strFile).Import(m_options.m_args);
    }
    if (strCommand == L"export")
    {
        return ExpectArgs(1) ? CModelTransfer(m_options.m_strFile).Export(m_options.m_args[0]) : 2;
    }
    if (strCommand == L"note")
    {
        return ExpectArgs(1) ? CModelTransfer(m_options.m_strFile).PrintNote(m_options.m_args[0]) : 2;
    }
    if (strCommand == L"item")
    {
        return ExpectArgs(1) ? CModelTransfer(m_options.m_strFile).PrintItem(m_options.m_args[0]) : 2;
    }
    // These three views get only the path: they neither open m_store nor use a key.
    if (strCommand == L"header" || strCommand == L"list" || strCommand == L"check")
    {
        if (!ExpectArgs(0))
        {
            return 2;
        }
        CFileWalker walker(m_options.m_strFile);
        return strCommand == L"header" ? walker.PrintHeader()
               : strCommand == L"list" ? walker.PrintRecords()
                                       : walker.Check();
    }
    // Each row ties a command name to its exact argument count and its handler. The count is
    // checked before the call, so handlers index m_args without a test of their own; a handler
    // that reads more arguments needs its row changed too.
    struct Command
    {
        LPCWSTR m_pszName;
        size_t m_nArgs;
        int (CDdbTool::*m_pRun)();
    };
    static const Command kCommands[] = {
        {L"create", 0, &CDdbTool::Create},     {L"add", 2, &CDdbTool::Add},       {L"read", 1, &CDdbTool::Read},
        {L"update", 2, &CDdbTool::Update},     {L"delete", 1, &CDdbTool::Delete}, {L"repair", 0, &CDdbTool::Repair},
        {L"defrag", 0, &CDdbTool::Defragment},
    };
    for (const Command& command : kCommands)
    {
        if (strCommand == command.m_pszName)
        {
            return ExpectArgs(command.m_nArgs) ? (this->*command.m_pRun)() : 2;
        }
    }
    PrintError(L"error: unknown command \"%s\"\n", static_cast<LPCWSTR>(strCommand));
    PrintUsage();
    return 2;
}

void CDdbTool::PrintUsage()
{
    PrintError(L"usage: ddbtool <command> <file> [arguments] [options]\n"
               L"  create                      new data file as the program makes it (replaces an\n"
               L"                              existing one); with --key a bare record store\n"
               L"  add <type> <data>           add a record; prints its id\n"
               L"  read <id>                   write a record's data to stdout (or --out)\n"
               L"  update <id> <data>          replace a record's data\n"
               L"  delete <id>                 delete a record\n"
               L"  header                      print the file header\n"
               L"  list                        print the record chain\n"
               L"  check                       check the file's structure (exit 1 on problems)\n"
               L"  repair                      run the store's repair sequence; prints its changes\n"
               L"                              (exit 3 when it changed the file)\n"
               L"  defrag                      full defragmentation\n"
               L"  outline                     print the tree of folders and notes\n"
               L"  note <captions or id>       print a note's plain text; captions below the root\n"
               L"                              joined by '/' (the first match at each level)\n"
               L"  item <captions or id>       print a folder's or note's id, dates (UTC), size estimate,\n"
               L"                              contents and attributes\n"
               L"  import <file>...            import files (RTF, text, HTML, CSV, ENEX, KNT, any other\n"
               L"                              as an attachment) at the end of the tree (a new\n"
               L"                              data file when there is none)\n"
               L"  export <file>               export the whole tree as HTML (.htm, .html), RTF (.rtf)\n"
               L"                              or text (any other extension)\n"
               L"data: text, @file or hex:0A1B...; id: 32 hex digits or a decimal number\n"
               L"key: the program's data file key unless --key or --key-file gives another\n"
               L"options: --key <text>  --key-file <file>  --reserve <percent>  --out <file>  --log <folder>\n");
}

// The prefixes are tested first, so text that itself begins with "@" or "hex:" can't be given
// literally; it has to come from a file or as hex bytes.
bool CDdbTool::DecodeData(const CString& strArg, CByteBuffer& data)
{
    if (strArg.Left(1) == L"@")
    {
        return ReadWholeFile(strArg.Mid(1), data);
    }
    if (strArg.Left(4) == L"hex:")
    {
        return DecodeHex(static_cast<LPCWSTR>(strArg) + 4, data);
    }
    EncodeUtf8(strArg, data);
    return true;
}

bool CDdbTool::ParseId(const CString& strArg, CRecordId& id)
{
    // The length alone decides the form: text of the full id length is read as hexadecimal even if
    // it has only decimal digits, and anything else as decimal, so "10" is id 10, not 16. The
    // digits are checked before FromString, which leaves id untouched when one is bad.
    if (strArg.GetLength() == CRecordId::kTextLength)
    {
        for (int i = 0; i < strArg.GetLength(); ++i)
        {
            if (!iswxdigit(strArg[i]))
            {
                return false;
            }
        }
        id.FromString(strArg);
        return true;
    }
    unsigned long nValue = 0;
    if (!ParseNumber(strArg, nValue))
    {
        return false;
    }
    id = CRecordId(static_cast<unsigned int>(nValue));
    return true;
}

int CDdbTool::Create()
{
    // An empty key selects a complete file made by the model code. Past this branch a key was
    // given, so Key() below yields that key and not the built-in one.
    if (m_options.m_key.GetSize() == 0)
    {
        return CModelTransfer(m_options.m_strFile).Create(); // a file the program opens
    }
    m_store.SetCreatorText(CDataCenter::GetCreatorText());
    return Finish(m_store.Create(m_options.m_strFile, Key()));
}

int CDdbTool::Add()
{
    unsigned long nType = 0;
    CByteBuffer data;
    // A type has to fit the WORD it is cast to below. A number too large for wcstoul comes back as
    // ULONG_MAX, which the 0xFFFF limit refuses as well.
    if (!ParseNumber(m_options.m_args[0], nType) || nType > 0xFFFF || !DecodeData(m_options.m_args[1], data))
    {
        PrintError(L"error: bad record type or data\n");
        return 2;
    }
    if (!OpenStore())
    {
        return 1;
    }
    const CRecordId id = m_store.AddLiveRecord(data.GetData(), static_cast<UINT32>(data.GetSize()),
                                               static_cast<WORD>(nType), m_options.m_nReserve);
    // A zero id means that no record was added: nothing is printed to stdout, and Finish reports
    // the failure. A script can therefore take the output as the new id.
    if (id.CompareInt(0) != 0)
    {
        PrintOut(L"%s\n", static_cast<LPCWSTR>(IdText(id)));
    }
    return Finish(id.CompareInt(0) != 0);
}

int CDdbTool::Read()
{
    CRecordId id;
    if (!ArgumentId(0, id))
    {
        return 2;
    }
    if (!OpenStore())
    {
        return 1;
    }
    CByteBuffer data;
    if (!m_store.ReadRecord(id, &data))
    {
        PrintError(L"error: no record %s\n", static_cast<LPCWSTR>(IdText(id)));
        return Finish(false);
    }
    // Without an output file the bytes go to stdout unchanged, with no message mixed in, so they
    // can be redirected.
    if (m_options.m_strOutFile.IsEmpty())
    {
        WriteOutBytes(data.GetData(), static_cast<size_t>(data.GetSize()));
        return Finish(true);
    }
    // Opening, writing and closing all sit inside the try, so an exception from any of them is
    // printed and still reaches Finish(false), which closes the store. The explicit Close lets a
    // late error count before success is returned.
    try
    {
        CFile out(m_options.m_strOutFile, CFile::modeCreate | CFile::modeWrite);
        out.Write(data.GetData(), static_cast<UINT>(data.GetSize()));
        out.Close();
        return Finish(true);
    }
    catch (CException& e)
    {
        PrintError(L"error: %s\n", static_cast<LPCWSTR>(e.GetErrorMessageText()));
    }
    return Finish(false);
}

int CDdbTool::Update()
{
    CRecordId id;
    CByteBuffer data;
    // The id is parsed first, and the data is decoded only if the id was good. Both happen before
    // OpenStore, so an unreadable "@" file leaves the store alone.
    if (!ArgumentId(0, id) || !DecodeData(m_options.m_args[1], data))
    {
        PrintError(L"error: bad data\n");
        return 2;
    }
    if (!OpenStore())
    {
        return 1;
    }
    return Finish(m_store.ModifyRecord(id, data.GetData(), static_cast<UINT32>(data.GetSize()), m_options.m_nReserve));
}

int CDdbTool::Delete()
{
    CRecordId id;
    if (!ArgumentId(0, id))
    {
        return 2;
    }
    if (!OpenStore())
    {
        return 1;
    }
    // The store reports success for an unknown id; the tool does not.
    if (m_store.GetRecordType(id) == 0xFFFF)
    {
        PrintError(L"error: no record %s\n", static_cast<LPCWSTR>(IdText(id)));
        return Finish(false);
    }
    return Finish(m_store.DeleteRecord(id));
}

// Prints every change the repair made; exit code 3 when it changed the file.
int CDdbTool::Repair()
{
    // The probe is needed only while the store opens. It is removed before the result is examined,
    // so a failed open doesn't leave it installed for later stores.
    CDataFile::SetRepairRequestProbe(&AlwaysRepair);
    const bool bOpened = OpenStore();
    CDataFile::SetRepairRequestProbe(nullptr);
    if (!bOpened)
    {
        return 1;
    }
    // The list is copied while the store is still open, because it is needed again after Finish
    // has closed the store.
    const std::vector<CString> changes = m_store.GetRepairChanges();
    for (const CString& strChange : changes)
    {
        PrintOut(L"repaired: %s\n", static_cast<LPCWSTR>(strChange));
    }
    // The "no changes" format has no placeholder, so the extra count argument is ignored there.
    PrintOut(changes.empty() ? L"repair: no changes\n" : L"repair: %u change(s)\n", static_cast<UINT>(changes.size()));
    const int nResult = Finish(true);
    // Changes turn a result of 0 into 3, so scripts can tell a repaired file from one that needed
    // nothing; an empty list leaves 0.
    return nResult == 0 && !changes.empty() ? kExitRepaired : nResult;
}

int CDdbTool::Defragment()
{
    if (!OpenStore())
    {
        return 1;
    }
    // Level and length have to be taken before DefragmentFull alters them. The second pair is read
    // in the PrintOut call, before Finish closes the store. The line is printed even when
    // defragmentation fails; the exit code then tells.
    const int nBefore = m_store.GetFragmentationLevel();
    const ULONGLONG nLengthBefore = m_store.GetFileLength();
    const bool bDone = m_store.DefragmentFull();
    PrintOut(L"fragmentation %d%% -> %d%%, file length %I64u -> %I64u\n", nBefore, m_store.GetFragmentationLevel(),
             nLengthBefore, m_store.GetFileLength());
    return Finish(bDone);
}

int CDdbTool::Outline()
{
    // Works on a database object of its own and not on m_store, so it closes that itself and
    // doesn't go through Finish. The result of Print is held in bDone until the database is
    // closed.
    CRecordDatabase database;
    CFileException error;
    if (!database.Open(m_options.m_strFile, Key(), &error))
    {
        PrintError(L"error: cannot open %s (cause %d)\n", static_cast<LPCWSTR>(m_options.m_strFile), error.m_cause);
        return 1;
    }
    COutlinePrinter printer(database);
    bool bDone = printer.Print();
    database.Close(false);
    return bDone ? 0 : 1;
}

// Prints the reason itself when the open fails. Callers then return 1 directly and don't call
// Finish, since there is nothing to close.
bool CDdbTool::OpenStore()
{
    CFileException error;
    if (m_store.Open(m_options.m_strFile, Key(), &error))
    {
        return true;
    }
    PrintError(L"error: cannot open %s (cause %d)\n", static_cast<LPCWSTR>(m_options.m_strFile), error.m_cause);
    return false;
}

// Prints its own error, so callers just return 2. nIndex has to be below the argument count that
// Run checked for the command.
bool CDdbTool::ArgumentId(size_t nIndex, CRecordId& id)
{
    if (ParseId(m_options.m_args[nIndex], id))
    {
        return true;
    }
    PrintError(L"error: bad record id \"%s\"\n", static_cast<LPCWSTR>(m_options.m_args[nIndex]));
    return false;
}

bool CDdbTool::ExpectArgs(size_t nCount)
{
    if (m_options.m_args.size() == nCount)
    {
        return true;
    }
    PrintError(L"error: \"%s\" takes %u argument(s)\n", static_cast<LPCWSTR>(m_options.m_strCommand),
               static_cast<UINT>(nCount));
    return false;
}

// Closes without the quick defragmentation, so only "defrag" moves records.
int CDdbTool::Finish(bool bDone)
{
    // The store is closed before the outcome is looked at, so failed commands release the file
    // too. The general message below follows any detail that the command has already printed.
    m_store.Close(false);
    if (!bDone)
    {
        PrintError(L"error: %s failed\n", static_cast<LPCWSTR>(m_options.m_strCommand));
    }
    return bDone ? 0 : 1;
}

// The pointer refers to the options or to the built-in key; the caller doesn't own it, and it must
// not be used after the options are gone.
const CByteBuffer* CDdbTool::Key() const
{
    return m_options.m_key.GetSize() == 0 ? &GetBuiltInDatabaseKey() : &m_options.m_key;
}
