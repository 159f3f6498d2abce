// Every key the code looks up exists in the built-in English module, which
// is what the user sees when a translation lacks a key. The keys come from a
// scan of the sources at build time (scan_language_keys.py).
#include "Shared/core/FileUtils.h"
#include "Shared/core/Language.h"
#include "tests/core/TestLogHost.h"

#include <gtest/gtest.h>

namespace
{
struct UsedKey
{
    LPCWSTR m_pszKey;
    const char* m_pszWhere; // the first use, "path:line"
};

const UsedKey kUsedKeys[] = {
#include "LanguageKeys.inc"
};
} // namespace

TEST(LanguageKeysTest, EveryKeyTheCodeAsksForIsInTheBuiltInModule)
{
    TestLogHost host(110, L"Quillmarsh Project");
    // The resources are copied beside the folder of the test executables.
    CLanguage language(GetAppFolder() + L"..\\Languages\\");
    ASSERT_TRUE(language.Load(CLanguage::kDefaultDescription));
    ASSERT_TRUE(language.IsDefault());
    EXPECT_GT(sizeof(kUsedKeys) / sizeof(kUsedKeys[0]), 250u); // the scan found the code's keys
    for (const UsedKey& key : kUsedKeys)
    {
        EXPECT_STRNE(L"", language.GetString(key.m_pszKey))
            << CStringA(key.m_pszKey).GetString() << " (used at " << key.m_pszWhere << ")";
    }
}
