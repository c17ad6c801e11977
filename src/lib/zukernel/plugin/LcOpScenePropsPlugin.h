// LcOpScenePropsPlugin: a file plug-in kind whose documents carry review
// data: it names the element classes that its documents store and hears
// when a load has finished.
#pragma once

#include "element/LcOpElementBitmask.h"
#include "plugin/LcOpFilePlugin.h"

class LcOpScenePropsPlugin : public LcOpFilePlugin
{
public:
    LcOpScenePropsPlugin(const LcOpScenePropsPlugin &other) = default;
    LcOpScenePropsPlugin &operator=(const LcOpScenePropsPlugin &other) = default;

    int IsScenePropsPlugin() const override;

    LcOpElementBitmask GetSupportedProps() { return IGetSupportedProps(); }
    void PostLoad(LcOpState *state) { IPostLoad(state); }

    // Component "LcOpScenePropsPlugin"; starts LcOpFilePlugin.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

protected:
    LcOpScenePropsPlugin(PluginType type, unsigned bits, const char *name, int version);

    // None by default.
    virtual LcOpElementBitmask IGetSupportedProps();
    virtual void IPostLoad(LcOpState *state);
};
