/*
 * Creates, places and refreshes the controls beside the editor's text: the formatting bar with its
 * four drop-downs, and the history menu with its button area. The controls are created on first
 * need and registered in m_owned. Changes to the bar's visibility or to the history end in
 * ReapplyFrame, which makes Windows work out the window frame again. The two Place methods then
 * cut the room they take out of the caller's view rectangle.
 */
#include "Shared/editor/win32/FxEdit.h"

#include "Shared/controls/SColorMenu.h"
#include "Shared/controls/SMenu.h"
#include "Shared/controls/SToolBar.h"
#include "Shared/controls/ToolbarPrefs.h"
#include "Shared/core/Logger.h"
#include "Shared/core/PrefsBase.h"

#include <algorithm>

namespace
{
const int kEditorToolbar = 1001;
const int kMaxHistoryEntries = 25;
} // namespace

// Can be called repeatedly: the controls are built the first time, while the button set is applied
// on each successful call.
void CFxEdit::CreateFormatBar()
{
    if (m_nMode != FxEditModeRich || m_hWnd == nullptr)
    {
        return;
    }
    try
    {
        CToolbarPrefs* pSet = nullptr;
        if (CPrefsBase* pPrefs = GetPrefs())
        {
            pSet = dynamic_cast<CToolbarPrefs*>(pPrefs->GetEditorToolbarPrefs());
        }
        // Reached without preferences, or when their toolbar set is of another type. The editor's
        // own set is a member because the bar is given a pointer to it.
        if (pSet == nullptr)
        {
            if (m_pOwnToolbarSet == nullptr)
            {
                m_pOwnToolbarSet = std::make_unique<CToolbarPrefs>(kEditorToolbar);
                m_pOwnToolbarSet->ResetToDefaults();
            }
            pSet = m_pOwnToolbarSet.get();
        }
        if (m_pFormatBar == nullptr)
        {
            m_pFormatBar = new CSToolBar(m_pLanguage, 1);
            m_owned.Add(m_pFormatBar);
            m_pFormatBar->Create(this, true, pSet);
            // The four menus are created along with the bar. OpenFormatDropDown relies on this,
            // testing the bar alone before it uses them.
            m_pTextColorMenu = new CSColorMenu(nullptr, false);
            m_pBackColorMenu = new CSColorMenu(nullptr, true);
            m_pFontNameMenu = new CSMenu(nullptr, nullptr, nullptr, true, true);
            m_pFontSizeMenu = new CSMenu(nullptr, nullptr, nullptr, true, false);
            for (CSMenuBase* pMenu : {static_cast<CSMenuBase*>(m_pTextColorMenu),
                                      static_cast<CSMenuBase*>(m_pBackColorMenu),
                                      static_cast<CSMenuBase*>(m_pFontNameMenu),
                                      static_cast<CSMenuBase*>(m_pFontSizeMenu)})
            {
                m_owned.Add(pMenu);
                pMenu->Create(this);
            }
        }
        pSet->ApplyTo(m_pFormatBar);
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::CreateFormatBar");
    }
}

void CFxEdit::ShowFormatBar(bool bShown)
{
    if (m_pFormatBar == nullptr)
    {
        return;
    }
    m_pFormatBar->SetShown(bShown);
    ReapplyFrame();
}

void CFxEdit::ReapplyFrame()
{
    if (m_hWnd != nullptr)
    {
        // SWP_FRAMECHANGED forces a new frame calculation although size, position and z-order stay
        // as they are.
        SetWindowPos(nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    }
}

// The menu exists only while there are entries: it is created with the first list, refilled with
// later ones and destroyed by an empty one.
void CFxEdit::SetHistory(const CStringArray& entries)
{
    try
    {
        m_history.Copy(entries);
        if (m_history.GetSize() > 0)
        {
            if (m_pHistoryMenu == nullptr)
            {
                m_pHistoryMenu = new CSMenu(nullptr, nullptr, nullptr, true, false);
                m_owned.Add(m_pHistoryMenu);
                m_pHistoryMenu->Create(this);
            }
            // An open menu is closed before its items are replaced.
            m_pHistoryMenu->Close(false, nullptr);
            m_pHistoryMenu->RemoveAll();
            for (int i = 0; i < static_cast<int>(m_history.GetSize()); ++i)
            {
                // Item ids are the index plus one, so entry 0 has id 1.
                m_pHistoryMenu->AppendItem(m_history[i], i + 1);
            }
        }
        else if (m_pHistoryMenu != nullptr)
        {
            // Taken off the owner list before the delete, or that list would keep a dangling
            // pointer.
            m_owned.Remove(m_pHistoryMenu);
            if (m_pHistoryMenu->GetSafeHwnd() != nullptr)
            {
                m_pHistoryMenu->DestroyWindow();
            }
            delete m_pHistoryMenu;
            m_pHistoryMenu = nullptr;
        }
        ReapplyFrame();
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::SetHistory");
    }
}

// Works on the caller's list and leaves m_history alone. Empty or unmodified text is not recorded.
void CFxEdit::PushHistory(CStringArray& entries)
{
    CString strText;
    GetText(strText);
    if (strText.IsEmpty() || m_nModified == 0)
    {
        return;
    }
    // Runs backwards so that a removal doesn't shift entries still to be checked. Removing equal
    // texts first makes a repeated one move to the front.
    for (int i = static_cast<int>(entries.GetSize()) - 1; i >= 0; --i)
    {
        if (entries[i] == strText)
        {
            entries.RemoveAt(i);
        }
    }
    entries.InsertAt(0, strText);
    // New entries go in at the front, so the cut drops the oldest.
    if (entries.GetSize() > kMaxHistoryEntries)
    {
        entries.SetSize(kMaxHistoryEntries);
    }
}

// Moves the top of view below a visible bar. A hidden bar is shrunk to nothing and view stays
// unchanged.
void CFxEdit::PlaceFormatBar(RECT& view, const RECT& client, int nBorder)
{
    if (m_pFormatBar == nullptr || m_pFormatBar->GetSafeHwnd() == nullptr)
    {
        return;
    }
    if (!m_pFormatBar->IsShown())
    {
        m_pFormatBar->MoveWindow(0, 0, 0, 0);
        return;
    }
    const int nHeight = m_pFormatBar->GetHeight();
    const int nWidth = std::max(0, static_cast<int>(client.right - client.left) - 2 * nBorder);
    m_pFormatBar->MoveWindow(client.left + nBorder, client.top + nBorder, nWidth, nHeight);
    // With client.top 0, a border of 1 and a bar 24 high, the text starts at 26, leaving one free
    // row.
    view.top = client.top + nBorder + nHeight + 1;
}

// Takes a strip off the right of view, or off the left when mirrored. Without history the
// rectangle stays empty, and the mouse code's PtInRect tests then never hit it.
void CFxEdit::PlaceHistoryButton(RECT& view, bool bMirrored)
{
    m_historyRect = RECT{0, 0, 0, 0};
    if (m_history.GetSize() == 0)
    {
        return;
    }
    const int nHeight = std::max(0, static_cast<int>(view.bottom - view.top));
    // At most one line height wide, and no wider than view is high.
    const int nWidth = std::min(nHeight, m_nLineHeight);
    if (bMirrored)
    {
        m_historyRect = RECT{view.left, view.top, view.left + nWidth, view.bottom};
        view.left += nWidth;
    }
    else
    {
        m_historyRect = RECT{view.right - nWidth, view.top, view.right, view.bottom};
        view.right -= nWidth;
    }
}

void CFxEdit::ClosePopups()
{
    for (CSMenuBase* pMenu : {static_cast<CSMenuBase*>(m_pTextColorMenu), static_cast<CSMenuBase*>(m_pBackColorMenu),
                              static_cast<CSMenuBase*>(m_pFontNameMenu), static_cast<CSMenuBase*>(m_pFontSizeMenu),
                              static_cast<CSMenuBase*>(m_pHistoryMenu)})
    {
        if (pMenu != nullptr && pMenu->GetSafeHwnd() != nullptr && pMenu->IsOpen())
        {
            pMenu->Close(false, nullptr);
        }
    }
}
