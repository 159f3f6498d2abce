#pragma once

#include "Shared/framework/CString.h"

class CChunkedBuffer;

// Names for files written from attachments (temporary copies, dragged
// virtual files, save dialogs): the attachment's own file name reduced to a
// plain name that stays in the folder it is written to.

// Base and extension each made valid (MakeValidFileName); no folder part,
// no reserved device name (CON, NUL, COM1 ... get a leading '_'), never an
// empty base ("attachment"); the extension is kept to 32 units and left off
// with its dot when empty.
CString MakeAttachmentFileName(const CString& strAttachmentName);

// Creates a new file for the attachment in strFolder (ending with a
// backslash): "base.ext", else "base[1].ext", "base[2].ext" ... for the first
// name that does not exist yet; an existing file is never replaced. The name
// is shortened so that the path stays within MAX_PATH. Writes the data and
// gives the path; false when no file could be created or written (a partly
// written file is removed).
bool WriteAttachmentToNewFile(const CString& strFolder, const CString& strAttachmentName, const CChunkedBuffer& data,
                              CString& strPath);
