// Light and reflectance shaders as a shader library would supply them, for
// tests and benchmarks that shade points end to end: "test point" lights
// (kind 2) that light a point from a position with a colour, and a
// "lambert" reflectance that sums N.L times the light over the samples of
// every active light group. The lights keep one sample each per record, so
// a render thread's aliases sample without sharing and without growing
// their pools point after point.
#pragma once

#include "lishader.h"

struct TestPointLight
{
    double position[3];
    double colour[3];
};

// Registers the "test point" and "lambert" prototypes (once).
LtStatus TestLightsConstruct();
// A "test point" light shader with its kind-2 record bound, lit by the
// caller's light (which must outlive it); the record is given back too.
LtShader TestPointLightMake(const TestPointLight *light, LtGenericLight *record);
// Gives a light shader of any name a kind-2 record lit by the light, as
// its shader library would; the record is the caller's to destroy.
LtGenericLight TestPointLightBind(LtShader shader, const TestPointLight *light);
// The Lambert sum at the globals' point: the colour each sample brings,
// times its cosine, over the samples of every active group.
void TestLambertSum(RlShaderGlobals *globals, double *sum);

// A light from a direction (towards the light, unit length) with a colour,
// the same at every point: "test distant", a kind-2 light of the same
// class.
struct TestDistantLight
{
    double direction[3];
    double colour[3];
};
LtShader TestDistantLightMake(const TestDistantLight *light, LtGenericLight *record);
