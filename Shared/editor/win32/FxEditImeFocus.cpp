#include "FxEdit.h"

#include "Shared/editor/ImeSupport.h"

#include <string>

// The system would deliver the completed string to the window that takes
// the focus, so the editor takes the string, cancels the composition and
// types the string as if it had arrived as characters.
void CFxEdit::CompleteCompositionOnFocusLoss()
{
    CImeSupport* pIme = CImeSupport::GetInstance();
    if (pIme == nullptr)
    {
        return;
    }
    const std::wstring strPending = pIme->TakeComposition(m_hWnd);
    HandleImeMessage(WM_IME_ENDCOMPOSITION);
    for (wchar_t ch : strPending)
    {
        OnChar(ch);
    }
}
