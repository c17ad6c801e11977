// The factory of the module's view renderers.
#include "plugin/ZurenderRendererFactory.h"

#include "plugin/ZurenderViewRenderer.h"
#include "string/LcUWideStringBuffer.h"

#include <new>

ZurenderRendererFactory::ZurenderRendererFactory() : LcOpViewRendererFactoryPlugin("zurenderrenderer", 1) {}

LcOpViewRenderer *ZurenderRendererFactory::Create(LcOpState *)
{
    // A failed allocation gives the caller null instead of an exception. The renderer comes back
    // through Destroy, whose delete matches this new.
    return new (std::nothrow) ZurenderViewRenderer;
}

void ZurenderRendererFactory::Destroy(LcOpViewRenderer *renderer)
{
    delete renderer;
}

int ZurenderRendererFactory::RendererSupportsAntiAliasing()
{
    return 0;
}

int ZurenderRendererFactory::GetRendererMaxSize(int *width, int *height)
{
    // Each size is written only when its pointer is given, so a caller may ask for one side alone.
    if (width)
        *width = 0;
    if (height)
        *height = 0;
    return 0;
}

void ZurenderRendererFactory::IGetDisplayName(LcUWideStringBuffer *out)
{
    if (out)
        out->SetFromUTF8String("Vistrel");
}
