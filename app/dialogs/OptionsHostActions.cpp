/*
 * Keeps one program-wide copy of the host callbacks, null until SetOptionsHostActions replaces it.
 */
#include "app/dialogs/OptionsHostActions.h"

namespace
{
COptionsHostActions g_actions;
}

void SetOptionsHostActions(const COptionsHostActions& actions)
{
    g_actions = actions;
}

const COptionsHostActions& GetOptionsHostActions()
{
    return g_actions;
}
