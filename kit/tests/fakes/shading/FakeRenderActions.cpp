/*
 * Answers the module-entry query from a constant table whose execute callback logs the current
 * context's pipeline shader in one static record and returns the status held there.
 */
#include "FakeRenderActions.h"
#include "ss_entry.h"

namespace
{

LtStatus Initialise()
{
    return 0;
}

LtStatus Execute(LtNat32 code)
{
    if (code != 0x880064)
        return 0x20000012;
    // Without a context a null is recorded, so the list's length still counts the accepted
    // actions.
    RlShadingContext *c = RlShadingContextGet();
    FakeRenderActions().shadowPasses.push_back(c ? c->pipelineShader : nullptr);
    return FakeRenderActions().answer;
}

} // namespace

FakeRenderActionsRecord &FakeRenderActions()
{
    static FakeRenderActionsRecord record;
    return record;
}

LtStatus FakeRenderActionsEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, 136},
        .initialise = Initialise,
        .name = "fake ray-trace core",
        .execute = Execute,
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}
