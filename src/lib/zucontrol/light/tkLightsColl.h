// tkLightsColl: the lights of a partition (the scene's root partition) as a
// one-based collection of spot, distant and point lights, each wrapped in
// place under the collection's lock. Adding takes a standalone light made
// by the object factory into the partition's light list, which counts it;
// removing and clearing give the list's references up, and every wrapper of
// a light that leaves the list is detached first, so none is left on a
// freed light.
#pragma once

#include "ItkLightsColl.h"
#include "collection/tkCollImpl.h"
#include "light/tkOaLights.h"

class LcOaPartition;
class LcOpState;

class tkLightsColl : public tkCollImpl<tkLightsColl, ItkLightsColl>
{
public:
    static const LcAuMemberTable &Table() { return kItkLightsCollTable; }

    tkLightsColl() = default;

    // The scene lights of `state`: a new collection over the lights of its
    // partition under a new kernel lock on the scene-lights element, so
    // every change through it or its lights is passed on as a scene-lights
    // change. Raises 511 when the state has no scene-lights element and
    // 500 when it has no partition or the collection cannot be made.
    static LcAuPtr<IDispatch> SceneLights(LcOpState *state);
    // The lock such a collection is made under.
    static LcOcomLockRef SceneLightsLock(LcOpState *state);

protected:
    HRESULT FillItems() override;
    HRESULT ClearItems() override;
    HRESULT RemoveItem(std::int32_t i) override;
    HRESULT RemoveLastItem() override { return RemoveLastCommon(); }
    HRESULT AddItem(IUnknown *object) override;

private:
    LcOaPartition *Partition() const { return static_cast<LcOaPartition *>(m_container); }
    // A wrapper of `light` by its kind under the collection's lock; null
    // when none can be made; 500 for a light of no known kind.
    LcAuPtr<IDispatch> Wrap(LcOaLight *light) const;
};
