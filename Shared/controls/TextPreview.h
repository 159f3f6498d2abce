#pragma once

#include "Shared/framework/CString.h"

// A shortened copy of a plain text for previews: at most 60 characters of
// each line (then "..."), lines broken at carriage returns (written as CR LF;
// a line feed right after a carriage return is skipped), ending after the
// 40th line break.
CString MakePreviewText(const CString& strText);
