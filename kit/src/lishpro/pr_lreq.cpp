// Light contexts for sampled lights called through the kit's generic
// sampling, which hands them the light record's state block.
#include "pr_lreq.h"

#include "lishaddb.h"
#include "sh_light.h"
#include "st_light.h"

#include <cstring>

bool RlProIsStateBlock(const void *first)
{
    // Both forms start with the light record; only the state block is the
    // record's own.
    const auto light = first ? *static_cast<const LtGenericLight *>(first) : nullptr;
    return light && static_cast<const void *>(&light->state) == first;
}

LtStatus RlProLightSamples(void *first, RlLightSampleState **second, const RlProLightSampler &sampler,
                           const RlProLightSampler &refine)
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
    _LtLightSample *ring = nullptr;
    LtStatus status = sampler(&request, &ring);
    if (status == 0 && refine && !request.words[0])
        status = refine(&request, &ring);
    // The sampling state lives until the next sampling on this thread; the
    // kit reads it before then.
    thread_local RlLightSampleState state;
    state.samples = ring;
    *second = ring ? &state : nullptr;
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
