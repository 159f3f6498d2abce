/*
 * Works through a batch of search jobs in order, reusing one string for the note texts; an empty
 * batch does nothing.
 */
#include "Shared/outline/TreeBodyMatcher.h"

#include "Shared/core/SearchQuery.h"
#include "Shared/outline/TreeNoteNode.h"

CTreeBodyMatcher::~CTreeBodyMatcher() = default;

void CTreeBodyMatcher::MatchBodies(const CSearchQuery& query, std::vector<TreeBodyJob>& jobs)
{
    CString strText;
    for (TreeBodyJob& job : jobs)
    {
        job.m_pNote->GetPlainText(strText);
        job.m_nResult = query.Match(strText, &job.m_strSnippet);
    }
}
