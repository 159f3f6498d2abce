#pragma once

#include "Shared/framework/COleDropTarget.h"

#include <vector>

class CFxEdit;

// The editor's drop target: takes files, the program's own rich text, HTML,
// RTF, text and bitmaps, shows the drop caret meanwhile and hands the
// chosen format to CFxEdit::OnDrop. One per editor; it does not own it.
class CFxEditDropTarget : public COleDropTarget
{
public:
    explicit CFxEditDropTarget(CFxEdit* pEditor);

    // Registers for the editor's window; logs when the system refuses.
    bool RegisterEditor();

    DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) override;
    void OnDragLeave(CWnd* pWnd) override;

    // The formats tried on a drop, best first.
    static std::vector<UINT> GetDropFormats();

private:
    DROPEFFECT ChooseEffect(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);

    CFxEdit* m_pEditor;
};
