/*
 * Offers the selection-set tree as a plug-in: the host's title is kept as the user string, and a
 * request gives a new tree on the given state, or null without a state or without memory.
 */
#include "tree/LcOpSelectionSetPlugin.h"

#include <new>

#include "string/LcUWideStringBuffer.h"
#include "tree/LcOpSelectionSetInterface.h"

LcOpSelectionSetPlugin::LcOpSelectionSetPlugin(const unsigned short *userString)
    : LcOpSelectionTreePlugin(0, kName, 1), m_user_string(userString)
{}

void LcOpSelectionSetPlugin::IGetUserString(LcUWideStringBuffer *out)
{
    if (out)
        out->SetString(m_user_string.GetString());
}

LcOpSelectionTreeInterface *LcOpSelectionSetPlugin::ICreateInterface(LcOpState *state, int selectionParts)
{
    if (!state)
        return nullptr;
    return new (std::nothrow)
        LcOpSelectionSetInterface(state, selectionParts ? LcOpPluginEnum::ePART_SELECTION : 0u);
}
