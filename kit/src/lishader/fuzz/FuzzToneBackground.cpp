// Random typed values on tone, background and foreground arguments and on
// the tone controls (NaN, infinities, negative and huge numbers, wrong
// types), random tone lists, image shaders, methods, events, flags and
// views of the view module, with image set-up, empty-pixel shading, tone
// shading, automatic set-up and the full stage run of a material between
// them. Every call answers a status; nothing may crash or read out of
// bounds.
#include "FakeShaderConstructors.h"
#include "liview.h"
#include "si_entry.h"
#include "FakeShadingServices.h"
#include "limemman.h"
#include "lishader.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{

// Turns the input bytes into a run of at most 64 calls on one long-lived set of shaders, a
// material and an event handler. Build makes that set on the first input, and Setup hands it out
// afterwards. Each step takes one byte to pick an operation and further bytes for its operands, so
// steps meet whatever state earlier ones left behind. The shaders' own entries read back the
// arguments the steps set, which carries odd values into the shading results. The end of each
// input undoes the installed lists, shaders and view, in an order that leaves nothing pointing at
// freed objects.
struct Input
{
    const uint8_t *data;
    size_t size;
    size_t at = 0;
    bool Empty() const { return at >= size; }
    // Past the end this answers 0 rather than failing, so a step cut short by the input still
    // completes with zero operands.
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    // Most significant byte first: 01 02 03 04 gives 0x01020304, and a lone last byte 01 gives
    // 0x01000000.
    uint32_t Word()
    {
        uint32_t w = 0;
        for (int i = 0; i < 4; ++i)
            w = w << 8 | Byte();
        return w;
    }
    // Half of the pick bytes choose from the table, since raw bits seldom hit these edge values;
    // pick 20 gives 20 % 12 = 8, the NaN. Exhausted input gives pick 0, thus 0.
    double Real()
    {
        static const double kSpecial[] = {0,
                                          -0.0,
                                          1,
                                          -1,
                                          0.5,
                                          1e-300,
                                          1e300,
                                          -1e300,
                                          std::numeric_limits<double>::quiet_NaN(),
                                          std::numeric_limits<double>::infinity(),
                                          -std::numeric_limits<double>::infinity(),
                                          std::numeric_limits<double>::denorm_min()};
        uint8_t pick = Byte();
        if (pick < 128)
            return kSpecial[pick % (sizeof(kSpecial) / sizeof(kSpecial[0]))];
        uint64_t bits = uint64_t(Word()) << 32 | Word();
        double value;
        // Copying the bytes admits every bit pattern without breaking the aliasing rules.
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }
};

// Static storage keeps the pointer valid for a callee that holds on to it after the step.
const char kText[] = "tone";

// A typed value of a random type: numbers, colours, texts, pointers.
LtData Value(Input &in)
{
    static const LtNat32 kTypes[] = {LtTypeNull,    LtTypeFloat,  LtTypeDouble, LtTypeEnum,
                                     LtTypeBoolean, LtTypeColour, LtTypeString, LtTypeGenericPtr,
                                     LtTypeStatus,  LtTypeInt32,  LtTypeNat32,  LtTypeShader};
    LtData value{};
    value.type = kTypes[in.Byte() % (sizeof(kTypes) / sizeof(kTypes[0]))];
    switch (value.type) {
    case LtTypeFloat:
        value.value.single = static_cast<float>(in.Real());
        break;
    case LtTypeDouble:
        value.value.d = in.Real();
        break;
    case LtTypeColour:
        for (int i = 0; i < 3; ++i)
            value.value.v[i] = in.Real();
        break;
    case LtTypeString:
        value.value.str = in.Byte() & 1 ? kText : nullptr;
        break;
    case LtTypeGenericPtr:
    case LtTypeShader:
        // Pointers stay null because a random address would crash as soon as anything followed it.
        value.value.ptr = nullptr;
        break;
    default:
        // Enums, booleans and statuses get the full 32 bits too, so a boolean may hold something
        // other than 0 or 1.
        value.value.n32 = in.Word();
        break;
    }
    return value;
}

// Test shaders that use their arguments: a gain (double), a count (int32,
// bounded here before it is used) and a tint (colour).
LtStatus UseArguments(RlShaderGlobals *g, void *data, double *target)
{
    LtData gain{}, count{}, tint{};
    // Indices 0, 1 and 2 follow the order of the argument list in Build; change both together. A
    // failed fetch returns before the target is touched.
    if (RlShaderDataGetItem(data, 1, 0, &gain) || RlShaderDataGetItem(data, 1, 1, &count) ||
        RlShaderDataGetItem(data, 1, 2, &tint))
        return 0x20000012;
    // Clamped to 0..4, since a random count could otherwise loop about two thousand million times:
    // -5 gives 0, 1000 gives 4.
    const int steps = count.value.i32 < 0 ? 0 : count.value.i32 > 4 ? 4 : count.value.i32;
    for (int s = 0; s < steps; ++s)
        for (int i = 0; i < 3; ++i)
            target[i] = target[i] * gain.value.d + tint.value.v[i];
    (void)g;
    return 0;
}

// Serves the foreground shaders as well as the tone shaders; both work on Co in place.
LtStatus ToneEntry(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    return UseArguments(g, data, g->Co);
}

LtStatus BackgroundEntry(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    return UseArguments(g, data, g->Cb);
}

LtStatus DataOnly(void *)
{
    return 0;
}

LtStatus EventCallBack(RlShadingContext *, LtNat32 event, void *)
{
    // Of the events registered in Build, 1, 13 and 27 answer 1 and event 2 answers 0, so the
    // signalling code meets both results.
    return event & 1;
}

// Lives across all inputs; the steps borrow these objects and never destroy them.
struct World
{
    std::vector<LtShader> shaders;
    LtMaterial material = nullptr;
    RlEventHandler *handler = nullptr;
};

World &Setup()
{
    static World world;
    return world;
}

void Build()
{
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryShaderDatabase);
    LiInstallModule(LiEntryView);
    LiInstallModule(LiEntryShader);
    // The modules are installed before the start, and the shaders are created only after it.
    LiSystemStart();
    LiCallBackSet(0x10000, nullptr);
    FakeShaderPlain();
    FakeShaderMatte();
    FakeShaderNone();
    const LtFunc reset = reinterpret_cast<LtFunc>(DataOnly);
    // With these defaults one pass multiplies by 1 and adds 0, leaving the target as it was until
    // a step changes an argument.
    const std::vector<FakeShaderArg> arguments = {{"gain", RlDataReal(1.0)},
                                                  {"count", RlDataNat32(1, LtTypeInt32)},
                                                  {"tint", RlDataReal(0.0, LtTypeColour)}};
    struct
    {
        LtNat32 shaderClass;
        const char *name;
        LtFunc entry;
    } const made[] = {{kRlToneClass, "fuzz tone", reinterpret_cast<LtFunc>(ToneEntry)},
                      {kRlBackgroundClass, "fuzz background", reinterpret_cast<LtFunc>(BackgroundEntry)},
                      {kRlForegroundClass, "fuzz foreground", reinterpret_cast<LtFunc>(ToneEntry)}};
    for (const auto &m : made)
        FakeShaderConstruct({.shaderClass = m.shaderClass,
                             .name = m.name,
                             .arguments = arguments,
                             .entries = {{2, m.entry}, {3, m.entry}, {4, reset}, {14, reset}, {15, reset}},
                             .globals = {"unitI"}});
    World &w = Setup();
    // Two instances of each shader let one list hold the same kind twice with different arguments.
    for (const auto &m : made)
        for (int copy = 0; copy < 2; ++copy)
            w.shaders.push_back(LiShaderCreate(m.shaderClass, m.name));
    // A reflectance shader among the others lets the tone, background and foreground setters be
    // offered a shader of another class.
    w.shaders.push_back(LiShaderCreate(kRlReflectanceClass, "matte"));
    w.material = LiMaterialCreate();
    LiMaterialReset(w.material);
    w.handler = LiEventHandlerCreate();
    for (LtNat32 e : {1u, 2u, 13u, 27u})
        LiEventHandlerCallBackSet(w.handler, e, EventCallBack);
    LiEventHandlerRegister(w.handler);
}

// One pick beyond the end stands for no shader: with the seven built here, byte 7 gives null and
// byte 8 wraps to the first.
LtShader AnyShader(Input &in)
{
    const std::vector<LtShader> &shaders = Setup().shaders;
    uint8_t pick = in.Byte() % (shaders.size() + 1);
    return pick < shaders.size() ? shaders[pick] : nullptr;
}

// The last name is one that none of the three shaders made in Build declares. The step that picks
// a name uses a fixed 4, which must match this table's length.
const char *const kArguments[] = {"gain", "count", "tint", "missing"};
const LtNat32 kControls[] = {0x50008, 0x5000E, 0x5000F, 0x50010, 0x50011, 0x50012, 0x50023, 0x50001};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The static initialiser runs Build once per process, on the first input.
    static const int built = (Build(), 1);
    (void)built;
    World &w = Setup();
    RlShadingContext *c = RlShadingContextGet();
    RlShaderGlobals *g = LiShaderGetGlobals();
    if (!c || !g)
        return 0;
    Input in{data, size};
    std::vector<RlGenericReference *> lists;
    // The views an input sets up are its own: made on first use, dropped
    // at the end with the kit's view current again.
    LtView kept = LiViewGet(), own = nullptr;
    for (int step = 0; step < 64 && !in.Empty(); ++step) {
        switch (in.Byte() % 12) {
        case 0: {
            LtData value = Value(in);
            LiControlSet(kControls[in.Byte() % (sizeof(kControls) / sizeof(kControls[0]))], &value);
            break;
        }
        case 1: {
            LtShader shader = AnyShader(in);
            LtData value = Value(in);
            if (shader)
                LiShaderSetArg(shader, kArguments[in.Byte() % 4], &value);
            break;
        }
        case 2: {
            RlGenericReference *list = nullptr;
            // Zero to four references; the same shader may appear twice, and a reference may hold
            // null.
            for (int n = in.Byte() % 5; n > 0; --n)
                list = LiGenericReferenceAppend(list, LiGenericReferenceCreate(AnyShader(in)));
            // Kept until the end of the input, because a later step may replace the installed list
            // and this is then the only record of it.
            lists.push_back(list);
            LiToneListSet(list);
            break;
        }
        case 3:
            LiBackgroundSet(AnyShader(in));
            break;
        case 4:
            LiForegroundSet(AnyShader(in));
            break;
        case 5:
            LiShadingSetMethod(static_cast<LtInt32>(in.Word()));
            c->textureSharpness = in.Real();
            // The argument runs from -2 to 4, so negative values are tried as well.
            LiShadingInitialiseImage(static_cast<LtInt32>(in.Byte() % 7) - 2);
            break;
        case 6:
            // May come with no image set up, or twice in a row, as the steps have no fixed order.
            LiShadingTerminateImage(0);
            break;
        case 7:
            LiEmptyPixelShade(in.Word());
            break;
        case 8:
            for (int i = 0; i < 3; ++i)
                g->Co[i] = in.Real();
            if (in.Byte() & 1)
                LiToneShade();
            else
                LiInverseToneShade();
            break;
        case 9: {
            // The current view of the view module: any resolution and
            // pixel aspect, a parallel or perspective pinhole of any size
            // or field of view, or a general view whose plane normal leans
            // off its direction; the setters refuse what they cannot take.
            if (!own && (own = LiViewCreate()) != nullptr)
                LiViewSet(own);
            const LtNat32 width = in.Word(), height = in.Word();
            LiViewSetResolution(nullptr, width, height, in.Real());
            // Only the eye's x varies; z stays 10, so a finite x never puts the eye on the target
            // point.
            const double eye[3] = {in.Real(), 0, 10}, at[3] = {0, 0, 0}, up[3] = {0, 1, 0};
            const LtNat32 projection = in.Byte() % 3;
            if (in.Byte() & 1) {
                LiViewSetPinhole(nullptr, eye, at, up, projection, in.Real());
            } else {
                const double normal[3] = {in.Real(), 0, 1}, right[3] = {1, 0, 0};
                LiViewSetGeneral(nullptr, eye, at, up, projection, in.Real(), normal, right);
            }
            LiViewEvaluate(nullptr);
            LiToneListAutoSetup(nullptr);
            break;
        }
        case 10:
            LiEventSignal(in.Byte(), nullptr);
            break;
        case 11:
            // The flags become 2 or 3: bit 1 stays set and bit 0 varies.
            c->imageShadingFlags = 2 + (in.Byte() & 1);
            // The material's stages are loaded afresh before each full run, so the run does not
            // depend on an earlier step having done it.
            RlMaterialStagesLoad(w.material, nullptr);
            RlPipelineRunFull(g);
            break;
        }
    }
    // Back to the start state for the next input.
    LiShadingTerminateImage(0);
    // Uninstalled before the loop below destroys the lists, or the tone code would be left holding
    // a freed one.
    LiToneListSet(nullptr);
    LiBackgroundSet(nullptr);
    LiForegroundSet(nullptr);
    LiShadingSetMethod(0);
    for (RlGenericReference *list : lists)
        LiGenericReferenceDestroy(list, nullptr);
    RlToneInitialise();
    // These context fields outlive the input, so they are put back by hand; the sharpness, for
    // one, may have been left as NaN.
    c->colourClamp = 1;
    c->colourClampCeiling = 1.0;
    c->textureSharpness = 1.0;
    if (own) {
        // The kept view becomes current first, so the current view is never one that has been
        // destroyed.
        LiViewSet(kept);
        LiViewDestroy(own);
    }
    // The stand-ins' log starts afresh too.
    FakeShadingServicesReset();
    return 0;
}
