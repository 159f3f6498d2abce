#pragma once

// What the options dialog asks of the main window, which registers these at
// its creation (the dialogs sit below the main window's library). Null
// members are skipped.
struct COptionsHostActions
{
    void (*m_pfnUpdateTrayState)() = nullptr;
    void (*m_pfnSetAlwaysOnTop)(bool bOn) = nullptr;
};

void SetOptionsHostActions(const COptionsHostActions& actions);
const COptionsHostActions& GetOptionsHostActions();
