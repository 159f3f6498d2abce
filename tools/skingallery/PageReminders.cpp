// Gallery page "reminders": the reminder window with five due alarms of a
// small tree (a folder with children, an empty folder, notes with state
// icons and a note with two alarms), the second row current.
#include "app/dialogs/AlarmReminderDlg.h"
#include "app/dialogs/AlarmReminderList.h"
#include "app/model/DataCenter.h"
#include "app/model/ItemExtAttributes.h"
#include "app/model/NoteItem.h"

#include "Shared/core/Language.h"
#include "Shared/themes/Skin.h"
#include "Shared/tree/AlarmInfoArray.h"
#include "tools/skingallery/GalleryPage.h"
#include "tools/skingallery/GallerySampleFile.h"
#include "tools/skingallery/GalleryPlacement.h"

#include <memory>
#include <vector>

namespace
{
// 1 March 2027.
const double kDay = 46447.0;
// Dates here count in days, so a minute is 1/1440 of one.
const double kMinute = 1.0 / 1440;

// Gives the item an alarm that starts and ends on the sample day. The time is stored apart from
// the day as a fraction: 7:30 is minute 450, and 450 / 1440 = 0.3125.
void AddAlarm(CTreeNode* pItem, LPCWSTR pszText, int nNumber, int nMinuteOfDay)
{
    CAlarmInfo alarm;
    alarm.m_strDescription = pszText;
    alarm.m_nStartDay = static_cast<int>(kDay);
    alarm.m_nEndDay = static_cast<int>(kDay);
    alarm.m_dTimeOfDay = nMinuteOfDay * kMinute;
    alarm.m_nNumber = nNumber;
    pItem->GetAlarms(true)->Add(alarm);
}

class CRemindersPage : public CGalleryPage
{
public:
    LPCWSTR GetName() const override { return L"reminders"; }

    SIZE Create(CWnd* pHost) override
    {
        LoadLanguage();
        if (!m_sample.Create(L"reminders", GetLanguage(), false))
        {
            return SIZE{100, 100};
        }
        // Has to run before the loop below, which reads the m_due list that FillTree leaves
        // behind.
        FillTree();
        m_pDialog = std::make_unique<CAlarmReminderDlg>();
        if (!m_pDialog->Create())
        {
            return SIZE{100, 100};
        }
        for (const Due& due : m_due)
        {
            DueAlarmEntry entry;
            // Day and time are joined into one value here: minute 450 gives 46447.3125, which is
            // 7:30 on the sample day.
            entry.m_due = COleDateTime(kDay + due.nMinuteOfDay * kMinute);
            entry.m_itemId = due.pItem->GetId();
            entry.m_nAlarmNumber = due.nNumber;
            m_pDialog->GetList()->AddAlarmRow(entry);
        }
        // Rows count from 0, so this is the second one. It can be made current only after the loop
        // has added it, and the layout follows once all rows are in.
        m_pDialog->GetList()->SetCurRow(1);
        m_pDialog->RecalcLayout(true);
        return PlaceOwnedOverHost(m_pDialog.get(), pHost);
    }

    // The dialog goes first, so that it never stands over a sample file that is already closed.
    void Destroy() override
    {
        m_pDialog.reset();
        m_sample.Close();
    }

private:
    // One row to show. The item pointer is borrowed from the sample's tree, and number and minute
    // repeat those of an alarm on that item.
    struct Due
    {
        CTreeNode* pItem;
        int nNumber;
        int nMinuteOfDay;
    };

    // Writes each alarm twice, once on its item and once in m_due. Nothing checks that the two
    // agree, so a changed time or number must be changed in both places.
    void FillTree()
    {
        CFolderItem* pRoot = m_sample.GetRoot();
        auto* pGarden = static_cast<CFolderItem*>(pRoot->AddChildFolder(false, CRecordId(), -1, 0, true));
        pGarden->SetTitle(L"Garden", true);
        // This child is what sets Garden apart from Taxes, which gets an alarm but no children.
        pGarden->AddChildNote(false, CRecordId(), -1, 0, true)->SetTitle(L"Seeds", true);
        AddAlarm(pGarden, L"Order seeds", 1, 7 * 60 + 30);

        auto* pDentist = static_cast<CNoteItem*>(pRoot->AddChildNote(false, CRecordId(), -1, 0, true));
        pDentist->SetTitle(L"Dentist", true);
        // Priority, task progress and the alarm flag are set by hand, as AddAlarm itself only adds
        // to the item's alarm list.
        CItemExtAttributes* pAttributes = pDentist->GetItemExtAttributes(true);
        pAttributes->SetPriority(CItemExtAttributes::kPriorityHigh);
        pAttributes->SetTask(40);
        pAttributes->SetFlag(CItemExtAttributes::kOwnAlarm, true);
        AddAlarm(pDentist, L"Check-up", 1, 9 * 60);

        auto* pTaxes = static_cast<CFolderItem*>(pRoot->AddChildFolder(false, CRecordId(), -1, 0, true));
        pTaxes->SetTitle(L"Taxes", true);
        // The empty description gives the list a row whose alarm has no text of its own.
        AddAlarm(pTaxes, L"", 1, 10 * 60 + 15);

        auto* pCall = static_cast<CNoteItem*>(pRoot->AddChildNote(false, CRecordId(), -1, 0, true));
        pCall->SetTitle(L"Call Anna", true);
        // Both alarms belong to one note, so their rows carry the same item id and only the alarm
        // numbers 1 and 2 tell them apart.
        AddAlarm(pCall, L"Birthday", 1, 11 * 60);
        AddAlarm(pCall, L"Book the table", 2, 11 * 60 + 45);

        m_due = {{pGarden, 1, 7 * 60 + 30},
                 {pDentist, 1, 9 * 60},
                 {pTaxes, 1, 10 * 60 + 15},
                 {pCall, 1, 11 * 60},
                 {pCall, 2, 11 * 60 + 45}};
    }

    CGallerySampleFile m_sample;
    std::unique_ptr<CAlarmReminderDlg> m_pDialog;
    std::vector<Due> m_due;
};
} // namespace

QM_GALLERY_PAGE(CRemindersPage);
