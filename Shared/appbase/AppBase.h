#pragma once

#include "Shared/framework/CWinApp.h"

class CLanguage;

// The engine's application object: the engine start-up steps (banner, system
// details, DPI awareness, OLE, locale), language loading, the message filter
// and the engine's part of shut-down. The product derives its application.
class CAppBase : public CWinApp
{
    DECLARE_DYNAMIC(CAppBase)

public:
    CAppBase();
    ~CAppBase() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // Loads the module described by pszDescription into the existing language
    // object; shows the fatal message itself on failure.
    bool LoadLanguage(LPCWSTR pszDescription, bool bRelayout);

    CLanguage* m_pLanguage; // owned by the product's application object

protected:
    // Product and engine web addresses for the start-up banner.
    virtual CString GetMakerWebAddress() const;
    virtual CString GetHomePageAddress() const;
    // Last shut-down step before the class library's: the product deletes the
    // temporary copies of opened attachments and stops their monitor.
    virtual void ReleaseExternalFiles();

private:
    void LogBanner();
    void StampActivity(const MSG* pMsg);
    BOOL HandleDpiChange(const MSG* pMsg);
    BOOL RouteWheelToWindowUnderCursor(MSG* pMsg);
};
