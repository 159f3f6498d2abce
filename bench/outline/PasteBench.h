#pragma once

#include "Shared/framework/CString.h"

// Pastes 10,000 notes from a tree data stream into a new data file (every
// note gets its record) and writes the same 10,000 items back into a stream,
// as a copy does; the file is made and deleted in strFolder.
void RunPasteBench(const CString& strFolder);
