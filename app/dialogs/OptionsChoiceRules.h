#pragma once

#include "Shared/framework/CString.h"

#include <vector>

// Values and checks of the options pages that need no window.

// The standard values with nCurrent inserted once at its sorted place when
// it is not standard (the standard values ascend).
std::vector<int> MergeChoiceValue(const int* pStandard, int nCount, int nCurrent);

// The font sizes (points) and tab widths (spaces) the editor page offers.
std::vector<int> FontSizeChoices(int nStoredSize);
std::vector<int> TabWidthChoices(int nStoredWidth);

// The interface scaling item id of a stored percentage: 1 (automatic) below
// 50, else the percentage. bStandard tells whether it is one of the listed.
int ScalingChoiceId(int nStored, bool* pStandard);
extern const int kScalingPercents[10];

// A backup folder can be used when it exists or can be created and a file
// can be written in it. False with the system's reason in strReason.
bool CheckBackupFolder(const CString& strFolder, CString& strReason);
