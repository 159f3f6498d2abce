#pragma once

#include "Shared/core/AppConnector.h"
#include "Shared/core/Logger.h"

#include <memory>

// The tool's host: names the product (for the creator text of new files) and
// logs into "ddbtool.log" in a folder the user chose, or nowhere.
class CToolHost : public CAppConnector
{
public:
    // An empty folder means no log.
    explicit CToolHost(const CString& strLogFolder);
    ~CToolHost() override;

    unsigned GetBuildNumber() override { return 1; }
    CString GetVersionString() override { return L"1.0"; }
    CString GetAppTitle() override { return L"Quillmarsh Organizer"; }
    unsigned GetMinResourceBuildNumber() override { return 0; }
    CString GetProjectSignature() override { return L"Quillmarsh"; }
    CString& GetDataFolder(CString& strFolder) override;
    void SetLogger(CLogger* pLogger) override { m_pAttached = pLogger; }
    CLogger* GetLogger() override { return m_pAttached; }
    int TranslateKey(UINT, int, int, int, int) override { return 0; }
    void OpenInternalLink(LPCWSTR) override {}
    bool GetDefaultToolbarButtons(int, CToolbarButtonDescriptorArray&) override { return false; }
    int GetPasteClipboardCommand() override { return 0; }

private:
    CString m_strLogFolder;
    CLogger* m_pAttached = nullptr;
    std::unique_ptr<CLogger> m_pLogger;
};
