#include "FakeKitModules.h"

#include "ss_entry.h"

namespace
{

LtStatus Ready()
{
    return 0;
}

} // namespace

std::vector<LtNat32> &FakeRenderActions()
{
    static std::vector<LtNat32> actions;
    return actions;
}

// The modules with controls the render styles override.

std::map<LtNat32, LtData> &FakeKitControls()
{
    static std::map<LtNat32, LtData> controls;
    return controls;
}

std::function<LtStatus(LtNat32)> &FakeKitPassHook()
{
    static std::function<LtStatus(LtNat32)> hook;
    return hook;
}

namespace
{

LtStatus HeldControlGet(LtNat32 code, LtData *value)
{
    auto it = FakeKitControls().find(code);
    if (it == FakeKitControls().end() || !value)
        return 2;
    *value = it->second;
    return 0;
}

LtStatus HeldControlSet(LtNat32 code, const LtData *value)
{
    auto it = FakeKitControls().find(code);
    if (it == FakeKitControls().end() || !value)
        return 2;
    it->second = *value;
    return 0;
}

LtStatus RecordPass(LtNat32 code)
{
    FakeRenderActions().push_back(code);
    return FakeKitPassHook() ? FakeKitPassHook()(code) : 0;
}

LtStatus AnswerWithControls(LtNat32 number, const char *name, bool renders, LtNat32 query, LtData *answer)
{
    RlModuleEntry entry{};
    entry.controlSet = HeldControlSet;
    entry.controlGet = HeldControlGet;
    entry.interfaceVersion = {LtTypeNat32, 8};
    entry.number = {LtTypeNat32, number};
    entry.initialise = Ready;
    entry.name = name;
    entry.execute = renders ? RecordPass : nullptr;
    return RlModuleEntryAnswer(entry, query, answer);
}

} // namespace

LtStatus FakeGeometryControlsEntry(LtNat32 query, LtData *answer)
{
    return AnswerWithControls(2, "ligeom", false, query, answer);
}

LtStatus FakeStandardRendererEntry(LtNat32 query, LtData *answer)
{
    return AnswerWithControls(12, "lirenstd", true, query, answer);
}

LtStatus FakeMultiThreadEntry(LtNat32 query, LtData *answer)
{
    return AnswerWithControls(82, "limthred", false, query, answer);
}
