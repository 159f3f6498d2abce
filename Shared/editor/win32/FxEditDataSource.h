#pragma once

#include "Shared/document/RichTextDocument.h"
#include "Shared/framework/COleDataSource.h"

#include <vector>

class CFxEdit;
class CRichTextAttachment;

// The editor's drag source: the selection in the text formats and, for
// every file attachment in it, a virtual file ("FileGroupDescriptorW" with
// "FileContents" rendered on request). One per editor; it does not own the
// editor.
class CFxEditDataSource : public COleDataSource
{
public:
    // One record of "FileGroupDescriptorW" (FILEDESCRIPTORW).
    static const size_t kDescriptorBytes = 592;
    static const int kMaxNameLength = 258;

    explicit CFxEditDataSource(CFxEdit* pEditor);

    // Offers the blocks (each may be null but the ANSI text; the source owns
    // them from here on) and the fragment's attachments, runs the drag and
    // empties the source again. The effect the target chose.
    virtual DROPEFFECT StartDrag(HGLOBAL hText, HGLOBAL hUnicodeText, HGLOBAL hHtml, HGLOBAL hRtf, HGLOBAL hNative,
                                 HGLOBAL hDib, const CRichTextDocument& fragment);
    // A move to another place ended: the dragged selection goes.
    virtual void OnMoveCompleted();

    // True only while StartDrag runs.
    bool IsDragging() const { return m_bDragging; }

    // Offers the blocks and the virtual files without running a drag (the
    // first part of StartDrag; tests use it to read the offer).
    void Offer(HGLOBAL hText, HGLOBAL hUnicodeText, HGLOBAL hHtml, HGLOBAL hRtf, HGLOBAL hNative, HGLOBAL hDib,
               const CRichTextDocument& fragment);

    // The file attachments of a fragment in document order.
    static std::vector<const CRichTextAttachment*> ListFileAttachments(const CRichTextDocument& fragment);
    // The "FileGroupDescriptorW" block for them (moveable, the caller's).
    static HGLOBAL BuildFileGroupDescriptor(const std::vector<const CRichTextAttachment*>& files);

    BOOL OnRenderFileData(LPFORMATETC lpFormatEtc, CFile* pFile) override;

private:
    CFxEdit* m_pEditor;
    bool m_bDragging = false;
    // The dragged fragment, kept while its virtual files may be asked for.
    CRichTextDocument m_fragment;
};
