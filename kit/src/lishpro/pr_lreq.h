// The request a sampled light's method 0 works on. The kit's generic
// sampling hands the method the light record's state block and a place for
// the sampling state; a caller that keeps its own light context (the
// environment light's children, the tests) hands a light context and a
// place for the sample ring. The pro lights read a light context either
// way: for a state block one is filled from it, and the ring found goes
// back as the sampling state's samples.
#pragma once

#include "lishpro.h"

#include <functional>

struct _LtLightContext;
struct _LtLightSample;
struct RlLightSampleState;

using RlProLightSampler = std::function<LtStatus(_LtLightContext *request, _LtLightSample **slot)>;

// Runs sampler on the light context of first (a state block or a light
// context) and answers its status; second is the matching out place (a
// sampling state's place, or a sample ring's taken as one: method 0 has
// the kit's prepare-method type whichever a caller hands). For a
// state block, a sampler that leaves the request's first word 0 (more to
// do) is followed by refine when there is one, as a caller with its own
// context does: the kit's sampling has no refining step of its own.
// A light whose render data all workers share (its tree changes at each
// point) is sampled one point at a time and each worker gets its own copy
// of its point's samples; a light with a copy per alias (shared false)
// needs neither.
LtStatus RlProLightSamples(void *first, RlLightSampleState **second, const RlProLightSampler &sampler,
                           const RlProLightSampler &refine = nullptr, bool shared = true);
// Whether first is a light record's state block.
bool RlProIsStateBlock(const void *first);

// What a light's pre-render and post-render entries receive: the light
// record while the shading module readies the lights of a render (its
// lists hold records, and it runs the entries on them), or the instance
// data when the entry is run on the shader itself. The pro lights keep
// their per-render objects by instance data: for a record, its own.
void *RlProLightInstanceData(void *received);
template <LtStatus (*Entry)(void *)>
LtStatus RlProOnInstance(void *received)
{
    return Entry(RlProLightInstanceData(received));
}

// The per-render objects of an instance are shared by every thread that
// renders with it: the shading module runs the pre-render entry on each
// render thread as it begins and the post-render entry as it ends, all on
// the one instance data. Threads that hold the objects are counted per
// instance: the first to begin builds them (the others wait until it has,
// then share them), a thread that begins again while it holds them alone
// builds them again (a caller readying a light twice), and the last to end
// takes them down. A thread that ends without holding them while others
// do leaves them to those. Each answers the entry's status, or 0 when the
// entry was not run.
LtStatus RlProRenderBegin(void *data, LtStatus (*entry)(void *));
LtStatus RlProRenderEnd(void *data, LtStatus (*entry)(void *));
// Forgets the holders of an instance that goes.
void RlProRenderForget(const void *data);

template <LtStatus (*Entry)(void *)>
LtStatus RlProOnFirstPrerender(void *received)
{
    return RlProRenderBegin(RlProLightInstanceData(received), Entry);
}
template <LtStatus (*Entry)(void *)>
LtStatus RlProOnLastPostrender(void *received)
{
    return RlProRenderEnd(RlProLightInstanceData(received), Entry);
}
// The release entry: the instance's holders are forgotten, then the entry
// runs (it takes down whatever a render left).
template <LtStatus (*Entry)(void *)>
LtStatus RlProOnRelease(void *data)
{
    RlProRenderForget(data);
    return Entry(data);
}
