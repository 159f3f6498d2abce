// Gallery page "search": the global search dialog over a small tree after a
// boolean search ("+red -june"): rows of folders and notes with their paths
// and hit lines, the second row current, the result count in the status bar.
#include "app/dialogs/GlobalSearchDlg.h"
#include "app/dialogs/GlobalSearchResultsList.h"
#include "app/model/DataCenter.h"
#include "app/model/ItemExtAttributes.h"
#include "app/model/NoteItem.h"

#include "Shared/controls/CheckBox.h"
#include "Shared/core/Language.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/themes/Skin.h"
#include "tools/skingallery/GalleryPage.h"

#include <memory>

namespace
{
int SkinScale()
{
    CSkin* pSkin = CSkin::GetSkin();
    return pSkin != nullptr ? pSkin->GetScale() : 1;
}

CString TempDataFile()
{
    wchar_t szFolder[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, szFolder);
    CString strPath;
    strPath.Format(L"%sqm_gallery_search_%lu.ddb", szFolder, ::GetCurrentProcessId());
    return strPath;
}

CFolderItem* AddFolder(CFolderItem* pParent, LPCWSTR pszTitle)
{
    auto* pFolder = static_cast<CFolderItem*>(pParent->AddChildFolder(false, CRecordId(), -1, 0, true));
    pFolder->SetTitle(pszTitle, true);
    return pFolder;
}

CNoteItem* AddNote(CFolderItem* pParent, LPCWSTR pszTitle, LPCWSTR pszBody)
{
    auto* pNote = static_cast<CNoteItem*>(pParent->AddChildNote(false, CRecordId(), -1, 0, true));
    pNote->SetTitle(pszTitle, true);
    CRichTextDocument document;
    SetDocumentPlainText(document, pszBody);
    pNote->SetDocument(document, true);
    return pNote;
}

class CGlobalSearchPage : public CGalleryPage
{
public:
    LPCWSTR GetName() const override { return L"search"; }

    SIZE Create(CWnd* pHost) override
    {
        LoadLanguage();
        m_strPath = TempDataFile();
        ::DeleteFileW(m_strPath);
        m_pData = std::make_unique<CDataCenter>(GetLanguage(), false);
        if (!m_pData->CreateFile(m_strPath, nullptr))
        {
            return SIZE{100, 100};
        }
        FillTree();
        m_pDialog = new CGlobalSearchDlg(GetLanguage());
        if (m_pDialog->GetSafeHwnd() == nullptr)
        {
            return SIZE{100, 100};
        }
        // Owned by the host like the other dialog pages: an unowned
        // application window is not in the capture without a window manager.
        ::SetWindowLongPtrW(m_pDialog->GetSafeHwnd(), GWLP_HWNDPARENT,
                            reinterpret_cast<LONG_PTR>(pHost->GetSafeHwnd()));
        const SIZE size = PlaceOverHost(pHost);
        m_pDialog->GetOption(CGlobalSearchDlg::kBooleanId)->SetCheck(true);
        m_pDialog->SetQueryText(L"+red -june");
        m_pDialog->GetList()->SetCurRow(1);
        m_pDialog->UpdateStatus();
        return size;
    }

    void Destroy() override
    {
        delete m_pDialog;
        m_pDialog = nullptr;
        m_pData.reset();
        ::DeleteFileW(m_strPath);
    }

private:
    void FillTree()
    {
        CFolderItem* pRoot = m_pData->GetRootFolder();
        CFolderItem* pGarden = AddFolder(pRoot, L"Garden");
        AddNote(pGarden, L"Roses", L"The red rose blooms in June");
        CNoteItem* pTulips = AddNote(pGarden, L"Tulips", L"Tulip bulbs: plant in autumn.\rRed and yellow ones.");
        CItemExtAttributes* pAttributes = pTulips->GetItemExtAttributes(true);
        pAttributes->SetPriority(CItemExtAttributes::kPriorityHigh);
        pAttributes->SetTask(60);
        CFolderItem* pKitchen = AddFolder(pRoot, L"Kitchen Red");
        AddNote(pKitchen, L"Soup", L"tomato soup");
        CFolderItem* pTrips = AddFolder(pRoot, L"Trips");
        CFolderItem* pCoast = AddFolder(pTrips, L"Coast");
        AddNote(pCoast, L"Lighthouse", L"Painted red and white, open on Sundays");
        AddNote(pRoot, L"Reading", L"Red sky at night");
    }

    // The window at the host's client origin (plus a small gap); the size to capture.
    SIZE PlaceOverHost(CWnd* pHost)
    {
        const int nGap = 10 * SkinScale();
        POINT origin = {nGap, nGap};
        ::ClientToScreen(pHost->GetSafeHwnd(), &origin);
        RECT rect;
        m_pDialog->GetWindowRect(&rect);
        m_pDialog->SetWindowPos(nullptr, origin.x, origin.y, 0, 0,
                                SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        return SIZE{rect.right - rect.left + 2 * nGap, rect.bottom - rect.top + 2 * nGap};
    }

    CString m_strPath;
    std::unique_ptr<CDataCenter> m_pData;
    CGlobalSearchDlg* m_pDialog = nullptr;
};
} // namespace

QM_GALLERY_PAGE(CGlobalSearchPage);
