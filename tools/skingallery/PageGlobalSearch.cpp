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
#include "Shared/themes/Skin.h"
#include "tools/skingallery/GalleryPage.h"
#include "tools/skingallery/GallerySampleFile.h"
#include "tools/skingallery/GalleryPlacement.h"

#include <memory>

namespace
{
// Runs the global search dialog on a small tree and leaves it showing results. The sample file
// must be open and filled before the dialog exists, since the query is run against its items. The
// query is then set up as a user would do it: option first, text next, then a row is picked and
// the status brought up to date. Destroy deletes the dialog before closing the file.
class CGlobalSearchPage : public CGalleryPage
{
public:
    LPCWSTR GetName() const override { return L"search"; }

    SIZE Create(CWnd* pHost) override
    {
        LoadLanguage();
        if (!m_sample.Create(L"search", GetLanguage(), false))
        {
            return SIZE{100, 100};
        }
        FillTree();
        m_pDialog = new CGlobalSearchDlg(GetLanguage());
        // The constructor is the only creation step here, so the window handle tells whether it
        // worked. On failure the object stays for Destroy to delete.
        if (m_pDialog->GetSafeHwnd() == nullptr)
        {
            return SIZE{100, 100};
        }
        const SIZE size = PlaceOwnedOverHost(m_pDialog, pHost);
        // Boolean mode goes on before the text, so that + and - are read as operators. Row 1, the
        // second, is picked only after the query is in.
        m_pDialog->GetOption(CGlobalSearchDlg::kBooleanId)->SetCheck(true);
        m_pDialog->SetQueryText(L"+red -june");
        m_pDialog->GetList()->SetCurRow(1);
        m_pDialog->UpdateStatus();
        return size;
    }

    void Destroy() override
    {
        delete m_pDialog;
        // Cleared so that a second Destroy deletes a null pointer, which does nothing.
        m_pDialog = nullptr;
        m_sample.Close();
    }

private:
    void FillTree()
    {
        CFolderItem* pRoot = m_sample.GetRoot();
        CFolderItem* pGarden = AddSampleFolder(pRoot, L"Garden");
        // Holds both "red" and "June", so -june drops it. Tulips, Kitchen Red, Lighthouse and
        // Reading have "red" without "June"; Soup has neither.
        AddSampleNote(pGarden, L"Roses", L"The red rose blooms in June");
        // The \r starts a second line, and "Red" stands in that one, so the hit isn't in the
        // note's first line.
        CNoteItem* pTulips = AddSampleNote(pGarden, L"Tulips", L"Tulip bulbs: plant in autumn.\rRed and yellow ones.");
        CItemExtAttributes* pAttributes = pTulips->GetItemExtAttributes(true);
        pAttributes->SetPriority(CItemExtAttributes::kPriorityHigh);
        pAttributes->SetTask(60);
        CFolderItem* pKitchen = AddSampleFolder(pRoot, L"Kitchen Red");
        AddSampleNote(pKitchen, L"Soup", L"tomato soup");
        CFolderItem* pTrips = AddSampleFolder(pRoot, L"Trips");
        CFolderItem* pCoast = AddSampleFolder(pTrips, L"Coast");
        AddSampleNote(pCoast, L"Lighthouse", L"Painted red and white, open on Sundays");
        AddSampleNote(pRoot, L"Reading", L"Red sky at night");
    }

    CGallerySampleFile m_sample;
    CGlobalSearchDlg* m_pDialog = nullptr;
};
} // namespace

QM_GALLERY_PAGE(CGlobalSearchPage);
