#pragma once

#include "Shared/outline/TreeNoteNode.h"

class CDataCenter;
class CItemExtAttributes;

// Where the editor showed a note last: scroll position, anchor and caret.
struct NoteViewState
{
    int m_nScroll = 0;
    int m_nAnchorLine = 0;
    int m_nAnchorIndex = 0;
    int m_nCaretLine = 0;
    int m_nCaretIndex = 0;

    bool operator==(const NoteViewState& other) const = default;
};

// A note of the open data file. The body stays in the record and is read on
// demand; the title, attributes, alarms and view state are held here and
// written through at once (CDataCenter::SaveNote).
class CNoteItem : public CTreeNoteNode
{
public:
    // The note's record fields, which double as the parts of SaveNote.
    enum SavedFields
    {
        kPartCaption = 1,
        kPartAttributes = 2,
        kPartText = 4,
        kPartPreview = 8,
        kPartBody = 16,
        kPartAlarms = 32,
        kPartAllButBody = 35
    };

    enum BodyState
    {
        kBodyEmpty = 0,
        kBodyText = 1,
        kBodyUnknown = 2
    };

    CNoteItem(CDataCenter* pDataCenter, CTreeFolderNode* pParent, bool bNotify, const CRecordId& id);

    bool IsKind(int nKind) const override { return nKind == kTreeKindNote || nKind == kTreeKindNoteItem; }
    int GetKind() const override { return kTreeKindNoteItem; }
    void SetVisible(bool bVisible, bool bShowStatus) override;
    void ResetVisible(bool bShowStatus) override;
    void SetTitle(const CString& strTitle, bool bNotify) override;
    int GetIconCount() override;
    int GetIcon(int nIndex) override;
    int GetDisplayAttributes(int* pTextColor, int* pBackColor, bool* pBold, bool* pCompleted) override;
    bool CopyFrom(CTreeNode& other) override;
    // A move marks the note's place for sync.
    bool MoveTo(CTreeFolderNode* pNewParent, int nIndex, bool bVisibleIndexing, bool bNotify,
                bool* pbFailed = nullptr) override;
    LONGLONG GetSizeEstimate() override;
    void GetDates(FILETIME* pCreated, FILETIME* pModified) override;
    void SetDates(const FILETIME* pCreated, const FILETIME* pModified) override;
    CTreeAttributeBlock* NewExtAttributes() override;
    bool SaveToStorage() override;
    bool SetDocument(const CRichTextDocument& document, bool bNotify) override;
    bool IsBodyEmpty() override;
    bool GetDocument(CRichTextDocument& document) override;
    bool GetPlainText(CString& strText) override;
    bool GetFirstLineTitle(CString& strText, bool bEllipsis) override;
    bool GetPreviewText(CString& strText) override;

    const NoteViewState& GetViewState() const { return m_viewState; }
    void SetViewState(const NoteViewState& state);
    bool SaveAttributes();
    bool SaveAlarms();
    void ReloadAlarms();
    CItemExtAttributes* GetItemExtAttributes(bool bCreate);

    CDataCenter* GetDataCenter() const { return m_pDataCenter; }
    int GetBodyState() const { return m_nBodyState; }
    // True while the stored body could not be read and is shown from its
    // plain text; such a body is written only when the document differs.
    bool IsBodyDamaged() const { return m_bBodyDamaged; }
    void SetTitleRaw(const CString& strTitle) { m_strTitle = strTitle; }
    void SetVisibleRaw(bool bVisible) { SetVisibleFlag(bVisible); }
    void SetViewStateRaw(const NoteViewState& state) { m_viewState = state; }

private:
    bool Save(int nParts, const CRichTextDocument* pDocument, bool bShowStatus);

    CDataCenter* m_pDataCenter;
    int m_nBodyState;
    NoteViewState m_viewState;
    bool m_bBodyDamaged;
};
