#pragma once

#include "Shared/framework/COleDataSource.h"
#include "Shared/framework/CString.h"

#include <vector>

class CTreeCtl;
class CTreeNode;
class CTreeNodeArray;
class CTreeNoteNode;

// The tree's drag source: the dragged items as tree data and plain text,
// and every note among them (with its displayed descendants) as a virtual
// HTML file ("FileGroupDescriptorW", "FileContents" rendered on request).
// While a drag runs the tree knows the dragged ids, so that a drop into the
// same tree moves them. It does not own the tree.
class CTreeDataSource : public COleDataSource
{
public:
    // One record of "FileGroupDescriptorW" (FILEDESCRIPTORW).
    static constexpr size_t kDescriptorBytes = 592;
    static constexpr int kMaxNameLength = 259;

    explicit CTreeDataSource(CTreeCtl* pTree);
    ~CTreeDataSource() override;

    // Runs the drag of the nodes unless the preferences want Ctrl or Shift
    // and neither is held; the source removes nothing afterwards (a move in
    // the tree was done by the drop). The effect the target chose.
    DROPEFFECT StartDrag(CTreeNodeArray& nodes);
    // The first part of StartDrag, without the drag loop (tests and
    // benchmarks read the offer): false when the tree data format is not
    // registered or there is nothing to offer.
    bool Offer(CTreeNodeArray& nodes);
    // Forgets the drag: the tree's dragged ids, the notes, the formats.
    void Finish();

    // The notes offered as files, in file order (valid while the drag runs).
    const std::vector<CTreeNode*>& GetDraggedNotes() const { return m_draggedNotes; }
    // The file name a note goes out under: its title made a valid file name
    // (strUntitled when that is empty) and ".html", at most 259 characters.
    static CString MakeNoteFileName(CTreeNode* pNote, const CString& strUntitled);
    // The note's body as one UTF-8 HTML page titled with the note's title.
    static bool RenderNoteHtml(CTreeNoteNode* pNote, CStringA& strPage);

    BOOL OnRenderFileData(LPFORMATETC lpFormatEtc, CFile* pFile) override;

    CTreeDataSource(const CTreeDataSource&) = delete;
    CTreeDataSource& operator=(const CTreeDataSource&) = delete;

private:
    void OfferNoteFiles(CTreeNodeArray& nodes);
    HGLOBAL BuildFileGroupDescriptor(const std::vector<CTreeNode*>& notes) const;

    CTreeCtl* m_pTree;
    std::vector<CTreeNode*> m_draggedNotes;
};
