#pragma once

#include "Shared/controls/SMenuBase.h"
#include "Shared/themes/Skin.h"
#include "tests/controls/MenuTestDriver.h"

#include <gtest/gtest.h>

// A skin without image whose menu and icon sizes are those of a usual skin.
class CMenuTestSkin : public CSkin
{
public:
    CMenuTestSkin()
    {
        SkinPieces& pieces = Target().pieces;
        pieces.menu.iconSize = SIZE{16, 16};
        pieces.menu.selectionDistance = 2;
        pieces.menu.barHeight = 22;
        pieces.treeIconSize = SIZE{16, 16};
    }
};

// A skin, recorded sounds and a focused owner window for menu tests.
class MenuFixture : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_owner.CreateShown()); }

    // Pops the menu up at the anchor and runs the script inside its loop.
    void Run(CSMenuBase& menu, CMenuScript& script, RECT anchor = {150, 150, 150, 150})
    {
        script.Start();
        menu.Popup(anchor, MenuPlacementBelow, false);
        script.FinishOutsideMenus();
        PumpPending();
    }

    CMenuTestSkin m_skin;
    CSoundRecorder m_sounds;
    CMenuOwnerWnd m_owner;
};
