/*
 * Lets data model tests run against a real database file without a window appearing. The fixture
 * creates the file and installs scripted dialogs, a test calls the data center through small
 * helpers, and then checks what the dialogs recorded, the tree's text dump or single database
 * fields. Answers must be put into the dialogs before the call that asks for them. Reopen replaces
 * the data center, so node pointers taken earlier must be fetched again through Root.
 */
#pragma once

#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/themes/ResourceFolders.h"
#include "app/model/DataCenter.h"
#include "app/model/ItemExtAttributes.h"
#include "app/model/ModelDialogs.h"
#include "app/model/NoteItem.h"
#include "tests/core/TestLogHost.h"
#include "tests/framework/TempFolder.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// One line per item below pFolder: indent, F/N, caption, then the icon and
// the task, bold and expanded marks that are set.
inline void DumpTree(CFolderItem* pFolder, int nDepth, std::wstring& out)
{
    // Parents come before their children, and the order among siblings is kept, so comparing two
    // dumps also compares the order. The folder passed in gets no line itself.
    for (int i = 0; i < pFolder->GetChildCount(false); ++i)
    {
        CTreeNode* pChild = pFolder->GetChild(i, false);
        out.append(static_cast<size_t>(nDepth) * 2, L' ');
        out += pChild->IsFolder() ? L"F " : L"N ";
        out += static_cast<LPCWSTR>(pChild->GetTitle(false));
        auto* pAttributes = static_cast<CItemExtAttributes*>(pChild->GetExtAttributes(false));
        // An item without attributes and one with icon 0 look alike in the dump: nothing follows
        // the caption.
        if (pAttributes != nullptr && pAttributes->GetIcon() != 0)
        {
            out += L" " + std::to_wstring(pAttributes->GetIcon());
        }
        if (pAttributes != nullptr && pAttributes->IsTask())
        {
            out += L" T";
        }
        if (pAttributes != nullptr && pAttributes->HasFlag(CItemExtAttributes::kBold))
        {
            out += L" B";
        }
        if (pChild->IsFolder() && static_cast<CFolderItem*>(pChild)->IsExpanded(kTreeViewFull))
        {
            out += L" E";
        }
        out += L"\n";
        if (pChild->IsFolder())
        {
            // Descends into collapsed folders too; the expanded state shows up as the E mark and
            // hides nothing.
            DumpTree(static_cast<CFolderItem*>(pChild), nDepth + 1, out);
        }
    }
}

// The plain text of the note's stored body.
inline CString NoteText(CTreeNode* pNode)
{
    // The cast is unchecked, so the caller must pass a note and not a folder.
    CRichTextDocument document;
    static_cast<CNoteItem*>(pNode)->GetDocument(document);
    CString strText;
    DocumentToPlainText(document, strText);
    return strText;
}

// Scripted answers for the data model's dialogs; records what was shown.
class ScriptedDialogs : public CModelDialogs
{
public:
    int RunAuthDialog(int nMode, CDataCenter&, CFolderItem*, CWnd*) override
    {
        m_authModes.push_back(nMode);
        return m_nAuthResult;
    }
    int RunCantOpenFileDialog(CDataCenter&, CWnd*) override
    {
        ++m_nCantOpenShown;
        return m_nCantOpenResult;
    }
    int RunAlarmEditor(CAlarmInfo& alarm, CWnd*) override
    {
        // Calling an empty std::function throws, so a test that sets no editor leaves the alarm as
        // it came.
        if (m_editAlarm)
        {
            m_editAlarm(alarm);
        }
        return m_nAlarmResult;
    }
    bool RunFileDialog(const FileDialogRequest& request, CWnd*, CString& strPath) override
    {
        m_fileRequests.push_back(request);
        // An empty scripted path stands for a cancelled dialog: the request is still recorded, but
        // the result is false.
        strPath = m_strFileAnswer;
        return !m_strFileAnswer.IsEmpty();
    }
    bool RunFilesDialog(const FileDialogRequest& request, CWnd*, CStringArray& paths) override
    {
        m_fileRequests.push_back(request);
        paths.Append(m_filesAnswer);
        return m_filesAnswer.GetSize() > 0;
    }
    int ShowMessage(const CString& strText, UINT nStyle, const CString&) override
    {
        // Throws before anything is recorded, so the question is missing from m_messages. The
        // thrown value is an int, which a handler for std::exception does not catch.
        if (m_bThrowOnMessage)
        {
            throw 1;
        }
        m_messages.push_back(strText);
        m_styles.push_back(nStyle);
        return m_nMessageAnswer;
    }
    bool IsShiftDown() override { return m_bShift; }
    bool GrantFileAccess(const CString&) override { return true; }

    int m_nAuthResult = kAuthCancel;
    int m_nCantOpenResult = kCantOpenCancel;
    int m_nCantOpenShown = 0;
    int m_nAlarmResult = kAlarmEditCancel;
    std::function<void(CAlarmInfo&)> m_editAlarm;
    CString m_strFileAnswer;
    CStringArray m_filesAnswer;
    // The default is IDOK, not IDYES, so a test that wants a yes/no question accepted must set the
    // answer itself.
    int m_nMessageAnswer = IDOK;
    bool m_bShift = false;
    bool m_bThrowOnMessage = false;
    std::vector<int> m_authModes;
    std::vector<FileDialogRequest> m_fileRequests;
    std::vector<CString> m_messages;
    std::vector<UINT> m_styles;
};

// A log host, the English language module, scripted dialogs and a data
// center over a new file in a temporary folder.
class ModelTest : public ::testing::Test
{
protected:
    ModelTest() : m_language(FindResourceFolder(GetModuleFolder(), ResourceFolderLanguages)) {}

    void SetUp() override
    {
        ASSERT_TRUE(m_language.Load(L"English (Default)"));
        SetModelDialogs(&m_dialogs);
        m_strPath = m_folder.File(L"test.ddb");
        m_pDataCenter = std::make_unique<CDataCenter>(&m_language, false);
        ASSERT_TRUE(m_pDataCenter->CreateFile(m_strPath, nullptr));
    }

    void TearDown() override
    {
        // The data center goes first, so that anything it asks while closing still reaches the
        // scripted dialogs.
        m_pDataCenter.reset();
        SetModelDialogs(nullptr);
    }

    // Closes the file and loads it again into a fresh data center.
    void Reopen()
    {
        m_pDataCenter.reset();
        m_pDataCenter = std::make_unique<CDataCenter>(&m_language, false);
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_EQ(CDataCenter::kLoadOk, m_pDataCenter->LoadFile(m_strPath, nullptr));
    }

    CFolderItem* Root() { return m_pDataCenter->GetRootFolder(); }
    CRecordDatabase& Database() { return m_pDataCenter->GetDatabase(); }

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

    CByteBuffer Field(const CRecordId& id, WORD nField)
    {
        CByteBuffer data;
        // ASSERT needs a function returning void, so a missing field is reported here and the test
        // goes on with whatever the buffer holds.
        EXPECT_TRUE(Database().GetField(id, nField, data)) << "field " << nField;
        return data;
    }

    bool HasField(const CRecordId& id, WORD nField)
    {
        CByteBuffer data;
        return Database().GetField(id, nField, data);
    }

    TestLogHost m_host{110, L"Quillmarsh Project"}; // matches the English module
    CLanguage m_language;
    TempFolder m_folder;
    ScriptedDialogs m_dialogs;
    CString m_strPath;
    // Declared last and so destroyed first, while the language, folder and dialogs declared above
    // it still exist.
    std::unique_ptr<CDataCenter> m_pDataCenter;
};
