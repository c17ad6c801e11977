#include "scene/LcOpSceneCreator.h"

namespace
{

// Set once by the plug-in database at start-up, on the user-interface thread.
LcOpSceneCreator::Lookup s_lookup = nullptr;

} // namespace

LcOpSceneCreator *LcOpSceneCreator::GetByName(const char *name)
{
    return s_lookup ? s_lookup(name) : nullptr;
}

void LcOpSceneCreator::SetLookup(Lookup lookup)
{
    s_lookup = lookup;
}

LcOpSceneCreator::Lookup LcOpSceneCreator::GetLookup()
{
    return s_lookup;
}
