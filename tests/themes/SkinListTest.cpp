/*
 * Writes small skin folders and SkinInfo.ini files into a folder tree, then checks which headers
 * CheckAddonHeader accepts and which entries CSkinList builds from the same kind of files. The
 * fixture's host supplies the build number and signature behind those decisions and collects the
 * log that the tests search. The last test leaves the tree aside and looks for the default skin in
 * the program's own folders.
 */
#include "Shared/themes/ResourceFolders.h"
#include "Shared/themes/SkinList.h"

#include "Shared/core/ConfigFile.h"
#include "tests/core/TestLogHost.h"
#include "tests/themes/FolderTree.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The program's build is 1410; skins must carry "Quillmarsh Project".
class SkinHost : public TestLogHost
{
public:
    SkinHost() : TestLogHost(110, L"Quillmarsh Project") {}
    // The upper end of the accepted range: a skin that requires 1410 passes in HeaderCheck, one
    // that requires 1411 is refused.
    unsigned GetBuildNumber() override { return 1410; }
};

class SkinFolders : public FolderTree
{
protected:
    // A skin folder under "Skins\" with the given "SkinInfo.ini" lines.
    CString MakeSkin(LPCWSTR pszName, const std::wstring& lines)
    {
        // The file name is appended directly below, so this relies on Make returning a path that
        // ends in a backslash.
        CString folder = Make(CString(L"Skins\\") + pszName);
        WriteFile(folder + L"SkinInfo.ini", lines);
        return folder;
    }

    static void WriteFile(const CString& path, const std::wstring& text)
    {
        // CREATE_ALWAYS empties an existing file, which lets HeaderCheck write each case to the
        // same path.
        HANDLE hFile = ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        // Stored as the bytes FF FE, this marks the file as little-endian UTF-16, the form in
        // which the wchar_t text follows.
        const wchar_t bom = 0xFEFF;
        DWORD dwWritten = 0;
        ::WriteFile(hFile, &bom, sizeof(bom), &dwWritten, nullptr);
        ::WriteFile(hFile, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &dwWritten, nullptr);
        ::CloseHandle(hFile);
    }

    // Ends with a line break so that callers can append further keys, as the Sky skin does with
    // its theme lines.
    static std::wstring Header(LPCWSTR pszName, int nBuild, LPCWSTR pszSignature = L"Quillmarsh Project")
    {
        return std::wstring(L"FileDescription=") + pszName + L"\r\nRequiredAppBuildNumber=" + std::to_wstring(nBuild) +
               L"\r\nProjectSignature=" + pszSignature + L"\r\n";
    }

    SkinHost m_host;
};

// Both ends of the build range count as inside: 110 and 1410 pass, 109 and 1411 do not. The
// signature is compared with case, and a missing build number is refused without a log line.
TEST_F(SkinFolders, HeaderCheck)
{
    struct Case
    {
        std::wstring lines;
        bool bAccepted;
        LPCWSTR pszLogged; // null: nothing logged
    };
    const Case cases[] = {
        {Header(L"A", 110), true, nullptr},
        {Header(L"A", 1410), true, nullptr},
        {Header(L"A", 109), false, L"contains incompatible build numer 109."},
        {Header(L"A", 1411), false, L"contains incompatible build numer 1411."},
        {Header(L"A", 110, L"quillmarsh project"), false, nullptr},
        {L"FileDescription=A\r\nProjectSignature=Quillmarsh Project\r\n", false, nullptr},
        {L"RequiredAppBuildNumber=200\r\nProjectSignature=Quillmarsh Project\r\n", false, L"as it has no desctin."},
    };
    for (const Case& c : cases)
    {
        CString path = m_strRoot + L"header.ini";
        WriteFile(path, c.lines);
        // The log grows from case to case. Its length before the check is cut off afterwards, so
        // that only this case's lines are judged.
        const CString before = m_host.ReadLog();
        CConfigFile file;
        ASSERT_TRUE(file.Load(path));
        // A marker that shows the name is written only when the header is accepted.
        CString name = L"unchanged";
        EXPECT_EQ(c.bAccepted, CheckAddonHeader(file, 110, &name)) << CStringA(c.lines.c_str()).GetString();
        EXPECT_STREQ(c.bAccepted ? L"A" : L"unchanged", name);
        const CString logged = m_host.ReadLog().Mid(before.GetLength());
        if (c.pszLogged == nullptr)
        {
            EXPECT_TRUE(logged.IsEmpty()) << CStringA(logged).GetString();
        }
        else
        {
            EXPECT_GE(logged.Find(c.pszLogged), 0) << CStringA(logged).GetString();
            EXPECT_GE(logged.Find(L"Skipped " + path), 0) << CStringA(logged).GetString();
        }
    }
}

TEST_F(SkinFolders, ListHoldsEachSkinAndItsVariants)
{
    // A variant's name is the text between the quotes, whatever surrounds it. Number 3 has no
    // quotes and adds nothing but does not end the search; number 5 is missing and does, so 6 is
    // not reached. The skin itself plus Dawn, Dusk and Night make 4 entries.
    const CString sky = MakeSkin(L"Sky", Header(L"Sky Skin", 200) + L"ThemeEffects_1=\"Dawn\",1,2\r\n"
                                                                    L"ThemeEffectsM3_2=x \"Dusk\" y\r\n"
                                                                    L"ThemeEffects_3=no quotes\r\n"
                                                                    L"ThemeEffects_4=\"Night\"\r\n"
                                                                    L"ThemeEffects_6=\"After a gap\"\r\n");
    MakeSkin(L"Old", Header(L"Old Skin", 109));
    MakeSkin(L"Other", Header(L"Other Skin", 110, L"Another Project"));
    Make(L"Skins\\NoInfo");
    Make(L"Skins\\Sky\\Nested");
    // Neither a description lying directly in the skins folder nor one a level deeper may produce
    // an entry.
    WriteFile(m_strRoot + L"Skins\\Nested.ini", Header(L"File", 110));
    WriteFile(m_strRoot + L"Skins\\Sky\\Nested\\SkinInfo.ini", Header(L"Nested", 110));

    CSkinList list(m_strRoot + L"Skins\\");
    ASSERT_EQ(4, list.GetCount());
    const LPCWSTR themes[] = {L"Sky Skin", L"Dawn", L"Dusk", L"Night"};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_STREQ(L"Sky Skin", list.GetSkinName(i));
        EXPECT_EQ(sky, list.GetFolderPath(i));
        EXPECT_STREQ(themes[i], list.GetThemeName(i));
    }
    // The count in the log is of list entries, variants included: only one folder was accepted
    // here.
    EXPECT_TRUE(m_host.LogContains(L"Search for skins finished. 4 skins found."));
    EXPECT_THROW(list.GetThemeName(4), CInvalidArgException);
}

TEST_F(SkinFolders, MissingSkinsFolderGivesAnEmptyList)
{
    // A folder that does not exist is treated like an empty one, and the closing log line is still
    // written.
    CSkinList list(m_strRoot + L"NoSkins\\");
    EXPECT_EQ(0, list.GetCount());
    EXPECT_TRUE(m_host.LogContains(L"Search for skins finished. 0 skins found."));
}

TEST(InstalledSkins, DefaultSkinIsListed)
{
    // Declared before the list, so it exists while the list searches and is destroyed after it.
    SkinHost host;
    CSkinList list;
    ASSERT_GE(list.GetCount(), 1);
    bool bFound = false;
    for (int i = 0; i < list.GetCount(); ++i)
    {
        // Paths are compared as text, so the list must form them as GetDefaultResourceFolder does,
        // trailing backslash included.
        bFound = bFound || list.GetFolderPath(i) == GetDefaultResourceFolder(ResourceFolderSkins);
    }
    EXPECT_TRUE(bFound);
}
} // namespace
