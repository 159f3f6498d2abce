// Gallery pages "itemprops" and "itempropsnote": the item properties dialog
// of a password-protected folder with notes and sub-folders, and of a note.
#include "app/dialogs/ItemPropsDlg.h"

#include "app/model/FolderItem.h"
#include "app/model/NoteItem.h"
#include "tools/skingallery/GalleryPage.h"
#include "tools/skingallery/GalleryPlacement.h"
#include "tools/skingallery/GallerySampleFile.h"

#include <memory>

namespace
{
// Shows the item properties dialog for either a folder or a note, chosen by a flag given at
// construction. Both variants build the same tree and differ only in the node handed to the dialog
// and in the page name. The two small subclasses fix the flag, so that each can be registered as a
// page of its own. As the dialog works on a node of the sample file, the file opens first and
// closes last.
class CItemPropsPage : public CGalleryPage
{
public:
    explicit CItemPropsPage(bool bFolder) : m_bFolder(bFolder) {}

    LPCWSTR GetName() const override { return m_bFolder ? L"itemprops" : L"itempropsnote"; }

    SIZE Create(CWnd* pHost) override
    {
        LoadLanguage();
        if (!BuildSample())
        {
            return SIZE{100, 100};
        }
        // Both branches of ?: need a common type; casting one to CTreeNode* lets the other convert
        // to it.
        CTreeNode* pItem = m_bFolder ? static_cast<CTreeNode*>(m_pFolder) : m_pNote;
        m_pDialog = std::make_unique<CItemPropsDlg>(pItem, nullptr);
        if (!m_pDialog->Build(pHost))
        {
            return SIZE{100, 100};
        }
        return PlaceOverHost(m_pDialog.get(), pHost);
    }

    void Destroy() override
    {
        // The dialog holds a node of the sample's tree, so it is released before the file closes.
        m_pDialog.reset();
        m_sample.Close();
    }

private:
    bool BuildSample()
    {
        if (!m_sample.Create(L"itemprops", GetLanguage(), true))
        {
            return false;
        }
        m_pFolder = AddSampleFolder(m_sample.GetRoot(), L"Garden");
        m_pNote = AddSampleNote(m_pFolder, L"Seeds to order", L"Tomatoes, beans, two kinds of lettuce.");
        AddSampleNote(m_pFolder, L"Watering", L"Every second evening.");
        CFolderItem* pTools = AddSampleFolder(m_pFolder, L"Tools");
        AddSampleNote(pTools, L"Borrowed", L"Ladder from the neighbours.");
        // Set last, once the folder is filled. The note shown by the second page lies in this
        // folder too.
        m_pFolder->SetPassword(L"gallery", L"");
        return true;
    }

    bool m_bFolder;
    CGallerySampleFile m_sample;
    CFolderItem* m_pFolder = nullptr;
    CNoteItem* m_pNote = nullptr;
    std::unique_ptr<CItemPropsDlg> m_pDialog;
};

class CItemPropsFolderPage : public CItemPropsPage
{
public:
    // QM_GALLERY_PAGE is given a class name and no arguments, so the choice has to be built into a
    // class.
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
