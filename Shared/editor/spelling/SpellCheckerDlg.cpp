/*
 * Shows one rejected word in its paragraph, offers corrections and returns the user's decision as
 * the result of a modal loop. Execute creates the controls, arranges them with BuildLayout and
 * then runs the loop; the handlers end it through EndWindow. The correction field is the centre of
 * the state: typing and picking a suggestion both lead to UpdateButtons, which copies its text to
 * m_strCorrection and enables the buttons to match. Choosing another dictionary also ends the
 * dialog, so that the caller can test the same word again. Controls and layouts belong to the
 * owned-controls list, and the member pointers only refer to them.
 */
#include "Shared/editor/spelling/SpellCheckerDlg.h"

#include "Shared/controls/LayoutCell.h"
#include "Shared/controls/ListRow.h"
#include "Shared/controls/PrivateMessages.h"
#include "Shared/controls/SButton.h"
#include "Shared/controls/SDropButtonEx.h"
#include "Shared/controls/StaticText.h"
#include "Shared/controls/UIGridLayout.h"
#include "Shared/controls/UILayout.h"
#include "Shared/core/AppConnector.h"
#include "Shared/core/Language.h"
#include "Shared/core/Launcher.h"
#include "Shared/core/Logger.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/document/RichTextFormattingBlock.h"
#include "Shared/document/RichTextLine.h"
#include "Shared/editor/dialogs/DialogText.h"
#include "Shared/editor/spelling/SpellCheckerMgr.h"
#include "Shared/editor/spelling/SpellSuggestionList.h"
#include "Shared/editor/win32/FxEdit.h"
#include "Shared/themes/ScreenMetrics.h"
#include "Shared/themes/Skin.h"

namespace
{
const wchar_t kClassName[] = L"QmSpellCheckerDlg";
const int kTitleIcon = 3;
const int kNoImage = -2;
const int kCentredCaption = 1;
const int kHeavyWeight = 900;
const int kFieldWidth = 400;       // at 96 DPI
const int kContextHeight = 120;    // at 96 DPI
const int kSuggestionsHeight = 160; // at 96 DPI
// The six buttons use consecutive commands, 14464 to 14469, and OnButton subtracts this value to
// get an index. A new button means changing the close command, the key table and the loops over
// the buttons together.
const UINT kFirstCommand = 14464;   // low 16 bits of the first button's id
const UINT kCloseCommand = 14469;

// The order here fixes each button's index, and with it its id (IdIgnore + index), its command
// and, for the first five, its dialog result. Close must stay last, since UpdateButtons leaves the
// last one enabled.
const LPCWSTR kButtonKeys[6] = {L"SPELLCHECKDLG_IGNORE_BTN",    L"SPELLCHECKDLG_IGNORE_ALL_BTN",
                                L"SPELLCHECKDLG_ADDTO_DICT_BTN", L"SPELLCHECKDLG_CORRECT_BTN",
                                L"SPELLCHECKDLG_CORRECT_ALL",    L"CLOSE_BUTTON"};
} // namespace

IMPLEMENT_DYNAMIC(CSpellCheckerDlg, CBaseWnd)

BEGIN_MESSAGE_MAP(CSpellCheckerDlg, CBaseWnd)
    ON_COMMAND_RANGE(kFirstCommand, kCloseCommand, OnButton)
    ON_MESSAGE(UWM_EDITOR_MODIFIED, OnEditorModified)
    ON_MESSAGE(UWM_SELECTION_CHANGED, OnSuggestionChanged)
    ON_MESSAGE(UWM_CHOICE_CHANGED, OnLanguageChosen)
END_MESSAGE_MAP()

CSpellCheckerDlg::CSpellCheckerDlg(CLanguage* pLanguage)
    : CBaseWnd(kTitleIcon, false, false), m_pLanguage(pLanguage), m_manager(GetSpellCheckerMgr())
{
}

// Destroys a remaining window while this part of the object still exists, so that messages sent
// during destruction can still reach this class's handlers.
CSpellCheckerDlg::~CSpellCheckerDlg()
{
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd))
    {
        DestroyWindow();
    }
}

CString CSpellCheckerDlg::Text(LPCWSTR pszKey) const
{
    return DialogText(m_pLanguage, pszKey);
}

// Maps a control id to its button; an id outside the six gives null.
CSButton* CSpellCheckerDlg::GetButton(int nId) const
{
    const int nIndex = nId - IdIgnore;
    return nIndex >= 0 && nIndex < 6 ? m_pButtons[nIndex] : nullptr;
}

// Runs the dialog for the word at nFirst to nLast, both inclusive. A range outside the paragraph,
// a failed window creation or an exception returns IDCANCEL, which SpellCheck takes as the end of
// the check.
int CSpellCheckerDlg::Execute(CWnd* pParent, const CString& strParagraph, int nFirst, int nLast)
{
    try
    {
        if (nFirst < 0 || nLast < nFirst || nLast >= strParagraph.GetLength() || !CreateWindowFor(pParent))
        {
            return IDCANCEL;
        }
        CreateButtons();
        CreateContext(strParagraph, nFirst, nLast);
        // Must be set before CreateCorrection, which falls back on it when there are no
        // suggestions.
        m_strWord = strParagraph.Mid(nFirst, nLast - nFirst + 1);
        CStringArray suggestions;
        m_manager.GetSuggestions(m_strWord, suggestions);
        CreateCorrection(suggestions);
        CreateLanguageChoice();
        // Needs the controls made above, as the layout cells take their pointers.
        BuildLayout();
        CSButton* pCorrect = GetButton(IdCorrect);
        SetDefaultButton(pCorrect);
        UpdateButtons();
        // With a suggestion already in the field, the focus goes to Correct, ready to accept it.
        // Without one the field holds the rejected word itself, so the focus goes there for
        // typing.
        if (suggestions.GetSize() > 0)
        {
            pCorrect->SetFocus();
        }
        else
        {
            m_pCorrection->SetFocus();
        }
        SetSettingsName(L"SpellCheckerDlg");
        return DoModal(true);
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CSpellCheckerDlg::Execute");
        return IDCANCEL;
    }
}

bool CSpellCheckerDlg::CreateWindowFor(CWnd* pParent)
{
    CWnd::RegisterClass(kClassName, CS_DBLCLKS, nullptr, nullptr, ::LoadCursorW(nullptr, IDC_ARROW));
    // The dialog is owned by the top-level window around the editor, not by the editor itself, so
    // it stays above that whole window.
    const HWND hOwner = pParent != nullptr ? ::GetAncestor(pParent->GetSafeHwnd(), GA_ROOT) : nullptr;
    const DWORD dwStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_BORDER | WS_SYSMENU;
    // The 100 by 100 size is provisional; RecalcLayout fits the window to its contents later.
    return CreateEx(0, kClassName, Text(L"SPELLCHECKDLG_CAPTION"), dwStyle, 0, 0, 100, 100, hOwner) != FALSE;
}

void CSpellCheckerDlg::CreateButtons()
{
    for (int i = 0; i < 6; ++i)
    {
        m_pButtons[i] = new CSButton();
        // Handed to the owner list before Create, so the button still has an owner if Create
        // throws. The other controls follow the same order.
        GetOwnedControls().Add(m_pButtons[i]);
        m_pButtons[i]->Create(Text(kButtonKeys[i]), kNoImage, this, IdIgnore + i, kCentredCaption);
    }
}

void CSpellCheckerDlg::CreateContext(const CString& strParagraph, int nFirst, int nLast)
{
    // The context holds no objects; their characters stay as blanks so that
    // the indices still meet the word.
    CString strText(strParagraph);
    // One blank replaces one object character, so the length is unchanged and nFirst and nLast
    // remain valid.
    strText.Replace(ObjectCharacter, L' ');
    CRichTextLine line;
    line.SetText(strText);
    line.SetTextColor(nFirst, nLast, kWordTextColor);
    line.SetBackColor(nFirst, nLast, kWordBackColor);
    // Works on a copy, so the shared default font keeps its weight; only the word's range gets the
    // heavy one.
    LOGFONTW font = *GetDefaultFont();
    font.lfWeight = kHeavyWeight;
    line.SetFont(nFirst, nLast, &font);
    CRichTextDocument document;
    document.InsertLine(line);

    m_pContext = new CFxEdit(m_pLanguage);
    GetOwnedControls().Add(m_pContext);
    m_pContext->Create(this, FxEditModeRich, true, true, false);
    // nLast + 1 is the position just after the word. Placing the caret by the word lets
    // ScrollCaretIntoView below bring it into sight in a long paragraph.
    m_pContext->LoadDocument(document, 0, 0, nFirst, 0, nLast + 1, nullptr);
    m_pContext->SetReadOnly(true);
    m_pContext->ScrollCaretIntoView();

    m_pNotInDictLabel = new CStaticText();
    GetOwnedControls().Add(m_pNotInDictLabel);
    m_pNotInDictLabel->Create(Text(L"SPELLCHECKDLG_NOTINDICT_LABEL"), this);
}

void CSpellCheckerDlg::CreateCorrection(const CStringArray& suggestions)
{
    m_pCorrectToLabel = new CStaticText();
    GetOwnedControls().Add(m_pCorrectToLabel);
    m_pCorrectToLabel->Create(Text(L"SPELLCHECKDLG_CORRECTTO_LABEL"), this);
    m_pCorrection = new CFxEdit(m_pLanguage);
    GetOwnedControls().Add(m_pCorrection);
    m_pCorrection->Create(this, FxEditModeSingleLine, true, true, false);
    m_pCorrection->m_bTabsAllowed = false;
    // Starts with the first suggestion, or with the word as written, so the field is not empty and
    // the buttons can be enabled from the start.
    m_pCorrection->SetText(suggestions.GetSize() > 0 ? suggestions[0] : m_strWord, true);

    m_pSuggestions = new CSpellSuggestionList();
    GetOwnedControls().Add(m_pSuggestions);
    m_pSuggestions->Create(this, true);
    m_pSuggestions->SetColumnCount(1, false);
    m_pSuggestions->SetColumnTitle(0, Text(L"SPELLCHECKDLG_SUGGESTIONS_LABEL"));
    m_pSuggestions->SetColumnWidth(0, true, 100);
    for (INT_PTR i = 0; i < suggestions.GetSize(); ++i)
    {
        CListRow* pRow = new CListRow(1, CRecordId(), 0);
        pRow->SetColumnText(0, suggestions[i]);
        m_pSuggestions->AddRow(pRow, false);
    }
}

void CSpellCheckerDlg::CreateLanguageChoice()
{
    m_pLanguageLabel = new CStaticText();
    GetOwnedControls().Add(m_pLanguageLabel);
    m_pLanguageLabel->Create(Text(L"SPELLCHECKDLG_LANGUAGE_LABEL"), this);
    m_pLanguageButton = new CSDropButtonEx();
    GetOwnedControls().Add(m_pLanguageButton);
    const CString strSelected = m_manager.GetSelectedLanguageName();
    m_pLanguageButton->Create(strSelected, this);
    m_pLanguageButton->SetMenuBelow();
    CStringArray names;
    m_manager.GetLanguageNames(names);
    // Choice ids are the list index plus one, so the third name has id 3. The first entry is
    // chosen when the selected name is not in the list. IdMoreDictionaries must stay outside the
    // range of these ids.
    int nChosen = 1;
    for (INT_PTR i = 0; i < names.GetSize(); ++i)
    {
        m_pLanguageButton->AddChoice(names[i], static_cast<int>(i) + 1);
        if (names[i] == strSelected)
        {
            nChosen = static_cast<int>(i) + 1;
        }
    }
    m_pLanguageButton->SelectItemById(nChosen);
    m_pLanguageButton->AppendSeparator();
    m_pLanguageButton->AddChoice(Text(L"SPELLCHECKDLG_MORE_DICT_LABEL"), IdMoreDictionaries);
}

// A column of controls from the top; the control at nFillIndex (or none)
// takes the fill height.
CUILayout* CSpellCheckerDlg::NewColumn(std::initializer_list<CObject*> controls, int nFillIndex)
{
    CUILayout* pColumn = new CUILayout();
    GetOwnedControls().Add(pColumn);
    m_layouts.push_back(pColumn);
    int nIndex = 0;
    for (CObject* pControl : controls)
    {
        // Counting starts at 0, so the -1 that BuildLayout passes matches no control and each one
        // keeps its natural height.
        const bool bFill = nIndex++ == nFillIndex;
        // Labels take no part in the tab order; other controls and nested layouts do.
        const bool bTabStop = dynamic_cast<CStaticText*>(pControl) == nullptr;
        pColumn->AddCell(CLayoutCell(pControl, LayoutAlignTop, bTabStop, LayoutSizeFill,
                                     bFill ? LayoutSizeFill : LayoutSizeNatural));
    }
    return pColumn;
}

// Arranges the existing controls: the language row on top, below it a grid that pairs the context
// with the first three buttons and the suggestions with the last three. Each layout made here must
// also go into m_layouts, or RecalcLayout will not set its spacing.
void CSpellCheckerDlg::BuildLayout()
{
    COwnedControls& owned = GetOwnedControls();
    m_pTopRow = new CUILayout();
    owned.Add(m_pTopRow);
    m_layouts.push_back(m_pTopRow);
    m_pTopRow->AddCell(CLayoutCell(m_pLanguageLabel, LayoutAlignLeft, false, LayoutSizeNatural, LayoutSizeNatural));
    m_pTopRow->AddCell(
        CLayoutCell(m_pLanguageButton, LayoutAlignLeft, true, LayoutSizeNatural, LayoutSizeNatural));

    CUILayout* pContextColumn = NewColumn({m_pNotInDictLabel}, -1);
    // Added apart from NewColumn because this cell has a fixed size, scaled from its 96 DPI
    // values; NewColumn gives only natural or fill heights.
    pContextColumn->AddCell(CLayoutCell(m_pContext, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeFixed,
                                        ScaleX(kFieldWidth), ScaleY(kContextHeight)));
    CUILayout* pCorrectRow = new CUILayout();
    owned.Add(pCorrectRow);
    m_layouts.push_back(pCorrectRow);
    pCorrectRow->AddCell(CLayoutCell(m_pCorrectToLabel, LayoutAlignLeft, false, LayoutSizeNatural, LayoutSizeNatural));
    pCorrectRow->AddCell(CLayoutCell(m_pCorrection, LayoutAlignLeft, true, LayoutSizeFill, LayoutSizeNatural));
    CUILayout* pSuggestionColumn = NewColumn({pCorrectRow}, -1);
    pSuggestionColumn->AddCell(CLayoutCell(m_pSuggestions, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeFixed,
                                           ScaleX(kFieldWidth), ScaleY(kSuggestionsHeight)));
    CUILayout* pUpperButtons = NewColumn({m_pButtons[0], m_pButtons[1], m_pButtons[2]}, -1);
    CUILayout* pLowerButtons = NewColumn({m_pButtons[3], m_pButtons[4], m_pButtons[5]}, -1);

    m_pGrid = new CUIGridLayout(2, 2);
    owned.Add(m_pGrid);
    m_layouts.push_back(m_pGrid);
    m_pGrid->SetStretchColumn(0);
    m_pGrid->SetCell(0, 0, CLayoutCell(pContextColumn, LayoutAlignTop, false, LayoutSizeFill, LayoutSizeNatural));
    m_pGrid->SetCell(1, 0, CLayoutCell(pUpperButtons, LayoutAlignTop, false, LayoutSizeFill, LayoutSizeNatural));
    m_pGrid->SetCell(0, 1, CLayoutCell(pSuggestionColumn, LayoutAlignTop, false, LayoutSizeFill, LayoutSizeNatural));
    m_pGrid->SetCell(1, 1, CLayoutCell(pLowerButtons, LayoutAlignTop, false, LayoutSizeFill, LayoutSizeNatural));

    CUILayout* pRoot = GetRootLayout();
    pRoot->AddCell(CLayoutCell(m_pTopRow, LayoutAlignTop, false, LayoutSizeFill, LayoutSizeNatural));
    pRoot->AddCell(CLayoutCell(m_pGrid, LayoutAlignTop, false, LayoutSizeFill, LayoutSizeNatural));
    // Set last: until then RecalcLayout returns at once, so a call during creation does not fit
    // the window to a half-built layout.
    m_bBuilt = true;
}

void CSpellCheckerDlg::RecalcLayout(bool bRefreshMetrics)
{
    CUILayout* pRoot = GetRootLayout();
    if (pRoot == nullptr || !m_bBuilt)
    {
        return;
    }
    CSkin* pSkin = GetSkin();
    // Spacing depends on the skin and is renewed on request only; the fit at the end runs either
    // way. The root is not in m_layouts because it also takes the outer margin.
    if (bRefreshMetrics && pSkin != nullptr)
    {
        const int nSpacing = DialogSpacing(pSkin);
        for (CUILayoutBase* pLayout : m_layouts)
        {
            pLayout->SetSpacing(nSpacing, 0, false);
        }
        pRoot->SetSpacing(nSpacing, DialogMargin(pSkin), false);
    }
    FitToRootLayout();
}

// Reads the field and sets the button states from it. Call it after any change to the field, as
// m_strCorrection is not updated by itself.
void CSpellCheckerDlg::UpdateButtons()
{
    m_pCorrection->GetText(m_strCorrection);
    const BOOL bEnable = !m_strCorrection.IsEmpty() && m_manager.HasDictionaries() ? TRUE : FALSE;
    // Stops before index 5, so Close works even with an empty field or without dictionaries.
    for (int i = 0; i < 5; ++i)
    {
        m_pButtons[i]->EnableWindow(bEnable);
    }
}

void CSpellCheckerDlg::OnButton(UINT nCommand)
{
    if (nCommand == kCloseCommand)
    {
        OnCancel();
        return;
    }
    // The message map admits 14464 to 14469 and Close was handled above, so the index is 0 to 4.
    CSButton* pButton = m_pButtons[nCommand - kFirstCommand];
    // A command message can arrive without a click, so the enabled state is tested here as well.
    if (!pButton->IsWindowEnabled())
    {
        return;
    }
    // Takes the field's text a last time, while the control still exists.
    UpdateButtons();
    // The Result values must follow the button order: Ignore All sends 14465, which gives
    // ResultIgnore + 1.
    EndWindow(ResultIgnore + static_cast<int>(nCommand - kFirstCommand));
}

LRESULT CSpellCheckerDlg::OnEditorModified(WPARAM, LPARAM)
{
    const CString strSuggestion = m_pSuggestions->GetCurrentText();
    UpdateButtons();
    // Typed text that differs from the selected suggestion clears the selection. Text that
    // OnSuggestionChanged has just copied from the list is equal, so its row stays selected.
    if (m_strCorrection != strSuggestion)
    {
        m_pSuggestions->SetCurRow(-1);
    }
    return 0;
}

LRESULT CSpellCheckerDlg::OnSuggestionChanged(WPARAM, LPARAM)
{
    const CString strSuggestion = m_pSuggestions->GetCurrentText();
    // An empty text leaves the field alone; otherwise clearing the row in OnEditorModified could
    // wipe out what the user is typing.
    if (!strSuggestion.IsEmpty())
    {
        m_pCorrection->SetText(strSuggestion, true);
        UpdateButtons();
    }
    return 0;
}

LRESULT CSpellCheckerDlg::OnLanguageChosen(WPARAM, LPARAM)
{
    try
    {
        // This entry is a command, not a language: it opens the download page if an address is
        // known, and in either case ends the dialog and, through IDCANCEL, the whole check.
        if (m_pLanguageButton->GetSelectedId() == IdMoreDictionaries)
        {
            CAppConnector* pConnector = GetAppConnector();
            const CString strAddress =
                pConnector != nullptr ? pConnector->GetDictionariesDownloadAddress() : CString();
            if (!strAddress.IsEmpty())
            {
                OpenLink(strAddress, m_hWnd);
            }
            EndWindow(IDCANCEL);
            return 0;
        }
        CString strName;
        m_pLanguageButton->GetWindowText(strName);
        // Choosing the current language again does nothing, and when SelectDictionary fails the
        // dialog stays open on the same word. Only a real change returns to SpellCheck, which
        // looks the word up again and, if it is still rejected, opens a new dialog with new
        // suggestions.
        if (strName != m_manager.GetSelectedLanguageName() && m_manager.SelectDictionary(strName))
        {
            EndWindow(ResultLanguageChanged);
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CSpellCheckerDlg::OnLanguageChosen");
    }
    return 0;
}
