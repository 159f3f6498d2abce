// Gallery pages "find" (the replace dialog over a note whose search hits
// are marked) and "spelling" (the spell-check dialog with a flagged word).
// Each dialog runs modally from Prepare; the capture runs inside its loop
// and Destroy ends it.
#include "Shared/controls/BaseWnd.h"
#include "Shared/core/Language.h"
#include "Shared/editor/dialogs/FindReplaceDlg.h"
#include "Shared/editor/spelling/SpellCheckerDlg.h"
#include "Shared/editor/win32/FxEdit.h"
#include "Shared/themes/ResourceFolders.h"
#include "Shared/themes/ScreenMetrics.h"
#include "tools/skingallery/GalleryPage.h"

#include <memory>

namespace
{
const wchar_t kNoteText[] = L"Plan the garden: roses by the fence, tulips by the path.\r\n"
                            L"Order roses in spring; water the roses every evening.\r\n"
                            L"Ask about climbing roses at the market.";
const wchar_t kSearchText[] = L"roses";

// A page whose editor dialog runs in Prepare; the editor lives until the
// dialog has ended.
class CEditorDialogPage : public CGalleryPage
{
public:
    SIZE Create(CWnd* pHost) override
    {
        LoadLanguage();
        m_pTexts = GetLanguage();
        m_pEdit = std::make_unique<CFxEdit>(m_pTexts);
        const SIZE page = GetPageSize();
        const SIZE size = {ScaleX(page.cx), ScaleY(page.cy)};
        m_pEdit->Create(pHost, FxEditModeRich, true, true, false);
        m_pEdit->MoveWindow(0, 0, size.cx, size.cy);
        m_pEdit->SetText(kNoteText, false);
        return size;
    }

    void Prepare() override
    {
        m_pDialog = MakeDialog();
        RunDialog();
        m_pDialog.reset();
        if (m_bEnded)
        {
            m_pEdit.reset();
        }
    }

    void Destroy() override
    {
        m_bEnded = true;
        if (m_pDialog != nullptr && m_pDialog->GetSafeHwnd() != nullptr)
        {
            m_pDialog->EndWindow(IDCANCEL);
        }
        else
        {
            m_pEdit.reset();
        }
    }

protected:
    // At 96 DPI; the dialog, centred on the page, must fit inside it.
    virtual SIZE GetPageSize() const { return SIZE{590, 400}; }
    virtual std::unique_ptr<CBaseWnd> MakeDialog() = 0;
    virtual void RunDialog() = 0;
    CLanguage* m_pTexts = nullptr;
    std::unique_ptr<CFxEdit> m_pEdit;
    std::unique_ptr<CBaseWnd> m_pDialog;
    bool m_bEnded = false;
};

class CFindPage : public CEditorDialogPage
{
public:
    LPCWSTR GetName() const override { return L"find"; }

protected:
    std::unique_ptr<CBaseWnd> MakeDialog() override
    {
        // The marks as the find commands leave them.
        for (int i = 0; i < m_pEdit->GetParagraphCount(); ++i)
        {
            CEditorParagraph& paragraph = m_pEdit->GetParagraph(i);
            for (int nHit = paragraph.GetText().Find(kSearchText); nHit >= 0;
                 nHit = paragraph.GetText().Find(kSearchText, nHit + 1))
            {
                paragraph.SetHighlightColor(nHit, nHit + 4, RGB(153, 201, 239));
            }
        }
        m_pEdit->SetCaretPosition(EditPosition(1, 6), EditPosition(1, 11));
        m_pEdit->SetSearchMarksShown(true);
        return std::make_unique<CFindReplaceDlg>(m_pTexts);
    }
    void RunDialog() override
    {
        static_cast<CFindReplaceDlg*>(m_pDialog.get())
            ->Execute(m_pEdit.get(), CFindReplaceDlg::KindReplace, true, kSearchText);
    }
};

class CSpellingPage : public CEditorDialogPage
{
public:
    LPCWSTR GetName() const override { return L"spelling"; }

protected:
    // The dialog's context and suggestion fields alone are 280 pixels high.
    SIZE GetPageSize() const override { return SIZE{590, 440}; }
    std::unique_ptr<CBaseWnd> MakeDialog() override
    {
        return std::make_unique<CSpellCheckerDlg>(m_pTexts);
    }
    void RunDialog() override
    {
        static_cast<CSpellCheckerDlg*>(m_pDialog.get())->Execute(m_pEdit.get(), kFlaggedLine, 17, 22);
    }

private:
    static constexpr const wchar_t* kFlaggedLine = L"Plan the garden: rosses by the fence.";
};
} // namespace

QM_GALLERY_PAGE(CFindPage);
QM_GALLERY_PAGE(CSpellingPage);
