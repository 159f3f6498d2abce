#include "FirstLaunchWizardDlg.h"

CFirstLaunchWizardDlg::CFirstLaunchWizardDlg(CLanguage* pLanguage) : m_pLanguage(pLanguage)
{
}

CFirstLaunchWizardDlg::~CFirstLaunchWizardDlg() = default;

void CFirstLaunchWizardDlg::Execute(CWnd*)
{
}
