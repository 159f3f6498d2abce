#pragma once

// The right-to-left layout flag of the loaded language module, cached. It is
// read again from the language object when bRefresh is set or while the
// cached value is true; false without a language object. Windows and the
// document model mirror their geometry and text alignment when it is true.
// User-interface thread only.
bool IsMirroredLayout(bool bRefresh);
