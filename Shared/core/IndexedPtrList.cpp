/*
 * Implements a doubly linked list with a cursor that remembers the last indexed lookup. GetNodeAt
 * starts from the head or the cursor, whichever is nearer, and leaves the cursor on the node it
 * found. Methods that change the list must move or unset the cursor, since a stale one would give
 * wrong or freed nodes.
 */
#include "Shared/core/IndexedPtrList.h"

CIndexedPtrList::CIndexedPtrList() : m_nCount(0), m_pHead(nullptr), m_nCursorIndex(-1), m_pCursorNode(nullptr)
{
}

CIndexedPtrList::~CIndexedPtrList()
{
    RemoveAll();
}

CIndexedPtrList::Node* CIndexedPtrList::AddHead(void* pData)
{
    Node* pNode = new Node{m_pHead, nullptr, pData};
    if (m_pHead != nullptr)
    {
        m_pHead->pPrev = pNode;
    }
    m_pHead = pNode;
    ++m_nCount;
    if (m_nCursorIndex >= 0)
    {
        // The remembered node moved one place down; AddHead on a list with the cursor at 2 leaves
        // it at 3.
        ++m_nCursorIndex;
    }
    return pNode;
}

CIndexedPtrList::Node* CIndexedPtrList::Find(const void* pData) const
{
    for (Node* pNode = m_pHead; pNode != nullptr; pNode = pNode->pNext)
    {
        if (pNode->pData == pData)
        {
            return pNode;
        }
    }
    return nullptr;
}

void* CIndexedPtrList::RemoveNode(Node* pNode)
{
    if (pNode == nullptr)
    {
        return nullptr;
    }
    // The node may be the cursor's own, and the indexes behind it shift down by one.
    UnsetCursor();
    if (pNode->pPrev != nullptr)
    {
        pNode->pPrev->pNext = pNode->pNext;
    }
    else
    {
        m_pHead = pNode->pNext;
    }
    if (pNode->pNext != nullptr)
    {
        pNode->pNext->pPrev = pNode->pPrev;
    }
    void* pData = pNode->pData;
    delete pNode;
    --m_nCount;
    return pData;
}

CIndexedPtrList::Node* CIndexedPtrList::GetNodeAt(int nIndex)
{
    if (nIndex < 0 || nIndex >= m_nCount)
    {
        UnsetCursor();
        return nullptr;
    }
    int nPosition = 0;
    Node* pNode = m_pHead;
    // With the cursor at 10, index 4 is 4 steps from the head against 6 back, so the head wins;
    // index 6 is reached by 4 steps back. Indexes beyond the cursor start from the cursor.
    bool bFromHead = m_nCursorIndex < 0 || (m_nCursorIndex >= nIndex && m_nCursorIndex - nIndex >= nIndex);
    if (!bFromHead)
    {
        nPosition = m_nCursorIndex;
        pNode = m_pCursorNode;
    }
    // At most one of the two loops runs, depending on the side the target lies on.
    for (; nPosition < nIndex; ++nPosition)
    {
        pNode = pNode->pNext;
    }
    for (; nPosition > nIndex; --nPosition)
    {
        pNode = pNode->pPrev;
    }
    m_nCursorIndex = nIndex;
    m_pCursorNode = pNode;
    return pNode;
}

void* CIndexedPtrList::GetAt(int nIndex)
{
    Node* pNode = GetNodeAt(nIndex);
    return pNode == nullptr ? nullptr : pNode->pData;
}

void CIndexedPtrList::RemoveAll()
{
    Node* pNode = m_pHead;
    while (pNode != nullptr)
    {
        // Read before the delete, which frees the link.
        Node* pNext = pNode->pNext;
        delete pNode;
        pNode = pNext;
    }
    m_pHead = nullptr;
    m_nCount = 0;
    UnsetCursor();
}

void CIndexedPtrList::UnsetCursor()
{
    m_nCursorIndex = -1;
    m_pCursorNode = nullptr;
}
