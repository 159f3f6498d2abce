// Gallery page "statics": a skinned frame with its status bar (text, link
// and fixed panes), static texts, lines, an image, link labels (normal and
// hot) and splitters in their normal, hot and pressed states.
#include "Shared/controls/HyperLink.h"
#include "Shared/controls/SStatusBar.h"
#include "Shared/controls/SplitterCtl.h"
#include "Shared/controls/StaticImage.h"
#include "Shared/controls/StaticLine.h"
#include "Shared/controls/StaticText.h"
#include "Shared/framework/CWnd.h"
#include "Shared/framework/MessageMap.h"
#include "Shared/themes/BufferedPaintDC.h"
#include "Shared/themes/Skin.h"
#include "tools/skingallery/GalleryPage.h"

namespace
{
// A child that draws a window frame with a status bar, as a skinned window does.
class CStatusFramePanel : public CWnd
{
    DECLARE_MESSAGE_MAP()

public:
    // The bar gets its owner while the panel has no window yet; the handle comes later, with
    // CreateEx.
    CStatusFramePanel() : m_bar(this) {}

    // Public so that the page can fill the panes from outside. The panel shows the bar by passing
    // its skin part to DrawWindowFrame in OnPaint.
    CSStatusBar m_bar;

protected:
    void OnPaint()
    {
        CBufferedPaintDC dc(this, true, &m_cache);
        CSkin* pSkin = CSkin::GetSkin();
        if (pSkin == nullptr)
        {
            return;
        }
        RECT rect;
        GetClientRect(&rect);
        // The background goes down first, as the frame and the status bar are drawn over it.
        dc.FillSolidRect(&rect, pSkin->GetColor(SkinColorWindowBackground));
        const bool none[3] = {false, false, false};
        pSkin->DrawWindowFrame(&dc, rect, true, none, none, false, L"Status bar", 5, true, m_bar.GetSkinStatusBar());
    }

private:
    // A member rather than a local, so that the bitmap lasts from one paint to the next.
    CBitmap m_cache;
};

BEGIN_MESSAGE_MAP(CStatusFramePanel, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

class CStaticsPage : public CGalleryPage
{
public:
    LPCWSTR GetName() const override { return L"statics"; }

    SIZE Create(CWnd* pHost) override
    {
        CSkin* pSkin = CSkin::GetSkin();
        // Must be set before the four helpers run, since each takes its coordinates from m_s.
        // Without a skin the scale is 1; at scale 2 the page becomes 960 by 660.
        m_s = pSkin != nullptr ? pSkin->GetScale() : 1;
        const int s = m_s;
        CreateStatusFrame(pHost);
        CreateTexts(pHost);
        CreateLinks(pHost);
        CreateSplitters(pHost);
        return SIZE{480 * s, 330 * s};
    }

    // The order counts: the pointer's messages are handled first, so the second splitter has
    // reacted to the pointer before the third one is pressed and the focus moves to the link.
    void Prepare() override
    {
        // Hot by the cursor, pressed by a click, the second link hot by the focus.
        RECT hot;
        m_splitters[1].GetWindowRect(&hot);
        ::SetCursorPos((hot.left + hot.right) / 2, (hot.top + hot.bottom) / 2);
        // A relative move by zero leaves the pointer where it is but produces real mouse input,
        // which makes the system look again at the window under it.
        INPUT input = {};
        input.type = INPUT_MOUSE;
        input.mi.dwFlags = MOUSEEVENTF_MOVE;
        ::SendInput(1, &input, sizeof(input));
        // The mouse messages are only queued so far; they have to be dispatched here before the
        // press is sent.
        PumpPending();
        // Sent straight to the splitter, so the pointer can stay on its neighbour. The point is in
        // the splitter's own client coordinates, and no button-up follows, which keeps it pressed.
        m_splitters[2].SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 10));
        m_links[1].SetFocus();
    }

    void Destroy() override
    {
        // The pressed splitter never got its button-up, so the mouse may still be captured when
        // the page ends.
        if (::GetCapture() != nullptr)
        {
            ::ReleaseCapture();
        }
    }

private:
    // Handles what is already waiting and returns as soon as the queue is empty, unlike a
    // GetMessage loop, which would wait for more.
    static void PumpPending()
    {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }

    void CreateStatusFrame(CWnd* pHost)
    {
        const int s = m_s;
        // The class has to be registered before CreateEx can use its name.
        CWnd::RegisterClass(L"QmGalleryStatusFrame", 0);
        m_frame.CreateEx(0, L"QmGalleryStatusFrame", L"", WS_CHILD | WS_VISIBLE, 10 * s, 10 * s, 460 * s, 90 * s,
                         pHost->GetSafeHwnd());
        CSStatusBar& bar = m_frame.m_bar;
        // The first pane passes true and an unscaled 100, while the other two give widths in
        // pixels that grow with the scale: 120 becomes 240 at scale 2.
        bar.AddPane(1, 100, true, 0);
        bar.AddPane(2, 120 * s, false, 0);
        bar.AddPane(3, 80 * s, false, 0);
        bar.FindPane(1)->SetText(L"Ready", CString());
        // The second string is the link's target; the panes on either side pass an empty one and
        // stay plain text.
        bar.FindPane(2)->SetText(L"Update available", L"https://example.org/update");
        bar.FindPane(3)->SetText(L"12 notes", CString());
    }

    void CreateTexts(CWnd* pHost)
    {
        const int s = m_s;
        const LPCWSTR texts[4] = {L"A static text label", L"Bold and centred", L"Coloured text",
                                  L"A disabled label whose words wrap onto a second line"};
        for (int i = 0; i < 4; ++i)
        {
            m_texts[i].Create(texts[i], pHost);
        }
        // Styles are set before the texts are measured below, since bold text needs a different
        // size.
        m_texts[1].SetStyle(true, true, 0xFEFFFF);
        m_texts[2].SetStyle(false, false, RGB(0xB0, 0x30, 0x30));
        m_texts[3].EnableWindow(FALSE);
        for (int i = 0; i < 3; ++i)
        {
            // Only the height is taken from the measurement. The width is fixed at 170, which
            // gives the centred text room to be centred in, and the rows stand at 110, 132 and
            // 154.
            const SIZE size = m_texts[i].GetTextSize(0);
            m_texts[i].MoveWindow(10 * s, (110 + 22 * i) * s, 170 * s, size.cy);
        }
        // Measured with the same width as the window gets, so that the height fits the wrapped
        // lines; a change to one 170 needs the other.
        const SIZE wrapped = m_texts[3].GetTextSize(170 * s);
        m_texts[3].MoveWindow(10 * s, 176 * s, 170 * s, wrapped.cy);

        // The last argument picks the direction: 0 lies flat and takes its thickness from cy, 1
        // stands upright and takes it from cx.
        m_lines[0].Create(pHost, 0);
        const SIZE horizontal = m_lines[0].GetSize();
        m_lines[0].MoveWindow(10 * s, 220 * s, 170 * s, horizontal.cy);
        m_lines[1].Create(pHost, 1);
        const SIZE vertical = m_lines[1].GetSize();
        m_lines[1].MoveWindow(190 * s, 110 * s, vertical.cx, 200 * s);

        CSkin* pSkin = CSkin::GetSkin();
        m_image.Create(pHost);
        if (pSkin != nullptr)
        {
            const SkinTitlePieces& title = pSkin->GetPieces().title;
            // The right and bottom edges are the last pixels inside the icon, hence the 1 taken
            // off: an icon 16 wide at x = 4 runs from 4 to 19.
            const RECT icon = {title.iconsCoord.x, title.iconsCoord.y, title.iconsCoord.x + title.iconSize.cx - 1,
                               title.iconsCoord.y + title.iconSize.cy - 1};
            m_image.SetSkinImage(icon);
        }
        // Asked for only after the image is set, because the window is sized from it with 16
        // scaled pixels to spare each way.
        const SIZE image = m_image.GetImageSize();
        m_image.MoveWindow(10 * s, 232 * s, image.cx + 16 * s, image.cy + 16 * s);
    }

    void CreateLinks(CWnd* pHost)
    {
        const int s = m_s;
        m_links[0].Create(L"A link label", L"https://example.org", 0, pHost);
        m_links[1].Create(L"A hot link label", L"https://example.org/hot", 0, pHost);
        for (int i = 0; i < 2; ++i)
        {
            // Each link's window is exactly as large as its text, so the empty space beside the
            // words does not belong to it.
            const SIZE size = m_links[i].GetTextSize(0);
            m_links[i].MoveWindow(205 * s, (110 + 24 * i) * s, size.cx, size.cy);
        }
    }

    void CreateSplitters(CWnd* pHost)
    {
        const int s = m_s;
        for (int i = 0; i < 3; ++i)
        {
            m_splitters[i].Create(pHost);
            m_splitters[i].SetLimits(0, 0);
            // The control reports its own thickness, so only its place and length are chosen here.
            // The three stand at 350, 390 and 430, and Prepare relies on their order: index 0
            // stays normal, 1 becomes hot and 2 pressed.
            const int t = m_splitters[i].GetSize().cx;
            m_splitters[i].MoveWindow((350 + 40 * i) * s, 110 * s, t, 200 * s);
        }
    }

    int m_s = 1;
    CStatusFramePanel m_frame;
    CStaticText m_texts[4];
    CStaticLine m_lines[2];
    CStaticImage m_image;
    CHyperLink m_links[2];
    CSplitterCtl m_splitters[3];
};
} // namespace

QM_GALLERY_PAGE(CStaticsPage);
