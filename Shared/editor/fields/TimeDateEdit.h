#pragma once

#include "Shared/editor/win32/FxEdit.h"
#include "Shared/framework/COleDateTime.h"
#include "Shared/framework/CString.h"

// What the masks are built from; read from the user's locale unless a test
// installs its own (CTimeDateEdit::SetLocaleOverride).
struct TimeDateLocale
{
    CString strDateOrder;   // LOCALE_IDATE; empty when it could not be read
    CString strDateSeparator;
    CString strTimeSeparator;
    bool b12Hour = false;
};

// A masked single-line field for a time of day or a calendar date. The text
// always follows the mask ("hh:mm ii", "dd.MM.yyyy", ...) with the letters
// replaced by field values; the user moves between the fields, types digits
// and steps values. Each rebuilt text whose value differs from the last one
// sends UWM_DATETIME_CHANGED to the owner (else the parent): wParam = the
// field, lParam = pointer to a double, the change in days. Created by the
// owner with CFxEdit::Create in single-line mode 3.
//
// Text positions are 0-based indexes into the mask. Field kinds: 0 minute,
// 1 hour, 2 am/pm, 3 day, 4 month, 5 year, 6 literal.
class CTimeDateEdit : public CFxEdit
{
    DECLARE_DYNAMIC(CTimeDateEdit)
    DECLARE_MESSAGE_MAP()

public:
    enum FieldKind
    {
        KindMinute = 0,
        KindHour = 1,
        KindAmPm = 2,
        KindDay = 3,
        KindMonth = 4,
        KindYear = 5,
        KindLiteral = 6
    };
    static const int kStepToMinimum = 100000;
    static const int kStepToMaximum = 100001;

    CTimeDateEdit(bool bDateMode, CLanguage* pLanguage);
    ~CTimeDateEdit() override;

    void SetValue(const COleDateTime& value);
    void SetValueByCopy(COleDateTime value) { SetValue(value); }
    // The fields clamped and combined; invalid status when they form no
    // date or time. A date at midnight; a time on 30 December 1899.
    COleDateTime GetValue() const;
    // Sets the current local date and time when bDate is this field's mode.
    virtual void SetToNow(bool bDate);

    bool IsDateMode() const { return m_bDateMode; }
    bool Is12Hour() const { return m_b12Hour; }
    const CString& GetMask() const { return m_strMask; }
    const CString& GetFieldText() const { return m_strText; }
    // The difference sent with the last change notification, in days.
    double GetLastChange() const { return m_dLastChange; }

    // The key handler; true when the key was used. Up/Down and the codes
    // 0x2B/0x2D step, Home/End set the minimum/maximum, Left/Right/Tab move
    // between fields, Enter tells the owner, Backspace/Delete clear digits.
    bool HandleFieldKey(UINT nKey, bool bShift);
    // Digits, the am/pm letters and the field separators; others swallowed.
    void HandleFieldChar(wchar_t ch);
    void StepField(int nKind, int nDelta);
    // Selects the next field (numeric or am/pm) to the right of the caret.
    void NextField();
    void SelectField(int nKind);

    // The mask for a locale (used by the constructor with the user's).
    static CString BuildMask(bool bDateMode, const TimeDateLocale& locale);
    static TimeDateLocale ReadUserLocale();
    // Tests: a locale used by fields constructed afterwards (null: the
    // user's), and the pause before a digit moves to the next field.
    static void SetLocaleOverride(const TimeDateLocale* pLocale);
    static void SetFieldPauseMs(DWORD nMs);

    // Keys and characters that reach the field before translation (a dialog's
    // modal loop): the field's own rules, as for dispatched messages; Return
    // and Escape as in the editor, Ctrl and Alt combinations left to the dialog.
    int OnKeyDown(UINT nVirtKey, LPARAM lKeyData) override;
    int OnChar(UINT nChar) override;

protected:
    // Own handler names: the editor's key and mouse handlers are not
    // overridden here but preceded (this map is searched first).
    LRESULT OnFieldKeyDown(WPARAM wParam, LPARAM lParam);
    LRESULT OnFieldChar(WPARAM wParam, LPARAM lParam);
    LRESULT OnFieldLButtonDown(WPARAM wParam, LPARAM lParam);
    LRESULT OnSwallowedMouse(WPARAM wParam, LPARAM lParam);
    void OnSetFocus(CWnd* pOldWnd);
    void OnKillFocus(CWnd* pNewWnd);

private:
    struct Fields
    {
        int nHour = -1;
        int nMinute = -1;
        bool bPm = false;
        int nDay = -1;
        int nMonth = -1;
        int nYear = -1;
    };

    int KindAt(int nPos) const;
    bool GetFieldRange(int nKind, int* pFirst, int* pEnd) const;
    static bool IsNumericKind(int nKind) { return nKind != KindAmPm && nKind != KindLiteral; }
    // The kind of the field just before nPos (skipping literals); literal when none.
    int FieldBefore(int nPos) const;
    // The field nearest to the right (left) of nPos that is not literal.
    int FieldRightOf(int nPos) const;
    int FieldLeftOf(int nPos) const;
    int FieldAtCaret() const;
    int GetFieldValue(int nKind) const;
    void SetFieldValue(int nKind, int nValue);
    void GetSelectionIndexes(int* pStart, int* pEnd) const;
    void SetSelectionIndexes(int nAnchor, int nCaret);

    void UpdateText(bool bParseFirst);
    void ParseText();
    CString FormatText() const;
    void ClampFields(Fields& fields) const;
    COleDateTime CombineFields(const Fields& fields) const;
    void NotifyChanged(double dChange);

    bool MoveLeft();
    bool MoveRight();
    void MoveOneTo(int nPos);
    bool MoveTab(bool bBackwards);
    void DeleteDigit(bool bBackspace);
    void TypeDigit(wchar_t ch);
    void FillSelectedField(wchar_t ch, int nKind);

    bool m_bDateMode = false;
    bool m_b12Hour = false;
    CString m_strMask;
    CString m_strText;
    double m_dValue = 0.0;
    double m_dLastChange = 0.0;
    Fields m_fields;
    bool m_bUpdating = false;
};
