// The editor's context menu, its insert submenu, the history menu and the
// popups the editor closes when its content changes.
#include "Shared/editor/win32/FxEdit.h"

#include "Shared/controls/SIconMenu.h"
#include "Shared/controls/SMenu.h"
#include "Shared/controls/SMenuItem.h"
#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/editor/win32/FxEditCommands.h"
#include "Shared/themes/UISound.h"

namespace
{
const int kSoundIntervalMs = 170;

// A separator only between items: never first, never two in a row.
void AppendSeparatorBetween(CSMenu* pMenu)
{
    const int nCount = pMenu->GetItemCount();
    if (nCount > 0 && !pMenu->GetItem(nCount - 1)->IsSeparator())
    {
        pMenu->AppendSeparator();
    }
}

// Looks the text up by key and appends the item. The default -1 is passed on when the caller names
// no image.
void AppendKeyItem(CSMenu* pMenu, CLanguage* pLanguage, LPCWSTR pszKey, int nId, int nImage = -1, bool bEnabled = true)
{
    pMenu->AppendItem(CFxEdit::LocalText(pLanguage, pszKey), nId, nImage, bEnabled);
}
} // namespace

// Without a language the key itself is the text. An item is then still labelled, where an empty
// text would turn it into a separator.
CString CFxEdit::LocalText(CLanguage* pLanguage, LPCWSTR pszKey)
{
    return pLanguage != nullptr ? CString(pLanguage->GetString(pszKey)) : CString(pszKey);
}

// Works out what lies under the click, adjusts the selection where needed, then rebuilds and shows
// the menu. The order matters: the selection must be final before the cells, the link and the
// available commands are read from it.
void CFxEdit::ShowContextMenu(POINT ptClient)
{
    try
    {
        SetFocus();
        POINT screen = ptClient;
        ClientToScreen(&screen);
        ClosePopups();
        if (m_pContextMenu != nullptr && m_pContextMenu->IsOpen())
        {
            // The same menu object is emptied and refilled below, so it must not be open at that
            // time.
            m_pContextMenu->Close(false, nullptr);
        }
        bool bFileItems = false;
        bool bImageItem = false;
        const EditPosition hit = HitTest(ptClient, false);
        // True when the selection is exactly the one position that was clicked, from the anchor to
        // the caret right after it. With the anchor at 4 and the caret at 5, a hit at 4 qualifies;
        // a longer selection or one made backwards does not.
        if (hit == m_anchor && m_caret.paragraph == hit.paragraph && hit.position == m_caret.position - 1)
        {
            if (CRichTextAttachment* pObject = GetSelectedObject(nullptr, nullptr))
            {
                bFileItems = pObject->GetType() == AttachmentTypeFile;
                bImageItem = pObject->GetImage() != nullptr;
                if (bFileItems)
                {
                    // Open and Save As look for the attachment at a collapsed caret, so the
                    // selection is reduced to the position before the object. An image that is not
                    // a file keeps its selection, since RestoreImageSize needs only the anchor,
                    // which is already there.
                    m_anchor = m_caret = hit;
                    RepaintNow();
                }
            }
        }
        // The user may have selected backwards, so the ends are put in document order before cells
        // and formats are read.
        const EditPosition start = std::min(m_anchor, m_caret);
        const EditPosition end = std::max(m_anchor, m_caret);
        const CEditorParagraph& paragraph = m_layout.GetParagraph(start.paragraph);
        BYTE nLinkFlag = 0;
        CString strTarget;
        const int nIndex = paragraph.CaretToTextIndex(start.position);
        // A selection that starts at the end of a paragraph has no character there. The flag then
        // stays 0 and no link item is offered.
        if (nIndex < paragraph.GetLength())
        {
            paragraph.GetFormatAt(nIndex, nullptr, nullptr, nullptr, nullptr, &nLinkFlag, &strTarget);
        }
        FillContextMenu(bFileItems, bImageItem, GetCellAddress(start.paragraph, false, true),
                        GetCellAddress(end.paragraph, false, true), nLinkFlag != 0 && strTarget.IsEmpty());
        // A rectangle without width or height, so the menu is placed at the click itself.
        const RECT anchor = {screen.x, screen.y, screen.x, screen.y};
        m_pContextMenu->Popup(anchor, MenuPlacementBelow, false);
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::ShowContextMenu");
    }
}

// The menu is created on first use and emptied on later ones, so each call builds the items from
// the current state. Separators go in before a group and are dropped when nothing precedes them,
// so a group that adds no items leaves no double line. Select All is appended in every case, so
// the separators ahead of it never end the menu.
void CFxEdit::FillContextMenu(bool bFileItems, bool bImageItem, const CellAddress& startCell,
                              const CellAddress& endCell, bool bLinkItem)
{
    if (m_pContextMenu == nullptr)
    {
        m_pContextMenu = new CSMenu(nullptr, nullptr, nullptr, false, false);
        m_owned.Add(m_pContextMenu);
        m_pContextMenu->Create(this);
    }
    else
    {
        m_pContextMenu->RemoveAll();
    }
    CSMenu* pMenu = m_pContextMenu;
    CLanguage* pLanguage = m_pLanguage;
    const bool bRich = m_nMode == FxEditModeRich;
    if (bRich)
    {
        AppendSeparatorBetween(pMenu);
        if (bFileItems)
        {
            AppendKeyItem(pMenu, pLanguage, L"MENU_FILE_OPEN", IDM_FXEDIT_OPEN_OBJECT);
            AppendKeyItem(pMenu, pLanguage, L"MENU_FILE_SAVEAS", IDM_FXEDIT_SAVE_OBJECT_AS, 10);
        }
        if (bImageItem && !m_bReadOnly)
        {
            AppendKeyItem(pMenu, pLanguage, L"MENU_EDIT_RESTORE_IMAGE_SIZE", IDM_FXEDIT_RESTORE_IMAGE_SIZE);
        }
    }
    // Both ends have to lie in the same table; a selection that leaves it or spans two gets no
    // table commands.
    if (bRich && !m_bReadOnly && startCell.IsInTable() && startCell.table == endCell.table)
    {
        AppendSeparatorBetween(pMenu);
        const bool bSameCell = startCell == endCell;
        // Inserting a row needs a selection within one row, and inserting a column one within a
        // single column. A block from row 1, column 1 to row 2, column 2 offers neither, only
        // merging and, where it applies, splitting.
        if (bSameCell || startCell.row == endCell.row)
        {
            AppendKeyItem(pMenu, pLanguage, L"MENU_EDIT_INSERT_ROW", IDM_FXEDIT_INSERT_ROW);
        }
        if (bSameCell || startCell.column == endCell.column)
        {
            AppendKeyItem(pMenu, pLanguage, L"MENU_EDIT_INSERT_COLUMN", IDM_FXEDIT_INSERT_COLUMN);
        }
        if (!bSameCell)
        {
            AppendKeyItem(pMenu, pLanguage, L"MENU_EDIT_MERGE_CELLS", IDM_FXEDIT_MERGE_CELLS);
        }
        if (SelectionHoldsMergedCell(startCell, endCell))
        {
            AppendKeyItem(pMenu, pLanguage, L"MENU_EDIT_SPLIT_CELLS", IDM_FXEDIT_SPLIT_CELLS);
        }
        pMenu->AppendItem(LocalText(pLanguage, L"TABLE_CELL_PROP_DLG_CAPTION") + L"...", IDM_FXEDIT_CELL_PROPERTIES);
    }
    AppendSeparatorBetween(pMenu);
    if (bLinkItem && !m_bReadOnly && !m_bPassword)
    {
        AppendKeyItem(pMenu, pLanguage, L"MENU_EDIT_HYPERLINK", IDM_FXEDIT_EDIT_HYPERLINK);
        AppendSeparatorBetween(pMenu);
    }
    // A password field offers neither Cut nor Copy, so its text cannot reach the clipboard from
    // here, while Paste stays available.
    if (!m_bReadOnly && !m_bPassword && CanCut())
    {
        AppendKeyItem(pMenu, pLanguage, L"EDITCTL_CUT", IDM_FXEDIT_CUT, 1);
    }
    if (!m_bPassword && CanCopy())
    {
        AppendKeyItem(pMenu, pLanguage, L"EDITCTL_COPY", IDM_FXEDIT_COPY, 2);
    }
    if (!m_bReadOnly && CanPaste())
    {
        AppendKeyItem(pMenu, pLanguage, L"EDITCTL_PASTE", IDM_FXEDIT_PASTE, 3);
    }
    AppendKeyItem(pMenu, pLanguage, L"EDITCTL_SELECTALL", IDM_FXEDIT_SELECTALL, 33);
    CString strSearch;
    if (GetSearchInInternetMenuText(&strSearch))
    {
        AppendSeparatorBetween(pMenu);
        // An item without text would be a separator.
        pMenu->AppendItem(strSearch.IsEmpty() ? LocalText(pLanguage, L"EDITCTL_SEARCH_SELECTED_TXT_IN_INTERNET")
                                              : strSearch,
                          IDM_FXEDIT_SEARCH_INTERNET, 8);
    }
    if (m_bSearchHighlightAllowed && !m_bPassword && !m_bReadOnly)
    {
        AppendSeparatorBetween(pMenu);
        AppendKeyItem(pMenu, pLanguage, L"EDITCTL_FIND", IDM_FXEDIT_FIND, 6);
        AppendKeyItem(pMenu, pLanguage, L"EDITCTL_REPLACE", IDM_FXEDIT_REPLACE, 7);
        CString strUndo;
        CString strRedo;
        const bool bUndo = CanUndo(&strUndo);
        const bool bRedo = CanRedo(&strRedo);
        // Tested together so that Undo and Redo share one separator, and none is added when both
        // are missing.
        if (bUndo || bRedo)
        {
            AppendSeparatorBetween(pMenu);
        }
        if (bUndo)
        {
            pMenu->AppendItem(strUndo, IDM_FXEDIT_UNDO, 4);
        }
        if (bRedo)
        {
            pMenu->AppendItem(strRedo, IDM_FXEDIT_REDO, 5);
        }
    }
    if (!bRich || m_bReadOnly)
    {
        return;
    }
    // Sorting orders paragraphs, so it is offered only when the selection spans more than one.
    if (m_anchor.paragraph != m_caret.paragraph)
    {
        CSMenu* pSort = pMenu->AppendSubMenu(LocalText(pLanguage, L"MENU_EDIT_SORT"), IDM_FXEDIT_SORT, 45);
        AppendKeyItem(pSort, pLanguage, L"MENU_EDIT_SORT_ASCEND", IDM_FXEDIT_SORT_ASCEND);
        AppendKeyItem(pSort, pLanguage, L"MENU_EDIT_SORT_DESCEND", IDM_FXEDIT_SORT_DESCEND);
    }
    AppendSeparatorBetween(pMenu);
    CSMenu* pInsert = pMenu->AppendSubMenu(LocalText(pLanguage, L"MENU_EDIT_INSERT"), IDM_FXEDIT_INSERT_SUBMENU);
    AppendInsertMenuItems(pInsert, this, pLanguage);
}

// Decides whether Split Cells is offered. The range is first widened by ExpandCellRange, so cells
// outside the two given ones can count too; one cell that is not plain is enough.
bool CFxEdit::SelectionHoldsMergedCell(const CellAddress& startCell, const CellAddress& endCell)
{
    const CTableStructure* pTable = m_layout.GetTables().GetTable(startCell.table);
    if (pTable == nullptr)
    {
        return false;
    }
    int nFirstCol = 0;
    int nFirstRow = 0;
    // Starting the last column and row at -1 makes the range empty, so the loops do nothing if the
    // bounds are left unset.
    int nLastCol = -1;
    int nLastRow = -1;
    m_layout.ExpandCellRange(startCell, endCell, &nFirstCol, &nFirstRow, &nLastCol, &nLastRow);
    for (int r = nFirstRow; r <= nLastRow; ++r)
    {
        for (int c = nFirstCol; c <= nLastCol; ++c)
        {
            if (!pTable->IsPlainCell(c, r))
            {
                return true;
            }
        }
    }
    return false;
}

// Fills any menu given to it, with or without an editor. Tables, icons, attachments and images
// need a rich editor that can be changed; otherwise, also for a null pEditor, only the date, the
// time and the character item are added.
void CFxEdit::AppendInsertMenuItems(CSMenu* pMenu, CFxEdit* pEditor, CLanguage* pLanguage)
{
    if (pMenu == nullptr)
    {
        return;
    }
    const bool bFull = pEditor != nullptr && pEditor->GetMode() == FxEditModeRich && !pEditor->IsReadOnly();
    AppendKeyItem(pMenu, pLanguage, L"MENU_EDIT_STAMP_DATE", IDM_EDIT_STAMP_DATE, 38);
    AppendKeyItem(pMenu, pLanguage, L"MENU_EDIT_STAMP_TIME", IDM_EDIT_STAMP_TIME, 39);
    pMenu->AppendSeparator();
    if (bFull)
    {
        int nFirstIcon = 0;
        int nFirstId = 0;
        int nCount = 0;
        GetItemIconRange(&nFirstIcon, &nFirstId, &nCount);
        pMenu->AppendIconSubMenu(LocalText(pLanguage, L"MENU_ITEM_ICON"), IDM_EDIT_INSERT_ICON)
            ->SetIcons(-1, nFirstId, nFirstIcon, nCount, false);
        AppendKeyItem(pMenu, pLanguage, L"MENU_EDIT_INSERT_CHECKBOX", IDM_EDIT_INSERT_CHECKBOX, 40);
        AppendKeyItem(pMenu, pLanguage, L"MENU_ITEM_ALARM", IDM_EDIT_INSERT_ALARM, 41);
        // Asked separately, since even a rich editor may refuse a table at the current position.
        if (pEditor->CanInsertTable())
        {
            AppendKeyItem(pMenu, pLanguage, L"MENU_EDIT_INSERT_TABLE", IDM_EDIT_INSERT_TABLE, 42);
        }
    }
    AppendKeyItem(pMenu, pLanguage, L"MENU_EDIT_INSERT_CHARACTER", IDM_EDIT_INSERT_CHARACTER, 43);
    // Leaves before the next separator, so the short menu does not end with one.
    if (!bFull)
    {
        return;
    }
    pMenu->AppendSeparator();
    AppendKeyItem(pMenu, pLanguage, L"MENU_EDIT_INSERT_ATTACHMENT", IDM_EDIT_INSERT_ATTACHMENT, 10);
    AppendKeyItem(pMenu, pLanguage, L"MENU_EDIT_INSERT_HYPERLINK", IDM_EDIT_INSERT_HYPERLINK);
    AppendKeyItem(pMenu, pLanguage, L"MENU_EDIT_INSERT_IMAGE", IDM_EDIT_INSERT_IMAGE, 44);
    CSMenu* pScan = pMenu->AppendSubMenu(LocalText(pLanguage, L"MENU_EDIT_INSERT_IMAGE_SCAN_SUBMENU"),
                                         IDM_EDIT_INSERT_IMAGE_SCAN_SUBMENU, 47);
    // Scanning stays off until a scanner client reports a source.
    AppendKeyItem(pScan, pLanguage, L"MENU_EDIT_INSERT_IMAGE_SCAN", IDM_EDIT_INSERT_IMAGE_SCAN, 47, false);
    AppendKeyItem(pScan, pLanguage, L"MENU_EDIT_INSERT_IMAGE_SCAN_SELECT_SOURCE",
                  IDM_EDIT_INSERT_IMAGE_SCAN_SELECT_SOURCE, 29);
}

void CFxEdit::ShowHistoryMenu()
{
    if (m_pHistoryMenu == nullptr)
    {
        return;
    }
    PlayUISound(L"Select", 0, kSoundIntervalMs);
    RECT client = {};
    GetClientRect(&client);
    // Popup is given screen coordinates, as in ShowContextMenu. The whole client area is the
    // anchor here, so the history opens below the editor and not at the mouse.
    ClientToScreen(&client);
    m_pHistoryMenu->Popup(client, MenuPlacementBelow, false);
}

void CFxEdit::OnSelectAllCommand()
{
    SelectAll();
}
