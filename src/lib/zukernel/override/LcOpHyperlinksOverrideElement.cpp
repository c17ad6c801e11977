#include "override/LcOpHyperlinksOverrideElement.h"

#include "hyperlink/LcOaURLAttribute.h"
#include "name/LcOaName.h"
#include "path/LcOaPathLink.h"
#include "pathset/LcOaObjectProtocol.h"
#include "scene/LcOaNode.h"
#include "state/LcOpAutoLock.h"
#include "state/LcOpState.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

namespace
{

class URLDefVectorProtocol : public LcOaObjectProtocol
{
public:
    void FreeObject(void *value) const override { delete static_cast<LcOaURLDefVector *>(value); }
    void SaveObject(LcUWriteStream *stream, const void *value) const override
    {
        static_cast<const LcOaURLDefVector *>(value)->WriteContents(stream);
    }
    void *LoadObject(LcUReadStream *stream) const override
    {
        LcOaURLDefVector *value = new LcOaURLDefVector;
        value->ReadContents(stream);
        return value;
    }
    void *CopyObject(const void *value) const override
    {
        return value ? new LcOaURLDefVector(*static_cast<const LcOaURLDefVector *>(value)) : nullptr;
    }
};

const URLDefVectorProtocol *s_protocol = nullptr;

const LcOaURLDefVector *OwnHyperlinks(const LcOaPathLink *item)
{
    const LcOaNode *node = item ? item->GetNode() : nullptr;
    const LcOaAttribute *attribute = node && LcOaURLAttribute::GetClassType()
                                         ? node->FindAttribute(LcOaURLAttribute::GetClassType())
                                         : nullptr;
    return attribute ? &static_cast<const LcOaURLAttribute *>(attribute)->GetURLs() : nullptr;
}

} // namespace

LcOpHyperlinksOverrideElement::LcOpHyperlinksOverrideElement() : LcOpElementT(s_protocol) {}

const unsigned short *LcOpHyperlinksOverrideElement::ClassUserName()
{
    return LcOaName::GetOverride("LcOaURLAttribute", (const unsigned short *)nullptr);
}

const LcOaObjectProtocol *LcOpHyperlinksOverrideElement::GetProtocol()
{
    return s_protocol;
}

void LcOpHyperlinksOverrideElement::Initialise()
{
    if (GetClass())
        return;
    LcOpPathDictElement::Initialise();
    s_protocol = new URLDefVectorProtocol;
    LcOpElementT::Initialise();
}

void LcOpHyperlinksOverrideElement::Terminate()
{
    if (!GetClass())
        return;
    LcOpElementT::Terminate();
    delete s_protocol;
    s_protocol = nullptr;
    LcOpPathDictElement::Terminate();
}

int LcOpHyperlinksOverrideElement::Find(const LcOaPathLink *link, const LcOaURLDefVector **value) const
{
    void *found = nullptr;
    int exists = LcOpPathDictElement::Find(link, &found);
    if (value)
        *value = static_cast<const LcOaURLDefVector *>(found);
    return exists;
}

int LcOpHyperlinksOverrideElement::Find(const LcOaNode *node, const LcOaURLDefVector **value) const
{
    void *found = nullptr;
    int exists = LcOpPathDictElement::Find(node, &found);
    if (value)
        *value = static_cast<const LcOaURLDefVector *>(found);
    return exists;
}

const LcOaURLDefVector *LcOpHyperlinksOverrideElement::GetHyperlinks(LcOpState *state,
                                                                     const LcOaPathLink *item, int fallBack)
{
    if (!item)
        return nullptr;
    const LcOaURLDefVector *list = nullptr;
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
    if (OwnHyperlinks(item))
        SetHyperlinks(state, item, LcOaURLDefVector());
    else
        DeltaRemoveEntry(state, GetClassIndex(), item);
}

void LcOpHyperlinksOverrideElement::ResetHyperlinks(LcOpState *state, const LcOaPathLink *item)
{
    const LcOpHyperlinksOverrideElement *element = Get(state);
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
