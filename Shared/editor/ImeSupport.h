#pragma once

#include <windows.h>

#include <string>

// The input method manager, bound at run time so that the program starts
// without it. One process-wide object that publishes itself (GetInstance) for
// its lifetime; every call does nothing when unavailable.
class CImeSupport
{
public:
    CImeSupport();
    ~CImeSupport();

    bool IsAvailable() const { return m_hModule != nullptr; }
    // Places the composition and candidate windows at the caret; pFont may be null.
    void SetCompositionWindow(HWND hWnd, const RECT& rcText, POINT ptCaret, const LOGFONTW* pFont) const;
    // Finishes (bComplete) or cancels the running composition.
    void EndComposition(HWND hWnd, bool bComplete) const;
    // The running composition's string, after cancelling the composition;
    // empty (and the composition completed) when there is none. For a window
    // losing the focus: the system hands a completed string to the window
    // that takes the focus.
    std::wstring TakeComposition(HWND hWnd) const;

    static CImeSupport* GetInstance();

    // The language of the thread's keyboard layout (Korean drops CFS_RECT).
    // Null puts GetKeyboardLayout back; tests inject other languages.
    using LayoutLanguageSource = WORD (*)();
    static void SetLayoutLanguageSource(LayoutLanguageSource pfnSource);

    CImeSupport(const CImeSupport&) = delete;
    CImeSupport& operator=(const CImeSupport&) = delete;

private:
    HMODULE m_hModule;
    HIMC(WINAPI* m_pfnGetContext)(HWND);
    BOOL(WINAPI* m_pfnIsIme)(HKL);
    BOOL(WINAPI* m_pfnReleaseContext)(HWND, HIMC);
    BOOL(WINAPI* m_pfnSetCompositionFont)(HIMC, LOGFONTW*);
    BOOL(WINAPI* m_pfnSetCandidateWindow)(HIMC, CANDIDATEFORM*);
    BOOL(WINAPI* m_pfnSetCompositionWindow)(HIMC, COMPOSITIONFORM*);
    HIMC(WINAPI* m_pfnAssociateContext)(HWND, HIMC);
    BOOL(WINAPI* m_pfnNotifyIme)(HIMC, DWORD, DWORD, DWORD);
    LONG(WINAPI* m_pfnGetCompositionString)(HIMC, DWORD, LPVOID, DWORD) = nullptr;
};
