// LcOpPropertyOverrideElement: property categories the reviewer attached to
// model items, per instance, without touching the model. Changes are
// deltas of the path-dictionary element.
#pragma once

#include "override/LcOpOverrideDictElementT.h"
#include "override/LcOaPropOverrideCatVec.h"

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
};
