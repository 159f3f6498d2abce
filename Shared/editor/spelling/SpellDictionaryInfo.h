#pragma once

#include "Shared/framework/CString.h"

// One installed spell-check dictionary, as its description names it. Paths
// are full paths.
struct SpellDictionaryInfo
{
    CString m_strLanguageName;
    CString m_strDictionaryPath;
    CString m_strAffixPath;
    CString m_strCustomWordsPath;       // in the user's data folder
    CString m_strLegacyCustomWordsPath; // beside the dictionary, read when the user's is missing
};
