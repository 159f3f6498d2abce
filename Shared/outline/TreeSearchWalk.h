#pragma once

#include "Shared/framework/CString.h"
#include "Shared/outline/TreeBodyMatcher.h"

#include <utility>
#include <vector>

class CAppEventListener;
class CProgressStatus;
class CSearchQuery;
class CTreeFolderNode;
class CTreeNode;

// The search over a folder's subtree: the items in depth-first order (the
// children of a locked, collapsed folder left out) are taken a batch at a
// time; captions and alarms are matched here and note bodies through the
// body matcher, and the hits are reported in walk order. Messages are pumped between batches only; a change of the tree's
// structure there cancels the walk, as its node pointers may have gone.
// A batch is sized to take about kBatchMs, the first one small and none
// above kMaxBatchBeforeHit in the first kFirstHitMs before a hit, so the
// first hits show early.
class CTreeSearchWalk
{
public:
    static const int kBatchMs = 40;
    static const int kFirstHitMs = 100;
    static const size_t kFirstBatch = 32;
    static const size_t kMaxBatch = 50000;
    static const size_t kMaxBatchBeforeHit = 256;

    CTreeSearchWalk(const CSearchQuery& query, CProgressStatus& progress, CAppEventListener& receiver);

    void Run(CTreeFolderNode* pTop, CTreeBodyMatcher& matcher);

private:
    struct Item
    {
        CTreeNode* m_pNode = nullptr;
        int m_nTitle = 2; // Match of the caption, 0 also for a matching alarm
        int m_nJob = -1;  // index of the body job, -1 for none
        CString m_strSnippet;
    };

    void Enter(CTreeFolderNode* pFolder);
    // Walks on until nCount items are taken or the walk is done.
    void CollectUpTo(size_t nCount);
    // True when it reported a hit.
    bool RunBatch(size_t nFirst, size_t nEnd, CTreeBodyMatcher& matcher);
    bool NeedsBody(const Item& item) const;
    bool IsHit(Item& item, const std::vector<TreeBodyJob>& jobs) const;

    const CSearchQuery& m_query;
    CProgressStatus& m_progress;
    CAppEventListener& m_receiver;
    std::vector<CTreeNode*> m_nodes;
    std::vector<std::pair<CTreeFolderNode*, INT_PTR>> m_stack; // folder, next child
    std::vector<Item> m_batch;
};
