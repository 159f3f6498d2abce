// The program's process-wide objects, defined in one translation unit so that
// they are constructed in this order (and destroyed in reverse) around the
// entry point. Each object publishes itself for its lifetime.

#include "MainApp.h"

#include "Shared/document/FormatPainterBuffer.h"
#include "Shared/editor/ImeSupport.h"
#include "Shared/editor/layout/UniscribeSupport.h"
#include "Shared/themes/DefaultUIFonts.h"
#include "app/integration/ExternalFilesMgr.h"

namespace
{
// Only the array of live skinned windows comes before it.
CFormatPainterBuffer g_formatPainterBuffer;
CDefaultUIFonts g_defaultUIFonts;
CImeSupport g_imeSupport;
CExternalFilesMgr g_externalFilesMgr;
CUniscribeSupport g_uniscribeSupport;
// Logs from its constructor on, so it comes after everything above.
CMainApp g_theApp;
} // namespace
