// LcOpViewRendererFactoryPlugin: makes the off-screen renderers of the
// review's view that the image and animation exports draw through.
#pragma once

#include "plugin/LcOpPlugin.h"

class LcOpViewRenderer;
class LcOpState;

class LcOpViewRendererFactoryPlugin : public LcOpPlugin
{
public:
    LcOpViewRendererFactoryPlugin(const char *name, int version)
        : LcOpPlugin(ePLUGIN_VIEW_RENDERER_FACTORY, 0, name, version)
    {}
    LcOpViewRendererFactoryPlugin(const LcOpViewRendererFactoryPlugin &other) = default;
    LcOpViewRendererFactoryPlugin &operator=(const LcOpViewRendererFactoryPlugin &other) = default;

    // A new renderer; Destroy deletes what Create made.
    virtual LcOpViewRenderer *Create(LcOpState *state) = 0;
    virtual void Destroy(LcOpViewRenderer *renderer) = 0;
    virtual int RendererSupportsAntiAliasing() = 0;
    // The largest picture the renderer can make.
    virtual int GetRendererMaxSize(int *width, int *height) = 0;
};
