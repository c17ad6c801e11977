// The interference-test plug-in module, libzupcollidor.so: registers the
// review element that keeps a document's interference tests and hands the
// kernel the plug-in "zupcollidor" that runs them.
#include "element/LcOpCollidorElement.h"
#include "plugin/LcOpCollidorKernelPlugin.h"
#include "plugin/LcOpPluginList.h"

extern "C" __attribute__((visibility("default"))) void LcOpPluginMainzupcollidor(LcOpPluginList *list)
{
    LcOpCollidorElement::Initialise();
    list->PushBack(new LcOpCollidorKernelPlugin);
}
