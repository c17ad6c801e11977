// The "generic filter" shader (class "filter"): its declaration, the
// instance's private data (generator, map, reconstructor and filter made
// from the arguments at each preparation) and its evaluation, which the
// shading pipeline runs in place of the shading class's own shader.
#include "ft_vars.h"
#include "ligeom.h"
#include "limemman.h"
#include "lishaddb.h"
#include "si_contx.h"
#include "si_pixpl.h"
#include "si_spipe.h"
#include "st_cnstr.h"

#include <cstring>
#include <initializer_list>

namespace
{

// Turns a shader instance's arguments into a working filter and runs it. Creation hangs a private
// record on the last argument slot; each preparation copies the arguments into it and rebuilds
// generator, map, reconstructor and filter. Execution builds a shade context for the pixel, using
// the vertex buffer in the thread's work record, and copies the filtered result back to the
// globals. When a part is missing, the generator declines the pixel or the filter fails, the
// wrapped shader is executed instead.
constexpr LtNat32 kVersion = 0x05060300;
constexpr LtNat32 kPositionProperty = 1025;
// The last entry of kArguments, "shader private data"; this index and the enum below have to
// follow the order of that table.
constexpr LtNat32 kPrivateDataIndex = 7;

enum : LtNat32
{
    kGeneratorArg,
    kMapArg,
    kReconstructionArg,
    kWidthArg,
    kHeightArg,
    kLevelArg,
    kThresholdArg
};

// The accepted values, as RlFilterShaderPrepare reads them: generator 1 is adaptive, maps 1 to 3
// are screen, world and texture, and reconstructions 16 to 18 are box, triangle and gaussian.
constexpr LtNat32 kGenerators[] = {0, 1};
constexpr LtNat32 kMaps[] = {1, 2, 3};
constexpr LtNat32 kReconstructions[] = {16, 17, 18};
constexpr RlStRange kAtLeastZero = RlStAtLeast(0), kAtLeastOne = RlStAtLeast(1);
constexpr RlStRange kTwoToFive = RlStBetween(2, 5), kTwoToSix = RlStBetween(2, 6),
                    kZeroToOne = RlStBetween(0, 1);

LtData Int(LtInt32 v, LtNat32 type)
{
    LtData d{};
    d.type = type;
    d.value.i32 = v;
    return d;
}

const RlStArgument kArguments[] = {
    {.kind = RlStKind::Own,
     .id = 23,
     .name = "pulse generator",
     .fallback = Int(0, LtTypeEnum),
     .version = kVersion,
     .limitValues = kGenerators},
    {.kind = RlStKind::Own,
     .id = 24,
     .name = "map",
     .fallback = Int(1, LtTypeEnum),
     .version = kVersion,
     .limitValues = kMaps},
    {.kind = RlStKind::Own,
     .id = 25,
     .name = "reconstruction filter",
     .fallback = Int(16, LtTypeEnum),
     .version = kVersion,
     .limitValues = kReconstructions},
    {.kind = RlStKind::Own,
     .id = 26,
     .name = "width",
     .fallback = Int(2, LtTypeInt32),
     .version = kVersion,
     .limits = &kAtLeastZero,
     .second = &kTwoToFive},
    {.kind = RlStKind::Own,
     .id = 27,
     .name = "height",
     .fallback = Int(2, LtTypeInt32),
     .version = kVersion,
     .limits = &kAtLeastZero,
     .second = &kTwoToFive},
    {.kind = RlStKind::Own,
     .id = 28,
     .name = "adaptive level",
     .fallback = Int(2, LtTypeInt32),
     .version = kVersion,
     .limits = &kAtLeastOne,
     .second = &kTwoToSix},
    {.kind = RlStKind::Own,
     .id = 29,
     .name = "adaptive threshold",
     .fallback = RlDataReal(0.1, LtTypeFloat),
     .version = kVersion,
     .limits = &kAtLeastZero,
     .second = &kZeroToOne},
    {.kind = RlStKind::Own,
     .id = 17,
     .name = "shader private data",
     .fallback = RlDataPointer(nullptr),
     .version = kVersion},
};

LtData *Arguments(void *data, LtNat32 *count)
{
    auto *head = static_cast<RlShaderDataHead *>(data);
    *count = head ? head->argumentCount : 0;
    return head ? head->arguments : nullptr;
}

RlFilterShaderData *PrivateOf(void *data)
{
    LtNat32 count = 0;
    LtData *a = Arguments(data, &count);
    return a && count > kPrivateDataIndex ? static_cast<RlFilterShaderData *>(a[kPrivateDataIndex].value.ptr)
                                          : nullptr;
}

// Needs the first seven arguments; with fewer the record keeps what it had, which just after
// creation is all zeros.
void CopyArguments(void *data, RlFilterShaderData *p)
{
    LtNat32 count = 0;
    const LtData *a = Arguments(data, &count);
    if (!a || count <= kThresholdArg)
        return;
    p->generatorKind = a[kGeneratorArg].value.i32;
    p->mapKind = a[kMapArg].value.i32;
    p->reconstructionKind = a[kReconstructionArg].value.i32;
    p->width = a[kWidthArg].value.i32;
    p->height = a[kHeightArg].value.i32;
    p->adaptiveLevel = a[kLevelArg].value.i32;
    p->adaptiveThreshold = a[kThresholdArg].value.d;
}

// The filter goes first because it was created over the other two. The pointers are cleared so
// that a second call does nothing and a failed rebuild leaves no stale part; map is a plain
// function pointer and is kept.
void ReleaseParts(RlFilterShaderData *p)
{
    if (p->filter)
        LiFilterDestroy(p->filter);
    if (p->generator)
        LiPulseGeneratorDestroy(p->generator);
    if (p->reconstructor)
        LiReconstructorDestroy(p->reconstructor);
    p->filter = nullptr;
    p->generator = nullptr;
    p->reconstructor = nullptr;
}

LtStatus ShadePlainly(LtShader wrapped)
{
    return wrapped ? LiShaderExecute(wrapped) : 0;
}

// The sample-shading operation in the form the filter calls.
LtStatus ShadeSample(LtShadeContext context, void *inner)
{
    // inner is the shadeSample that RlFilterShaderExecute passed on as an untyped pointer; the
    // cast restores its type.
    return inner ? reinterpret_cast<RlFilterInnerFunc>(inner)(context) : 0x20000012;
}

// The offset of the position property in the contents, cached for the
// last two contents seen; the buffer grows to the larger entity size.
LtInt32 PositionOffset(RlFilterWork *w, const void *contents)
{
    // A hit needs no look at the buffer size: the buffer only grows, so it already fits both
    // cached entries.
    for (int i = 0; i < 2; ++i)
        if (w->contents[i] == contents)
            return w->positionOffset[i];
    auto *c = const_cast<_LtContents *>(static_cast<const _LtContents *>(contents));
    const LtNat32 size = LiContentsGetEntitySize(c, 8);
    if (size > w->bufferSize) {
        // The new buffer is taken before the old one is freed: if that fails, the old buffer and
        // both cache entries stay valid, and -1 tells the caller to place no position.
        void *grown = LiAllocate(size);
        if (!grown)
            return -1;
        std::memset(grown, 0, size);
        if (w->buffer)
            LiDeallocate(w->buffer);
        w->buffer = grown;
        w->bufferSize = size;
    }
    // The older entry is dropped: after contents A, B and C the cache holds C and B, and A would
    // be looked up afresh.
    w->contents[1] = w->contents[0];
    w->positionOffset[1] = w->positionOffset[0];
    w->contents[0] = contents;
    w->positionOffset[0] = LiContentsFindOffset(c, kPositionProperty);
    return w->positionOffset[0];
}

} // namespace

LtStatus RlFilterShaderCreateData(void *data)
{
    LtNat32 count = 0;
    LtData *a = Arguments(data, &count);
    if (!a || count <= kPrivateDataIndex)
        return 0;
    auto *p = static_cast<RlFilterShaderData *>(LiAllocate(sizeof(RlFilterShaderData)));
    if (p) {
        *p = RlFilterShaderData{};
        CopyArguments(data, p);
    }
    // The slot is written even when the allocation failed, so that PrivateOf then yields null.
    a[kPrivateDataIndex] = RlDataPointer(p);
    return p ? 0 : 0x20000006;
}

LtStatus RlFilterShaderDestroyData(void *data)
{
    LtNat32 count = 0;
    LtData *a = Arguments(data, &count);
    RlFilterShaderData *p = PrivateOf(data);
    if (!p)
        return 0;
    ReleaseParts(p);
    LiDeallocate(p);
    a[kPrivateDataIndex] = RlDataPointer(nullptr);
    return 0;
}

LtStatus RlFilterShaderPrepare(void *data)
{
    RlFilterShaderData *p = PrivateOf(data);
    if (!p)
        return 0;
    CopyArguments(data, p);
    ReleaseParts(p);
    p->generator = LiPulseGeneratorCreate(p->generatorKind == 1 ? LiPulseAdaptiveRect : LiPulseLatticeRect);
    switch (p->mapKind) {
    case 1:
        p->map = LiPulseMapScreen;
        break;
    case 2:
        p->map = LiPulseMapWorld;
        break;
    case 3:
        p->map = LiPulseMapTexture;
        break;
    default:
        break;
    }
    // An unknown kind keeps the map of an earlier preparation; the screen map steps in only when
    // there is none.
    if (!p->map)
        p->map = LiPulseMapScreen;
    p->reconstructor = LiReconstructorCreate(p->reconstructionKind == 17   ? LiReconstructorTriangle
                                             : p->reconstructionKind == 18 ? LiReconstructorGaussian
                                                                           : LiReconstructorBox);
    // Each class takes only its own arguments; the others' refusals are
    // of no account.
    const LtData width = Int(p->width, LtTypeInt32), height = Int(p->height, LtTypeInt32);
    LiPulseGeneratorSetArg(p->generator, 0, &width);
    LiPulseGeneratorSetArg(p->generator, 1, &height);
    // A negative level becomes 0 before the conversion: -1 would turn into 4,294,967,295, which
    // the adaptive generator cuts to 8, whereas 0 is raised to 1.
    const LtData level = RlDataNat32(p->adaptiveLevel < 0 ? 0 : static_cast<LtNat32>(p->adaptiveLevel));
    LiPulseGeneratorSetArg(p->generator, 2, &level);
    const LtData threshold = RlDataReal(p->adaptiveThreshold, LtTypeFloat);
    LiPulseGeneratorSetArg(p->generator, 3, &threshold);
    // If either part could not be made, filter stays null and the preparation still answers 0;
    // execution then shades plainly.
    if (p->generator && p->reconstructor)
        p->filter = LiFilterCreate(p->generator, p->reconstructor);
    return 0;
}

// data is the private record itself here, not the argument head that the creation and preparation
// steps take.
LtStatus RlFilterShaderExecute(void *data, RlShaderGlobals *g, LtShader wrapped,
                               RlFilterInnerFunc shadeSample)
{
    auto *p = static_cast<RlFilterShaderData *>(data);
    RlFilterModule *m = RlFilterModuleGet();
    if (!g || !p || !p->filter || !m || !shadeSample || LiPulseGeneratorPreSample(p->generator) != 0)
        return ShadePlainly(wrapped);
    void *pixel = LiPixelPolygonGet();
    if (!pixel)
        return ShadePlainly(wrapped);
    LtShadeContextReference *polygon = LiShadeContextPolygonCreate(g->prim, pixel);
    LtShadeContext context = polygon ? LiShadeContextCreate() : nullptr;
    if (!context) {
        if (polygon)
            LiShadeContextPolygonDestroy(polygon);
        return ShadePlainly(wrapped);
    }
    auto *prim = static_cast<_LtPrimitive *>(g->prim);
    const void *contents = prim ? LiPrimitiveGetContents(prim) : nullptr;
    const LtInt32 offset = contents ? PositionOffset(&m->work, contents) : -1;
    // Preset to a refusal, so that a missing vertex buffer or position leads to plain shading
    // below.
    LtStatus status = 0x20000012;
    if (m->work.buffer && g->Pw) {
        // All three coordinates must fit: offset 16 needs 40 bytes of buffer. With a negative
        // offset the vertex is used without a position written into it.
        if (offset >= 0 && static_cast<LtNat32>(offset) + 3 * sizeof(double) <= m->work.bufferSize)
            std::memcpy(static_cast<unsigned char *>(m->work.buffer) + offset, g->Pw, 3 * sizeof(double));
        LiShadeContextSetPrim(context, g->prim);
        LiShadeContextSetVert(context, m->work.buffer);
        LiShadeContextSetPw(context, g->Pw);
        LiShadeContextSetCo(context, g->Co);
        // The samples start from the point's transparency and alpha as well
        // as its colour: what a class's samples do not shade then averages
        // back to the point's own value.
        std::memcpy(context->transparencyResult, g->To, sizeof context->transparencyResult);
        context->Alpha = g->alpha;
        // The push and pop pair up on both outcomes, because status is examined only after the
        // pop.
        LiShaderPushEnvironment();
        status = LiFilterExecute(p->filter, p->map, polygon, ShadeSample, context,
                                 reinterpret_cast<void *>(shadeSample));
        LiShaderPopEnvironment();
    }
    // The globals take the context's results only on success, so a failed filter leaves no
    // half-finished values from it for the wrapped shader.
    if (status == 0) {
        std::memcpy(g->Co, context->Co, sizeof g->Co);
        std::memcpy(g->To, context->transparencyResult, sizeof g->To);
        if (g->N)
            std::memcpy(g->N, context->N, 3 * sizeof(double));
        g->alpha = context->Alpha;
    } else {
        status = ShadePlainly(wrapped);
    }
    // Reached on both outcomes; the context goes before the polygon, the reverse of their
    // creation.
    LiShadeContextDestroy(context);
    LiShadeContextPolygonDestroy(polygon);
    return status;
}

LtStatus RlFilterShaderDefine(void)
{
    static const RlStDeclaration kDeclaration{
        .shaderClass = kRlFilterClass,
        .name = "generic filter",
        .version = kVersion,
        .arguments = kArguments,
        .defaultFlags = RL_ST_DEFAULT_FLAGS,
        .evaluate = nullptr,
        .evaluateFull = reinterpret_cast<RlStEvaluateFunc>(reinterpret_cast<LtFunc>(RlFilterShaderExecute)),
        .prepare = RlFilterShaderPrepare,
        .setFlags = RlFilterShaderCreateData,
        .release = RlFilterShaderDestroyData,
    };
    return RlStConstruct(kDeclaration);
}

void *LiFilterShaderGetData(LtShader filter)
{
    LtData value{};
    // The name has to match the entry in kArguments. The type is checked as well, since the value
    // is then read as a pointer.
    if (!filter || LiShaderGetArg(filter, "shader private data", &value) != 0 ||
        value.type != LtTypeGenericPtr)
        return nullptr;
    return value.value.ptr;
}
