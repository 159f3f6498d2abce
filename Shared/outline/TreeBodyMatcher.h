#pragma once

#include "Shared/framework/CString.h"

#include <vector>

class CSearchQuery;
class CTreeNoteNode;

// One note body for the search walk to match: the note is set on the UI
// thread, the result and snippet by the matcher.
struct TreeBodyJob
{
    CTreeNoteNode* m_pNote = nullptr;
    int m_nResult = 2; // CSearchQuery::Match of the note's plain text
    CString m_strSnippet;
};

// Matches note bodies for the search walk, a batch at a time. This one reads
// each note's plain text on the calling thread; a data model may read and
// match on worker threads.
class CTreeBodyMatcher
{
public:
    CTreeBodyMatcher() = default;
    virtual ~CTreeBodyMatcher();

    // Fills every job's result and snippet. Returns when all are done; pumps
    // no messages, so the tree stays as it is meanwhile.
    virtual void MatchBodies(const CSearchQuery& query, std::vector<TreeBodyJob>& jobs);

    CTreeBodyMatcher(const CTreeBodyMatcher&) = delete;
    CTreeBodyMatcher& operator=(const CTreeBodyMatcher&) = delete;
};
