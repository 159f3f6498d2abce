#pragma once

#include "Shared/controls/SMenuBase.h"
#include "Shared/themes/Skin.h"
#include "tests/controls/MenuTestDriver.h"

#include <gtest/gtest.h>

#include <functional>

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
    // One owner window per test suite: hiding a top-level window costs
    // seconds under a display without window manager.
    static void SetUpTestSuite()
    {
        s_pOwner = new CMenuOwnerWnd();
        s_pOwner->CreateShown();
    }
    static void TearDownTestSuite()
    {
        delete s_pOwner;
        s_pOwner = nullptr;
    }

    void SetUp() override
    {
        ASSERT_NE(nullptr, m_owner.GetSafeHwnd());
        m_owner.Reset();
    }

    // Pops the menu up at the anchor and runs the script inside its loop.
    void Run(CSMenuBase& menu, CMenuScript& script, RECT anchor = {150, 150, 150, 150})
    {
        script.Start();
        menu.Popup(anchor, MenuPlacementBelow, false);
        script.FinishOutsideMenus();
        PumpPending();
    }

    // Pops up a menu made for a new owner (a child of the suite's owner)
    // that deletes menu and itself when nMessage arrives; true when that
    // happened and the loop came back without touching them.
    bool RunDeletingOwner(UINT nMessage, const std::function<CSMenuBase*(CWnd*)>& make,
                          const std::function<void(CMenuScript&, CSMenuBase*)>& steps)
    {
        auto* pOwner = new CMenuOwnerWnd();
        if (!pOwner->CreateFocusedChild(&m_owner))
        {
            delete pOwner;
            return false;
        }
        CSMenuBase* pMenu = make(pOwner);
        bool bDeleted = false;
        bool* pDeleted = &bDeleted;
        pOwner->m_onNotify = [pDeleted, pOwner, pMenu, nMessage](UINT message, WPARAM) {
            if (message == nMessage)
            {
                // Locals only: deleting the owner destroys this function object.
                bool* pFlag = pDeleted;
                CSMenuBase* pDoomedMenu = pMenu;
                CMenuOwnerWnd* pDoomedOwner = pOwner;
                *pFlag = true;
                delete pDoomedMenu;
                delete pDoomedOwner;
            }
        };
        CMenuScript script;
        steps(script, pMenu);
        script.Start();
        pMenu->Popup(RECT{150, 150, 150, 150}, MenuPlacementBelow, false);
        script.FinishOutsideMenus();
        PumpPending();
        EXPECT_EQ(nullptr, CSMenuBase::GetActiveMenu());
        if (!bDeleted)
        {
            delete pMenu;
            delete pOwner;
        }
        return bDeleted;
    }

    CMenuTestSkin m_skin;
    CSoundRecorder m_sounds;
    static inline CMenuOwnerWnd* s_pOwner = nullptr;
    CMenuOwnerWnd& m_owner = *s_pOwner;
};
