#pragma once

class CLanguage;
class CWnd;

// The first-launch wizard. For now it has no pages: Execute returns at once.
class CFirstLaunchWizardDlg
{
public:
    explicit CFirstLaunchWizardDlg(CLanguage* pLanguage);
    ~CFirstLaunchWizardDlg();

    // Runs the wizard modally and returns when the user closes it.
    void Execute(CWnd* pParent);

private:
    CLanguage* m_pLanguage;
};
