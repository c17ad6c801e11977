// LcOpInputPlugin: a plug-in for an input device of its own (a space mouse,
// a tracker). The database keeps the input plug-ins in a list of their own,
// and the viewer window asks each of them, while it draws a frame, whether
// its device has an event waiting, so that a frame can be cut short for it
// as it is for the window's own input.
#pragma once

#include "plugin/LcOpPlugin.h"

class LcOpInputPlugin : public LcOpPlugin
{
public:
    LcOpInputPlugin(unsigned bits, const char *name, int version);
    LcOpInputPlugin(const LcOpInputPlugin &other) = default;
    LcOpInputPlugin &operator=(const LcOpInputPlugin &other) = default;

    // Nonzero when the device has an event waiting; must not block.
    int HasEventPending() { return IHasEventPending(); }

    static int IsA(const LcOpPlugin *plugin) { return plugin && plugin->GetType() == ePLUGIN_INPUT; }

protected:
    virtual int IHasEventPending() = 0;
};
