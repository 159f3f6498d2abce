/*
 * Checks how a program folder and a resource kind become the path of a resource sub-folder, and
 * then uses that path for real. The first tests compare FindResourceFolder with hand-written
 * paths, one of them over a folder tree built for the test. The later ones take
 * GetResourceFolder's answer, compare the default folders with it, and load the English language
 * module from it. That last test runs in strict order: folder, module list, load, then single
 * texts, since each step needs the one before.
 */
#include "Shared/themes/ResourceFolders.h"

#include "Shared/core/FileUtils.h"
#include "Shared/core/Language.h"
#include "Shared/core/LanguagesMgr.h"
#include "tests/core/TestLogHost.h"
#include "tests/themes/FolderTree.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace
{
// Skins exists both in Tool and in its parent Apps, so a search that began at the parent would
// return the wrong one and fail. Dictionaries exists only in the root, two levels above Tool, yet
// the expected path is the one under Apps, where no such folder was made: the parent's path is
// returned without a check that it exists.
TEST_F(FolderTree, ProgramFolderFirstThenItsParentUntested)
{
    Make(L"Dictionaries");
    Make(L"Apps\\Languages");
    Make(L"Apps\\Skins");
    CString apps = m_strRoot + L"Apps\\";
    CString tool = Make(L"Apps\\Tool");
    Make(L"Apps\\Tool\\Skins");

    struct Case
    {
        // A plain int, so that the table can also hold 4, for which an empty path is expected.
        int nKind;
        CString expected;
    };
    const Case cases[] = {
        {ResourceFolderSkins, tool + L"Skins\\"},          // the program folder's own wins
        {ResourceFolderLanguages, apps + L"Languages\\"},  // the parent's
        {ResourceFolderSounds, apps + L"Sounds\\"},        // the parent's, although missing
        {ResourceFolderDictionaries, apps + L"Dictionaries\\"}, // two levels up is not searched
        {4, CString()},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, FindResourceFolder(tool, c.nKind)) << c.nKind;
    }
}

TEST(ResourceFolders, ARootHasNoParent)
{
    // Whether or not the folders exist, a root names its own sub-folder.
    EXPECT_EQ(CString(L"C:\\Sounds\\"), FindResourceFolder(L"C:\\", ResourceFolderSounds));
    // An empty program folder still gets its separator, so the result starts with a backslash.
    EXPECT_EQ(CString(L"\\Skins\\"), FindResourceFolder(CString(), ResourceFolderSkins));
    // The program folder does not exist, so neither does a sub-folder of it, and the answer comes
    // from its parent, C:\. The trailing backslash must not count as a level of its own.
    EXPECT_EQ(CString(L"C:\\Dictionaries\\"),
              FindResourceFolder(L"C:\\qm_no_such_program_folder\\", ResourceFolderDictionaries));
}

TEST(ResourceFolders, DefaultSkinFolderIsInsideTheSkinsFolder)
{
    // Expected values are built from GetResourceFolder, so the test holds wherever the executable
    // lies. Skins get one more level, while languages use the same folder for both calls.
    EXPECT_EQ(GetResourceFolder(ResourceFolderSkins) + L"Vevo Rovar\\", GetDefaultResourceFolder(ResourceFolderSkins));
    EXPECT_EQ(GetResourceFolder(ResourceFolderLanguages), GetDefaultResourceFolder(ResourceFolderLanguages));
}

// The English module that the build places beside the executables.
class InstalledEnglish : public ::testing::Test
{
protected:
    // A member of the fixture, so it exists before the test body creates its language objects and
    // outlives them.
    TestLogHost m_host{110, L"Quillmarsh Project"};
};

TEST_F(InstalledEnglish, IsFoundAndLoadsCleanly)
{
    CString folder = GetResourceFolder(ResourceFolderLanguages);
    ASSERT_TRUE(FolderExists(folder)) << CStringA(folder).GetString();
    CLanguagesMgr modules(folder);
    // The result is an index, so 0 already means found.
    ASSERT_GE(modules.FindModule(L"English (Default)"), 0);

    CLanguage language(folder);
    ASSERT_TRUE(language.Load(L"English (Default)"));
    EXPECT_FALSE(language.IsRightToLeft());
    EXPECT_STREQ(L"Bytes", language.GetString(L"SIZE_BYTES"));
    EXPECT_STREQ(L"Kb", language.GetString(L"SIZE_KB"));
    EXPECT_STREQ(L"Mb", language.GetString(L"SIZE_MB"));
    EXPECT_STREQ(L"Gb", language.GetString(L"SIZE_GB"));
    // The texts must keep their ^ markers literally.
    EXPECT_NE(nullptr, wcsstr(language.GetString(L"ERR_CORRUPTED_OR_LOCKED_FILE"), L"^filename"));
    EXPECT_NE(nullptr, wcsstr(language.GetString(L"ERR_WRONG_DATA_FILE_APP"), L"^appname"));
    // A real line feed character is expected here, not a backslash followed by an n.
    EXPECT_NE(nullptr, wcschr(language.GetString(L"WIZARDDLG_SAMPLE_TREE_NOTE_TEMPLATE_TEXT"), L'\n'));
    // An empty text would pass this check too; the same key in the list below covers that.
    EXPECT_EQ(nullptr, wcschr(language.GetString(L"MENU_FILE_OPEN"), L'&'));

    // For these keys the wording is left open and only an empty text fails.
    const LPCWSTR keys[] = {
        L"OK_BUTTON",
        L"CANCEL_BUTTON",
        L"YES",
        L"MSG_ERROR_CAPTION",
        L"MSG_CONFIRMATION_CAPTION",
        L"ERR_CANNOT_LOAD_SKIN",
        L"ERR_CANNOT_WRITE_FILE",
        L"ERR_CANNOT_LOAD_FILE",
        L"ERR_FILE_DOES_NOT_EXISTS",
        L"ERR_CORRUPTED_FILE",
        L"ERR_INCORRECT_FILE_TYPE",
        L"ERR_WRONG_FILE_VERSION",
        L"ERR_WRITE_PROTECTED_FILE",
        L"ERR_CANNOT_LOAD_ROOT_FOLDER",
        L"ERR_CANNOT_SAVE_FILE",
        L"ERR_CANNOT_DELETE_FILE",
        L"ERR_CUT_ON_DEFAULT_FOLDERS_NOT_ALLOWED",
        L"MAIN_WND_STATUS_BUSY",
        L"MAIN_WND_STATUS_SAVING",
        L"MAIN_WND_STATUS_WAIT",
        L"FOLDER_RECYCLE_BIN",
        L"COPENFILEDLG_CAPTION",
        L"BACKUP_DLG_CAPTION",
        L"HTTP_COMMUNICATION_ERROR",
        L"HTTP_ERROR_OFFLINE",
        L"MENU_ITEM_ICON",
        L"MENU_HELP_ABOUT",
        L"MENU_ITEM_SORT_BY_INV_SORT_ORDER",
        L"MSG_NOTE_DELETE_CONFIRM",
        L"WIZARDDLG_SAMPLE_TREE_ROOT_FOLDER_NAME",
        L"WIZARDDLG_SAMPLE_TREE_ITEM_GIRT_IDEAS",
        L"WIZARDDLG_SAMPLE_TREE_ITEM_PUBLISHED_ARTICALES",
        L"WIZARDDLG_SAMPLE_TREE_ITEM_HOSTING",
        // Toolbar tooltips
        L"MENU_FILE_NEW",
        L"MENU_FILE_SAVE",
        L"MENU_FILE_OPEN",
        L"MENU_NEW_FOLDER",
        L"MENU_NEW_NOTE",
        L"MENU_EDIT_RENAME",
        L"MENU_EDIT_DELETE",
        L"MENU_TREE_EXPAND_ALL",
        L"MENU_TREE_COLAPSE_ALL",
        L"MENU_TOOLS_SEARCH",
        L"MENU_TOOLS_SHOWFILTERED",
        L"MENU_EDIT_FIND",
        L"MENU_EDIT_REPLACE",
        L"MENU_EDIT_UNDO",
        L"MENU_EDIT_REDO",
        L"MENU_EDIT_CUT",
        L"MENU_EDIT_COPY",
        L"MENU_EDIT_PASTE",
        L"PREV_BUTTON",
        L"NEXT_BUTTON",
        L"MENU_TOOLS_OPTIONS",
        L"ENABLE_SOUNDS",
        L"MENU_FILE_PRINT",
        L"MENU_EDIT_INSERT_IMAGE_SCAN_SUBMENU",
        L"MENU_HELP",
        L"EDITCTL_FONT_NAME",
        L"EDITCTL_FONT_SIZE",
        L"EDITCTL_BOLD_FONT",
        L"EDITCTL_ITALIC_FONT",
        L"EDITCTL_UNDERLINE_FONT",
        L"EDITCTL_STRIKETHROUGH_FONT",
        L"EDITCTL_INC_FONT",
        L"EDITCTL_DEC_FONT",
        L"EDITCTL_FONT_COLOR",
        L"EDITCTL_FONT_BK_COLOR",
        L"EDITCTL_FORMAT_PAINTER",
        L"EDITCTL_ALIGN_LEFT",
        L"EDITCTL_ALIGN_RIGHT",
        L"EDITCTL_ALIGN_CENTER",
        L"MENU_EDIT_BULLETS",
        L"MENU_EDIT_NUMBERS",
        L"MENU_EDIT_CHECK_SPELLING",
        L"MENU_ITEM_ALARM",
        L"MENU_EDIT_INSERT_TABLE",
        L"MENU_EDIT_INSERT_ATTACHMENT",
        L"MENU_EDIT_INSERT_IMAGE",
        L"MENU_EDIT_STAMP_DATE",
        L"MENU_EDIT_STAMP_TIME",
    };
    for (LPCWSTR pszKey : keys)
    {
        // EXPECT rather than ASSERT lets one run report each empty text, with its key in the
        // message.
        EXPECT_STRNE(L"", language.GetString(pszKey)) << CStringA(pszKey).GetString();
    }
}
} // namespace
