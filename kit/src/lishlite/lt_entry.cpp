// The lite shader library's module entry: its answers to the core
// runtime's queries, its empty initialise step (the shaders are built by
// the constructors the kit's start-up runs), and the start that registers
// the two module functions with the interpreter.
#include "lishlite.h"

#include "ss_entry.h"
#include "ss_vmstb.h"

namespace
{

// 7 October 2004, 06:20:55 UTC.
constexpr LtNat32 kBuildTime = 0x4164E047;

LtStatus Result(LtData *result, LtStatus status)
{
    result->type = 0;
    result->value.n32 = status;
    return status;
}

} // namespace

LtStatus LiEntryLiteShaders(LtNat32 query, LtData *answer)
{
    static const RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeInt32, 8},
        .number = {LtTypeNat32, kRlLiteModule},
        .initialise = LiInitialiseLiteShaders,
        .name = "lishlite",
        .start = RlLiteShadersInterpRegister,
        .text = "KIVO 7.48.38 (release)   Built for intel\\nt4\\msoft60",
        .version = {LtTypeNat32, kRlLiteVersion},
        .tag = "dud_",
        .buildTime = {LtTypeNat32, kBuildTime},
        .multithreaded = {LtTypeBoolean, 0},
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

LtStatus LiInitialiseLiteShaders(void)
{
    return 0;
}

LtStatus RlLiteShadersInterpEntry(LtData *arguments, void *callPointer, LtData *result)
{
    if (!result)
        return kRlVmRefused;
    if (!arguments || !callPointer)
        return rlvm::Refuse(result);
    // The answer is the running program's record, reached through the
    // call's bounds, never a host address taken from its word.
    const RlVmCall &call = *static_cast<const RlVmCall *>(callPointer);
    LtData *answer = nullptr;
    if (call.count < 2 || !rlvm::Span<LtData>(call, arguments[1].value.n32, 1, answer))
        return rlvm::Refuse(result);
    LtData got{};
    const LtStatus status = LiEntryLiteShaders(arguments[0].value.n32, &got);
    rlvm::Give(status, got, answer);
    return Result(result, status);
}

LtStatus RlLiteShadersInterpInitialise(LtData *, void *, LtData *result)
{
    if (!result)
        return kRlVmRefused;
    return Result(result, LiInitialiseLiteShaders());
}

LtStatus RlLiteShadersInterpRegister(void)
{
    static const RlVmTableRow kRows[] = {
        {"LiEntryLiteShaders", RlLiteShadersInterpEntry},
        {"LiInitialiseLiteShaders", RlLiteShadersInterpInitialise},
    };
    return RlVmRegisterTable(kRows);
}
