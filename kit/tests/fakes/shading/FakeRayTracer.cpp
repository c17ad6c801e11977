#include "FakeRayTracer.h"

FakeTracer &FakeRayTracer()
{
    static FakeTracer tracer;
    return tracer;
}

LtStatus FakeRayTrace(double *out, LtInt32 kind, const double *origin, const double *direction, double weight)
{
    FakeTracer &t = FakeRayTracer();
    RlShadingContext *c = RlShadingContextGet();
    // The tracer needs a current shading context with shader globals; neither is checked.
    RlShaderGlobals *g = c->shaderGlobals;
    FakeTraceCall call{};
    call.kind = kind;
    for (int i = 0; i < 3; ++i) {
        call.origin[i] = origin[i];
        call.direction[i] = direction[i];
    }
    call.weight = weight;
    call.sampleType = g->sample_type;
    call.pixelPolygonEnabled = c->pixelPolygonEnabled;
    call.insideMaterial = g->insideMaterial;
    call.globalsSaved = g->saved != nullptr;
    // The call is logged before the globals are overwritten below, so it shows what the caller had
    // set.
    t.calls.push_back(call);
    // The traced surface overwrites the globals as shading would.
    g->alpha = t.alphaLeft;
    g->Co[0] = g->Co[1] = g->Co[2] = -7;
    g->opaqueDepth = 42;
    for (int i = 0; i < 3; ++i)
        out[i] = t.colour[i];
    return t.status;
}

FakeLighting &FakeLights()
{
    static FakeLighting lighting;
    return lighting;
}

// The samples are deleted first because the assignment then drops the pointers to them. Rings
// handed out earlier must not be used afterwards.
void FakeLighting::Reset()
{
    for (_LtLightSample *s : made)
        delete s;
    *this = FakeLighting{};
}

namespace
{

LtLightSample Ring(const std::vector<FakeSample> &samples)
{
    FakeLighting &l = FakeLights();
    _LtLightSample *first = nullptr, *last = nullptr;
    for (const FakeSample &f : samples) {
        auto *s = new _LtLightSample{};
        l.made.push_back(s);
        for (int i = 0; i < 3; ++i) {
            s->colour[i] = f.colour[i];
            s->direction[i] = f.direction[i];
        }
        s->diffuse = f.diffuse;
        if (last)
            last->visible = s;
        else
            first = s;
        last = s;
    }
    // Closes the ring: a single sample links to itself, and an empty list answers null.
    if (last)
        last->visible = first;
    return first;
}

} // namespace

LtStatus FakeLightSample(LtGenericLight light, LtNat32 shadows, double, double, const double *,
                         const double *normal, LtLightSample *ring)
{
    FakeLighting &l = FakeLights();
    ++l.illuminations;
    // A null normal is stored as an empty vector, so the normals stay in step with the count.
    l.normals.push_back(normal ? std::vector<double>{normal[0], normal[1], normal[2]}
                               : std::vector<double>{});
    *ring = nullptr;
    // A light shader with its own entry never falls back to its group, even when the chosen list
    // is empty.
    auto own = l.lights.find(light->shader);
    if (own != l.lights.end()) {
        *ring = Ring(shadows ? own->second.second : own->second.first);
        return 0;
    }
    auto group = l.groups.find(light->group);
    if (group != l.groups.end())
        *ring = Ring(group->second);
    return 0;
}
