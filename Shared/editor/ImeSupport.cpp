/*
 * Calls the Windows input method manager through function pointers looked up in imm32.dll. The
 * constructor publishes the object and loads the library; m_hModule stays null unless each
 * function was found, and the methods return early on that. Each working method fetches the
 * window's input context, acts on it and releases it before returning. The instance pointer, the
 * font copy and the layout language source are shared by the whole process.
 */
#include "ImeSupport.h"

namespace
{
// Stores null in pfn when the library lacks the function, so the result tells whether pfn may be
// called.
template <typename Fn> bool Bind(HMODULE hModule, const char* pszName, Fn& pfn)
{
    pfn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(hModule, pszName)));
    return pfn != nullptr;
}

// The system keeps a pointer to the font while the context lives; one copy suffices.
LOGFONTW g_compositionFont;
CImeSupport::LayoutLanguageSource g_pfnLayoutLanguage = nullptr;

WORD LayoutLanguage()
{
    if (g_pfnLayoutLanguage != nullptr)
    {
        return g_pfnLayoutLanguage();
    }
    // The low word of a keyboard layout handle is its language identifier; thread 0 means the
    // calling thread.
    return LOWORD(reinterpret_cast<UINT_PTR>(GetKeyboardLayout(0)));
}
const WORD kLangKorean = 0x412;
CImeSupport* g_pInstance = nullptr;
} // namespace

CImeSupport::CImeSupport()
    : m_hModule(nullptr), m_pfnGetContext(nullptr), m_pfnIsIme(nullptr), m_pfnReleaseContext(nullptr),
      m_pfnSetCompositionFont(nullptr), m_pfnSetCandidateWindow(nullptr), m_pfnSetCompositionWindow(nullptr),
      m_pfnAssociateContext(nullptr), m_pfnNotifyIme(nullptr)
{
    // Published before the library is loaded, so GetInstance also returns an object whose
    // IsAvailable is false.
    g_pInstance = this;
    HMODULE hModule = LoadLibraryW(L"imm32.dll");
    if (hModule == nullptr)
    {
        return;
    }
    bool ok = Bind(hModule, "ImmGetContext", m_pfnGetContext);
    // Bind stands left of && so that it runs even after an earlier failure and sets its pointer.
    ok = Bind(hModule, "ImmIsIME", m_pfnIsIme) && ok;
    ok = Bind(hModule, "ImmReleaseContext", m_pfnReleaseContext) && ok;
    ok = Bind(hModule, "ImmSetCompositionFontW", m_pfnSetCompositionFont) && ok;
    ok = Bind(hModule, "ImmSetCandidateWindow", m_pfnSetCandidateWindow) && ok;
    ok = Bind(hModule, "ImmSetCompositionWindow", m_pfnSetCompositionWindow) && ok;
    ok = Bind(hModule, "ImmAssociateContext", m_pfnAssociateContext) && ok;
    ok = Bind(hModule, "ImmNotifyIME", m_pfnNotifyIme) && ok;
    ok = Bind(hModule, "ImmGetCompositionStringW", m_pfnGetCompositionString) && ok;
    // All or nothing: after one missing function m_hModule stays null, which keeps the methods
    // from calling pointers into the freed library.
    if (!ok)
    {
        FreeLibrary(hModule);
        return;
    }
    m_hModule = hModule;
}

CImeSupport::~CImeSupport()
{
    // An object created later has replaced this one, and its registration must survive.
    if (g_pInstance == this)
    {
        g_pInstance = nullptr;
    }
    if (m_hModule != nullptr)
    {
        FreeLibrary(m_hModule);
    }
}

void CImeSupport::SetCompositionWindow(HWND hWnd, const RECT& rcText, POINT ptCaret, const LOGFONTW* pFont) const
{
    if (!IsAvailable())
    {
        return;
    }
    HIMC hImc = m_pfnGetContext(hWnd);
    if (hImc == nullptr)
    {
        return;
    }
    if (pFont != nullptr)
    {
        g_compositionFont = *pFont;
        m_pfnSetCompositionFont(hImc, &g_compositionFont);
    }
    DWORD style = CFS_POINT | CFS_FORCE_POSITION;
    // Korean layouts get the point alone; rcArea is filled in either way, but the style does not
    // ask for it.
    if (LayoutLanguage() != kLangKorean)
    {
        style |= CFS_RECT;
    }
    COMPOSITIONFORM composition = {};
    composition.dwStyle = style;
    composition.ptCurrentPos = ptCaret;
    composition.rcArea = rcText;
    CANDIDATEFORM candidate = {};
    candidate.dwIndex = 0;
    candidate.dwStyle = style;
    candidate.ptCurrentPos = ptCaret;
    candidate.rcArea = rcText;
    m_pfnSetCompositionWindow(hImc, &composition);
    m_pfnSetCandidateWindow(hImc, &candidate);
    m_pfnReleaseContext(hWnd, hImc);
}

void CImeSupport::EndComposition(HWND hWnd, bool bComplete) const
{
    if (!IsAvailable())
    {
        return;
    }
    HIMC hImc = m_pfnGetContext(hWnd);
    if (hImc == nullptr)
    {
        return;
    }
    m_pfnNotifyIme(hImc, NI_COMPOSITIONSTR, bComplete ? CPS_COMPLETE : CPS_CANCEL, 0);
    m_pfnReleaseContext(hWnd, hImc);
}

std::wstring CImeSupport::TakeComposition(HWND hWnd) const
{
    std::wstring strText;
    if (!IsAvailable())
    {
        return strText;
    }
    HIMC hImc = m_pfnGetContext(hWnd);
    if (hImc == nullptr)
    {
        return strText;
    }
    // Sizes are in bytes.
    const LONG nBytes = m_pfnGetCompositionString(hImc, GCS_COMPSTR, nullptr, 0);
    // The call without a buffer returned the size: 6 bytes make 3 characters. Zero means no text,
    // a negative value an error.
    if (nBytes > 0)
    {
        strText.resize(static_cast<size_t>(nBytes) / sizeof(wchar_t));
        const LONG nRead = m_pfnGetCompositionString(hImc, GCS_COMPSTR, strText.data(),
                                                     static_cast<DWORD>(strText.size() * sizeof(wchar_t)));
        // Cut to what was really read; a failed read leaves the string empty.
        strText.resize(nRead > 0 ? static_cast<size_t>(nRead) / sizeof(wchar_t) : 0);
    }
    // Must follow the reading, since cancelling discards the composition string.
    m_pfnNotifyIme(hImc, NI_COMPOSITIONSTR, strText.empty() ? CPS_COMPLETE : CPS_CANCEL, 0);
    m_pfnReleaseContext(hWnd, hImc);
    return strText;
}

CImeSupport* CImeSupport::GetInstance()
{
    return g_pInstance;
}

void CImeSupport::SetLayoutLanguageSource(LayoutLanguageSource pfnSource)
{
    g_pfnLayoutLanguage = pfnSource;
}
