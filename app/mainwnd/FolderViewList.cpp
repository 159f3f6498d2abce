// CFolderViewList: creation, content (cards) and the selection interface.
#include "app/mainwnd/FolderViewList.h"

#include "Shared/controls/PrivateMessages.h"
#include "Shared/controls/SMenu.h"
#include "Shared/controls/SScrollBar.h"
#include "Shared/controls/UILayout.h"
#include "Shared/core/FormatUtils.h"
#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/outline/TreeFolderNode.h"
#include "Shared/outline/TreeNodeEvent.h"
#include "Shared/outline/TreeNoteNode.h"
#include "Shared/themes/ScreenMetrics.h"
#include "Shared/themes/UISound.h"
#include "app/core/Prefs.h"
#include "app/model/DataCenter.h"
#include "app/themes/AppSkin.h"

#include <algorithm>

namespace
{
const wchar_t kClassName[] = L"QmFolderViewList";
const wchar_t kFallbackTemplate[] = L"^N Notes\n^F Folders";

// Shared by all lists in the process and used on the UI thread without a lock. A separate flag is
// kept so that the text is read again only after ForgetContentTemplate.
bool g_bTemplateRead = false;
CString g_strTemplate;

// The folder card template, read from the language once per process.
const CString& FolderContentTemplate(CLanguage* pLanguage)
{
    if (!g_bTemplateRead)
    {
        // Set before the text is checked, so a bad template is logged once and the fallback then
        // stays in use.
        g_bTemplateRead = true;
        g_strTemplate = pLanguage != nullptr ? CString(pLanguage->GetString(L"FOLDER_VIEW_FOLDER_CONTENT_TEMPLATE"))
                                             : CString();
        // Both fields are required, because a template without one would silently hide a count.
        // Without a language object the text is empty and takes this path too.
        if (g_strTemplate.Find(L"^N") < 0 || g_strTemplate.Find(L"^F") < 0)
        {
            LogPrintf(L"Error: FOLDER_VIEW_FOLDER_CONTENT_TEMPLATE string has incorrect format (no ^N and/or ^F "
                      L"fields found)");
            g_strTemplate = kFallbackTemplate;
        }
    }
    return g_strTemplate;
}
} // namespace

IMPLEMENT_DYNAMIC(CFolderViewList, CWnd)

BEGIN_MESSAGE_MAP(CFolderViewList, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_RBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_MOUSEWHEEL()
    ON_WM_SETCURSOR()
    ON_WM_CAPTURECHANGED()
    ON_MESSAGE(UWM_SCROLLBAR_SCROLLED, OnScrollBarScrolled)
    ON_MESSAGE(UWM_POPUP_CLOSED, OnPopupClosed)
END_MESSAGE_MAP()

CFolderViewList::CFolderViewList(CDataCenter* pDataCenter, CLanguage* pLanguage, CNotesTreeCtl* pTree,
                                 CUILayoutBase* pOwnerLayout)
    : m_pDataCenter(pDataCenter), m_pLanguage(pLanguage), m_pTree(pTree), m_pOwnerLayout(pOwnerLayout),
      m_pSkin(dynamic_cast<CAppSkin*>(CSkin::GetSkin())),
      m_pScrollBar(new CSScrollBar(CSScrollBar::Vertical, CSScrollBar::RangeToMaximum))
{
    int nWidth = 200;
    int nHeight = 220;
    if (CPrefs* pPrefs = GetAppPrefs())
    {
        nWidth = static_cast<int>(pPrefs->m_nFolderListCardWidth);
        nHeight = static_cast<int>(pPrefs->m_nFolderListCardHeight);
    }
    // The stored sizes are used as they are, while the limits are scaled. If ScaleX leaves 50 and
    // 400 unchanged, a stored width of 30 becomes 50 and one of 900 becomes 400.
    m_nCardWidth = std::clamp(nWidth, ScaleX(50), ScaleX(400));
    m_nCardHeight = std::clamp(nHeight, ScaleY(60), ScaleY(500));
}

CFolderViewList::~CFolderViewList()
{
    CloseContextMenu();
    if (m_pOwnerLayout != nullptr && m_pPanel != nullptr)
    {
        // The layout must let go of the panel before the owned controls are destroyed, or it would
        // keep a pointer to a dead one.
        m_pOwnerLayout->RemoveControl(m_pPanel);
    }
    m_owned.DestroyAll();
    if (m_pScrollBar->GetSafeHwnd() != nullptr)
    {
        m_pScrollBar->DestroyWindow();
    }
    delete m_pScrollBar;
    if (m_hWnd != nullptr)
    {
        DestroyWindow();
    }
}

BOOL CFolderViewList::Create(CWnd* pParent)
{
    // Without CS_DBLCLKS Windows sends no WM_LBUTTONDBLCLK, and the double-click handler in the
    // message map would never run.
    CWnd::RegisterClass(kClassName, CS_DBLCLKS, nullptr, nullptr, ::LoadCursorW(nullptr, IDC_ARROW));
    const DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    if (!CWnd::Create(kClassName, L"Folder List View", dwStyle, RECT{}, pParent, kControlId))
    {
        return FALSE;
    }
    m_pScrollBar->Create(this, kScrollBarId, false);
    CreatePanel();
    // Subscribed last, so a failed creation leaves no subscription and an event finds the scroll
    // bar and panel already set up.
    Subscribe(APPEVT_ITEM_CHANGED);
    Subscribe(APPEVT_ITEM_DELETED);
    Subscribe(APPEVT_DISPLAY_CHANGED);
    return TRUE;
}

// Only marks the content as out of date and asks for a repaint; the cards are not rebuilt here.
// The mark also makes ShowFolder rebuild when it is called again with the same folder and mode.
bool CFolderViewList::OnAppEvent(const CAppEvent& event)
{
    try
    {
        if (event.m_nCode == APPEVT_DISPLAY_CHANGED)
        {
            UpdatePanelIcon();
            RecalcLayout();
            return false;
        }
        if (event.m_nCode != APPEVT_ITEM_CHANGED && event.m_nCode != APPEVT_ITEM_DELETED)
        {
            return false;
        }
        const TreeNodeEventData data = GetTreeNodeEventData(event);
        // A deletion or change bit 1 or 2 marks the list whichever node it concerns. Bit 4 alone
        // counts only for the shown folder or a node whose IsAncestor test accepts it: kind 5
        // marks at once, as 5 & 3 is 1, while kind 4 on an unrelated node does nothing.
        bool bMark = event.m_nCode == APPEVT_ITEM_DELETED || (data.m_nChangeKind & 3) != 0;
        if (!bMark && (data.m_nChangeKind & 4) != 0 && m_pFolder != nullptr && data.m_pNode != nullptr)
        {
            bMark = data.m_pNode == m_pFolder || data.m_pNode->IsAncestor(m_pFolder);
        }
        if (bMark)
        {
            m_bNeedsRefresh = true;
            if (m_hWnd != nullptr)
            {
                Invalidate();
            }
        }
        return false;
    }
    catch (...)
    {
        return false;
    }
}

// ---- content -------------------------------------------------------------------------

bool CFolderViewList::IsLocked() const
{
    // The answer depends on the view mode, so the same folder can be locked in one mode and open
    // in another. No folder counts as not locked.
    return m_pFolder != nullptr && m_pFolder->HasPassword(nullptr) && !m_pFolder->IsExpanded(m_nMode);
}

void CFolderViewList::ShowFolder(CTreeFolderNode* pFolder, int nMode)
{
    if (pFolder == m_pFolder && nMode == m_nMode && m_hWnd != nullptr && !m_bNeedsRefresh)
    {
        return;
    }
    const bool bOther = pFolder != m_pFolder;
    m_pFolder = pFolder;
    m_nMode = nMode;
    // The old cards are still in place at this point. Without resetting the index, RefreshContent
    // would take a card of the previous folder as the one to restore. A mere change of mode keeps
    // the current card so that it can be found again.
    if (bOther)
    {
        m_nCurrentCard = -1;
        m_selectedCards.clear();
        if (m_pScrollBar->GetSafeHwnd() != nullptr)
        {
            m_pScrollBar->SetScrollInfo(1, 1, 0, 0, 0);
        }
    }
    Refresh(nMode);
}

// Drops the cards together with the indexes that refer to them. Unlike RefreshContent it does not
// call NotifySelectionChanged, so a caller that depends on the selection has to act on its own.
void CFolderViewList::Clear()
{
    m_pFolder = nullptr;
    m_cards.clear();
    m_nCurrentCard = -1;
    m_selectedCards.clear();
    m_strNotice.Empty();
    ShowPanel(false);
    RecalcLayout();
    if (m_hWnd != nullptr)
    {
        Invalidate();
    }
}

CFolderViewList::Card CFolderViewList::MakeCard(CTreeNode* pNode) const
{
    Card card;
    card.m_pNode = pNode;
    card.m_nKind = pNode->IsFolder() ? kTreeKindFolderItem : kTreeKindNoteItem;
    if (pNode->IsFolder())
    {
        int nFolders = 0;
        int nNotes = 0;
        // CountItems delivers folders first, while FormatFolderContent takes notes first; both are
        // int, so a swap would compile unnoticed.
        pNode->CountItems(&nFolders, &nNotes, 0);
        card.m_strHeader = FormatFolderContent(nNotes, nFolders);
    }
    else
    {
        // The cast relies on the filter in BuildCards, which lets through only folders and notes.
        // Another kind admitted there would need its own branch here.
        static_cast<CTreeNoteNode*>(pNode)->GetPreviewText(card.m_strHeader);
    }
    return card;
}

// The size is worked out on first use and kept in the card, so building a long list does not
// estimate every node. A rebuild makes new cards and thereby drops the old sizes.
void CFolderViewList::MakeCardSize(const Card& card) const
{
    if (card.m_bSized)
    {
        return;
    }
    // A negative estimate is raised to 0, because the cast to an unsigned type would turn -1 into
    // 18446744073709551615 bytes.
    const LONGLONG nSize = std::max<LONGLONG>(0, card.m_pNode->GetSizeEstimate());
    card.m_strSize = FormatFileSize(static_cast<ULONGLONG>(nSize), m_pLanguage, true);
    card.m_bSized = true;
}

// The index is not checked and must lie between 0 and GetCardCount() - 1. The reference holds only
// until the card list is next rebuilt or cleared.
const CFolderViewList::Card& CFolderViewList::GetCard(int nIndex) const
{
    const Card& card = m_cards[static_cast<size_t>(nIndex)];
    MakeCardSize(card);
    return card;
}

// Makes the next folder card read the template again, as after a change of language. Cards already
// built keep their text until they are refreshed.
void CFolderViewList::ForgetContentTemplate()
{
    g_bTemplateRead = false;
    g_strTemplate.Empty();
}

CString CFolderViewList::FormatFolderContent(int nNotes, int nFolders) const
{
    // Works on a copy, so the cached template keeps its fields. With the fallback, 3 notes and 2
    // folders give "3 Notes" and, on the next line, "2 Folders".
    CString strText = FolderContentTemplate(m_pLanguage);
    CString strNotes;
    strNotes.Format(L"%d", nNotes);
    CString strFolders;
    strFolders.Format(L"%d", nFolders);
    strText.Replace(L"^N", strNotes);
    strText.Replace(L"^F", strFolders);
    return strText;
}

void CFolderViewList::BuildCards(std::vector<Card>& cards) const
{
    cards.clear();
    // A locked folder yields no cards, so neither previews nor counts of its content reach the
    // view.
    if (m_pFolder == nullptr || IsLocked())
    {
        return;
    }
    CTreeNodeArray& children = m_pFolder->GetChildren();
    for (INT_PTR i = 0; i < children.GetSize(); ++i)
    {
        CTreeNode* pChild = children[i];
        // Shown in the mode: every child in the full view, the visible ones
        // in the filtered view, whether the folder is expanded in the tree or not.
        if (pChild != nullptr && (m_nMode == kTreeViewFull || pChild->IsVisible()) &&
            (pChild->IsKind(kTreeKindFolder) || pChild->IsKind(kTreeKindNote)))
        {
            cards.push_back(MakeCard(pChild));
        }
    }
}

void CFolderViewList::Refresh(int nMode)
{
    try
    {
        RefreshContent(nMode);
    }
    catch (...)
    {
        // A rebuild that failed is not tried again by itself; the next change event raises the
        // flag again.
        m_bNeedsRefresh = false;
    }
}

void CFolderViewList::RefreshContent(int nMode)
{
    // Lowered before the work starts, so a change reported during the rebuild raises it again.
    m_bNeedsRefresh = false;
    // Must come before BuildCards and IsLocked, since both read the mode from the member.
    m_nMode = nMode;
    // Taken before the cards are replaced, as the index means nothing in the new list. Further
    // down only the address is compared, so the node need not exist any more.
    CTreeNode* pRemembered = GetCurrentNode();
    const bool bHadCurrent = m_nCurrentCard >= 0;
    BuildCards(m_cards);
    m_nCurrentCard = -1;
    // The selected indexes belong to the old list. Only the current card is restored afterwards,
    // not the multiple selection.
    m_selectedCards.clear();
    const bool bLocked = IsLocked();
    if (m_pFolder == nullptr || bLocked)
    {
        // Lock and emptiness are told apart here because a locked folder also has no cards and
        // would otherwise be announced as empty.
        m_strNotice = bLocked && m_pLanguage != nullptr
                          ? CString(m_pLanguage->GetString(L"FOLDER_VIEW_FOLDER_IS_PASSWORD_PROTECTED"))
                          : CString();
    }
    else
    {
        m_strNotice = m_cards.empty() && m_pLanguage != nullptr
                          ? CString(m_pLanguage->GetString(L"FOLDER_VIEW_FOLDER_IS_EMPTY"))
                          : CString();
    }
    ShowPanel(bLocked);
    RecalcLayout();
    int nFound = -1;
    for (size_t i = 0; pRemembered != nullptr && i < m_cards.size(); ++i)
    {
        if (m_cards[i].m_pNode == pRemembered)
        {
            nFound = static_cast<int>(i);
            break;
        }
    }
    if (m_hWnd != nullptr)
    {
        Invalidate();
    }
    if (nFound >= 0)
    {
        SetCurrentCard(nFound, true);
        EnsureCardVisible(nFound);
        // The focus comes back from a panel control that went away, but is
        // never taken from another window (a rename in the tree, say).
        const HWND hFocus = ::GetFocus();
        if (m_hWnd != nullptr && hFocus != m_hWnd && hFocus != nullptr && ::IsChild(m_hWnd, hFocus))
        {
            SetFocus();
        }
    }
    else if (pRemembered != nullptr || (!bHadCurrent && !m_cards.empty()))
    {
        if (m_hWnd != nullptr)
        {
            // Paints the new cards first, because the notification is a synchronous send and the
            // target's work would delay them.
            UpdateWindow();
        }
        NotifySelectionChanged();
    }
}

// ---- selection -----------------------------------------------------------------------

CTreeNode* CFolderViewList::GetCurrentNode() const
{
    if (m_nCurrentCard < 0 || m_nCurrentCard >= GetCardCount())
    {
        return nullptr;
    }
    return m_cards[static_cast<size_t>(m_nCurrentCard)].m_pNode;
}

void CFolderViewList::GetSelectedNodes(CTreeNodeArray& nodes) const
{
    nodes.RemoveAll();
    // The current card counts as selected even when it is not in the set, and is added only then
    // to avoid a duplicate. Current card 4 with the set {1, 2} gives three nodes, starting with
    // card 4; current card 2 gives two.
    if (m_nCurrentCard >= 0 && m_nCurrentCard < GetCardCount() && m_selectedCards.count(m_nCurrentCard) == 0)
    {
        nodes.Add(m_cards[static_cast<size_t>(m_nCurrentCard)].m_pNode);
    }
    for (int nIndex : m_selectedCards)
    {
        if (nIndex >= 0 && nIndex < GetCardCount())
        {
            nodes.Add(m_cards[static_cast<size_t>(nIndex)].m_pNode);
        }
    }
}

int CFolderViewList::GetSelectedCount() const
{
    CTreeNodeArray nodes;
    GetSelectedNodes(nodes);
    return static_cast<int>(nodes.GetSize());
}

bool CFolderViewList::IsCardSelected(int nIndex) const
{
    return nIndex == m_nCurrentCard || m_selectedCards.count(nIndex) != 0;
}

bool CFolderViewList::SelectCardOfNode(CTreeNode* pNode)
{
    for (size_t i = 0; pNode != nullptr && i < m_cards.size(); ++i)
    {
        if (m_cards[i].m_pNode == pNode)
        {
            // Cleared before the notification goes out, so a target that asks for the selection
            // while handling it gets this card alone. When the node has no card, the selection
            // stays as it was.
            m_selectedCards.clear();
            SetCurrentCard(static_cast<int>(i), true);
            EnsureCardVisible(static_cast<int>(i));
            return true;
        }
    }
    return false;
}

void CFolderViewList::SetCurrentCard(int nIndex, bool bNotify)
{
    // An index outside the list means no current card: with 5 cards, index 5 becomes -1. The set
    // of selected cards is not touched, so callers that want a single selection clear it first.
    m_nCurrentCard = nIndex >= 0 && nIndex < GetCardCount() ? nIndex : -1;
    if (m_hWnd != nullptr)
    {
        Invalidate();
    }
    if (bNotify)
    {
        NotifySelectionChanged();
    }
}

void CFolderViewList::NotifySelectionChanged()
{
    // The sound is tied to the focus, so selection changes made while the user works in another
    // window stay silent.
    if (m_hWnd != nullptr && ::GetFocus() == m_hWnd && m_nCurrentCard >= 0)
    {
        PlayUISound(L"Hoover", 0, 170);
    }
    CWnd* pTarget = GetNotifyWindow();
    if (pTarget != nullptr && pTarget->GetSafeHwnd() != nullptr)
    {
        // The send returns only after the target has handled it, so the selection must be complete
        // before this call. The target can query this list through the pointer in wParam.
        pTarget->SendMessage(UWM_SELECTION_CHANGED, reinterpret_cast<WPARAM>(this), 0);
    }
}

void CFolderViewList::AddRange(int nFrom, int nTo)
{
    if (nFrom < 0 || nTo < 0)
    {
        return;
    }
    // The ends may come in either order, and the upper one is cut to the list: 5 and 2 with 5
    // cards add 2, 3 and 4. Earlier selections stay, and repainting and notifying are left to the
    // caller.
    for (int i = std::min(nFrom, nTo); i <= std::max(nFrom, nTo) && i < GetCardCount(); ++i)
    {
        m_selectedCards.insert(i);
    }
}

CWnd* CFolderViewList::GetNotifyWindow() const
{
    CWnd* pOwner = GetOwner();
    // An owner takes precedence over the parent, so the list can sit inside one window and report
    // to another.
    return pOwner != nullptr ? pOwner : GetParent();
}
