#pragma once
// ZurenderRendererFactory: offers the module's renderer
// (ZurenderViewRenderer) to the host's image and animation exports.

#include "plugin/LcOpViewRendererFactoryPlugin.h"

class ZurenderRendererFactory : public LcOpViewRendererFactoryPlugin
{
public:
    ZurenderRendererFactory();

    LcOpViewRenderer *Create(LcOpState *state) override;
    void Destroy(LcOpViewRenderer *renderer) override;
    int RendererSupportsAntiAliasing() override;
    // No limit is told: both sizes 0, answer 0.
    int GetRendererMaxSize(int *width, int *height) override;

protected:
    void IGetDisplayName(LcUWideStringBuffer *out) override;
};
