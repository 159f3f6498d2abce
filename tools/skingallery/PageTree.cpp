// Gallery page "tree": the outline control with folders, notes, the path to
// the current row highlighted, a coloured folder block, a completed (struck
// out) item, a bold caption, attribute icons, a multi-selected row and the
// drop marker; beside it the filtered view with its banner.
#include "Shared/outline/TreeCtl.h"
#include "Shared/outline/TreeDefaultFolder.h"
#include "Shared/outline/TreeRichTextNote.h"
#include "Shared/themes/Skin.h"
#include "tools/skingallery/GalleryPage.h"

#include <memory>
#include <vector>

namespace
{
// The look of one sample row. The note and folder classes each hold one and answer the control's
// questions from it, so BuildSample can change a row by setting fields.
struct SampleLook
{
    int text = 0xFEFFFF;
    int back = 0xFEFFFF;
    bool bold = false;
    bool strike = false;
    std::vector<int> icons;

    // Skips null pointers, so a caller may ask for just some of the attributes. The result is 0 in
    // every case.
    int Fill(int* pText, int* pBack, bool* pBold, bool* pStrike) const
    {
        if (pText != nullptr)
        {
            *pText = text;
        }
        if (pBack != nullptr)
        {
            *pBack = back;
        }
        if (pBold != nullptr)
        {
            *pBold = bold;
        }
        if (pStrike != nullptr)
        {
            *pStrike = strike;
        }
        return 0;
    }
};

class CSampleNote : public CTreeRichTextNote
{
public:
    using CTreeRichTextNote::CTreeRichTextNote;
    int GetDisplayAttributes(int* pText, int* pBack, bool* pBold, bool* pStrike) override
    {
        return m_look.Fill(pText, pBack, pBold, pStrike);
    }
    int GetIconCount() override { return static_cast<int>(m_look.icons.size()); }
    // The index isn't checked: it must be from 0 to GetIconCount() - 1, and a row without icons
    // must not be asked at all.
    int GetIcon(int nIndex) override { return m_look.icons[nIndex]; }
    SampleLook m_look;
};

// Overrides the creation of children too, so that each folder and note added below a sample folder
// is again a sample type. The unchecked casts in CTreePage's AddFolder and AddNote depend on this.
class CSampleFolder : public CTreeDefaultFolder
{
public:
    using CTreeDefaultFolder::CTreeDefaultFolder;
    int GetDisplayAttributes(int* pText, int* pBack, bool* pBold, bool* pStrike) override
    {
        return m_look.Fill(pText, pBack, pBold, pStrike);
    }
    CTreeNode* CreateChildFolder(CTreeFolderNode* pParent, bool bNotify, const CRecordId& id, bool) override
    {
        return new CSampleFolder(pParent, bNotify, id);
    }
    CTreeNode* CreateChildNote(CTreeFolderNode* pParent, bool bNotify, const CRecordId& id, bool) override
    {
        return new CSampleNote(pParent, bNotify, id);
    }
    SampleLook m_look;
};

// Two tree controls look at one and the same node tree, the left one in full and the right one
// filtered. Create builds the nodes and the controls, and Prepare adds what needs finished
// windows: the focus, the multi-selection and the drop marker.
class CTreePage : public CGalleryPage
{
public:
    LPCWSTR GetName() const override { return L"tree"; }

    SIZE Create(CWnd* pHost) override
    {
        LoadLanguage();
        const CSkin* pSkin = CSkin::GetSkin();
        const int s = pSkin != nullptr ? pSkin->GetScale() : 1;
        const int w = 220 * s;
        const int h = 300 * s;
        const int gap = 10 * s;
        // Must come first: both controls are given m_pRoot, and the selection below needs
        // m_pCurrent.
        BuildSample();
        m_pTree = std::make_unique<CTreeCtl>(m_pRoot.get(), false, GetLanguage(), false);
        m_pTree->EnableMultiSelection(true);
        m_pTree->Create(pHost);
        m_pTree->MoveWindow(gap, gap, w, h);
        m_pTree->SelectNode(m_pCurrent, false, false);

        m_pFiltered = std::make_unique<CTreeCtl>(m_pRoot.get(), false, GetLanguage(), false);
        m_pFiltered->Create(pHost);
        // Placed right of the first tree at half its height. At scale 1 it starts at x = 240 and
        // is 150 high, and the page returns 470 x 320.
        m_pFiltered->MoveWindow(2 * gap + w, gap, w, h / 2);
        m_pFiltered->EnableBanner(true, L"Showing the items found for \"plan\". Click here to show all.");
        // BuildSample has set visibility and the expanded flags numbered 1 for this view, while
        // the full tree uses the flags numbered 0.
        m_pFiltered->SetFilterMode(1);
        return {3 * gap + 2 * w, 2 * gap + h};
    }

    void Prepare() override
    {
        m_pTree->SetFocus();
        // A Ctrl-click group: the current row and one more.
        BYTE state[256] = {};
        ::GetKeyboardState(state);
        // The high bit marks the key as held down. It is set in the thread's key table because
        // code that asks GetKeyState doesn't see the MK_CONTROL sent with the messages.
        state[VK_CONTROL] = 0x80;
        ::SetKeyboardState(state);
        const RECT title = m_pTree->GetTitleRect(m_pTree->RowOfNode(m_pMulti));
        // A point 4 pixels inside the left end of the caption and halfway down the row, so the
        // click hits the title.
        const LPARAM at = MAKELPARAM(title.left + 4, (title.top + title.bottom) / 2);
        m_pTree->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, at);
        // MK_LBUTTON is missing here because the button is already up when this message is sent.
        m_pTree->SendMessage(WM_LBUTTONUP, MK_CONTROL, at);
        // Releases Ctrl again; otherwise later input in this thread would be taken for
        // Ctrl-clicks.
        state[VK_CONTROL] = 0;
        ::SetKeyboardState(state);
        // Dragged over the folder row above: the marker stands before its first child.
        const RECT over = m_pTree->GetTitleRect(m_pTree->RowOfNode(m_pDropBefore) - 1);
        // "Recipes" is the first child of "Home", so the row above it is the folder itself. If
        // another note came first in "Home", the row above would no longer be the folder.
        m_pTree->UpdateDropMarker(CPoint((over.left + over.right) / 2, (over.top + over.bottom) / 2), true);
    }

    // The controls hold a bare pointer to the root, so both go before the nodes. The three note
    // pointers are invalid afterwards until BuildSample sets them again.
    void Destroy() override
    {
        m_pFiltered.reset();
        m_pTree.reset();
        m_pRoot.reset();
    }

private:
    // Takes the next id and sets the expanded flag numbered 0, the one for the full tree. With the
    // root as 1, "Work" gets 2, "Meeting notes" 3 and "Plans" 4.
    CSampleFolder* AddFolder(CSampleFolder* pParent, LPCWSTR pszTitle, bool bExpanded)
    {
        auto* pFolder = static_cast<CSampleFolder*>(pParent->AddChildFolder(false, CRecordId(m_nId++), -1, 0, false));
        pFolder->SetTitle(pszTitle, false);
        pFolder->SetExpandedFlag(0, bExpanded);
        return pFolder;
    }
    CSampleNote* AddNote(CSampleFolder* pParent, LPCWSTR pszTitle)
    {
        auto* pNote = static_cast<CSampleNote*>(pParent->AddChildNote(false, CRecordId(m_nId++), -1, 0, false));
        pNote->SetTitle(pszTitle, false);
        return pNote;
    }

    // Builds the nodes in the order in which they are to appear and remembers the three that
    // Create and Prepare act on. The last part sets up the filtered view, which has its own
    // visibility and expanded flags.
    void BuildSample()
    {
        m_pRoot = std::make_unique<CSampleFolder>(nullptr, false, CRecordId(1));
        CSampleFolder* pWork = AddFolder(m_pRoot.get(), L"Work", true);
        pWork->m_look.bold = true;
        m_pMulti = AddNote(pWork, L"Meeting notes");
        CSampleFolder* pPlans = AddFolder(pWork, L"Plans", true);
        pPlans->m_look.back = RGB(255, 236, 200);
        CSampleNote* pDone = AddNote(pPlans, L"Send the report");
        pDone->m_look.strike = true;
        pDone->m_look.icons = {5};
        CSampleNote* pPlan = AddNote(pPlans, L"Plan\tthe week");
        pPlan->m_look.icons = {6, 7};
        m_pCurrent = AddNote(pPlans, L"Budget");
        m_pCurrent->m_look.text = RGB(0, 96, 192);
        CSampleFolder* pArchive = AddFolder(pWork, L"Archive", false);
        AddNote(pArchive, L"Old");
        CSampleFolder* pHome = AddFolder(m_pRoot.get(), L"Home", true);
        m_pDropBefore = AddNote(pHome, L"Recipes");
        AddNote(pHome, L"Garden");
        AddFolder(m_pRoot.get(), L"Empty folder", true);
        AddNote(m_pRoot.get(), L"Loose note");
        // The filtered view shows the plans only.
        m_pRoot->ResetVisible(false);
        // Comes after the reset, which would otherwise hide this note again.
        pPlan->SetVisible(true, false);
        // The root, "Work" and "Plans" are the folders on the way to the one visible note; each
        // must be open in the filtered view for it to show.
        m_pRoot->SetExpandedFlag(1, true);
        pWork->SetExpandedFlag(1, true);
        pPlans->SetExpandedFlag(1, true);
    }

    std::unique_ptr<CSampleFolder> m_pRoot;
    std::unique_ptr<CTreeCtl> m_pTree;
    std::unique_ptr<CTreeCtl> m_pFiltered;
    CSampleNote* m_pCurrent = nullptr;
    CSampleNote* m_pMulti = nullptr;
    CSampleNote* m_pDropBefore = nullptr;
    // Starts at 2 because BuildSample gives the root id 1.
    int m_nId = 2;
};
} // namespace

QM_GALLERY_PAGE(CTreePage);
