#pragma once

#include "Shared/framework/CString.h"

#include <functional>

// How a confirmed number is dialled.
enum PhoneDialProvider
{
    PhoneDialCallToLink = 0, // a "callto:" link opened through the shell
    PhoneDialTapi = 1        // the Windows telephony service
};

// The number offered for confirmation: the outside-line prefix put in
// front (unless the number already begins with it), extension words,
// "call:" and separators made blanks, brackets made hyphens, trimmed.
CString PreparePhoneNumber(const CString& strNumber, const CString& strPrefix);
// Only the dialling characters of a text: digits, blank and + # * - P W.
CString KeepDialCharacters(const CString& strText);
// The one "callto:" link for a confirmed number; empty when nothing dialable
// remains.
CString MakeCallToLink(const CString& strNumber);

// The outside-line prefix of the current telephony location; empty when
// none is set.
CString GetTapiOutsideLinePrefix();
// Asks the telephony service to place the call; false (logged) when the
// service, its function or the request fails.
bool TapiMakeCall(const CString& strNumber, const CString& strCalledParty);

// Shows the number and lets the user edit it and choose the provider;
// false when cancelled.
using PhoneDialConfirmation = std::function<bool(CString& strNumber, int& nProvider)>;
// Prepares, confirms and dials. False only when the telephony request
// failed; a cancelled confirmation counts as done.
bool DialPhoneNumber(const CString& strNumber, const CString& strCalledParty, const PhoneDialConfirmation& confirm);
