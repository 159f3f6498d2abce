// Gallery page "buttons": every kind of skinned button normal, hot, pressed,
// checked and disabled; check boxes and radio buttons in their states; a
// message box over the page's bottom.
#include "Shared/controls/CheckBox.h"
#include "Shared/controls/MessageBoxDlg.h"
#include "Shared/controls/PrivateMessages.h"
#include "Shared/controls/SButton.h"
#include "Shared/controls/SColorButton.h"
#include "Shared/controls/SDropButton.h"
#include "Shared/controls/SDropButtonEx.h"
#include "Shared/core/Language.h"
#include "Shared/themes/ResourceFolders.h"
#include "Shared/themes/Skin.h"
#include "tools/skingallery/GalleryPage.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace
{
// The values also serve as column numbers and as indexes into the colour table, so they must run
// from 0 with kLookCount last.
enum ButtonLook
{
    kLookNormal,
    kLookHot,
    kLookPressed,
    kLookChecked,
    kLookDisabled,
    kLookCount
};

// Shows a button in a look that normally needs the mouse or the keyboard.
template <class TButton> class CPosedButton : public TButton
{
public:
    void Pose(ButtonLook look)
    {
        // The flags are set directly, without any input. "this->" is required because the base
        // class depends on the template parameter.
        this->m_bHover = look == kLookHot;
        this->m_bPressedLook = look == kLookPressed;
        // Only this look turns the button into a toggle; the others leave its kind alone.
        if (look == kLookChecked)
        {
            this->SetToggle();
            this->SetChecked(true);
        }
        this->EnableWindow(look != kLookDisabled);
        // Assigning the members paints nothing by itself, so the new look needs a repaint.
        this->Invalidate(FALSE);
    }
};

class CPosedCheckBox : public CCheckBox
{
public:
    explicit CPosedCheckBox(int nKind) : CCheckBox(nKind) {}
    // Unlike the looks of a button, these states are independent and can be combined, as in "Hot
    // checked".
    void Pose(bool bChecked, bool bHot, bool bEnabled)
    {
        SetCheck(bChecked);
        m_bHover = bHot;
        EnableWindow(bEnabled);
        Invalidate(FALSE);
    }
};

class CButtonsPage : public CGalleryPage
{
public:
    LPCWSTR GetName() const override { return L"buttons"; }

    SIZE Create(CWnd* pHost) override
    {
        // Captions of the colour buttons (and the message box) come from it.
        LoadLanguage();
        const CSkin* pSkin = CSkin::GetSkin();
        const int s = pSkin != nullptr ? pSkin->GetScale() : 1;
        m_nGap = 8 * s;
        m_nTop = m_nGap;
        // At scale 2 the gap is 16 and a column 200, so the columns end at 16 + 5 * 216 = 1096
        // pixels.
        const int nColumn = 100 * s; // five columns fit the screen at 200 %
        for (int look = 0; look < kLookCount; ++look)
        {
            // At scale 1 the pressed look, number 2, starts at 8 + 2 * 108 = 224.
            const int x = m_nGap + look * (nColumn + m_nGap);
            // The lambdas capture by reference, which works because AddRow calls them before it
            // returns and doesn't keep them.
            AddRow<CSButton>(x, 0, look, [&](CSButton& b) { return b.Create(L"Button", -2, pHost, 100, 1); });
            AddRow<CSButton>(x, 1, look, [&](CSButton& b) { return b.Create(L"Image", 3, pHost, 101, 0); });
            AddRow<CSColorButton>(x, 2, look,
                                  [&](CSColorButton& b)
                                  {
                                      // One colour for each look, in the order of ButtonLook; a
                                      // new look needs an entry here as well.
                                      static const COLORREF kColors[kLookCount] = {
                                          RGB(200, 40, 40), CSColorButton::kAutomatic, CSColorButton::kNone,
                                          RGB(40, 120, 200), RGB(40, 160, 60)};
                                      if (!b.Create(L"Text", kColors[look], pHost, 0))
                                      {
                                          // Makes AddRow drop the button and leave its cell empty.
                                          return FALSE;
                                      }
                                      b.SendMessage(UWM_COLOR_CHOSEN, kColors[look]);
                                      return TRUE;
                                  });
            AddRow<CSDropButton>(x, 3, look, [&](CSDropButton& b) { return b.Create(L"Drop", pHost, pHost); });
            AddRow<CSDropButtonEx>(x, 4, look, [&](CSDropButtonEx& b) { return b.Create(L"Choice", pHost); });
        }
        // Leaves room for the five button rows above; a sixth row would need this factor raised.
        const int nBoxTop = m_nGap + 5 * (CSButton::GetHeight() + m_nGap);
        // Has to run before the box is placed, since it sets m_nMultiLineTop.
        AddCheckBoxes(pHost, nBoxTop, nColumn, s);
        // The box stands right of the wrapped check box, so that the page
        // fits the screen at 200 %.
        const SIZE box = CreateMessageBox(pHost);
        m_boxAt = POINT{m_nGap + 2 * (nColumn + m_nGap), m_nMultiLineTop};
        // At scale 1 the columns need 8 + 5 * 108 = 548 pixels; the page grows beyond that only
        // when the message box reaches further right.
        const int nWidth =
            std::max(m_nGap + kLookCount * (nColumn + m_nGap), static_cast<int>(m_boxAt.x + box.cx + m_nGap));
        return SIZE{nWidth, std::max(m_nBottom, static_cast<int>(m_boxAt.y + box.cy)) + m_nGap};
    }

    void Prepare() override
    {
        // The poses were recorded by Create and are applied here, once the host has been shown.
        for (auto& pose : m_poses)
        {
            pose();
        }
        if (m_pBox != nullptr)
        {
            // Converted here and not in Create, because the host is moved and resized after Create
            // has answered the page's size. The box takes screen coordinates, so an earlier
            // conversion would put it in the wrong place.
            POINT at = m_boxAt;
            ::ClientToScreen(m_hHost, &at);
            ::SetWindowPos(m_pBox->GetSafeHwnd(), HWND_TOP, at.x, at.y, 0, 0,
                           SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
            // Paints the box at once, without waiting for the message loop.
            m_pBox->UpdateWindow();
        }
    }

    void Destroy() override
    {
        // The poses hold plain pointers to the controls, so they go first.
        m_poses.clear();
        m_controls.clear();
        m_pBox.reset();
    }

private:
    // Makes one button, places it in its cell and records its pose. The create callback hides the
    // differing Create signatures of the button classes; a false answer means nothing is recorded.
    template <class TButton, class TCreate> void AddRow(int x, int nRow, int look, TCreate create)
    {
        auto pButton = std::make_shared<CPosedButton<TButton>>();
        if (!create(*pButton))
        {
            return;
        }
        const int y = m_nTop + nRow * (CSButton::GetHeight() + m_nGap);
        // The width follows the caption but is at least 60 pixels, a minimum that is not scaled.
        pButton->MoveWindow(x, y, std::max(pButton->GetPreferredWidth(), 60), CSButton::GetHeight());
        // Tracks the lowest edge so far; Create takes the page's height from it.
        m_nBottom = std::max(m_nBottom, y + CSButton::GetHeight());
        CPosedButton<TButton>* p = pButton.get();
        // The look is captured by value, so each pose keeps its own column's look after the loop
        // has moved on.
        m_poses.push_back([p, look]() { p->Pose(static_cast<ButtonLook>(look)); });
        // The shared pointer keeps the button alive for the pose that points to it, and still
        // deletes it as its full type although it is stored as a CWnd.
        m_controls.push_back(pButton);
    }

    // A Yes/No/Cancel question, built hidden; its size.
    SIZE CreateMessageBox(CWnd* pHost)
    {
        m_hHost = pHost->GetSafeHwnd();
        CLanguage* pLanguage = GetLanguage();
        if (pLanguage == nullptr)
        {
            // A zero size lets Create lay out the page without the box, and Prepare then skips it.
            return SIZE{0, 0};
        }
        m_pBox.reset(new CMessageBoxDlg(L"Save the changes before closing?", L"Question",
                                        MB_YESNOCANCEL | MB_ICONQUESTION, pHost, pLanguage));
        // The layout comes before the measuring, so that the size read below is that of the
        // laid-out box.
        m_pBox->RecalcLayout(true);
        RECT rect = {};
        m_pBox->GetWindowRect(&rect);
        return SIZE{rect.right - rect.left, rect.bottom - rect.top};
    }

    void AddCheckBox(CWnd* pHost, int nKind, LPCWSTR pszText, int x, int y, int cx, bool bChecked, bool bHot,
                     bool bEnabled, bool bMultiLine = false)
    {
        auto pBox = std::make_shared<CPosedCheckBox>(nKind);
        if (!pBox->Create(pszText, pHost, 200, bMultiLine))
        {
            return;
        }
        const SIZE size = pBox->GetIdealSize(cx);
        // A wrapping box keeps the full width it was given; the others shrink to their ideal
        // width.
        pBox->MoveWindow(x, y, bMultiLine ? cx : size.cx, size.cy);
        m_nBottom = std::max(m_nBottom, static_cast<int>(y + size.cy));
        CPosedCheckBox* p = pBox.get();
        m_poses.push_back([p, bChecked, bHot, bEnabled]() { p->Pose(bChecked, bHot, bEnabled); });
        m_controls.push_back(pBox);
    }

    void AddCheckBoxes(CWnd* pHost, int y, int nColumn, int s)
    {
        // "Disabled" is checked as well, so that a disabled mark can be seen.
        struct State
        {
            LPCWSTR text;
            bool checked, hot, enabled;
        } states[] = {
            {L"Unchecked", false, false, true}, {L"Checked", true, false, true},   {L"Hot", false, true, true},
            {L"Hot checked", true, true, true}, {L"Disabled", true, false, false},
        };
        const int nRow = 24 * s;
        // The count must match the entries of states.
        for (int i = 0; i < 5; ++i)
        {
            const int x = m_nGap + i * (nColumn + m_nGap);
            const State& st = states[i];
            AddCheckBox(pHost, CCheckBox::kCheck, st.text, x, y, nColumn, st.checked, st.hot, st.enabled);
            AddCheckBox(pHost, CCheckBox::kRadio, st.text, x, y + nRow, nColumn, st.checked, st.hot, st.enabled);
        }
        // The first free line below the check boxes and radio buttons, 48 pixels down at scale 1.
        // The message box is aligned with it.
        m_nMultiLineTop = y + 2 * nRow;
        // At scale 1 this spans 8 to 208, which leaves 16 pixels before the message box at 224.
        AddCheckBox(pHost, CCheckBox::kCheck, L"A check box whose caption is long enough to wrap onto a second line",
                    m_nGap, y + 2 * nRow, 2 * nColumn, true, false, true, true);
    }

    int m_nGap = 8;
    int m_nTop = 8;
    int m_nBottom = 0;
    std::vector<std::function<void()>> m_poses;
    std::vector<std::shared_ptr<CWnd>> m_controls;    std::unique_ptr<CMessageBoxDlg> m_pBox;
    HWND m_hHost = nullptr;
    POINT m_boxAt = {0, 0};
    // Set by AddCheckBoxes and read by Create for the top of the message box.
    int m_nMultiLineTop = 0;
};
} // namespace

QM_GALLERY_PAGE(CButtonsPage);
