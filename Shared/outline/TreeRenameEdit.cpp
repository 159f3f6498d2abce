/*
 * Runs the rename field as a subclassed system edit control. Create makes the window, stores the
 * object's address in its user data and installs FieldProc, which filters keys and pastes, tells
 * the parent about Enter and focus loss, and passes other messages to the original procedure.
 * FieldProc uses the object until WM_NCDESTROY unhooks it, so the object must live as long as its
 * window; the destructor therefore destroys the window.
 */
#include "TreeRenameEdit.h"

#include "Shared/controls/PrivateMessages.h"
#include "Shared/framework/CWnd.h"
#include "Shared/themes/Skin.h"

CTreeRenameEdit::CTreeRenameEdit() : m_hWnd(nullptr), m_pfnOldProc(nullptr)
{
}

CTreeRenameEdit::~CTreeRenameEdit()
{
    Destroy();
}

bool CTreeRenameEdit::Create(CWnd* pParent, const RECT& rect, const CString& strText)
{
    m_hWnd = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | ES_LEFT, rect.left,
                               rect.top, rect.right - rect.left, rect.bottom - rect.top, pParent->GetSafeHwnd(),
                               nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (m_hWnd == nullptr)
    {
        return false;
    }
    CSkin* pSkin = CSkin::GetSkin();
    if (pSkin != nullptr)
    {
        ::SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(pSkin->GetEditFont()->GetSafeHandle()), FALSE);
    }
    ::SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // The user data is set before this swap because FieldProc looks up the object on every
    // message; without it, messages would go to DefWindowProcW and bypass the edit control.
    m_pfnOldProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CTreeRenameEdit::FieldProc)));
    ::SetWindowTextW(m_hWnd, strText);
    ::SendMessageW(m_hWnd, EM_SETMODIFY, FALSE, 0);
    const int nEnd = strText.GetLength();
    ::SendMessageW(m_hWnd, EM_SETSEL, nEnd, nEnd);
    ::SetFocus(m_hWnd);
    return true;
}

bool CTreeRenameEdit::IsModified() const
{
    // Create clears this flag after setting the initial text, so that text does not count as an
    // edit.
    return m_hWnd != nullptr && ::SendMessageW(m_hWnd, EM_GETMODIFY, 0, 0) != 0;
}

CString CTreeRenameEdit::GetText() const
{
    CString strText;
    if (m_hWnd == nullptr)
    {
        return strText;
    }
    const int nLength = ::GetWindowTextLengthW(m_hWnd);
    // The extra character holds the terminating null.
    LPWSTR pBuffer = strText.GetBuffer(nLength + 1);
    ::GetWindowTextW(m_hWnd, pBuffer, nLength + 1);
    strText.ReleaseBuffer(nLength);
    return strText;
}

void CTreeRenameEdit::Destroy()
{
    if (m_hWnd == nullptr)
    {
        return;
    }
    HWND hWnd = m_hWnd;
    // The member is cleared before the window goes. Destroying a focused field sends WM_KILLFOCUS,
    // and FieldProc then sees a different handle and does not report a focus loss that the owner
    // caused; a nested Destroy also returns at once.
    m_hWnd = nullptr;
    ::DestroyWindow(hWnd);
}

void CTreeRenameEdit::PasteWithoutTabs()
{
    if (!::OpenClipboard(m_hWnd))
    {
        return;
    }
    CString strText;
    HANDLE hData = ::GetClipboardData(CF_UNICODETEXT);
    const wchar_t* pText = hData != nullptr ? static_cast<const wchar_t*>(::GlobalLock(hData)) : nullptr;
    if (pText != nullptr)
    {
        // The text is copied while the memory is locked; the handle belongs to the clipboard and
        // is not freed here.
        strText = pText;
        ::GlobalUnlock(hData);
    }
    ::CloseClipboard();
    strText.Replace(L'\t', L' ');
    // One line: the field shows no breaks.
    strText.Replace(L"\r\n", L" ");
    // Pairs were replaced first, so a carriage return plus line feed gives one space instead of
    // two; these calls catch lone breaks.
    strText.Replace(L'\n', L' ');
    strText.Replace(L'\r', L' ');
    ::SendMessageW(m_hWnd, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(strText.GetString()));
}

LRESULT CALLBACK CTreeRenameEdit::FieldProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    CTreeRenameEdit* pThis = reinterpret_cast<CTreeRenameEdit*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    if (pThis == nullptr)
    {
        return ::DefWindowProcW(hWnd, nMsg, wParam, lParam);
    }
    // Copied to a local so that base does not read the object again.
    const WNDPROC pfnOld = pThis->m_pfnOldProc;
    auto base = [&]() { return ::CallWindowProcW(pfnOld, hWnd, nMsg, wParam, lParam); };
    switch (nMsg)
    {
    case WM_GETDLGCODE:
        // Claims every key, so that a dialog's keyboard handling does not take Enter or Tab before
        // the field sees it.
        return DLGC_WANTALLKEYS | base();
    case WM_KEYDOWN:
        if (wParam == VK_RETURN)
        {
            ::SendMessageW(::GetParent(hWnd), UWM_EDIT_ENTER, reinterpret_cast<WPARAM>(hWnd), 0);
            return 0;
        }
        break;
    case WM_CHAR:
        // Key presses also arrive as characters. Enter was handled at WM_KEYDOWN, and passing
        // these on could make a single-line control beep.
        if (wParam == L'\t' || wParam == L'\r' || wParam == L'\n' || wParam == 0x1B)
        {
            return 0;
        }
        break;
    case WM_PASTE:
        pThis->PasteWithoutTabs();
        return 0;
    case WM_KILLFOCUS:
    {
        // The edit control finishes its own focus handling first. After the parent is told, only
        // the local result is used, since the parent may destroy the field in response.
        const LRESULT lResult = base();
        if (pThis->m_hWnd == hWnd)
        {
            ::SendMessageW(::GetParent(hWnd), UWM_EDIT_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
        }
        return lResult;
    }
    // The last message of the window: the links to this object are removed, then the original
    // procedure is called directly to do its cleanup.
    case WM_NCDESTROY:
        ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
        ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(pfnOld));
        return ::CallWindowProcW(pfnOld, hWnd, nMsg, wParam, lParam);
    default:
        break;
    }
    return base();
}
