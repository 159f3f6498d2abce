#pragma once

#include "CCmdTarget.h"
#include "COleDataObject.h"
#include "CPoint.h"

#include <ole2.h>

class CDropTargetInterface;
class CWnd;

typedef DWORD DROPEFFECT;

// Makes a window accept OLE drops. Register binds it to one window; it is
// revoked by Revoke, by its destructor, or when the window is destroyed.
// Points given to the virtuals are in the window's client coordinates.
// No exception leaves the drop target's interface.
class COleDropTarget : public CCmdTarget
{
    DECLARE_DYNAMIC(COleDropTarget)

public:
    COleDropTarget();
    ~COleDropTarget() override;

    // Needs OLE initialised on the thread; FALSE when the system refused.
    BOOL Register(CWnd* pWnd);
    virtual void Revoke();
    // The interface registered for the window (no reference added).
    IDropTarget* GetDropTargetInterface() const;

    virtual DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
    virtual DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
    virtual void OnDragLeave(CWnd* pWnd);
    virtual BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point);
    // (DROPEFFECT)-1: not handled here, OnDrop decides.
    virtual DROPEFFECT OnDropEx(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropDefault,
                                DROPEFFECT dropList, CPoint point);
    // A non-zero effect (with DROPEFFECT_SCROLL) answers instead of OnDragEnter/Over.
    virtual DROPEFFECT OnDragScroll(CWnd* pWnd, DWORD dwKeyState, CPoint point);

    COleDropTarget(const COleDropTarget&) = delete;
    COleDropTarget& operator=(const COleDropTarget&) = delete;

private:
    friend class CDropTargetInterface;

    HWND m_hWnd;
    CDropTargetInterface* m_pInterface;
    COleDataObject m_dataObject; // the data of the drag in progress
};
