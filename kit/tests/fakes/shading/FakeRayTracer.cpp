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
    if (last)
        last->visible = first;
    return first;
}

} // namespace

LtStatus RlLightGroupIlluminate(RlShaderGlobals *, LtLightGroup group, LtNat32, LtLightSample *samples)
{
    FakeLighting &l = FakeLights();
    ++l.illuminations;
    auto found = l.groups.find(group);
    *samples = found == l.groups.end() ? nullptr : Ring(found->second);
    return 0;
}

LtStatus RlLightGroupsClearEvaluated(void)
{
    ++FakeLights().clears;
    return 0;
}

LtStatus LiShadingInitialiseLights(RlShaderGlobals *g)
{
    FakeLighting &l = FakeLights();
    ++l.initialisations;
    l.normalsAtInitialise.push_back({g->N[0], g->N[1], g->N[2]});
    return 0;
}

LtStatus LiLightIlluminatePoint(LtShader light, RlShaderGlobals *, LtNat32 shadows, LtLightSample *samples)
{
    FakeLighting &l = FakeLights();
    auto found = l.lights.find(light);
    *samples = found == l.lights.end() ? nullptr : Ring(shadows ? found->second.second : found->second.first);
    return 0;
}
