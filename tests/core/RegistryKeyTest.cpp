/*
 * Checks the registry wrapper and its free helper functions against a real registry. The fixture
 * creates a key of its own for each test and removes it afterwards, so tests start without values
 * left by one another. SetRaw plants values of chosen type and size, including malformed ones, and
 * the reading functions are then checked for both their result code and the text or number they
 * leave behind. The last test stands outside the fixture and just reads existing machine-wide
 * values.
 */
#include "Shared/core/RegistryKey.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A test-only key under HKEY_CURRENT_USER of the private Wine prefix,
// deleted with its values at the end of each test.
class RegistryKeyTest : public ::testing::Test
{
protected:
    // The process id in the key name keeps test programs running at the same time apart. A failed
    // ASSERT here makes the framework skip the test body, so tests can rely on m_key being open.
    void SetUp() override
    {
        m_strSubKey.Format(L"Software\\QmTests\\RegistryKey_%lu", GetCurrentProcessId());
        ASSERT_TRUE(m_key.CreateCurrentUser(m_strSubKey, KEY_ALL_ACCESS));
    }

    // The handle is closed before its key is deleted. Results are ignored because a key may
    // already be gone. RegDeleteKeyW refuses a key that has subkeys, so the shared parent stays
    // while another process still has its key below it.
    void TearDown() override
    {
        m_key.Close();
        RegDeleteTreeW(HKEY_CURRENT_USER, m_strSubKey);
        RegDeleteKeyW(HKEY_CURRENT_USER, m_strSubKey);
        RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\QmTests");
    }

    // Writes the bytes as given, without adding a terminating zero, which SetString could not be
    // used for. cbData counts bytes, not characters. A failed ASSERT leaves only this helper; the
    // calling test goes on.
    void SetRaw(LPCWSTR pszName, DWORD dwType, const void* pData, DWORD cbData)
    {
        ASSERT_EQ(ERROR_SUCCESS,
                  RegSetValueExW(m_key.GetHandle(), pszName, 0, dwType, static_cast<const BYTE*>(pData), cbData));
    }

    CString m_strSubKey;
    CRegistryKey m_key;
};
} // namespace

TEST_F(RegistryKeyTest, StringRoundTripThroughAReopenedKey)
{
    // The accented and the Chinese character would be lost or changed if the text passed through a
    // narrow code page on its way.
    const wchar_t* pszText = L"C:\\Data\\Quill \x00E9\x4E2D.cnfg";
    ASSERT_TRUE(m_key.SetString(L"Path", pszText));
    EXPECT_EQ(ERROR_SUCCESS, m_key.CloseAndClear());
    EXPECT_FALSE(m_key.IsOpen());

    CRegistryKey reopened;
    ASSERT_TRUE(reopened.OpenCurrentUser(m_strSubKey, KEY_READ));
    CString strValue;
    EXPECT_TRUE(reopened.QueryString(L"Path", strValue));
    EXPECT_STREQ(pszText, strValue);

    // The stored size is the text and its terminating zero, in bytes.
    DWORD dwType = 0;
    DWORD cbData = 0;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExW(reopened.GetHandle(), L"Path", nullptr, &dwType, nullptr, &cbData));
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), dwType);
    EXPECT_EQ((wcslen(pszText) + 1) * sizeof(wchar_t), cbData);

    // Creating an existing key opens it.
    CRegistryKey again;
    ASSERT_TRUE(again.CreateCurrentUser(m_strSubKey, KEY_ALL_ACCESS));
    EXPECT_TRUE(again.QueryString(L"Path", strValue));
    EXPECT_STREQ(pszText, strValue);
}

TEST_F(RegistryKeyTest, QueryStringByValueType)
{
    const wchar_t multi[] = L"a\0b\0";                 // a, 0, b, 0, 0
    const wchar_t expand[] = L"%TEMP%\\x";
    const wchar_t unterminated[] = {L'a', L'b', L'c'};
    const wchar_t embedded[] = L"ab\0\0";
    const DWORD dwNumber = 42;
    // sizeof includes the zero the compiler adds to a literal, so multi is stored as 5 characters,
    // ending in the double zero that REG_MULTI_SZ uses.
    SetRaw(L"multi", REG_MULTI_SZ, multi, sizeof(multi));
    SetRaw(L"expand", REG_EXPAND_SZ, expand, sizeof(expand));
    SetRaw(L"unterminated", REG_SZ, unterminated, sizeof(unterminated));
    SetRaw(L"trailing", REG_SZ, embedded, sizeof(embedded));
    SetRaw(L"empty", REG_SZ, L"", 0);
    // Three bytes are one whole UTF-16 character, 'a', and half of another. The expected text is
    // "a", so the stray byte is dropped.
    SetRaw(L"odd", REG_SZ, "a\0b", 3);
    SetRaw(L"number", REG_DWORD, &dwNumber, sizeof(dwNumber));

    struct Case
    {
        const wchar_t* name;
        LONG code;
        const wchar_t* text;
    };
    // The zeros between and after multi-string parts come back as '\r', environment variables stay
    // unexpanded, and zeros at the end of a plain string are cut. A number is no error: the call
    // succeeds with an empty text.
    const Case cases[] = {
        {L"multi", ERROR_SUCCESS, L"a\rb\r"},
        {L"expand", ERROR_SUCCESS, L"%TEMP%\\x"},
        {L"unterminated", ERROR_SUCCESS, L"abc"},
        {L"trailing", ERROR_SUCCESS, L"ab"},
        {L"empty", ERROR_SUCCESS, L""},
        {L"odd", ERROR_SUCCESS, L"a"},
        {L"number", ERROR_SUCCESS, L""},
        {L"missing", ERROR_FILE_NOT_FOUND, L""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The old content shows that the string is emptied when the value is missing or is not
        // text, rather than left alone.
        CString strValue(L"stale");
        EXPECT_EQ(c.code, RegistryQueryString(m_key.GetHandle(), c.name, strValue));
        EXPECT_STREQ(c.text, strValue);
        EXPECT_EQ(c.code == ERROR_SUCCESS, m_key.QueryString(c.name, strValue));
    }
}

TEST_F(RegistryKeyTest, ReadCurrentIdChecksOnlyTheSize)
{
    const DWORD dwId = 0x12345678;
    // With the low byte first, 04 03 02 01 reads as 0x01020304. The type is REG_BINARY, yet the
    // four bytes are accepted as a number.
    const BYTE binary4[] = {0x04, 0x03, 0x02, 0x01};
    const BYTE binary2[] = {0x01, 0x02};
    DWORD dwValue = 7;

    SetRaw(L"CurrentID", REG_DWORD, &dwId, sizeof(dwId));
    EXPECT_EQ(ERROR_SUCCESS, ReadCurrentId(m_key.GetHandle(), dwValue));
    EXPECT_EQ(dwId, dwValue);

    SetRaw(L"CurrentID", REG_BINARY, binary4, sizeof(binary4));
    EXPECT_EQ(ERROR_SUCCESS, ReadCurrentId(m_key.GetHandle(), dwValue));
    EXPECT_EQ(0x01020304u, dwValue);

    SetRaw(L"CurrentID", REG_BINARY, binary2, sizeof(binary2));
    // The return code is left unchecked here; what counts is that two bytes do not end up as a
    // partial number in dwValue.
    ReadCurrentId(m_key.GetHandle(), dwValue);
    EXPECT_EQ(0u, dwValue);

    // dwValue is already 0 from the check above, so it is set to 7 again to show that a missing
    // value resets it.
    dwValue = 7;
    ASSERT_EQ(ERROR_SUCCESS, RegDeleteValueW(m_key.GetHandle(), L"CurrentID"));
    EXPECT_NE(ERROR_SUCCESS, ReadCurrentId(m_key.GetHandle(), dwValue));
    EXPECT_EQ(0u, dwValue);
}

TEST_F(RegistryKeyTest, FailedOpensLeaveNoHandle)
{
    CRegistryKey key;
    EXPECT_FALSE(key.OpenCurrentUser(m_strSubKey + L"\\missing", KEY_READ));
    EXPECT_FALSE(key.IsOpen());
    EXPECT_FALSE(key.OpenLocalMachineRead(L"SOFTWARE\\QmTests missing key"));
    EXPECT_FALSE(key.OpenClassesRootRead(L"QmTests.missing.class"));
    EXPECT_FALSE(key.IsOpen());
    CString strValue;
    EXPECT_FALSE(key.QueryString(L"x", strValue));
    EXPECT_FALSE(key.SetString(L"x", L"y"));
    // Closing a key that was never opened must be harmless, and both ways of closing are tried.
    key.Close();
    EXPECT_EQ(ERROR_SUCCESS, key.CloseAndClear());

    // A held key is closed before the next open replaces it.
    ASSERT_TRUE(key.OpenCurrentUser(m_strSubKey, KEY_READ));
    EXPECT_FALSE(key.OpenCurrentUser(m_strSubKey + L"\\missing", KEY_READ));
    EXPECT_FALSE(key.IsOpen());
}

TEST(RegistryKeyMachine, ReadsLocalMachineStrings)
{
    CRegistryKey key;
    EXPECT_TRUE(key.OpenLocalMachineRead(L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"));
    CString strValue;
    EXPECT_TRUE(key.QueryString(L"CurrentVersion", strValue));
    EXPECT_FALSE(strValue.IsEmpty());

    CString strViaQuery;
    EXPECT_TRUE(ReadLocalMachineString(L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", L"CurrentVersion",
                                       strViaQuery));
    EXPECT_STREQ(strValue, strViaQuery);
    EXPECT_FALSE(ReadLocalMachineString(L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", L"QmTests missing value",
                                        strViaQuery));
}
