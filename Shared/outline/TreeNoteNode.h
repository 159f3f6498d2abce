/*
 * Gives a leaf node its behaviour in the tree and leaves body storage to pure virtuals, which the
 * overrides call whenever they need to read or replace the body.
 */
#pragma once

#include "Shared/outline/TreeNode.h"

class CRichTextDocument;

// A leaf node with a rich-text body, held by the derived class.
class CTreeNoteNode : public CTreeNode
{
public:
    CTreeNoteNode(CTreeFolderNode* pParent, bool bNotify, const CRecordId& id);

    // An override must keep answering true for kTreeKindNote: IsNote relies on it, and CopyFrom
    // casts to this class on that answer.
    bool IsKind(int nKind) const override { return nKind == kTreeKindNote; }
    int GetKind() const override { return kTreeKindNote; }
    // Returns 0 and leaves both counters untouched.
    int CountItems(int* pFolders, int* pNotes, int nFlag) override;
    bool IsShown(int nMode) override;
    bool EnsureShown(int nMode) override;
    void SetVisible(bool bVisible, bool bShowStatus) override;
    CString GetTitle(bool bForDisplay) override;
    void SetTitle(const CString& strTitle, bool bNotify) override;
    int GetExpandState(int nMode, bool bFoldersOnly) override;
    void Search(const CSearchQuery& query, CProgressStatus& progress, CAppEventListener& receiver) override;
    // Common part, then the body archive.
    void Serialize(CArchive& ar, bool bVisibleOnly, bool bFreshIds, bool bAskPasswords) override;
    bool CopyFrom(CTreeNode& other) override;
    void AppendPlainText(CString& strText, bool bWithTitles, bool bVisibleOnly) override;

    // Loading passes false for bNotify to stay silent, while CopyFrom passes true.
    virtual bool SetDocument(const CRichTextDocument& document, bool bNotify) = 0;
    virtual bool IsBodyEmpty() = 0;
    virtual bool GetDocument(CRichTextDocument& document) = 0;
    virtual bool GetPlainText(CString& strText) = 0;
    // GetTitle calls this for an untitled note with a body and adds the quotes itself.
    virtual bool GetFirstLineTitle(CString& strText, bool bEllipsis) = 0;
    virtual bool GetPreviewText(CString& strText) = 0;
};
