/*
 * Runs the editor's word scan and its modal spell check dialog against two small dictionaries
 * written to a temporary folder. SetUp installs a manager for the process, and TearDown takes it
 * away again. SpellCheck and Execute do not return while a dialog is up, so the answers come from
 * a callback handed to a modal driver. The callback reads the dialog's fields and sends the
 * commands that end it; the test body then checks the words asked about, the resulting text and
 * the undo steps.
 */
#include "DialogTestSupport.h"
#include "FxEditTestSupport.h"
#include "SpellTestSupport.h"

#include "Shared/controls/SButton.h"
#include "Shared/controls/SDropButtonEx.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/editor/spelling/SpellCheckerDlg.h"
#include "Shared/editor/spelling/SpellCheckerMgr.h"
#include "Shared/editor/spelling/SpellSuggestionList.h"
#include "tests/framework/BareEnginePrefs.h"
#include "tests/framework/TempFolder.h"

#include <functional>
#include <string>
#include <vector>

namespace
{
// Two tiny dictionaries ("Alpha" selected) behind the process's manager.
class FxEditSpellCheckTest : public FxEditTest
{
protected:
    void SetUp() override
    {
        // The base opens the host window in which MakeNote creates its editors.
        FxEditTest::SetUp();
        m_strFolder = m_dictionaries.Path() + L"\\";
        WriteDictionary(m_strFolder, L"alpha", "the\ncat\nhello\nworld\nfinal\n");
        WriteDictionary(m_strFolder, L"beta", "blah\n");
        WriteBytes(m_strFolder + L"alpha.ini", Utf16(Description(L"Alpha", kSignature, L"alpha")));
        WriteBytes(m_strFolder + L"beta.ini", Utf16(Description(L"Beta", kSignature, L"beta")));
        // Set before the manager is built, so the choice is already there when the manager starts.
        // It is the display name "Alpha", the one SelectDictionary takes.
        m_prefs.m_strLastUsedSpellDictionary = L"Alpha";
        m_pManager = std::make_unique<CSpellCheckerMgr>(m_strFolder, CString());
        SetSpellCheckerMgr(m_pManager.get());
    }
    void TearDown() override
    {
        // The process holds a bare pointer while the fixture owns the manager, so the pointer is
        // cleared before the object is destroyed.
        SetSpellCheckerMgr(nullptr);
        m_pManager.reset();
        FxEditTest::TearDown();
    }

    // Returns null if the window cannot be created. The editor belongs to m_editors, so the
    // pointer is good until the base's TearDown clears that list.
    CFxEdit* MakeNote(LPCWSTR pszText)
    {
        auto pEdit = std::make_unique<CFxEdit>(m_language.Get());
        if (!pEdit->Create(&m_host, FxEditModeRich, false, true, false))
        {
            return nullptr;
        }
        pEdit->MoveWindow(0, 0, kHostWidth, kHostHeight);
        pEdit->SetText(pszText, false);
        m_editors.push_back(std::move(pEdit));
        return m_editors.back().get();
    }

    CDialogTestLanguage m_language;
    CBareEnginePrefs m_prefs;
    TempFolder m_dictionaries;
    CString m_strFolder;
    std::unique_ptr<CSpellCheckerMgr> m_pManager;
};

// Collects the words a spell check would visit by repeating NextSpellWord, which moves the
// paragraph and both indices itself. Start and end are inclusive: "Play" at 0 to 3 is cut with
// length 4, and the next search begins at 4.
std::vector<std::wstring> Words(CFxEdit& edit)
{
    std::vector<std::wstring> words;
    int nParagraph = 0;
    int nStart = 0;
    int nEnd = 0;
    while (edit.NextSpellWord(nParagraph, nStart, nEnd))
    {
        words.emplace_back(edit.GetParagraph(nParagraph).GetText().Mid(nStart, nEnd - nStart + 1).GetString());
        nStart = nEnd + 1;
    }
    return words;
}

CString FieldText(CFxEdit* pField)
{
    CString strText;
    pField->GetText(strText);
    return strText;
}

// Stands in for the user's typing. The notification is sent, not posted, so the dialog has reacted
// to the new text by the time this returns.
void TypeInto(CWnd& dialog, CFxEdit* pField, LPCWSTR pszText)
{
    pField->SetText(pszText, true);
    dialog.SendMessage(UWM_EDITOR_MODIFIED, reinterpret_cast<WPARAM>(pField->GetSafeHwnd()), 0);
}
} // namespace

// "mp3" and "2nd" drop out for their digits, "a" and "x" for their length, and "here" because it
// is a link. The apostrophe stays inside "don't", while the underscore splits "yes_no" in two.
TEST_F(FxEditSpellCheckTest, WordsSkipDigitsSingleLettersAndLinks)
{
    CFxEdit* pEdit = MakeNote(L"");
    CRichTextDocument document;
    for (LPCWSTR pszText : {L"Play mp3 files, a don't 2nd x=yes_no", L"\x00BFQu\x00E9? see here now", L"",
                            L"\x4E2D\x6587 end."})
    {
        CRichTextLine line;
        line.SetText(pszText);
        document.InsertLine(line);
    }
    const CString strTarget(L"https://example.com/");
    // The range is inclusive: in the second paragraph the leading mark is index 0, so "here"
    // covers 10 to 13.
    document.GetLine(1)->SetLink(10, 13, &strTarget);
    ASSERT_TRUE(pEdit->LoadDocument(document, 0, 0, 0, 0, 0, nullptr));
    EXPECT_EQ((std::vector<std::wstring>{L"Play", L"files", L"don't", L"yes", L"no", L"Qu\x00E9", L"see", L"now",
                                         L"\x4E2D\x6587", L"end"}),
              Words(*pEdit));
}

// The n-th dialog gets the n-th answer. "Teh" raises no dialog because "correct all" was given for
// "teh", and the second "zork" none because of "ignore all". "final" is asked about only because
// the switch at "blah" leaves Beta in charge, which does not know it.
TEST_F(FxEditSpellCheckTest, ARunAnswersThroughTheDialogsButtons)
{
    CMessageBoxRecorder boxes;
    CFxEdit* pEdit = MakeNote(L"teh cat\r\nhelo Teh wrld\r\nzork qux zork\r\nblah\r\nfinal");
    std::vector<std::wstring> flagged;
    std::vector<std::function<void(CSpellCheckerDlg&)>> answers = {
        [](CSpellCheckerDlg& d) {
            TypeInto(d, d.GetCorrectionField(), L"the");
            SendCommand(d, 14468); // correct all
        },
        [](CSpellCheckerDlg& d) {
            EXPECT_EQ(CString(L"hello"), FieldText(d.GetCorrectionField()));
            SendCommand(d, 14467); // correct
        },
        [](CSpellCheckerDlg& d) { SendCommand(d, 14464); }, // ignore
        [](CSpellCheckerDlg& d) { SendCommand(d, 14465); }, // ignore all
        [](CSpellCheckerDlg& d) { SendCommand(d, 14466); }, // add to the dictionary
        [](CSpellCheckerDlg& d) { d.GetLanguageButton()->SendMessage(WM_COMMAND, 2, 0); }, // Beta
        [](CSpellCheckerDlg& d) { SendCommand(d, 14469); }, // close
    };
    size_t nAnswer = 0;
    CModalDriver<CSpellCheckerDlg> driver([&](CSpellCheckerDlg& dialog) {
        CString strWord;
        // The context field has the questioned word selected, so its selection tells which word
        // the run stopped at.
        dialog.GetContextField()->GetSelectedText(strWord, -1);
        flagged.emplace_back(strWord.GetString());
        if (nAnswer < answers.size())
        {
            answers[nAnswer++](dialog);
        }
        else
        {
            // A dialog beyond the planned ones is closed, so that it shows up as an extra flagged
            // word and does not keep the modal loop running.
            SendCommand(dialog, 14469);
        }
    });
    pEdit->SpellCheck();
    EXPECT_EQ((std::vector<std::wstring>{L"teh", L"helo", L"wrld", L"zork", L"qux", L"blah", L"final"}), flagged);
    CString strText;
    pEdit->GetText(strText);
    EXPECT_EQ(CString(L"the cat\r\nhello the wrld\r\nzork qux zork\r\nblah\r\nfinal"), strText);
    EXPECT_TRUE(boxes.Shown().empty()); // closing ends the run silently
    EXPECT_EQ(CString(L"Beta"), m_pManager->GetSelectedLanguageName());
    // "qux" was added while Alpha was in use, before the switch to Beta, so Alpha has to be
    // selected again to find it.
    ASSERT_TRUE(m_pManager->SelectDictionary(L"Alpha"));
    EXPECT_NE(0, m_pManager->IsWordCorrect(L"qux")); // added to Alpha's own list

    // Every replacement is its own step.
    ASSERT_TRUE(pEdit->Undo());
    // The last replacement, "Teh" in the second paragraph, goes back first; "helo" and "teh" need
    // one more step each.
    pEdit->GetText(strText);
    EXPECT_EQ(CString(L"the cat\r\nhello Teh wrld\r\nzork qux zork\r\nblah\r\nfinal"), strText);
    ASSERT_TRUE(pEdit->Undo());
    ASSERT_TRUE(pEdit->Undo());
    pEdit->GetText(strText);
    EXPECT_EQ(CString(L"teh cat\r\nhelo Teh wrld\r\nzork qux zork\r\nblah\r\nfinal"), strText);

    // All words known: only the completion message.
    pEdit->SetText(L"the cat, hello world", false);
    flagged.clear();
    // Alpha is still selected from the check above; Beta would stop at these words.
    pEdit->SpellCheck();
    EXPECT_TRUE(flagged.empty());
    EXPECT_EQ(std::vector<std::wstring>{L"Complete."}, boxes.Shown());
}

// One callback serves two dialogs, told apart by nStep: the first ends by activating a suggestion,
// the second by the menu item for more dictionaries.
TEST_F(FxEditSpellCheckTest, TheDialogFollowsTheCorrectionAndTheSuggestions)
{
    CFxEdit* pEdit = MakeNote(L"helo");
    int nStep = 0;
    CModalDriver<CSpellCheckerDlg> driver([&](CSpellCheckerDlg& dialog) {
        CSpellSuggestionList* pList = dialog.GetSuggestionList();
        CFxEdit* pCorrection = dialog.GetCorrectionField();
        CSButton* pCorrect = dialog.GetButton(CSpellCheckerDlg::IdCorrect);
        ++nStep;
        if (nStep == 1)
        {
            // A suggestion chosen, then typing away from it.
            ASSERT_GE(pList->GetRowCount(), 1);
            EXPECT_EQ(pCorrect, dialog.GetDefaultButton());
            pList->SetCurRow(0);
            EXPECT_EQ(CString(L"hello"), FieldText(pCorrection));
            TypeInto(dialog, pCorrection, L"hellox");
            // Text that no longer equals the suggestion clears the list's selection, so choosing
            // row 0 again later counts as a new choice.
            EXPECT_EQ(-1, pList->GetCurRow());
            TypeInto(dialog, pCorrection, L"");
            EXPECT_FALSE(pCorrect->IsWindowEnabled());
            EXPECT_TRUE(dialog.GetButton(CSpellCheckerDlg::IdClose)->IsWindowEnabled());
            SendCommand(dialog, 14467); // disabled: nothing
            EXPECT_TRUE(dialog.IsWindowVisible());
            // The language in use changes nothing.
            dialog.GetLanguageButton()->SendMessage(WM_COMMAND, 1, 0);
            EXPECT_TRUE(dialog.IsWindowVisible());
            // A double click on a suggestion corrects with it.
            pList->SetCurRow(0);
            pList->OnRowActivated(CPoint(0, 0));
        }
        else
        {
            // The download item ends the dialog.
            CSDropButtonEx::OnMenuChoice(dialog.GetLanguageButton(), CSpellCheckerDlg::IdMoreDictionaries);
        }
    });
    CSpellCheckerDlg first(m_language.Get());
    // 2 and 5 are the inclusive bounds of "helo" within the context sentence. The correction was
    // emptied in the callback, so the "hello" below comes from the activated row.
    EXPECT_EQ(CSpellCheckerDlg::ResultCorrect, first.Execute(pEdit, L"A helo there", 2, 5));
    EXPECT_EQ(CString(L"hello"), first.GetCorrection());
    CSpellCheckerDlg second(m_language.Get());
    EXPECT_EQ(IDCANCEL, second.Execute(pEdit, L"A helo there", 2, 5));
    EXPECT_EQ(2, nStep);
}

TEST_F(FxEditSpellCheckTest, WithoutDictionariesOnlyCloseWorks)
{
    TempFolder empty;
    CSpellCheckerMgr manager(empty.Path() + L"\\", CString());
    SetSpellCheckerMgr(&manager);
    CFxEdit* pEdit = MakeNote(L"word");
    bool bChecked = false;
    CModalDriver<CSpellCheckerDlg> driver([&](CSpellCheckerDlg& dialog) {
        // Takes the ids between these two as consecutive. Close is checked apart, as it has to
        // stay enabled.
        for (int nId = CSpellCheckerDlg::IdIgnore; nId <= CSpellCheckerDlg::IdCorrectAll; ++nId)
        {
            EXPECT_FALSE(dialog.GetButton(nId)->IsWindowEnabled()) << nId;
        }
        EXPECT_TRUE(dialog.GetButton(CSpellCheckerDlg::IdClose)->IsWindowEnabled());
        EXPECT_EQ(CString(L"Zorq"), FieldText(dialog.GetCorrectionField()));
        CString strLanguage;
        dialog.GetLanguageButton()->GetWindowText(strLanguage);
        EXPECT_EQ(CString(L"None"), strLanguage);
        SendCommand(dialog, 14464);
        // Read before the close command below. It also shows at the end that the callback ran at
        // all.
        bChecked = dialog.IsWindowVisible() != FALSE;
        SendCommand(dialog, 14469);
    });
    CSpellCheckerDlg dialog(m_language.Get());
    EXPECT_EQ(IDCANCEL, dialog.Execute(pEdit, L"Zorq", 0, 3));
    EXPECT_TRUE(bChecked);
}
