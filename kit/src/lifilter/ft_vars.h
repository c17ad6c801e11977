// The filter module's records: the module state, the reconstructor and
// pulse-generator objects, the adaptive generator's nodes and cells, and
// the filter shader's private data.
#pragma once

#include "lifilter.h"

#include <span>

struct RlFreeList;

typedef LtStatus (*RlDataCreateFunc)(void **data);
typedef LtStatus (*RlDataFunc)(void *data);
typedef LtStatus (*RlDataContextFunc)(void *data, LtShadeContext context);
typedef LtStatus (*RlDataArgFunc)(void *data, LtNat32 index, LtData *value);
typedef double (*RlCoverageFunc)(void);
typedef LtStatus (*RlSampleRunsFunc)(double *runs);
typedef LtStatus (*RlFilterSetFunc)(void *material, LtNat32 shaderClass, LtShader filter);
typedef LtShader (*RlFilterGetFunc)(void *material, LtNat32 shaderClass);
typedef LtStatus (*RlDefaultFilterSetFunc)(LtNat32 shaderClass, LtShader filter);
typedef LtShader (*RlDefaultFilterGetFunc)(LtNat32 shaderClass);

struct RlReconstructor
{
    LtFilterClassFunc classFunction;
    RlDataCreateFunc create;
    RlDataFunc destroy, reset;
    RlDataContextFunc accumulate, value;
    void *data;
};

// The sums every class keeps; the box counts its samples in weight.
struct RlReconstructorSums
{
    double weight;
    double colour[3], transparency[3], normal[3];
    double alpha;
    // The first accumulated sample's normal, kept when the weighted sum of
    // normals has no length.
    double firstNormal[3];
    bool hasFirst;
};

struct RlPulseGenerator
{
    LtFilterClassFunc classFunction;
    RlDataCreateFunc create;
    RlDataFunc destroy, reset;
    RlDataContextFunc next;
    RlDataFunc finished;
    RlDataContextFunc feedback;
    RlDataFunc preSample;
    RlDataArgFunc getArg, setArg;
    void *data;
};

struct RlFilter
{
    LtPulseGenerator generator;
    LtReconstructor reconstructor;
};

struct RlPulseNode
{
    LtInt32 state;
    double xo, yo;
    double colour[3];
    double alpha;
    RlPulseNode *link;
};

struct RlPulseCell
{
    LtInt32 state;
    LtInt32 level;
    RlPulseNode *a, *b, *c, *d;
    RlPulseNode *centre;
    RlPulseCell *link;
    RlPulseCell *parent;
    RlPulseCell *children[4];
    LtInt32 index;
};

// The filter shader's per-instance data.
struct RlFilterShaderData
{
    LtInt32 generatorKind, mapKind, reconstructionKind;
    LtFilter filter;
    LtPulseGenerator generator;
    LtPulseMapFunc map;
    LtReconstructor reconstructor;
    LtInt32 width, height, adaptiveLevel;
    double adaptiveThreshold;
};

// What one thread's filter evaluations work on: the filter under way, the
// adaptive generator's recycling chains and the vertex-buffer cache. Each
// thread has its own, so filters shade on several threads at once.
struct RlFilterWork
{
    LtFilter current;
    LtShadeContext currentContext;
    RlPulseNode *recycledNodes;
    RlPulseCell *recycledCells;
    const void *contents[2];
    LtInt32 positionOffset[2];
    LtNat32 bufferSize;
    void *buffer;
};

// The module state, context slot 98: the free lists (shared, safe for
// threads), the operations taken at start, and the working data of the
// thread the record belongs to.
struct RlFilterModule
{
    RlFreeList *filters, *generators, *reconstructors, *cells, *nodes;
    RlFilterSetFunc materialSet;
    RlFilterGetFunc materialGet;
    RlDefaultFilterSetFunc defaultSet;
    RlDefaultFilterGetFunc defaultGet;
    LtFunc fragmentPixelPolygon, fragmentPrimitive;
    RlCoverageFunc coverage;
    RlSampleRunsFunc sampleRuns;
    RlFilterWork work;
    // The record the copies were made from (null for the first one).
    RlFilterModule *origin;
};

// A class function's answer from its operations in code order: the
// operation for the code (null for one the class has not) and 0, or 2 for
// a code past the table.
inline LtStatus RlFilterClassAnswer(LtNat32 code, LtData *value, std::span<const LtFunc> operations)
{
    if (code >= operations.size())
        return 2;
    if (value) {
        value->type = LtTypeFunc;
        value->value.func = operations[code];
    }
    return 0;
}

// The operation a class gives for a code; refused is set when the class
// does not know the code.
inline LtFunc RlFilterClassAsk(LtFilterClassFunc classFunction, LtNat32 code, bool *refused)
{
    LtData v{};
    if (classFunction(code, &v) != 0) {
        *refused = true;
        return nullptr;
    }
    return v.type == LtTypeFunc ? v.value.func : nullptr;
}

// The calling thread's module state; null outside the module's life.
RlFilterModule *RlFilterModuleGet(void);

// The adaptive generator's end of a pixel: every recycled node and cell
// back to the free lists.
void RlPulseAdaptiveReturnRecycled(RlFilterModule *module);

// Filter-shader prototype steps.
LtStatus RlFilterShaderPrepare(void *data);
LtStatus RlFilterShaderCreateData(void *data);
LtStatus RlFilterShaderDestroyData(void *data);
