#include "tests/sync/SyncTestSupport.h"

#include "Shared/core/ChunkedBuffer.h"
#include "Shared/core/FileUtils.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/RichTextLine.h"
#include "tests/framework/ConsoleRun.h"

#include <functional>

namespace
{
const wchar_t kBase[] = L"F One\n"
                        L"  N Alpha: alpha\n"
                        L"  N Beta: beta\n"
                        L"F Two\n"
                        L"N Top: top\n";
} // namespace

class SyncScenarioTest;

struct SyncScenario
{
    const char* pszName;
    std::function<void(SyncScenarioTest&)> change;
    std::wstring expected; // the Sync folder on both computers and the shared root
    std::function<void(SyncScenarioTest&)> check;
};

class SyncScenarioTest : public SyncTest
{
public:
    CFolderItem* Folder(int i, LPCWSTR pszPath) { return static_cast<CFolderItem*>(Find(SyncFolder(i), pszPath)); }
    CTreeNode* Item(int i, LPCWSTR pszPath) { return Find(SyncFolder(i), pszPath); }
    void Delete(int i, LPCWSTR pszPath)
    {
        CTreeNodeArray items;
        items.Add(Item(i, pszPath));
        Computer(i).MoveToRecycleBin(items);
    }
    std::wstring BinOutline(int i)
    {
        CFolderItem* pBin = Computer(i).GetRecycleBin(false);
        return pBin != nullptr ? Outline(pBin) : std::wstring();
    }

protected:
    // Computer A fills its folder; both computers get it through the shared
    // file; the third run finds nothing to do.
    void SetUpBase()
    {
        CFolderItem* pOne = AddFolder(SyncFolder(0), L"One");
        AddNote(pOne, L"Alpha", L"alpha");
        AddNote(pOne, L"Beta", L"beta");
        AddFolder(SyncFolder(0), L"Two");
        AddNote(SyncFolder(0), L"Top", L"top");
        EXPECT_EQ(5, RunDone(0));
        EXPECT_EQ(5, RunDone(1));
        EXPECT_EQ(0, RunDone(0));
        ASSERT_EQ(kBase, Outline(SyncFolder(1)));
    }

    void ExpectEverywhere(const std::wstring& expected)
    {
        EXPECT_EQ(expected, StoredOutline(0)) << "computer A";
        EXPECT_EQ(expected, StoredOutline(1)) << "computer B";
        EXPECT_EQ(expected, SharedOutline()) << "shared file";
    }
};

// Each scenario: base state synchronised on both computers, the changes,
// runs A, B, A; then all three files hold the expected folder; a second
// round of runs changes nothing.
TEST_F(SyncScenarioTest, ScenariosReachEveryFileAndSettle)
{
    const std::vector<SyncScenario> scenarios = {
        {"new note on each side",
         [](SyncScenarioTest& t)
         {
             AddNote(t.Folder(0, L"One"), L"From A", L"a");
             AddNote(t.Folder(1, L"Two"), L"From B", L"b");
         },
         L"F One\n  N Alpha: alpha\n  N Beta: beta\n  N From A: a\nF Two\n  N From B: b\nN Top: top\n", nullptr},
        {"note changed on one side", [](SyncScenarioTest& t) { SetText(t.Item(1, L"One/Beta"), L"beta 2"); },
         L"F One\n  N Alpha: alpha\n  N Beta: beta 2\nF Two\nN Top: top\n", nullptr},
        {"changed on both sides, both versions kept",
         [](SyncScenarioTest& t)
         {
             SetText(t.Item(0, L"One/Alpha"), L"alpha A");
             SetText(t.Item(1, L"One/Alpha"), L"alpha B");
         },
         L"F One\n  N Alpha: alpha B\n  N Alpha: alpha A\n  N Beta: beta\nF Two\nN Top: top\n", nullptr},
        {"moved locally", [](SyncScenarioTest& t) { t.Item(0, L"Top")->MoveTo(t.Folder(0, L"Two"), 0, false, false); },
         L"F One\n  N Alpha: alpha\n  N Beta: beta\nF Two\n  N Top: top\n", nullptr},
        {"reordered on the other side",
         [](SyncScenarioTest& t) { t.Item(1, L"One/Beta")->MoveTo(t.Folder(1, L"One"), 0, false, false); },
         L"F One\n  N Beta: beta\n  N Alpha: alpha\nF Two\nN Top: top\n", nullptr},
        {"deleted locally, into the other computer's recycle bin", [](SyncScenarioTest& t) { t.Delete(0, L"One/Beta"); },
         L"F One\n  N Alpha: alpha\nF Two\nN Top: top\n",
         [](SyncScenarioTest& t) { EXPECT_EQ(L"N Beta: beta\n", t.BinOutline(1)); }},
        {"folder deleted on the other side", [](SyncScenarioTest& t) { t.Delete(1, L"One"); },
         L"F Two\nN Top: top\n",
         [](SyncScenarioTest& t) { EXPECT_EQ(L"F One\n  N Alpha: alpha\n  N Beta: beta\n", t.BinOutline(0)); }},
        {"changed on one side, deleted on the other: kept",
         [](SyncScenarioTest& t)
         {
             SetText(t.Item(0, L"One/Beta"), L"beta kept");
             t.Delete(1, L"One/Beta");
         },
         L"F One\n  N Alpha: alpha\n  N Beta: beta kept\nF Two\nN Top: top\n", nullptr},
        {"folder renamed", [](SyncScenarioTest& t) { t.Folder(1, L"One")->SetTitle(L"Uno", true); },
         L"F Uno\n  N Alpha: alpha\n  N Beta: beta\nF Two\nN Top: top\n", nullptr},
        {"password-protected folder",
         [](SyncScenarioTest& t)
         {
             CFolderItem* pSecret = AddFolder(t.SyncFolder(0), L"Secret");
             AddNote(pSecret, L"Pin", L"1234");
             pSecret->SetPassword(L"pw", L"hint");
             pSecret->SetExpandedFlag(kTreeViewFull, true); // unlocked by the user
         },
         std::wstring(kBase) + L"F Secret\n  N Pin: 1234\n",
         [](SyncScenarioTest& t)
         {
             CString strHint;
             ASSERT_NE(nullptr, t.Folder(1, L"Secret"));
             EXPECT_TRUE(t.Folder(1, L"Secret")->HasPassword(&strHint));
             EXPECT_TRUE(t.Folder(1, L"Secret")->CheckPassword(L"pw"));
         }},
        {"three-level tree",
         [](SyncScenarioTest& t)
         {
             CFolderItem* pLevel = t.Folder(1, L"Two");
             for (LPCWSTR pszName : {L"L1", L"L2", L"L3"})
             {
                 pLevel = AddFolder(pLevel, pszName);
                 AddNote(pLevel, CString(pszName) + L" note", pszName);
             }
         },
         L"F One\n  N Alpha: alpha\n  N Beta: beta\nF Two\n  F L1\n    N L1 note: L1\n    F L2\n      N L2 note: L2\n"
         L"      F L3\n        N L3 note: L3\nN Top: top\n",
         nullptr},
    };
    int nScenario = 0;
    for (const SyncScenario& s : scenarios)
    {
        SCOPED_TRACE(s.pszName);
        CString strSub;
        strSub.Format(L"s%d\\", ++nScenario);
        Prepare(m_folder.File(strSub));
        SetUpBase();
        s.change(*this);
        RunDone(0);
        RunDone(1);
        RunDone(0);
        ExpectEverywhere(s.expected);
        if (s.check)
        {
            s.check(*this);
        }
        // Settled: nothing to do, nothing changes, no duplicates.
        EXPECT_EQ(0, RunDone(0));
        EXPECT_EQ(0, RunDone(1));
        ExpectEverywhere(s.expected);
    }
}

// The tool reads what a run stored in the shared file.
TEST_F(SyncScenarioTest, ToolReadsTheSharedFile)
{
    SetUpBase();
    const CString strTool = GetModuleFolder() + L"..\\..\\tools\\ddbtool\\ddbtool.exe";
    ASSERT_TRUE(FileExists(strTool)) << "ddbtool.exe not found beside the tests";
    ConsoleRun run = RunConsoleProgram(strTool, L"outline \"" + m_strShared + L"\"");
    ASSERT_EQ(0u, run.m_nExitCode) << run.m_output;
    size_t nOne = run.m_output.find("One");
    size_t nAlpha = run.m_output.find("Alpha");
    size_t nTop = run.m_output.find("Top");
    EXPECT_TRUE(nOne != std::string::npos && nAlpha > nOne && nTop > nAlpha) << run.m_output;
    run = RunConsoleProgram(strTool, L"note \"" + m_strShared + L"\" One/Beta");
    EXPECT_EQ(0u, run.m_output.find("beta")) << run.m_output;
}

// What the progress dialog shows for relationships that cannot run.
TEST_F(SyncScenarioTest, RelationshipsThatCannotRunAreReported)
{
    CFolderSyncInfo* pRel = SyncFolder(0)->GetSyncManagers().GetAt(0);
    // Missing shared file: failed, with the message the user sees.
    pRel->SetAddress(m_folder.File(L"missing.ddb"));
    SyncRunResult result = Run(0);
    EXPECT_EQ(SyncRunResult::kFailed, result.m_nOutcome);
    EXPECT_NE(-1, result.m_strReason.Find(L"missing.ddb"));
    ASSERT_EQ(1u, m_dialogs.m_messages.size());
    EXPECT_NE(-1, m_dialogs.m_messages[0].Find(L"missing.ddb"));
    // Held by another program: skipped, and the file is left as it was.
    pRel->SetAddress(m_strShared);
    HANDLE hHeld = CreateFileW(m_strShared, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, hHeld);
    AddNote(SyncFolder(0), L"Waiting", L"w");
    result = Run(0);
    CloseHandle(hHeld);
    EXPECT_EQ(SyncRunResult::kSkipped, result.m_nOutcome);
    EXPECT_FALSE(result.m_strReason.IsEmpty());
    EXPECT_TRUE(pRel->GetPartnerRelationshipId().IsZero());
    // Server relationships are kept but not run; an unknown id is skipped.
    pRel->SetSyncType(CFolderSyncInfo::kSyncTypeHttp);
    EXPECT_EQ(SyncRunResult::kSkipped, Run(0).m_nOutcome);
    EXPECT_EQ(SyncRunResult::kSkipped, RunSyncRelationship(Computer(0), CRecordId(12345u), nullptr).m_nOutcome);
    // The open file itself as the shared file.
    pRel->SetSyncType(CFolderSyncInfo::kSyncTypeLan);
    pRel->SetAddress(m_paths[0]);
    EXPECT_EQ(SyncRunResult::kFailed, Run(0).m_nOutcome);
    // And once free, it runs.
    pRel->SetAddress(m_strShared);
    result = Run(0);
    EXPECT_EQ(SyncRunResult::kDone, result.m_nOutcome);
    EXPECT_EQ(1, result.m_nChanges);
    EXPECT_EQ(L"N Waiting: w\n", SharedOutline());
}

// A large flat folder arrives whole and in order on the other computer, and
// a run over it with nothing to do changes nothing (the run's lookups are by
// map, its placements without rescans).
TEST_F(SyncScenarioTest, LargeFolderArrivesInOrder)
{
    const int kNotes = 1000;
    CFolderItem* pFlat = AddFolder(SyncFolder(0), L"Flat");
    for (int i = 0; i < kNotes; ++i)
    {
        CString strTitle;
        strTitle.Format(L"Note %04d", i);
        CTreeNode* pNote = pFlat->AddChildNote(false, CRecordId(), -1, 0, true);
        pNote->SetTitle(strTitle, false);
    }
    EXPECT_EQ(kNotes + 1, RunDone(0));
    EXPECT_EQ(kNotes + 1, RunDone(1));
    const std::wstring expected = Outline(SyncFolder(0));
    EXPECT_EQ(expected, Outline(SyncFolder(1)));
    EXPECT_EQ(expected, SharedOutline());
    EXPECT_EQ(0, RunDone(0));
    EXPECT_EQ(0, RunDone(1));
    EXPECT_EQ(expected, StoredOutline(1));
}

namespace
{
CString FirstFileObjectName(CTreeNode* pNote)
{
    CRichTextDocument document;
    if (pNote == nullptr || !static_cast<CNoteItem*>(pNote)->GetDocument(document) || document.GetLineCount() == 0 ||
        document.GetLine(0)->GetAttachmentCount() == 0)
    {
        return L"<none>";
    }
    return document.GetLine(0)->GetAttachment(0)->GetFileName();
}
} // namespace

// A file object's name that comes from the shared file is made a plain file
// name on arrival, as the importer makes it; the runs then settle.
TEST_F(SyncScenarioTest, FileObjectNamesFromTheSharedFileArrivePlain)
{
    CNoteItem* pNote = AddNote(SyncFolder(0), L"Report", L"");
    auto* pData = new CChunkedBuffer();
    pData->AppendBlock("data", 4);
    CRichTextAttachment object(AttachmentTypeFile);
    object.SetFileData(pData, L"x");
    object.SetFileName(L"draft*\x01?.txt ..");
    CRichTextLine line;
    line.InsertAttachment(0, object);
    CRichTextDocument document;
    document.InsertLine(line);
    ASSERT_TRUE(pNote->SetDocument(document, true));
    EXPECT_EQ(1, RunDone(0));
    EXPECT_EQ(1, RunDone(1));
    EXPECT_EQ(CString(L"draft___.txt"), FirstFileObjectName(Item(1, L"Report")));
    RunDone(1);
    RunDone(0);
    EXPECT_EQ(0, RunDone(0));
    EXPECT_EQ(0, RunDone(1));
}
