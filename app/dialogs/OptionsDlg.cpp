#include "app/dialogs/OptionsDlg.h"

#include "Shared/controls/BaseWnd.h"
#include "Shared/controls/SButton.h"
#include "Shared/core/Language.h"
#include "Shared/themes/Skin.h"

#include <algorithm>
#include <memory>

namespace
{
const wchar_t kClassName[] = L"QmOptionsDlg";

CString Text(CLanguage* pLanguage, LPCWSTR pszKey)
{
    return pLanguage != nullptr ? CString(pLanguage->GetString(pszKey)) : CString(pszKey);
}

// The dialog window: the page's name in the title, OK and Cancel at the
// bottom right of a fixed-size client area.
class COptionsWnd : public CBaseWnd
{
public:
    COptionsWnd() : CBaseWnd(-1, false, false) {}

    bool Open(CWnd* pParent, const CString& strTitle)
    {
        CWnd::RegisterClass(kClassName, CS_DBLCLKS, nullptr, nullptr, ::LoadCursorW(nullptr, IDC_ARROW));
        const HWND hOwner = pParent != nullptr ? ::GetAncestor(pParent->GetSafeHwnd(), GA_ROOT) : nullptr;
        const DWORD dwStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU;
        return CreateEx(0, kClassName, strTitle, dwStyle, 0, 0, 100, 100, hOwner) != FALSE;
    }

    void CreateButtons(CLanguage* pLanguage)
    {
        m_ok.Create(Text(pLanguage, L"OK_BUTTON"), -2, this, IDOK, 1);
        m_cancel.Create(Text(pLanguage, L"CANCEL_BUTTON"), -2, this, IDCANCEL, 1);
        SetDefaultButton(&m_ok);
        RecalcLayout(false);
        CenterOnParent();
    }

    void RecalcLayout(bool) override
    {
        CSkin* pSkin = GetSkin();
        const int s = pSkin != nullptr ? pSkin->GetScale() : 1;
        FitToContent(SIZE{460 * s, 320 * s}, true, true, true);
        if (m_ok.GetSafeHwnd() == nullptr)
        {
            return;
        }
        const RECT area = GetClientArea();
        const int nHeight = CSButton::GetHeight();
        const int nWidth = std::max(m_ok.GetPreferredWidth(), m_cancel.GetPreferredWidth());
        const int nGap = 8 * s;
        const int y = area.bottom - nGap - nHeight;
        m_cancel.MoveWindow(area.right - nGap - nWidth, y, nWidth, nHeight);
        m_ok.MoveWindow(area.right - 2 * nGap - 2 * nWidth, y, nWidth, nHeight);
    }

private:
    CSButton m_ok;
    CSButton m_cancel;
};
} // namespace

COptionsDlg::COptionsDlg(CLanguage* pLanguage) : m_pLanguage(pLanguage), m_nPage(0)
{
}

COptionsDlg::~COptionsDlg() = default;

int COptionsDlg::Execute(CWnd* pParent, int nPage)
{
    m_nPage = nPage;
    CString strTitle = Text(m_pLanguage, L"OPTIONSDLG_CAPTION");
    if (nPage == kPageMainToolbar || nPage == kPageEditorToolbar)
    {
        strTitle += L" - ";
        strTitle += Text(m_pLanguage, nPage == kPageMainToolbar ? L"OPTIONSDLG_PAGE_TOOLBAR"
                                                                  : L"OPTIONSDLG_PAGE_TEXT_EDITOR_TOOLBAR");
    }
    auto pWnd = std::make_unique<COptionsWnd>();
    if (!pWnd->Open(pParent, strTitle))
    {
        return IDCANCEL;
    }
    pWnd->CreateButtons(m_pLanguage);
    const int nResult = pWnd->DoModal(false);
    if (pWnd->GetSafeHwnd() != nullptr)
    {
        pWnd->DestroyWindow();
    }
    return nResult == IDOK ? IDOK : IDCANCEL;
}
