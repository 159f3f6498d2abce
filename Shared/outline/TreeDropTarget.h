#pragma once

#include "Shared/framework/COleDropTarget.h"

#include <vector>

class CTreeCtl;

// The tree's drop target: while something is dragged over the tree it shows
// the drop marker and answers copy or move; a drop hands the first offered
// format to the tree. Registered for the tree's window; it does not own the tree.
class CTreeDropTarget : public COleDropTarget
{
public:
    explicit CTreeDropTarget(CTreeCtl* pTree);

    // Logs when the system refuses.
    bool RegisterTree();

    DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    void OnDragLeave(CWnd* pWnd) override;
    BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) override;

    // The accepted formats, in the order a drop tries them.
    static std::vector<UINT> GetDropFormats();
    // The effect for data offering these formats: none without a drop
    // position or an accepted format; copy for files, file names or with Ctrl.
    DROPEFFECT ChooseEffect(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);

private:
    bool DropFormat(UINT nFormat, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point);

    CTreeCtl* m_pTree;
};
