// "average frames" and "archive": the post-process shaders that fold the
// image into a running average of renders and that save the image as it
// stands at their place in the list, through the module's frame averaging
// and archive output.
#include "lishader.h"
#include "pp_state.h"
#include "st_cnstr.h"

namespace
{

constexpr LtStatus kRefused = 0x20000012;
constexpr LtNat32 kUniformParam = 0x100;

enum : LtNat32
{
    kSource,
    kAccumulated,
    kDither,
    kUpdateRgb,
    kFeedbackRate,
    kOldSource
};
enum : LtNat32
{
    kDriverName,
    kFileName
};

LtData Item(void *data, LtNat32 kind, LtNat32 index)
{
    LtData v{};
    RlShaderDataGetItem(data, kind, index, &v);
    return v;
}

LtStatus Nothing(void *)
{
    return 0;
}

void Post(LtNat32 message)
{
    LiDiagnosticBegin(kRefused, message, kLiPostprocessModule);
    LiDiagnosticEnd();
}

void SetInt(void *data, LtNat32 index, LtNat32 value)
{
    LtData v = RlDataNat32(value, LtTypeInt32);
    RlShaderDataSetItem(data, kRlStUniform, index, &v);
}

// The buffer's size into two uniforms; 0x20000012 with 753 when it cannot
// be read.
LtStatus SizeInto(void *data, LtScreenBuffer b, LtNat32 first)
{
    LtData w{}, h{};
    if (!b || LiScreenBufferGetControl(b, LI_CONTROL_SCREEN_BUFFER_WIDTH, &w) ||
        LiScreenBufferGetControl(b, LI_CONTROL_SCREEN_BUFFER_HEIGHT, &h)) {
        Post(753);
        SetInt(data, first, 0);
        SetInt(data, first + 1, 0);
        return kRefused;
    }
    SetInt(data, first, w.value.n32);
    SetInt(data, first + 1, h.value.n32);
    return 0;
}

// The buffer's contents word into a uniform; it must hold colour.
LtStatus ContentsInto(void *data, LtScreenBuffer b, LtNat32 index, LtNat32 *contents)
{
    *contents = 0;
    if (!b || LiScreenBufferCheckContents(b, contents)) {
        Post(753);
        SetInt(data, index, 0);
        return kRefused;
    }
    SetInt(data, index, *contents);
    if (!(*contents & LI_SCREEN_BUFFER_COLOUR)) {
        Post(695);
        return kRefused;
    }
    return 0;
}

LtStatus AverageEvaluate(LtShaderPrototype, RlShaderGlobals *, void *data)
{
    RlShaderGlobals *g = LiShaderGetGlobals();
    LtScreenBuffer in = g ? RlPostprocessBuffer(g->Bi) : nullptr,
                   out = g ? RlPostprocessBuffer(g->Bo) : nullptr;
    LtNat32 inContents = 0, outContents = 0;
    LtStatus status = SizeInto(data, in, 0);
    status |= ContentsInto(data, in, 2, &inContents);
    status |= ContentsInto(data, out, 3, &outContents);
    status = RlPostprocessSetStatus(status | RlPostprocessGetStatus());
    const bool dither = Item(data, kRlStArgument, kDither).value.n32 != 0;
    if (!(inContents & LI_SCREEN_BUFFER_COLOUR) || !(outContents & LI_SCREEN_BUFFER_COLOUR) ||
        (dither && !(outContents & LI_SCREEN_BUFFER_ALPHA))) {
        Post(695);
        return RlPostprocessSetStatus(status | kRefused);
    }
    auto source = static_cast<LtScreenBuffer>(Item(data, kRlStArgument, kSource).value.ptr);
    if (!source)
        source = static_cast<LtScreenBuffer>(Item(data, kRlStArgument, kOldSource).value.ptr);
    status |= RlPostprocessAverageFrames(source, Item(data, kRlStArgument, kAccumulated).value.i32, dither,
                                         Item(data, kRlStArgument, kUpdateRgb).value.n32 != 0,
                                         RlPostprocessDisplayHeld(),
                                         Item(data, kRlStArgument, kFeedbackRate).value.i32);
    return RlPostprocessSetStatus(status | RlPostprocessGetStatus());
}

LtStatus ArchiveEvaluate(LtShaderPrototype, RlShaderGlobals *, void *data)
{
    RlShaderGlobals *g = LiShaderGetGlobals();
    LtScreenBuffer in = g ? RlPostprocessBuffer(g->Bi) : nullptr,
                   out = g ? RlPostprocessBuffer(g->Bo) : nullptr;
    LtNat32 contents = 0;
    LtStatus status = SizeInto(data, in, 0);
    status |= ContentsInto(data, out, 2, &contents);
    status = RlPostprocessSetStatus(status | RlPostprocessGetStatus());
    const LtData driver = Item(data, kRlStArgument, kDriverName), file = Item(data, kRlStArgument, kFileName);
    if (LtStatus written = RlPostprocessArchiveWrite(driver.value.str, file.value.str)) {
        Post(753);
        status |= written | kRefused;
    }
    return RlPostprocessSetStatus(status | RlPostprocessGetStatus());
}

} // namespace

LtStatus rls_average_frames_postprocess(void)
{
    static constexpr RlStRange kCount = RlStBetween(0, 1000000), kRate = RlStBetween(1, 1000000);
    constexpr LtNat32 k60 = 0x06000300;
    const RlStArgument arguments[] = {
        {.kind = RlStKind::Own, .id = 23, .name = "source buffer", .type = LtTypeGenericPtr, .version = k60},
        {.kind = RlStKind::Own,
         .id = 24,
         .name = "accumulated",
         .fallback = RlDataNat32(0, LtTypeInt32),
         .version = kRlVersion56,
         .limits = &kCount},
        {.kind = RlStKind::Own,
         .id = 25,
         .name = "dither",
         .fallback = RlDataNat32(0, LtTypeBoolean),
         .version = kRlVersion56},
        {.kind = RlStKind::Own,
         .id = 26,
         .name = "update rgb",
         .fallback = RlDataNat32(0, LtTypeBoolean),
         .version = kRlVersion56},
        {.kind = RlStKind::Own,
         .id = 27,
         .name = "feedback rate",
         .fallback = RlDataNat32(16, LtTypeInt32),
         .version = kRlVersion56,
         .limits = &kRate},
        {.kind = RlStKind::Own,
         .id = 28,
         .name = "source_buffer",
         .type = LtTypeGenericPtr,
         .version = kRlVersion56},
    };
    static const RlStHistory kHistories[] = {{0, 5}};
    static const RlStUniform kUniforms[] = {{"Unnamed", LtTypeInt32, kUniformParam},
                                            {"Unnamed", LtTypeInt32, kUniformParam},
                                            {"Unnamed", LtTypeInt32, kUniformParam},
                                            {"Unnamed", LtTypeInt32, kUniformParam}};
    static const char *const kGlobals[] = {"Bi", "Bo"};
    return RlStConstruct({
        .shaderClass = kLiPostprocessClass,
        .name = "average frames",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {0, 0, 4, 0x440013, 0, 0, 0, 0},
        .evaluate = AverageEvaluate,
        .prepare = Nothing,
    });
}

LtStatus rls_archive_postprocess(void)
{
    const RlStArgument arguments[] = {
        {.kind = RlStKind::Own,
         .id = 23,
         .name = "drivername",
         .type = LtTypeString,
         .version = kRlVersion56},
        {.kind = RlStKind::Own, .id = 24, .name = "filename", .type = LtTypeString, .version = kRlVersion56},
    };
    static const RlStUniform kUniforms[] = {{"Unnamed", LtTypeInt32, kUniformParam},
                                            {"Unnamed", LtTypeInt32, kUniformParam},
                                            {"Unnamed", LtTypeInt32, kUniformParam}};
    static const char *const kGlobals[] = {"Bi", "Bo"};
    return RlStConstruct({
        .shaderClass = kLiPostprocessClass,
        .name = "archive",
        .version = kRlVersion56,
        .arguments = arguments,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {0, 0, 4, 0x440013, 0, 0, 0, 0},
        .evaluate = ArchiveEvaluate,
        .prepare = Nothing,
    });
}
