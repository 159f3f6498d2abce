/*
 * Publishes the most recently constructed font holder through a plain pointer and fills its fonts
 * on request. Construction creates no GDI font, so CreateDefaultUIFonts has to run afterwards and
 * before the fonts are used; repeated calls keep the existing handles.
 */
#include "DefaultUIFonts.h"

namespace
{
CDefaultUIFonts* g_pInstance = nullptr;

void CreateOnce(CFont& font, int nTenthsOfPoint, LPCWSTR pszFace)
{
    if (font.GetSafeHandle() == nullptr)
    {
        font.CreatePointFont(nTenthsOfPoint, pszFace);
    }
}
} // namespace

CDefaultUIFonts::CDefaultUIFonts()
{
    g_pInstance = this;
}

CDefaultUIFonts::~CDefaultUIFonts()
{
    if (g_pInstance == this)
    {
        g_pInstance = nullptr;
    }
}

CDefaultUIFonts* CDefaultUIFonts::GetInstance()
{
    return g_pInstance;
}

void CreateDefaultUIFonts()
{
    if (g_pInstance == nullptr)
    {
        return;
    }
    CreateOnce(g_pInstance->m_fontDialog, 85, L"MS Shell Dlg");
    CreateOnce(g_pInstance->m_fontDialogBold, 85, L"MS Shell Dlg Bold");
    CreateOnce(g_pInstance->m_fontTitle, 100, L"Tahoma Bold");
    CreateOnce(g_pInstance->m_fontSmall, 65, L"Tahoma");
}
