#pragma once

#include "Shared/framework/CArray.h"
#include "Shared/framework/CString.h"

// The reserved names of physical constants the evaluator knows (they all
// evaluate to 0): an empty string at index 0, the names, then "***".
class CConstantNameList : public CStringArray
{
public:
    CConstantNameList();

    // Always 0: the names are reserved words only.
    static double LookUpConstant(const CString& strName);
};
