#pragma once

#include "Shared/framework/COleDateTime.h"
#include "Shared/framework/CString.h"

#include <windows.h>

// The time rules of the main window's timers and the texts of its status
// panes, apart from the window so that any clock can drive them. Dates are
// local OLE dates; durations between them count in whole seconds, truncated.
class CMainTimerRules
{
public:
    // The activity stamps an idle test reads.
    struct Activity
    {
        COleDateTime m_now;
        COleDateTime m_start;
        COleDateTime m_lastKey;
        COleDateTime m_lastMouse;
    };

    // What the automatic update check decides on.
    struct UpdateCheckFacts
    {
        bool m_bPortable = false;
        UINT m_nStarts = 0;          // program starts so far, this one included
        bool m_bCheckEnabled = false;
        double m_dFirstStart = 0.0;  // OLE date
        double m_dLastCheck = 0.0;   // OLE date; 0 never checked
        double m_dNow = 0.0;         // OLE date
    };

    // Milliseconds between autosaves; fewer than one minute (0 or a
    // negative stored value) give one minute.
    static UINT GetAutosaveInterval(int nMinutes);

    // (now - stamp) in whole seconds, truncated toward zero.
    static LONGLONG SecondsSince(const COleDateTime& now, const COleDateTime& stamp);

    // The program has run 5 minutes, no key for 80 s, no mouse for 20 s.
    static bool IsIdleForBackup(const Activity& activity);
    // Now is a valid date later than the last backup plus the interval.
    static bool IsBackupDue(const COleDateTime& now, const COleDateTime& lastBackup, UINT nIntervalMinutes);

    // The delayed start is posted once, by a fully built window that is
    // shown and not minimised, after 120 s of run time with no key for 60 s
    // and no mouse for 5 s.
    static bool MayPostDelayedStart(bool bAlreadyPosted, bool bConstructed, bool bMinimised, bool bVisible,
                                    const Activity& activity);

    static bool IsUpdateCheckDue(const UpdateCheckFacts& facts);

    // One reminder tick: true when it forces a full rescan (the second tick
    // and every 20th after it). Advances the counter.
    static bool TakeReminderTick(UINT& nTicks);

    // Pane 2: "paragraph/index", both 1-based, while the editor is the
    // active pane; empty otherwise.
    static CString FormatCaretPane(bool bEditorActive, int nParagraph, int nIndex);
    // Pane 3 with reminders: the template with "^N" replaced by the count;
    // a template without the tag is logged and shown as it is.
    static CString FormatReminderCount(const CString& strTemplate, int nCount);
};
