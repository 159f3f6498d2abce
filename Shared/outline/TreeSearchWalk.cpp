/*
 * Searches an outline in batches whose size adapts to the time they take. CollectUpTo lists nodes
 * depth first, each folder before its children, using a stack of folders and next child indexes.
 * RunBatch matches captions and alarms itself, hands the needed bodies to the matcher in one call
 * and then reports hits in tree order. Between batches Run pumps messages, and the structure stamp
 * tells it whether the collected node pointers may still be used.
 */
#include "Shared/outline/TreeSearchWalk.h"

#include "Shared/controls/ProgressStatus.h"
#include "Shared/core/SearchQuery.h"
#include "Shared/outline/TreeFolderNode.h"
#include "Shared/outline/TreeNoteNode.h"

#include <windows.h>

#include <algorithm>

namespace
{
double NowMs()
{
    LARGE_INTEGER frequency, counter;
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}
} // namespace

CTreeSearchWalk::CTreeSearchWalk(const CSearchQuery& query, CProgressStatus& progress, CAppEventListener& receiver)
    : m_query(query), m_progress(progress), m_receiver(receiver)
{
}

void CTreeSearchWalk::Run(CTreeFolderNode* pTop, CTreeBodyMatcher& matcher)
{
    if (m_progress.IsCancelled())
    {
        return;
    }
    // Read before the first pointer is stored, so that any later structural change shows up.
    const UINT nStamp = CTreeNode::GetStructureStamp();
    Enter(pTop);
    size_t nBatch = kFirstBatch;
    bool bHit = false;
    const double dBegin = NowMs();
    for (size_t nFirst = 0;;)
    {
        CollectUpTo(nFirst + nBatch);
        if (nFirst >= m_nodes.size())
        {
            return;
        }
        const size_t nEnd = std::min(m_nodes.size(), nFirst + nBatch);
        const double dStart = NowMs();
        // RunBatch stands on the left of the or, so it still runs once a hit has been found.
        bHit = RunBatch(nFirst, nEnd, matcher) || bHit;
        // The floor of one millisecond keeps the division below from using zero.
        const double dMs = std::max(NowMs() - dStart, 1.0);
        nFirst = nEnd;
        m_progress.PumpMessages();
        if (CTreeNode::GetStructureStamp() != nStamp)
        {
            // The node list and the stack may now hold pointers to deleted nodes, so the walk ends
            // without touching them and marks the search as cancelled.
            m_progress.Cancel();
            return;
        }
        if (m_progress.IsCancelled())
        {
            return;
        }
        // Small batches while the first hit may still show early: a hit
        // waits for the end of its batch.
        const double dNext = static_cast<double>(nBatch) * kBatchMs / dMs;
        const bool bEarly = !bHit && NowMs() - dBegin < kFirstHitMs;
        const size_t nMax = bEarly ? kMaxBatchBeforeHit : std::min(kMaxBatch, nBatch * 4);
        // A batch of 100 that took a tenth of kBatchMs asks for 1000 nodes; outside the early
        // phase nMax holds that to 400, or to kMaxBatch if that is less. The inner max keeps the
        // upper bound from falling below the lower one, which std::clamp requires.
        nBatch = static_cast<size_t>(
            std::clamp(dNext, static_cast<double>(kFirstBatch), static_cast<double>(std::max(nMax, kFirstBatch))));
    }
}

void CTreeSearchWalk::Enter(CTreeFolderNode* pFolder)
{
    m_nodes.push_back(pFolder);
    // A folder that is collapsed in the full view and has a password is searched by caption and
    // alarms, but its children are not. Starting at the child count makes CollectUpTo drop it at
    // once.
    const bool bOpen = pFolder->IsExpanded(kTreeViewFull) || !pFolder->HasPassword(nullptr);
    m_stack.emplace_back(pFolder, bOpen ? 0 : pFolder->GetChildren().GetSize());
}

void CTreeSearchWalk::CollectUpTo(size_t nCount)
{
    // The stack keeps its place between calls, so each call resumes where the last one stopped.
    while (m_nodes.size() < nCount && !m_stack.empty())
    {
        CTreeFolderNode* pFolder = m_stack.back().first;
        INT_PTR& nNext = m_stack.back().second;
        if (nNext >= pFolder->GetChildren().GetSize())
        {
            m_stack.pop_back();
            continue;
        }
        // The index advances before Enter runs, because Enter may grow the stack and leave nNext
        // dangling.
        CTreeNode* pChild = pFolder->GetChildren()[nNext++];
        if (pChild->IsFolder())
        {
            Enter(static_cast<CTreeFolderNode*>(pChild));
        }
        else
        {
            m_nodes.push_back(pChild);
        }
    }
}

bool CTreeSearchWalk::RunBatch(size_t nFirst, size_t nEnd, CTreeBodyMatcher& matcher)
{
    m_batch.assign(nEnd - nFirst, Item());
    std::vector<TreeBodyJob> jobs;
    for (size_t i = nFirst; i < nEnd; ++i)
    {
        Item& item = m_batch[i - nFirst];
        item.m_pNode = m_nodes[i];
        item.m_nTitle = m_query.Match(item.m_pNode->m_strTitle, &item.m_strSnippet);
        if (item.m_nTitle != 0 && item.m_pNode->AlarmsMatch(m_query, &item.m_strSnippet))
        {
            item.m_nTitle = 0;
        }
        if (NeedsBody(item))
        {
            // An index rather than a pointer, since jobs may move its elements as it grows.
            item.m_nJob = static_cast<int>(jobs.size());
            jobs.emplace_back();
            jobs.back().m_pNote = static_cast<CTreeNoteNode*>(item.m_pNode);
        }
    }
    if (!jobs.empty())
    {
        // Results are read back by index, so the matcher must keep the order of the jobs.
        matcher.MatchBodies(m_query, jobs);
    }
    bool bHit = false;
    for (Item& item : m_batch)
    {
        if (IsHit(item, jobs))
        {
            item.m_pNode->ReportSearchHit(m_receiver, item.m_strSnippet);
            bHit = true;
        }
    }
    return bHit;
}

bool CTreeSearchWalk::NeedsBody(const Item& item) const
{
    if (item.m_pNode->IsFolder())
    {
        return false;
    }
    // With boolean syntax even a matching caption needs the body, which may hold an excluded term.
    // Otherwise a caption result of 0 or 1 settles the matter.
    return m_query.IsBooleanSyntax() || (item.m_nTitle != 0 && item.m_nTitle != 1);
}

// The note rule: with the boolean syntax the caption and the body together
// (an excluded term in either rejects); without it the caption, else the body.
bool CTreeSearchWalk::IsHit(Item& item, const std::vector<TreeBodyJob>& jobs) const
{
    // A negative index means no body was examined, as for folders and notes settled by their
    // caption; caption and alarms alone decide.
    if (item.m_nJob < 0)
    {
        return item.m_nTitle == 0;
    }
    const TreeBodyJob& job = jobs[static_cast<size_t>(item.m_nJob)];
    const int nBody = job.m_nResult;
    if (nBody == 0)
    {
        item.m_strSnippet = job.m_strSnippet;
    }
    if (m_query.IsBooleanSyntax())
    {
        // Caption 2 with body 0 is a hit; caption 0 with body 1 is rejected.
        return item.m_nTitle != 1 && (nBody == 0 || (item.m_nTitle == 0 && nBody != 1));
    }
    return nBody == 0;
}
