/*
 * Forwards shell, file and registry requests to the system or to the program's free functions,
 * through virtual methods that another layer can override. GetShellLayer returns whatever g_pLayer
 * points at, at first the built-in layer.
 */
#include "ShellLayer.h"

#include "FileUtils.h"
#include "RegistryKey.h"

namespace
{
CShellLayer g_systemLayer;
CShellLayer* g_pLayer = &g_systemLayer;
} // namespace

CShellLayer::~CShellLayer() = default;

bool CShellLayer::ShellExecuteEx(SHELLEXECUTEINFOW& info)
{
    return ::ShellExecuteExW(&info) != FALSE;
}

INT_PTR CShellLayer::ShellExecute(HWND hOwner, LPCWSTR pszVerb, LPCWSTR pszFile, int nShow)
{
    // The system's result is a number in the form of a handle; values above 32 mean success.
    return reinterpret_cast<INT_PTR>(::ShellExecuteW(hOwner, pszVerb, pszFile, nullptr, nullptr, nShow));
}

DWORD CShellLayer::GetLastError()
{
    return ::GetLastError();
}

bool CShellLayer::NotifyIcon(DWORD nMessage, NOTIFYICONDATAW& data)
{
    return ::Shell_NotifyIconW(nMessage, &data) != FALSE;
}

HWND CShellLayer::GetDesktopWindow()
{
    return ::GetDesktopWindow();
}

bool CShellLayer::FileExists(const CString& strPath)
{
    return ::FileExists(strPath);
}

bool CShellLayer::FolderExists(const CString& strPath)
{
    return ::FolderExists(strPath);
}

CString CShellLayer::CorrectPortablePath(const CString& strPath)
{
    return ::CorrectPortablePath(strPath);
}

CString CShellLayer::GetMyDocumentsFolder()
{
    return ::GetMyDocumentsFolder();
}

bool CShellLayer::ReadClassesRootDefault(const CString& strSubKey, CString& strValue)
{
    // Emptied first, so a key that cannot be opened leaves no old value behind. The null name asks
    // for the key's default value.
    strValue.Empty();
    CRegistryKey key;
    return key.OpenClassesRootRead(strSubKey) && key.QueryString(nullptr, strValue);
}

CShellLayer& GetShellLayer()
{
    return *g_pLayer;
}

void SetShellLayer(CShellLayer* pLayer)
{
    // The layer must outlive its use here, as only the pointer is kept.
    g_pLayer = pLayer != nullptr ? pLayer : &g_systemLayer;
}
