// LcOpHyperlinksOverrideElement: hyperlinks the reviewer gave to model items
// in place of those the model carries, per instance. An empty list hides the
// item's own hyperlinks. Changes are deltas of the path-dictionary element,
// so they are undone and notified like every element change.
#pragma once

#include "override/LcOpOverrideDictElementT.h"
#include "hyperlink/LcOaURLDefVector.h"

class LcOpPropertyPlugin2;
class LcOpStateWatcher;

class LcOpHyperlinksOverrideElement
    : public LcOpOverrideDictElementT<LcOpHyperlinksOverrideElement, LcOaURLDefVector>
{
public:
    static constexpr const char *kClassName = "LcOpHyperlinksOverrideElement";
    static const unsigned short *ClassUserName();
    static constexpr unsigned kClassFlags = 0x9333;
    static constexpr LcOpPluginEnum::Part kClassPart = LcOpPluginEnum::ePART_NONE;
    static constexpr LcOpPluginEnum::LockType kClassLockType = LcOpPluginEnum::eLOCK_ELEMENT;

    LcOpHyperlinksOverrideElement();

    // The item's override (possibly empty); without one, when fallBack is
    // set, the hyperlinks of the item's own hyperlink attribute; else null.
    static const LcOaURLDefVector *GetHyperlinks(LcOpState *state, const LcOaPathLink *item, int fallBack);
    // Stores a copy of the list as the item's override.
    static void SetHyperlinks(LcOpState *state, const LcOaPathLink *item, const LcOaURLDefVector &list);
    // An item with hyperlinks of its own gets an empty override (it shows
    // none); any other loses its override.
    static void DeleteHyperlinks(LcOpState *state, const LcOaPathLink *item);
    static void ResetHyperlinks(LcOpState *state, const LcOaPathLink *item);
    // Deletes the whole element under a lock on the class.
    static void ResetAllHyperlinks(LcOpState *state);

    // The property plug-in that shows the overrides as item properties;
    // null while one exists, as the watchers reach a single instance.
    static LcOpPropertyPlugin2 *CreatePropertyPluginInternal();
    // A watcher on state that tells that plug-in of every change of the
    // overrides; null while the class is not started.
    static LcOpStateWatcher *CreateStateWatcherInternal(LcOpState *state);
};
