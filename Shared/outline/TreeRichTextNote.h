/*
 * Completes the note node with a document member, on which the body virtuals are implemented.
 */
#pragma once

#include "Shared/document/RichTextDocument.h"
#include "Shared/outline/TreeNoteNode.h"

// A note whose body lives in memory; dialogs build small trees of them.
class CTreeRichTextNote : public CTreeNoteNode
{
public:
    CTreeRichTextNote(CTreeFolderNode* pParent, bool bNotify, const CRecordId& id);

    // Answers true for the general note kind as well, which keeps IsNote working, while GetKind
    // gives the narrower kind.
    bool IsKind(int nKind) const override { return nKind == kTreeKindNote || nKind == kTreeKindRichTextNote; }
    int GetKind() const override { return kTreeKindRichTextNote; }
    LONGLONG GetSizeEstimate() override;

    bool SetDocument(const CRichTextDocument& document, bool bNotify) override;
    bool IsBodyEmpty() override;
    bool GetDocument(CRichTextDocument& document) override;
    bool GetPlainText(CString& strText) override;
    bool GetFirstLineTitle(CString& strText, bool bEllipsis) override;
    bool GetPreviewText(CString& strText) override;

private:
    // Replaced through SetDocument, which compares the old and new content and sends the change
    // event.
    CRichTextDocument m_body;
};
