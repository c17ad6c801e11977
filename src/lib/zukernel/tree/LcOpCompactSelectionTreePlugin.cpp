/*
 * Offers the compact tree to a host and makes a new one for each request that comes with a state.
 */
#include "tree/LcOpCompactSelectionTreePlugin.h"

#include "string/LcUWideStringBuffer.h"
#include "tree/LcOpCompactSelectionTreeInterface.h"

LcOpCompactSelectionTreePlugin::LcOpCompactSelectionTreePlugin(const unsigned short *userString)
    : LcOpSelectionTreePlugin(0, kName, kVersion), m_user_string(userString)
{}

void LcOpCompactSelectionTreePlugin::IGetUserString(LcUWideStringBuffer *out)
{
    if (out)
        out->SetString(m_user_string.GetString());
}

LcOpSelectionTreeInterface *LcOpCompactSelectionTreePlugin::ICreateInterface(LcOpState *state,
                                                                             int selectionParts)
{
    if (!state)
        return nullptr;
    // The plugin keeps no pointer to the new tree. Passing 0 still leaves it watching the options,
    // since its constructor adds that part.
    return new LcOpCompactSelectionTreeInterface(state,
                                                 selectionParts ? LcOpPluginEnum::ePART_SELECTION : 0u);
}
