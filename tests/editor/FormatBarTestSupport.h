#pragma once

#include "FxEditKeysTestSupport.h"

#include "Shared/controls/ToolbarPrefs.h"

// The editor toolbar's buttons 1 to 23 in id order, the check buttons as
// toggles, and the default key bindings.
class FormatBarHost : public KeyTableHost
{
public:
    bool GetDefaultToolbarButtons(int nToolbar, CToolbarButtonDescriptorArray& buttons) override
    {
        if (nToolbar != 1001)
        {
            return false;
        }
        for (int nId = 1; nId <= 23; ++nId)
        {
            CToolbarButtonDescriptor button;
            button.m_nId = nId;
            button.m_bDefaultVisible = true;
            button.m_bToggle = (nId >= 1 && nId <= 4) || (nId >= 9 && nId <= 12) || nId == 17 || nId == 18;
            buttons.Add(button);
        }
        return true;
    }
};
