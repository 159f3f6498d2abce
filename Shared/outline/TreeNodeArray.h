#pragma once

#include "Shared/framework/CArray.h"

class CTreeNode;

// Node pointers; owning or not as the holder says.
class CTreeNodeArray : public CArray<CTreeNode*, CTreeNode*>
{
};
