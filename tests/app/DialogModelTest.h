/*
 * Gives dialog tests a fresh data file for each test, with the language and skin loaded before
 * anything needs their texts or images. SetUp installs the scripted dialogs before it creates the
 * file, and TearDown goes the other way round: the data center ends first, then the scripted
 * dialogs are taken out. In between, a test grows a tree from Root with AddFolder and AddNote.
 */
#pragma once

#include "app/core/MainAppConnector.h"
#include "app/model/FolderItem.h"

#include "tests/model/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

// A host of the program's build (the skin asks for it), the English language
// module, the default skin, scripted model dialogs and a data center over a
// new file "test.ddb" in a temporary folder.
class DialogModelTest : public ::testing::Test
{
protected:
    class Host : public TestLogHost
    {
    public:
        Host() : TestLogHost(110, L"Quillmarsh Project") {}
        unsigned GetBuildNumber() override { return CMainAppConnector::kBuildNumber; }
    };

    DialogModelTest() : m_language(FindResourceFolder(GetModuleFolder(), ResourceFolderLanguages)) {}

    void SetUp() override
    {
        ASSERT_TRUE(m_language.Load(L"English (Default)"));
        ASSERT_TRUE(m_skin.LoadFromFile(GetDefaultResourceFolder(ResourceFolderSkins) + L"SkinInfo.ini", L"", false));
        SetModelDialogs(&m_dialogs);
        m_strPath = m_folder.File(L"test.ddb");
        m_pDataCenter = std::make_unique<CDataCenter>(&m_language, false);
        ASSERT_TRUE(m_pDataCenter->CreateFile(m_strPath, nullptr));
    }

    void TearDown() override
    {
        // Closed while the scripted dialogs, the language and the temporary folder still exist.
        m_pDataCenter.reset();
        SetModelDialogs(nullptr);
    }

    CFolderItem* Root() { return m_pDataCenter->GetRootFolder(); }

    CFolderItem* AddFolder(CFolderItem* pParent, LPCWSTR pszTitle)
    {
        auto* pFolder = static_cast<CFolderItem*>(pParent->AddChildFolder(false, CRecordId(), -1, 0, true));
        pFolder->SetTitle(pszTitle, true);
        return pFolder;
    }

    CNoteItem* AddNote(CFolderItem* pParent, LPCWSTR pszTitle)
    {
        auto* pNote = static_cast<CNoteItem*>(pParent->AddChildNote(false, CRecordId(), -1, 0, true));
        pNote->SetTitle(pszTitle, true);
        return pNote;
    }

    // Members end in reverse order, so the data center is declared below the language it points to
    // and the folder that holds its file.
    Host m_host;
    CLanguage m_language;
    CSkin m_skin;
    TempFolder m_folder;
    ScriptedDialogs m_dialogs;
    CString m_strPath;
    std::unique_ptr<CDataCenter> m_pDataCenter;
};
