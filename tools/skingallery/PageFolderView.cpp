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

#include <memory>

namespace
{
class CFolderViewPage : public CGalleryPage
{
public:
    LPCWSTR GetName() const override { return L"folderview"; }

    SIZE Create(CWnd* pHost) override
    {
        LoadLanguage();
        const CSkin* pSkin = CSkin::GetSkin();
        const int s = pSkin != nullptr ? pSkin->GetScale() : 1;
        if (!BuildSample())
        {
            return {10 * s, 10 * s};
        }
        m_pCards = MakeView(pHost, m_pShown, 10 * s, 10 * s, 370 * s, 240 * s);
        m_pCards->SetCardSize(ScaleX(110), ScaleY(110));
        m_pEmpty = MakeView(pHost, m_pEmptyFolder, 390 * s, 10 * s, 190 * s, 240 * s);
        m_pLocked = MakeView(pHost, m_pLockedFolder, 10 * s, 260 * s, 570 * s, 110 * s);
        return {590 * s, 380 * s};
    }

    void Prepare() override
    {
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
        state[VK_CONTROL] = 0x80;
        ::SetKeyboardState(state);
        const LPARAM at = MAKELPARAM(card.left + 8, card.top + 8);
        m_pCards->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, at);
        m_pCards->SendMessage(WM_LBUTTONUP, MK_CONTROL, at);
        state[VK_CONTROL] = 0;
        ::SetKeyboardState(state);
    }

    void Destroy() override
    {
        m_pCards.reset();
        m_pEmpty.reset();
        m_pLocked.reset();
        if (m_pDataCenter)
        {
            m_pDataCenter->CloseFile();
        }
        m_pDataCenter.reset();
        if (!m_strPath.IsEmpty())
        {
            ::DeleteFileW(m_strPath);
        }
    }

private:
    std::unique_ptr<CFolderViewList> MakeView(CWnd* pHost, CFolderItem* pFolder, int x, int y, int cx, int cy)
    {
        auto pView = std::make_unique<CFolderViewList>(m_pDataCenter.get(), GetLanguage(), nullptr, nullptr);
        pView->Create(pHost);
        pView->MoveWindow(x, y, cx, cy);
        pView->ShowFolder(pFolder, 0);
        return pView;
    }

    CFolderItem* AddFolder(CFolderItem* pParent, LPCWSTR pszTitle)
    {
        auto* pFolder = static_cast<CFolderItem*>(pParent->AddChildFolder(false, CRecordId(), -1, 0, false));
        pFolder->SetTitle(pszTitle, false);
        return pFolder;
    }

    CNoteItem* AddNote(CFolderItem* pParent, LPCWSTR pszTitle, LPCWSTR pszText)
    {
        auto* pNote = static_cast<CNoteItem*>(pParent->AddChildNote(false, CRecordId(), -1, 0, false));
        pNote->SetTitle(pszTitle, false);
        CRichTextDocument document;
        CRichTextLine line;
        line.SetPlainText(pszText, static_cast<int>(wcslen(pszText)));
        document.InsertLine(line);
        pNote->SetDocument(document, false);
        return pNote;
    }

    bool BuildSample()
    {
        wchar_t szTemp[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, szTemp);
        m_strPath.Format(L"%sqm_gallery_folderview_%lu.ddb", szTemp, ::GetCurrentProcessId());
        ::DeleteFileW(m_strPath);
        m_pDataCenter = std::make_unique<CDataCenter>(GetLanguage(), true);
        if (!m_pDataCenter->CreateFile(m_strPath, nullptr))
        {
            return false;
        }
        CFolderItem* pRoot = m_pDataCenter->GetRootFolder();
        m_pShown = AddFolder(pRoot, L"Home");
        CFolderItem* pProjects = AddFolder(m_pShown, L"Projects");
        AddNote(pProjects, L"Plan", L"Steps of the plan");
        AddNote(AddFolder(pProjects, L"Garden"), L"Seeds", L"Tomatoes, beans");
        AddFolder(m_pShown, L"Recipes");
        m_pCurrent = AddNote(m_pShown, L"Meeting notes",
                             L"Shopping list, the plan for the garden and notes from Tuesday's meeting.");
        AddNote(m_pShown, L"Books", L"To read: three novels and a cookbook.");
        AddNote(m_pShown, L"Phone numbers", L"Plumber, dentist, school office.");
        AddNote(m_pShown, L"Ideas", L"A shelf for the hall; paint the fence.");
        AddNote(m_pShown, L"Travel", L"Tickets, hotel, a map of the old town.");
        m_pEmptyFolder = AddFolder(pRoot, L"Empty");
        m_pLockedFolder = AddFolder(pRoot, L"Private");
        AddNote(m_pLockedFolder, L"Secret", L"Hidden text");
        m_pLockedFolder->SetPassword(L"gallery", L"");
        m_pLockedFolder->SetExpandedFlag(0, false);
        return true;
    }

    CString m_strPath;
    std::unique_ptr<CDataCenter> m_pDataCenter;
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
