#pragma once

#include "Shared/framework/CString.h"

// How a link target is opened when it is followed.
enum LinkTargetKind
{
    LinkTargetInternal = 0, // an item of the data file ("link://" anywhere)
    LinkTargetPhone = 1,    // dialled after the dialer's confirmation
    LinkTargetWeb = 2,      // http, https, mailto, bare hosts and mail addresses: opened at once
    LinkTargetOther = 3     // files, shares, other schemes: opened after the user agreed
};

LinkTargetKind ClassifyLinkTarget(const CString& strTarget);
