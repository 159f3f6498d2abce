// ddbtool: creates, edits, inspects, checks, repairs and defragments data
// files through the record store. Used by tests and benchmarks.
#include "tools/ddbtool/DdbTool.h"
#include "tools/ddbtool/ToolHost.h"
#include "tools/ddbtool/ToolOutput.h"

#include <cwchar>

namespace
{
// Reads "--name value" options and the positional arguments; false on an
// unknown option, a missing value or a missing command or file.
bool ParseArguments(int argc, wchar_t** argv, DdbToolOptions& options)
{
    std::vector<CString> positional;
    for (int i = 1; i < argc; ++i)
    {
        const CString strArg(argv[i]);
        if (strArg.Left(2) != L"--")
        {
            positional.push_back(strArg);
            continue;
        }
        if (i + 1 >= argc)
        {
            return false;
        }
        const CString strValue(argv[++i]);
        if (strArg == L"--key")
        {
            CDdbTool::DecodeData(strValue, options.m_key);
        }
        else if (strArg == L"--key-file")
        {
            if (!CDdbTool::DecodeData(L"@" + strValue, options.m_key))
            {
                return false;
            }
        }
        else if (strArg == L"--reserve")
        {
            options.m_nReserve = _wtoi(strValue);
        }
        else if (strArg == L"--out")
        {
            options.m_strOutFile = strValue;
        }
        else if (strArg == L"--log")
        {
            options.m_strLogFolder = strValue;
        }
        else
        {
            return false;
        }
    }
    if (positional.size() < 2)
    {
        return false;
    }
    options.m_strCommand = positional[0];
    options.m_strFile = positional[1];
    options.m_args.assign(positional.begin() + 2, positional.end());
    return true;
}
} // namespace

int wmain(int argc, wchar_t** argv)
{
    DdbToolOptions options;
    if (!ParseArguments(argc, argv, options))
    {
        CDdbTool::PrintUsage();
        return 2;
    }
    CToolHost host(options.m_strLogFolder);
    CDdbTool tool(options);
    return tool.Run();
}
