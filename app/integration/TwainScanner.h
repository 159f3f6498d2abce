#pragma once

#include "app/integration/TwainProtocol.h"

#include "Shared/framework/CString.h"

#include <windows.h>

// Posted image of the scanner client: sent to the target window with
// wParam = an HGLOBAL packed DIB that stays the sender's (copy it during the send).
constexpr UINT UWM_SCAN_IMAGE_MESSAGE = 0x811;

// The scanner client: the data source manager "TWAINDSM.DLL" loaded at run
// time, a hidden window and a get-message hook that hand the source's
// messages to it, source selection and native transfers. Each whole image
// goes to the target window as 0x811. One per process, UI thread only.
class TwainScanner
{
public:
    // Null target: nothing is loaded.
    explicit TwainScanner(HWND hTarget);
    ~TwainScanner();

    static TwainScanner* GetInstance();

    // Loads the manager and opens it with the default source; false when
    // it is not there (logged).
    bool Initialize(HWND hTarget);
    // The user chooses the source; false when cancelled or failed.
    bool SelectSource();
    // Opens and enables the source with its own dialog; the images come
    // later. False while a source is enabled or on failure.
    bool Acquire();
    // The manager is loaded and a source is chosen.
    bool IsAvailable() const { return m_pEntry != nullptr && m_bSourceChosen; }
    bool IsEnabled() const { return m_bSourceEnabled; }
    // A message of the UI thread for the source; true when it was one.
    bool ProcessMessage(const MSG& msg);
    // Images sent to the target so far.
    int GetSentCount() const { return m_nSent; }
    HWND GetHiddenWindow() const { return m_hHidden; }

    // A packed DIB whose header, palette and pixels fit in nBytes.
    static bool IsWholeDib(const void* pData, SIZE_T nBytes);

    TwainScanner(const TwainScanner&) = delete;
    TwainScanner& operator=(const TwainScanner&) = delete;

private:
    bool Call(bool bToSource, UINT32 nGroup, WORD nDat, WORD nMsg, void* pData);
    bool CreateHiddenWindow(HWND hTarget);
    void FillAppIdentity();
    bool OpenManager();
    bool OpenSource();
    bool SetTransferCount();
    void DisableSource();
    void CloseSource();
    void CloseManager();
    void RunTransfers();
    // One image: false ends the transfer (the reason is in strError).
    bool TransferOne(bool& bCancelled, CString& strError);
    void EndWithError(const CString& strError);
    static LRESULT CALLBACK HiddenWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK GetMessageHook(int nCode, WPARAM wParam, LPARAM lParam);

    HMODULE m_hModule = nullptr;
    Twain::EntryProc m_pEntry = nullptr;
    Twain::Identity m_app = {};
    Twain::Identity m_source = {};
    Twain::Status m_status = {};
    WORD m_nLastResult = 0;
    bool m_bSourceChosen = false;
    bool m_bManagerOpen = false;
    bool m_bSourceOpen = false;
    bool m_bSourceEnabled = false;
    bool m_bInTransfer = false;
    HWND m_hTarget = nullptr;
    HWND m_hHidden = nullptr;
    HHOOK m_hHook = nullptr;
    int m_nSent = 0;
};
