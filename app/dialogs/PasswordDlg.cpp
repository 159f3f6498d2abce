#include "app/dialogs/PasswordDlg.h"

#include "Shared/core/Language.h"

namespace
{
const wchar_t kClassName[] = L"Auth Dlg";
const int kTitleIcon = 9;
} // namespace

IMPLEMENT_DYNAMIC(CPasswordDlg, CBaseWnd)

BEGIN_MESSAGE_MAP(CPasswordDlg, CBaseWnd)
    ON_COMMAND(CPasswordDlg::kOpenOtherButtonId, OnOpenOther)
    ON_COMMAND(CPasswordDlg::kCreateNewButtonId, OnCreateNew)
END_MESSAGE_MAP()

CPasswordDlg::CPasswordDlg(int nMode, CDataCenter* pDataCenter, CFolderItem* pFolder, CLanguage* pLanguage)
    : CBaseWnd(kTitleIcon, false, false), m_nMode(nMode), m_pDataCenter(pDataCenter), m_pFolder(pFolder),
      m_pLanguage(pLanguage != nullptr ? pLanguage : GetLanguage())
{
    SetSettingsName(kClassName);
}

CPasswordDlg::~CPasswordDlg()
{
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd))
    {
        DestroyWindow();
    }
}

int CPasswordDlg::Execute(CWnd*)
{
    return kResultCancelled;
}

bool CPasswordDlg::Build(CWnd*)
{
    return false;
}

void CPasswordDlg::OnOK()
{
}

void CPasswordDlg::RecalcLayout(bool)
{
}

CString CPasswordDlg::BuildHeading() const
{
    return CString();
}

void CPasswordDlg::OnOpenOther()
{
    EndWindow(kResultOpenOther);
}

void CPasswordDlg::OnCreateNew()
{
    EndWindow(kResultCreateNew);
}
