/*
 * Packs a node's id, its pointer, the change kind and a snippet pointer into an event's payload
 * bytes and unpacks them again; both pointers are borrowed, so a receiver depends on their targets
 * still existing.
 */
#include "TreeNodeEvent.h"

#include "Shared/outline/TreeNode.h"

#include <cstring>

static_assert(sizeof(TreeNodeEventData) <= sizeof(CAppEvent::m_payload), "node event payload too large");

CAppEvent MakeTreeNodeEvent(int nCode, CTreeNode* pNode, int nChangeKind, const CString* pSnippet)
{
    CAppEvent event(nCode);
    // The node must not be null, as its id is read here.
    TreeNodeEventData data{pNode->GetId(), pNode, nChangeKind, pSnippet};
    memcpy(event.m_payload, &data, sizeof(data));
    return event;
}

TreeNodeEventData GetTreeNodeEventData(const CAppEvent& event)
{
    TreeNodeEventData data;
    memcpy(static_cast<void*>(&data), event.m_payload, sizeof(data));
    return data;
}
