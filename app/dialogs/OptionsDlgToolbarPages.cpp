// Options pages 3 and 4: the main toolbar's and the text editor toolbar's
// button sets, edited in a list with a preview bar.
#include "app/dialogs/OptionsDlg.h"

#include "app/core/Prefs.h"
#include "app/dialogs/DialogControls.h"
#include "app/dialogs/OptionsToolbarPage.h"

#include "Shared/controls/SButton.h"
#include "Shared/controls/SToolBar.h"
#include "Shared/controls/StaticText.h"
#include "Shared/controls/ToolbarCustomizeList.h"
#include "Shared/controls/ToolbarPrefs.h"
#include "Shared/controls/UILayout.h"
#include "Shared/core/AppEvents.h"
#include "Shared/editor/dialogs/DialogText.h"
#include "Shared/themes/ScreenMetrics.h"

namespace
{
// These two numbers are fallbacks: CreateToolbarControls prefers the number held by the stored set
// and uses these only when no set was found.
const int kMainToolbar = 1000;
const int kEditorToolbar = 1001;
const int kListMinWidth = 250; // at 100 % DPI
const int kListMinHeight = 100;

struct ButtonSpec
{
    LPCWSTR pszKey;
    int nImage;
};
// The position in this table is the button's identity: it is added to the page's first command id,
// selects the case in RunListEdit and indexes the gap table in CreateToolbarControls. Reordering
// the rows means changing those places too.
const ButtonSpec kButtons[COptionsDlg::ToolbarPage::kButtonCount] = {
    {L"OPTIONSDLG_PAGE_TOOLBAR_SHOW_ITEM_BTN", -1},  {L"OPTIONSDLG_PAGE_TOOLBAR_HIDE_ITEM_BTN", -1},
    {L"OPTIONSDLG_PAGE_TOOLBAR_MOVE_ITEM_UP_BTN", 10}, {L"OPTIONSDLG_PAGE_TOOLBAR_MOVE_ITEM_DOWN_BTN", 11},
    {L"OPTIONSDLG_PAGE_TOOLBAR_ADD_SEP_BTN", -1},    {L"OPTIONSDLG_PAGE_TOOLBAR_REMOVE_SEP_BTN", -1},
    {L"OPTIONSDLG_PAGE_TOOLBAR_RESET_BTN", 12}};

// Performs (or, with bTestOnly, asks about) the edit of button nButton.
bool RunListEdit(CToolbarCustomizeList& list, int nButton, bool bTestOnly)
{
    // With bTestOnly the answer says whether the edit is possible now, which UpdateToolbarControls
    // uses to enable the buttons. The case numbers are row positions in kButtons.
    switch (nButton)
    {
    case 0:
        return list.SetSelectedVisible(true, bTestOnly);
    case 1:
        return list.SetSelectedVisible(false, bTestOnly);
    case 2:
        return list.MoveUp(bTestOnly);
    case 3:
        return list.MoveDown(bTestOnly);
    case 4:
        return list.InsertSeparator(bTestOnly);
    case 5:
        return list.RemoveSeparator(bTestOnly);
    // Index 6, the reset. A test answers true without touching the list, so a mere state update
    // cannot discard the user's edits.
    default:
        if (!bTestOnly)
        {
            list.ResetToDefaults();
        }
        return true;
    }
}
} // namespace

// Picks the set a page edits. The set of the bar that opened the dialog comes first, so the user
// edits what that bar shows even if it is not the one in the preferences.
CToolbarPrefs* COptionsDlg::FindToolbarSet(int nStyle)
{
    // The style has to match, or a main toolbar that opened the dialog would also lend its set to
    // the editor toolbar page.
    if (m_pOpeningBar != nullptr && m_pOpeningBar->GetStyle() == nStyle && m_pOpeningBar->GetButtonSet() != nullptr)
    {
        return m_pOpeningBar->GetButtonSet();
    }
    CPrefs* pPrefs = GetAppPrefs();
    if (pPrefs == nullptr)
    {
        return nullptr;
    }
    if (nStyle == 0)
    {
        return &pPrefs->m_mainToolbarPrefs;
    }
    // The cast gives null when the object is of another type. The page then works on default
    // buttons and stores nothing.
    return dynamic_cast<CToolbarPrefs*>(pPrefs->GetEditorToolbarPrefs());
}

// Answers null both for a page number that is not a toolbar page and for a toolbar page not
// created yet, so callers must test the result.
CToolbarCustomizeList* COptionsDlg::GetToolbarList(int nPage) const
{
    const int nIndex = nPage == kPageMainToolbar ? 0 : nPage == kPageEditorToolbar ? 1 : -1;
    return nIndex >= 0 && m_pToolbarPages[nIndex] != nullptr ? m_pToolbarPages[nIndex]->m_pList : nullptr;
}

void COptionsDlg::CreateToolbarPage()
{
    m_pToolbarPages[0] = std::make_unique<ToolbarPage>();
    // The seven buttons take ids 40007 to 40013, and the editor page starts directly after them at
    // 40014. An eighth button would make the two ranges overlap, and OnToolbarCommand could no
    // longer tell the pages apart.
    CreateToolbarControls(*m_pToolbarPages[0], kMainToolbar, 0, 40007, FindToolbarSet(0));
}

void COptionsDlg::CreateEditorToolbarPage()
{
    m_pToolbarPages[1] = std::make_unique<ToolbarPage>();
    CreateToolbarControls(*m_pToolbarPages[1], kEditorToolbar, 1, 40014, FindToolbarSet(1));
}

// Builds either page: first the controls, then the list's contents, then the layout that refers to
// them, and last the state that depends on the list.
void COptionsDlg::CreateToolbarControls(ToolbarPage& page, int nToolbar, int nStyle, UINT nFirstId,
                                        CToolbarPrefs* pSet)
{
    page.m_pSet = pSet;
    page.m_nFirstId = nFirstId;
    page.m_nToolbar = pSet != nullptr ? pSet->GetToolbar() : nToolbar;
    page.m_nStyle = nStyle;
    for (int i = 0; i < ToolbarPage::kButtonCount; ++i)
    {
        page.m_pButtons[i] = AddDialogButton(this, m_pLanguage, kButtons[i].pszKey, kButtons[i].nImage, nFirstId + i);
    }
    page.m_pList = new CToolbarCustomizeList(page.m_nToolbar, nStyle);
    // The window's collection owns the control from here on; the page's pointer only borrows it
    // and must not be deleted. The preview bar below is handled the same way.
    GetOwnedControls().Add(page.m_pList);
    page.m_pList->Create(this, false);
    page.m_pList->UpdateRowHeight();
    if (pSet != nullptr)
    {
        page.m_pList->SetPrefs(*pSet);
    }
    else
    {
        // Without a stored set the list still opens with the default buttons. SaveToolbarControls
        // skips such a page, so edits made here last only as long as the dialog.
        CToolbarPrefs defaults(page.m_nToolbar);
        defaults.ResetToDefaults();
        page.m_pList->SetPrefs(defaults);
    }
    CStaticText* pLabel = AddDialogLabel(this, m_pLanguage, L"OPTIONSDLG_PAGE_TOOLBAR_PREVIEW_LABEL");
    page.m_pPreview = new CSToolBar(m_pLanguage, nStyle);
    GetOwnedControls().Add(page.m_pPreview);
    page.m_pPreview->Create(this, false, nullptr);

    CUILayout* pColumn = NewLayout();
    // Number of spacers put above each button. The values split the column into show/hide,
    // up/down, add/remove separator and, after a double gap, reset.
    const int nGapBefore[ToolbarPage::kButtonCount] = {0, 0, 1, 0, 1, 0, 2};
    for (int i = 0; i < ToolbarPage::kButtonCount; ++i)
    {
        for (int nGap = 0; nGap < nGapBefore[i]; ++nGap)
        {
            pColumn->AddSpacer(LayoutAlignTop);
        }
        pColumn->AddCell(CLayoutCell(page.m_pButtons[i], LayoutAlignTop, true, LayoutSizeFill, LayoutSizeNatural));
    }
    // The page constants count from 1, the array from 0.
    CUILayout* pPage = m_pPages[(nStyle == 0 ? kPageMainToolbar : kPageEditorToolbar) - 1];
    pPage->AddCell(CLayoutCell(pLabel, LayoutAlignTop, false, LayoutSizeNatural, LayoutSizeNatural));
    pPage->AddCell(CLayoutCell(page.m_pPreview, LayoutAlignTop, false, LayoutSizeFill, LayoutSizeNatural));
    pPage->AddCell(CLayoutCell(pColumn, LayoutAlignRight, true, LayoutSizeNatural, LayoutSizeFill));
    pPage->AddCell(CLayoutCell(page.m_pList, LayoutAlignLeft, true, LayoutSizeFill, LayoutSizeFill,
                               ScaleX(kListMinWidth), ScaleY(kListMinHeight)));
    // Needs both the list and the preview, so it comes last; it gives the preview its first
    // contents and the buttons their first state.
    UpdateToolbarControls(page);
}

// Does nothing until the page has been created, so it may be called at any time. The editor page's
// counterpart works alike.
void COptionsDlg::UpdateToolbarPage()
{
    if (m_pToolbarPages[0] != nullptr)
    {
        UpdateToolbarControls(*m_pToolbarPages[0]);
    }
}

void COptionsDlg::UpdateEditorToolbarPage()
{
    if (m_pToolbarPages[1] != nullptr)
    {
        UpdateToolbarControls(*m_pToolbarPages[1]);
    }
}

// Brings the preview and the buttons in line with the list, which holds the edited state. Has to
// run after each change of the list's contents or selection.
void COptionsDlg::UpdateToolbarControls(ToolbarPage& page)
{
    if (page.m_pList == nullptr || page.m_pPreview == nullptr)
    {
        return;
    }
    // A temporary set carries the list's state to the preview. The stored set stays untouched
    // until the page is saved, so cancelling needs no undo.
    CToolbarPrefs edited(page.m_nToolbar);
    page.m_pList->GetPrefs(edited);
    edited.ApplyTo(page.m_pPreview);
    const int nSelected = page.m_pList->GetSelectedButtonId();
    // A negative id means there is no button to mark. Otherwise the preview shows the selected
    // button pressed, for which it is made a toggle button first.
    if (nSelected >= 0)
    {
        page.m_pPreview->SetToggleButton(nSelected);
        page.m_pPreview->CheckButton(nSelected, true);
    }
    // Stops one short of the count: indices 0 to 5 are tested, while reset at 6 is possible at any
    // time and is left enabled.
    for (int i = 0; i + 1 < ToolbarPage::kButtonCount; ++i)
    {
        page.m_pButtons[i]->EnableWindow(RunListEdit(*page.m_pList, i, true) ? TRUE : FALSE);
    }
}

void COptionsDlg::OnToolbarCommand(UINT nId)
{
    // An exception from an edit or from the refresh ends here and is not passed on to the message
    // dispatch.
    try
    {
        for (const auto& pPage : m_pToolbarPages)
        {
            // The id range tells the page and the offset tells the edit. Id 40016 is outside 40007
            // to 40013 but inside 40014 to 40020, so it is offset 2 of the editor page, the move
            // up.
            if (pPage != nullptr && pPage->m_pList != nullptr && nId >= pPage->m_nFirstId &&
                nId < pPage->m_nFirstId + ToolbarPage::kButtonCount)
            {
                RunListEdit(*pPage->m_pList, static_cast<int>(nId - pPage->m_nFirstId), false);
                UpdateToolbarControls(*pPage);
            }
        }
    }
    catch (...)
    {
    }
}

// The preferences passed in are not used, because the page writes to the set it found when it was
// created. A page that was never created has nothing to save and counts as success.
bool COptionsDlg::SaveToolbarPage(CPrefs&)
{
    return m_pToolbarPages[0] == nullptr || SaveToolbarControls(*m_pToolbarPages[0]);
}

bool COptionsDlg::SaveEditorToolbarPage(CPrefs&)
{
    return m_pToolbarPages[1] == nullptr || SaveToolbarControls(*m_pToolbarPages[1]);
}

bool COptionsDlg::SaveToolbarControls(ToolbarPage& page)
{
    // With no stored set there is nowhere to write, which is not treated as a failure.
    if (page.m_pSet == nullptr || page.m_pList == nullptr)
    {
        return true;
    }
    CToolbarPrefs edited(page.m_pSet->GetToolbar());
    page.m_pList->GetPrefs(edited);
    // An unchanged set is neither written nor announced, so the toolbars are not rebuilt for
    // nothing.
    if (edited.IsEqual(*page.m_pSet))
    {
        return true;
    }
    // The set is changed in place and keeps its address, which the pointer comparison with the
    // opening bar's set below relies on.
    page.m_pSet->Assign(edited);
    // The bar that opened the dialog shows its set at once; the others
    // follow the event.
    if (m_pOpeningBar != nullptr && m_pOpeningBar->GetButtonSet() == page.m_pSet &&
        m_pOpeningBar->GetSafeHwnd() != nullptr)
    {
        page.m_pSet->ApplyTo(m_pOpeningBar);
    }
    // Sent after the assignment, so that a receiver reading the set finds the new buttons.
    BroadcastAppEvent(page.m_nStyle == 0 ? APPEVT_MAIN_TOOLBAR_CHANGED : APPEVT_EDITOR_TOOLBAR_CHANGED, nullptr);
    return true;
}
