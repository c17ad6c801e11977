/*
 * Shows a partition's light list as wrapped automation items and carries changes back to it.
 * SceneLights builds the collection over the state's partition under a kernel lock on the
 * scene-lights element, and FillItems wraps each light by its kind without owning it. The cache in
 * m_items runs parallel to the partition's list, so adding, removing and clearing change both. A
 * light's wrappers are detached before the list gives it up.
 */
#include "light/tkLightsColl.h"

#include "element/LcOpElement.h"
#include "partition/LcOaPartition.h"
#include "shadow/LcOpShadSceneLightsElement.h"
#include "state/LcOpState.h"

namespace
{
template <class T>
LcAuPtr<IDispatch> WrapAs(typename T::KernelType *light, const LcOcomLockRef &lock)
{
    T *w = nullptr;
    if (T::CreateInstance(&w) != S_OK)
        return {};
    // The partition keeps the light; the wrapper only views it (false).
    w->Attach(light, lock, false);
    return LcAuPtr<IDispatch>::Adopt(static_cast<IDispatch *>(w));
}

// Whether `object` answers the interface of wrapper class T.
template <class T>
bool Answers(IUnknown *object)
{
    IUnknown *itf = nullptr;
    // Only the answer matters, so the reference a successful query adds is given back at once. A
    // null object, or success with a null pointer, counts as no.
    if (!object || object->QueryInterface(T::Table().GetIID(), reinterpret_cast<void **>(&itf)) != S_OK ||
        !itf)
        return false;
    itf->Release();
    return true;
}
} // namespace

LcOcomLockRef tkLightsColl::SceneLightsLock(LcOpState *state)
{
    const LcOpElementClass *c =
        LcOpElement::GetClass(LcOpElement::FindElement(LcOpShadSceneLightsElement::kClassName));
    // Answers an empty lock reference instead of throwing; SceneLights tests for the class itself
    // first and raises the error there.
    if (!c)
        return LcOcomLockRef();
    return LcOcomLockRef(c, state, 0);
}

LcAuPtr<IDispatch> tkLightsColl::SceneLights(LcOpState *state)
{
    if (!LcOpElement::GetClass(LcOpElement::FindElement(LcOpShadSceneLightsElement::kClassName)))
        throw LcOcomErr(LcOcomErr::eELEMENT_NOT_PRESENT, 0);
    // The partition is the state's; its lights are changed only under the
    // collection's kernel lock.
    auto *partition = state ? const_cast<LcOaPartition *>(state->GetPartition()) : nullptr;
    tkLightsColl *c = nullptr;
    if (!partition || CreateInstance(&c) != S_OK)
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    LcAuPtr<IDispatch> held = LcAuPtr<IDispatch>::Adopt(static_cast<IDispatch *>(c));
    c->Attach(partition, SceneLightsLock(state));
    return held;
}

LcAuPtr<IDispatch> tkLightsColl::Wrap(LcOaLight *light) const
{
    // The first match wins, so the order of these tests decides the wrapper class for a light that
    // answers to more than one kind.
    if (light->GetType() == LcOaSpotLight::GetClassType())
        return WrapAs<tkOaSpotLight>(static_cast<LcOaSpotLight *>(light), m_lock);
    if (light->IsOfType(LcOaDistantLight::GetClassType()))
        return WrapAs<tkOaDistantLight>(static_cast<LcOaDistantLight *>(light), m_lock);
    if (light->IsOfType(LcOaPointLight::GetClassType()))
        return WrapAs<tkOaPointLight>(static_cast<LcOaPointLight *>(light), m_lock);
    throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
}

HRESULT tkLightsColl::FillItems()
{
    if (!Partition())
        return E_FAIL;
    for (int i = 0; i < Partition()->GetNumLights(); ++i) {
        LcOaLight *light = Partition()->GetLight(i);
        if (!light)
            return E_FAIL;
        LcAuPtr<IDispatch> w = Wrap(light);
        if (!w)
            return E_FAIL;
        // Appending in list order keeps m_items[i] the wrapper of light i, and RemoveItem relies
        // on that by using one index for both.
        CacheItem(w.Get());
    }
    return S_OK;
}

HRESULT tkLightsColl::ClearItems()
{
    // This runs while GetLight can still reach the lights; RemoveAllLights gives up the references
    // and may free them.
    for (int i = 0; i < Partition()->GetNumLights(); ++i)
        tkDetachLight(Partition()->GetLight(i));
    Partition()->RemoveAllLights();
    m_items.clear();
    return S_OK;
}

HRESULT tkLightsColl::RemoveItem(std::int32_t i)
{
    // The cache and the list go in step; a list changed behind the
    // collection's back has no entry i to take.
    if (i >= Partition()->GetNumLights())
        throw LcOcomErr(LcOcomErr::eINVALID_INDEX, 0);
    LcOaLight *light = Partition()->GetLight(i);
    // Has to come before RemoveLight: the detach looks inside the light for its values, and the
    // light may be freed once the list lets go.
    tkDetachLight(light);
    Partition()->RemoveLight(light);
    m_items.erase(m_items.begin() + i);
    return S_OK;
}

HRESULT tkLightsColl::AddItem(IUnknown *object)
{
    LcAuVariant item;
    LcOaLight *light = nullptr;
    // Distant and point lights are recognised by the interface they answer. Values handed out
    // before the adoption are still under the old lock, so each branch calls FollowLock to move
    // them to the new one.
    if (Answers<tkOaDistantLight>(object)) {
        light = Adopt<tkOaDistantLight>(object, &item);
        dynamic_cast<tkOaDistantLight *>(item.pdispVal)->FollowLock();
    } else if (Answers<tkOaPointLight>(object)) {
        light = Adopt<tkOaPointLight>(object, &item);
        dynamic_cast<tkOaPointLight *>(item.pdispVal)->FollowLock();
    } else {
        // A spot light, or anything else, which the adoption refuses in
        // its order: no wrapper 505, not standalone 510, another kind 505.
        light = Adopt<tkOaSpotLight>(object, &item);
        dynamic_cast<tkOaSpotLight *>(item.pdispVal)->FollowLock();
    }
    // The wrapper that came back from the adoption is cached as it is, with no new Wrap and no
    // refill.
    m_items.push_back(item);
    Partition()->AddLight(light);
    return S_OK;
}
