/*
 * Looks up an item's links in two places: first the element's entry for the item, then the URL
 * attribute on the item's node. An entry with an empty list still counts as found, which is how
 * hiding works; removing the entry lets the node's own links show again. Changes to single items
 * go through DeltaAddEntry and DeltaRemoveEntry, while resetting everything deletes the element
 * under a lock.
 */
#include "override/LcOpHyperlinksOverrideElement.h"

#include "hyperlink/LcOaURLAttribute.h"
#include "name/LcOaName.h"
#include "property/LcOpHyperlinksPropertyPlugin.h"
#include "path/LcOaPathLink.h"
#include "scene/LcOaNode.h"
#include "state/LcOpAutoLock.h"
#include "state/LcOpState.h"

namespace
{

const LcOaURLDefVector *OwnHyperlinks(const LcOaPathLink *item)
{
    const LcOaNode *node = item ? item->GetNode() : nullptr;
    // Without a class type there is nothing to search for. FindAttribute is asked for exactly this
    // type, which the static_cast below relies on.
    const LcOaAttribute *attribute = node && LcOaURLAttribute::GetClassType()
                                         ? node->FindAttribute(LcOaURLAttribute::GetClassType())
                                         : nullptr;
    return attribute ? &static_cast<const LcOaURLAttribute *>(attribute)->GetURLs() : nullptr;
}

} // namespace

LcOpHyperlinksOverrideElement::LcOpHyperlinksOverrideElement() = default;

const unsigned short *LcOpHyperlinksOverrideElement::ClassUserName()
{
    return LcOaName::GetOverride("LcOaURLAttribute", (const unsigned short *)nullptr);
}

const LcOaURLDefVector *LcOpHyperlinksOverrideElement::GetHyperlinks(LcOpState *state,
                                                                     const LcOaPathLink *item, int fallBack)
{
    if (!item)
        return nullptr;
    const LcOaURLDefVector *list = nullptr;
    // An empty list is still a non-null pointer, so it is returned here and does not reach the
    // fallback.
    if (const LcOpHyperlinksOverrideElement *element = Get(state))
        if (element->Find(item, &list) && list)
            return list;
    return fallBack ? OwnHyperlinks(item) : nullptr;
}

void LcOpHyperlinksOverrideElement::SetHyperlinks(LcOpState *state, const LcOaPathLink *item,
                                                  const LcOaURLDefVector &list)
{
    if (!item || !GetClass())
        return;
    DeltaAddEntry(state, GetClassIndex(), item, new LcOaURLDefVector(list));
}

void LcOpHyperlinksOverrideElement::DeleteHyperlinks(LcOpState *state, const LcOaPathLink *item)
{
    if (!item)
        return;
    // Removing the entry would bring the node's own links back, so an empty list covers them
    // instead.
    if (OwnHyperlinks(item))
        SetHyperlinks(state, item, LcOaURLDefVector());
    else
        DeltaRemoveEntry(state, GetClassIndex(), item);
}

void LcOpHyperlinksOverrideElement::ResetHyperlinks(LcOpState *state, const LcOaPathLink *item)
{
    const LcOpHyperlinksOverrideElement *element = Get(state);
    // The null pointer asks only whether an entry exists; without one no removal is issued.
    if (element && item && element->Find(item, (const LcOaURLDefVector **)nullptr))
        DeltaRemoveEntry(state, GetClassIndex(), item);
}

void LcOpHyperlinksOverrideElement::ResetAllHyperlinks(LcOpState *state)
{
    if (!state || !GetClass())
        return;
    LcOpAutoLock lock(GetClass(), state, 0);
    if (lock.IsLocked())
        Delete(state, lock);
}

LcOpPropertyPlugin2 *LcOpHyperlinksOverrideElement::CreatePropertyPluginInternal()
{
    return LcOpHyperlinksPropertyPlugin::Create();
}

LcOpStateWatcher *LcOpHyperlinksOverrideElement::CreateStateWatcherInternal(LcOpState *state)
{
    return LcOpHyperlinksPropertyPlugin::CreateStateWatcher(state);
}
