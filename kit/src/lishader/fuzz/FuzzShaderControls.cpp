// Random module-5 control sets and gets, as the materials module sets them
// from document values, and random hook installs and hand-outs, as plug-in
// libraries make them: any code (controls or not), any type code claimed
// for any value, numbers of any bits, strings and shaders from a pool of
// real ones or none. Every call must answer a status; after each input every
// control must still answer under its own transfer type; nothing may crash,
// read out of bounds or leak. Handed-out functions are never called.
#include "FakeShaderConstructors.h"
#include "FakeShadingServices.h"
#include "ShadingFuzzKit.h"
#include "limemman.h"
#include "lishader.h"
#include "si_entry.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{

constexpr int kMaxOperations = 256;

void Hook() {}

// Every control code, then codes around and between them that are not
// controls.
constexpr LtNat32 kCodes[] = {0x50001, 0x50002, 0x50003, 0x50004, 0x50005, 0x50006, 0x50007, 0x50008,
                              0x50009, 0x5000A, 0x5000E, 0x5000F, 0x50010, 0x50011, 0x50012, 0x50013,
                              0x50014, 0x50015, 0x50016, 0x50017, 0x50018, 0x50019, 0x5001A, 0x5001B,
                              0x5001C, 0x50020, 0x50023, 0x50024, 0x50064, 0x50065, 0x50000, 0x5000B,
                              0x5000D, 0x5001D, 0x50021, 0x50025, 0x50063, 0x50066, 0x60001};
constexpr LtNat32 kTypes[] = {LtTypeNull, LtTypeInt32,    LtTypeNat32,  LtTypeFloat,     LtTypeDouble,
                              LtTypeEnum, LtTypeBoolean,  LtTypeColour, LtTypeVector,    LtTypeString,
                              LtTypeFunc, LtTypeBitfield, LtTypeShader, LtTypeGenericPtr};
const char *const kNames[] = {nullptr,   "plain", "matte",       "none",    "bumpy",
                              "no such", "",      "/tmp/images", "default", "logged colour"};

LtShader g_shaders[4];

bool Start()
{
    if (!ShadingFuzzKitStart())
        return false;
    g_shaders[1] = LiShaderCreate(kRlPipelineClass, "default");
    g_shaders[2] = LiShaderCreate(kRlVertexClass, "default");
    g_shaders[3] = LiShaderCreate(kRlPipelineClass, "simple");
    return true;
}

using Reader = ShadingFuzzReader;

LtData Value(Reader &in)
{
    LtData v{};
    v.type = kTypes[in.Byte() % (sizeof kTypes / sizeof kTypes[0])];
    if (v.type == LtTypeString)
        v.value.str = kNames[in.Byte() % (sizeof kNames / sizeof kNames[0])];
    else if (v.type == LtTypeShader)
        v.value.ptr = g_shaders[in.Byte() % 4];
    else if (v.type == LtTypeFunc || v.type == LtTypeGenericPtr)
        v.value.ptr = nullptr;
    else
        in.Bytes(&v.value, 3 * sizeof(double));
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = Start();
    if (!started)
        return 0;
    // The view stand-in logs every call it answers; each input starts a
    // fresh log, so a long run does not keep every earlier input's calls.
    FakeShadingServices().log.clear();
    Reader in{data, size};
    for (int op = 0; op < kMaxOperations && in.size; ++op) {
        const uint8_t kind = in.Byte() % 5;
        LtNat32 code = kCodes[in.Byte() % (sizeof kCodes / sizeof kCodes[0])];
        switch (kind) {
        case 0: {
            const LtData v = Value(in);
            RlShaderControlSet(code, &v);
            break;
        }
        case 1: {
            const LtData v = Value(in);
            LiControlSet(code, &v);
            break;
        }
        case 2: {
            LtData v{};
            RlShaderControlGet(code, &v);
            break;
        }
        case 3: {
            // A hook install at any code of the callbacks' range.
            uint16_t low = 0;
            in.Bytes(&low, sizeof low);
            code = 0x50000 + (low % 0x720);
            LtFunc hook = in.Byte() & 1 ? reinterpret_cast<LtFunc>(Hook) : nullptr;
            RlShaderCallBacks(1, code, &hook);
            break;
        }
        default: {
            uint16_t low = 0;
            in.Bytes(&low, sizeof low);
            LtFunc slot = nullptr;
            RlShaderCallBacks(0, 0x50000 + (low % 0x720), in.Byte() & 1 ? &slot : nullptr);
            break;
        }
        }
    }
    // Whatever was set, every control answers under its transfer type.
    for (LtNat32 code : kCodes) {
        const LtTypeCode type = RlShaderControlType(code);
        LtData v{};
        const LtStatus status = RlShaderControlGet(code, &v);
        if (type == LtTypeNull ? status != 0x20000012 : (status != 0 || v.type != type))
            std::abort();
    }
    return 0;
}
