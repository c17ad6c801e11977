#include "override/LcOpPropertyOverrideElement.h"

#include "name/LcOaName.h"
#include "property/LcOaPropOverridePropertyPlugin.h"
#include "state/LcOpState.h"

LcOpPropertyOverrideElement::LcOpPropertyOverrideElement() = default;

const unsigned short *LcOpPropertyOverrideElement::ClassUserName()
{
    return LcOaName::GetOverride("LcOpPropertyOverrideElement", (const unsigned short *)nullptr);
}

const LcOaPropOverrideCatVec *LcOpPropertyOverrideElement::GetCategories(LcOpState *state,
                                                                         const LcOaPathLink *item)
{
    const LcOpPropertyOverrideElement *element = item ? Get(state) : nullptr;
    const LcOaPropOverrideCatVec *categories = nullptr;
    if (!element || !element->Find(item, &categories) || !categories || categories->Empty())
        return nullptr;
    return categories;
}

void LcOpPropertyOverrideElement::SetCategories(LcOpState *state, const LcOaPathLink *item,
                                                const LcOaPropOverrideCatVec &categories)
{
    if (!item || !GetClass())
        return;
    if (categories.Empty()) {
        const LcOpPropertyOverrideElement *element = Get(state);
        if (element && element->Find(item, (const LcOaPropOverrideCatVec **)nullptr))
            DeltaRemoveEntry(state, GetClassIndex(), item);
        return;
    }
    DeltaAddEntry(state, GetClassIndex(), item, new LcOaPropOverrideCatVec(categories));
}

void LcOpPropertyOverrideElement::AppendCategory(LcOpState *state, const LcOaPathLink *item,
                                                 const LcOaPropOverrideCategory &category)
{
    LcOaPropOverrideCatVec categories;
    if (const LcOaPropOverrideCatVec *present = GetCategories(state, item))
        categories = *present;
    categories.Append(new LcOaPropOverrideCategory(category));
    SetCategories(state, item, categories);
}

LcOpMultiPropertyPlugin *LcOpPropertyOverrideElement::CreatePropertyPluginInternal()
{
    return LcOaPropOverridePropertyPlugin::Create();
}

LcOpStateWatcher *LcOpPropertyOverrideElement::CreateStateWatcherInternal(LcOpState *state)
{
    return LcOaPropOverridePropertyPlugin::CreateStateWatcher(state);
}
