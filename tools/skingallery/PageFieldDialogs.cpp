// Gallery pages of the editor's dialogs: "alarm" (a weekly alarm in the
// alarm editor, calendar open at 100 %), "link" (the link editor), "pastespecial"
// (the paste-special list over text, RTF and HTML on the clipboard) and
// "datefields" (date and time fields in a day-first 24-hour locale and a
// month-first 12-hour one, one field with a selected part).
#include "app/dialogs/AlarmEditDlg.h"

#include "Shared/controls/SButton.h"
#include "Shared/controls/StaticText.h"
#include "Shared/core/Language.h"
#include "Shared/document/ClipboardFormats.h"
#include "Shared/editor/dialogs/HyperlinkEditorDlg.h"
#include "Shared/editor/dialogs/PasteSpecialDlg.h"
#include "Shared/editor/fields/TimeDateEdit.h"
#include "Shared/themes/ResourceFolders.h"
#include "Shared/themes/Skin.h"
#include "Shared/tree/AlarmInfo.h"
#include "tools/skingallery/GalleryPage.h"
#include "tools/skingallery/GalleryPlacement.h"

#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Replaces the clipboard's content with a sample in three formats. If the clipboard can't be
// opened it is left as it is, and the list shows whatever was there.
void PutClipboardText()
{
    if (!::OpenClipboard(nullptr))
    {
        return;
    }
    ::EmptyClipboard();
    for (UINT nFormat : {static_cast<UINT>(CF_UNICODETEXT), GetRtfClipboardFormat(), GetHtmlClipboardFormat()})
    {
        // 16 bytes are the six letters of "sample", the written zero and the literal's own zero,
        // at two bytes each. All three formats get these same bytes.
        HGLOBAL hData = ::GlobalAlloc(GMEM_MOVEABLE, 16);
        std::memcpy(::GlobalLock(hData), L"sample\0", 16);
        ::GlobalUnlock(hData);
        ::SetClipboardData(nFormat, hData);
    }
    ::CloseClipboard();
}

class CAlarmPage : public CGalleryPage
{
public:
    LPCWSTR GetName() const override { return L"alarm"; }

    SIZE Create(CWnd* pHost) override
    {
        LoadLanguage();
        COleDateTime start;
        // A fixed date keeps the picture the same from run to run.
        start.SetDate(2026, 3, 2);
        m_alarm.m_strDescription = L"Team meeting";
        // Times are fractions of a day: 9.5 / 24 is 9:30.
        m_alarm.m_dTimeOfDay = 9.5 / 24;
        // The whole part of a DATE is its day number, so days can be added directly; 90 days after
        // 2 March 2026 is 31 May.
        m_alarm.m_nStartDay = static_cast<int>(static_cast<DATE>(start));
        m_alarm.m_nEndDay = m_alarm.m_nStartDay + 90;
        m_alarm.m_bHasEnd = true;
        m_alarm.m_nKind = CAlarmInfo::WeeklyOnWeekdays;
        m_alarm.m_nInterval = 2;
        m_alarm.SetWeekday(2, true);
        m_alarm.SetWeekday(5, true);
        // The dialog is given a pointer to m_alarm, which is declared before m_pDialog and so is
        // destroyed after it.
        m_pDialog = std::make_unique<CAlarmEditDlg>(&m_alarm, nullptr);
        if (!m_pDialog->Build(pHost))
        {
            // Gives the host some area even without a dialog. A host that shows only its
            // background is a single colour, which the capture reports as blank.
            return SIZE{100, 100};
        }
        if (GallerySkinScale() == 1) // at 200 % the open calendar would not fit the screen
        {
            m_pDialog->GetCalendarButton()->SetChecked(true);
            // Sends the command that a click on the button would send, after the button has been
            // set to its checked state.
            m_pDialog->SendMessage(WM_COMMAND, CAlarmEditDlg::kCalendarButtonId);
        }
        // Measures the window, so it must follow the opening of the calendar for the size to
        // include it.
        return PlaceOverHost(m_pDialog.get(), pHost);
    }

    void Destroy() override { m_pDialog.reset(); }

private:
    CAlarmInfo m_alarm;
    std::unique_ptr<CAlarmEditDlg> m_pDialog;
};

class CLinkPage : public CGalleryPage
{
public:
    LPCWSTR GetName() const override { return L"link"; }

    SIZE Create(CWnd* pHost) override
    {
        LoadLanguage();
        m_pDialog = std::make_unique<CHyperlinkEditorDlg>(nullptr);
        if (!m_pDialog->Build(pHost, L"https://www.example.com/garden", L"Garden plans"))
        {
            return SIZE{100, 100};
        }
        return PlaceOverHost(m_pDialog.get(), pHost);
    }

    void Destroy() override { m_pDialog.reset(); }

private:
    std::unique_ptr<CHyperlinkEditorDlg> m_pDialog;
};

class CPasteSpecialPage : public CGalleryPage
{
public:
    LPCWSTR GetName() const override { return L"pastespecial"; }

    SIZE Create(CWnd* pHost) override
    {
        LoadLanguage();
        // The clipboard is filled before the dialog is constructed, so its formats are there from
        // the start.
        PutClipboardText();
        m_pDialog = std::make_unique<CPasteSpecialDlg>(pHost, false, true, nullptr);
        // This dialog has no separate Build step: its constructor makes the window, and a missing
        // handle is the sign of failure.
        if (m_pDialog->GetSafeHwnd() == nullptr)
        {
            return SIZE{100, 100};
        }
        return PlaceOverHost(m_pDialog.get(), pHost);
    }

    void Destroy() override { m_pDialog.reset(); }

private:
    std::unique_ptr<CPasteSpecialDlg> m_pDialog;
};

class CDateFieldsPage : public CGalleryPage
{
public:
    LPCWSTR GetName() const override { return L"datefields"; }

    SIZE Create(CWnd* pHost) override
    {
        const int s = GallerySkinScale();
        const TimeDateLocale locales[2] = {{L"1", L".", L":", false}, {L"0", L"/", L":", true}};
        const wchar_t* names[2] = {L"Day first, 24 hours", L"Month first, 12 hours"};
        COleDateTime date;
        date.SetDate(2026, 3, 5);
        COleDateTime time;
        time.SetTime(21, 30, 0);
        for (int i = 0; i < 2; ++i)
        {
            // The rows start at 10 and 50 at scale 1.
            const int y = (10 + 40 * i) * s;
            auto pLabel = std::make_unique<CStaticText>();
            pLabel->Create(names[i], pHost);
            pLabel->MoveWindow(10 * s, y + 4 * s, 150 * s, 20 * s);
            m_labels.push_back(std::move(pLabel));
            // The override is static and so not tied to one field; it is set before both fields of
            // the row are made and filled.
            CTimeDateEdit::SetLocaleOverride(&locales[i]);
            for (bool bDate : {true, false})
            {
                auto pField = std::make_unique<CTimeDateEdit>(bDate, nullptr);
                pField->Create(pHost, FxEditModeSingleLine, true, true, false);
                // At scale 1 the date field spans 170 to 280 and the time field 290 to 400, which
                // leaves 10 pixels to the page's edge at 410.
                pField->MoveWindow((bDate ? 170 : 290) * s, y, 110 * s, 26 * s);
                pField->SetValue(bDate ? date : time);
                m_fields.push_back(std::move(pField));
            }
            // Cleared in each turn, so no pointer into the local array remains after Create and
            // later fields are not affected.
            CTimeDateEdit::SetLocaleOverride(nullptr);
        }
        return SIZE{410 * s, 90 * s};
    }

    void Prepare() override
    {
        // Fields are stored row by row with the date first, so index 0 is the day-first date;
        // index 2 would be the month-first one.
        m_fields[0]->SetFocus();
        m_fields[0]->SelectField(CTimeDateEdit::KindMonth);
    }

    void Destroy() override
    {
        // Deletes the fields and labels while their parent window still exists, as the host ends
        // the page before it destroys itself.
        m_fields.clear();
        m_labels.clear();
    }

private:
    std::vector<std::unique_ptr<CStaticText>> m_labels;
    std::vector<std::unique_ptr<CTimeDateEdit>> m_fields;
};
} // namespace

// Within this file the pages register in the order of these lines, which sets their relative
// indexes.
QM_GALLERY_PAGE(CAlarmPage);
QM_GALLERY_PAGE(CLinkPage);
QM_GALLERY_PAGE(CPasteSpecialPage);
QM_GALLERY_PAGE(CDateFieldsPage);
