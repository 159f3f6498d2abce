#include "SyncRelationshipRun.h"

SyncRunResult RunSyncRelationship(CDataCenter&, const CRecordId&, CWnd*)
{
    return SyncRunResult();
}
