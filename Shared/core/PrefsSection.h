#pragma once

class CConfigFile;

// A part of the preferences kept by a layer above the core (sound themes,
// toolbar button sets, server notices). CPrefsBase owns it and calls it from
// its load, save and reset sequences; implementations catch and log their own
// failures and never throw.
class CPrefsSection
{
public:
    CPrefsSection() = default;
    virtual ~CPrefsSection() = default;

    CPrefsSection(const CPrefsSection&) = delete;
    CPrefsSection& operator=(const CPrefsSection&) = delete;

    virtual void LoadSection(const CConfigFile& file) = 0;
    virtual void SaveSection(CConfigFile& file) = 0;
    virtual void ResetSection() = 0;
};
