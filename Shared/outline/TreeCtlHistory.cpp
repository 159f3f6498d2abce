// CTreeCtl: the back and forward history of visited items (ids).
#include "TreeCtl.h"

#include "Shared/outline/TreeFolderNode.h"
#include "Shared/outline/TreeWalk.h"

// Keeps visited ids in a list with a cursor on the current one. PushHistory adds the selected
// node, GoBack and GoForward move the cursor and select, and PruneHistory removes neighbours of
// the cursor that are no longer found under the root.
bool CTreeCtl::ExistsUnderRoot(const CRecordId& id) const
{
    return FindTreeNodeById(m_pRoot, id, true) != nullptr;
}

void CTreeCtl::PushHistory()
{
    CTreeNode* pCurrent = GetSelectedNode();
    if (m_pRoot == nullptr || m_pRoot->GetId().IsZero() || pCurrent == nullptr)
    {
        return;
    }
    const CRecordId& id = pCurrent->GetId();
    if (m_nHistoryCursor < static_cast<int>(m_history.size()) && m_history[m_nHistoryCursor] == id)
    {
        return;
    }
    // A new visit drops the forward entries: with 5 entries and cursor 2, three stay and the new
    // one gets index 3.
    if (!m_history.empty())
    {
        m_history.resize(std::min(m_history.size(), static_cast<size_t>(m_nHistoryCursor) + 1));
    }
    m_history.push_back(id);
    m_nHistoryCursor = static_cast<int>(m_history.size()) - 1;
    PruneHistory();
}

void CTreeCtl::PruneHistory()
{
    // Erasing before the cursor shifts its entry down, so the cursor follows. Each loop stops at
    // the first neighbour that still exists.
    while (m_nHistoryCursor > 0 && m_nHistoryCursor <= static_cast<int>(m_history.size()) &&
           !ExistsUnderRoot(m_history[m_nHistoryCursor - 1]))
    {
        m_history.erase(m_history.begin() + (m_nHistoryCursor - 1));
        --m_nHistoryCursor;
    }
    while (m_nHistoryCursor + 1 < static_cast<int>(m_history.size()) &&
           !ExistsUnderRoot(m_history[m_nHistoryCursor + 1]))
    {
        m_history.erase(m_history.begin() + (m_nHistoryCursor + 1));
    }
}

bool CTreeCtl::CanGoBack() const
{
    return !m_history.empty() && m_nHistoryCursor > 0;
}

bool CTreeCtl::CanGoForward() const
{
    return !m_history.empty() && m_nHistoryCursor + 1 < static_cast<int>(m_history.size());
}

void CTreeCtl::GoBack()
{
    PruneHistory();
    if (!CanGoBack())
    {
        return;
    }
    // Pruning came first, so this entry exists. The cursor moves before selecting, so a
    // PushHistory for that node finds its id here and keeps the forward entries.
    --m_nHistoryCursor;
    SelectNode(FindTreeNodeById(m_pRoot, m_history[m_nHistoryCursor], true), false, true);
    EnsureRowVisible(true);
    PruneHistory();
}

void CTreeCtl::GoForward()
{
    PruneHistory();
    if (!CanGoForward())
    {
        return;
    }
    ++m_nHistoryCursor;
    SelectNode(FindTreeNodeById(m_pRoot, m_history[m_nHistoryCursor], true), false, true);
    EnsureRowVisible(true);
    PruneHistory();
}

void CTreeCtl::ClearHistory()
{
    m_history.clear();
    m_nHistoryCursor = 0;
}
