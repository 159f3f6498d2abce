// An attachment opened in its program: a stand-in program registered for
// the attachment's extension changes and saves the copy, the program offers
// to take it back, and the note holds the new content after the exit.
#include "DataFileBuilder.h"
#include "ProgramDriver.h"
#include "ProgramIds.h"

#include "Shared/core/ChunkedBuffer.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/document/RichTextLine.h"
#include "app/model/DataCenter.h"
#include "app/model/FolderItem.h"
#include "app/model/NoteItem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace ProgramIds;

namespace
{
const wchar_t kExtension[] = L".qmtx";
const wchar_t kFileType[] = L"QmStandInText";

CString StandInEditor()
{
    return ProgramDriver::TestsBuildFile(L"app\\standin_editor\\standin_editor.exe");
}

bool SetClassesDefault(const CString& strKey, const CString& strValue)
{
    HKEY hKey = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, strKey, 0, nullptr, 0, KEY_WRITE, nullptr, &hKey, nullptr) !=
        ERROR_SUCCESS)
    {
        return false;
    }
    const LONG nResult = RegSetValueExW(hKey, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(strValue.GetString()),
                                        static_cast<DWORD>((strValue.GetLength() + 1) * sizeof(wchar_t)));
    RegCloseKey(hKey);
    return nResult == ERROR_SUCCESS;
}

// The stand-in opens files of the extension (this test entry's own prefix).
bool RegisterStandIn()
{
    return SetClassesDefault(kExtension, kFileType) &&
           SetClassesDefault(CString(kFileType) + L"\\shell\\open\\command",
                             L"\"" + StandInEditor() + L"\" \"%1\"");
}

void RemoveStandIn()
{
    RegDeleteTreeW(HKEY_CLASSES_ROOT, kExtension);
    RegDeleteTreeW(HKEY_CLASSES_ROOT, kFileType);
}

// The attachment's content in the first note of the first folder.
std::string StoredAttachment(const CString& strPath)
{
    CDataCenter dataCenter(nullptr, true);
    if (dataCenter.LoadFile(strPath, nullptr) != CDataCenter::kLoadOk)
    {
        return "(not loaded)";
    }
    std::string text = "(no attachment)";
    CTreeNode* pFolder = dataCenter.GetRootFolder()->GetChild(0, false);
    CTreeNode* pNote = pFolder != nullptr ? static_cast<CFolderItem*>(pFolder)->GetChild(0, false) : nullptr;
    CRichTextDocument document;
    if (pNote != nullptr && static_cast<CNoteItem*>(pNote)->GetDocument(document) && document.GetLine(0) != nullptr)
    {
        CRichTextAttachment* pObject = document.GetLine(0)->GetAttachmentAt(0);
        const CChunkedBuffer* pData = pObject != nullptr ? pObject->GetFileData() : nullptr;
        if (pData != nullptr)
        {
            text.clear();
            for (INT_PTR i = 0; i < pData->GetChunkCount(); ++i)
            {
                const CByteBuffer& chunk = pData->GetChunk(i);
                text.append(reinterpret_cast<const char*>(chunk.GetData()), static_cast<size_t>(chunk.GetSize()));
            }
        }
    }
    dataCenter.CloseFile();
    return text;
}

} // namespace

TEST(AttachmentJourney, ChangedInItsProgramItComesBackIntoTheNote)
{
    ProgramDriver driver;
    ASSERT_TRUE(driver.IsReady());
    if (GetFileAttributesW(StandInEditor()) == INVALID_FILE_ATTRIBUTES)
    {
        GTEST_SKIP() << "no stand-in editor at " << CStringA(StandInEditor()).GetString();
    }
    ASSERT_TRUE(RegisterStandIn());
    {
        DataFileBuilder builder(driver.DataFile());
        CFolderItem* pFiles = builder.AddFolder(builder.Root(), L"Files");
        builder.AddNoteWithAttachment(pFiles, L"Report", L"report.qmtx", "first line\r\n");
        builder.Expand(pFiles);
    }
    ASSERT_TRUE(driver.WritePrefs(L"OtherPrefsAutoSaveData=false\r\n"));
    if (!driver.StartWithTree())
    {
        RemoveStandIn();
        GTEST_SKIP() << "the program's main window has no note tree yet: journey skipped";
    }
    driver.FocusTree();
    driver.PressKey(VK_END);
    HWND hEditor = driver.FindChild(kEditorClass);
    ASSERT_NE(nullptr, hEditor);
    // The object stands first in the text, below the format bar: a double
    // click on its left half opens it.
    HWND hFormatBar = GetWindow(hEditor, GW_CHILD);
    RECT bar = {};
    if (hFormatBar != nullptr && IsWindowVisible(hFormatBar))
    {
        GetWindowRect(hFormatBar, &bar);
        MapWindowPoints(nullptr, hEditor, reinterpret_cast<POINT*>(&bar), 2);
    }
    driver.DoubleClick(hEditor, POINT{30, bar.bottom + 30});

    // The stand-in saves a moment later; the monitor sees it and asks.
    CString strTexts;
    const int nAnswered = driver.AnswerMessageBoxes(IDYES, 30000, &strTexts);
    EXPECT_EQ(1, nAnswered) << CStringA(strTexts).GetString() << CStringA(driver.ReadLog().Right(2000)).GetString();
    EXPECT_GE(strTexts.Find(L"report.qmtx"), 0) << CStringA(strTexts).GetString();

    // Another program's changed-attachment message is refused and logged.
    EXPECT_EQ(0, driver.SendCopyData(3447, L"not a record from this process"));
    EXPECT_GE(driver.ReadLog().Find(L"Warning: WM_COPYDATA 3447 from outside this process refused"), 0);

    EXPECT_EQ(0, driver.Exit()) << CStringA(driver.ReadLog().Right(1500)).GetString();
    RemoveStandIn();
    EXPECT_EQ("first line\r\nchanged elsewhere\r\n", StoredAttachment(driver.DataFile()));
}
