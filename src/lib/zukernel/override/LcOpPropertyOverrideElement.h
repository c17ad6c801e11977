// LcOpPropertyOverrideElement: property categories the reviewer attached to
// model items, per instance, without touching the model. Changes are
// deltas of the path-dictionary element.
#pragma once

#include "override/LcOpOverrideDictElementT.h"
#include "override/LcOaPropOverrideCatVec.h"

class LcOpMultiPropertyPlugin;
class LcOpStateWatcher;

class LcOpPropertyOverrideElement
    : public LcOpOverrideDictElementT<LcOpPropertyOverrideElement, LcOaPropOverrideCatVec>
{
public:
    static constexpr const char *kClassName = "LcOpPropertyOverrideElement";
    static const unsigned short *ClassUserName();
    static constexpr unsigned kClassFlags = 0x9111;
    static constexpr LcOpPluginEnum::Part kClassPart = LcOpPluginEnum::ePART_NONE;
    static constexpr LcOpPluginEnum::LockType kClassLockType = LcOpPluginEnum::eLOCK_ELEMENT;

    LcOpPropertyOverrideElement();

    // The item's categories; null without element, entry, or categories.
    static const LcOaPropOverrideCatVec *GetCategories(LcOpState *state, const LcOaPathLink *item);
    // An empty vector removes the item's entry (and creates nothing); any
    // other is stored as a deep copy.
    static void SetCategories(LcOpState *state, const LcOaPathLink *item,
                              const LcOaPropOverrideCatVec &categories);
    // The item's categories followed by a copy of category.
    static void AppendCategory(LcOpState *state, const LcOaPathLink *item,
                               const LcOaPropOverrideCategory &category);

    // The property plug-in that shows the overrides as item properties;
    // null while one exists, as the watchers reach a single instance.
    static LcOpMultiPropertyPlugin *CreatePropertyPluginInternal();
    // A watcher on state that tells that plug-in of every change of the
    // overrides; null while the class is not started.
    static LcOpStateWatcher *CreateStateWatcherInternal(LcOpState *state);
};
