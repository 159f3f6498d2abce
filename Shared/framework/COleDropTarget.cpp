/*
 * Lets a window receive OLE drag and drop by passing the COM calls on to overridable handlers.
 * Register ties a COleDropTarget to one window, and from then on OLE calls the
 * CDropTargetInterface object, which forwards to the target through a back pointer. Both sides
 * share m_dataObject, filled on entering and again on dropping, and released on leaving, after the
 * drop or in the destructor. The base handlers refuse everything, so a derived class has to
 * override them to accept data.
 */
#include "COleDropTarget.h"

#include "CComInterface.h"
#include "CWnd.h"

IMPLEMENT_DYNAMIC(COleDropTarget, CCmdTarget)

// The COM face of a drop target; cut from its target when the target goes.
class CDropTargetInterface : public CComInterface<IDropTarget>
{
public:
    // The back pointer owns nothing; the target's destructor clears it through Disconnect.
    explicit CDropTargetInterface(COleDropTarget* pTarget) : m_pTarget(pTarget) {}

    // OLE may still hold references to this object once the target is gone. Later calls then find
    // a null pointer and answer DROPEFFECT_NONE, or plain S_OK for DragLeave.
    void Disconnect() { m_pTarget = nullptr; }

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt,
                                        DWORD* pdwEffect) override
    {
        return Guard(pdwEffect, [&](CWnd* pWnd, CPoint point) {
            if (pDataObj != nullptr)
            {
                // The caller lends pDataObj for this call only, so a reference is taken before
                // m_dataObject keeps it for the DragOver calls that follow without a data object.
                pDataObj->AddRef();
            }
            m_pTarget->m_dataObject.Attach(pDataObj, TRUE);
            return Hover(pWnd, grfKeyState, point, *pdwEffect, true);
        }, pt);
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) override
    {
        return Guard(pdwEffect, [&](CWnd* pWnd, CPoint point) {
            return Hover(pWnd, grfKeyState, point, *pdwEffect, false);
        }, pt);
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override
    {
        if (m_pTarget == nullptr)
        {
            return S_OK;
        }
        // Exceptions must not cross the COM boundary. Since the handler's are swallowed here, the
        // data object is released below in that case too.
        try
        {
            m_pTarget->OnDragLeave(CWnd::FromHandle(m_pTarget->m_hWnd));
        }
        catch (...)
        {
        }
        m_pTarget->m_dataObject.Release();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) override
    {
        HRESULT hr = Guard(pdwEffect, [&](CWnd* pWnd, CPoint point) {
            if (pDataObj != nullptr)
            {
                pDataObj->AddRef();
            }
            COleDataObject* pData = &m_pTarget->m_dataObject;
            pData->Attach(pDataObj, TRUE);
            // On entry *pdwEffect holds the effects the source allows. It is read here because
            // Guard overwrites it with the chosen effect.
            DROPEFFECT dropList = *pdwEffect;
            // Asks OnDragOver once more for the effect at the drop point and keeps only what the
            // source allows. With copy and move allowed (3), an answer of move (2) stays 2, while
            // link (4) becomes 0 and OnDrop is not called.
            DROPEFFECT dropDefault = m_pTarget->OnDragOver(pWnd, pData, grfKeyState, point) & dropList;
            DROPEFFECT result = m_pTarget->OnDropEx(pWnd, pData, dropDefault, dropList, point);
            // -1 from OnDropEx means it did not handle the drop, so OnDrop gets its turn; other
            // values are the final effect.
            if (result == static_cast<DROPEFFECT>(-1))
            {
                result = dropDefault;
                if (result != DROPEFFECT_NONE && !m_pTarget->OnDrop(pWnd, pData, result, point))
                {
                    result = DROPEFFECT_NONE;
                }
            }
            return result;
        }, pt);
        // The pointer may have been null from the start, or a handler may have destroyed the
        // target during the drop, so it is tested again.
        if (m_pTarget != nullptr)
        {
            m_pTarget->m_dataObject.Release();
        }
        return hr;
    }

private:
    DROPEFFECT Hover(CWnd* pWnd, DWORD grfKeyState, CPoint point, DWORD dwAllowed, bool bEnter)
    {
        COleDataObject* pData = &m_pTarget->m_dataObject;
        // Scrolling goes first: when OnDragScroll reports an effect, it is returned without the
        // dwAllowed mask and neither OnDragEnter nor OnDragOver runs.
        DROPEFFECT scroll = m_pTarget->OnDragScroll(pWnd, grfKeyState, point);
        if (scroll != DROPEFFECT_NONE)
        {
            return scroll;
        }
        DROPEFFECT effect = bEnter ? m_pTarget->OnDragEnter(pWnd, pData, grfKeyState, point)
                                   : m_pTarget->OnDragOver(pWnd, pData, grfKeyState, point);
        return effect & dwAllowed;
    }

    // Runs f with the window and the point in its client coordinates; any
    // failure answers "no drop".
    template <class F> HRESULT Guard(DWORD* pdwEffect, F f, POINTL pt)
    {
        if (pdwEffect == nullptr)
        {
            return E_INVALIDARG;
        }
        // A null m_hWnd means that the target is not registered, so there is no window to convert
        // the point for.
        if (m_pTarget == nullptr || m_pTarget->m_hWnd == nullptr)
        {
            *pdwEffect = DROPEFFECT_NONE;
            return S_OK;
        }
        try
        {
            POINT point = {pt.x, pt.y};
            ::ScreenToClient(m_pTarget->m_hWnd, &point);
            *pdwEffect = f(CWnd::FromHandle(m_pTarget->m_hWnd), CPoint(point.x, point.y));
        }
        catch (...)
        {
            *pdwEffect = DROPEFFECT_NONE;
        }
        return S_OK;
    }

    void* FindInterface(REFIID riid) override
    {
        // The cast selects the IDropTarget part before the pointer becomes void*, which would lose
        // any base offset. No reference is added here.
        return IsEqualIID(riid, IID_IDropTarget) ? static_cast<IDropTarget*>(this) : nullptr;
    }

    COleDropTarget* m_pTarget;
};

COleDropTarget::COleDropTarget() : m_hWnd(nullptr), m_pInterface(new CDropTargetInterface(this))
{
}

// Revoking first ends the registration, then Disconnect cuts off calls from references still held
// elsewhere, and the target's own reference is given up last because Disconnect still needs the
// object. Exceptions are caught, as one leaving a destructor would end the program.
COleDropTarget::~COleDropTarget()
{
    try
    {
        COleDropTarget::Revoke();
    }
    catch (...)
    {
    }
    m_dataObject.Release();
    m_pInterface->Disconnect();
    m_pInterface->Release();
}

BOOL COleDropTarget::Register(CWnd* pWnd)
{
    // One target serves one window and one window has one target, so either side being taken
    // already makes this fail.
    if (pWnd == nullptr || pWnd->m_hWnd == nullptr || m_hWnd != nullptr || pWnd->m_pDropTarget != nullptr)
    {
        return FALSE;
    }
    if (FAILED(::RegisterDragDrop(pWnd->m_hWnd, m_pInterface)))
    {
        return FALSE;
    }
    // Both links are set only after OLE has accepted the window, so a failed registration leaves
    // nothing to undo.
    m_hWnd = pWnd->m_hWnd;
    pWnd->m_pDropTarget = this;
    return TRUE;
}

void COleDropTarget::Revoke()
{
    if (m_hWnd == nullptr)
    {
        return;
    }
    ::RevokeDragDrop(m_hWnd);
    CWnd* pWnd = CWnd::FromHandlePermanent(m_hWnd);
    // The window may have no permanent object any more, or may point to another target, whose link
    // must stay.
    if (pWnd != nullptr && pWnd->m_pDropTarget == this)
    {
        pWnd->m_pDropTarget = nullptr;
    }
    // Cleared last because the steps above need the handle. A second call, such as the
    // destructor's after an explicit Revoke, then returns at once.
    m_hWnd = nullptr;
}

// Returns a borrowed pointer: no reference is added for the caller.
IDropTarget* COleDropTarget::GetDropTargetInterface() const
{
    return m_pInterface;
}

DROPEFFECT COleDropTarget::OnDragEnter(CWnd*, COleDataObject*, DWORD, CPoint)
{
    return DROPEFFECT_NONE;
}

DROPEFFECT COleDropTarget::OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint)
{
    return DROPEFFECT_NONE;
}

void COleDropTarget::OnDragLeave(CWnd*)
{
}

BOOL COleDropTarget::OnDrop(CWnd*, COleDataObject*, DROPEFFECT, CPoint)
{
    return FALSE;
}

// This -1 must match the test in CDropTargetInterface::Drop, which then falls back to OnDrop.
DROPEFFECT COleDropTarget::OnDropEx(CWnd*, COleDataObject*, DROPEFFECT, DROPEFFECT, CPoint)
{
    return static_cast<DROPEFFECT>(-1);
}

// DROPEFFECT_NONE means no scrolling, which lets Hover go on to OnDragEnter or OnDragOver.
DROPEFFECT COleDropTarget::OnDragScroll(CWnd*, DWORD, CPoint)
{
    return DROPEFFECT_NONE;
}
