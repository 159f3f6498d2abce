/*
 * Finds and calls the handler for a message or command by searching message maps. OnCmdMsg packs a
 * command into WM_COMMAND form and passes it to DispatchToMap, which walks from the object's own
 * map through the base maps until an entry accepts it.
 */
#include "CCmdTarget.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

namespace
{
// The root map holds just the terminator, so the entry loop stops at once.
const AFX_MSGMAP_ENTRY g_noEntries[] = {{0, 0, 0, 0, nullptr}};
const AFX_MSGMAP g_rootMap = {nullptr, g_noEntries};

bool Matches(const AFX_MSGMAP_ENTRY& entry, UINT nMessage, UINT nCode, UINT nID)
{
    if (entry.nMessage != nMessage)
    {
        return false;
    }
    if (nMessage != WM_COMMAND && nMessage != WM_COMMAND + WM_REFLECT_BASE)
    {
        return true;
    }
    if (entry.nCode != nCode)
    {
        return false;
    }
    if (nMessage == WM_COMMAND + WM_REFLECT_BASE)
    {
        return true;
    }
    // Command ids travel in the low word of wParam.
    UINT nFirst = entry.nID & 0xFFFF;
    UINT nLast = entry.nLastID & 0xFFFF;
    // Both sides are cut to 16 bits: id 0x10064 becomes 100 and matches an entry for 100 to 110.
    nID &= 0xFFFF;
    return nID >= nFirst && nID <= nLast;
}
} // namespace

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    return &g_rootMap;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

BOOL CCmdTarget::DispatchToMap(UINT nKey, UINT nCode, UINT nID, UINT nMessage, WPARAM wParam, LPARAM lParam,
                               LRESULT* pResult)
{
    for (const AFX_MSGMAP* pMap = GetMessageMap(); pMap != nullptr;
         pMap = pMap->pfnGetBaseMap != nullptr ? pMap->pfnGetBaseMap() : nullptr)
    {
        for (const AFX_MSGMAP_ENTRY* p = pMap->lpEntries; p->pfnDispatch != nullptr; ++p)
        {
            // A handler that declines returns FALSE, and the search continues with later entries
            // and base maps.
            if (Matches(*p, nKey, nCode, nID) && p->pfnDispatch(this, nMessage, wParam, lParam, pResult))
            {
                return TRUE;
            }
        }
    }
    return FALSE;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode)
{
    LRESULT result = 0;
    WPARAM wParam = MAKEWPARAM(nID & 0xFFFF, static_cast<WORD>(nCode));
    return DispatchToMap(WM_COMMAND, static_cast<UINT>(nCode) & 0xFFFF, nID, WM_COMMAND, wParam, 0, &result);
}
