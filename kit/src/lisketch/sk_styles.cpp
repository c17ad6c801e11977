// The twelve sketch render-style shaders of class 0x8C0001. A style shader
// does no shading itself: each instance owns one style engine, which its
// entries make, hand the argument values, render with and destroy.
#include "sk_engine.h"

#include "st_cnstr.h"
#include "liitface.h"
#include "st_rstyl.h"

namespace
{

constexpr LtNat32 kVersion = 0x6050300, kAntiAliasVersion = 0x7000300;
constexpr LtNat32 kObjectColoursId = 10070;
constexpr LtNat32 kObjectColoursVersion = 0x6000300;
// Capability bits: a render style, and its full or preview quality.
constexpr LtNat32 kCapabilityStyle = 0x200, kCapabilityFull = 0x4, kCapabilityPreview = 0x8;
// The instance's private record, in its two uniforms.
constexpr LtNat32 kEngineSlot = 0, kAntiAliasSlot = 1;

// A valid range bounds what an argument accepts, a suggested one is narrower advice. Colours may
// therefore exceed 1 while 0 to 1 is suggested.
const RlStRange kColourValid = RlStAtLeast(0), kColourSuggested = RlStBetween(0, 1);
const RlStRange kUnit = RlStBetween(0, 1);
const RlStRange kWidthValid = RlStBetween(0.1, 20.0), kWidthSuggested = RlStBetween(0.5, 10.0);
const RlStRange kMosaicGap = RlStBetween(0.1, 5.0);

// A plain function pointer is a constant expression, which lets the Style records below be
// constexpr.
typedef SketchStyleEngine *(*Factory)();

// How a style hands its arguments over: by position, the engine index.
struct Handover
{
    // This counts places in the argument array given to Define, from 0; it is not the argument's
    // id. In "hatch" the argument with id 23 has position 0.
    LtNat32 position;
    // This must match the index in the engine's own Parameters table, which may order the values
    // differently.
    LtNat32 engineIndex;
    LtNat32 type;
};

// A style as its entries see it.
struct Style
{
    const char *name;
    Factory factory;
    // The span only refers to its table, so the table needs static storage, as the constexpr
    // arrays below have.
    std::span<const Handover> handovers;
    // Positions of "anti aliasing" and "interface class" / "capabilities".
    LtNat32 antiAliasing;
};

LtData Real(double v)
{
    return RlDataReal(v, LtTypeFloat);
}

LtData Colour(double r, double g, double b)
{
    LtData v{};
    v.type = LtTypeColour;
    v.value.v[0] = r;
    v.value.v[1] = g;
    v.value.v[2] = b;
    return v;
}

LtData Flag(bool on)
{
    return RlDataNat32(on ? 1 : 0, LtTypeBoolean);
}

// The ranges are kept as pointers, so pass ranges that outlive the argument, such as the constants
// above. A null range leaves that limit unset.
RlStArgument Own(LtNat32 id, const char *name, LtData fallback, const RlStRange *valid = nullptr,
                 const RlStRange *suggested = nullptr, LtNat32 auxiliary = 0)
{
    return {.kind = RlStKind::Own,
            .id = id,
            .name = name,
            .fallback = fallback,
            .version = kVersion,
            .limits = valid,
            .second = suggested,
            .auxiliary = auxiliary};
}

RlStArgument ColourArgument(LtNat32 id, const char *name, LtData fallback, LtNat32 auxiliary = 0)
{
    return Own(id, name, fallback, &kColourValid, &kColourSuggested, auxiliary);
}

RlStArgument AntiAliasing(LtNat32 id, LtNat32 auxiliary = 0)
{
    // Off by default, so a style starts out with the preview capability. The version is replaced
    // after Own has filled in the common one.
    RlStArgument a = Own(id, "anti aliasing", Flag(false), nullptr, nullptr, auxiliary);
    a.version = kAntiAliasVersion;
    return a;
}

RlStArgument InterfaceClass()
{
    RlStArgument a = RlStInterfaceClassArgument();
    a.version = kVersion;
    return a;
}

RlStArgument Capabilities()
{
    RlStArgument a = RlStCapabilitiesArgument();
    a.version = kVersion;
    return a;
}

// The shared dictionary's "object colours", as it is.
RlStArgument ObjectColours()
{
    return {.kind = RlStKind::Dictionary, .id = kObjectColoursId, .version = kObjectColoursVersion};
}

SketchStyleEngine *Engine(void *data)
{
    // The answer is null when the factory failed or End has already run, so callers test it.
    return static_cast<SketchStyleEngine *>(RlStStatePointer(data, kEngineSlot));
}

// Entry 5: the instance reports the render-style class and gets its
// engine (null when it cannot be made).
template <const Style &S>
LtStatus InitInstance(void *data)
{
    // This relies on a fixed tail in each argument array: "anti aliasing", then "interface class",
    // then "capabilities". For "hatch" these are positions 6, 7 and 8.
    RlStSetInterfaceClass(data, S.antiAliasing + 1);
    // A null engine is stored like any other and the entry still answers 0. Prepare, Evaluate and
    // End then find null and do nothing with it.
    RlStSetStatePointer(data, kEngineSlot, S.factory());
    return 0;
}

// Entry 4: every argument goes to the engine, and "capabilities" tells the
// chosen quality.
template <const Style &S>
LtStatus Prepare(void *data)
{
    SketchStyleEngine *engine = Engine(data);
    if (!engine)
        return 0;
    // Values go over in the table's order, not by position, so reordering a table's rows changes
    // the order in which the engine is set.
    for (const Handover &h : S.handovers) {
        // The row's type picks both the reader and the union member that is filled, so it must
        // agree with the declared argument and the engine's parameter. The "hatch" row {0, 1, C}
        // reads the colour at position 0 and gives it to index 1, lineColour. The value lives for
        // one turn of the loop only.
        LtData value{};
        value.type = h.type;
        if (h.type == LtTypeColour)
            RlStColour(data, h.position, value.value.v);
        else if (h.type == LtTypeBoolean)
            value.value.n32 = RlStFlag(data, h.position) ? 1 : 0;
        else
            value.value.d = RlStReal(data, h.position);
        RlSketchEngineSetParameter(engine, h.engineIndex, &value);
    }
    const bool antiAlias = RlStFlag(data, S.antiAliasing);
    // The word is the style bit with exactly one quality bit: 0x204 with anti-aliasing, 0x208
    // without.
    RlStSetWord(data, kRlStArgument, S.antiAliasing + 2, LtTypeBitfield,
                kCapabilityStyle | (antiAlias ? kCapabilityFull : kCapabilityPreview));
    // Evaluate takes the choice from this uniform and not from the argument, so Prepare has to run
    // before it for a change to show.
    RlStSetWord(data, kRlStUniform, kAntiAliasSlot, kRlStTypeExecute, antiAlias ? 1 : 0);
    return 0;
}

// Entries 2 and 3: the engine renders inside the sketch pass.
LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *, void *data)
{
    // The entry answers nothing to its caller: a failed render becomes the
    // style's render status, so that the render-style execute reports it.
    if (SketchStyleEngine *engine = Engine(data))
        if (const LtStatus status = RlSketchEngineRender(engine, int(RlStStateWord(data, kAntiAliasSlot))))
            RlInterfaceSetRenderStatus(status);
    return 0;
}

// Entry 6: the engine goes with its instance.
LtStatus End(void *data)
{
    if (SketchStyleEngine *engine = Engine(data)) {
        // The slot is cleared before the engine is destroyed, so the instance never holds a
        // dangling pointer and a second call finds nothing to free.
        RlStSetStatePointer(data, kEngineSlot, nullptr);
        RlSketchEngineDestroy(engine);
    }
    return 0;
}

// The order is that of kEngineSlot and kAntiAliasSlot: the engine pointer first, then the
// anti-aliasing word.
const RlStUniform kUniforms[] = {
    {"Unnamed", LtTypeGenericPtr, 0x100},
    {"Unnamed", kRlStTypeExecute, 0x100},
};

// The style is a template argument because the entries are plain functions with no parameter to
// carry it. Prepare and InitInstance are made once per style; Evaluate and End need only the
// instance's uniforms and are shared.
template <const Style &S>
LtStatus Define(std::span<const RlStArgument> arguments)
{
    // The argument array is a local of the calling interface function, so the span given here is
    // valid only until that function returns.
    return RlStConstruct({
        .shaderClass = kRlStInterfaceClass,
        .name = S.name,
        .version = kVersion,
        .arguments = arguments,
        .uniforms = kUniforms,
        .defaultFlags = {0, 0, 4, 0x440013, 0, 0, 0, 0},
        .evaluate = Evaluate,
        .prepare = Prepare<S>,
        .setFlags = InitInstance<S>,
        .release = End,
    });
}

} // namespace

namespace
{

// Short names keep each row of the tables below readable as position, engine index, type.
constexpr LtNat32 F = LtTypeFloat, C = LtTypeColour, B = LtTypeBoolean;

// Position and engine index agree throughout here, and the last number of the Style is the
// position of "anti aliasing", just after the four handed-over arguments.
constexpr Handover kColourWash[] = {{0, 0, F}, {1, 1, C}, {2, 2, F}, {3, 3, F}};
constexpr Style kColourWashStyle = {"colour wash", RlSketchEngineCreateColourWash, kColourWash, 4};

// Two pairs are crossed: gap width goes to index 1 and gap colour to 0, while gap transparency
// goes to 5 and the tile background flag to 4.
constexpr Handover kMosaic[] = {{0, 1, F}, {1, 0, C}, {2, 2, F}, {3, 3, F}, {4, 5, F}, {5, 4, B}};
constexpr Style kMosaicStyle = {"mosaic", RlSketchEngineCreateMosaic, kMosaic, 6};

constexpr Handover kCartoon[] = {{0, 0, C}, {1, 1, F}};
constexpr Style kCartoonStyle = {"cartoon", RlSketchEngineCreateCartoon, kCartoon, 2};

// "ink print" hands its gap width over before its colour.
constexpr Handover kInkPrint[] = {{1, 1, F}, {0, 0, C}};
constexpr Style kInkPrintStyle = {"ink print", RlSketchEngineCreateInkPrint, kInkPrint, 2};

constexpr Handover kSoftPencil[] = {{0, 0, F}, {1, 1, C}, {2, 2, F}, {3, 3, F}, {4, 4, F}};
constexpr Style kSoftPencilStyle = {"soft pencil", RlSketchEngineCreateSoftPencil, kSoftPencil, 5};

// The flag at position 3 is the cloned "object colours" argument, handed over like the style's own
// ones.
constexpr Handover kContour[] = {{0, 0, F}, {1, 1, F}, {2, 2, C}, {3, 3, B}};
constexpr Style kContourStyle = {"contour", RlSketchEngineCreateContour, kContour, 4};

constexpr Handover kLinesAndShadow[] = {{0, 0, C}, {1, 1, F}, {2, 2, C}};
constexpr Style kLinesAndShadowStyle = {"lines and shadow", RlSketchEngineCreateLinesAndShadow,
                                        kLinesAndShadow, 3};

// The indices follow the engine's table: mark size, mark count, mark blend.
constexpr Handover kOilPainting[] = {{0, 0, F}, {1, 1, F}, {2, 2, F}};
constexpr Style kOilPaintingStyle = {"oil painting", RlSketchEngineCreateOilPainting, kOilPainting, 3};

// Only the first two rows are crossed: the colour at position 0 goes to index 1 and the width at
// position 1 to index 0.
constexpr Handover kRoughPencil[] = {{0, 1, C}, {1, 0, F}, {2, 2, F}, {3, 3, F}, {4, 4, F}};
constexpr Style kRoughPencilStyle = {"rough pencil", RlSketchEngineCreateRoughPencil, kRoughPencil, 5};

// Colour and width are crossed to suit the engine, whose index 0 is lineWidth and index 1
// lineColour. The flag at position 5 is the dictionary's "object colours".
constexpr Handover kHatch[] = {{0, 1, C}, {1, 0, F}, {2, 2, F}, {3, 3, F}, {4, 4, F}, {5, 5, B}};
constexpr Style kHatchStyle = {"hatch", RlSketchEngineCreateHatch, kHatch, 6};

// Index 2 is set as a Boolean here, although the engine reads it back as a real.
constexpr Handover kStipple[] = {{0, 0, C}, {1, 1, F}, {2, 2, B}};
constexpr Style kStippleStyle = {"stipple", RlSketchEngineCreateStipple, kStipple, 3};

constexpr Handover kHandDrawn[] = {{0, 1, C}, {1, 0, F}, {2, 2, F}, {3, 3, F}, {4, 4, F}};
constexpr Style kHandDrawnStyle = {"hand drawn", RlSketchEngineCreateHandDrawn, kHandDrawn, 5};

// Colour is not constexpr, so this may be filled in only when the unit's statics are initialised;
// the interface functions that use it should not be called before then.
const LtData kBlack = Colour(0, 0, 0);

} // namespace

LtStatus rls_colour_wash_interface(void)
{
    // The order of this array defines the positions used by the handover table and by the Style.
    // Here 0 to 3 are the style's values and 4 is "anti aliasing". An argument inserted before
    // that shifts the later positions, so the table and the Style's last number must change with
    // it.
    const RlStArgument arguments[] = {
        Own(23, "line width", Real(1.0), &kWidthValid),
        ColourArgument(24, "line colour", kBlack),
        Own(25, "mottling", Real(0.4), &kUnit),
        Own(26, "wash", Real(0.5), &kUnit),
        AntiAliasing(27),
        InterfaceClass(),
        Capabilities(),
    };
    return Define<kColourWashStyle>(arguments);
}

LtStatus rls_mosaic_interface(void)
{
    // Six values come first, which puts "anti aliasing" at position 6. The null before an
    // auxiliary number stands for the suggested range, which has to be passed to reach that last
    // parameter.
    const RlStArgument arguments[] = {
        Own(23, "gap width", Real(1.5), &kMosaicGap),
        ColourArgument(24, "gap colour", kBlack),
        Own(25, "tile size", Real(0.25), &kUnit, nullptr, 0xB0),
        Own(26, "tile shape", Real(0.5), &kUnit, nullptr, 0x120),
        Own(27, "gap transparency", Real(0.0), &kUnit, nullptr, 0x90),
        Own(28, "tile background", Flag(false), nullptr, nullptr, 0xC0),
        AntiAliasing(29),
        InterfaceClass(),
        Capabilities(),
    };
    return Define<kMosaicStyle>(arguments);
}

LtStatus rls_cartoon_interface(void)
{
    // Ids start at 23 and positions at 0, so "line width" is id 24 but position 1 in kCartoon.
    const RlStArgument arguments[] = {
        ColourArgument(23, "line colour", kBlack),
        Own(24, "line width", Real(1.0), &kWidthValid, &kWidthSuggested, 0x90),
        AntiAliasing(25, 0xF0),
        InterfaceClass(),
        Capabilities(),
    };
    return Define<kCartoonStyle>(arguments);
}

LtStatus rls_ink_print_interface(void)
{
    // The colour is declared first, at position 0, even though kInkPrint hands it over last.
    const RlStArgument arguments[] = {
        ColourArgument(23, "ink colour", kBlack),
        Own(24, "gap width", Real(1.0), &kWidthValid, &kWidthSuggested, 0x120),
        AntiAliasing(25, 0xF0),
        InterfaceClass(),
        Capabilities(),
    };
    return Define<kInkPrintStyle>(arguments);
}

LtStatus rls_soft_pencil_interface(void)
{
    // This style starts from a wide grey line, 3.0 and 0.4 per channel, where most others start
    // from black.
    const RlStArgument arguments[] = {
        Own(23, "line width", Real(3.0), &kWidthValid),
        ColourArgument(24, "line colour", Colour(0.4, 0.4, 0.4)),
        Own(25, "bluriness", Real(0.5), &kUnit),
        Own(26, "coverage", Real(0.5), &kUnit),
        Own(27, "scale", Real(0.5), &kUnit),
        AntiAliasing(28),
        InterfaceClass(),
        Capabilities(),
    };
    return Define<kSoftPencilStyle>(arguments);
}

LtStatus rls_contour_interface(void)
{
    // The clone takes the dictionary's argument under a new id, 26, so it can have its own default
    // of true. "hatch" and "stipple" use the dictionary's entry unchanged instead.
    RlStArgument objectColours = {.kind = RlStKind::Clone,
                                  .id = kObjectColoursId,
                                  .newId = 26,
                                  .fallback = Flag(true),
                                  .flags = 0x1,
                                  .version = kVersion};
    // The clone stands fourth, at position 3, which is where kContour reads its flag; "anti
    // aliasing" follows at 4.
    const RlStArgument arguments[] = {
        Own(23, "line length", Real(0.5), &kUnit),
        Own(24, "line density", Real(0.5), &kUnit),
        ColourArgument(25, "line colour", kBlack),
        objectColours,
        AntiAliasing(27),
        InterfaceClass(),
        Capabilities(),
    };
    return Define<kContourStyle>(arguments);
}

LtStatus rls_lines_and_shadow_interface(void)
{
    // The default width 0.5 is the lowest suggested value, while widths down to 0.1 remain valid.
    const RlStArgument arguments[] = {
        ColourArgument(23, "line colour", kBlack),
        Own(24, "line width", Real(0.5), &kWidthValid, &kWidthSuggested, 0x131F940),
        ColourArgument(25, "shadow colour", kBlack, 0x131F6E0),
        AntiAliasing(26, 0xF0),
        InterfaceClass(),
        Capabilities(),
    };
    return Define<kLinesAndShadowStyle>(arguments);
}

LtStatus rls_oil_painting_interface(void)
{
    // The three defaults equal those of SketchOilPaintingEngine, so an untouched shader renders
    // with the engine's own starting values. The unit range also bounds the stroke sizes and
    // transparency computed there.
    const RlStArgument arguments[] = {
        Own(23, "mark size", Real(0.5), &kUnit, &kUnit),
        Own(24, "mark count", Real(0.5), &kUnit, &kUnit, 0x131F900),
        Own(25, "mark blend", Real(0.3), &kUnit, &kUnit, 0x131F530),
        AntiAliasing(26, 0x160),
        InterfaceClass(),
        Capabilities(),
    };
    return Define<kOilPaintingStyle>(arguments);
}

LtStatus rls_rough_pencil_interface(void)
{
    // The default width 0.3 is valid, since the limit is 0.1, but lies below the suggested range
    // that starts at 0.5.
    const RlStArgument arguments[] = {
        ColourArgument(23, "line colour", kBlack),
        Own(24, "line width", Real(0.3), &kWidthValid, &kWidthSuggested, 0x120),
        Own(25, "line count", Real(0.5), &kUnit, &kUnit, 0x70),
        Own(26, "wobbliness", Real(0.2), &kUnit, &kUnit, 0x90),
        Own(27, "curliness", Real(0.2), &kUnit, &kUnit),
        AntiAliasing(28, 0x1320640),
        InterfaceClass(),
        Capabilities(),
    };
    return Define<kRoughPencilStyle>(arguments);
}

LtStatus rls_hatch_interface(void)
{
    // "object colours" keeps its dictionary id 10070, so the local ids go from 27 to 29 while
    // positions run on without a gap: the flag is at 5 and "anti aliasing" at 6.
    const RlStArgument arguments[] = {
        ColourArgument(23, "line colour", kBlack),
        Own(24, "line width", Real(1.0), &kWidthValid, &kWidthSuggested, 0x120),
        Own(25, "wobbliness", Real(0.2), &kUnit, &kUnit, 0x40),
        Own(26, "line length", Real(0.2), &kUnit, &kUnit, 0x30),
        Own(27, "line density", Real(0.8), &kUnit, &kUnit),
        ObjectColours(),
        AntiAliasing(29),
        InterfaceClass(),
        Capabilities(),
    };
    return Define<kHatchStyle>(arguments);
}

LtStatus rls_stipple_interface(void)
{
    // Here too the dictionary argument takes a position but no local id: ids 23, 24, 10070 and 26
    // are positions 0 to 3.
    const RlStArgument arguments[] = {
        ColourArgument(23, "dot colour", kBlack),
        Own(24, "dot count", Real(0.8), &kUnit, &kUnit, 0x90),
        ObjectColours(),
        AntiAliasing(26, 0x2A0),
        InterfaceClass(),
        Capabilities(),
    };
    return Define<kStippleStyle>(arguments);
}

LtStatus rls_hand_drawn_interface(void)
{
    // Tapering starts at 1.0, the top of its range. Five values precede "anti aliasing", hence the
    // 5 in kHandDrawnStyle.
    const RlStArgument arguments[] = {
        ColourArgument(23, "line colour", kBlack),
        Own(24, "line width", Real(1.0), &kWidthValid, &kWidthSuggested, 0x120),
        Own(25, "wobbliness", Real(0.2), &kUnit, &kUnit, 0x90),
        Own(26, "curliness", Real(0.5), &kUnit, &kUnit, 0x1F0),
        Own(27, "tapering", Real(1.0), &kUnit, &kUnit),
        AntiAliasing(28, 0xF0),
        InterfaceClass(),
        Capabilities(),
    };
    return Define<kHandDrawnStyle>(arguments);
}
