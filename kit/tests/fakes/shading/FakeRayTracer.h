// Stand-ins for the renderer's ray tracer (the shading module's callback
// 0x50008: a tracer answering a set colour and leaving a set alpha) and for
// the lights the reflectance terms ask for samples through light shading:
// the lights of a group answer the samples a test gives the group, a light
// of its own its unshadowed and shadowed samples.
#pragma once

#include "sh_rayrq.h"

#include <map>
#include <vector>

struct FakeTraceCall
{
    LtInt32 kind;
    double origin[3], direction[3];
    double weight;
    // What the traced ray saw in the shader globals and shading context.
    LtInt32 sampleType;
    LtInt32 pixelPolygonEnabled;
    LtMaterial insideMaterial;
    bool globalsSaved;
};

struct FakeTracer
{
    double colour[3] = {0.25, 0.5, 0.75};
    double alphaLeft = 1;
    LtStatus status = 0;
    std::vector<FakeTraceCall> calls;
};
FakeTracer &FakeRayTracer();
LtStatus FakeRayTrace(double *out, LtInt32 kind, const double *origin, const double *direction,
                      double weight);

// A light sample as a test gives it.
struct FakeSample
{
    double colour[3];
    double direction[3];
    double diffuse;
};
struct FakeLighting
{
    std::map<LtLightGroup, std::vector<FakeSample>> groups;
    // Per light shader: the samples without shadows, then with shadows.
    std::map<LtShader, std::pair<std::vector<FakeSample>, std::vector<FakeSample>>> lights;
    // How often a light was asked for samples, and the normal each time.
    int illuminations = 0;
    std::vector<std::vector<double>> normals;
    // The samples handed out, kept until Reset.
    std::vector<_LtLightSample *> made;
    void Reset();
};
FakeLighting &FakeLights();
// A light's illuminate operation (method 19) over the samples above: the
// light shader's own pair when it has one, else its group's samples.
LtStatus FakeLightSample(LtGenericLight light, LtNat32 shadows, double first, double second,
                         const double *point, const double *normal, LtLightSample *ring);
