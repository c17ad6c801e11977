// The standard shader set's module entry: its answers to the core
// runtime's queries. The module has no state, controls or callbacks; its
// initialise does nothing (the constructors are run by the core runtime)
// and its start registers the interpreter stubs.
#include "lishslte.h"

namespace
{

// The build time answered to query 15: the compiler's date and time of
// this file are not reproducible, so a fixed instant stands for the build.
constexpr LtNat32 kBuildTime = 1798761600;

LtData Answer(LtNat32 type, LtNat32 value)
{
    return RlDataNat32(value, type);
}

LtData Function(LtFunc f)
{
    LtData d{};
    d.type = LtTypeFunc;
    d.value.func = f;
    return d;
}

} // namespace

LtStatus LiEntrySuperLiteShaders(LtNat32 query, LtData *answer)
{
    if (!answer)
        return 0;
    switch (query) {
    case 3:
        *answer = Answer(LtTypeInt32, 8);
        break;
    case 4:
        *answer = Answer(LtTypeNat32, kRlSuperLiteModule);
        break;
    case 5:
        *answer = Function(reinterpret_cast<LtFunc>(LiInitialiseSuperLiteShaders));
        break;
    case 6:
        *answer = RlDataText("lishslte");
        break;
    case 10:
        *answer = Function(reinterpret_cast<LtFunc>(RlSuperLiteShadersStart));
        break;
    case 11:
        *answer = RlDataText("KIVO 7.48.38 (release)   Built for intel\\nt4\\msoft60");
        break;
    case 13:
        *answer = Answer(LtTypeNat32, kRlSuperLiteVersion);
        break;
    case 14:
        *answer = RlDataText("release");
        break;
    case 15:
        *answer = Answer(LtTypeNat32, kBuildTime);
        break;
    case 16:
        *answer = Answer(LtTypeBoolean, 0);
        break;
    default:
        *answer = LtData{};
        break;
    }
    return 0;
}

LtStatus LiInitialiseSuperLiteShaders(void)
{
    return 0;
}

LtStatus RlSuperLiteShadersStart(void)
{
    return RlSuperLiteShadersRegisterStubs();
}
