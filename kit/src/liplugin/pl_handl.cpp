// The kit's own class handlers: class 3 brings shader plug-ins in, class 6
// initialises library plug-ins of any other purpose. A library plug-in's
// initialisation is its exported LiPlugInDLLInitialise.
#include "pl_vars.h"

#include <dlfcn.h>

using namespace plugin;

namespace
{

// Runs the library's own initialisation; a missing library or export is a
// failure (2).
LtStatus InitialiseLibrary(RlPlugIn *p, LtFunc argument1, LtFunc argument2)
{
    void *handle = reinterpret_cast<void *>(p->words[kHandle]);
    auto initialise =
        handle ? reinterpret_cast<LtPlugInInitialiseFunc>(dlsym(handle, "LiPlugInDLLInitialise")) : nullptr;
    if (!initialise)
        return 2;
    return initialise(p, argument1, argument2);
}

// A library whose initialisation failed is answered with that failure, so
// that the loader drops it rather than keep a half-initialised plug-in.
LtStatus Library(RlPlugIn *p, LtFunc argument1, LtFunc argument2, LtNat32 done, LtNat32 failed,
                 LtNat32 failedSeverity)
{
    LtStatus status = InitialiseLibrary(p, argument1, argument2);
    if (status == 0)
        Post(kSeverityInfo, done, {Text(NameOr(p, "Unknown"))});
    else
        Post(failedSeverity, failed, {Text(NameOr(p, "Unknown"))});
    return status;
}

LtStatus LibraryHandler(RlPlugIn *p, LtFunc argument1, LtFunc argument2)
{
    if (!p || p->words[kType] != 2)
        return 0x20000012;
    return Library(p, argument1, argument2, 1387, 1388, kSeverityError);
}

LtStatus ShaderHandler(RlPlugIn *p, LtFunc argument1, LtFunc argument2)
{
    if (!p)
        return 0x20000012;
    if (p->words[kType] == 2)
        return Library(p, argument1, argument2, 1342, 1343, kSeverityError);
    // Shader prototypes carried in plug-in archives need the shader
    // database, which this kit does not have yet.
    return 0x20000012;
}

LtStatus MakeHandler(State *state, LtNat32 plugInClass, LtNat32 tag, LtPlugInInitialiseFunc initialise)
{
    RlPlugInHandler *h = LiPlugInHandlerCreate();
    if (!h)
        return 0x20000006;
    h->words[kHClass] = plugInClass;
    h->words[kHLevel] = 0x1000000;
    h->words[kHVersion] = 0x7040300;
    h->words[kHRequired] = 0x7040300;
    h->words[kHTag] = tag;
    h->words[kHInitialise] = reinterpret_cast<uintptr_t>(initialise);
    RlGenericReference *node = LiGenericReferenceCreate(h);
    if (!node) {
        LiPlugInHandlerDestroy(h);
        return 0x20000006;
    }
    state->own = LiGenericReferenceAppend(state->own, node);
    return LiPlugInHandlerSet(h, plugInClass);
}

} // namespace

namespace plugin
{

LtStatus CreateOwnHandlers(State *state)
{
    LtStatus status = MakeHandler(state, 3, 0x9B0001, ShaderHandler);
    if (status & 2)
        return status;
    return MakeHandler(state, 6, 0xFFFFFFFFu, LibraryHandler);
}

} // namespace plugin

LtStatus LiPlugInShaderInitialise(LtShaderConstructorFunc constructor, LtNat32, const char *)
{
    if (!constructor)
        return 0x20000012;
    constructor();
    return 0;
}
