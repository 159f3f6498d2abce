#pragma once

#include "Shared/core/AppEvents.h"
#include "Shared/core/RecordId.h"
#include "Shared/framework/CString.h"

class CTreeNode;

// Payload of the node events (item changed, item removed, search hit):
// the node's id, the node, the change kind and, for hits, the snippet.
struct TreeNodeEventData
{
    CRecordId m_id;
    CTreeNode* m_pNode;
    int m_nChangeKind;
    const CString* m_pSnippet;
};

CAppEvent MakeTreeNodeEvent(int nCode, CTreeNode* pNode, int nChangeKind, const CString* pSnippet);
TreeNodeEventData GetTreeNodeEventData(const CAppEvent& event);
