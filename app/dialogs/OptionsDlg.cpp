#include "app/dialogs/OptionsDlg.h"

#include "Shared/controls/BaseWnd.h"
#include "Shared/controls/SButton.h"
#include "Shared/controls/SToolBar.h"
#include "Shared/controls/ToolbarCustomizeList.h"
#include "Shared/controls/ToolbarPrefs.h"
#include "Shared/core/AppEvents.h"
#include "Shared/core/PrefsBase.h"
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

    // The toolbar page: a customisation list on a copy of pSet.
    void CreateToolbarList(int nToolbar, int nStyle, const CToolbarPrefs& set)
    {
        m_pList = std::make_unique<CToolbarCustomizeList>(nToolbar, nStyle);
        if (!m_pList->Create(this, true))
        {
            m_pList.reset();
            return;
        }
        m_pList->SetPrefs(set);
    }

    CToolbarCustomizeList* GetToolbarList() const { return m_pList.get(); }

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
        if (m_pList != nullptr)
        {
            m_pList->MoveWindow(area.left + nGap, area.top + nGap, area.right - area.left - 2 * nGap,
                                y - nGap - area.top - nGap);
        }
    }

private:
    CSButton m_ok;
    CSButton m_cancel;
    std::unique_ptr<CToolbarCustomizeList> m_pList;
};

// The set the page edits: the bar's own when the dialog was opened from a
// toolbar, else the preferences' set of that toolbar (null when none).
CToolbarPrefs* FindToolbarSet(CWnd* pParent, int nPage, CSToolBar** ppBar)
{
    CWnd* pWnd = pParent != nullptr ? CWnd::FromHandlePermanent(pParent->GetSafeHwnd()) : nullptr;
    *ppBar = pWnd != nullptr && pWnd->IsKindOf(RUNTIME_CLASS(CSToolBar)) ? static_cast<CSToolBar*>(pWnd) : nullptr;
    if (*ppBar != nullptr && (*ppBar)->GetButtonSet() != nullptr)
    {
        return (*ppBar)->GetButtonSet();
    }
    CPrefsBase* pPrefs = GetPrefs();
    if (pPrefs == nullptr || nPage != COptionsDlg::kPageEditorToolbar)
    {
        return nullptr;
    }
    return dynamic_cast<CToolbarPrefs*>(pPrefs->GetEditorToolbarPrefs());
}

int ToolbarOfPage(int nPage)
{
    return nPage == COptionsDlg::kPageMainToolbar ? 1000 : 1001;
}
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
    CSToolBar* pBar = nullptr;
    CToolbarPrefs* pSet = nullptr;
    if (nPage == kPageMainToolbar || nPage == kPageEditorToolbar)
    {
        pSet = FindToolbarSet(pParent, nPage, &pBar);
        CToolbarPrefs defaults(ToolbarOfPage(nPage));
        defaults.ResetToDefaults();
        pWnd->CreateToolbarList(pSet != nullptr ? pSet->GetToolbar() : ToolbarOfPage(nPage),
                                nPage == kPageMainToolbar ? 0 : 1, pSet != nullptr ? *pSet : defaults);
    }
    pWnd->CreateButtons(m_pLanguage);
    const int nResult = pWnd->DoModal(false);
    if (nResult == IDOK && pSet != nullptr && pWnd->GetToolbarList() != nullptr)
    {
        ApplyToolbarSet(*pWnd->GetToolbarList(), pSet, pBar);
    }
    if (pWnd->GetSafeHwnd() != nullptr)
    {
        pWnd->DestroyWindow();
    }
    return nResult == IDOK ? IDOK : IDCANCEL;
}

void COptionsDlg::ApplyToolbarSet(const CToolbarCustomizeList& list, CToolbarPrefs* pSet, CSToolBar* pBar)
{
    CToolbarPrefs edited(pSet->GetToolbar());
    list.GetPrefs(edited);
    if (edited.IsEqual(*pSet))
    {
        return;
    }
    pSet->Assign(edited);
    if (pBar != nullptr && pBar->GetSafeHwnd() != nullptr)
    {
        pSet->ApplyTo(pBar);
    }
    BroadcastAppEvent(pSet->GetToolbar() == 1000 ? APPEVT_MAIN_TOOLBAR_CHANGED : APPEVT_EDITOR_TOOLBAR_CHANGED,
                      nullptr);
    if (CPrefsBase* pPrefs = GetPrefs())
    {
        pPrefs->Save();
    }
}
