#pragma once

#include "Shared/core/RecordId.h"
#include "Shared/framework/CString.h"

class CDataCenter;
class CWnd;

// The outcome of one relationship's run, as the progress dialog shows it.
struct SyncRunResult
{
    enum Outcome
    {
        kDone = 0,
        kSkipped = 1,
        kFailed = 2
    };

    Outcome m_nOutcome = kSkipped;
    CString m_strReason; // language text; empty when done
    int m_nChanges = 0;  // actions taken (also on failure: those that landed)
};

// Runs the relationship with the own id in the open data center: opens its
// shared file as a second data center (same lock as any data file), merges
// and closes it. Relationships of other types than a shared file, unknown
// ids and files held by another program are skipped; nothing is half
// merged. Never throws. pParent owns the password question, if any.
SyncRunResult RunSyncRelationship(CDataCenter& local, const CRecordId& relationshipId, CWnd* pParent);
