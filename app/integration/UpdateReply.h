#pragma once

#include "Shared/framework/CString.h"

// Bounds of the texts taken from an update reply.
const int kMaxVersionChars = 64;
const int kMaxUrlChars = 2048;

// The text after the first occurrence of the tag up to the next ']' (to
// the end when there is none); empty when the tag does not occur.
CString ExtractBracketField(const CString& strReply, LPCWSTR pszTag);

// At most nMaxChars characters, control characters turned into blanks.
CString BoundText(const CString& strText, int nMaxChars);

// "https://" followed by a host; the only addresses a reply may open.
bool IsHttpsAddress(const CString& strAddress);

// The address when it is https and within bounds; otherwise empty, and the
// dropped address is logged with pszWhat.
CString KeepHttpsAddress(const CString& strAddress, LPCWSTR pszWhat);

// A failed reply made fit for a message: the text between "<body>" and
// "</body>", '%' turned into '_', at most 200 characters.
CString CleanReplyForDisplay(const CString& strReply);

// What an update reply announces; every field bounded, addresses https or empty.
struct CUpdateReply
{
    bool m_bSuccess = false;
    bool m_bUpdateAvailable = false;
    CString m_strVersionFull;
    CString m_strUpdateType;
    int m_nBuild = 0;
    CString m_strDownloadUrl;
    CString m_strWhatsNewUrl;
    CString m_strNotificationType;

    static CUpdateReply Parse(const CString& strReply);
};

// The five texts handed to the main window when an update is shown.
struct CUpdateHandOver
{
    CString m_strAvailable;
    CString m_strRunning;
    CString m_strUpdateType;
    CString m_strDownloadUrl;
    CString m_strWhatsNewUrl;

    // The fields joined by "::".
    CString Join() const;
    // False unless the text splits into exactly five fields.
    static bool Split(const CString& strText, CUpdateHandOver& handOver);
};
