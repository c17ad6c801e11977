/*
 * Registers the factory with the plug-in database and makes sequences from a state's current
 * animation. LoadPlugin finds or adds the one factory, CanCreate tells whether there is something
 * to play, and Create and Destroy pair up as new and delete. Nothing is kept between calls: the
 * state is asked for its animation each time.
 */
#include "anim/LcOpCurrentAnimSequenceFactory.h"

#include <new>

#include "anim/LcOpCurrentAnimSequence.h"
#include "plugindb/LcOpDB.h"
#include "resource/LcUResource.h"
#include "state/LcOpState.h"
#include "string/LcUWideLiteral.h"
#include "string/LcUWideStringBuffer.h"
#include "views/LcOpAnimView.h"

namespace
{

constexpr LcUWideLiteral kUnknownName(u"???");
constexpr LcUWideLiteral kNoAnimation(u"No animation is currently defined.");
constexpr LcUWideLiteral kDisplayName(u"Current Animation");

} // namespace

LcOpAnimSequenceFactoryPlugin *LcOpCurrentAnimSequenceFactory::LoadPlugin()
{
    if (!LcOpDB::IsInitialised())
        return nullptr;
    // Looking the name up first makes repeated calls return the registered plug-in instead of
    // adding a second.
    LcOpPlugin *found = LcOpDB::GetPluginByName(kName);
    if (!found) {
        LcOpCurrentAnimSequenceFactory *factory = new (std::nothrow) LcOpCurrentAnimSequenceFactory;
        if (!factory)
            return nullptr;
        // A factory the database refuses is still owned here, so it is deleted; an accepted one is
        // not.
        if (!LcOpDB::LoadPlugin(factory, LcOpDB::eLOAD_DEFAULT)) {
            delete factory;
            return nullptr;
        }
        found = factory;
    }
    // The name alone does not prove the kind, so the type is checked before the unchecked cast.
    return found->GetType() == ePLUGIN_ANIM_SEQ_FACTORY ? static_cast<LcOpAnimSequenceFactoryPlugin *>(found)
                                                        : nullptr;
}

LcOpAnimSequence *LcOpCurrentAnimSequenceFactory::Create(LcOpState *state)
{
    return new (std::nothrow) LcOpCurrentAnimSequence(state);
}

void LcOpCurrentAnimSequenceFactory::Destroy(LcOpAnimSequence *sequence)
{
    delete sequence;
}

void LcOpCurrentAnimSequenceFactory::GetShortName(LcUWideStringBuffer *out, LcOpState *state)
{
    const LcOpAnimView *current = state ? state->GetCurrentAnimation() : nullptr;
    out->SetString(current && current->GetName() ? current->GetName() : kUnknownName);
}

int LcOpCurrentAnimSequenceFactory::CanCreate(LcOpState *state)
{
    const LcOpAnimView *current = state ? state->GetCurrentAnimation() : nullptr;
    // A null state or an animation without children gives 0, though Create itself does not test
    // for either.
    return current && current->GetNumChildren() > 0;
}

void LcOpCurrentAnimSequenceFactory::GetErrorReason(LcUWideStringBuffer *out)
{
    out->SetString(LcUResource::FindString(kNoAnimationKey, kNoAnimation));
}

void LcOpCurrentAnimSequenceFactory::IGetDisplayName(LcUWideStringBuffer *out)
{
    out->SetString(LcUResource::FindString(kDisplayNameKey, kDisplayName));
}
