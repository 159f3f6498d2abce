/*
 * Shows a private copy of a folder tree in a dialog and keeps the id, link text and title of the
 * item picked. The constructor copies the tree, creates the window, then the controls, and lays
 * them out; each step needs the one before. OnOK reads the selected copy, whose id is that of the
 * real item, and stores the results before ending the window. The destructor takes the tree
 * control down before the copied nodes.
 */
#include "app/dialogs/InsertInternalLinkDlg.h"

#include "Shared/controls/SButton.h"
#include "Shared/controls/UILayout.h"
#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/editor/dialogs/DialogText.h"
#include "Shared/outline/TreeCtl.h"
#include "Shared/outline/TreeDefaultFolder.h"
#include "Shared/outline/TreeRichTextNote.h"
#include "Shared/themes/ScreenMetrics.h"
#include "app/dialogs/DialogWindow.h"
#include "app/model/DataCenter.h"
#include "app/model/FolderItem.h"

#include <utility>
#include <vector>

namespace
{
const wchar_t kClassName[] = L"InsertInternalLinkDlg";
const int kTitleIcon = 5;
const int kInsertImage = 9;
const int kMinTreeWidth = 250;  // at 96 DPI
const int kMinTreeHeight = 300; // at 96 DPI

// A folder's copy mirrors both expanded flags.
CTreeDefaultFolder* NewFolderCopy(CTreeFolderNode& source, CTreeFolderNode* pParent)
{
    // The copy takes over the source's id, so a node picked or preselected here stands for the
    // real item.
    auto* pCopy = new CTreeDefaultFolder(pParent, false, source.GetId());
    pCopy->SetTitle(source.GetTitle(false), false);
    pCopy->SetExpandedFlag(kTreeViewFull, source.IsExpanded(kTreeViewFull));
    pCopy->SetExpandedFlag(kTreeViewFiltered, source.IsExpanded(kTreeViewFiltered));
    return pCopy;
}
} // namespace

IMPLEMENT_DYNAMIC(CInsertInternalLinkDlg, CBaseWnd)

BEGIN_MESSAGE_MAP(CInsertInternalLinkDlg, CBaseWnd)
    ON_COMMAND(CInsertInternalLinkDlg::kButtonId, OnButton)
END_MESSAGE_MAP()

CInsertInternalLinkDlg::CInsertInternalLinkDlg(CWnd* pParent, int nMode, CLanguage* pLanguage,
                                               const CRecordId& preselectedId, CTreeFolderNode* pSource)
    : CBaseWnd(kTitleIcon, true, true), m_nMode(nMode),
      m_pLanguage(pLanguage != nullptr ? pLanguage : GetLanguage())
{
    SetSettingsName(kClassName);
    if (pSource == nullptr)
    {
        CDataCenter* pDataCenter = CDataCenter::GetInstance();
        pSource = pDataCenter != nullptr && pDataCenter->IsDataLoaded() ? pDataCenter->GetRootFolder() : nullptr;
    }
    // Without an open file an empty folder serves as root, so the tree control still gets a valid
    // one.
    m_pRoot = pSource != nullptr ? CopyTree(*pSource, nMode) : new CTreeDefaultFolder(nullptr, false, CRecordId());

    const LPCWSTR pszCaption =
        nMode == kModeFolderToSync ? L"INSERT_LINK_DLG_FOLDER_TO_SYNC_CAPTION" : L"INSERT_LINK_DLG_CAPTION";
    if (!CreateDialogWindow(this, kClassName, DialogText(m_pLanguage, pszCaption), WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
                            DialogOwnerOf(pParent)))
    {
        // The dialog then has no tree or button; RecalcLayout and OnOK test for that, and the
        // destructor still frees the copied root.
        return;
    }
    CreateControls(preselectedId);
    // The first layout pass sets the window's size, so it must come before centring.
    RecalcLayout(true);
    CenterOnParent();
    m_pTree->SetFocus();
}

// The tree goes before the nodes it shows.
CInsertInternalLinkDlg::~CInsertInternalLinkDlg()
{
    delete m_pTree;
    m_pTree = nullptr;
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd))
    {
        DestroyWindow();
    }
    if (m_pRoot != nullptr)
    {
        // The dialog owns the copy that CopyTree returned: first the nodes below the root go, then
        // the root itself.
        m_pRoot->DeleteChildNodes();
        delete m_pRoot;
    }
}

CTreeFolderNode* CInsertInternalLinkDlg::CopyTree(CTreeFolderNode& source, int nMode)
{
    CTreeDefaultFolder* pRoot = NewFolderCopy(source, nullptr);
    // Pairs of a source folder and its copy, walked without recursion.
    std::vector<std::pair<CTreeFolderNode*, CTreeFolderNode*>> stack{{&source, pRoot}};
    while (!stack.empty())
    {
        // Folders are taken last in, first out, yet siblings keep their order, because all
        // children of a folder are inserted while it is scanned. For a root with folders A and B,
        // both copies are in place before B and then A are opened.
        auto [pFrom, pTo] = stack.back();
        stack.pop_back();
        // A protected folder counts as open when it is expanded in either view. Closed in both, it
        // still appears, as its parent's pass has already inserted it, but with nothing below it.
        if (pFrom->HasPassword(nullptr) && !pFrom->IsExpanded(kTreeViewFull) &&
            !pFrom->IsExpanded(kTreeViewFiltered))
        {
            continue;
        }
        const int nCount = pFrom->GetChildCount(false);
        for (int i = 0; i < nCount; ++i)
        {
            CTreeNode* pChild = pFrom->GetChild(i, false);
            if (pChild == nullptr)
            {
                continue;
            }
            if (pChild->IsFolder())
            {
                auto* pFolder = static_cast<CTreeFolderNode*>(pChild);
                CTreeDefaultFolder* pCopy = NewFolderCopy(*pFolder, pTo);
                pTo->InsertChild(pCopy, false, -1);
                stack.emplace_back(pFolder, pCopy);
            }
            else if (pChild->IsNote() && nMode != kModeFolderToSync)
            {
                // An untitled note keeps the quoted first line the tree shows:
                // links find notes by that text.
                auto* pNote = new CTreeRichTextNote(pTo, false, pChild->GetId());
                // GetTitle(true) gives the shown text, where folders take the plain caption with
                // false.
                pNote->SetTitle(pChild->GetTitle(true), false);
                pTo->InsertChild(pNote, false, -1);
            }
        }
    }
    return pRoot;
}

void CInsertInternalLinkDlg::CreateControls(const CRecordId& preselectedId)
{
    m_pTree = new CTreeCtl(m_pRoot, true, m_pLanguage, false);
    m_pTree->Create(this);
    m_pButton = new CSButton();
    GetOwnedControls().Add(m_pButton);
    if (m_nMode == kModeFolderToSync)
    {
        m_pButton->Create(DialogText(m_pLanguage, L"INSERT_LINK_DLG_SELECT_BTN"), -2, this, kButtonId, 1);
    }
    else
    {
        m_pButton->Create(DialogText(m_pLanguage, L"INSERT_LINK_DLG_INSERT_BTN"), kInsertImage, this, kButtonId, 1);
    }
    SetDefaultButton(m_pButton);

    // The button row keeps its natural height at the bottom; the tree above it fills the rest and
    // sets the minimum size.
    m_pButtonRow = new CUILayout();
    GetOwnedControls().Add(m_pButtonRow);
    m_pButtonRow->SetMirrorable(true);
    m_pButtonRow->AddCell(CLayoutCell(m_pButton, LayoutAlignRight, true, LayoutSizeNatural, LayoutSizeNatural));
    CUILayout* pRoot = GetRootLayout();
    pRoot->AddCell(CLayoutCell(m_pButtonRow, LayoutAlignBottom, true, LayoutSizeFill, LayoutSizeNatural));
    pRoot->AddCell(CLayoutCell(m_pTree, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeFill, ScaleX(kMinTreeWidth),
                               ScaleY(kMinTreeHeight)));
    if (!preselectedId.IsZero())
    {
        m_pTree->SelectNodeById(preselectedId, false, true);
    }
}

void CInsertInternalLinkDlg::RecalcLayout(bool bRefreshMetrics)
{
    CUILayout* pRoot = GetRootLayout();
    // A layout request can come before CreateControls has built the button row; there is nothing
    // to arrange then.
    if (pRoot == nullptr || m_pButtonRow == nullptr)
    {
        return;
    }
    if (bRefreshMetrics)
    {
        pRoot->SetSpacing(DialogSpacing(GetSkin()), DialogMargin(GetSkin()), false);
    }
    const SIZE size = pRoot->Measure(SIZE{0, 0});
    if (!m_bBuilt)
    {
        // The window is fitted to its content only once, so a size the user chose later stays. The
        // flag is set before the call, so a layout pass caused by that resize does not fit again.
        m_bBuilt = true;
        FitToContent(size, true, true, true);
    }
    pRoot->Arrange(GetClientArea());
}

void CInsertInternalLinkDlg::OnOK()
{
    try
    {
        CTreeNode* pItem = m_pTree != nullptr ? m_pTree->GetSelectedNode() : nullptr;
        if (pItem != nullptr)
        {
            m_chosenId = pItem->GetId();
            CString strPath;
            pItem->GetPath(strPath, m_nMode != kModeFolderToSync, true);
            // An empty path leaves the link text as it was; the title then falls back on that text
            // if the item has no caption.
            if (!strPath.IsEmpty())
            {
                m_strLinkText = strPath;
            }
            m_strTitle = pItem->GetTitle(false);
            if (m_strTitle.IsEmpty())
            {
                m_strTitle = m_strLinkText;
            }
        }
    }
    catch (...)
    {
        // Results stored before the exception stay, and the window still ends with IDOK. Callers
        // must therefore test the chosen id or the link text, not just the return code.
        LogPrintf(L"Error: General exception caught in CInsertInternalLinkDlg::OnOK");
    }
    EndWindow(IDOK);
}

void CInsertInternalLinkDlg::OnButton()
{
    OnOK();
}
