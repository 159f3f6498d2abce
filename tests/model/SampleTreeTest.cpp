/*
 * Checks the sample outline that the data center can generate: which sections appear, their exact
 * items and marks, some note texts, and what a repeated run adds. The tests call
 * GenerateSampleTree, look at the tree as text and compare whole dumps, line counts or single
 * lines. The five flags select the personal, professional, school, family and password sections,
 * in that order. Apart from the last check, the file is reopened first, so the comparison covers
 * what was stored.
 */
#include "ModelTestSupport.h"

#include <string>

namespace
{
// DumpTree ends each line with a line feed, so this is the number of items. Text after the last
// line feed would not be counted.
size_t CountLines(const std::wstring& text)
{
    size_t nLines = 0;
    for (wchar_t ch : text)
    {
        nLines += ch == L'\n' ? 1 : 0;
    }
    return nLines;
}
} // namespace

class SampleTreeTest : public ModelTest
{
protected:
    // Starts at the root's children, so the root's own caption is not in the dump and has to be
    // checked separately.
    std::wstring Dump()
    {
        std::wstring out;
        DumpTree(Root(), 0, out);
        return out;
    }
};

TEST_F(SampleTreeTest, NewFileHasOnlyTheNamedRoot)
{
    EXPECT_EQ(CString(L"My Notes"), Root()->GetTitle(false));
    EXPECT_EQ(static_cast<UINT32>(CDataCenter::kRootIcon), Root()->GetItemExtAttributes(true)->GetIcon());
    EXPECT_TRUE(Root()->IsExpanded(kTreeViewFiltered));
    EXPECT_EQ(0, Root()->GetChildCount(false));
}

TEST_F(SampleTreeTest, SchoolAndPasswordSectionsHaveTheirExactOutline)
{
    ASSERT_TRUE(m_pDataCenter->GenerateSampleTree(false, false, true, false, true));
    Reopen();
    // The four folders are the same under each of the three subjects. Six spaces mean depth 3:
    // section, Subjects, subject, folder.
    const std::wstring subject = L"      F Lectures 1016 T\n"
                                 L"      F Quotes 1022 T\n"
                                 L"      F Exercises 1018 T\n"
                                 L"      F Homework 1005 T\n";
    // A line with no number, such as Portals, stands for an item without an icon of its own. The
    // school part has 21 lines and the password part 34, the same numbers the next test adds up.
    const std::wstring expected = L"F School 1028 B E\n"
                                  L"  N Schedule 1014\n"
                                  L"  F Subjects 1018\n"
                                  L"    F Subject 1 1008 T\n" + subject +
                                  L"    F Subject 2 1008 T\n" + subject +
                                  L"    F Subject 3 1008 T\n" + subject +
                                  L"  F Special 1013\n"
                                  L"  F Favourites 1051\n"
                                  L"  F Miscellaneous 1009\n"
                                  L"F Passwords and Bookmarks 1023 B E\n"
                                  L"  F Websites 1020\n"
                                  L"    F Portals\n"
                                  L"      N Site 1 1020 T\n      N Site 2 1020 T\n      N Site 3 1020 T\n"
                                  L"    F Shopping 1036\n"
                                  L"      N Special Offers 1037\n"
                                  L"      N Site 1 1007 T\n      N Site 2 1007 T\n      N Site 3 1007 T\n"
                                  L"    F Forums 1022\n"
                                  L"      N Site 1 1026 T\n      N Site 2 1026 T\n      N Site 3 1026 T\n"
                                  L"    F Software 1042\n"
                                  L"      N Site 1 1039 T\n      N Site 2 1038 T\n      N Site 3 1040 T\n"
                                  L"    F Art 1016\n"
                                  L"      N Site 1 1006 T\n      N Site 2 1006 T\n      N Site 3 1006 T\n"
                                  L"  F Finance 1032\n"
                                  L"    F Banking 1033\n"
                                  L"    F Investments 1031\n"
                                  L"  F E-mail Accounts 1021\n"
                                  L"    N Gmail\n    N Yahoo Mail\n"
                                  L"  F Messengers 1022\n"
                                  L"    N ICQ\n    N MSN Live\n    N Google Talk\n"
                                  L"  F Web Hosting\n";
    EXPECT_EQ(expected, Dump());
}

TEST_F(SampleTreeTest, EverySectionHasItsItemsAndNoteBodies)
{
    ASSERT_TRUE(m_pDataCenter->GenerateSampleTree(true, true, true, true, true));
    Reopen();
    std::wstring dump = Dump();
    // Items per section: personal, professional, school, family, passwords.
    EXPECT_EQ(25u + 69u + 21u + 24u + 34u, CountLines(dump));
    // The line feed at the end makes the marks exact: a line with a further T or B would not
    // match. The leading spaces only set a minimum depth, since the search also matches inside a
    // deeper indent. An item without a caption shows two spaces before its icon.
    for (LPCWSTR pszLine : {L"F Personal 1001 B E\n", L"    N  1016\n", L"        N \n", L"  F Contacts 1024 B\n",
                            L"F Work 1029 B E\n", L"    F Product 3 1007 T\n", L"        F Drafts T\n",
                            L"      N Addresses 1008 T\n", L"    N CV 1007\n", L"F Family Records 1051 B E\n",
                            L"      F Medical History 1007\n", L"    N Funny Moments 1000\n"})
    {
        EXPECT_NE(std::wstring::npos, dump.find(pszLine)) << pszLine;
    }
    // The last trip's addresses are no task.
    size_t nTrip3 = dump.find(L"    F Trip 3 1035 T\n");
    ASSERT_NE(std::wstring::npos, nTrip3);
    // Searching from Trip 3 onwards passes over the earlier trips. The line feed right after 1008
    // excludes lines that have the task mark.
    EXPECT_NE(std::wstring::npos, dump.find(L"      N Addresses 1008\n", nTrip3));

    auto* pPersonal = static_cast<CFolderItem*>(Root()->GetChild(0, false));
    auto* pDiary = static_cast<CFolderItem*>(pPersonal->GetChild(0, false));
    CString strText;
    ASSERT_TRUE(m_pDataCenter->GetNoteText(pDiary->GetChild(0, false)->GetId(), strText));
    // Zero means that the text begins with these words; a text without them would give -1.
    EXPECT_EQ(0, strText.Find(L"Write here."));
}

TEST_F(SampleTreeTest, SecondRunAddsOnlyWhatIsMissing)
{
    ASSERT_TRUE(m_pDataCenter->GenerateSampleTree(false, false, true, false, false));
    // A renamed root, a renamed sample folder and, in its place, a note
    // with the folder's caption, which does not count as the folder.
    Root()->SetTitle(L"Mine", true);
    m_pDataCenter->SaveFolder(Root(), CFolderItem::kPartAll, true, false);
    auto* pSchool = static_cast<CFolderItem*>(Root()->GetChild(0, false));
    // Makes sure that index 2 is the expected folder before it is renamed; the steps below rely on
    // that position.
    ASSERT_EQ(CString(L"Special"), pSchool->GetChild(2, false)->GetTitle(false));
    pSchool->GetChild(2, false)->SetTitle(L"Renamed", true);
    // A match by caption alone would take this note for the missing folder and add nothing.
    AddNote(pSchool, L"Special");
    m_pDataCenter->SaveFolder(pSchool, CFolderItem::kPartAll, true, false);
    Reopen();
    std::wstring before = Dump();

    ASSERT_TRUE(m_pDataCenter->GenerateSampleTree(false, false, true, false, true));
    Reopen();
    std::wstring after = Dump();
    EXPECT_EQ(CString(L"Mine"), Root()->GetTitle(false));
    // The school section got back only the renamed folder, appended; then
    // comes the new section.
    const std::wstring added = L"  F Special 1013\n";
    // The old dump can be an exact prefix because School is the last section so far and the
    // missing folder is added at its end. If the items were inserted elsewhere, this would fail.
    ASSERT_EQ(before, after.substr(0, before.size()));
    EXPECT_EQ(added, after.substr(before.size(), added.size()));
    EXPECT_EQ(before.size() + added.size(), after.find(L"F Passwords and Bookmarks 1023 B E\n"));
    // School had 21 lines, and the added note made it 22. One restored folder and the 34 lines of
    // the new section bring the total to 57.
    EXPECT_EQ(CountLines(before) + 1u + 34u, CountLines(after));

    ASSERT_TRUE(m_pDataCenter->GenerateSampleTree(false, false, true, false, true));
    // A further run with the same flags finds everything in place and must leave the tree as it
    // is.
    EXPECT_EQ(after, Dump());
}
