// Gallery pages "printdialog" and "printpreview": the print dialog with two
// printers listed (no spooler asked), and the preview of a two-column page
// of a small tree laid out on a reference A5 page.
#include "app/print/PrintDlg.h"
#include "app/print/PrintDlgWnd.h"
#include "app/print/PrintJob.h"
#include "app/print/PrintPreviewDlg.h"

#include "Shared/document/RichTextDocument.h"
#include "Shared/document/RichTextLine.h"
#include "Shared/outline/TreeDefaultFolder.h"
#include "Shared/outline/TreeNoteNode.h"
#include "Shared/themes/Skin.h"
#include "tools/skingallery/GalleryPage.h"
#include "tools/skingallery/GalleryPlacement.h"

#include <memory>

namespace
{
class CPrintDialogPage : public CGalleryPage
{
public:
    LPCWSTR GetName() const override { return L"printdialog"; }

    SIZE Create(CWnd* pHost) override
    {
        LoadLanguage();
        m_root = std::make_unique<CTreeDefaultFolder>(nullptr, false, CRecordId(1));
        // The array gets a plain pointer; m_root keeps the ownership and must outlive every use of
        // the array.
        m_items.Add(m_root.get());
        m_pDialog = std::make_unique<CPrintDlg>(&m_items, nullptr, nullptr);
        // The printers are supplied before the window is opened and its controls are created, so
        // the controls can be filled from this list.
        m_pDialog->SetPrintersForDisplay({{L"CUPS PDF", L"QM_PDF", L"cups-pdf:/", L"Prints to PDF files"},
                                          {L"Laser 5000", L"Office", L"ipp://office", L"Second floor"}},
                                         0);
        m_pWnd = std::make_unique<CPrintDlgWnd>(*m_pDialog, nullptr);
        if (!m_pWnd->Open(pHost))
        {
            return SIZE{100, 100};
        }
        // Runs only after Open has succeeded, since child controls need an existing parent window.
        m_pWnd->CreateControls();
        return PlaceOwnedOverHost(m_pWnd.get(), pHost);
    }

    // Takes things down in the reverse order of their dependence: the window refers to the dialog
    // object, the dialog to the item array, and the array to the root.
    void Destroy() override
    {
        // Create may have stopped before the window existed, so both the object and its handle are
        // tested. The window is destroyed while its C++ object is still whole.
        if (m_pWnd != nullptr && m_pWnd->GetSafeHwnd() != nullptr)
        {
            m_pWnd->DestroyWindow();
        }
        m_pWnd.reset();
        m_pDialog.reset();
        m_root.reset();
    }

private:
    std::unique_ptr<CTreeDefaultFolder> m_root;
    CTreeNodeArray m_items;
    std::unique_ptr<CPrintDlg> m_pDialog;
    std::unique_ptr<CPrintDlgWnd> m_pWnd;
};

class CPrintPreviewPage : public CGalleryPage
{
public:
    LPCWSTR GetName() const override { return L"printpreview"; }

    SIZE Create(CWnd* pHost) override
    {
        LoadLanguage();
        m_root = std::make_unique<CTreeDefaultFolder>(nullptr, false, CRecordId(1));
        m_root->SetTitle(L"Household", false);
        const wchar_t* titles[] = {L"Shopping list", L"Garden plan", L"Recipes"};
        for (int n = 0; n < 3; ++n)
        {
            // The root has record id 1, so the notes take 2, 3 and 4 and no id occurs twice in the
            // tree.
            auto* pNote = static_cast<CTreeNoteNode*>(m_root->AddChildNote(false, CRecordId(n + 2), -1, 0, false));
            pNote->SetTitle(titles[n], false);
            CRichTextDocument document;
            // Fourteen equal lines in each of three notes make 42 paragraphs, enough text to show
            // wrapping and the flow through the columns.
            for (int i = 0; i < 14; ++i)
            {
                CRichTextLine line;
                line.SetText(L"A line of the note that wraps inside its column when the column is narrow.");
                document.InsertLine(line);
            }
            pNote->SetDocument(document, false);
        }
        m_items.Add(m_root.get());
        m_settings.nRange = PrintRangeWholeTree;
        // The settings point at the member array and the job points at the member settings, so
        // both must stay in place as long as the job lives.
        m_settings.pItems = &m_items;
        m_settings.nColumns = 2;
        // A memory device context compatible with the screen stands in for a printer, so the page
        // can be laid out with none installed.
        m_hReference = ::CreateCompatibleDC(nullptr);
        m_pJob = std::make_unique<CPrintJob>(nullptr, &m_settings, nullptr, CSkin::GetSkin());
        // A5 is 148 by 210 mm; at 96 pixels an inch that is 559.4 by 793.7, rounded to 560 by 794.
        // The job must have begun here before the preview is made over it.
        m_pJob->BeginOnReference(m_hReference, PrintPageMetrics{560, 794, 96, 96});
        m_pPreview = std::make_unique<CPrintPreviewDlg>(m_pJob.get(), nullptr);
        if (!m_pPreview->Open(pHost))
        {
            return SIZE{100, 100};
        }
        // The size follows the skin's scale: 520 by 380 at scale 1, 1040 by 760 at scale 2.
        m_pPreview->MoveWindow(0, 0, 520 * GallerySkinScale(), 380 * GallerySkinScale());
        // A hidden window is not laid out when it is sized.
        m_pPreview->RecalcLayout(false);
        return PlaceOwnedOverHost(m_pPreview.get(), pHost);
    }

    // The preview uses the job and the job uses the reference context, so they go in that order
    // and the context is deleted only after the job. The tree that was printed goes last.
    void Destroy() override
    {
        if (m_pPreview != nullptr && m_pPreview->GetSafeHwnd() != nullptr)
        {
            m_pPreview->DestroyWindow();
        }
        m_pPreview.reset();
        m_pJob.reset();
        if (m_hReference != nullptr)
        {
            ::DeleteDC(m_hReference);
        }
        m_root.reset();
    }

private:
    std::unique_ptr<CTreeDefaultFolder> m_root;
    CTreeNodeArray m_items;
    CPrintSettings m_settings;
    HDC m_hReference = nullptr;
    std::unique_ptr<CPrintJob> m_pJob;
    std::unique_ptr<CPrintPreviewDlg> m_pPreview;
};
} // namespace

QM_GALLERY_PAGE(CPrintDialogPage);
QM_GALLERY_PAGE(CPrintPreviewPage);
