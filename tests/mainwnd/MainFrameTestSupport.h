/*
 * Gives the main window tests their common ground: a small data file on disk, a real main window
 * over it, and message boxes that answer themselves. SetUp writes the file with a data center of
 * its own; OpenFrame then loads it into a second one and builds the window, so the tests start
 * from stored data. The helpers act on the window as a user would and call Pump afterwards, so
 * that queued work is done before a test looks at the result. ScriptedBoxes and the message box
 * hook belong to the whole process, so SetUp prepares them anew for each test and TearDown removes
 * the hook.
 */
#pragma once

#include "Shared/controls/MsgBoxes.h"
#include "Shared/core/Language.h"
#include "Shared/core/MirroredLayout.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/editor/win32/FxEdit.h"
#include "Shared/storage/CachedFile.h"
#include "Shared/themes/ResourceFolders.h"
#include "Shared/themes/Skin.h"
#include "app/core/MainAppConnector.h"
#include "app/core/Prefs.h"
#include "app/mainwnd/MainFrame.h"
#include "app/mainwnd/NotesTreeCtl.h"
#include "app/model/DataCenter.h"
#include "app/model/FolderItem.h"
#include "app/model/NoteItem.h"
#include "tests/framework/TempFolder.h"
#include "tests/framework/WindowTestSupport.h"
#include "tests/storage/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

// GoogleTest finds this overload by the argument's type and prints the text in a failed comparison
// instead of the object's bytes.
inline void PrintTo(const CString& strText, std::ostream* pOut)
{
    *pOut << '"' << CStringA(strText).GetString() << '"';
}

// Dispatches what is queued; a queue that never drains (a message that
// keeps posting itself) fails the test with the message seen last.
inline void Pump()
{
    MSG msg;
    int nCount = 0;
    // WM_QUIT is taken out like any other message and does not end the loop, which runs until the
    // queue is empty or the limit below is reached.
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
        if (++nCount == 20000)
        {
            wchar_t szClass[64] = {};
            ::GetClassNameW(msg.hwnd, szClass, 64);
            ADD_FAILURE() << "the queue does not drain: message 0x" << std::hex << msg.message << " to "
                          << CStringA(szClass).GetString() << " wParam " << msg.wParam;
            return;
        }
    }
}

// Message boxes answered from a script; their texts are kept.
struct ScriptedBoxes
{
    // Has the signature of the message box hook. Each box gets the same answer until the next
    // Reset, and texts and styles are added together, so the same index in both lists means the
    // same box.
    static int Answer(const CString& strText, UINT nStyle, const CString&)
    {
        s_texts.push_back(strText);
        s_styles.push_back(nStyle);
        return s_nAnswer;
    }
    static void Reset(int nAnswer)
    {
        s_texts.clear();
        s_styles.clear();
        s_nAnswer = nAnswer;
    }
    // Static, so the record outlives a single test and has to be emptied by Reset.
    static inline std::vector<CString> s_texts;
    static inline std::vector<UINT> s_styles;
    static inline int s_nAnswer = IDOK;
};

// A data file with a folder "Projects" holding the notes "First" ("one")
// and "Second" ("two"), the program's connector, language, skin and
// preferences, and the main window over the file (OpenFrame).
class MainFrameTest : public ::testing::Test
{
protected:
    MainFrameTest() : m_language(GetResourceFolder(ResourceFolderLanguages)) {}

    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body but still runs TearDown, which copes with a
        // frame and a data center that were never created.
        ASSERT_TRUE(m_language.Load(L"English (Default)"));
        IsMirroredLayout(true);
        m_prefs.ResetToDefaults();
        // No update check or backup from the window's timers while a test runs.
        m_prefs.m_bInternetCheckForAutoUpdate = false;
        m_prefs.m_bBackupPrefsEnableAutobackup = false;
        ASSERT_TRUE(m_skin.LoadFromFile(GetDefaultResourceFolder(ResourceFolderSkins) + L"SkinInfo.ini", L"", false));
        ScriptedBoxes::Reset(IDOK);
        SetAppMessageBoxHook(&ScriptedBoxes::Answer);
        CCachedFile::SetRetryPrompt(nullptr);
        m_strPath = m_folder.File(L"notes.ddb");
        // This data center lives only until the end of SetUp, so it is gone before OpenFrame loads
        // the same file.
        CDataCenter dataCenter(&m_language, false);
        ASSERT_TRUE(dataCenter.CreateFile(m_strPath, nullptr));
        auto* pFolder =
            static_cast<CFolderItem*>(dataCenter.GetRootFolder()->AddChildFolder(false, CRecordId(), -1, 0, true));
        pFolder->SetTitle(L"Projects", true);
        AddNote(pFolder, L"First", L"one");
        AddNote(pFolder, L"Second", L"two");
    }

    void TearDown() override
    {
        // The window works on the notes of the data center, so it has to go first.
        m_pFrame.reset();
        m_pDataCenter.reset();
        MSG msg;
        // Closing a main window can leave a WM_QUIT in the thread's queue, where it would end the
        // first message loop of the next test.
        while (::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
        {
        }
        SetAppMessageBoxHook(nullptr);
        IsMirroredLayout(true);
    }

    static CNoteItem* AddNote(CFolderItem* pFolder, LPCWSTR pszTitle, LPCWSTR pszText)
    {
        auto* pNote = static_cast<CNoteItem*>(pFolder->AddChildNote(false, CRecordId(), -1, 0, true));
        pNote->SetTitle(pszTitle, true);
        CRichTextDocument document;
        SetDocumentPlainText(document, pszText);
        pNote->SetDocument(document, false);
        return pNote;
    }

    // Opens the file (over a file that follows the plan, when given) and
    // builds the main window.
    void OpenFrame(const std::shared_ptr<storetest::FaultPlan>& pPlan = nullptr)
    {
        // The assignment destroys a data center still held from an earlier call, and only after
        // the new one exists. Tests that call this more than once therefore reset the frame and
        // then the data center themselves.
        m_pDataCenter = std::make_unique<CDataCenter>(m_pLanguage, false);
        if (pPlan != nullptr)
        {
            // The factory has to be in place before LoadFile opens the data file. The lambda
            // copies the shared pointer, so the test and the file work with the same plan, and the
            // test can switch faults on while the window is open.
            m_pDataCenter->GetDatabase().GetDataFile().SetFileFactory([pPlan]()
                                                                      { return new storetest::FaultyFile(pPlan); });
        }
        ASSERT_EQ(CDataCenter::kLoadOk, m_pDataCenter->LoadFile(m_strPath, nullptr));
        m_pFrame = std::make_unique<CMainFrame>(false, m_pLanguage);
        ASSERT_TRUE(m_pFrame->IsConstructed());
        Pump();
    }

    CFolderItem* Projects() { return static_cast<CFolderItem*>(m_pDataCenter->GetRootFolder()->GetChild(0, false)); }
    // Looks the note up at each call, because every OpenFrame builds new nodes and a pointer kept
    // from an earlier round would dangle.
    CNoteItem* Note(int nIndex) { return static_cast<CNoteItem*>(Projects()->GetChild(nIndex, false)); }

    // Selects the node in the tree as a click does.
    void Select(CTreeNode* pNode)
    {
        m_pFrame->GetTree()->SelectNode(pNode, true, true);
        Pump();
    }

    // Reads the document from the note and not from the editor, so typing that has not been stored
    // does not show up here.
    static CString StoredText(CTreeNode* pNote)
    {
        CRichTextDocument document;
        static_cast<CNoteItem*>(pNote)->GetDocument(document);
        CString strText;
        DocumentToPlainText(document, strText);
        return strText;
    }

    CString EditorText()
    {
        CString strText;
        m_pFrame->GetEditor()->GetText(strText);
        return strText;
    }

    // Types at the end of the editor's text, as one undo step.
    void Type(LPCWSTR pszText)
    {
        CFxEdit* pEditor = m_pFrame->GetEditor();
        // An empty selection at the text's length is a caret at the end: in "one" it stands at 3,
        // and inserting " more" gives "one more".
        pEditor->SetSelection(pEditor->GetTextLength(), pEditor->GetTextLength());
        pEditor->InsertText(pszText, true, false);
        Pump();
    }

    // A right-to-left module over the program's English one, in a folder of
    // its own; it becomes the process's language.
    std::unique_ptr<CLanguage> MakeMirroredLanguage()
    {
        const CString strFolder = m_folder.File(L"Languages");
        ::CreateDirectoryW(strFolder, nullptr);
        ::CopyFileW(GetResourceFolder(ResourceFolderLanguages) + L"English.lng", strFolder + L"\\English.lng", FALSE);
        // The build number and the signature come from the connector, so the module carries the
        // values of the running program instead of fixed ones that could fall behind.
        const std::wstring text = std::wstring(L"FileDescription=Hebrew\r\nRequiredAppBuildNumber=") +
                                  std::to_wstring(m_connector.GetMinResourceBuildNumber()) +
                                  L"\r\nProjectSignature=" + m_connector.GetProjectSignature().GetString() +
                                  L"\r\nOK_BUTTON=\x05D0\x05D9\x05E9\x05D5\x05E8\r\n";
        // The file is written as UTF-16 with the low byte first, which the two leading bytes
        // announce. Each character follows in that order, so U+05D0 becomes D0 05.
        std::string bytes = "\xFF\xFE";
        for (wchar_t ch : text)
        {
            bytes += static_cast<char>(ch & 0xFF);
            bytes += static_cast<char>(ch >> 8);
        }
        CFile file(strFolder + L"\\Hebrew.lng", CFile::modeCreate | CFile::modeWrite);
        file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
        // Closed before the language is loaded, so the complete text is on disk and the write
        // handle is not in the way.
        file.Close();
        auto pLanguage = std::make_unique<CLanguage>(strFolder + L"\\");
        pLanguage->Load(L"Hebrew");
        return pLanguage;
    }

    // Members are destroyed from the bottom up: the frame goes first, then the data center, and
    // the preferences, languages and connector they rely on come later. New members should keep
    // that order.
    CMainAppConnector m_connector;
    CLanguage m_language;
    // Does not own the language. OpenFrame hands it to the data center and the window, so whatever
    // it points to must outlive both.
    CLanguage* m_pLanguage = &m_language;
    CPrefs m_prefs;
    CSkin m_skin;
    TempFolder m_folder;
    CString m_strPath;
    std::unique_ptr<CDataCenter> m_pDataCenter;
    std::unique_ptr<CMainFrame> m_pFrame;
};
