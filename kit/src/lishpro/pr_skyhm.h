// The sky's hemisphere: spherical triangles over the sky with a light
// sample at each vertex and at each centre. At a shading point the active
// triangles are rebuilt from the four roots, their samples evaluated (the
// sky's radiance, the cosine with the surface, shadows), and the triangle
// with the largest error split until the error bound holds; the centres of
// the active triangles are the point's light samples. Triangles made once
// are kept and reused by later points, and an edge's midpoint is one
// sample for both triangles beside it.
#pragma once

#include "pr_sky.h"

struct _LtLightContext;
struct _LtLightSample;

// Builds the five vertices and the four root triangles over the prepared
// data (a hemisphere of an earlier build goes first).
LtStatus RlSkyHemisphereBuild(RlSkyRenderData *data);
// Builds the hemisphere and evaluates it as a surface facing up sees the
// sky without shadows (split to level 1, refined to level 3 at most); the
// sky's total power is the sum of the four roots' colours.
LtStatus RlSkyPrerenderEvaluate(RlSkyRenderData *data);
// Frees the hemisphere: every triangle and sample.
void RlSkyHemisphereDestroy(RlSkyRenderData *data);

// The sky's samples for one shading point: none when the surface faces
// more than 179 degrees from up (unless the request has its skip flag),
// else the active triangles' centres after the first level's split. The
// request is marked served (its first word 1) when the samples are handed
// out; a request left unserved asks for refinement.
LI_EXPORT LtStatus LiLightSkySamplesInitialise(_LtLightContext *request, _LtLightSample **chain,
                                               RlSkyRenderData *data);
// Refines for a request that initialise left unserved and serves it;
// changed is 1 when the last split attempted split its triangle.
LtStatus RlSkyRefineSolution(_LtLightContext *request, _LtLightSample **chain, RlSkyRenderData *data,
                             LtInt32 *changed);

// The record size of the sky's free list of the code (samples or
// triangles).
LtNat32 RlSkyRecordSize(LtNat32 code);

// What the tests and benchmarks read of the tree: the number of distinct
// vertex samples, the number of triangles, and the evaluations of
// samples made since the build.
struct RlSkyHemisphereCounts
{
    size_t vertices;
    size_t triangles;
    size_t evaluations;
};
RlSkyHemisphereCounts RlSkyHemisphereCount(const RlSkyRenderData *data);
