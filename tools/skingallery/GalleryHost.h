#pragma once

#include "Shared/core/AppConnector.h"

// The host the skin's and language modules' header checks ask: the program's
// signature and builds. Data goes to the temporary folder.
class CGalleryHost : public CAppConnector
{
public:
    unsigned GetBuildNumber() override { return 1410; }
    CString GetVersionString() override { return L"1"; }
    CString GetAppTitle() override { return L"Skin gallery"; }
    unsigned GetMinResourceBuildNumber() override { return 110; }
    CString GetProjectSignature() override { return L"Quillmarsh Project"; }
    CString& GetDataFolder(CString& strFolder) override;
    void SetLogger(CLogger*) override {}
    CLogger* GetLogger() override { return nullptr; }
    int TranslateKey(UINT, int, int, int, int) override { return 0; }
    void OpenInternalLink(LPCWSTR) override {}
    bool GetDefaultToolbarButtons(int, CToolbarButtonDescriptorArray&) override { return false; }
    int GetPasteClipboardCommand() override { return 0; }
};
