/*
 * Checks what the main app connector reports to the shared code: its identity values, the action
 * number for a key press and the default toolbar buttons. Each test creates its own connector,
 * which registers itself globally on construction and unregisters on destruction, so two should
 * not be alive at once. No language is loaded in these tests.
 */
#include "app/core/MainAppConnector.h"

#include "Shared/framework/CArray.h"

#include <gtest/gtest.h>

TEST(MainAppConnector, IdentityAndPublishing)
{
    {
        // The inner block destroys the connector before the last check, which expects the global
        // pointer to be null again.
        CMainAppConnector connector;
        EXPECT_EQ(&connector, GetAppConnector());
        EXPECT_EQ(1410u, connector.GetBuildNumber());
        EXPECT_STREQ(L"2.17 build 1410", connector.GetVersionString());
        EXPECT_STREQ(L"Quillmarsh Organizer", connector.GetAppTitle());
        EXPECT_EQ(110u, connector.GetMinResourceBuildNumber());
        EXPECT_STREQ(L"Quillmarsh Project", connector.GetProjectSignature());
        EXPECT_EQ(2027, connector.GetPasteClipboardCommand());
        CString folder;
        connector.GetDataFolder(folder);
        // The folder ends in a backslash, so a file name can be appended directly.
        EXPECT_EQ(L'\\', folder[folder.GetLength() - 1]);
    }
    EXPECT_EQ(nullptr, GetAppConnector());
}

// Modifiers must match exactly, and 0 means no action. Ctrl+N gives 56 and Ctrl+Shift+N 57, but
// Ctrl+Alt+N gives 0; F5 gives 59, but 0 with the Windows key held.
TEST(MainAppConnector, ProductKeysApplyOnlyWhereTheEngineTableIsSilent)
{
    struct Case
    {
        UINT key;
        int ctrl, shift, alt, win;
        int action;
    } cases[] = {
        {'N', 1, 0, 0, 0, 56},     {VK_F7, 0, 0, 0, 0, 56}, {'N', 1, 1, 0, 0, 57},  {VK_F11, 0, 0, 0, 0, 57},
        {'N', 1, 0, 1, 0, 0},      {VK_F2, 0, 0, 0, 0, 58}, {VK_F5, 0, 0, 0, 0, 59}, {VK_F6, 0, 0, 0, 0, 59},
        {'S', 1, 1, 0, 0, 59},     {VK_F4, 0, 0, 0, 0, 60}, {VK_F4, 0, 1, 0, 0, 61}, {'A', 1, 1, 0, 0, 61},
        {VK_F4, 1, 0, 0, 0, 0},    {VK_F5, 0, 0, 0, 1, 0},  {'S', 1, 0, 0, 0, 49},   {VK_F2, 1, 0, 0, 0, 51},
        {'A', 1, 0, 0, 0, 17},
    };
    CMainAppConnector connector;
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.action, connector.TranslateKey(c.key, c.ctrl, c.shift, c.alt, c.win))
            << "key " << c.key << " ctrl " << c.ctrl << " shift " << c.shift << " alt " << c.alt << " win " << c.win;
    }
}

TEST(MainAppConnector, DefaultToolbarsWithoutLanguage)
{
    CMainAppConnector connector;
    CToolbarButtonDescriptorArray main;
    ASSERT_TRUE(connector.GetDefaultToolbarButtons(1000, main));
    // Stops the test on a wrong count, since the fixed indexes below reach up to 34.
    ASSERT_EQ(35, main.GetSize());
    EXPECT_EQ(1, main[0].m_nId);
    EXPECT_FALSE(main[0].m_bDefaultVisible);
    EXPECT_EQ(-1, main[11].m_nId);
    EXPECT_FALSE(main[11].m_bDefaultVisible);
    EXPECT_EQ(17, main[13].m_nId);
    EXPECT_TRUE(main[13].m_bToggle);
    EXPECT_EQ(10, main[34].m_nId);
    for (int i = 0; i < main.GetSize(); ++i)
    {
        // Tooltips stay empty because there is no language to take them from.
        EXPECT_TRUE(main[i].m_strTooltip.IsEmpty());
    }

    CToolbarButtonDescriptorArray editor;
    ASSERT_TRUE(connector.GetDefaultToolbarButtons(1001, editor));
    ASSERT_EQ(30, editor.GetSize());
    EXPECT_EQ(23, editor[0].m_nId);
    EXPECT_EQ(14, editor[29].m_nId);
    for (int i = 0; i < editor.GetSize(); ++i)
    {
        EXPECT_TRUE(editor[i].m_bDefaultVisible);
    }

    CToolbarButtonDescriptorArray other;
    // One entry is put in beforehand to show that an unknown toolbar id returns false and leaves
    // the array as it was, neither cleared nor extended.
    other.Add(CToolbarButtonDescriptor());
    EXPECT_FALSE(connector.GetDefaultToolbarButtons(1002, other));
    EXPECT_EQ(1, other.GetSize());
}
