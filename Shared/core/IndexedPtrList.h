#pragma once

#include "Shared/framework/CObject.h"

// Doubly linked list of untyped pointers that remembers the last node looked
// up by index, so that walking by increasing index costs one step each.
// Indexes are 0-based. The list never deletes the pointers it holds. No lock.
class CIndexedPtrList : public CObject
{
public:
    struct Node
    {
        Node* pNext;
        Node* pPrev;
        void* pData;
    };

    CIndexedPtrList();
    ~CIndexedPtrList() override;

    CIndexedPtrList(const CIndexedPtrList&) = delete;
    CIndexedPtrList& operator=(const CIndexedPtrList&) = delete;

    // Inserts as the first node; a set cursor keeps naming the same node.
    Node* AddHead(void* pData);
    // First node from the head holding pData; null when none.
    Node* Find(const void* pData) const;
    // Unlinks and frees a node of this list; returns what it held (null for
    // a null node). Unsets the cursor.
    void* RemoveNode(Node* pNode);
    // Null, with the cursor unset, when the index is outside the list.
    Node* GetNodeAt(int nIndex);
    // Pointer at the index; null when the index is outside the list.
    void* GetAt(int nIndex);
    void RemoveAll();

    int GetCount() const { return m_nCount; }

private:
    void UnsetCursor();

    int m_nCount;
    Node* m_pHead;
    int m_nCursorIndex; // -1 when unset
    Node* m_pCursorNode;
};
