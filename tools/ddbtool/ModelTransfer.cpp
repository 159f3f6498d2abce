/*
 * Creates, fills, exports and prints from a data file through the data model. Each command method
 * builds its own CToolDialogs and CDataCenter, opens or creates the file, does its work, closes
 * the file and turns the outcome into 0 or 1. CToolDialogs stands in for the user while it is
 * registered with SetModelDialogs. It is declared before the CDataCenter in each method, so that
 * destruction in reverse order keeps it registered until the data center is gone.
 */
#include "tools/ddbtool/ModelTransfer.h"

#include "Shared/core/FileUtils.h"
#include "app/model/DataCenter.h"
#include "app/model/FolderItem.h"
#include "app/model/ItemExtAttributes.h"
#include "app/model/ModelDialogs.h"
#include "app/model/NoteItem.h"
#include "Shared/document/RichTextDocument.h"
#include "tools/ddbtool/ToolOutput.h"

namespace
{
// Answers file dialogs with the path from the command line and prints what
// the model would show.
class CToolDialogs : public CModelDialogs
{
public:
    // Registration is tied to the lifetime of this object. The destructor sets null whatever was
    // registered before, so two of these must not overlap.
    explicit CToolDialogs(const CString& strPath) : m_strPath(strPath) { SetModelDialogs(this); }
    ~CToolDialogs() override { SetModelDialogs(nullptr); }

    bool RunFileDialog(const FileDialogRequest&, CWnd*, CString& strPath) override
    {
        // Every request gets the same path and counts as confirmed. Only Export supplies a path;
        // the other commands pass an empty string.
        strPath = m_strPath;
        return true;
    }
    int ShowMessage(const CString& strText, UINT, const CString&) override
    {
        // The text goes to stderr, which keeps it out of a note or item printed on stdout. IDOK is
        // the answer whatever buttons were asked for.
        PrintError(L"message: %s\n", static_cast<LPCWSTR>(strText));
        m_bShown = true;
        return IDOK;
    }

    // Set by the first message and not reset; Export reads it to tell failure from success.
    bool m_bShown = false;

private:
    CString m_strPath;
};

// The first item below pFolder whose caption path ("a/b/c") matches; null
// when none.
CTreeNode* FindByCaptions(CFolderItem* pFolder, const CString& strPath)
{
    // Takes one caption per pass. For "a/bc" the first pass has nSlash 1, takes "a" and sets nFrom
    // to 2; the second finds no slash, takes "bc" and stops. The first pass already replaces pNode
    // by a child or null, so pFolder itself is not returned. There is no backtracking: when the
    // first "a" lacks "bc", a later sibling "a" is not tried.
    CTreeNode* pNode = pFolder;
    for (int nFrom = 0; pNode != nullptr && nFrom <= strPath.GetLength();)
    {
        int nSlash = strPath.Find(L'/', nFrom);
        int nTo = nSlash < 0 ? strPath.GetLength() : nSlash;
        CString strCaption = strPath.Mid(nFrom, nTo - nFrom);
        nFrom = nTo + 1;
        // A note in the middle of the path has no children to search, so pNode stays null and the
        // loop ends.
        auto* pParent = pNode->IsFolder() ? static_cast<CFolderItem*>(pNode) : nullptr;
        pNode = nullptr;
        for (int i = 0; pParent != nullptr && i < pParent->GetChildCount(false); ++i)
        {
            CTreeNode* pChild = pParent->GetChild(i, false);
            if (pChild->GetTitle(false) == strCaption)
            {
                pNode = pChild;
                break;
            }
        }
        if (nSlash < 0)
        {
            break;
        }
    }
    return pNode;
}

// Searches parent before children and includes the starting node, so the root can be found by its
// id although no caption path leads to it. Recursion goes as deep as the folders are nested.
CTreeNode* FindById(CTreeNode* pNode, const CRecordId& id)
{
    if (pNode->GetId().Compare(id) == 0)
    {
        return pNode;
    }
    if (!pNode->IsFolder())
    {
        return nullptr;
    }
    auto* pFolder = static_cast<CFolderItem*>(pNode);
    for (int i = 0; i < pFolder->GetChildCount(false); ++i)
    {
        if (CTreeNode* pFound = FindById(pFolder->GetChild(i, false), id))
        {
            return pFound;
        }
    }
    return nullptr;
}
// A text of full id length that gives a nonzero id is searched for as an id only; if that fails,
// captions are not tried. Any other text is taken as a caption path.
CTreeNode* FindItem(CFolderItem* pRoot, const CString& strItem)
{
    CRecordId id;
    id.FromString(strItem);
    return strItem.GetLength() == CRecordId::kTextLength && !id.IsZero() ? FindById(pRoot, id)
                                                                          : FindByCaptions(pRoot, strItem);
}

// "2026-03-02T08:15:00.000Z"
CString UtcText(const FILETIME& ft)
{
    // FileTimeToSystemTime applies no time zone, which is what makes the closing Z correct. A zero
    // FILETIME prints as 1601-01-01T00:00:00.000Z.
    SYSTEMTIME st = {};
    ::FileTimeToSystemTime(&ft, &st);
    CString strText;
    strText.Format(L"%04u-%02u-%02uT%02u:%02u:%02u.%03uZ", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
                   st.wSecond, st.wMilliseconds);
    return strText;
}

// The flag decides, not the value, so a black that was set prints as 000000 and not as "none". The
// digits are the raw COLORREF with red in the low byte: RGB(255, 0, 0) prints as 0000FF.
CString ColorText(const CItemExtAttributes& block, BYTE nFlag, COLORREF cr)
{
    CString strText = L"none";
    if (block.HasFlag(nFlag))
    {
        strText.Format(L"%06X", static_cast<unsigned>(cr));
    }
    return strText;
}

void PrintAttributes(CTreeNode* pNode)
{
    // The block can be null, and then a default-constructed one is printed, so the output has the
    // same lines for every item.
    const auto* pBlock = static_cast<CItemExtAttributes*>(pNode->GetExtAttributes(false));
    CItemExtAttributes empty;
    const CItemExtAttributes& block = pBlock != nullptr ? *pBlock : empty;
    CString strFlags;
    // Each name brings its own leading blank: two flags give "flags: read-only bold", none gives
    // "flags:" with nothing after it.
    const struct
    {
        BYTE nFlag;
        LPCWSTR pszName;
    } kFlags[] = {{CItemExtAttributes::kReadOnly, L" read-only"},
                  {CItemExtAttributes::kBold, L" bold"},
                  {CItemExtAttributes::kTextColorSet, L" caption-colour"},
                  {CItemExtAttributes::kOwnAlarm, L" own-reminder"},
                  {CItemExtAttributes::kBackColorSet, L" background-colour"}};
    for (const auto& flag : kFlags)
    {
        if (block.HasFlag(flag.nFlag))
        {
            strFlags += flag.pszName;
        }
    }
    PrintOut(L"flags:%s\n", static_cast<LPCWSTR>(strFlags));
    PrintOut(L"task: %s %d%%\n", block.IsTask() ? L"on" : L"off", block.GetTaskPercent());
    PrintOut(L"priority: %u\n", block.GetPriority());
    PrintOut(L"icon: %u\n", block.GetIcon());
    PrintOut(L"caption colour: %s\n",
             static_cast<LPCWSTR>(ColorText(block, CItemExtAttributes::kTextColorSet, block.GetTextColor())));
    PrintOut(L"background colour: %s\n",
             static_cast<LPCWSTR>(ColorText(block, CItemExtAttributes::kBackColorSet, block.GetBackColor())));
    // Tells only whether a hash is set; the hash itself is not printed.
    PrintOut(L"password: %s\n", block.GetPasswordHash() != 0 ? L"yes" : L"no");
}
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
    // Whatever was collected is inserted even when ImportFiles returns false, so exit code 1 can
    // go with a file that did gain items.
    bool bDone = dataCenter.ImportFiles(nullptr, paths, items);
    dataCenter.InsertImportedItems(items, nullptr, -1);
    PrintOut(L"%u item(s) imported\n", static_cast<UINT>(items.size()));
    dataCenter.CloseFile();
    return bDone ? 0 : 1;
}

int CModelTransfer::Export(const CString& strTarget)
{
    // ExportItems gets no path as an argument; the target reaches the model as the answer to its
    // file dialog.
    CToolDialogs dialogs(strTarget);
    CDataCenter dataCenter(nullptr, true);
    if (dataCenter.LoadFile(m_strDataFile, nullptr) != CDataCenter::kLoadOk)
    {
        PrintError(L"error: cannot open %s\n", static_cast<LPCWSTR>(m_strDataFile));
        return 1;
    }
    CTreeNodeArray items;
    // Lists the direct children of the root, not the root folder itself.
    CFolderItem* pRoot = dataCenter.GetRootFolder();
    for (int i = 0; i < pRoot->GetChildCount(false); ++i)
    {
        items.Add(pRoot->GetChild(i, false));
    }
    dataCenter.ExportItems(nullptr, &items);
    dataCenter.CloseFile();
    // Success is judged from outside: no message was shown and the target exists.
    return !dialogs.m_bShown && FileExists(strTarget) ? 0 : 1;
}

int CModelTransfer::PrintNote(const CString& strNote)
{
    CToolDialogs dialogs{CString()};
    CDataCenter dataCenter(nullptr, true);
    if (dataCenter.LoadFile(m_strDataFile, nullptr) != CDataCenter::kLoadOk)
    {
        PrintError(L"error: cannot open %s\n", static_cast<LPCWSTR>(m_strDataFile));
        return 1;
    }
    CFolderItem* pRoot = dataCenter.GetRootFolder();
    CRecordId id;
    id.FromString(strNote);
    // The same choice between id and captions as in FindItem.
    CTreeNode* pNode = strNote.GetLength() == CRecordId::kTextLength && !id.IsZero() ? FindById(pRoot, id)
                                                                                    : FindByCaptions(pRoot, strNote);
    CRichTextDocument document;
    // The order of the tests matters: pNode may be null, and a folder is turned away before a body
    // is loaded.
    bool bDone = pNode != nullptr && pNode->IsNote() && dataCenter.LoadNoteBody(pNode->GetId(), document);
    if (bDone)
    {
        CString strText;
        DocumentToPlainText(document, strText);
        // The note's text is passed as an argument and not as the format, so a '%' in it prints as
        // it is. No line break is added at the end.
        PrintOut(L"%s", static_cast<LPCWSTR>(strText));
    }
    else
    {
        PrintError(L"error: no note \"%s\"\n", static_cast<LPCWSTR>(strNote));
    }
    dataCenter.CloseFile();
    return bDone ? 0 : 1;
}

int CModelTransfer::PrintItem(const CString& strItem)
{
    CToolDialogs dialogs{CString()};
    CDataCenter dataCenter(nullptr, true);
    if (dataCenter.LoadFile(m_strDataFile, nullptr) != CDataCenter::kLoadOk)
    {
        PrintError(L"error: cannot open %s\n", static_cast<LPCWSTR>(m_strDataFile));
        return 1;
    }
    CTreeNode* pNode = FindItem(dataCenter.GetRootFolder(), strItem);
    // A node of any other kind is reported as not found.
    const bool bItem = pNode != nullptr && (pNode->IsKind(kTreeKindFolderItem) || pNode->IsKind(kTreeKindNoteItem));
    if (bItem)
    {
        CString strId;
        PrintOut(L"id: %s\n", static_cast<LPCWSTR>(pNode->GetId().ToString(strId)));
        PrintOut(L"kind: %s\n", pNode->IsFolder() ? L"folder" : L"note");
        PrintOut(L"caption: %s\n", static_cast<LPCWSTR>(pNode->GetTitle(true)));
        FILETIME created = {};
        FILETIME modified = {};
        pNode->GetDates(&created, &modified);
        PrintOut(L"created: %s\n", static_cast<LPCWSTR>(UtcText(created)));
        PrintOut(L"modified: %s\n", static_cast<LPCWSTR>(UtcText(modified)));
        PrintOut(L"size: %lld\n", static_cast<long long>(pNode->GetSizeEstimate()));
        int nFolders = 0;
        int nNotes = 0;
        // CountItems takes the folder counter first, while the printed line names notes first.
        pNode->CountItems(&nFolders, &nNotes, 0);
        PrintOut(L"contains: %d notes, %d folders\n", nNotes, nFolders);
        PrintAttributes(pNode);
    }
    else
    {
        PrintError(L"error: no folder or note \"%s\"\n", static_cast<LPCWSTR>(strItem));
    }
    dataCenter.CloseFile();
    return bItem ? 0 : 1;
}
