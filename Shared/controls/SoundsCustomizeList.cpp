/*
 * Lets the user switch the sounds of a theme on or off, play them and pick other files, in a grid
 * of two columns. LoadFromManager copies the active theme from the sound manager, edits touch only
 * that copy and set m_bModified, and SaveToManager writes the copy back. Refresh follows a change
 * to the sounds and rebuilds the row texts and tooltips. The grid row, the sound, its text and its
 * tooltip share one index, so these must stay in step.
 */
#include "SoundsCustomizeList.h"

#include "Shared/controls/MsgBoxes.h"
#include "Shared/controls/SToolTips.h"
#include "Shared/core/FileUtils.h"
#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/core/PrefsBase.h"
#include "Shared/framework/CDC.h"
#include "Shared/framework/CException.h"
#include "Shared/framework/CFileDialog.h"
#include "Shared/themes/Skin.h"
#include "Shared/themes/SoundManager.h"

#include <algorithm>

namespace
{
const int kPlayIntervalMs = 170;
const int kMinNameColumnWidth = 100;

} // namespace

IMPLEMENT_DYNAMIC(CSoundsCustomizeList, CGrid)

BEGIN_MESSAGE_MAP(CSoundsCustomizeList, CGrid)
    ON_WM_SIZE()
END_MESSAGE_MAP()

CSoundsCustomizeList::CSoundsCustomizeList()
    : m_bModified(false), m_bSoundsEnabled(false), m_pLanguage(GetLanguage()), m_nSoundRowHeight(0),
      m_pToolTips(std::make_unique<CSToolTips>(this))
{
    m_theme.SetDefaults();
    m_titles[0] = LanguageText(m_pLanguage, L"ACTIVE_TXT");
    m_titles[1] = LanguageText(m_pLanguage, L"MENU_ITEM_SORT_BY_NAME");
    m_strYes = LanguageText(m_pLanguage, L"YES");
    m_strNo = LanguageText(m_pLanguage, L"NO");
}

CSoundsCustomizeList::~CSoundsCustomizeList()
{
    // Destroys the tooltip popup while the list, whose pointer it holds as owner, still has all
    // its members.
    m_pToolTips.reset();
}

// An index out of range yields a static empty string, so the returned reference is valid in that
// case too. A reference to a real row's text should not be kept across Refresh, which resizes the
// vector.
const CString& CSoundsCustomizeList::GetRowText(int nRow) const
{
    static const CString s_empty;
    return nRow >= 0 && nRow < static_cast<int>(m_rowTexts.size()) ? m_rowTexts[nRow] : s_empty;
}

// ---- operations of the page ---------------------------------------------------------

void CSoundsCustomizeList::LoadFromManager()
{
    CSoundManager* pManager = CSoundManager::GetSoundManager();
    // Without a manager the list keeps the theme it holds, which after construction is the default
    // one.
    if (pManager == nullptr)
    {
        LogPrintf(L"Error: sound customize list cannot find sound manager [1 load]");
        return;
    }
    m_bSoundsEnabled = pManager->IsEnabled();
    m_theme = pManager->m_activeTheme;
    m_bModified = false;
    Refresh();
}

// Returns whether there were edits. Saving leaves m_bModified set; LoadFromManager is what clears
// it.
bool CSoundsCustomizeList::SaveToManager()
{
    if (m_bModified)
    {
        CSoundManager* pManager = CSoundManager::GetSoundManager();
        if (pManager != nullptr)
        {
            pManager->m_activeTheme = m_theme;
            pManager->SetEnabled(m_bSoundsEnabled);
        }
        else
        {
            LogPrintf(L"Error: sound customize list cannot find sound manager [2 save]");
        }
    }
    return m_bModified;
}

// A row must hold a toolbar button between the selection bar's margins: margins of 3 and 3 and a
// button of 24 give 30. Without a skin the former height stays.
void CSoundsCustomizeList::UpdateRowHeight()
{
    CSkin* pSkin = GetSkinPtr();
    if (pSkin != nullptr)
    {
        int nTop = 0, nBottom = 0, nLeft = 0, nRight = 0;
        pSkin->GetSelectionBarMargins(&nTop, &nBottom, &nLeft, &nRight);
        m_nSoundRowHeight = nTop + nBottom + pSkin->GetToolbarButtonSize(false, 0, false).cy;
    }
    EnableVariableRowHeights();
    UpdateScrollBars(true);
}

// Returns true only on a real change. A repaint is enough, as this switch affects the text colour
// and not the row texts.
bool CSoundsCustomizeList::SetSoundsEnabled(bool bEnabled)
{
    if (bEnabled == m_bSoundsEnabled)
    {
        return false;
    }
    m_bSoundsEnabled = bEnabled;
    m_bModified = true;
    if (m_hWnd != nullptr)
    {
        Invalidate();
    }
    return true;
}

// Returns whether the current row differs from bEnabled. With bTestOnly nothing is changed: for an
// enabled row, (false, true) returns true and the row stays enabled. Without a current row the
// result is false.
bool CSoundsCustomizeList::SetSelectedEnabled(bool bEnabled, bool bTestOnly)
{
    const int nRow = GetCurRow();
    if (nRow < 0 || nRow >= static_cast<int>(m_theme.m_sounds.GetSize()))
    {
        return false;
    }
    const bool bDiffers = m_theme.m_sounds[nRow].m_bEnabled != bEnabled;
    if (bDiffers && !bTestOnly)
    {
        m_theme.m_sounds[nRow].m_bEnabled = bEnabled;
        m_bModified = true;
        Refresh();
    }
    return bDiffers;
}

// Plays from the edited copy, so a newly chosen file can be heard before it is saved.
void CSoundsCustomizeList::PlaySelected()
{
    const int nRow = GetCurRow();
    if (nRow >= 0 && nRow < static_cast<int>(m_theme.m_sounds.GetSize()))
    {
        const CString strId = m_theme.m_sounds[nRow].m_strSoundId;
        m_theme.PlayEvent(strId, kPlayIntervalMs);
    }
}

void CSoundsCustomizeList::ChooseSelectedFile()
{
    const int nRow = GetCurRow();
    if (nRow < 0 || nRow >= static_cast<int>(m_theme.m_sounds.GetSize()))
    {
        return;
    }
    try
    {
        CFileDialog dialog(TRUE, L"*.wav,*.mp3", nullptr, OFN_FILEMUSTEXIST, L"Sound Files (*.wav; *.mp3)|*.wav;*.mp3||",
                           this);
        // The dialog structure stores only raw pointers, so the title and folder strings are named
        // locals that outlive DoModal.
        const CString strTitle = LanguageText(m_pLanguage, L"IMAGE_DLG_CAPTION");
        dialog.m_ofn.lpstrTitle = strTitle;
        CPrefsBase* pPrefs = GetPrefs();
        const CString strFolder = pPrefs != nullptr ? pPrefs->GetLastAccessedFolder(true) : CString();
        // A null folder leaves the choice of the starting directory to the system dialog.
        dialog.m_ofn.lpstrInitialDir = strFolder.IsEmpty() ? nullptr : static_cast<LPCWSTR>(strFolder);
        dialog.m_ofn.Flags |= OFN_ENABLESIZING | OFN_SHAREAWARE | OFN_FILEMUSTEXIST;
        if (dialog.DoModal() != IDOK)
        {
            return;
        }
        const CString strPath = dialog.GetPathName();
        if (pPrefs != nullptr)
        {
            pPrefs->SetLastAccessedFolder(strPath, true);
        }
        CSoundEntry& entry = m_theme.m_sounds[nRow];
        entry.m_strFilePath = strPath;
        // The path state and wave data belong to the former file; left in place, they would pass
        // for those of the new one.
        entry.m_bPathResolved = false;
        entry.m_bWaveLoaded = false;
        entry.m_waveData.Free();
        m_bModified = true;
        Refresh();
    }
    catch (...)
    {
        // An exception raised anywhere in the block above ends in this message instead of leaving
        // the handler.
        AppMessageBox(LanguageText(m_pLanguage, L"ERR_CANNOT_LOAD_FILE"), MB_ICONERROR, CString());
    }
}

void CSoundsCustomizeList::ResetToDefaults()
{
    m_theme.SetDefaults();
    m_bModified = true;
    Refresh();
    // Comes after Refresh, which restores the former current row.
    SetCurRow(0);
    EnsureCurRowVisible(true, false);
}

void CSoundsCustomizeList::Refresh()
{
    const int n = static_cast<int>(m_theme.m_sounds.GetSize());
    // Sized before SetRowCount, because DrawCell indexes m_rowTexts by the theme's count and a
    // redraw may come at once.
    m_rowTexts.resize(n);
    // Read before the row count is set, which may change the current row.
    const int nOldCur = GetCurRow();
    SetRowCount(n, true, true);
    RestoreCurRow(nOldCur);
    for (int i = 0; i < n; ++i)
    {
        const CSoundEntry& entry = m_theme.m_sounds[i];
        // A sound "Ring" with the path C:\Media\bell.wav shows as "Ring - bell.wav".
        m_rowTexts[i] = entry.m_strSoundId + L" - " + ExtractFileName(entry.m_strFilePath);
    }
    // The tips are rebuilt from the new texts; DrawCell later addresses them by row number.
    RebuildRowTips(*m_pToolTips, m_rowTexts.data(), n);
    if (m_hWnd != nullptr)
    {
        Invalidate(TRUE);
    }
}

// ---- grid overrides -----------------------------------------------------------------

void CSoundsCustomizeList::DrawHeaderCell(int nColumn, const RECT& rect, CDC* pDC)
{
    if (nColumn == 0 || nColumn == 1)
    {
        DrawCentredText(pDC, m_titles[nColumn], rect);
    }
}

// Fades the text when all sounds are off or when this one is. The row is not checked here, so
// callers must pass a valid one, as DrawCell does.
COLORREF CSoundsCustomizeList::GetCellTextColor(int nRow, COLORREF crText)
{
    const bool bDimmed = !m_bSoundsEnabled || !m_theme.m_sounds[nRow].m_bEnabled;
    return bDimmed ? FadedTextColor(nRow, crText) : crText;
}

void CSoundsCustomizeList::DrawCell(int nColumn, int nRow, const RECT& rect, CDC* pDC)
{
    if (nRow < 0 || nRow >= static_cast<int>(m_theme.m_sounds.GetSize()))
    {
        return;
    }
    pDC->SetTextColor(GetCellTextColor(nRow, pDC->GetTextColor()));
    if (nColumn == 0)
    {
        DrawCentredText(pDC, m_theme.m_sounds[nRow].m_bEnabled ? m_strYes : m_strNo, rect);
    }
    else if (nColumn == 1)
    {
        DrawRowText(pDC, m_rowTexts[nRow], rect);
        // Only the name column gets a tip, and only rows that are drawn receive a rectangle.
        m_pToolTips->SetToolRect(rect, nRow);
    }
}

// Rows that scrolled out of view are not drawn again, so their tips stay inactive after this.
void CSoundsCustomizeList::OnBeforeDrawRows()
{
    m_pToolTips->ClearToolRects();
}

void CSoundsCustomizeList::OnCurRowChanged()
{
    SendSelectionChanged();
}

// Goes through SetSelectedEnabled, so the modified flag and the refresh follow.
void CSoundsCustomizeList::Toggle()
{
    const int nRow = GetCurRow();
    if (nRow >= 0 && nRow < static_cast<int>(m_theme.m_sounds.GetSize()))
    {
        SetSelectedEnabled(!m_theme.m_sounds[nRow].m_bEnabled, false);
    }
}

void CSoundsCustomizeList::OnRowActivated(CPoint point)
{
    // An activation off the current row, such as on the header, must not toggle it.
    if (RowFromPoint(point.y) == GetCurRow() && GetCurRow() >= 0)
    {
        Toggle();
        m_bModified = true;
    }
}

// Takes the larger of the common height and the one from UpdateRowHeight, so before that call the
// common height applies.
int CSoundsCustomizeList::GetRowHeight(int)
{
    return std::max(GetCommonRowHeight(), m_nSoundRowHeight);
}

bool CSoundsCustomizeList::OnKeyDown(UINT nVirtKey, LPARAM lFlags)
{
    if (IsToggleKey(nVirtKey))
    {
        if (GetCurRow() >= 0)
        {
            Toggle();
            // The row is the same but its state is not, so the owner is notified as for a new
            // selection.
            OnCurRowChanged();
        }
        m_bModified = true;
        return true;
    }
    return CGrid::OnKeyDown(nVirtKey, lFlags);
}

// ---- messages -----------------------------------------------------------------------

void CSoundsCustomizeList::OnSize(UINT nType, int cx, int cy)
{
    if (cx != 0 && cy != 0)
    {
        RecalcColumnWidths();
    }
    CGrid::OnSize(nType, cx, cy);
}

// The first column fits the widest of its title and the two state words plus 4 pixels; the second
// takes the rest, but at least 100. With w = 40, a free width of 300 gives 44 and 256, while 120
// gives 44 and 100, which is more than the free width.
void CSoundsCustomizeList::RecalcColumnWidths()
{
    const int nFree = PrepareColumns(2);
    if (nFree < 0)
    {
        return;
    }
    const int w = MaxTextWidth({&m_titles[0], &m_strYes, &m_strNo});
    SetColumnWidth(0, w + 4);
    SetColumnWidth(1, std::max(kMinNameColumnWidth, nFree - (w + 4)));
}
