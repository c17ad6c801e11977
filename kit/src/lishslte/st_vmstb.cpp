// The standard shader set's interpreter stubs, in the kit's stub
// convention (ss_vmstb.h): the module entry and its initialise, registered
// once per interpreter registry ("LiEntrySuperLiteShaders" is the probe).
//
// Interpreted code comes from archives, so the entry's answer record must
// be an address inside the program's arena, and what is written back
// carries no host address: an answer of a pointer type (the module's
// functions and texts) reaches the program with its type and a zero value.
#include "lishslte.h"
#include "ss_vmstb.h"

namespace
{

// An answer the program may see as it is: a plain word.
bool PlainWord(LtNat32 type)
{
    return type == LtTypeInt32 || type == LtTypeNat32 || type == LtTypeBoolean;
}

LtStatus Result(LtData *result, LtStatus status)
{
    result->type = 0;
    result->value.n32 = status;
    return status;
}

} // namespace

LtStatus RlStubEntrySuperLiteShaders(LtData *arguments, void *callPointer, LtData *result)
{
    if (!result)
        return kRlVmRefused;
    if (!arguments || !callPointer)
        return rlvm::Refuse(result);
    const RlVmCall &call = *static_cast<const RlVmCall *>(callPointer);
    LtData *answer = nullptr;
    if (call.count < 2 || !rlvm::Span<LtData>(call, arguments[1].value.n32, 1, answer))
        return rlvm::Refuse(result);
    LtData got{};
    LtStatus status = LiEntrySuperLiteShaders(arguments[0].value.n32, &got);
    *answer = LtData{};
    answer->type = got.type;
    if (PlainWord(got.type))
        answer->value.n32 = got.value.n32;
    return Result(result, status);
}

LtStatus RlStubInitialiseSuperLiteShaders(LtData *, void *, LtData *result)
{
    if (!result)
        return kRlVmRefused;
    return Result(result, LiInitialiseSuperLiteShaders());
}

LtStatus RlSuperLiteShadersRegisterStubs(void)
{
    static const RlVmTableRow kRows[] = {
        {"LiEntrySuperLiteShaders", RlStubEntrySuperLiteShaders},
        {"LiInitialiseSuperLiteShaders", RlStubInitialiseSuperLiteShaders},
    };
    return RlVmRegisterTable(kRows);
}
