/*
 * Sets up the editor window and answers its basic window messages and application events. The
 * constructor only prepares state; Create then builds the font cache, layout and window, followed
 * by the child controls the mode needs. Handlers mostly end in RepaintNow, which paints at once,
 * and in UpdateCaret. Heap-allocated controls and the font cache belong to m_owned, while the
 * plain pointers beside it are for access and may be null in some modes.
 */
#include "FxEdit.h"

#include "Shared/controls/ToolbarPrefs.h"

#include "Shared/controls/LayoutControlClasses.h"
#include "Shared/controls/LayoutMeasureRules.h"
#include "Shared/controls/PrivateMessages.h"
#include "Shared/controls/SScrollBar.h"
#include "Shared/controls/SToolTips.h"
#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/core/PrefsBase.h"
#include "Shared/editor/ImeSupport.h"
#include "Shared/editor/win32/FxEditCommands.h"
#include "Shared/framework/CDC.h"
#include "Shared/themes/FontCache.h"
#include "Shared/themes/Skin.h"

namespace
{
const wchar_t kClassName[] = L"QmFxEdit";

// Shared by all editors in the process; null means the system tick count.
CFxEdit::TickSource g_pfnTicks = nullptr;

// A memory DC compatible with the first editor's window DC, kept for the
// process. Fonts are selected only for the length of one measurement.
CDC* SharedMemoryDC(CDC& dc, CWnd* pWnd)
{
    // The DC is made on the first call only, so pWnd has no effect later. Without a window the
    // screen's DC serves as the model.
    if (dc.GetSafeHdc() == nullptr)
    {
        HDC hWindowDC = ::GetDC(pWnd != nullptr ? pWnd->GetSafeHwnd() : nullptr);
        dc.Attach(::CreateCompatibleDC(hWindowDC));
        ::ReleaseDC(pWnd != nullptr ? pWnd->GetSafeHwnd() : nullptr, hWindowDC);
    }
    return &dc;
}
} // namespace

// Command numbers 1012 to 1016 and 1018 to 1019 share OnTableCommand, which receives the number;
// 1017 lies in neither range.
IMPLEMENT_DYNAMIC(CFxEdit, CWnd)

BEGIN_MESSAGE_MAP(CFxEdit, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_TIMER()
    ON_WM_SHOWWINDOW()
    ON_WM_ENABLE()
    ON_WM_MOUSEWHEEL()
    ON_WM_WINDOWPOSCHANGED()
    ON_MESSAGE(UWM_SCROLLBAR_SCROLLED, OnScrollBarScrolled)
    ON_MESSAGE(UWM_POPUP_CLOSED, OnPopupClosed)
    ON_MESSAGE(UWM_EDITOR_QUERY, OnEditorQuery)

    // ---- undo and deleting (messages) ----
    // ---- end of undo and deleting ----

    // ---- keys and typing (messages) ----
    ON_MESSAGE(WM_IME_STARTCOMPOSITION, OnImeStartComposition)
    ON_MESSAGE(WM_IME_COMPOSITION, OnImeComposition)
    ON_MESSAGE(WM_IME_ENDCOMPOSITION, OnImeEndComposition)
    // ---- end of keys and typing ----

    // ---- insertion, paste and clipboard (messages) ----
    ON_COMMAND(1000, Cut)
    ON_COMMAND(1001, Copy)
    ON_COMMAND(1002, OnPaste)
    // ---- end of insertion, paste and clipboard ----

    // ---- table commands (messages) ----
    ON_COMMAND_RANGE(1012, 1016, OnTableCommand)
    ON_COMMAND_RANGE(1018, 1019, OnTableCommand)
    ON_MESSAGE(UWM_COLOR_CHOSEN, OnColorChosen)
    ON_MESSAGE(UWM_ICON_CHOSEN, OnIconPicked)
    ON_MESSAGE(UWM_MENU_ITEM_CHOSEN, OnMenuItemChosen)
    // ---- end of table commands ----

    // ---- mouse, links and focus (messages) ----
    ON_WM_MOUSEMOVE()
    ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
    ON_WM_SETCURSOR()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
    ON_WM_RBUTTONUP()
    ON_COMMAND(IDM_FXEDIT_SELECTALL, OnSelectAllCommand)
    // ---- end of mouse, links and focus ----

    // ---- objects, attachments and drag and drop (messages) ----
    ON_COMMAND(2201, InsertDateStamp)
    ON_COMMAND(2202, InsertTimeStamp)
    ON_COMMAND(2203, OnInsertAttachment)
    ON_COMMAND(2204, OnInsertFileLinks)
    ON_COMMAND(2205, OnInsertImageFromFile)
    ON_COMMAND(2207, OnScanImage)
    ON_COMMAND(2208, OnSelectScanSource)
    ON_COMMAND(2209, OnInsertCharacter)
    ON_COMMAND(2210, OnInsertInternalLink)
    ON_COMMAND(2211, InsertCheckBox)
    ON_COMMAND(2212, InsertAlarm)
    ON_COMMAND(2213, InsertTable)
    ON_COMMAND(2215, OnInsertHyperlink)
    ON_COMMAND(2216, EditHyperlink)
    // ---- end of objects, attachments and drag and drop ----

    // ---- find, painter and spelling (messages) ----
    ON_MESSAGE(UWM_FIND_NEXT, OnFindNextMessage)
    ON_COMMAND(1004, OnFind)
    ON_COMMAND(1005, OnReplace)
    ON_COMMAND(1006, OnSearchInInternetCommand)
    // ---- end of find, painter and spelling ----

    // ---- format commands and format bar (messages) ----
    ON_MESSAGE(UWM_FORMATBAR_ACTION, OnFormatBarAction)
    // ---- end of format commands and format bar ----
END_MESSAGE_MAP()

CFxEdit::CFxEdit(CLanguage* pLanguage)
    : m_bTabsAllowed(true), m_pLanguage(pLanguage), m_pSkin(CSkin::GetSkin()), m_viewRect{0, 0, 0, 0},
      m_historyRect{0, 0, 0, 0}, m_bDropCaretShown(false), m_nPendingScroll(0), m_pScrollBar(nullptr),
      m_pToolTips(nullptr), m_nHorizontalOffset(0), m_nModified(0), m_bMouseOperation(false), m_nLineHeight(0),
      m_nBlankWidth(0), m_nMaskWidth(0), m_nMargin(0), m_nMode(FxEditModePlain), m_nMaxAutoHeightLines(3),
      m_bFramed(false), m_nBackgroundMode(FxEditBackEditor), m_bReadOnly(false), m_bPassword(false),
      m_bHideSelectionUnfocused(false), m_nImeTimer(0), m_bSearchHighlightAllowed(false), m_bSearchMarks(false),
      m_bCaretShown(false), m_nCaretHeight(0), m_caretPoint{0, 0},
      m_bCaretNotify(false), m_nFlashTimer(0), m_dwFlashStart(0), m_dwFlashEnd(0), m_bFlashJustActivated(false),
      m_bInAutoHeight(false), m_pFontCache(nullptr)
{
    // The static initialiser registers the class with the layout code once per process, with the
    // first editor; the comma expression merely supplies a value to store.
    static const bool s_registered =
        (CLayoutControlClasses::Register({RUNTIME_CLASS(CFxEdit), kLayoutRankEditor, true,
                                          &MeasureEditor<CFxEdit, &CFxEdit::GetRequiredHeight>, true}),
         true);
    (void)s_registered;
    // These three events are the ones OnAppEvent tells apart. They can arrive before Create, which
    // is why it checks for a window first.
    Subscribe(APPEVT_DISPLAY_CHANGED);
    Subscribe(APPEVT_EDITOR_OPTIONS_CHANGED);
    Subscribe(APPEVT_EDITOR_TOOLBAR_CHANGED);
    m_undo.SetOwner(this);
    // A missing or unloaded language is only logged and construction goes on, so m_pLanguage can
    // be null afterwards.
    if (pLanguage == nullptr)
    {
        LogAssertion(L"Language pointer is null", L"FxEdit", __LINE__);
    }
    else if (!pLanguage->IsLoaded())
    {
        LogAssertion(L"Language is not loaded", L"FxEdit", __LINE__);
    }
}

CFxEdit::~CFxEdit()
{
    // A thread's message queue has just one system caret, so it is destroyed only if this editor
    // holds it.
    if (OwnsSystemCaret())
    {
        ::DestroyCaret();
    }
    // Destroying the window can still send messages such as the loss of focus. It therefore
    // happens before the back buffer and the owned controls go, while the handlers can still use
    // them.
    if (m_hWnd != nullptr)
    {
        DestroyWindow();
    }
    m_backBuffer.DeleteObject();
    m_owned.DestroyAll();
}

BOOL CFxEdit::Create(CWnd* pParent, int nMode, bool bFramed, bool bShow, bool bFormatBar)
{
    try
    {
        RegisterClass(kClassName, CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS, nullptr, nullptr,
                      ::LoadCursorW(nullptr, IDC_ARROW));
        m_nMode = nMode;
        m_bFramed = bFramed;
        // The layout gets its mode, measure and skin before the window exists, because window
        // creation already sends messages to the handlers. The measure works through the font
        // cache, so the cache is made first.
        m_layout.SetMode(nMode);
        m_pFontCache = new CFontCache(nMode == FxEditModeRich);
        m_owned.Add(m_pFontCache);
        m_pMeasure = std::make_unique<CFontCacheMeasure>(m_pFontCache);
        m_layout.SetMeasure(m_pMeasure.get());
        m_layout.SetSkin(m_pSkin);
        const RECT empty = {0, 0, 0, 0};
        if (!CWnd::Create(kClassName, L"", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP, empty, pParent,
                          0))
        {
            return FALSE;
        }
        RegisterDropTarget();
        if (bFormatBar && nMode == FxEditModeRich)
        {
            CreateFormatBar();
        }
        // Single-line and number fields have no vertical bar; m_pScrollBar stays null there, and
        // users such as OnMouseWheel must test it.
        if (nMode != FxEditModeSingleLine && nMode != FxEditModeNumber)
        {
            m_pScrollBar = new CSScrollBar(CSScrollBar::Vertical, CSScrollBar::RangeToMaximum);
            m_owned.Add(m_pScrollBar);
            m_pScrollBar->Create(this, 0, true);
            // One clock for the caret flash and the scroll animation.
            m_pScrollBar->SetTickSource(&CFxEdit::Now);
        }
        // Only the rich mode has tooltips, so m_pToolTips is null in the other modes.
        if (nMode == FxEditModeRich)
        {
            m_pToolTips = new CSToolTips(this);
            m_owned.Add(m_pToolTips);
        }
        MeasureFixedMetrics();
        Clear();
        if (bShow)
        {
            ShowWindow(SW_SHOW);
        }
        return TRUE;
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::Create");
        return FALSE;
    }
}

CWnd* CFxEdit::GetNotifyWindow() const
{
    CWnd* pOwner = GetOwner();
    return pOwner != nullptr ? pOwner : GetParent();
}

// The paint is finished when this returns, unlike with Invalidate, which leaves it to a later
// message. Does nothing without a window.
void CFxEdit::RepaintNow()
{
    if (m_hWnd != nullptr)
    {
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
}

CDC* CFxEdit::GetMetricsDC(CWnd* pWnd)
{
    static CDC s_dc;
    return SharedMemoryDC(s_dc, pWnd);
}

// Has its own static DC, apart from GetMetricsDC's, so a font selected for a relayout does not
// disturb a measurement in the other one.
CDC* CFxEdit::GetRelayoutDC(CWnd* pWnd)
{
    static CDC s_dc;
    return SharedMemoryDC(s_dc, pWnd);
}

void CFxEdit::SetTickSource(TickSource pfnTicks)
{
    g_pfnTicks = pfnTicks;
}

DWORD CFxEdit::Now()
{
    return g_pfnTicks != nullptr ? g_pfnTicks() : ::GetTickCount();
}

// Returns false in every case, also after a failure, which is logged and not passed on to the
// sender.
bool CFxEdit::OnAppEvent(const CAppEvent& event)
{
    try
    {
        if (m_hWnd == nullptr)
        {
            return false;
        }
        if (event.m_nCode == APPEVT_DISPLAY_CHANGED)
        {
            // The cached fonts are dropped first, so that the view rectangle and the relayout are
            // worked out with fonts for the new display. Scrolling to the caret comes last because
            // it needs the new line positions.
            if (m_pFontCache != nullptr)
            {
                m_pFontCache->RemoveAll();
            }
            RecalcViewRect();
            Relayout(0, -1, true, false);
            ScrollToCaret(true, nullptr);
        }
        else if (event.m_nCode == APPEVT_EDITOR_OPTIONS_CHANGED)
        {
            Relayout(0, -1, true, false);
        }
        else if (event.m_nCode == APPEVT_EDITOR_TOOLBAR_CHANGED)
        {
            CreateFormatBar();
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::OnAppEvent");
    }
    return false;
}

// ---- messages ----

BOOL CFxEdit::OnEraseBkgnd(CDC*)
{
    // Claims the background as erased, so that Windows does not fill it before the paint copies
    // its back buffer over it; this avoids flicker.
    return TRUE;
}

void CFxEdit::OnSetFocus(CWnd* pOldWnd)
{
    CWnd::OnSetFocus(pOldWnd);
    // The first paragraph stands for the whole text here: if it has no layout yet, everything is
    // laid out before the caret is placed.
    if (m_layout.GetParagraphCount() > 0 && !m_layout.GetParagraph(0).IsLaidOut())
    {
        Relayout(0, -1, true, false);
    }
    // With an empty view, as before the window gets its first size, there is no place for a caret
    // or flash. The parent is still told about the focus below.
    if (!IsRectEmpty(&m_viewRect))
    {
        if (CImeSupport* pIme = CImeSupport::GetInstance())
        {
            pIme->EndComposition(m_hWnd, false);
        }
        UpdateCaret(false, false);
        StartCaretFlash();
        RepaintNow();
    }
    if (CWnd* pParent = GetParent())
    {
        pParent->SendMessage(UWM_CHILD_FOCUS, reinterpret_cast<WPARAM>(m_hWnd), 0);
    }
}

void CFxEdit::OnKillFocus(CWnd* pNewWnd)
{
    CWnd::OnKillFocus(pNewWnd);
    StopCaretFlash();
    if (m_bMouseOperation)
    {
        EndMouseOperation();
    }
    else
    {
        RepaintNow();
    }
    // Completing the composition can add text and move the caret, so it precedes the caret update.
    // The notification is sent last and synchronously, so the receiver finds the finished text.
    CompleteCompositionOnFocusLoss();
    UpdateCaret(false, false);
    if (CWnd* pTarget = GetNotifyWindow())
    {
        pTarget->SendMessage(UWM_EDIT_KILLFOCUS, reinterpret_cast<WPARAM>(m_hWnd), 0);
    }
}

void CFxEdit::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kImeTimer)
    {
        Invalidate(FALSE);
    }
    else if (nIDEvent == kFlashTimer)
    {
        const DWORD dwNow = Now();
        // With a start of 1000 and an end of 1200, a tick at 1035 draws a frame and one at 1200
        // stops the flash. If the tick count wraps between start and end, the test fails and the
        // flash ends early instead of running on.
        if (dwNow > m_dwFlashStart && dwNow < m_dwFlashEnd)
        {
            RepaintNow();
        }
        else
        {
            StopCaretFlash();
        }
    }
    else
    {
        CWnd::OnTimer(nIDEvent);
    }
}

void CFxEdit::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CWnd::OnShowWindow(bShow, nStatus);
    if (bShow)
    {
        RepaintNow();
        UpdateCaret(false, false);
    }
}

void CFxEdit::OnEnable(BOOL bEnable)
{
    CWnd::OnEnable(bEnable);
    // A disabled window gets no mouse input, so the button release that would normally end the
    // operation may never arrive.
    if (!bEnable && m_bMouseOperation)
    {
        EndMouseOperation();
    }
    RepaintNow();
}

BOOL CFxEdit::OnMouseWheel(UINT nFlags, short zDelta, CPoint)
{
    return m_pScrollBar != nullptr ? m_pScrollBar->OnMouseWheel(nFlags, zDelta) : FALSE;
}

void CFxEdit::OnWindowPosChanged(WINDOWPOS* lpwndpos)
{
    CWnd::OnWindowPosChanged(lpwndpos);
    const UINT flags = lpwndpos->flags;
    // A new size or a changed frame recalculates the view, a frame change even while hiding. A
    // plain move or show, with SWP_NOSIZE set, only repaints, and hiding without a frame change
    // does neither.
    if ((!(flags & SWP_NOSIZE) && !(flags & SWP_HIDEWINDOW)) || (flags & SWP_FRAMECHANGED))
    {
        RecalcViewRect();
    }
    else if (!(flags & SWP_HIDEWINDOW))
    {
        RepaintNow();
    }
}

LRESULT CFxEdit::OnScrollBarScrolled(WPARAM, LPARAM)
{
    RepaintNow();
    // The caret's client position depends on the scroll position, so it is set again after the
    // text has moved. A tooltip would now point at other text and is hidden.
    UpdateCaret(false, false);
    if (m_pToolTips != nullptr && m_pToolTips->GetSafeHwnd() != nullptr)
    {
        m_pToolTips->ShowWindow(SW_HIDE);
    }
    return 0;
}

LRESULT CFxEdit::OnPopupClosed(WPARAM, LPARAM)
{
    // Passing true keeps a pending format, so one just chosen in the popup for the next typed text
    // is not lost when the popup closes.
    UpdateFormatState(true);
    return 0;
}

LRESULT CFxEdit::OnEditorQuery(WPARAM, LPARAM)
{
    // Default processing answers an unknown private message with 0, so 1 lets a sender recognise
    // an editor by its window handle alone.
    return 1;
}
