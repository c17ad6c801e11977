// A stand-in for the renderers' actions the shading module runs: the
// ray-trace core (module 136) records each action 0x880064, the
// shadow-map pass with the current pipeline shader, with the pipeline
// shader current when it ran, and answers the status a test sets.
#pragma once

#include "lishader.h"

#include <vector>

struct FakeRenderActionsRecord
{
    std::vector<LtShader> shadowPasses;
    LtStatus answer = 0;
};
FakeRenderActionsRecord &FakeRenderActions();
LtStatus FakeRenderActionsEntry(LtNat32 query, LtData *answer);
