#include "override/LcOpPropertyOverrideElement.h"

#include "name/LcOaName.h"
#include "pathset/LcOaObjectProtocol.h"
#include "state/LcOpState.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

namespace
{

class CatVecProtocol : public LcOaObjectProtocol
{
public:
    void FreeObject(void *value) const override { delete static_cast<LcOaPropOverrideCatVec *>(value); }
    void SaveObject(LcUWriteStream *stream, const void *value) const override
    {
        static_cast<const LcOaPropOverrideCatVec *>(value)->WriteContents(stream);
    }
    void *LoadObject(LcUReadStream *stream) const override
    {
        LcOaPropOverrideCatVec *value = new LcOaPropOverrideCatVec;
        value->ReadContents(stream);
        return value;
    }
    void *CopyObject(const void *value) const override
    {
        return value ? new LcOaPropOverrideCatVec(*static_cast<const LcOaPropOverrideCatVec *>(value))
                     : nullptr;
    }
};

const CatVecProtocol *s_protocol = nullptr;

} // namespace

LcOpPropertyOverrideElement::LcOpPropertyOverrideElement() : LcOpElementT(s_protocol) {}

const unsigned short *LcOpPropertyOverrideElement::ClassUserName()
{
    return LcOaName::GetOverride("LcOpPropertyOverrideElement", (const unsigned short *)nullptr);
}

const LcOaObjectProtocol *LcOpPropertyOverrideElement::GetProtocol()
{
    return s_protocol;
}

void LcOpPropertyOverrideElement::Initialise()
{
    if (GetClass())
        return;
    LcOpPathDictElement::Initialise();
    s_protocol = new CatVecProtocol;
    LcOpElementT::Initialise();
}

void LcOpPropertyOverrideElement::Terminate()
{
    if (!GetClass())
        return;
    LcOpElementT::Terminate();
    delete s_protocol;
    s_protocol = nullptr;
    LcOpPathDictElement::Terminate();
}

int LcOpPropertyOverrideElement::Find(const LcOaPathLink *link, const LcOaPropOverrideCatVec **value) const
{
    void *found = nullptr;
    int exists = LcOpPathDictElement::Find(link, &found);
    if (value)
        *value = static_cast<const LcOaPropOverrideCatVec *>(found);
    return exists;
}

int LcOpPropertyOverrideElement::Find(const LcOaNode *node, const LcOaPropOverrideCatVec **value) const
{
    void *found = nullptr;
    int exists = LcOpPathDictElement::Find(node, &found);
    if (value)
        *value = static_cast<const LcOaPropOverrideCatVec *>(found);
    return exists;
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
