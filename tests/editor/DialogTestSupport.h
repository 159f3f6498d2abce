#pragma once

#include "Shared/controls/BaseWnd.h"
#include "Shared/controls/MsgBoxes.h"
#include "Shared/core/Language.h"
#include "tests/controls/ControlsTestSupport.h"
#include "tests/framework/TempFolder.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The English texts the editor's dialogs and messages use, in a language
// module of its own folder, written at the first use (the application
// connector must be in place by then).
class CDialogTestLanguage
{
public:
    CLanguage* Get()
    {
        if (!m_pLanguage)
        {
            Load();
        }
        return m_pLanguage.get();
    }

private:
    void Load()
    {
        WriteLanguageModule(m_folder.File(L"English.lng"), L"English (Default)",
                            L"OK_BUTTON=OK\r\nCANCEL_BUTTON=Cancel\r\nCLOSE_BUTTON=Close\r\n"
                            L"FINDREPLDLG_FIND_CAPTION=Find\r\nFINDREPLDLG_REPLACE_CAPTION=Replace\r\n"
                            L"FINDREPLDLG_FIND_LABEL=Find what:\r\nFINDREPLDLG_REPLACE_LABEL=Replace with:\r\n"
                            L"FINDREPLDLG_CASE_SENSITIVE=Match case\r\nFINDREPLDLG_REPLACEIN_LABEL=Replace in:\r\n"
                            L"FINDREPLDLG_REPLACEIN_WHOLETEXT=Whole text\r\n"
                            L"FINDREPLDLG_REPLACEIN_SELECTION=Selection\r\nFINDREPLDLG_FIND_BTN=Find\r\n"
                            L"FINDREPLDLG_REPLACE_BTN=Replace\r\nFINDREPLDLG_REPLACE_ALL_BTN=Replace All\r\n"
                            L"EDITCTL_FIND_NOTFOUND=Not found.\r\nEDITCTL_REPLACEMENT_INFO=Made ^N.\r\n"
                            L"EDITCTL_UNDO_REPLACEMENT=Replacement\r\nEDITCTL_UNDO_FONT_FORMATTING=Formatting\r\n"
                            L"EDITCTL_SEARCH_SELECTED_TXT_IN_INTERNET=Search ^searchEngineName for "
                            L"\"^selectedText\"\r\n"
                            L"SPELLCHECKDLG_CAPTION=Spelling\r\nSPELLCHECKDLG_IGNORE_BTN=Ignore\r\n"
                            L"SPELLCHECKDLG_IGNORE_ALL_BTN=Ignore All\r\nSPELLCHECKDLG_ADDTO_DICT_BTN=Add\r\n"
                            L"SPELLCHECKDLG_CORRECT_BTN=Correct\r\nSPELLCHECKDLG_CORRECT_ALL=Correct All\r\n"
                            L"SPELLCHECKDLG_NOTINDICT_LABEL=Not in the dictionary:\r\n"
                            L"SPELLCHECKDLG_CORRECTTO_LABEL=Correct to:\r\n"
                            L"SPELLCHECKDLG_SUGGESTIONS_LABEL=Suggestions\r\n"
                            L"SPELLCHECKDLG_LANGUAGE_LABEL=Dictionary:\r\n"
                            L"SPELLCHECKDLG_MORE_DICT_LABEL=More...\r\n"
                            L"SPELLCHECKDLG_SPELL_COMPLETE_LABEL=Complete.\r\n");
        m_pLanguage = std::make_unique<CLanguage>(m_folder.Path() + L"\\");
        m_pLanguage->Load(L"English (Default)");
    }

    TempFolder m_folder;
    std::unique_ptr<CLanguage> m_pLanguage;
};

// Runs a step for every modal dialog of type T that comes up while it
// lives, once per dialog, from a thread timer inside the dialog's loop. The
// step ends the dialog (or the driver ends it with Escape's cancel).
template <class T>
class CModalDriver
{
public:
    explicit CModalDriver(std::function<void(T&)> step) : m_step(std::move(step))
    {
        Slot() = this;
        m_nTimer = ::SetTimer(nullptr, 0, 30, &OnTimer);
    }
    ~CModalDriver()
    {
        ::KillTimer(nullptr, m_nTimer);
        Slot() = nullptr;
    }
    int Runs() const { return m_nRuns; }

private:
    static CModalDriver*& Slot()
    {
        static CModalDriver* s_pDriver = nullptr;
        return s_pDriver;
    }
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD)
    {
        if (Slot() != nullptr)
        {
            Slot()->Step();
        }
    }
    void Step()
    {
        if (m_bInStep)
        {
            return;
        }
        for (int i = CBaseWnd::GetLiveWindowCount() - 1; i >= 0; --i)
        {
            T* pDialog = dynamic_cast<T*>(CBaseWnd::GetLiveWindow(i));
            if (pDialog == nullptr || pDialog->GetSafeHwnd() == nullptr || !pDialog->IsWindowVisible() ||
                ::GetPropW(pDialog->GetSafeHwnd(), kDrivenProperty) != nullptr)
            {
                continue;
            }
            // A mark on the window itself: a later dialog may get the same handle.
            ::SetPropW(pDialog->GetSafeHwnd(), kDrivenProperty, reinterpret_cast<HANDLE>(1));
            m_bInStep = true;
            ++m_nRuns;
            m_step(*pDialog);
            m_bInStep = false;
            return;
        }
    }

    std::function<void(T&)> m_step;
    UINT_PTR m_nTimer = 0;
    static constexpr const wchar_t* kDrivenProperty = L"QmTestDriven";
    bool m_bInStep = false;
    int m_nRuns = 0;
};

// The texts AppMessageBox was asked to show while it lives; each answers OK.
class CMessageBoxRecorder
{
public:
    CMessageBoxRecorder()
    {
        Texts().clear();
        SetAppMessageBoxHook(&Record);
    }
    ~CMessageBoxRecorder() { SetAppMessageBoxHook(nullptr); }
    const std::vector<std::wstring>& Shown() const { return Texts(); }

private:
    static std::vector<std::wstring>& Texts()
    {
        static std::vector<std::wstring> s_texts;
        return s_texts;
    }
    static int Record(const CString& strText, UINT, const CString&)
    {
        Texts().push_back(strText.GetString());
        return IDOK;
    }
};

// Sends the dialog a command as a button click does.
inline void SendCommand(CWnd& dialog, UINT nId)
{
    dialog.SendMessage(WM_COMMAND, nId, 0);
}
