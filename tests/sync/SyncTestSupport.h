#pragma once

#include "app/sync/SyncFolderPair.h"
#include "app/sync/SyncRelationshipRun.h"
#include "tests/model/ModelTestSupport.h"

#include <map>

// Two computers (data files A and B) that keep their folder "Sync" in step
// through a third, shared data file, all in the test's folder.
class SyncTest : public ::testing::Test
{
public:
    SyncTest() : m_language(FindResourceFolder(GetModuleFolder(), ResourceFolderLanguages)) {}

    void SetUp() override
    {
        ASSERT_TRUE(m_language.Load(L"English (Default)"));
        SetModelDialogs(&m_dialogs);
        Prepare(m_folder.File(L""));
    }

    // Empty files A, B and shared in the folder (ending with a separator);
    // A and B with their folder "Sync" tied to the shared file.
    void Prepare(const CString& strFolder)
    {
        m_computers[0].reset();
        m_computers[1].reset();
        CreateDirectoryW(strFolder, nullptr);
        m_paths[0] = strFolder + L"a.ddb";
        m_paths[1] = strFolder + L"b.ddb";
        m_strShared = strFolder + L"shared.ddb";
        {
            CDataCenter shared(&m_language, true);
            ASSERT_TRUE(shared.CreateFile(m_strShared, nullptr));
        }
        for (int i = 0; i < 2; ++i)
        {
            m_computers[i] = std::make_unique<CDataCenter>(&m_language, true);
            ASSERT_TRUE(m_computers[i]->CreateFile(m_paths[i], nullptr));
            CFolderItem* pSync = AddFolder(m_computers[i]->GetRootFolder(), L"Sync");
            CFolderSyncInfo* pRel = pSync->GetSyncManagers().GetAt(0, true);
            pRel->SetAddress(m_strShared);
            pSync->SaveSyncInfo();
            m_relIds[i] = pRel->GetOwnRelationshipId();
        }
    }

    void TearDown() override
    {
        m_computers[0].reset();
        m_computers[1].reset();
        SetModelDialogs(nullptr);
    }

    CDataCenter& Computer(int i) { return *m_computers[i]; }
    CFolderItem* SyncFolder(int i) { return static_cast<CFolderItem*>(Find(Computer(i).GetRootFolder(), L"Sync")); }

    // Runs computer i's relationship as the progress dialog does.
    SyncRunResult Run(int i) { return RunSyncRelationship(Computer(i), m_relIds[i], nullptr); }

    // Runs and expects it done; the number of actions.
    int RunDone(int i)
    {
        SyncRunResult result = Run(i);
        EXPECT_EQ(SyncRunResult::kDone, result.m_nOutcome) << CStringA(result.m_strReason).GetString();
        return result.m_nChanges;
    }

    // Closes and loads computer i's file again (what it stored is what counts).
    void Reopen(int i)
    {
        m_computers[i].reset();
        m_computers[i] = std::make_unique<CDataCenter>(&m_language, true);
        ASSERT_EQ(CDataCenter::kLoadOk, m_computers[i]->LoadFile(m_paths[i], nullptr));
    }

    static CTreeNode* Find(CFolderItem* pFolder, LPCWSTR pszPath)
    {
        // Captions separated by '/'.
        CString strPath(pszPath);
        CTreeNode* pNode = pFolder;
        int nStart = 0;
        while (pNode != nullptr && nStart <= strPath.GetLength())
        {
            int nEnd = strPath.Find(L'/', nStart);
            CString strPart = strPath.Mid(nStart, (nEnd < 0 ? strPath.GetLength() : nEnd) - nStart);
            pNode = pNode->IsFolder() ? static_cast<CFolderItem*>(pNode)->FindChildByTitle(strPart) : nullptr;
            if (nEnd < 0)
            {
                break;
            }
            nStart = nEnd + 1;
        }
        return pNode;
    }

    static CFolderItem* AddFolder(CFolderItem* pParent, LPCWSTR pszTitle)
    {
        auto* pFolder = static_cast<CFolderItem*>(pParent->AddChildFolder(false, CRecordId(), -1, 0, true));
        pFolder->SetTitle(pszTitle, true);
        return pFolder;
    }

    static CNoteItem* AddNote(CFolderItem* pParent, LPCWSTR pszTitle, LPCWSTR pszText)
    {
        auto* pNote = static_cast<CNoteItem*>(pParent->AddChildNote(false, CRecordId(), -1, 0, true));
        pNote->SetTitle(pszTitle, true);
        SetText(pNote, pszText);
        return pNote;
    }

    static void SetText(CTreeNode* pNote, LPCWSTR pszText)
    {
        CRichTextDocument body;
        SetDocumentPlainText(body, pszText);
        ASSERT_TRUE(static_cast<CNoteItem*>(pNote)->SetDocument(body, true));
    }

    // Indented "F caption" / "N caption: text" lines of the folder's content.
    static std::wstring Outline(CFolderItem* pFolder, int nDepth = 0)
    {
        std::wstring out;
        for (int i = 0; i < pFolder->GetChildCount(false); ++i)
        {
            CTreeNode* pChild = pFolder->GetChild(i, false);
            out.append(static_cast<size_t>(nDepth) * 2, L' ');
            out += pChild->IsFolder() ? L"F " : L"N ";
            out += static_cast<LPCWSTR>(pChild->GetTitle(false));
            if (pChild->IsFolder())
            {
                out += L"\n" + Outline(static_cast<CFolderItem*>(pChild), nDepth + 1);
                continue;
            }
            out += L": ";
            out += static_cast<LPCWSTR>(NoteText(pChild));
            out += L"\n";
        }
        return out;
    }

    // The shared file's root content, read from the file.
    std::wstring SharedOutline()
    {
        CDataCenter shared(&m_language, true);
        EXPECT_EQ(CDataCenter::kLoadOk, shared.LoadFile(m_strShared, nullptr));
        CFolderItem* pBin = shared.GetRecycleBin(false);
        EXPECT_EQ(nullptr, pBin) << "the shared file deletes for good";
        return Outline(shared.GetRootFolder());
    }

    // The Sync folder's content as stored in computer i's file.
    std::wstring StoredOutline(int i)
    {
        Reopen(i);
        return Outline(SyncFolder(i));
    }

    TestLogHost m_host{110, L"Quillmarsh Project"};
    CLanguage m_language;
    TempFolder m_folder;
    ScriptedDialogs m_dialogs;
    CString m_paths[2];
    CString m_strShared;
    CRecordId m_relIds[2];
    std::unique_ptr<CDataCenter> m_computers[2];
};
