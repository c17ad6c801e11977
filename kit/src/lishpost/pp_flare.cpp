// The "lens flares" post-process shader: its 34 arguments go to the lens-
// flare preparation as one settings record and come back when the
// preparation loaded a preset or renamed the lens; its evaluation draws the
// flares into "Bi". Each instance owns a lens-flare state, made when the
// instance is made and freed with it.
#include "limemman.h"
#include "lishader.h"
#include "pp_flare.h"
#include "pp_state.h"
#include "st_cnstr.h"

#include <cstring>

namespace
{

constexpr LtStatus kNoMemory = 0x20000006;
constexpr LtNat32 kPrivateData = 34;
constexpr LtNat32 kArgumentCount = 34;

enum Kind
{
    Text,
    Real,
    Colour,
    Count,
    Switch
};

// Arguments 0 to 33 in order: their kind and where the settings keep them.
struct Field
{
    Kind kind;
    std::string RlLensFlareSettings::*text = nullptr;
    double RlLensFlareSettings::*real = nullptr;
    double (RlLensFlareSettings::*colour)[3] = nullptr;
    LtNat32 RlLensFlareSettings::*count = nullptr;
};

using S = RlLensFlareSettings;
const Field kFields[kArgumentCount] = {
    {Text, &S::lens},
    {Real, nullptr, &S::fov},
    {Real, nullptr, &S::sizeRange},
    {Real, nullptr, &S::intensity},
    {Real, nullptr, &S::rotation},
    {Real, nullptr, &S::glowRadius},
    {Text, &S::glowShape},
    {Colour, nullptr, nullptr, &S::glowColour},
    {Real, nullptr, &S::glowFocus},
    {Real, nullptr, &S::glowFactor},
    {Count, nullptr, nullptr, nullptr, &S::irisBlades},
    {Real, nullptr, &S::irisBladeShape},
    {Text, &S::haloShape},
    {Real, nullptr, &S::haloRadius},
    {Real, nullptr, &S::haloWidth},
    {Colour, nullptr, nullptr, &S::haloColour},
    {Real, nullptr, &S::haloFactor},
    {Text, &S::raysType},
    {Text, &S::raysShape},
    {Count, nullptr, nullptr, nullptr, &S::raysCount},
    {Colour, nullptr, nullptr, &S::raysColour},
    {Real, nullptr, &S::raysFactor},
    {Real, nullptr, &S::raysContrast},
    {Real, nullptr, &S::raysRange},
    {Real, nullptr, &S::raysRotation},
    {Count, nullptr, nullptr, nullptr, &S::ghosts},
    {Text, &S::ghostsShape},
    {Real, nullptr, &S::ghostsFactor},
    {Real, nullptr, &S::ghostsMinRadius},
    {Real, nullptr, &S::ghostsMaxRadius},
    {Real, nullptr, &S::minIntensity},
    {Real, nullptr, &S::maxIntensity},
    {Switch, nullptr, nullptr, nullptr, &S::checkDepth},
    {Switch, nullptr, nullptr, nullptr, &S::clampColour},
};

RlLensFlareState *StateIn(void *data)
{
    LtData v{};
    if (!data || RlShaderDataGetItem(data, kRlStArgument, kPrivateData, &v) != 0)
        return nullptr;
    return static_cast<RlLensFlareState *>(v.value.ptr);
}

// The settings record of the arguments; the record keeps copies of the
// texts, so nothing it holds is freed with the arguments.
LtStatus Read(void *data, RlLensFlareSettings *s)
{
    try {
        for (LtNat32 i = 0; i < kArgumentCount; ++i) {
            LtData v{};
            RlShaderDataGetItem(data, kRlStArgument, i, &v);
            const Field &f = kFields[i];
            switch (f.kind) {
            case Text:
                s->*f.text = v.type == LtTypeString && v.value.str ? v.value.str : "";
                break;
            case Real:
                s->*f.real = v.value.d;
                break;
            case Colour:
                for (int c = 0; c < 3; ++c)
                    (s->*f.colour)[c] = v.value.v[c];
                break;
            case Count:
            case Switch:
                s->*f.count = v.value.n32;
                break;
            }
        }
    } catch (const std::bad_alloc &) {
        return kNoMemory;
    }
    return 0;
}

// Writes the settings back into the arguments. The block owns its texts:
// each is a fresh copy, and the text it replaces is freed.
LtStatus Write(void *data, const RlLensFlareSettings &s)
{
    LtStatus status = 0;
    for (LtNat32 i = 0; i < kArgumentCount; ++i) {
        LtData v{};
        RlShaderDataGetItem(data, kRlStArgument, i, &v);
        const Field &f = kFields[i];
        switch (f.kind) {
        case Text: {
            const std::string &text = s.*f.text;
            if (v.type == LtTypeString && v.value.str && text == v.value.str)
                continue;
            auto *copy = static_cast<char *>(LiAllocate(text.size() + 1));
            if (!copy) {
                status |= kNoMemory;
                continue;
            }
            std::memcpy(copy, text.c_str(), text.size() + 1);
            const char *old = v.type == LtTypeString ? v.value.str : nullptr;
            v.type = LtTypeString;
            v.value.str = copy;
            RlShaderDataSetItem(data, kRlStArgument, i, &v);
            LiDeallocate(const_cast<char *>(old));
            continue;
        }
        case Real:
            v.value.d = s.*f.real;
            break;
        case Colour:
            for (int c = 0; c < 3; ++c)
                v.value.v[c] = (s.*f.colour)[c];
            break;
        case Count:
        case Switch:
            v.value.n32 = s.*f.count;
            break;
        }
        RlShaderDataSetItem(data, kRlStArgument, i, &v);
    }
    return status;
}

LtStatus Prepare(void *data)
{
    RlLensFlareState *state = StateIn(data);
    if (!state)
        return RlPostprocessSetStatus(kNoMemory);
    RlLensFlareSettings settings;
    LtStatus status = Read(data, &settings);
    LtBoolean changed = 0;
    if (status == 0)
        status = RlLensFlarePrepare(&settings, state, &changed);
    // The arguments follow the settings whenever the preparation rewrote
    // them, also when a later check failed, so they never keep a lens the
    // state no longer has.
    if (changed)
        status |= Write(data, settings);
    return RlPostprocessSetStatus(status);
}

LtStatus SetUp(void *data)
{
    RlLensFlareState *state = nullptr;
    if (LtStatus status = RlLensFlareStateCreate(&state))
        return status;
    LtData v = RlDataPointer(state);
    RlShaderDataSetItem(data, kRlStArgument, kPrivateData, &v);
    return 0;
}

LtStatus CleanUp(void *data)
{
    if (RlLensFlareState *state = StateIn(data)) {
        RlLensFlareStateFree(state);
        LtData none = RlDataPointer(nullptr);
        RlShaderDataSetItem(data, kRlStArgument, kPrivateData, &none);
    }
    return 0;
}

LtStatus Draw(void *data, LtBoolean full)
{
    RlShaderGlobals *g = LiShaderGetGlobals();
    RlLensFlareState *state = StateIn(data);
    LtScreenBuffer in = g ? RlPostprocessBuffer(g->Bi) : nullptr;
    if (state && in) {
        // An interrupted drawing stops where it was (the list runner sees the
        // interrupt in the status word); other failures are said.
        if (LtStatus status = RlLensFlareDraw(in, state, full); status & ~LtStatus{64}) {
            // A drawing that failed leaves the image as far as it got; the
            // list goes on, and a warning says what failed.
            LiDiagnosticBegin(0x20000000, 849, kLiPostprocessModule);
            LiDiagnosticString("lens flares");
            LiDiagnosticNat32(status);
            LiDiagnosticEnd();
        }
    }
    return RlPostprocessSetStatus(0);
}

LtStatus Preview(LtShaderPrototype, RlShaderGlobals *, void *data)
{
    return Draw(data, 0);
}

LtStatus Full(LtShaderPrototype, RlShaderGlobals *, void *data)
{
    return Draw(data, 1);
}

// An argument of the shader's own with its interface flags word and its
// valid range (and suggested range) when it has one.
RlStArgument Own(LtNat32 id, const char *name, LtData fallback, LtNat32 version = kRlVersion56,
                 LtNat32 flags = 0, const RlStRange *limits = nullptr, const RlStRange *second = nullptr)
{
    return {.kind = RlStKind::Own,
            .id = id,
            .name = name,
            .fallback = fallback,
            .version = version,
            .limits = limits,
            .second = second,
            .auxiliary = flags};
}

LtData Float(double v)
{
    return RlDataReal(v, LtTypeFloat);
}

} // namespace

RlLensFlareState *RlLensFlareStateOf(LtShader shader)
{
    if (!shader)
        return nullptr;
    LtData v{};
    int found = 0;
    if (LiShaderGetPredefinedArg(shader, "shader private data", &v, &found) != 0 || !found)
        return nullptr;
    return static_cast<RlLensFlareState *>(v.value.ptr);
}

LtStatus rls_lens_flares_postprocess(void)
{
    // The valid ranges of the numbers; the texts' choices are checked by
    // the preparation (message 847).
    static constexpr RlStRange kAngle = RlStBetween(1, 179), kSizeRange = RlStAtLeast(1),
                               kTurn = RlStBetween(0, 360), kUnit = RlStBetween(0, 1),
                               kFactor = RlStBetween(0, 10), kBlades = RlStBetween(3, 30),
                               kBladeShape = RlStBetween(1, 1000000), kRadius = RlStBetween(0.1, 179),
                               kRays = RlStBetween(1, 100), kGhosts = RlStBetween(0, 100),
                               kIntensity = RlStBetween(1, 1000000), kComponent = RlStAtLeast(0),
                               kSuggestedComponent = RlStBetween(0, 1);
    const RlStArgument arguments[] = {
        Own(23, "lens", RlDataText("standard")),
        Own(24, "fov", Float(50.0), kRlVersion56, 0x40, &kAngle),
        Own(25, "size range", Float(5.0), kRlVersion56, 0x80, &kSizeRange),
        Own(26, "intensity", Float(1.0), kRlVersion56, 0x80),
        Own(27, "rotation", Float(0.0), kRlVersion56, 0, &kTurn),
        Own(28, "glow radius", Float(8.0), kRlVersion56, 0, &kAngle),
        Own(29, "glow shape", RlDataText("circle")),
        Own(30, "glow colour", RlLensFlareColour(1.0, 0.4, 0.6), kRlVersion60, 0, &kComponent,
            &kSuggestedComponent),
        Own(31, "glow focus", Float(1.0), kRlVersion56, 0, &kUnit),
        Own(32, "glow factor", Float(1.0), kRlVersion56, 0, &kFactor),
        Own(33, "iris blades", RlDataNat32(6, LtTypeNat32), kRlVersion56, 0, &kBlades),
        Own(34, "iris blade shape", Float(1.0), kRlVersion56, 0, &kBladeShape),
        Own(35, "halo shape", RlDataText("circle")),
        Own(36, "halo radius", Float(9.0), kRlVersion56, 0x40, &kAngle),
        Own(37, "halo width", Float(2.0), kRlVersion56, 0x11A14E0, &kRadius),
        Own(38, "halo colour", RlLensFlareColour(1.0, 0.5, 0.5), kRlVersion60, 0, &kComponent,
            &kSuggestedComponent),
        Own(39, "halo factor", Float(0.3), kRlVersion56, 0xF0, &kFactor),
        Own(40, "rays type", RlDataText("random"), kRlVersion56, 0x11A3F30),
        Own(41, "rays shape", RlDataText("circle"), kRlVersion56, 0x50),
        Own(42, "rays count", RlDataNat32(4, LtTypeNat32), kRlVersion56, 0x11A2F10, &kRays),
        Own(43, "rays colour", RlLensFlareColour(1.0, 1.0, 1.0), kRlVersion60, 0, &kComponent,
            &kSuggestedComponent),
        Own(44, "rays factor", Float(0.5), kRlVersion56, 0x11A2230, &kFactor),
        Own(45, "rays contrast", Float(0.0), kRlVersion56, 0x60, &kUnit),
        Own(46, "rays range", Float(0.7), kRlVersion56, 0x210, &kFactor),
        Own(47, "rays rotation", Float(0.0), kRlVersion56, 0x120, &kTurn),
        Own(48, "ghosts", RlDataNat32(1, LtTypeNat32), kRlVersion56, 0, &kGhosts),
        Own(49, "ghosts shape", RlDataText("circle")),
        Own(50, "ghosts factor", Float(1.0), kRlVersion56, 0x40, &kFactor),
        Own(51, "ghosts min radius", Float(1.0), kRlVersion56, 0x11A5BE0, &kRadius),
        Own(52, "ghosts max radius", Float(7.0), kRlVersion56, 0, &kRadius),
        Own(53, "min intensity", Float(10.0), kRlVersion56, 0, &kIntensity),
        Own(54, "max intensity", Float(1000.0), kRlVersion56, 0, &kIntensity),
        Own(55, "check depth", RlDataNat32(0, LtTypeBoolean)),
        Own(56, "clamp colour", RlDataNat32(1, LtTypeBoolean)),
        {.kind = RlStKind::Own,
         .id = 17,
         .name = "shader private data",
         .type = LtTypeGenericPtr,
         .flags = 5,
         .version = kRlVersion56},
        // The colours of older kits.
        Own(57, "glow colour", RlLensFlareColour(1.0, 0.4, 0.6)),
        Own(58, "halo colour", RlLensFlareColour(1.0, 0.5, 0.5)),
        Own(59, "rays colour", RlLensFlareColour(1.0, 1.0, 1.0)),
    };
    static const RlStHistory kHistories[] = {{7, 35}, {15, 36}, {20, 37}};
    static const char *const kGlobals[] = {"Bi", "Bo"};
    return RlStConstruct({
        .shaderClass = kLiPostprocessClass,
        .name = "lens flares",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .globals = kGlobals,
        .defaultFlags = {0, 0, 4, 0x440013, 0, 0, 0, 0},
        .evaluate = Preview,
        .evaluateFull = Full,
        .prepare = Prepare,
        .setFlags = SetUp,
        .release = CleanUp,
    });
}
