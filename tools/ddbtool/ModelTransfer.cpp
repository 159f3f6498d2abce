#include "tools/ddbtool/ModelTransfer.h"

#include "Shared/core/FileUtils.h"
#include "app/model/DataCenter.h"
#include "app/model/ModelDialogs.h"
#include "tools/ddbtool/ToolOutput.h"

namespace
{
// Answers file dialogs with the path from the command line and prints what
// the model would show.
class CToolDialogs : public CModelDialogs
{
public:
    explicit CToolDialogs(const CString& strPath) : m_strPath(strPath) { SetModelDialogs(this); }
    ~CToolDialogs() override { SetModelDialogs(nullptr); }

    bool RunFileDialog(const FileDialogRequest&, CWnd*, CString& strPath) override
    {
        strPath = m_strPath;
        return true;
    }
    int ShowMessage(const CString& strText, UINT, const CString&) override
    {
        PrintError(L"message: %s\n", static_cast<LPCWSTR>(strText));
        m_bShown = true;
        return IDOK;
    }

    bool m_bShown = false;

private:
    CString m_strPath;
};
} // namespace

CModelTransfer::CModelTransfer(const CString& strDataFile) : m_strDataFile(strDataFile)
{
}

int CModelTransfer::Create()
{
    CToolDialogs dialogs{CString()};
    CDataCenter dataCenter(nullptr, true);
    if (!dataCenter.CreateFile(m_strDataFile, nullptr))
    {
        PrintError(L"error: cannot create %s\n", static_cast<LPCWSTR>(m_strDataFile));
        return 1;
    }
    dataCenter.CloseFile();
    return 0;
}

int CModelTransfer::Import(const std::vector<CString>& sources)
{
    CToolDialogs dialogs{CString()};
    CDataCenter dataCenter(nullptr, true);
    bool bOpen = FileExists(m_strDataFile) ? dataCenter.LoadFile(m_strDataFile, nullptr) == CDataCenter::kLoadOk
                                           : dataCenter.CreateFile(m_strDataFile, nullptr);
    if (!bOpen)
    {
        PrintError(L"error: cannot open %s\n", static_cast<LPCWSTR>(m_strDataFile));
        return 1;
    }
    CStringArray paths;
    for (const CString& strSource : sources)
    {
        paths.Add(strSource);
    }
    CImportedItemArray items;
    bool bDone = dataCenter.ImportFiles(nullptr, paths, items);
    dataCenter.InsertImportedItems(items, nullptr, -1);
    PrintOut(L"%u item(s) imported\n", static_cast<UINT>(items.size()));
    dataCenter.CloseFile();
    return bDone ? 0 : 1;
}

int CModelTransfer::Export(const CString& strTarget)
{
    CToolDialogs dialogs(strTarget);
    CDataCenter dataCenter(nullptr, true);
    if (dataCenter.LoadFile(m_strDataFile, nullptr) != CDataCenter::kLoadOk)
    {
        PrintError(L"error: cannot open %s\n", static_cast<LPCWSTR>(m_strDataFile));
        return 1;
    }
    CTreeNodeArray items;
    CFolderItem* pRoot = dataCenter.GetRootFolder();
    for (int i = 0; i < pRoot->GetChildCount(false); ++i)
    {
        items.Add(pRoot->GetChild(i, false));
    }
    dataCenter.ExportItems(nullptr, &items);
    dataCenter.CloseFile();
    return !dialogs.m_bShown && FileExists(strTarget) ? 0 : 1;
}
