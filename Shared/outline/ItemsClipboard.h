#pragma once

#include "Shared/framework/CString.h"

#include <windows.h>

class CFile;
class CTreeNodeArray;

// Writes the items as a tree data stream (int32 0 folder / 1 note, the
// node's archive; int32 2 ends it) into arFile and their plain text, NUL
// terminated UTF-16, into textFile. False when a folder kept protected
// content out.
bool WriteItemsClipboardPayload(CTreeNodeArray& items, bool bVisibleOnly, CFile& arFile, CFile& textFile,
                                bool bAskPasswords);

// Puts the items on the clipboard as "Tarvessa Tree Data" and their text,
// and the "HTML Format" block when one is given (a higher layer makes it);
// false when the clipboard failed or not everything could be copied (a cut
// must then keep the items).
bool CopyItemsToClipboard(CTreeNodeArray& items, bool bVisibleOnly, const CStringA* pHtmlBlock = nullptr);
