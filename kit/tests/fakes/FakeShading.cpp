// A stand-in for the kit's shading services (module 27) as the render
// light lists use them: shadows made for a list of light shaders, each
// recorded, with a status a test sets; shadows destroyed; a validity a
// test sets per shader.
#include "FakeShading.h"
#include "sn_lower.h"

FakeShadingRecord &FakeShadingCalls()
{
    static FakeShadingRecord record;
    return record;
}

LtStatus LiLightListCreateShadows(LtShaderReference *list)
{
    FakeShadingRecord &r = FakeShadingCalls();
    std::vector<LtShader> batch;
    for (LtShaderReference *n = list; n;) {
        batch.push_back(n->shader);
        n = n->next == list ? nullptr : n->next;
    }
    r.batches.push_back(batch);
    // The progress callback is told once per map made.
    if (r.onMap)
        while (const RlShadowQueueEntry *e = RlShadowQueueCurrent(nullptr)) {
            r.onMap(*e);
            RlShadowQueueMapDone();
        }
    return r.createStatus;
}

LtStatus LiLightDestroyShadow(LtShader light)
{
    ++FakeShadingCalls().destroyed[light];
    return 0;
}

LtStatus LiLightShadowMapGetValid(LtShader light, int *valid)
{
    *valid = FakeShadingCalls().valid.count(light) ? 1 : 0;
    return 0;
}

namespace
{

LtShaderReference *&CurrentLightList()
{
    static LtShaderReference *list = nullptr;
    return list;
}

} // namespace

LtShaderReference *LiLightListGet(void)
{
    return CurrentLightList();
}

LtStatus LiLightListSet(LtShaderReference *list)
{
    CurrentLightList() = list;
    return 0;
}
