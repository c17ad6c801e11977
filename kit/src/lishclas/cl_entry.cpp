// The classic shader library's module entry: its answers to the core
// runtime's queries, the per-context block (registered under the module's
// number so every shading thread gets its own copy), the callback hand-out
// of the sky-type and sun functions, and the start that registers the
// interpreter stubs.
#include "lishclas.h"

#include "limemman.h"

#include <cstring>

namespace
{

// The build time answered to query 15: a fixed instant stands for the
// build, so the answer is reproducible.
constexpr LtNat32 kBuildTime = 1798761600;

void *g_block = nullptr;

LtData Function(LtFunc f)
{
    LtData d{};
    d.type = LtTypeFunc;
    d.value.func = f;
    return d;
}

LtStatus BlockCopy(void *block, void **copy)
{
    void *made = LiAllocate(kRlClassicBlockBytes);
    if (!made)
        return 0x20000006;
    if (block)
        std::memcpy(made, block, kRlClassicBlockBytes);
    else
        std::memset(made, 0, kRlClassicBlockBytes);
    *copy = made;
    return 0;
}

LtStatus BlockFree(void *block)
{
    if (block)
        LiDeallocate(block);
    return 0;
}

} // namespace

LtStatus LiEntryClassicShaders(LtNat32 query, LtData *answer)
{
    if (!answer)
        return 0;
    switch (query) {
    case 3:
        *answer = RlDataNat32(8, LtTypeInt32);
        break;
    case 4:
        *answer = RlDataNat32(kRlClassicModule);
        break;
    case 5:
        *answer = Function(reinterpret_cast<LtFunc>(LiInitialiseClassicShaders));
        break;
    case 6:
        *answer = RlDataText("lishclas");
        break;
    case 9:
        *answer = Function(reinterpret_cast<LtFunc>(RlClassicShadersTerminate));
        break;
    case 10:
        *answer = Function(reinterpret_cast<LtFunc>(RlClassicShadersStart));
        break;
    case 11:
        *answer = RlDataText("KIVO 7.48.38 (release)   Built for intel\\nt4\\msoft60");
        break;
    case 12:
        *answer = Function(reinterpret_cast<LtFunc>(RlClassicShadersCallBacks));
        break;
    case 13:
        *answer = RlDataNat32(kRlClassicVersion);
        break;
    case 14:
        *answer = RlDataText("dud_");
        break;
    case 15:
        *answer = RlDataNat32(kBuildTime);
        break;
    case 16:
        *answer = RlDataNat32(0, LtTypeBoolean);
        break;
    default:
        *answer = LtData{};
        break;
    }
    return 0;
}

LtStatus LiInitialiseClassicShaders(void)
{
    void *block = LiAllocate(kRlClassicBlockBytes);
    if (!block)
        return 0x20000006;
    std::memset(block, 0, kRlClassicBlockBytes);
    // A second initialise without a terminate replaces the earlier block.
    if (g_block) {
        LiContextUnregister(kRlClassicModule);
        LiDeallocate(g_block);
    }
    g_block = block;
    LiContextRegister(kRlClassicModule, block, BlockCopy, BlockFree, nullptr);
    return 0;
}

LtStatus RlClassicShadersTerminate(void)
{
    const LtStatus status = LiContextUnregister(kRlClassicModule);
    if (g_block)
        LiDeallocate(g_block);
    g_block = nullptr;
    return status;
}

LtStatus RlClassicShadersStart(void)
{
    return RlClassicShadersRegisterStubs();
}

void *RlClassicShadersBlock(void)
{
    return g_block;
}

LtStatus RlClassicShadersCallBacks(int set, LtNat32 code, LtFunc *function)
{
    if (set)
        return 0x20000012;
    LtFunc f = nullptr;
    switch (code) {
    case 0x4B0400:
        f = reinterpret_cast<LtFunc>(LiSunIntensity);
        break;
    case 0x4B0401:
        f = reinterpret_cast<LtFunc>(LiSunPosition);
        break;
    case 0x4B0402:
        f = reinterpret_cast<LtFunc>(LiSkyTypeSetDefault);
        break;
    case 0x4B0403:
        f = reinterpret_cast<LtFunc>(LiSkyTypeGetArg);
        break;
    case 0x4B0404:
        f = reinterpret_cast<LtFunc>(LiSkyTypeSetArg);
        break;
    case 0x4B0405:
        f = reinterpret_cast<LtFunc>(LiSkyTypeDestroy);
        break;
    case 0x4B0406:
        f = reinterpret_cast<LtFunc>(LiSkyTypeCreate);
        break;
    default:
        break;
    }
    if (function)
        *function = f;
    return f ? 0 : 0x20000012;
}
