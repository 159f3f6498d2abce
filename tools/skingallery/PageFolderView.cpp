// Gallery page "folderview": the folder view of the main window with folder
// and note cards (one current, one more selected, a scroll bar), an empty
// folder's notice and the panel of a password-protected folder.
#include "Shared/outline/TreeFolderNode.h"
#include "Shared/themes/ScreenMetrics.h"
#include "Shared/themes/Skin.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/document/RichTextLine.h"
#include "app/mainwnd/FolderViewList.h"
#include "app/model/DataCenter.h"
#include "app/model/FolderItem.h"
#include "app/model/NoteItem.h"
#include "tools/skingallery/GalleryPage.h"
#include "tools/skingallery/GallerySampleFile.h"

#include <memory>

namespace
{
// Shows three folder views side by side, each on a different folder of one sample file.
// BuildSample fills the tree and keeps pointers to the folders and the note that later steps need;
// Create then makes a view for each folder. Selection waits for Prepare, which selects the current
// note's card and then plays a Ctrl-click through real mouse messages, so the list's own handlers
// do the work. Destroy releases the views before it closes the file they read.
class CFolderViewPage : public CGalleryPage
{
public:
    LPCWSTR GetName() const override { return L"folderview"; }

    SIZE Create(CWnd* pHost) override
    {
        LoadLanguage();
        const CSkin* pSkin = CSkin::GetSkin();
        // Without a skin the scale falls back to 1, so the positions below stay usable.
        const int s = pSkin != nullptr ? pSkin->GetScale() : 1;
        if (!BuildSample())
        {
            return {10 * s, 10 * s};
        }
        // At scale 1 the cards span x 10 to 380 and the empty folder 390 to 580, both y 10 to 250;
        // the locked folder lies below, x 10 to 580 and y 260 to 370. A margin of 10 on the far
        // sides gives the page size 590 by 380.
        m_pCards = MakeView(pHost, m_pShown, 10 * s, 10 * s, 370 * s, 240 * s);
        m_pCards->SetCardSize(ScaleX(110), ScaleY(110));
        m_pEmpty = MakeView(pHost, m_pEmptyFolder, 390 * s, 10 * s, 190 * s, 240 * s);
        m_pLocked = MakeView(pHost, m_pLockedFolder, 10 * s, 260 * s, 570 * s, 110 * s);
        return {590 * s, 380 * s};
    }

    void Prepare() override
    {
        // No view exists when BuildSample failed in Create.
        if (!m_pCards)
        {
            return;
        }
        m_pCards->SetFocus();
        m_pCards->SelectCardOfNode(m_pCurrent);
        // A Ctrl-click adds one more card.
        const RECT card = m_pCards->GetCardRect(3);
        BYTE state[256] = {};
        ::GetKeyboardState(state);
        // 0x80 is the "key is down" bit in this thread's key table. It serves handlers that ask
        // GetKeyState, while MK_CONTROL in the messages serves those that read the flags.
        state[VK_CONTROL] = 0x80;
        ::SetKeyboardState(state);
        // A point 8 pixels inside the card's corner: a card at left 120, top 10 is clicked at 128,
        // 18.
        const LPARAM at = MAKELPARAM(card.left + 8, card.top + 8);
        // SendMessage returns after the click is handled; a posted one would be handled after Ctrl
        // is released again below.
        m_pCards->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, at);
        m_pCards->SendMessage(WM_LBUTTONUP, MK_CONTROL, at);
        // Releases Ctrl in the table, or later input on this thread would still count as Ctrl
        // combinations.
        state[VK_CONTROL] = 0;
        ::SetKeyboardState(state);
    }

    void Destroy() override
    {
        m_pCards.reset();
        m_pEmpty.reset();
        m_pLocked.reset();
        m_sample.Close();
    }

private:
    std::unique_ptr<CFolderViewList> MakeView(CWnd* pHost, CFolderItem* pFolder, int x, int y, int cx, int cy)
    {
        auto pView = std::make_unique<CFolderViewList>(m_sample.GetDataCenter(), GetLanguage(), nullptr, nullptr);
        pView->Create(pHost);
        pView->MoveWindow(x, y, cx, cy);
        pView->ShowFolder(pFolder, 0);
        return pView;
    }

    bool BuildSample()
    {
        if (!m_sample.Create(L"folderview", GetLanguage(), true))
        {
            return false;
        }
        CFolderItem* pRoot = m_sample.GetRoot();
        m_pShown = AddSampleFolder(pRoot, L"Home");
        CFolderItem* pProjects = AddSampleFolder(m_pShown, L"Projects");
        AddSampleNote(pProjects, L"Plan", L"Steps of the plan");
        // The inner call makes Garden inside Projects, so Seeds lies two folders below Home.
        AddSampleNote(AddSampleFolder(pProjects, L"Garden"), L"Seeds", L"Tomatoes, beans");
        AddSampleFolder(m_pShown, L"Recipes");
        m_pCurrent = AddSampleNote(m_pShown, L"Meeting notes",
                             L"Shopping list, the plan for the garden and notes from Tuesday's meeting.");
        AddSampleNote(m_pShown, L"Books", L"To read: three novels and a cookbook.");
        AddSampleNote(m_pShown, L"Phone numbers", L"Plumber, dentist, school office.");
        AddSampleNote(m_pShown, L"Ideas", L"A shelf for the hall; paint the fence.");
        AddSampleNote(m_pShown, L"Travel", L"Tickets, hotel, a map of the old town.");
        m_pEmptyFolder = AddSampleFolder(pRoot, L"Empty");
        m_pLockedFolder = AddSampleFolder(pRoot, L"Private");
        AddSampleNote(m_pLockedFolder, L"Secret", L"Hidden text");
        // The note goes in first, so nothing has to be added to a folder that already has a
        // password.
        m_pLockedFolder->SetPassword(L"gallery", L"");
        m_pLockedFolder->SetExpandedFlag(0, false);
        return true;
    }

    CGallerySampleFile m_sample;
    // These four point into the sample's tree and own nothing; they are null until BuildSample
    // runs and must not be used once the file is closed.
    CFolderItem* m_pShown = nullptr;
    CFolderItem* m_pEmptyFolder = nullptr;
    CFolderItem* m_pLockedFolder = nullptr;
    CNoteItem* m_pCurrent = nullptr;
    std::unique_ptr<CFolderViewList> m_pCards;
    std::unique_ptr<CFolderViewList> m_pEmpty;
    std::unique_ptr<CFolderViewList> m_pLocked;
};
} // namespace

QM_GALLERY_PAGE(CFolderViewPage);
