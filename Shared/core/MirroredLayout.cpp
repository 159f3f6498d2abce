/*
 * Keeps the layout flag between calls; a cached false stays until a caller sets bRefresh, even if
 * the language object changes.
 */
#include "MirroredLayout.h"

#include "Language.h"

namespace
{
bool g_bMirroredLayout = false;
} // namespace

bool IsMirroredLayout(bool bRefresh)
{
    if (bRefresh || g_bMirroredLayout)
    {
        const CLanguage* pLanguage = GetLanguage();
        g_bMirroredLayout = pLanguage != nullptr && pLanguage->IsRightToLeft();
    }
    return g_bMirroredLayout;
}
