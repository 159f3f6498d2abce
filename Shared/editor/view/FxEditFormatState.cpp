/*
 * Keeps the formatting bar in step with the caret or selection, and fills and opens its
 * drop-downs. UpdateFormatState takes one reference format for the font, size and colour displays,
 * then compares the selected characters and paragraphs to decide which buttons are checked.
 * OpenFormatDropDown takes the same reference, without the pending format, to mark the current
 * value in the menu. A pending format belongs to an empty range and counts only while
 * m_pendingPosition equals the anchor.
 */
#include "Shared/editor/win32/FxEdit.h"

#include "Shared/controls/SColorMenu.h"
#include "Shared/controls/SMenu.h"
#include "Shared/controls/SMenuItem.h"
#include "Shared/controls/SToolBar.h"
#include "Shared/core/Logger.h"
#include "Shared/core/PrefsBase.h"
#include "Shared/document/RichTextFormattingBlock.h"
#include "Shared/themes/InstalledFontList.h"

#include <algorithm>
#include <cstdlib>

namespace
{
// Must stay in ascending order, because FillFontSizeMenu places an unlisted size before the first
// larger entry.
const int kFontSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 32, 36, 40, 44, 48, 54, 60, 66, 72, 80, 88, 96};
const int kFontSizeCount = static_cast<int>(sizeof(kFontSizes) / sizeof(kFontSizes[0]));

// What the bar shows of the styles over the selection.
struct StyleState
{
    // Whether the reference font has the style; mixed records that some selected character differs
    // from it.
    bool on[4] = {};
    bool mixed[4] = {};
};

// The index order is bold, italic, underline, strikeout, and has to match the order of the button
// commands counted from kFormatBold.
bool StyleOf(const LOGFONTW& font, int nStyle)
{
    switch (nStyle)
    {
    case 0:
        return font.lfWeight > 899;
    case 1:
        return font.lfItalic != 0;
    case 2:
        return font.lfUnderline != 0;
    default:
        return font.lfStrikeOut != 0;
    }
}
} // namespace

// Yields font and colours at one character standing for the range. Each output pointer may be
// null.
void CFxEdit::GetReferenceFormat(const FormatSpan& range, bool bWithPending, LOGFONTW* pFont, COLORREF* pText,
                                 COLORREF* pBack)
{
    // An empty range refers to the character before the caret: caret 5 reads position 4, and caret
    // 0 stays at 0.
    const EditPosition ref = range.empty ? EditPosition(m_caret.paragraph, std::max(0, range.start.position - 1))
                                         : range.start;
    const CEditorParagraph& paragraph = m_layout.GetParagraph(ref.paragraph);
    COLORREF crText = GetDefaultTextColor();
    COLORREF crBack = GetDefaultBackColor();
    const LOGFONTW* pRefFont = nullptr;
    paragraph.GetFormatAt(ref.position, &crText, &crBack, nullptr, &pRefFont, nullptr, nullptr);
    LOGFONTW font = pRefFont != nullptr ? *pRefFont : *GetDefaultFont();
    // The pending block replaces just those attributes it actually holds; the others keep the
    // values found in the text.
    if (bWithPending && range.empty && m_pPendingBlock != nullptr && m_pendingPosition == m_anchor)
    {
        if (const LOGFONTW* p = m_pPendingBlock->GetFont())
        {
            font = *p;
        }
        if (const COLORREF* p = m_pPendingBlock->GetTextColor())
        {
            crText = *p;
        }
        if (const COLORREF* p = m_pPendingBlock->GetBackColor(false))
        {
            crBack = *p;
        }
    }
    if (pFont != nullptr)
    {
        *pFont = font;
    }
    if (pText != nullptr)
    {
        *pText = crText;
    }
    if (pBack != nullptr)
    {
        *pBack = crBack;
    }
}

// Does nothing until the bar has a window and the layout a paragraph. bKeepPendingFormat spares a
// pending format that no longer fits the position.
void CFxEdit::UpdateFormatState(bool bKeepPendingFormat)
{
    if (m_pFormatBar == nullptr || m_pFormatBar->GetSafeHwnd() == nullptr || m_layout.GetParagraphCount() == 0)
    {
        return;
    }
    try
    {
        const FormatSpan range = GetFormatRange();
        const bool bPending = range.empty && m_pPendingBlock != nullptr && m_pendingPosition == m_anchor;
        // Comes before the reference format is read, so an outdated pending block is gone by then.
        if (!bPending && !bKeepPendingFormat)
        {
            DropPendingFormat();
        }
        LOGFONTW font = {};
        COLORREF crText = 0;
        COLORREF crBack = 0;
        GetReferenceFormat(range, true, &font, &crText, &crBack);
        ShowStyleState(range, font);
        ShowParagraphState(range);
        m_pFormatBar->SetButtonText(kFormatFontName, font.lfFaceName);
        CString strSize;
        // lfHeight is negative when it gives the character height, so the sign is dropped for
        // display.
        strSize.Format(L"%d", std::abs(font.lfHeight));
        m_pFormatBar->SetButtonText(kFormatFontSize, strSize);
        m_pFormatBar->SetButtonColor(kFormatTextColor, crText);
        m_pFormatBar->SetButtonColor(kFormatBackColor, crBack);
        // The drop-down buttons look pressed exactly while their menus are open.
        m_pFormatBar->CheckButton(kFormatFontSize, m_pFontSizeMenu != nullptr && m_pFontSizeMenu->IsOpen());
        m_pFormatBar->CheckButton(kFormatFontName, m_pFontNameMenu != nullptr && m_pFontNameMenu->IsOpen());
        m_pFormatBar->CheckButton(kFormatTextColor, m_pTextColorMenu != nullptr && m_pTextColorMenu->IsOpen());
        m_pFormatBar->CheckButton(kFormatBackColor, m_pBackColorMenu != nullptr && m_pBackColorMenu->IsOpen());
        m_pFormatBar->CheckButton(kFormatPainter, IsFormatPainterArmed());
        m_pFormatBar->EnableButton(kFormatInsertTable, CanInsertTable());
        m_pFormatBar->EnableWindow(!m_bReadOnly);
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::UpdateFormatState");
    }
}

// A style button is checked when the reference has the style and no selected character differs.
// The scan stops early once all four styles are mixed.
void CFxEdit::ShowStyleState(const FormatSpan& range, const LOGFONTW& reference)
{
    StyleState state;
    for (int k = 0; k < 4; ++k)
    {
        state.on[k] = StyleOf(reference, k);
    }
    int nMixed = 0;
    // An empty range skips the loop, leaving the decision to the reference font, which may include
    // the pending format.
    for (int i = range.start.paragraph; !range.empty && i <= range.end.paragraph && nMixed < 4; ++i)
    {
        int nFrom = 0;
        int nTo = 0;
        if (!GetFormatRangeChars(range, i, &nFrom, &nTo))
        {
            continue;
        }
        const CEditorParagraph& paragraph = m_layout.GetParagraph(i);
        // nTo is inclusive here, unlike the half-open ranges used for drawing.
        for (int j = nFrom; j <= nTo && nMixed < 4; ++j)
        {
            const LOGFONTW* pFont = paragraph.GetFontAt(j);
            for (int k = 0; pFont != nullptr && k < 4; ++k)
            {
                if (!state.mixed[k] && StyleOf(*pFont, k) != state.on[k])
                {
                    state.mixed[k] = true;
                    ++nMixed;
                }
            }
        }
    }
    for (int k = 0; k < 4; ++k)
    {
        // Relies on the four style commands having consecutive values in the order of StyleOf.
        m_pFormatBar->CheckButton(kFormatBold + k, state.on[k] && !state.mixed[k]);
    }
}

// Each flag starts true and is cleared by the first paragraph that disagrees, so a button is
// checked when the examined paragraphs all share the property. Paragraphs that contribute nothing
// to the range are passed over.
void CFxEdit::ShowParagraphState(const FormatSpan& range)
{
    bool bLeft = true;
    bool bCenter = true;
    bool bRight = true;
    bool bBullets = true;
    bool bNumbers = true;
    for (int i = range.start.paragraph; i <= range.end.paragraph; ++i)
    {
        int nFrom = 0;
        int nTo = 0;
        if (!GetFormatRangeChars(range, i, &nFrom, &nTo))
        {
            continue;
        }
        const CEditorParagraph& paragraph = m_layout.GetParagraph(i);
        const int nAlignment = paragraph.GetAlignment();
        bLeft = bLeft && nAlignment == 0;
        bCenter = bCenter && nAlignment == 1;
        bRight = bRight && nAlignment == 2;
        bBullets = bBullets && paragraph.GetListPrefix(true, nullptr, nullptr);
        bNumbers = bNumbers && paragraph.GetNumberingPrefix(nullptr, nullptr);
    }
    m_pFormatBar->CheckButton(kFormatAlignLeft, bLeft);
    m_pFormatBar->CheckButton(kFormatCenter, bCenter);
    m_pFormatBar->CheckButton(kFormatAlignRight, bRight);
    m_pFormatBar->CheckButton(kFormatBullets, bBullets);
    m_pFormatBar->CheckButton(kFormatNumbering, bNumbers);
}

// ---- the four drop-downs of the bar ----

void CFxEdit::OpenFormatDropDown(int nCommand)
{
    if (m_pFormatBar == nullptr)
    {
        return;
    }
    const RECT button = m_pFormatBar->GetButtonRect(nCommand);
    // Range and format are read before ClosePopups and before the menu is filled, since the
    // current value is marked in it.
    FormatSpan range = GetFormatRange();
    LOGFONTW font = {};
    COLORREF crText = 0;
    COLORREF crBack = 0;
    GetReferenceFormat(range, false, &font, &crText, &crBack);
    // Closes whatever is open first, as the menu about to be filled may be among them.
    ClosePopups();
    CSMenuBase* pPopup = nullptr;
    if (nCommand == kFormatTextColor)
    {
        m_pTextColorMenu->SetSelectedColor(crText);
        pPopup = m_pTextColorMenu;
    }
    else if (nCommand == kFormatBackColor)
    {
        m_pBackColorMenu->SetSelectedColor(crBack);
        pPopup = m_pBackColorMenu;
    }
    else if (nCommand == kFormatFontName)
    {
        FillFontNameMenu(font.lfFaceName);
        pPopup = m_pFontNameMenu;
    }
    else
    {
        // Any command other than the three above is treated as the font size.
        FillFontSizeMenu(std::abs(font.lfHeight));
        pPopup = m_pFontSizeMenu;
    }
    // An empty rectangle gives the menu no button to stand below, so it isn't opened.
    if (pPopup != nullptr && !IsRectEmpty(&button))
    {
        pPopup->Popup(button, MenuPlacementBelow, false);
        // Runs after Popup so that the check marks follow the menus' open state. True keeps the
        // pending format, which merely opening a menu must not discard.
        UpdateFormatState(true);
    }
}

// Lists recently used fonts that are still installed, then a separator if there were some, then
// the installed fonts.
void CFxEdit::FillFontNameMenu(const CString& strFace)
{
    CInstalledFontList fonts;
    fonts.Enumerate();
    m_pFontNameMenu->RemoveAll();
    const int nInstalled = static_cast<int>(fonts.m_names.GetSize());
    bool bRecent = false;
    if (CPrefsBase* pPrefs = GetPrefs())
    {
        for (int i = 0; i < static_cast<int>(pPrefs->m_recentlyUsedFonts.GetSize()); ++i)
        {
            const CString& strName = pPrefs->m_recentlyUsedFonts[i];
            if (fonts.FindFullName(strName) >= 0)
            {
                // With 200 installed fonts, those use ids 1 to 200 and the recent ones start at
                // 1200. The two groups can't collide, and the same font may appear in both.
                AddFontNameItem(fonts, strName, 1000 + nInstalled + i, strFace);
                bRecent = true;
            }
        }
    }
    if (bRecent)
    {
        m_pFontNameMenu->AppendSeparator();
    }
    for (int i = 0; i < nInstalled; ++i)
    {
        AddFontNameItem(fonts, fonts.m_names[i], i + 1, strFace);
    }
}

void CFxEdit::AddFontNameItem(const CInstalledFontList& fonts, const CString& strName, int nId,
                              const CString& strFace)
{
    CSMenuItem* pItem = m_pFontNameMenu->AppendItem(strName, nId);
    if (pItem == nullptr)
    {
        return;
    }
    const int nFont = fonts.FindFullName(strName);
    // The listed name can differ from the face name in the font's LOGFONT, so a match on either
    // checks the item. Several items can be checked at once.
    const bool bFaceMatches = nFont >= 0 && strFace == fonts.m_fonts[nFont].elfLogFont.lfFaceName;
    pItem->m_bChecked = strName == strFace || bFaceMatches;
}

// Listed sizes get odd ids and an inserted one an even id between its neighbours. Size 13 goes
// before 14, the entry at index 5, with id 10, while 12 has id 9 and 14 has id 11. Size 12 is in
// the list, so nothing is inserted.
void CFxEdit::FillFontSizeMenu(int nSize)
{
    m_pFontSizeMenu->RemoveAll();
    bool bPlaced = false;
    for (int i = 0; i < kFontSizeCount; ++i)
    {
        if (!bPlaced && nSize < kFontSizes[i])
        {
            AddFontSizeItem(nSize, 2 * i, nSize);
            bPlaced = true;
        }
        AddFontSizeItem(kFontSizes[i], 2 * i + 1, nSize);
        bPlaced = bPlaced || kFontSizes[i] == nSize;
    }
    // Larger than the last entry: size 100 is appended with id 50, after 96 with id 49.
    if (!bPlaced)
    {
        AddFontSizeItem(nSize, 2 * kFontSizeCount, nSize);
    }
}

void CFxEdit::AddFontSizeItem(int nValue, int nId, int nCurrent)
{
    CString strText;
    strText.Format(L"%d", nValue);
    if (CSMenuItem* pItem = m_pFontSizeMenu->AppendItem(strText, nId))
    {
        pItem->m_bChecked = nValue == nCurrent;
    }
}
