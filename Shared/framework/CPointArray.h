#pragma once

#include "CArray.h"
#include "CPoint.h"

// Points for polygons and polylines; GetData() gives the POINT array GDI takes.
using CPointArray = CArray<CPoint, const CPoint&>;
