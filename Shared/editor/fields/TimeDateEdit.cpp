/*
 * Edits a date or a time in place inside a fixed mask such as "dd.MM.yyyy" or "hh:mm ii", where a
 * position means the same in the mask and in the text. The parts live in m_fields, the shown text
 * in m_strText and the last known value in m_dValue. Keys, digits and deletions change either the
 * fields or the text and then call UpdateText, which brings the two together and tells the owner
 * when a valid value has changed. Numbers out of range may stand in the text during typing; they
 * are limited when the value is read and when the focus leaves.
 */
#include "Shared/editor/fields/TimeDateEdit.h"

#include "Shared/controls/PrivateMessages.h"
#include "Shared/core/FormatUtils.h"
#include "Shared/core/Logger.h"

#include <cmath>
#include <cwchar>

namespace
{
const wchar_t kMaskLetters[] = L"mhidMy"; // index = field kind
const int kFieldPauseDefaultMs = 300;

// Only the pointer is kept and each constructor reads through it, so the object must stay alive
// until the override is reset to null.
const TimeDateLocale* g_pLocaleOverride = nullptr;
DWORD g_nFieldPauseMs = kFieldPauseDefaultMs;

CString ReadLocaleText(LCTYPE type)
{
    wchar_t buffer[24] = {};
    const int n = ::GetLocaleInfoW(LOCALE_USER_DEFAULT, type, buffer, 21);
    return n > 0 ? CString(buffer) : CString();
}

// "%2d" with a leading blank turned into "0".
CString TwoDigits(int nValue)
{
    // 7 gives "07" and 12 stays "12". An unset field, -1, already fills both places and so reads
    // back as -1 in ParseText.
    CString strText;
    strText.Format(L"%2d", nValue);
    if (strText.GetLength() > 0 && strText[0] == L' ')
    {
        strText.SetAt(0, L'0');
    }
    return strText;
}

// Steps past an end land on the other end instead of carrying the remainder: with 0 to 59, 63
// gives 0, not 3, and -5 gives 59.
int Wrap(int nValue, int nMin, int nMax)
{
    if (nValue < nMin)
    {
        return nMax;
    }
    return nValue > nMax ? nMin : nValue;
}
} // namespace

IMPLEMENT_DYNAMIC(CTimeDateEdit, CFxEdit)

BEGIN_MESSAGE_MAP(CTimeDateEdit, CFxEdit)
    ON_MESSAGE(WM_KEYDOWN, OnFieldKeyDown)
    ON_MESSAGE(WM_CHAR, OnFieldChar)
    ON_MESSAGE(WM_LBUTTONDOWN, OnFieldLButtonDown)
    ON_MESSAGE(WM_LBUTTONDBLCLK, OnSwallowedMouse)
    ON_MESSAGE(WM_RBUTTONDOWN, OnSwallowedMouse)
    ON_MESSAGE(WM_RBUTTONUP, OnSwallowedMouse)
    ON_MESSAGE(WM_RBUTTONDBLCLK, OnSwallowedMouse)
    ON_MESSAGE(WM_CONTEXTMENU, OnSwallowedMouse)
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

CTimeDateEdit::CTimeDateEdit(bool bDateMode, CLanguage* pLanguage) : CFxEdit(pLanguage), m_bDateMode(bDateMode)
{
    const TimeDateLocale locale = g_pLocaleOverride != nullptr ? *g_pLocaleOverride : ReadUserLocale();
    m_b12Hour = !bDateMode && locale.b12Hour;
    m_strMask = BuildMask(bDateMode, locale);
    m_strText = m_strMask;
}

CTimeDateEdit::~CTimeDateEdit() = default;

TimeDateLocale CTimeDateEdit::ReadUserLocale()
{
    TimeDateLocale locale;
    locale.strDateOrder = ReadLocaleText(LOCALE_IDATE);
    locale.strDateSeparator = ReadLocaleText(LOCALE_SDATE);
    locale.strTimeSeparator = ReadLocaleText(LOCALE_STIME);
    locale.b12Hour = Is12HourClock();
    return locale;
}

// The letters written here are what KindAt and GetFieldRange search for. Order "1" with separator
// "." gives "dd.MM.yyyy"; a 12-hour clock with ":" gives "hh:mm ii". Without a date order the
// month comes first, with slashes.
CString CTimeDateEdit::BuildMask(bool bDateMode, const TimeDateLocale& locale)
{
    CString strMask;
    if (!bDateMode)
    {
        strMask = L"hh:mm";
        if (!locale.strTimeSeparator.IsEmpty())
        {
            strMask.Replace(L":", locale.strTimeSeparator);
        }
        if (locale.b12Hour)
        {
            strMask += L" ii";
        }
        return strMask;
    }
    if (locale.strDateOrder.IsEmpty())
    {
        return L"MM/dd/yyyy";
    }
    if (locale.strDateOrder == L"0")
    {
        strMask = L"MM-dd-yyyy";
    }
    else if (locale.strDateOrder == L"1")
    {
        strMask = L"dd-MM-yyyy";
    }
    else
    {
        strMask = L"yyyy-MM-dd";
    }
    strMask.Replace(L"-", locale.strDateSeparator);
    return strMask;
}

void CTimeDateEdit::SetLocaleOverride(const TimeDateLocale* pLocale)
{
    g_pLocaleOverride = pLocale;
}

void CTimeDateEdit::SetFieldPauseMs(DWORD nMs)
{
    g_nFieldPauseMs = nMs;
}

// ---- value ----

void CTimeDateEdit::SetValue(const COleDateTime& value)
{
    // Keeps UpdateText from announcing a value that the program itself sets.
    m_bUpdating = true;
    // An invalid value leaves the fields in their default state and m_dValue as it was.
    m_fields = Fields();
    if (value.GetStatus() == COleDateTime::valid)
    {
        const double dValue = static_cast<DATE>(value);
        if (m_bDateMode)
        {
            m_fields.nYear = value.GetYear();
            m_fields.nMonth = value.GetMonth();
            m_fields.nDay = value.GetDay();
            // A date keeps the whole days and a time the fraction of a day: 45000.75 gives 45000
            // here and 0.75, which is 18:00, in time mode.
            m_dValue = std::floor(dValue);
        }
        else
        {
            m_fields.nHour = value.GetHour();
            m_fields.nMinute = value.GetMinute();
            if (m_b12Hour)
            {
                // ConvertTo12Hour changes the hour in place and returns the pm flag: 18 becomes 6
                // with true.
                m_fields.bPm = ConvertTo12Hour(m_fields.nHour);
            }
            m_dValue = dValue - std::floor(dValue);
        }
    }
    UpdateText(false);
    m_bUpdating = false;
    SetModified(1);
}

COleDateTime CTimeDateEdit::GetValue() const
{
    // A copy is limited, so a half-typed field keeps its digits on screen while the caller gets a
    // value in range.
    Fields fields = m_fields;
    ClampFields(fields);
    return CombineFields(fields);
}

void CTimeDateEdit::SetToNow(bool bDate)
{
    if (bDate == m_bDateMode)
    {
        SetValue(COleDateTime::GetCurrentTime());
    }
}

// A field without a value (-1) keeps it: the value then stays invalid.
void CTimeDateEdit::ClampFields(Fields& f) const
{
    if (m_bDateMode)
    {
        if (f.nYear != -1)
        {
            f.nYear = f.nYear < 1970 ? 1970 : (f.nYear > 2031 ? 2031 : f.nYear);
        }
        if (f.nMonth != -1)
        {
            f.nMonth = f.nMonth < 1 ? 1 : (f.nMonth > 12 ? 12 : f.nMonth);
        }
        // Year and month are limited first because the day's limit depends on them: 31 in February
        // 2023 becomes 28. While either is unset the day has no upper limit.
        if (f.nDay >= 1 && f.nYear != -1 && f.nMonth != -1)
        {
            const int nDays = GetDaysInMonth(f.nYear, f.nMonth);
            f.nDay = f.nDay > nDays ? nDays : f.nDay;
        }
        else if (f.nDay < 1 && f.nDay != -1)
        {
            f.nDay = 1;
        }
        return;
    }
    // A 12-hour field runs from 1 to 12, so 0 becomes 1 and 13 becomes 12; an unset hour falls
    // through and stays -1.
    if (m_b12Hour && f.nHour >= 0)
    {
        f.nHour = f.nHour < 1 ? 1 : (f.nHour > 12 ? 12 : f.nHour);
    }
    else if (f.nHour > 23)
    {
        f.nHour = 23;
    }
    if (f.nMinute > 59)
    {
        f.nMinute = 59;
    }
}

COleDateTime CTimeDateEdit::CombineFields(const Fields& f) const
{
    COleDateTime value;
    if (m_bDateMode)
    {
        if (f.nYear < 0 || f.nMonth < 1 || f.nDay < 1 || value.SetDate(f.nYear, f.nMonth, f.nDay) != 0)
        {
            value.SetStatus(COleDateTime::invalid);
        }
        return value;
    }
    if (f.nHour < 0 || f.nMinute < 0)
    {
        value.SetStatus(COleDateTime::invalid);
        return value;
    }
    const int nHour = m_b12Hour ? ConvertTo24Hour(f.nHour, f.bPm) : f.nHour;
    if (value.SetTime(nHour, f.nMinute, 0) != 0)
    {
        value.SetStatus(COleDateTime::invalid);
    }
    return value;
}

void CTimeDateEdit::NotifyChanged(double dChange)
{
    // The change is in days, so one hour is 1/24. The message carries a pointer to this member,
    // which the next change overwrites, so a receiver that needs the number later must copy it.
    m_dLastChange = dChange;
    SetModified(1);
    CWnd* pTarget = GetOwner();
    if (pTarget == nullptr)
    {
        pTarget = GetParent();
    }
    if (pTarget != nullptr)
    {
        pTarget->SendMessage(UWM_DATETIME_CHANGED, reinterpret_cast<WPARAM>(m_hWnd),
                             reinterpret_cast<LPARAM>(&m_dLastChange));
    }
}

// ---- text ----

CString CTimeDateEdit::FormatText() const
{
    CString strText = m_strMask;
    CString strPart;
    if (m_bDateMode)
    {
        strPart.Format(L"%2d", m_fields.nMonth);
        strText.Replace(L"MM", strPart);
        strPart.Format(L"%2d", m_fields.nDay);
        strText.Replace(L"dd", strPart);
        strPart.Format(L"%4d", m_fields.nYear);
        strText.Replace(L"yyyy", strPart);
        // Turns the padding of %2d and %4d into zeros, so month 3 appears as "03" and keeps the
        // width of its mask letters.
        strText.Replace(L' ', L'0');
        return strText;
    }
    if (m_b12Hour)
    {
        strText.Replace(L"ii", m_fields.bPm ? L"pm" : L"am");
    }
    strText.Replace(L"mm", TwoDigits(m_fields.nMinute));
    strText.Replace(L"hh", TwoDigits(m_fields.nHour));
    return strText;
}

void CTimeDateEdit::ParseText()
{
    for (int nKind = KindMinute; nKind <= KindYear; ++nKind)
    {
        int nFirst = 0;
        int nEnd = 0;
        if (!GetFieldRange(nKind, &nFirst, &nEnd) || nEnd > m_strText.GetLength())
        {
            continue;
        }
        const CString strPart = m_strText.Mid(nFirst, nEnd - nFirst);
        if (nKind == KindAmPm)
        {
            m_fields.bPm = strPart == L"pm";
        }
        else
        {
            SetFieldValue(nKind, static_cast<int>(std::wcstol(static_cast<LPCWSTR>(strPart), nullptr, 10)));
        }
    }
}

// With true the edited text is read into the fields and then written out afresh; with false the
// fields are written out and then read back, so they hold what is shown.
void CTimeDateEdit::UpdateText(bool bParseFirst)
{
    if (bParseFirst)
    {
        ParseText();
    }
    m_strText = FormatText();
    if (m_hWnd != nullptr)
    {
        // Taken before SetText, which may move the caret, then limited to the new length and set
        // again. Callers therefore place the caret before they call UpdateText.
        const EditPosition anchor = GetAnchor();
        const EditPosition caret = GetCaret();
        SetText(m_strText, false);
        const int nLength = m_strText.GetLength();
        SetCaretPosition(EditPosition(0, anchor.position > nLength ? nLength : anchor.position),
                         EditPosition(0, caret.position > nLength ? nLength : caret.position));
    }
    if (!bParseFirst)
    {
        ParseText();
    }
    if (m_bUpdating)
    {
        return;
    }
    // Compares the limited value, not the raw fields: with the minute typed as 75 the text shows
    // 75 while the value has 59. An incomplete or invalid value is not announced and leaves
    // m_dValue alone.
    const COleDateTime value = GetValue();
    if (value.GetStatus() == COleDateTime::valid)
    {
        const double dValue = static_cast<DATE>(value);
        if (dValue != m_dValue)
        {
            const double dChange = dValue - m_dValue;
            m_dValue = dValue;
            NotifyChanged(dChange);
        }
    }
}

// ---- fields and positions ----

int CTimeDateEdit::KindAt(int nPos) const
{
    // Looks at the mask, not the text, so the digits shown do not matter. Positions outside it
    // count as literal, so callers may pass -1 or the end.
    if (nPos < 0 || nPos >= m_strMask.GetLength())
    {
        return KindLiteral;
    }
    const wchar_t* pFound = std::wcschr(kMaskLetters, m_strMask[nPos]);
    return pFound != nullptr && *pFound != 0 ? static_cast<int>(pFound - kMaskLetters) : KindLiteral;
}

bool CTimeDateEdit::GetFieldRange(int nKind, int* pFirst, int* pEnd) const
{
    if (nKind < KindMinute || nKind > KindYear)
    {
        return false;
    }
    // The range is half open: in "dd.MM.yyyy" the month is 3 to 5 and the year 6 to 10. It relies
    // on each letter forming one unbroken run in the mask.
    const int nFirst = m_strMask.Find(kMaskLetters[nKind]);
    if (nFirst < 0)
    {
        return false;
    }
    *pFirst = nFirst;
    *pEnd = m_strMask.ReverseFind(kMaskLetters[nKind]) + 1;
    return true;
}

int CTimeDateEdit::FieldBefore(int nPos) const
{
    // Starts one to the left of nPos and may return the field nPos is in: in "hh:mm" at 4 this
    // gives the minute, where FieldLeftOf gives the hour.
    for (int p = nPos - 1; p >= 0; --p)
    {
        const int nKind = KindAt(p);
        if (nKind != KindLiteral)
        {
            return nKind;
        }
    }
    return KindLiteral;
}

int CTimeDateEdit::FieldRightOf(int nPos) const
{
    const int nCurrent = KindAt(nPos);
    for (int p = nPos; p < m_strMask.GetLength(); ++p)
    {
        const int nKind = KindAt(p);
        if (nKind != KindLiteral && nKind != nCurrent)
        {
            return nKind;
        }
    }
    return KindLiteral;
}

int CTimeDateEdit::FieldLeftOf(int nPos) const
{
    const int nCurrent = KindAt(nPos);
    for (int p = nPos - 1; p >= 0; --p)
    {
        const int nKind = KindAt(p);
        if (nKind != KindLiteral && nKind != nCurrent)
        {
            return nKind;
        }
    }
    return KindLiteral;
}

int CTimeDateEdit::FieldAtCaret() const
{
    int nStart = 0;
    int nEnd = 0;
    GetSelectionIndexes(&nStart, &nEnd);
    // At the end of the text or on a separator the field just passed is meant, so Up still works
    // after the last digit has been typed.
    const int nKind = KindAt(nStart);
    return nKind != KindLiteral ? nKind : FieldBefore(nStart);
}

int CTimeDateEdit::GetFieldValue(int nKind) const
{
    switch (nKind)
    {
    case KindMinute:
        return m_fields.nMinute;
    case KindHour:
        return m_fields.nHour;
    case KindAmPm:
        return m_fields.bPm ? 1 : 0;
    case KindDay:
        return m_fields.nDay;
    case KindMonth:
        return m_fields.nMonth;
    case KindYear:
        return m_fields.nYear;
    default:
        return -1;
    }
}

void CTimeDateEdit::SetFieldValue(int nKind, int nValue)
{
    switch (nKind)
    {
    case KindMinute:
        m_fields.nMinute = nValue;
        break;
    case KindHour:
        m_fields.nHour = nValue;
        break;
    case KindAmPm:
        m_fields.bPm = nValue != 0;
        break;
    case KindDay:
        m_fields.nDay = nValue;
        break;
    case KindMonth:
        m_fields.nMonth = nValue;
        break;
    case KindYear:
        m_fields.nYear = nValue;
        break;
    default:
        break;
    }
}

void CTimeDateEdit::GetSelectionIndexes(int* pStart, int* pEnd) const
{
    const int nAnchor = GetAnchor().position;
    const int nCaret = GetCaret().position;
    *pStart = nAnchor < nCaret ? nAnchor : nCaret;
    *pEnd = nAnchor < nCaret ? nCaret : nAnchor;
}

void CTimeDateEdit::SetSelectionIndexes(int nAnchor, int nCaret)
{
    SetCaretPosition(EditPosition(0, nAnchor), EditPosition(0, nCaret));
}

void CTimeDateEdit::SelectField(int nKind)
{
    int nFirst = 0;
    int nEnd = 0;
    if (GetFieldRange(nKind, &nFirst, &nEnd))
    {
        SetSelectionIndexes(nFirst, nEnd);
    }
}

void CTimeDateEdit::NextField()
{
    int nStart = 0;
    int nEnd = 0;
    GetSelectionIndexes(&nStart, &nEnd);
    const int nKind = FieldRightOf(nStart);
    if (nKind != KindLiteral)
    {
        SelectField(nKind);
    }
}

// ---- stepping ----

void CTimeDateEdit::StepField(int nKind, int nDelta)
{
    // The two special deltas must be recognised before nDelta is scaled below.
    const bool bMin = nDelta == kStepToMinimum;
    const bool bMax = nDelta == kStepToMaximum;
    int nValue = GetFieldValue(nKind);
    int nMin = 0;
    int nMax = 0;
    switch (nKind)
    {
    case KindMinute:
        nMax = 59;
        if (!bMin && !bMax)
        {
            // Minutes move in fives. From 59 the step is 4: down gives 55, back on the grid after
            // 0 wrapped to 59, and up still wraps to 0.
            nDelta *= nValue == 59 ? 4 : 5;
        }
        break;
    case KindHour:
        if (m_b12Hour)
        {
            if (bMin)
            {
                m_fields.nHour = 1;
            }
            else if (bMax)
            {
                // 5 am goes to 12 pm and 5 pm to 12 am, the end of that half day; at 12 the flag
                // stays, so a repeated End changes nothing.
                m_fields.bPm = m_fields.nHour == 12 ? m_fields.bPm : !m_fields.bPm;
                m_fields.nHour = 12;
            }
            else
            {
                // Stepping in 24-hour form carries am and pm along: 11 am plus 1 is 12, shown as
                // 12 pm, and 11 pm plus 1 wraps to 0, shown as 12 am. An unset hour counts as 0.
                int nHour24 = (m_fields.nHour < 0 ? 0 : ConvertTo24Hour(m_fields.nHour, m_fields.bPm)) + nDelta;
                nHour24 = nHour24 < 0 ? 23 : (nHour24 >= 24 ? 0 : nHour24);
                // Must come first, since it reduces nHour24 to the 12-hour form that the next line
                // stores.
                m_fields.bPm = ConvertTo12Hour(nHour24);
                m_fields.nHour = nHour24;
            }
            UpdateText(false);
            SetModified(1);
            return;
        }
        nMax = 23;
        break;
    case KindAmPm:
        m_fields.bPm = bMin ? false : (bMax ? true : !m_fields.bPm);
        UpdateText(false);
        SetModified(1);
        return;
    case KindDay:
    {
        // The month's length comes from a limited copy, with 1970 and January for unset parts. The
        // step stays inside the month: 28 February 2023 plus 1 gives day 1 with the month
        // unchanged.
        Fields clamped = m_fields;
        ClampFields(clamped);
        nMin = 1;
        nMax = GetDaysInMonth(clamped.nYear < 0 ? 1970 : clamped.nYear, clamped.nMonth < 1 ? 1 : clamped.nMonth);
        break;
    }
    case KindMonth:
        nMin = 1;
        nMax = 12;
        break;
    case KindYear:
        // Wider than the limit in ClampFields: stepping up from 2031 shows 2032 until the focus
        // leaves and the field returns to 2031.
        nMax = 9999;
        break;
    default:
        return;
    }
    nValue = bMin ? nMin : (bMax ? nMax : Wrap(nValue + nDelta, nMin, nMax));
    SetFieldValue(nKind, nValue);
    UpdateText(false);
    SetModified(1);
}

// ---- keys ----

bool CTimeDateEdit::HandleFieldKey(UINT nKey, bool bShift)
{
    // True means the key is used up. False, as from Left at the start or Tab past the last field,
    // lets OnFieldKeyDown pass the key on.
    switch (nKey)
    {
    case VK_UP:
    case 0x2B:
    case VK_DOWN:
    case 0x2D:
    case VK_HOME:
    case VK_END:
    {
        const int nKind = FieldAtCaret();
        if (nKind == KindLiteral)
        {
            return false;
        }
        const int nDelta = nKey == VK_HOME  ? kStepToMinimum
                           : nKey == VK_END ? kStepToMaximum
                           : (nKey == VK_UP || nKey == 0x2B) ? 1
                                                             : -1;
        StepField(nKind, nDelta);
        return true;
    }
    case VK_LEFT:
        return MoveLeft();
    case VK_RIGHT:
        return MoveRight();
    case VK_TAB:
        return MoveTab(bShift);
    case VK_RETURN:
    {
        CWnd* pTarget = GetOwner();
        if (pTarget == nullptr)
        {
            pTarget = GetParent();
        }
        if (pTarget != nullptr)
        {
            pTarget->SendMessage(UWM_EDIT_ENTER, reinterpret_cast<WPARAM>(m_hWnd), 0);
        }
        return true;
    }
    case VK_BACK:
    case VK_DELETE:
        DeleteDigit(nKey == VK_BACK);
        return true;
    default:
        return false;
    }
}

bool CTimeDateEdit::MoveLeft()
{
    int nStart = 0;
    int nEnd = 0;
    GetSelectionIndexes(&nStart, &nEnd);
    if (nStart == 0)
    {
        return false;
    }
    MoveOneTo(nStart - 1);
    return true;
}

bool CTimeDateEdit::MoveRight()
{
    int nStart = 0;
    int nEnd = 0;
    GetSelectionIndexes(&nStart, &nEnd);
    if (nEnd >= m_strMask.GetLength())
    {
        return false;
    }
    MoveOneTo(nEnd + 1);
    return true;
}

// Another field at nPos is selected; else the caret goes there.
void CTimeDateEdit::MoveOneTo(int nPos)
{
    // In "hh:mm" with the hour selected, Right asks for 3 and selects the minute, jumping over the
    // separator; Left from the selected minute asks for 2 and just puts the caret there.
    const int nKind = KindAt(nPos);
    if (nKind != KindLiteral && nKind != KindAt(GetCaret().position))
    {
        SelectField(nKind);
    }
    else
    {
        SetSelectionIndexes(nPos, nPos);
    }
}

bool CTimeDateEdit::MoveTab(bool bBackwards)
{
    int nStart = 0;
    int nEnd = 0;
    GetSelectionIndexes(&nStart, &nEnd);
    const int nKind = bBackwards ? FieldLeftOf(nStart) : FieldRightOf(nStart);
    if (nKind == KindLiteral)
    {
        // The caret returns to the start so that OnSetFocus selects the first field on the next
        // visit.
        SetSelectionIndexes(0, 0);
        return false;
    }
    SelectField(nKind);
    return true;
}

void CTimeDateEdit::DeleteDigit(bool bBackspace)
{
    int nStart = 0;
    int nEnd = 0;
    GetSelectionIndexes(&nStart, &nEnd);
    int nFirst = 0;
    int nFieldEnd = 0;
    if (nStart != nEnd)
    {
        // A selected number is reset to zeros as a whole; on am/pm or a separator the selection
        // merely collapses to one side.
        const int nKind = KindAt(nStart);
        if (IsNumericKind(nKind) && GetFieldRange(nKind, &nFirst, &nFieldEnd))
        {
            for (int p = nFirst; p < nFieldEnd; ++p)
            {
                m_strText.SetAt(p, L'0');
            }
            SetSelectionIndexes(nFieldEnd, nFieldEnd);
            UpdateText(true);
        }
        else
        {
            SetSelectionIndexes(bBackspace ? nEnd : nStart, bBackspace ? nEnd : nStart);
        }
        return;
    }
    const int nPos = bBackspace ? nStart - 1 : nStart;
    const int nKind = KindAt(nPos);
    if (nPos < 0 || nKind == KindAmPm || nPos >= m_strMask.GetLength())
    {
        return;
    }
    if (nKind == KindLiteral)
    {
        const int nTo = bBackspace ? nPos : nPos + 1;
        SetSelectionIndexes(nTo, nTo);
        return;
    }
    GetFieldRange(nKind, &nFirst, &nFieldEnd);
    CString strField = m_strText.Mid(nFirst, nFieldEnd - nFirst);
    strField.Delete(nPos - nFirst, 1);
    // A zero enters at the front to keep the field's width: Backspace behind the 8 of 1985 gives
    // 0195.
    strField = L"0" + strField;
    for (int p = nFirst; p < nFieldEnd; ++p)
    {
        m_strText.SetAt(p, strField[p - nFirst]);
    }
    // The digits before the removed one moved right by one.
    const int nCaret = bBackspace ? nStart : nStart + 1;
    SetSelectionIndexes(nCaret, nCaret);
    UpdateText(true);
}

// ---- typing ----

void CTimeDateEdit::HandleFieldChar(wchar_t ch)
{
    if (ch >= L'0' && ch <= L'9')
    {
        TypeDigit(ch);
        return;
    }
    if (!m_bDateMode && m_b12Hour && (ch == L'a' || ch == L'A' || ch == L'p' || ch == L'P'))
    {
        m_fields.bPm = ch == L'p' || ch == L'P';
        UpdateText(false);
        return;
    }
    if (ch == L',' || ch == L'.' || ch == L'/' || ch == L':')
    {
        NextField();
    }
}

// Digits fill a field from the right. In "hh:mm" with the hour selected, 1 gives "01" with the
// caret on the separator, 2 shifts it to "12", and a following 4 finds no leading zero, so it
// moves on and makes the minute "04".
void CTimeDateEdit::TypeDigit(wchar_t ch)
{
    int nStart = 0;
    int nEnd = 0;
    GetSelectionIndexes(&nStart, &nEnd);
    if (nStart != nEnd)
    {
        const int nKind = KindAt(nStart);
        if (IsNumericKind(nKind))
        {
            FillSelectedField(ch, nKind);
            return;
        }
        SetSelectionIndexes(nStart, nStart);
    }
    const int nPos = nStart;
    const int nKind = KindAt(nPos);
    if (IsNumericKind(nKind))
    {
        m_strText.SetAt(nPos, ch);
        MoveRight();
        UpdateText(true);
        return;
    }
    // A literal, the end or the am/pm marker: the field before may take it.
    const int nBefore = FieldBefore(nKind == KindAmPm ? m_strMask.Find(L'i') : nPos);
    int nFirst = 0;
    int nFieldEnd = 0;
    // A leading zero means there is room for one more digit: a year goes 0002, 0020, 0202, 2024.
    if (IsNumericKind(nBefore) && GetFieldRange(nBefore, &nFirst, &nFieldEnd) && m_strText[nFirst] == L'0')
    {
        for (int p = nFirst; p + 1 < nFieldEnd; ++p)
        {
            m_strText.SetAt(p, m_strText[p + 1]);
        }
        m_strText.SetAt(nFieldEnd - 1, ch);
        UpdateText(true);
        return;
    }
    if (nPos >= m_strMask.GetLength() - 1)
    {
        return;
    }
    const int nNext = FieldRightOf(nPos);
    if (!IsNumericKind(nNext))
    {
        return;
    }
    SelectField(nNext);
    if (g_nFieldPauseMs > 0)
    {
        ::Sleep(g_nFieldPauseMs);
    }
    FillSelectedField(ch, nNext);
}

void CTimeDateEdit::FillSelectedField(wchar_t ch, int nKind)
{
    int nFirst = 0;
    int nEnd = 0;
    if (!GetFieldRange(nKind, &nFirst, &nEnd))
    {
        return;
    }
    // The old digits are discarded: 7 in a year gives 0007. The caret then lands behind the field,
    // where TypeDigit offers the next digit to this same field.
    for (int p = nFirst; p + 1 < nEnd; ++p)
    {
        m_strText.SetAt(p, L'0');
    }
    m_strText.SetAt(nEnd - 1, ch);
    SetSelectionIndexes(nEnd, nEnd);
    UpdateText(true);
}

// ---- messages ----

int CTimeDateEdit::OnKeyDown(UINT nVirtKey, LPARAM lKeyData)
{
    // This route leaves Enter and Escape to the base class, while HandleFieldKey answers Enter
    // with UWM_EDIT_ENTER when it is reached through OnFieldKeyDown.
    if (nVirtKey == VK_RETURN || nVirtKey == VK_ESCAPE)
    {
        return CFxEdit::OnKeyDown(nVirtKey, lKeyData);
    }
    if (::GetKeyState(VK_CONTROL) < 0 || ::GetKeyState(VK_MENU) < 0)
    {
        return 0;
    }
    return HandleFieldKey(nVirtKey, ::GetKeyState(VK_SHIFT) < 0) ? 1 : 0;
}

int CTimeDateEdit::OnChar(UINT nChar)
{
    HandleFieldChar(static_cast<wchar_t>(nChar));
    return 1;
}

LRESULT CTimeDateEdit::OnFieldKeyDown(WPARAM wParam, LPARAM lParam)
{
    try
    {
        if (HandleFieldKey(static_cast<UINT>(wParam), ::GetKeyState(VK_SHIFT) < 0))
        {
            return 0;
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CTimeDateEdit::OnKeyDown");
        return 0;
    }
    return CFxEdit::DefWindowProc(WM_KEYDOWN, wParam, lParam);
}

LRESULT CTimeDateEdit::OnFieldChar(WPARAM wParam, LPARAM)
{
    try
    {
        HandleFieldChar(static_cast<wchar_t>(wParam));
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CTimeDateEdit::OnChar");
    }
    // Handled in every case, so no character reaches the base class and upsets the mask's length.
    return 0;
}

LRESULT CTimeDateEdit::OnFieldLButtonDown(WPARAM, LPARAM lParam)
{
    try
    {
        // Focus comes first because OnSetFocus makes its own selection, which the click must be
        // able to replace.
        if (::GetFocus() != m_hWnd)
        {
            SetFocus();
        }
        const POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        const int nPos = HitTest(point, false).position;
        int nStart = 0;
        int nEnd = 0;
        GetSelectionIndexes(&nStart, &nEnd);
        const int nKind = KindAt(nPos);
        int nFirst = 0;
        int nFieldEnd = 0;
        const bool bField = nKind != KindLiteral && GetFieldRange(nKind, &nFirst, &nFieldEnd);
        // A first click selects the field; a click on the field already selected, or off any
        // field, puts the caret at that position.
        if (!bField || (nStart == nFirst && nEnd == nFieldEnd))
        {
            SetSelectionIndexes(nPos, nPos);
        }
        else
        {
            SelectField(nKind);
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CTimeDateEdit::OnLButtonDown");
    }
    return 0;
}

LRESULT CTimeDateEdit::OnSwallowedMouse(WPARAM, LPARAM)
{
    // Not passed on to the base class, so double clicks, right clicks and the context menu have no
    // effect here.
    return 0;
}

void CTimeDateEdit::OnSetFocus(CWnd* pOldWnd)
{
    CFxEdit::OnSetFocus(pOldWnd);
    // Tries the field at the caret, then the one to the right, then the one to the left, so at the
    // end of "hh:mm" the minute is selected.
    const int nCaret = GetCaret().position;
    int nKind = KindAt(nCaret);
    if (nKind == KindLiteral)
    {
        nKind = FieldRightOf(nCaret);
    }
    if (nKind == KindLiteral)
    {
        nKind = FieldLeftOf(nCaret);
    }
    SelectField(nKind);
}

void CTimeDateEdit::OnKillFocus(CWnd* pNewWnd)
{
    try
    {
        // Only here are the limits written into the fields themselves: a minute typed as 75 turns
        // into 59 on screen.
        ClampFields(m_fields);
        UpdateText(false);
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CTimeDateEdit::OnKillFocus");
    }
    CFxEdit::OnKillFocus(pNewWnd);
}
