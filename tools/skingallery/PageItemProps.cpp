// Gallery pages "itemprops" and "itempropsnote": the item properties dialog
// of a password-protected folder with notes and sub-folders, and of a note.
#include "app/dialogs/ItemPropsDlg.h"

#include "Shared/document/RichTextDocument.h"
#include "Shared/document/RichTextLine.h"
#include "Shared/themes/Skin.h"
#include "app/model/DataCenter.h"
#include "app/model/FolderItem.h"
#include "app/model/NoteItem.h"
#include "tools/skingallery/GalleryPage.h"

#include <memory>

namespace
{
class CItemPropsPage : public CGalleryPage
{
public:
    explicit CItemPropsPage(bool bFolder) : m_bFolder(bFolder) {}

    LPCWSTR GetName() const override { return m_bFolder ? L"itemprops" : L"itempropsnote"; }

    SIZE Create(CWnd* pHost) override
    {
        LoadLanguage();
        const CSkin* pSkin = CSkin::GetSkin();
        const int nGap = 10 * (pSkin != nullptr ? pSkin->GetScale() : 1);
        if (!BuildSample())
        {
            return {nGap, nGap};
        }
        CTreeNode* pItem = m_bFolder ? static_cast<CTreeNode*>(m_pFolder) : m_pNote;
        m_pDialog = std::make_unique<CItemPropsDlg>(pItem, nullptr);
        if (!m_pDialog->Build(pHost))
        {
            return {nGap, nGap};
        }
        const SIZE size = Place(m_pDialog.get(), pHost, nGap, nGap);
        return {size.cx + 2 * nGap, size.cy + 2 * nGap};
    }

    void Destroy() override
    {
        m_pDialog.reset();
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
    static SIZE Place(CWnd* pDialog, CWnd* pHost, int x, int y)
    {
        POINT origin = {x, y};
        ::ClientToScreen(pHost->GetSafeHwnd(), &origin);
        RECT rect;
        pDialog->GetWindowRect(&rect);
        pDialog->SetWindowPos(nullptr, origin.x, origin.y, 0, 0,
                              SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        return SIZE{rect.right - rect.left, rect.bottom - rect.top};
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
        m_strPath.Format(L"%sqm_gallery_itemprops_%lu.ddb", szTemp, ::GetCurrentProcessId());
        ::DeleteFileW(m_strPath);
        m_pDataCenter = std::make_unique<CDataCenter>(GetLanguage(), true);
        if (!m_pDataCenter->CreateFile(m_strPath, nullptr))
        {
            return false;
        }
        CFolderItem* pRoot = m_pDataCenter->GetRootFolder();
        m_pFolder = static_cast<CFolderItem*>(pRoot->AddChildFolder(false, CRecordId(), -1, 0, false));
        m_pFolder->SetTitle(L"Garden", false);
        m_pNote = AddNote(m_pFolder, L"Seeds to order", L"Tomatoes, beans, two kinds of lettuce.");
        AddNote(m_pFolder, L"Watering", L"Every second evening.");
        auto* pTools = static_cast<CFolderItem*>(m_pFolder->AddChildFolder(false, CRecordId(), -1, 0, false));
        pTools->SetTitle(L"Tools", false);
        AddNote(pTools, L"Borrowed", L"Ladder from the neighbours.");
        m_pFolder->SetPassword(L"gallery", L"");
        return true;
    }

    bool m_bFolder;
    CString m_strPath;
    std::unique_ptr<CDataCenter> m_pDataCenter;
    CFolderItem* m_pFolder = nullptr;
    CNoteItem* m_pNote = nullptr;
    std::unique_ptr<CItemPropsDlg> m_pDialog;
};

class CItemPropsFolderPage : public CItemPropsPage
{
public:
    CItemPropsFolderPage() : CItemPropsPage(true) {}
};

class CItemPropsNotePage : public CItemPropsPage
{
public:
    CItemPropsNotePage() : CItemPropsPage(false) {}
};

QM_GALLERY_PAGE(CItemPropsFolderPage);
QM_GALLERY_PAGE(CItemPropsNotePage);
} // namespace
