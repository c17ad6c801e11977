// "real time vector": the render style of quick wire-frame and flat views
// drawn by the OpenGL renderer. Its arguments become the renderer's
// controls for one frame; the controls it touched are put back afterwards,
// and cached geometry or background textures are dropped only when an
// argument that shapes them changed since the last frame.
#include "gl_rtsty.h"
#include "st_cnstr.h"
#include "st_rstyl.h"

namespace
{

// Arguments, in declaration order.
enum : LtNat32
{
    // These numbers index the argument list in rls_real_time_vector_interface, whose last two
    // entries are the interface class and capabilities. A new argument must go to the same place
    // in both.
    kShowAllEdges,
    kEdgeColour,
    kVaryEdgeColour,
    kShowLighting,
    kBackgroundQuality,
    kSaveMemory,
    kPrecompile,
    kPreserve,
    kMaxBackgroundSize,
    kFaceting,
    kLowPolygons,
    kInterfaceClass,
    kCapabilities,
};
// Private values: saved controls, then the last-applied arguments.
enum : LtNat32
{
    // These index the uniform list below, where each place also fixes the type: kSavedEdgeColour
    // is 6, and the seventh uniform is the colour.
    kSavedBackgroundSize,
    kSavedBackgroundMode,
    kSavedDrawStyle,
    kSavedLightingMode,
    kSavedLightingOption,
    kSavedPassMode,
    kSavedEdgeColour,
    // Holds place 7, so that the names after it stay in step with the uniforms.
    kUnused,
    kSavedDisplayLists,
    kSavedCopy,
    kSavedFaceting,
    kSavedThreshold,
    kSavedFrameRateOn,
    // From here on come copies of arguments, which RlRtChanged compares and updates. They carry
    // over from frame to frame, whereas the saved controls above are rewritten by each Prerender.
    kLastBackgroundSize,
    kLastBackgroundQuality,
    kLastFaceting,
    kLastSaveMemory,
    kLastPrecompile,
    kLastShowLighting,
    kLastVaryEdgeColour,
    kLastShowAllEdges,
};

// What Postrender returns when module 133 is not initialised.
constexpr LtStatus kNoModule133 = 0x10000082;

LtStatus Execute(LtShaderPrototype, RlShaderGlobals *, void *)
{
    // The arguments need no reading here, as Prerender has already turned them into controls.
    return LiExecute(0x6F0001);
}

LtStatus Create(void *data)
{
    RlStSetInterfaceClass(data, kInterfaceClass);
    RlRtSetArgument(data, kCapabilities, RlDataNat32(1, LtTypeBitfield));
    // Each argument is paired with its last-applied copy. Starting them equal means that a first
    // frame with unchanged arguments invalidates nothing. The edge colour, the preserve switch and
    // the low polygon threshold have no copy, so changing them drops no cached data.
    const LtNat32 pairs[][2] = {{kMaxBackgroundSize, kLastBackgroundSize},
                                {kBackgroundQuality, kLastBackgroundQuality},
                                {kFaceting, kLastFaceting},
                                {kSaveMemory, kLastSaveMemory},
                                {kPrecompile, kLastPrecompile},
                                {kShowLighting, kLastShowLighting},
                                {kVaryEdgeColour, kLastVaryEdgeColour},
                                {kShowAllEdges, kLastShowAllEdges}};
    for (const auto &p : pairs)
        RlRtRemember(data, p[0], p[1]);
    return 0;
}

LtNat32 BackgroundMode(LtNat32 quality)
{
    // 0 and 1 pass through, and anything higher becomes 2.
    return quality <= 1 ? quality : 2;
}

LtStatus Prerender(void *data)
{
    // The pairs must match those in Postrender. A control set below but absent here would keep
    // this style's value after the frame.
    const struct
    {
        LtNat32 index, control;
    } saved[] = {
        {kSavedDrawStyle, 0x6F0002},      {kSavedPassMode, 0x6F0016},    {kSavedLightingMode, 0x6F0004},
        {kSavedLightingOption, 0x6F0013}, {kSavedEdgeColour, 0x6F0017},  {kSavedBackgroundMode, 0x6F0010},
        {kSavedThreshold, 0x6F0009},      {kSavedCopy, 0x6F0012},        {kSavedBackgroundSize, 0x6F0018},
        {kSavedFaceting, 0x6F0003},       {kSavedDisplayLists, 0x6F0001}};
    // Saving has to come before the first control is set, or the style's own values would be put
    // back later.
    for (const auto &s : saved)
        RlRtSave(data, s.index, s.control);
    // The frame-rate control belongs to module 133, so it is saved and switched off only when that
    // module is initialised.
    if (RlRtModule133()) {
        RlRtSave(data, kSavedFrameRateOn, kRlRtFrameRateOn);
        RlRtSetWord(kRlRtFrameRateOn, LtTypeBoolean, 0);
    }
    // Flags gathered from the changed arguments and handed over together at the end, so that
    // several changes cost one invalidation of each kind.
    LtNat32 geometry = 0, shader = 0;
    RlRtSetWord(0x6F0018, LtTypeNat32, RlRtWord(data, kMaxBackgroundSize));
    if (RlRtChanged(data, kMaxBackgroundSize, kLastBackgroundSize))
        shader = 7;
    RlRtSetWord(0x6F0010, LtTypeEnum, BackgroundMode(RlRtWord(data, kBackgroundQuality)));
    if (RlRtChanged(data, kBackgroundQuality, kLastBackgroundQuality))
        shader |= 7;
    RlRtSetWord(0x6F0002, LtTypeEnum, RlRtWord(data, kShowAllEdges) ? 2 : 4);
    if (RlRtChanged(data, kShowAllEdges, kLastShowAllEdges))
        geometry = 1;
    // Only one of the two lighting controls is set: with lighting on, 0x6F0004 keeps the value it
    // had before the frame. Both were saved, so Postrender can restore both whichever branch ran.
    if (RlRtWord(data, kShowLighting))
        RlRtSetWord(0x6F0013, LtTypeEnum, 1);
    else
        RlRtSetWord(0x6F0004, LtTypeEnum, 0);
    if (RlRtChanged(data, kShowLighting, kLastShowLighting))
        geometry |= 1;
    RlRtSetWord(0x6F0016, LtTypeEnum, RlRtWord(data, kVaryEdgeColour) ? 0 : 1);
    if (RlRtChanged(data, kVaryEdgeColour, kLastVaryEdgeColour))
        geometry |= 1;
    // Passed on as a whole typed value, since a colour does not fit the word and real helpers.
    const LtData edge = RlRtValue(data, 1, kEdgeColour);
    LiControlSet(0x6F0017, &edge);
    RlRtSetWord(0x6F0001, LtTypeEnum,
                RlRtDisplayListMode(RlRtWord(data, kSaveMemory), RlRtWord(data, kPrecompile)));
    // Both calls are made before the test. Written inside the condition, a change of the first
    // would skip the second, leaving its copy stale and causing another invalidation in the next
    // frame.
    const bool memory = RlRtChanged(data, kSaveMemory, kLastSaveMemory);
    const bool precompile = RlRtChanged(data, kPrecompile, kLastPrecompile);
    if (memory || precompile)
        geometry |= 1;
    RlRtSetWord(0x6F0012, LtTypeBoolean, RlRtWord(data, kPreserve) ? 1 : 0);
    RlRtSetWord(0x6F0003, LtTypeEnum, RlRtFacetingPreset(RlRtWord(data, kFaceting)));
    // Plain assignment loses nothing: 5 is 4 + 1, and the only value geometry can hold by now
    // besides 0 is 1.
    if (RlRtChanged(data, kFaceting, kLastFaceting))
        geometry = 5;
    RlRtSetWord(0x6F0009, LtTypeNat32, RlRtWord(data, kLowPolygons));
    // Called after the controls are set. When no compared argument changed, both words are 0 and
    // the cached data stays. The returned status is not passed on.
    RlRtInvalidate(geometry, shader);
    return 0;
}

LtStatus Postrender(void *data)
{
    const struct
    {
        LtNat32 index, control;
    } saved[] = {
        {kSavedBackgroundSize, 0x6F0018}, {kSavedBackgroundMode, 0x6F0010}, {kSavedDrawStyle, 0x6F0002},
        {kSavedLightingMode, 0x6F0004},   {kSavedLightingOption, 0x6F0013}, {kSavedPassMode, 0x6F0016},
        {kSavedEdgeColour, 0x6F0017},     {kSavedDisplayLists, 0x6F0001},   {kSavedCopy, 0x6F0012},
        {kSavedFaceting, 0x6F0003},       {kSavedThreshold, 0x6F0009}};
    for (const auto &s : saved)
        RlRtRestore(data, s.index, s.control);
    // The eleven renderer controls are already back by this point. The frame-rate value is left
    // alone, because Prerender saves it only when the module is there.
    if (!RlRtModule133())
        return kNoModule133;
    RlRtRestore(data, kSavedFrameRateOn, kRlRtFrameRateOn);
    return 0;
}

// At file scope because the edge colour argument keeps pointers to these ranges.
const RlStRange kAtLeastZero = RlStAtLeast(0), kUnit = RlStBetween(0, 1);
constexpr LtNat32 kThree[] = {0, 1, 2};

RlStArgument Own(LtNat32 id, const char *name, LtData fallback)
{
    return {.kind = RlStKind::Own, .id = id, .name = name, .fallback = fallback, .version = kRlVersion70};
}

RlStArgument Choice(LtNat32 id, const char *name, LtNat32 fallback)
{
    // Limits the argument to 0, 1 and 2, the values that BackgroundMode and RlRtFacetingPreset
    // tell apart.
    RlStArgument a = Own(id, name, RlDataNat32(fallback, LtTypeEnum));
    a.limitValues = kThree;
    return a;
}

RlStUniform Private(LtNat32 type)
{
    // All of them share one name, so a private value can be told apart only by its place in the
    // list.
    return {.name = "Unnamed", .type = type, .flags = 0x100};
}

} // namespace

LI_EXPORT LtStatus rls_real_time_vector_interface(void)
{
    // Zeroing the whole value makes all the colour's components 0; only the type has to be filled
    // in.
    LtData black{};
    black.type = LtTypeColour;
    RlStArgument edge = Own(24, "default edge colour", black);
    edge.limits = &kAtLeastZero;
    edge.second = &kUnit;
    // The order follows the argument enum. The numbers passed to Own and Choice are separate ids,
    // so "show all edges" has id 23 but index 0.
    const RlStArgument arguments[] = {
        Own(23, "show all edges", RlDataNat32(1, LtTypeBoolean)),
        edge,
        Own(25, "vary edge colour", RlDataNat32(0, LtTypeBoolean)),
        Own(26, "show lighting", RlDataNat32(0, LtTypeBoolean)),
        Choice(27, "background quality", 2),
        Own(28, "save model memory", RlDataNat32(1, LtTypeBoolean)),
        Own(29, "precompile geometry", RlDataNat32(1, LtTypeBoolean)),
        Own(30, "preserve original geometry", RlDataNat32(0, LtTypeBoolean)),
        Own(31, "maximum background texture size", RlDataNat32(256, LtTypeNat32)),
        Choice(32, "faceting quality", 0),
        Own(33, "low polygon threshold", RlDataNat32(20, LtTypeNat32)),
        RlStInterfaceClassArgument(),
        RlStCapabilitiesArgument(),
    };
    // Twenty-one entries, in the order of the private enum. The first thirteen take the saved
    // controls, including the unused place, and the last eight the remembered arguments, with
    // matching types.
    const RlStUniform uniforms[] = {
        Private(LtTypeNat32),   Private(LtTypeEnum),    Private(LtTypeEnum),    Private(LtTypeEnum),
        Private(LtTypeEnum),    Private(LtTypeEnum),    Private(LtTypeColour),  Private(LtTypeEnum),
        Private(LtTypeEnum),    Private(LtTypeBoolean), Private(LtTypeEnum),    Private(LtTypeNat32),
        Private(LtTypeBoolean), Private(LtTypeNat32),   Private(LtTypeEnum),    Private(LtTypeEnum),
        Private(LtTypeBoolean), Private(LtTypeBoolean), Private(LtTypeBoolean), Private(LtTypeBoolean),
        Private(LtTypeBoolean),
    };
    // Create is passed in the setFlags member, just as the run-time library passes its own Create.
    // Prerender and Postrender must be registered as a pair, since one restores what the other
    // saves.
    return RlStConstruct({.shaderClass = kRlStInterfaceClass,
                          .name = "real time vector",
                          .version = kRlVersion70,
                          .arguments = arguments,
                          .uniforms = uniforms,
                          .defaultFlags = RL_ST_DEFAULT_FLAGS,
                          .evaluate = Execute,
                          .prepare = RlStNothing,
                          .setFlags = Create,
                          .release = RlStNothing,
                          .prerender = Prerender,
                          .postrender = Postrender});
}
