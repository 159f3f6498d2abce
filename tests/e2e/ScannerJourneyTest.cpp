// Scanning into a note with the stand-in scanner manager beside the program:
// two pictures of one acquisition land in the stored note; a failing source
// adds only its whole pictures and says so.
#include "DataFileBuilder.h"
#include "ProgramDriver.h"
#include "ProgramIds.h"

#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/document/RichTextLine.h"
#include "app/model/DataCenter.h"
#include "app/model/NoteItem.h"

#include <gtest/gtest.h>

using namespace ProgramIds;

namespace
{
const UINT kScanImage = 2207;

CString StandInManager()
{
    return ProgramDriver::TestsBuildFile(L"app\\standin_dsm\\TWAINDSM.dll");
}

int CountPictures(const CString& strFile, const CRecordId& id)
{
    CDataCenter dataCenter(nullptr, true);
    if (dataCenter.LoadFile(strFile, nullptr) != CDataCenter::kLoadOk)
    {
        return -1;
    }
    CRichTextDocument document;
    int nPictures = 0;
    if (dataCenter.LoadNoteBody(id, document))
    {
        for (int i = 0; i < document.GetLineCount(); ++i)
        {
            const CRichTextLine* pLine = document.GetLine(i);
            for (int j = 0; j < pLine->GetAttachmentCount(); ++j)
            {
                // Pictures are stored as PNG attachments that show their image.
                const CRichTextAttachment* pObject = pLine->GetAttachment(j);
                const bool bPng = pObject->GetFileName().Right(4).CompareNoCase(L".png") == 0;
                nPictures += pObject->GetType() == AttachmentTypeImage || bPng ? 1 : 0;
            }
        }
    }
    dataCenter.CloseFile();
    return nPictures;
}

// Selects the note (the row below the top one when the top one is not it)
// and puts the caret at the end of its text.
HWND OpenNote(ProgramDriver& driver)
{
    driver.BringToFront();
    driver.Send(kFocusTree, 0, 0);
    driver.PressKey(VK_HOME);
    driver.Settle();
    HWND hEditor = driver.FindChild(kEditorClass);
    if (hEditor == nullptr)
    {
        driver.PressKey(VK_DOWN);
        driver.Settle();
        hEditor = driver.FindChild(kEditorClass);
    }
    if (hEditor != nullptr)
    {
        driver.ClickCenter(hEditor);
        driver.PressKey(VK_END, {VK_CONTROL});
    }
    return hEditor;
}

class ScanMode
{
public:
    explicit ScanMode(LPCWSTR pszMode) { ::SetEnvironmentVariableW(L"QM_TEST_DSM_MODE", pszMode); }
    ~ScanMode() { ::SetEnvironmentVariableW(L"QM_TEST_DSM_MODE", nullptr); }
};
} // namespace

TEST(ScannerJourney, PicturesOfTheStandInScannerLandInTheNote)
{
    ProgramDriver driver;
    ASSERT_TRUE(driver.IsReady());
    ASSERT_TRUE(::CopyFileW(StandInManager(), driver.File(L"TWAINDSM.DLL"), FALSE)) << CStringA(StandInManager());
    CRecordId noteId;
    {
        DataFileBuilder builder(driver.DataFile());
        noteId = builder.AddNote(builder.Root(), L"Scans", L"Pictures:")->GetId();
    }
    ASSERT_TRUE(driver.WritePrefs());
    ScanMode mode(L"error");
    ASSERT_TRUE(driver.Start());
    if (!driver.HasNoteTree())
    {
        driver.Kill();
        GTEST_SKIP() << "the program's main window has no note tree yet";
    }
    ASSERT_NE(nullptr, OpenNote(driver));

    // The source fails on its second picture: one picture and a message.
    ASSERT_TRUE(driver.Command(kScanImage));
    CString strBoxes;
    EXPECT_EQ(1, driver.AnswerMessageBoxes(IDOK, 5000, &strBoxes));
    EXPECT_NE(-1, strBoxes.Find(L"The scan stopped")) << CStringA(strBoxes).GetString();
    ASSERT_EQ(0, driver.Close());
    EXPECT_EQ(1, CountPictures(driver.DataFile(), noteId));

    // A whole acquisition of two pictures after a restart.
    ::SetEnvironmentVariableW(L"QM_TEST_DSM_MODE", L"two");
    ASSERT_TRUE(driver.Start());
    ASSERT_NE(nullptr, OpenNote(driver));
    ASSERT_TRUE(driver.Command(kScanImage));
    ::Sleep(1000);
    driver.Settle();
    EXPECT_EQ(0, driver.DismissMessageBoxes());
    ASSERT_EQ(0, driver.Close());
    EXPECT_EQ(3, CountPictures(driver.DataFile(), noteId));
    EXPECT_EQ(-1, driver.ReadLog().Find(L"Cannot load TWAIN"));
}
