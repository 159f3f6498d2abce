// Gallery page "editor": the note editor with the sample note (bold text
// with accents, a link, merged and coloured table cells, a check box, an
// alarm and an image), the image selected with its resize handles, the
// link's tooltip shown and the context menu open over the image.
#include "Shared/controls/SMenu.h"
#include "Shared/controls/SToolTips.h"
#include "Shared/core/Language.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/editor/win32/FxEdit.h"
#include "Shared/themes/ResourceFolders.h"
#include "Shared/themes/ScreenMetrics.h"
#include "tools/skingallery/EditorSample.h"
#include "tools/skingallery/GalleryPage.h"

#include <memory>

namespace
{
const UINT kHoverDelayMs = 50;

class CEditorPage : public CGalleryPage
{
public:
    LPCWSTR GetName() const override { return L"editor"; }

    // The link's tooltip waits for the tooltip delay after the hover.
    UINT GetCaptureDelay() const override { return 1500; }

    SIZE Create(CWnd* pHost) override
    {
        LoadLanguage();
        m_pEdit = std::make_unique<CFxEdit>(GetLanguage());
        const SIZE size = {ScaleX(520), ScaleY(360)};
        m_pEdit->Create(pHost, FxEditModeRich, true, true, false);
        m_pEdit->MoveWindow(0, 0, size.cx, size.cy);
        m_pEdit->EnableSearchHighlight();
        CRichTextDocument note;
        m_nImageLine = BuildEditorSample(note, true);
        m_pEdit->LoadDocument(note, 0, m_nImageLine, 0, m_nImageLine, 1, nullptr);
        return size;
    }

    // Selects the image, hovers the link from a timer that runs inside the
    // context menu's loop, then opens the menu at the caret as its key does
    // (so the image stays selected); returns when Destroy closed the menu
    // (the capture runs inside its loop).
    void Prepare() override
    {
        m_pEdit->SetFocus();
        m_pEdit->SetCaretPosition(EditPosition(m_nImageLine, 0), EditPosition(m_nImageLine, 1));
        m_pEdit->UpdateWindow();
        // The pointer waits on the link, away from the menu (no hot item).
        POINT link = LinkPoint();
        m_pEdit->ClientToScreen(&link);
        ::SetCursorPos(link.x, link.y);
        s_pHoverPage = this;
        m_nHoverTimer = ::SetTimer(nullptr, 0, kHoverDelayMs, &CEditorPage::OnHoverTimer);
        m_bMenuRunning = true;
        int nHeight = 0;
        m_pEdit->ShowContextMenu(m_pEdit->GetCaretPoint(m_pEdit->GetCaret(), &nHeight, nullptr));
        m_bMenuRunning = false;
        if (m_bEnded)
        {
            m_pEdit.reset();
        }
    }

    void Destroy() override
    {
        m_bEnded = true;
        StopHoverTimer();
        if (m_pEdit == nullptr)
        {
            return;
        }
        // Any cancel-mode message hides a shown tip and ends its loop.
        m_pEdit->SendMessage(WM_CANCELMODE);
        if (m_bMenuRunning && m_pEdit->GetContextMenu() != nullptr)
        {
            m_pEdit->GetContextMenu()->Close(false, nullptr);
        }
        else
        {
            m_pEdit.reset();
        }
    }

private:
    // The middle of the first link drawn, in client coordinates.
    POINT LinkPoint() const
    {
        const std::vector<LinkArea>& areas = m_pEdit->GetLinkAreas();
        if (areas.empty())
        {
            return POINT{0, 0};
        }
        const RECT& rect = areas.front().rect;
        return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    }

    // The pointer rests on the link: the editor takes the move (it sets the
    // link's tool) and the tooltip starts its delay.
    void HoverLink()
    {
        if (m_pEdit->GetLinkAreas().empty())
        {
            return;
        }
        const POINT point = LinkPoint();
        POINT screen = point;
        m_pEdit->ClientToScreen(&screen);
        ::SetCursorPos(screen.x, screen.y);
        const LPARAM lParam = MAKELPARAM(point.x, point.y);
        m_pEdit->SendMessage(WM_MOUSEMOVE, 0, lParam);
        MSG msg = {m_pEdit->GetSafeHwnd(), WM_MOUSEMOVE, 0, lParam, ::GetTickCount(), screen};
        CSToolTips::RelayMessage(&msg);
    }

    void StopHoverTimer()
    {
        if (m_nHoverTimer != 0)
        {
            ::KillTimer(nullptr, m_nHoverTimer);
            m_nHoverTimer = 0;
        }
        s_pHoverPage = nullptr;
    }

    static void CALLBACK OnHoverTimer(HWND, UINT, UINT_PTR, DWORD)
    {
        CEditorPage* pPage = s_pHoverPage;
        if (pPage != nullptr)
        {
            pPage->StopHoverTimer();
            pPage->HoverLink();
        }
    }

    static CEditorPage* s_pHoverPage; // the page whose hover timer runs
    std::unique_ptr<CFxEdit> m_pEdit;
    int m_nImageLine = 0;
    UINT_PTR m_nHoverTimer = 0;
    bool m_bMenuRunning = false;
    bool m_bEnded = false;
};

CEditorPage* CEditorPage::s_pHoverPage = nullptr;
} // namespace

QM_GALLERY_PAGE(CEditorPage);
