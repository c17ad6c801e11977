// Light contexts for sampled lights called through the kit's generic
// sampling, which hands them the light record's state block.
#include "pr_lreq.h"

#include "lishaddb.h"
#include "sh_light.h"
#include "st_light.h"

#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

bool RlProIsStateBlock(const void *first)
{
    // Both forms start with the light record; only the state block is the
    // record's own.
    const auto light = first ? *static_cast<const LtGenericLight *>(first) : nullptr;
    return light && static_cast<const void *>(&light->state) == first;
}

LtStatus RlProLightSamples(void *first, RlLightSampleState **second, const RlProLightSampler &sampler,
                           const RlProLightSampler &refine, bool shared)
{
    if (!first || !second)
        return kRlProBadArgument;
    if (!RlProIsStateBlock(first))
        return sampler(static_cast<_LtLightContext *>(first), reinterpret_cast<_LtLightSample **>(second));
    LtGenericLight l = *static_cast<LtGenericLight *>(first);
    _LtLightContext request{};
    request.light = l;
    request.shadows = l->state.shadowsInEvaluation;
    request.shadowType = l->state.effectiveShadowType;
    request.lightFlags = l->state.effectiveLightFlags;
    request.shadowFlags = l->state.effectiveShadowFlags;
    std::memcpy(request.point, l->state.point, sizeof request.point);
    std::memcpy(request.direction, l->state.normal, sizeof request.direction);
    request.noDirection = l->state.noNormal;
    // Every render worker samples the one tree a light's render data keeps
    // (its cut, evaluations and refinement change at each point): one
    // point at a time per light, and each worker takes a copy of its
    // point's samples before the tree serves the next.
    static std::mutex locks[64];
    std::unique_lock guard(locks[(reinterpret_cast<std::uintptr_t>(l->instanceData) >> 4) % 64],
                           std::defer_lock);
    if (shared)
        guard.lock();
    _LtLightSample *ring = nullptr;
    LtStatus status = sampler(&request, &ring);
    if (status == 0 && refine && !request.words[0])
        status = refine(&request, &ring);
    // The sampling state and its samples live until the next sampling on
    // this thread; the kit reads them before then.
    thread_local RlLightSampleState state;
    if (!shared) {
        state.samples = ring;
        *second = ring ? &state : nullptr;
        return status;
    }
    thread_local std::vector<_LtLightSample> copies;
    copies.clear();
    for (_LtLightSample *p = ring; p && copies.size() < (size_t{1} << 22);) {
        copies.push_back(*p);
        p = p->visible;
        if (p == ring)
            break;
    }
    for (size_t i = 0; i < copies.size(); ++i)
        copies[i].visible = &copies[(i + 1) % copies.size()];
    state.samples = copies.empty() ? nullptr : copies.data();
    *second = copies.empty() ? nullptr : &state;
    return status;
}

void *RlProLightInstanceData(void *received)
{
    // Instance data has a record attached to it; a record is none's data.
    if (!received || RlStLightOfData(received).record)
        return received;
    auto *l = static_cast<LtGenericLight>(received);
    if (l->instanceData)
        return l->instanceData;
    return l->shader ? RlShaderGetDataFast(l->shader) : nullptr;
}

namespace
{

// The threads that hold each instance's per-render objects. The lock is
// held while the objects are built and taken down, so that no thread
// renders with objects half made; it is recursive because a light's
// pre-render readies the lights it names first.
std::recursive_mutex &HoldersLock()
{
    static auto *lock = new std::recursive_mutex;
    return *lock;
}
std::unordered_map<const void *, std::vector<std::thread::id>> &Holders()
{
    static auto *holders = new std::unordered_map<const void *, std::vector<std::thread::id>>;
    return *holders;
}

} // namespace

LtStatus RlProRenderBegin(void *data, LtStatus (*entry)(void *))
{
    if (!data || !entry)
        return entry ? entry(data) : 0;
    std::lock_guard guard(HoldersLock());
    std::vector<std::thread::id> &holders = Holders()[data];
    const std::thread::id self = std::this_thread::get_id();
    bool others = false, held = false;
    for (const std::thread::id &t : holders) {
        others = others || t != self;
        held = held || t == self;
    }
    if (!held)
        holders.push_back(self);
    return others ? 0 : entry(data);
}

LtStatus RlProRenderEnd(void *data, LtStatus (*entry)(void *))
{
    if (!data || !entry)
        return entry ? entry(data) : 0;
    std::lock_guard guard(HoldersLock());
    auto found = Holders().find(data);
    if (found != Holders().end()) {
        std::vector<std::thread::id> &holders = found->second;
        const std::thread::id self = std::this_thread::get_id();
        for (size_t i = 0; i < holders.size(); ++i)
            if (holders[i] == self) {
                holders.erase(holders.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        if (!holders.empty())
            return 0;
        Holders().erase(found);
    }
    return entry(data);
}

void RlProRenderForget(const void *data)
{
    std::lock_guard guard(HoldersLock());
    Holders().erase(data);
}
