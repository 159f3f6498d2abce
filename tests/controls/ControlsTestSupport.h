#pragma once

#include "Shared/core/ConfigFile.h"
#include "Shared/core/Language.h"
#include "Shared/framework/CFile.h"
#include "Shared/framework/CWnd.h"
#include "Shared/themes/ResourceFolders.h"
#include "Shared/themes/Skin.h"
#include "Shared/themes/UISound.h"
#include "tests/core/TestLogHost.h"
#include "tests/framework/WindowTestSupport.h"

#include <functional>
#include <string>
#include <vector>

// The project signature of the default skin, so that the host accepts it
// and the language modules written for the tests.
inline CString DefaultSkinSignature()
{
    CConfigFile config;
    CString strSignature;
    if (config.Load(GetDefaultResourceFolder(ResourceFolderSkins) + L"SkinInfo.ini"))
    {
        config.GetString(L"ProjectSignature", strSignature);
    }
    return strSignature;
}

// A host that accepts the default skin, with the default skin (unless told
// otherwise) loaded and the
// English language module of the given lines ("KEY=text\r\n"...). A
// right-to-left module "Hebrew" with the same lines can be loaded instead.
class CSkinnedTestHost : public TestLogHost
{
public:
    explicit CSkinnedTestHost(const std::wstring& strLanguageLines = L"", bool bLoadSkin = true)
        : TestLogHost(110, DefaultSkinSignature())
    {
        WriteModule(L"English.lng", L"English (Default)", L"OK_BUTTON=OK\r\n" + strLanguageLines);
        WriteModule(L"Hebrew.lng", L"Hebrew", L"OK_BUTTON=\x05D0\x05D9\x05E9\x05D5\x05E8\r\n" + strLanguageLines);
        m_bSkinLoaded = bLoadSkin && m_skin.Load(L"", false);
        m_pLanguage.reset(new CLanguage(Folder().Path() + L"\\"));
        m_pLanguage->Load(L"English (Default)");
    }
    ~CSkinnedTestHost() override { m_pLanguage.reset(); }

    // Loads the right-to-left module (true) or English again.
    bool SetRightToLeft(bool bRightToLeft)
    {
        return m_pLanguage->Load(bRightToLeft ? L"Hebrew" : L"English (Default)");
    }

    unsigned GetBuildNumber() override { return 100000; }
    bool IsSkinLoaded() const { return m_bSkinLoaded; }
    CSkin& Skin() { return m_skin; }
    const CSkin& Skin() const { return m_skin; }
    CLanguage* Language() { return m_pLanguage.get(); }

private:
    void WriteModule(LPCWSTR pszFile, LPCWSTR pszDescription, const std::wstring& body)
    {
        const std::wstring text = std::wstring(L"FileDescription=") + pszDescription +
                                  L"\r\nRequiredAppBuildNumber=110\r\nProjectSignature=" +
                                  DefaultSkinSignature().GetString() + L"\r\n" + body;
        std::string bytes = "\xFF\xFE";
        for (wchar_t ch : text)
        {
            bytes += static_cast<char>(ch & 0xFF);
            bytes += static_cast<char>(ch >> 8);
        }
        CFile file(Folder().File(pszFile), CFile::modeCreate | CFile::modeWrite);
        file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
        file.Close();
    }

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

// One visible parent for a test program's controls (showing and destroying
// top-level windows is slow under the display server); emptied on each call.
inline CNotifyWnd& SharedParent()
{
    static CNotifyWnd* s_pParent = new CNotifyWnd();
    s_pParent->m_received.clear();
    s_pParent->m_onCommand = nullptr;
    s_pParent->m_onMessage = nullptr;
    return *s_pParent;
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
