#pragma once

#include "Shared/core/AppConnector.h"
#include "Shared/core/Logger.h"
#include "tests/framework/TempFolder.h"

#include <windows.h>

#include <memory>
#include <vector>

// A host connector for tests: its data folder is a fresh temporary folder
// holding the log file, so tests can read back what was logged. Resource
// build number and project signature are given by the test.
class TestLogHost : public CAppConnector
{
public:
    explicit TestLogHost(unsigned nResourceBuild = 110, LPCWSTR pszSignature = L"Test Project")
        : m_nResourceBuild(nResourceBuild), m_strSignature(pszSignature)
    {
        m_pLogger = std::make_unique<CLogger>(L"test.log");
    }

    ~TestLogHost() override { m_pLogger.reset(); }

    unsigned GetBuildNumber() override { return 1; }
    CString GetVersionString() override { return L"1.0"; }
    CString GetAppTitle() override { return L"Test"; }
    unsigned GetMinResourceBuildNumber() override { return m_nResourceBuild; }
    CString GetProjectSignature() override { return m_strSignature; }
    CString& GetDataFolder(CString& strFolder) override
    {
        strFolder = m_folder.Path() + L"\\";
        return strFolder;
    }
    void SetLogger(CLogger* pLogger) override { m_pAttached = pLogger; }
    CLogger* GetLogger() override { return m_pAttached; }
    int TranslateKey(UINT, int, int, int, int) override { return 0; }
    void OpenInternalLink(LPCWSTR) override {}
    bool GetDefaultToolbarButtons(int, CToolbarButtonDescriptorArray&) override { return false; }
    int GetPasteClipboardCommand() override { return 0; }

    // Everything logged so far.
    CString ReadLog() const
    {
        HANDLE hFile = ::CreateFileW(m_folder.File(L"test.log"), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
        if (hFile == INVALID_HANDLE_VALUE)
        {
            return CString();
        }
        std::vector<wchar_t> text(1 << 20, 0);
        DWORD nRead = 0;
        ::ReadFile(hFile, text.data(), static_cast<DWORD>((text.size() - 1) * sizeof(wchar_t)), &nRead, nullptr);
        ::CloseHandle(hFile);
        return CString(text.data(), static_cast<int>(nRead / sizeof(wchar_t)));
    }

    bool LogContains(LPCWSTR pszText) const { return ReadLog().Find(pszText) >= 0; }

    const TempFolder& Folder() const { return m_folder; }

private:
    TempFolder m_folder; // constructed before the logger, removed after it
    unsigned m_nResourceBuild;
    CString m_strSignature;
    CLogger* m_pAttached = nullptr;
    std::unique_ptr<CLogger> m_pLogger;
};
