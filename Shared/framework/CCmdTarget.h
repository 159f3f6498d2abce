#pragma once

#include "CObject.h"

#include <windows.h>

class CCmdTarget;

// One message-map entry. The dispatcher is a function made by the ON_ macro
// inside the class's map, so it calls the handler with its own signature;
// it returns FALSE when the handler declined the message (a reflected brush
// of null, for example), and then the search goes on.
// nMessage is the message as sent (a WM_CTLCOLOR* one, not the map key).
typedef BOOL (*AFX_PDISPATCH)(CCmdTarget* pTarget, UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

struct AFX_MSGMAP_ENTRY
{
    UINT nMessage;  // window message; WM_COMMAND for commands; reflected ones add WM_REFLECT_BASE
    UINT nCode;     // notification code of WM_COMMAND entries
    UINT nID;       // first command id (low 16 bits are compared)
    UINT nLastID;   // last command id, inclusive
    AFX_PDISPATCH pfnDispatch; // null ends the map
};

struct AFX_MSGMAP
{
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// Reflected messages are looked up in the child's own map under this offset.
const UINT WM_REFLECT_BASE = 0xBC00;
// The map key that stands for every WM_CTLCOLOR* message.
const UINT WM_CTLCOLOR_ANY = 0x0019;
// Sent by a modal loop to its window while its queue is empty; wParam
// MSGF_DIALOGBOX, lParam the idle count (0, 1, ...). Answer TRUE for more.
const UINT WM_KICKIDLE = 0x036A;

// Notification code of menu and accelerator commands.
const UINT CN_COMMAND = 0;

#define DECLARE_MESSAGE_MAP()                                                                                          \
protected:                                                                                                             \
    static const AFX_MSGMAP* GetThisMessageMap();                                                                      \
    const AFX_MSGMAP* GetMessageMap() const override;

// The base of everything that receives messages or commands: windows and threads.
class CCmdTarget : public CObject
{
    DECLARE_DYNAMIC(CCmdTarget)

public:
    CCmdTarget() = default;
    ~CCmdTarget() override = default;

    // Routes a command (nCode CN_COMMAND for menus and accelerators, else the
    // control's notification code) through the message map; TRUE when handled.
    virtual BOOL OnCmdMsg(UINT nID, int nCode);

    // Calls the entries for nKey (and, for commands, nCode and nID) of this
    // class's map, then of its bases' maps, until one accepts the message.
    BOOL DispatchToMap(UINT nKey, UINT nCode, UINT nID, UINT nMessage, WPARAM wParam, LPARAM lParam,
                       LRESULT* pResult);

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
};
