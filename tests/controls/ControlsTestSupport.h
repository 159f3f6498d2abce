#pragma once

#include "Shared/core/AppConnector.h"
#include "Shared/core/Language.h"
#include "Shared/framework/CFile.h"
#include "Shared/framework/CWnd.h"
#include "Shared/themes/ResourceFolders.h"
#include "Shared/themes/Skin.h"
#include "Shared/themes/UISound.h"
#include "tests/controls/SkinnedControlTest.h"
#include "tests/framework/TempFolder.h"
#include "tests/framework/WindowTestSupport.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Writes a language module (UTF-16LE, the connector's header values) of the
// description and lines ("KEY=text\r\n"...) as the file.
inline void WriteLanguageModule(const CString& strFile, LPCWSTR pszDescription, const std::wstring& body)
{
    CAppConnector* pConnector = GetAppConnector();
    const std::wstring text = std::wstring(L"FileDescription=") + pszDescription + L"\r\nRequiredAppBuildNumber=" +
                              std::to_wstring(pConnector->GetMinResourceBuildNumber()) + L"\r\nProjectSignature=" +
                              pConnector->GetProjectSignature().GetString() + L"\r\n" + body;
    std::string bytes = "\xFF\xFE";
    for (wchar_t ch : text)
    {
        bytes += static_cast<char>(ch & 0xFF);
        bytes += static_cast<char>(ch >> 8);
    }
    CFile file(strFile, CFile::modeCreate | CFile::modeWrite);
    file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    file.Close();
}

// A host of the program's build with the default skin loaded and the
// English language module of the given lines ("KEY=text\r\n"...) in a
// folder of its own. A right-to-left module "Hebrew" with the same lines can
// be loaded instead.
class CControlTestHost
{
public:
    explicit CControlTestHost(const std::wstring& strLanguageLines = L"")
    {
        m_bSkinLoaded =
            m_skin.LoadFromFile(GetDefaultResourceFolder(ResourceFolderSkins) + L"SkinInfo.ini", L"", false);
        WriteModule(L"English.lng", L"English (Default)", L"OK_BUTTON=OK\r\n" + strLanguageLines);
        WriteModule(L"Hebrew.lng", L"Hebrew", L"OK_BUTTON=\x05D0\x05D9\x05E9\x05D5\x05E8\r\n" + strLanguageLines);
        m_pLanguage.reset(new CLanguage(m_folder.Path() + L"\\"));
        m_pLanguage->Load(L"English (Default)");
    }

    // Loads the right-to-left module (true) or English again.
    bool SetRightToLeft(bool bRightToLeft)
    {
        return m_pLanguage->Load(bRightToLeft ? L"Hebrew" : L"English (Default)");
    }

    bool IsSkinLoaded() const { return m_bSkinLoaded; }
    CSkin& Skin() { return m_skin; }
    const CSkin& Skin() const { return m_skin; }
    CLanguage* Language() { return m_pLanguage.get(); }

private:
    void WriteModule(LPCWSTR pszFile, LPCWSTR pszDescription, const std::wstring& body)
    {
        WriteLanguageModule(m_folder.File(pszFile), pszDescription, body);
    }

    SkinnedControlHost m_host;
    TempFolder m_folder;
    CSkin m_skin;
    bool m_bSkinLoaded = false;
    std::unique_ptr<CLanguage> m_pLanguage;
};

// The interface sounds asked for while it lives.
class CSoundRecorder
{
public:
    CSoundRecorder()
    {
        Events().clear();
        SetUISoundHook(&Record);
    }
    ~CSoundRecorder() { SetUISoundHook(nullptr); }
    const std::vector<std::wstring>& Played() const { return Events(); }
    void Clear() { Events().clear(); }
    int Count(LPCWSTR pszEvent) const
    {
        int n = 0;
        for (const std::wstring& event : Events())
        {
            n += event == pszEvent ? 1 : 0;
        }
        return n;
    }

private:
    static std::vector<std::wstring>& Events()
    {
        static std::vector<std::wstring> s_events;
        return s_events;
    }
    static void Record(LPCWSTR pszEvent, int) { Events().push_back(pszEvent); }
};

// A top-level test window that records the commands and private messages
// its controls send; onCommand runs when a WM_COMMAND arrives.
class CNotifyWnd : public CWnd
{
public:
    struct Received
    {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };

    CNotifyWnd() { CreateTopWindow(*this, true); }

    int CountCommands(WPARAM nId) const
    {
        int n = 0;
        for (const Received& r : m_received)
        {
            n += r.message == WM_COMMAND && LOWORD(r.wParam) == nId ? 1 : 0;
        }
        return n;
    }
    int Count(UINT message) const
    {
        int n = 0;
        for (const Received& r : m_received)
        {
            n += r.message == message ? 1 : 0;
        }
        return n;
    }

    std::vector<Received> m_received;
    std::function<void(WPARAM)> m_onCommand;
    std::function<void(UINT, WPARAM)> m_onMessage; // every recorded message

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if ((message == WM_COMMAND && lParam == 0) || (message >= WM_USER + 1034 && message <= WM_USER + 1071))
        {
            m_received.push_back({message, wParam, lParam});
            if (message == WM_COMMAND && m_onCommand)
            {
                m_onCommand(wParam);
            }
            if (m_onMessage)
            {
                m_onMessage(message, wParam);
            }
            return 1;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// One visible parent for the controls of a test suite (showing and
// destroying top-level windows is slow under the display server); emptied on
// each call. Suites release it when they end, so that it never holds the
// foreground in other suites' tests.
inline std::unique_ptr<CNotifyWnd>& SharedParentSlot()
{
    static std::unique_ptr<CNotifyWnd> s_pParent;
    return s_pParent;
}

inline CNotifyWnd& SharedParent()
{
    std::unique_ptr<CNotifyWnd>& pParent = SharedParentSlot();
    if (!pParent)
    {
        pParent = std::make_unique<CNotifyWnd>();
    }
    pParent->m_received.clear();
    pParent->m_onCommand = nullptr;
    pParent->m_onMessage = nullptr;
    return *pParent;
}

inline void ReleaseSharedParent()
{
    SharedParentSlot().reset();
}

// A left click at (5, 5) by messages sent to the control; nDown may be a
// double click's second press.
inline void ClickByMessages(CWnd& control, UINT nDown = WM_LBUTTONDOWN)
{
    control.SendMessage(nDown, MK_LBUTTON, MAKELPARAM(5, 5));
    control.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
}

// Sends the parent the owner-draw request of a control, drawing into a
// memory bitmap of the given size; returns the pixels (row-major, 0x00RRGGBB).
inline std::vector<DWORD> DrawControlPixels(CWnd& control, int cx, int cy, UINT nState)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = cx;
    info.bmiHeader.biHeight = -cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* pBits = nullptr;
    HDC hDC = ::CreateCompatibleDC(nullptr);
    HBITMAP hBitmap = ::CreateDIBSection(hDC, &info, DIB_RGB_COLORS, &pBits, nullptr, 0);
    HGDIOBJ hOld = ::SelectObject(hDC, hBitmap);
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = static_cast<UINT>(control.GetDlgCtrlID());
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = nState;
    dis.hwndItem = control.m_hWnd;
    dis.hDC = hDC;
    dis.rcItem = RECT{0, 0, cx, cy};
    ::SendMessageW(::GetParent(control.m_hWnd), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    ::GdiFlush();
    std::vector<DWORD> pixels(static_cast<const DWORD*>(pBits), static_cast<const DWORD*>(pBits) + cx * cy);
    ::SelectObject(hDC, hOld);
    ::DeleteObject(hBitmap);
    ::DeleteDC(hDC);
    return pixels;
}
