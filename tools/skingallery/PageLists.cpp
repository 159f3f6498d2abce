// Gallery page "lists": a grid with header, sort arrow, selection and both
// scroll bars, a sorted text list, the toolbar customisation list and the
// sound list.
#include "Shared/controls/Grid.h"
#include "Shared/controls/ListRow.h"
#include "Shared/controls/SimpleTextList.h"
#include "Shared/controls/SoundsCustomizeList.h"
#include "Shared/controls/ToolbarCustomizeList.h"
#include "Shared/controls/ToolbarPrefs.h"
#include "Shared/framework/CArchive.h"
#include "Shared/framework/CDC.h"
#include "Shared/framework/CMemFile.h"
#include "Shared/themes/Skin.h"
#include "tools/skingallery/GalleryPage.h"

#include <memory>

namespace
{
// Cells name their row and column; column 0's header carries the sort arrow.
class CGalleryGrid : public CGrid
{
public:
    // Text is made from the indices at paint time and never stored, so the grid needs only its row
    // and column counts. Indices start at 0 and labels at 1: column 0 reads "Column 1".
    void DrawHeaderCell(int nColumn, const RECT& rect, CDC* pDC) override
    {
        CString strText;
        strText.Format(L"Column %d", nColumn + 1);
        DrawCentredText(pDC, strText, rect);
        if (nColumn == 0)
        {
            // Drawn after the title and in the same rectangle, so it lies on top where the two
            // meet.
            DrawSortArrow(rect, pDC, true);
        }
    }
    void DrawCell(int nColumn, int nRow, const RECT& rect, CDC* pDC) override
    {
        CString strText;
        strText.Format(L"Row %d, cell %d", nRow + 1, nColumn + 1);
        // DrawText takes a non-const RECT pointer, so it works on a copy.
        RECT r = rect;
        pDC->DrawText(strText, strText.GetLength(), &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
};

// A button set read as the preferences file stores it: buttons 1 to 6 with
// a separator after 2, button 4 hidden.
void LoadSampleSet(CToolbarPrefs& prefs)
{
    // First the number of entries, 7, then a pair for each: the button and 1 for shown or 0 for
    // hidden. -1 stands for the separator and the pair 4, 0 is the hidden button. That makes 1 + 7
    // * 2 = 15 values; when adding an entry, raise the count too.
    const int words[] = {7, 1, 1, 2, 1, -1, 1, 3, 1, 4, 0, 5, 1, 6, 1};
    CMemFile file;
    file.Write(words, sizeof(words));
    // Writing leaves the position at the end; without going back the archive would find nothing to
    // read.
    file.SeekToBegin();
    // Declared after the file it points to, so it is destroyed first.
    CArchive ar(&file, CArchive::load);
    prefs.Serialize(ar);
}

// Lays out four list controls in a grid of cells, three above and the text list below the first.
// Create gives each its data before picking a row, since a row index means something only once the
// rows are there. Prepare moves the focus to the grid.
class CListsPage : public CGalleryPage
{
public:
    LPCWSTR GetName() const override { return L"lists"; }

    SIZE Create(CWnd* pHost) override
    {
        // The toolbar and sound lists show language texts.
        LoadLanguage();
        const CSkin* pSkin = CSkin::GetSkin();
        const int s = pSkin != nullptr ? pSkin->GetScale() : 1;
        // At scale 1 a cell is 180 by 170 with gaps of 10. Three columns and two rows then need 4
        // * 10 + 3 * 180 = 580 by 3 * 10 + 2 * 170 = 370, the size returned at the end.
        const int w = 180 * s;
        const int h = 170 * s;
        const int gap = 10 * s;

        m_pGrid = std::make_unique<CGalleryGrid>();
        m_pGrid->Create(pHost, true);
        m_pGrid->MoveWindow(gap, gap, w, h);
        m_pGrid->SetColumnCount(3, false);
        for (int i = 0; i < 3; ++i)
        {
            // Three columns of 90 make 270, wider than the control's 180, which calls for the
            // horizontal scroll bar; the 40 rows below call for the vertical one.
            m_pGrid->SetColumnWidth(i, 90 * s);
        }
        m_pGrid->EnableColumnResize();
        m_pGrid->SetRowCount(40, false, true);
        m_pGrid->SetCurRow(2);

        CreateTextList(pHost, RECT{gap, 2 * gap + h, gap + w, 2 * gap + 2 * h});

        m_pToolbarList = std::make_unique<CToolbarCustomizeList>(1000, 0);
        m_pToolbarList->Create(pHost, true);
        m_pToolbarList->MoveWindow(2 * gap + w, gap, w, h);
        m_pToolbarList->UpdateRowHeight();
        CToolbarPrefs prefs(1000);
        // The set must be loaded before SetPrefs hands it to the list.
        LoadSampleSet(prefs);
        m_pToolbarList->SetPrefs(prefs);
        m_pToolbarList->SetCurRow(1);

        m_pSoundList = std::make_unique<CSoundsCustomizeList>();
        m_pSoundList->Create(pHost, true);
        m_pSoundList->MoveWindow(3 * gap + 2 * w, gap, w, h);
        m_pSoundList->UpdateRowHeight();
        m_pSoundList->SetSoundsEnabled(true);
        m_pSoundList->Refresh();
        m_pSoundList->SetCurRow(1);
        return {4 * gap + 3 * w, 3 * gap + 2 * h};
    }

    void CreateTextList(CWnd* pHost, const RECT& rect)
    {
        m_pTextList = std::make_unique<CSimpleTextList>();
        m_pTextList->Create(pHost, true);
        m_pTextList->SetColumnCount(2, false);
        m_pTextList->SetColumnTitle(0, L"Name");
        m_pTextList->SetColumnTitle(1, L"Size");
        m_pTextList->SetColumnWidth(0, true, 60);
        m_pTextList->SetColumnWidth(1, true, 40);
        m_pTextList->MoveWindow(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
        // Chosen so that the two ways of sorting differ: as plain text 10, 100, 2, 9, by number 2,
        // 9, 10, 100.
        const LPCWSTR names[] = {L"Note 10", L"Note 9", L"Note 100", L"Note 2"};
        for (int i = 0; i < 4; ++i)
        {
            // The row is handed to the list by AddRow, and the page keeps no pointer to it. The
            // ids run from 1 to 4.
            CListRow* pRow = new CListRow(2, CRecordId(i + 1), 0);
            pRow->SetColumnText(0, names[i]);
            // Joins "1" and one digit, giving "10 KB" to "13 KB". The digit trick works only while
            // i stays below 10.
            pRow->SetColumnText(1, CString(L"1") + CString(static_cast<wchar_t>(L'0' + i)) + L" KB");
            m_pTextList->AddRow(pRow, false);
        }
        m_pTextList->EnableSorting();
        m_pTextList->SortByColumn(0, true);
        // After the sort, so row 1 is the second name in sorted order and not the second one
        // added.
        m_pTextList->SetCurRow(1);
    }

    void Prepare() override
    {
        m_pGrid->SetFocus();
    }

    void Destroy() override
    {
        m_pSoundList.reset();
        m_pToolbarList.reset();
        m_pTextList.reset();
        m_pGrid.reset();
    }

private:
    std::unique_ptr<CGalleryGrid> m_pGrid;
    std::unique_ptr<CSimpleTextList> m_pTextList;
    std::unique_ptr<CToolbarCustomizeList> m_pToolbarList;
    std::unique_ptr<CSoundsCustomizeList> m_pSoundList;
};
} // namespace

QM_GALLERY_PAGE(CListsPage);
