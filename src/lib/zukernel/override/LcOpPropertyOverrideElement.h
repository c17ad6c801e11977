// LcOpPropertyOverrideElement: property categories the reviewer attached to
// model items, per instance, without touching the model. Changes are
// deltas of the path-dictionary element.
#pragma once

#include "dictelem/LcOpPathDictElement.h"
#include "element/LcOpElementT.h"
#include "override/LcOaPropOverrideCatVec.h"

class LcOpPropertyOverrideElement : public LcOpElementT<LcOpPropertyOverrideElement, LcOpPathDictElement>
{
public:
    static constexpr const char *kClassName = "LcOpPropertyOverrideElement";
    static const unsigned short *ClassUserName();
    static constexpr unsigned kClassFlags = 0x9111;
    static constexpr LcOpPluginEnum::Part kClassPart = LcOpPluginEnum::ePART_NONE;
    static constexpr LcOpPluginEnum::LockType kClassLockType = LcOpPluginEnum::eLOCK_ELEMENT;

    LcOpPropertyOverrideElement();

    int Find(const LcOaPathLink *link, const LcOaPropOverrideCatVec **value) const;
    int Find(const LcOaNode *node, const LcOaPropOverrideCatVec **value) const;

    // The item's categories; null without element, entry, or categories.
    static const LcOaPropOverrideCatVec *GetCategories(LcOpState *state, const LcOaPathLink *item);
    // An empty vector removes the item's entry (and creates nothing); any
    // other is stored as a deep copy.
    static void SetCategories(LcOpState *state, const LcOaPathLink *item,
                              const LcOaPropOverrideCatVec &categories);
    // The item's categories followed by a copy of category.
    static void AppendCategory(LcOpState *state, const LcOaPathLink *item,
                               const LcOaPropOverrideCategory &category);

    static void Initialise();
    static void Terminate();
    static int IsInitialised() { return GetClass() != nullptr; }
    static const LcOaObjectProtocol *GetProtocol();
};
