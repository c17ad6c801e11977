// Random typed values on light-group and light arguments: group
// intensities and colours of any type (NaN, infinities, wrong types, bad
// indices), light records of any kind, shadow and fall-off setting, method
// indices of any size, group lists bound and unbound, emitted power and
// sampling at points of any value, and model states of the scene stored
// and compared with any class, object and selector. Every call must answer
// a status; nothing may crash, read out of bounds or leak.
#include "FakeShaderConstructors.h"
#include "ShadingFuzzKit.h"
#include "limemman.h"
#include "lishader.h"
#include "sh_state.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

// A single input runs at most 256 operations and leaves its remaining bytes unread. kLights has to
// match the three names given in Start and in the entry point, since a larger value would leave
// null names at the end of the array.
constexpr int kLights = 3, kGroups = 3, kMaxOperations = 256;

LtStatus ResetNothing(void *)
{
    return 0;
}

bool Start()
{
    // The kit comes up first, because the fake shaders are constructed into it. Their results are
    // not looked at here; a light whose shader cannot be created later shows as a null entry in
    // the shaders array.
    if (!ShadingFuzzKitStart())
        return false;
    const LtFunc reset = reinterpret_cast<LtFunc>(ResetNothing);
    for (const char *name : {"spot", "sun", "point"})
        FakeShaderConstruct({.shaderClass = 0x50008, .name = name, .entries = {{4, reset}}});
    return true;
}

using Reader = ShadingFuzzReader;

// Types a value may claim, right and wrong.
constexpr LtNat32 kTypes[] = {LtTypeFloat, LtTypeColour, LtTypeDouble, LtTypeNat32, LtTypeString, LtTypeNull};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Start runs once per process, so the kit and the three shader classes outlive the input.
    // Whatever an input binds has to be unbound and destroyed before the return, or the next input
    // would begin with it.
    static const bool started = Start();
    if (!started)
        return 0;
    Reader in{data, size};
    const char *const names[kLights] = {"spot", "sun", "point"};
    LtShader shaders[kLights] = {};
    LtGenericLight records[kLights] = {};
    RlGenericReference *lights = nullptr;
    for (int i = 0; i < kLights; ++i) {
        shaders[i] = LiShaderCreate(0x50008, names[i]);
        records[i] = LiLightGenericLightCreate(in.Byte() % 6, in.Byte() % 2 ? 8 : 16);
        // Binding needs both halves, so a light that failed to get its shader or its record stays
        // unbound, and the operations below must cope with either being null.
        if (shaders[i] && records[i])
            RlGenericLightBind(shaders[i], records[i]);
        lights = LiGenericReferenceAppend(lights, LiGenericReferenceCreate(shaders[i]));
    }
    LiLightListSet(reinterpret_cast<LtShaderReference *>(lights));
    LtLightGroup groups[kGroups] = {};
    LtLightGroupReference *list = nullptr;
    for (LtLightGroup &g : groups) {
        g = LiLightGroupCreate();
        list = LiLightGroupReferenceAppend(list, LiLightGroupReferenceCreate(g));
    }
    // Maps a byte to one of the three groups or to none: 6 % 4 = 2 gives the last group, 7 % 4 = 3
    // gives null, so about a quarter of the calls test a missing group.
    auto group = [&](uint8_t b) { return b % (kGroups + 1) < kGroups ? groups[b % (kGroups + 1)] : nullptr; };

    for (int op = 0; op < kMaxOperations && in.size; ++op) {
        switch (in.Byte() % 9) {
        case 0: {
            LtLightGroup g = group(in.Byte());
            LtNat32 index = in.Byte() % 4;
            LtData value{};
            value.type = kTypes[in.Byte() % std::size(kTypes)];
            // The reals are written whatever type the value claims, so a type and its contents
            // need not fit each other.
            for (int i = 0; i < 3; ++i)
                value.value.v[i] = in.Real();
            // A string argument gets a pointer to real text after the reals are written, so code
            // that follows it does not chase random bits.
            if (value.type == LtTypeString)
                value.value.str = "text";
            LiLightGroupSetArg(g, index, in.Byte() % 8 ? &value : nullptr);
            break;
        }
        case 1: {
            LtData out{};
            LtLightGroup g = group(in.Byte());
            LiLightGroupGetArg(g, in.Byte() % 4, in.Byte() % 8 ? &out : nullptr);
            break;
        }
        case 2: {
            LtLightGroup g = group(in.Byte());
            const uint8_t mask = in.Byte();
            RlGenericReference *ring = nullptr;
            // The low three bits of the mask choose the lights: 0x05 takes spot and point. With
            // the top bit set, as in 0x85, the same ring is built but null is passed instead.
            for (int i = 0; i < kLights; ++i)
                if (mask & (1 << i))
                    ring = LiGenericReferenceAppend(ring, LiGenericReferenceCreate(shaders[i]));
            LiLightGroupAddLights(g, mask & 0x80 ? nullptr : reinterpret_cast<LtShaderReference *>(ring));
            // The ring is destroyed here whether or not it was passed, so a group must not go on
            // using these reference nodes after the add returns.
            LiGenericReferenceDestroy(ring, nullptr);
            break;
        }
        case 3:
            LiLightGroupListSet(in.Byte() % 4 ? list : nullptr);
            break;
        case 4: {
            LtGenericLight l = records[in.Byte() % kLights];
            if (!l)
                break;
            // The index can be any byte, 0 to 255, which tries numbers far beyond the methods a
            // light has; the read that follows uses a byte of its own.
            LiLightSetMethod(l, in.Byte(), nullptr);
            LiLightGetMethod(l, in.Byte());
            l->type = in.Byte() % 6;
            l->secondType = in.Byte();
            l->thirdType = in.Byte() % 3;
            l->flags = in.Byte();
            l->shadowType = in.Byte() % 4;
            l->castsShadows = in.Byte() % 2;
            l->shadowFlagsSource = in.Byte();
            l->lightFlags = in.Byte();
            l->fallOffType = 1 + in.Byte() % 3;
            // Initialising comes last so that it meets the whole random combination of types,
            // flags and fall-off written straight into the record.
            LiLightGenericLightInitialise(l);
            break;
        }
        case 5: {
            LtGenericLight l = records[in.Byte() % kLights];
            // The function is fetched anew each time because the method operation above can change
            // what a record answers; a null answer skips the sampling.
            auto sample = l ? reinterpret_cast<RlLightSampleFunc>(LiLightGetMethod(l, 19)) : nullptr;
            double point[3], normal[3];
            for (int i = 0; i < 3; ++i) {
                point[i] = in.Real();
                normal[i] = in.Real();
            }
            LtLightSample ring = nullptr;
            if (sample)
                sample(l, in.Byte() % 2, in.Real(), in.Real(), point, in.Byte() % 2 ? normal : nullptr,
                       &ring);
            break;
        }
        case 6: {
            double colour[3];
            void *primitive = nullptr;
            LtShader s = shaders[in.Byte() % kLights];
            LiLightEvaluatePower(s, colour, nullptr);
            LiLightGetPrimitive(s, &primitive);
            break;
        }
        case 7: {
            LtModelState a = LiModelStateCreate(), b = LiModelStateCreate();
            // A byte shifted left by 0 to 2 places gives bits up to 255 << 2 = 1020, so the stored
            // value reaches past eight bits.
            LtData bits = RlDataNat32(static_cast<LtNat32>(in.Byte()) << (in.Byte() % 3), LtTypeEnum);
            LiModelStateStore(a, in.Byte() % 2 ? kRlSelectFull : 0x50001, in.Byte() % 2 ? &bits : nullptr);
            LiModelStateStore(b, kRlSelectFull, nullptr);
            // Half the byte values give class 0, the others 0x50000 to 0x5000B. The object is 0
            // unless its first byte divides by three, in which case a second byte names it.
            const LtNat32 classId = in.Byte() % 2 ? 0x50000 + in.Byte() % 12 : 0;
            const LtNat32 objectId = in.Byte() % 3 ? 0 : in.Byte();
            LtData selector = RlDataNat32(0x50000 + in.Byte() % 8, LtTypeEnum), answer{};
            LiModelStateCompare(a, b, classId, objectId, in.Byte() % 4 ? &selector : nullptr, &answer);
            LiModelStateEnquire(a, classId, objectId, nullptr, &answer);
            LiModelStateUpdate(b, classId, objectId, nullptr);
            LiModelStateDestroy(a);
            LiModelStateDestroy(b);
            break;
        }
        case 8: {
            const LtNat32 copyGroups = in.Byte() % 2;
            // The copy and the destruction share one flag. Copied groups belong to the copy and go
            // with it; without the flag the copy refers to the groups of this input, which must
            // survive for later operations.
            LiLightGroupReferenceDestroy(LiLightGroupReferenceCopy(list, copyGroups), copyGroups);
            break;
        }
        }
    }

    // The flag of 1 takes the groups along with their references, which is why the groups array is
    // not destroyed separately.
    LiLightGroupReferenceDestroy(list, 1);
    // The light list is unset before its references are destroyed, so the kit is not left holding
    // freed nodes.
    LiLightListSet(nullptr);
    LiGenericReferenceDestroy(lights, nullptr);
    LiLightGroupListSet(nullptr);
    // Each record goes before the shader it was bound to.
    for (int i = 0; i < kLights; ++i) {
        LiLightGenericLightDestroy(records[i]);
        if (shaders[i])
            LiShaderDestroy(shaders[i]);
    }
    return 0;
}
