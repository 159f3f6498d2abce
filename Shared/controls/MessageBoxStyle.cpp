/*
 * Turns the bits of an MB_* type word into the parts of a message box. The type is first reduced
 * to a set of button ids, which a fixed display order then lists; icon, sound and caption key come
 * from bit tests and small tables. Everything here works on its arguments and constants alone, so
 * calls need no order.
 */
#include "Shared/controls/MessageBoxStyle.h"

namespace
{
const int kDisplayOrder[] = {IDOK, IDYES, IDNO, IDRETRY, IDABORT, IDIGNORE, IDCANCEL};

// The set of buttons as bits (1 << id).
unsigned ButtonSet(UINT t)
{
    // The masks overlap, so the fuller patterns are tested first: MB_RETRYCANCEL (5) also has bit
    // 4 and would come out as Yes and No if that test ran earlier.
    if ((t & 0xE) == 0xE)
    {
        return (1u << IDRETRY) | (1u << IDIGNORE);
    }
    if ((t & 5) == 5)
    {
        return (1u << IDRETRY) | (1u << IDCANCEL);
    }
    if ((t & 4) != 0)
    {
        return (1u << IDYES) | (1u << IDNO);
    }
    if ((t & 3) == 3)
    {
        return (1u << IDYES) | (1u << IDNO) | (1u << IDCANCEL);
    }
    if ((t & 2) != 0)
    {
        return (1u << IDRETRY) | (1u << IDABORT) | (1u << IDIGNORE);
    }
    if ((t & 1) != 0)
    {
        return (1u << IDOK) | (1u << IDCANCEL);
    }
    return 1u << IDOK;
}
} // namespace

int GetMessageBoxButtons(UINT nType, int* pIds)
{
    // For MB_YESNOCANCEL (3) the set is 0xC4, bits 6, 7 and 2, and pIds receives IDYES, IDNO,
    // IDCANCEL. The caller's array needs room for three ids.
    const unsigned set = ButtonSet(nType);
    int nCount = 0;
    for (int nId : kDisplayOrder)
    {
        if ((set & (1u << nId)) != 0)
        {
            pIds[nCount++] = nId;
        }
    }
    return nCount;
}

int GetMessageBoxIconKind(UINT nType)
{
    if ((nType & MB_ICONINFORMATION) != 0)
    {
        return kMessageIconInformation;
    }
    // MB_ICONWARNING (0x30) contains the question bit 0x20, so it is compared as a whole and
    // before the question test.
    if ((nType & MB_ICONWARNING) == MB_ICONWARNING)
    {
        return kMessageIconWarning;
    }
    if ((nType & MB_ICONQUESTION) != 0)
    {
        return kMessageIconQuestion;
    }
    return kMessageIconError;
}

LPCWSTR GetMessageBoxSound(int nIconKind)
{
    static const LPCWSTR kSounds[] = {L"WarnMsg", L"ErrMsg", L"InfoMsg", L"QuestionMsg"}; // by icon kind
    return nIconKind >= 0 && nIconKind < 4 ? kSounds[nIconKind] : L"ErrMsg";
}

LPCWSTR GetMessageBoxButtonKey(int nId)
{
    static const LPCWSTR kKeys[] = {nullptr,         L"OK_BUTTON",     L"CANCEL_BUTTON", L"ABORT_BUTTON",
                                    L"RETRY_BUTTON", L"IGNORE_BUTTON", L"YES",           L"NO"}; // by id
    return nId >= IDOK && nId <= IDNO ? kKeys[nId] : nullptr;
}

UINT GetSystemMessageBoxType(UINT nType)
{
    const UINT nLow = nType & 0xF;
    // 0xE ^ 0xA is 4 and 0xF ^ 0xA is 5; the OR makes both 5. A type of 0x3E thus becomes 0x35,
    // its icon bits unchanged.
    return nLow == 0xE || nLow == 0xF ? (nType ^ 0xA) | MB_RETRYCANCEL : nType;
}
