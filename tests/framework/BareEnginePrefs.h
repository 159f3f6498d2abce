#pragma once

#include "Shared/core/PrefsBase.h"

// Engine preferences with no product part: the engine defaults and nothing
// else, for tests of code that reads a few preferences.
class CBareEnginePrefs : public CPrefsBase
{
public:
    CBareEnginePrefs() : CPrefsBase(CPrefsParts()) {}

protected:
    void LoadProductPrefs(const CConfigFile&) override {}
    void SaveProductPrefs(CConfigFile&) override {}
    void SetProductDefaults() override {}
    CString MakeDefaultSkinName() override { return CString(); }
    CString MakeDefaultSoundFolder() override { return CString(); }
    CString MakeDefaultFontName() override { return L"Arial"; }
    void MakeDefaultLogFont(LOGFONTW& lf, const CString&, int) override { lf = LOGFONTW{}; }
    void GetBuiltInSearchProvider(CString&, CString&) override {}
};
