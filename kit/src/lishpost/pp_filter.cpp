// The pass-through and the two filters of the post-process family: "none"
// leaves the image; "matrix" hands the kernel evaluation the weights of a
// matrix the application owns (or a built-in 5 by 3 smoothing kernel);
// "linear scale" maps each component from [min, max] onto [0, 1].
#include "lishader.h"
#include "pp_state.h"
#include "st_cnstr.h"

#include <cmath>
#include <vector>

namespace
{

// Supplies three shaders that share the prepare-then-evaluate pattern: prepare checks the
// arguments and leaves derived values in a uniform, which evaluate reads. The matrix shader is
// evaluated per kernel cell and only returns a weight through the globals, leaving the convolution
// to its caller. The linear scale instead walks its whole buffer and rewrites it in place. Refused
// arguments are reported as a diagnostic and through the postprocess status.
constexpr LtStatus kRefused = 0x20000012, kNoMemory = 0x20000006, kInformation = 0x8000000;
constexpr LtNat32 kRows = 0, kColumns = 1, kMatrix = 2; // "matrix" arguments
constexpr LtNat32 kMinimum = 0, kMaximum = 1;           // "linear scale" arguments
constexpr LtNat32 kMatrixInUse = 0, kFactor = 0;        // uniforms
constexpr LtNat32 kUniformParam = 0x100;

// Rows 5, columns 3.
constexpr double kBuiltInMatrix[15] = {0, 1, 0, 2, 19, 2, 11, 24, 11, 2, 19, 2, 0, 1, 0};

LtData Item(void *data, LtNat32 kind, LtNat32 index)
{
    // Zeroed first, so a read that stores nothing yields 0 or a null pointer.
    LtData v{};
    RlShaderDataGetItem(data, kind, index, &v);
    return v;
}

LtStatus Nothing(void *)
{
    return 0;
}

LtStatus EvaluateNothing(LtShaderPrototype, RlShaderGlobals *, void *)
{
    return 0;
}

void Diagnose(LtStatus status, LtNat32 message, LtInt32 rows, LtInt32 columns)
{
    LiDiagnosticBegin(status, message, kLiPostprocessModule);
    LiDiagnosticInt32(rows);
    LiDiagnosticInt32(columns);
    LiDiagnosticEnd();
}

LtStatus MatrixPrepare(void *data)
{
    RlShaderGlobals *g = LiShaderGetGlobals();
    const LtData matrix = Item(data, kRlStArgument, kMatrix);
    // Without a matrix the rows and columns arguments are ignored: the built-in kernel sets its
    // own 5 by 3 size, and an informational message reports it.
    if (!matrix.value.ptr) {
        LtData builtIn = RlDataPointer(kBuiltInMatrix);
        RlShaderDataSetItem(data, kRlStUniform, kMatrixInUse, &builtIn);
        if (g) {
            g->Fwidth = 3;
            g->Fheight = 5;
        }
        Diagnose(kInformation, 815, 5, 3);
        return RlPostprocessSetStatus(0);
    }
    // Only the pointer is stored, not the weights, so the application must keep its matrix alive
    // and unchanged in size while the shader is in use.
    RlShaderDataSetItem(data, kRlStUniform, kMatrixInUse, &matrix);
    const LtInt32 rows = Item(data, kRlStArgument, kRows).value.i32;
    const LtInt32 columns = Item(data, kRlStArgument, kColumns).value.i32;
    LtStatus status = 0;
    if (rows <= 0 || columns <= 0) {
        Diagnose(kRefused, 816, rows, columns);
        // Even counts are refused because the kernel needs a centre cell: 5 rows have two on each
        // side of the middle, 4 rows have no middle.
        status = kRefused;
    } else if (rows % 2 == 0 || columns % 2 == 0) {
        Diagnose(kRefused, 817, rows, columns);
        status = kRefused;
    }
    if (g) {
        g->Fwidth = columns;
        g->Fheight = rows;
    }
    return RlPostprocessSetStatus(status);
}

LtStatus MatrixEvaluate(LtShaderPrototype, RlShaderGlobals *, void *data)
{
    RlShaderGlobals *g = LiShaderGetGlobals();
    if (!g)
        return 0;
    const LtData inUse = Item(data, kRlStUniform, kMatrixInUse);
    const auto *values = static_cast<const double *>(inUse.value.ptr);
    // The application's matrix holds rows x columns doubles; a cell index
    // outside them weighs nothing.
    const int64_t rows = Item(data, kRlStArgument, kRows).value.i32;
    // 64-bit, because the argument limits allow 1000000 by 1000000, a product far beyond 32 bits.
    const int64_t columns = Item(data, kRlStArgument, kColumns).value.i32;
    // The built-in kernel is recognised by its address and counted as 15, since the rows and
    // columns arguments may hold other numbers in that case.
    const int64_t count = values == kBuiltInMatrix ? 15 : rows > 0 && columns > 0 ? rows * columns : 0;
    // The offsets xf and yf count from the kernel's centre. In the 5 by 3 kernel, offset (0, 0)
    // gives (0 + 2) * 3 + 1 + 0 = 7, the weight 24; xf -1 with yf -2 gives 0, the first cell. With
    // xf 0, yf 3 gives 16, past the 15 cells, and weighs 0.
    const int64_t index = (int64_t{g->yf} + g->Fheight / 2) * g->Fwidth + g->Fwidth / 2 + int64_t{g->xf};
    const double w = values && index >= 0 && index < count ? values[index] : 0.0;
    g->Co[0] = g->Co[1] = g->Co[2] = w;
    return 0;
}

LtStatus ScalePrepare(void *data)
{
    const double low = Item(data, kRlStArgument, kMinimum).value.d;
    const double high = Item(data, kRlStArgument, kMaximum).value.d;
    // Also refuses bounds that are not numbers.
    if (!(low < high) || !std::isfinite(high - low)) {
        LiDiagnosticBegin(kRefused, 818, kLiPostprocessModule);
        LiDiagnosticDouble(low);
        LiDiagnosticDouble(high);
        LiDiagnosticEnd();
        return RlPostprocessSetStatus(kRefused);
    }
    // Computed once here so that evaluation only multiplies. Bounds 0.2 and 0.7 give a factor of
    // 2, which maps 0.45 to 0.5.
    RlStSetReal(data, kRlStUniform, kFactor, 1.0 / (high - low));
    return RlPostprocessSetStatus(0);
}

LtStatus ScaleEvaluate(LtShaderPrototype, RlShaderGlobals *, void *data)
{
    RlShaderGlobals *g = LiShaderGetGlobals();
    LtScreenBuffer in = g ? RlPostprocessBuffer(g->Bi) : nullptr;
    LtNat32 sub[4] = {};
    if (!in || LiScreenBufferGetSubImage(in, sub))
        return RlPostprocessSetStatus(kRefused);
    const double low = Item(data, kRlStArgument, kMinimum).value.d;
    const double high = Item(data, kRlStArgument, kMaximum).value.d;
    const double factor = Item(data, kRlStUniform, kFactor).value.d;
    std::vector<double> line;
    try {
        // The sub-image limits are inclusive, hence the + 1: columns 10 to 19 make 10 pixels and
        // 30 doubles, three components each.
        line.resize(static_cast<size_t>(sub[1] - sub[0] + 1) * 3);
    } catch (const std::bad_alloc &) {
        return RlPostprocessSetStatus(kNoMemory);
    }
    LtStatus status = 0;
    // Lines count from the top of the sub-image rather than of the full buffer, and the last one
    // is included.
    for (LtNat32 l = 0; l <= sub[3] - sub[2]; ++l) {
        // Checked per line; on an interrupt the lines already written stay scaled and the rest
        // keep their old values.
        if (LtStatus stop = RlPostprocessCheckInterrupt()) {
            status |= stop;
            break;
        }
        if (LtStatus read = LiScreenBufferGetScanRGBFloat(in, l, line.data())) {
            status |= read;
            break;
        }
        // Values above the maximum become 1 and those below the minimum 0. A NaN fails both
        // comparisons and also becomes 0.
        for (double &v : line)
            v = v > high ? 1.0 : v >= low ? (v - low) * factor : 0.0;
        // A failed write is recorded but does not stop the loop, unlike a failed read.
        status |= LiScreenBufferSetScanRGBFloat(in, l, line.data());
        RlPostprocessProgress(100.0 * (l + 1) / (sub[3] - sub[2] + 1));
    }
    return RlPostprocessSetStatus(status);
}

} // namespace

LtStatus rls_none_postprocess(void)
{
    return RlStConstruct({
        .shaderClass = kLiPostprocessClass,
        .name = "none",
        .version = kRlVersion56,
        .defaultFlags = {0, 0, 4, 0x440023, 0, 0, 0, 0},
        .evaluate = EvaluateNothing,
        .prepare = Nothing,
    });
}

LtStatus rls_matrix_postprocess(void)
{
    // The limits admit 0 and even counts; MatrixPrepare is what refuses them once a matrix is
    // given.
    static constexpr RlStRange kCount = RlStBetween(0, 1000000), kSuggested = RlStBetween(0, 100);
    // The matrix has no fallback, so it stays null until set, which selects the built-in kernel;
    // the fallbacks 5 and 3 match that kernel's shape.
    const RlStArgument arguments[] = {
        {.kind = RlStKind::Own,
         .id = 23,
         .name = "rows",
         .fallback = RlDataNat32(5, LtTypeInt32),
         .version = kRlVersion56,
         .limits = &kCount,
         .second = &kSuggested},
        {.kind = RlStKind::Own,
         .id = 24,
         .name = "columns",
         .fallback = RlDataNat32(3, LtTypeInt32),
         .version = kRlVersion56,
         .limits = &kCount,
         .second = &kSuggested},
        {.kind = RlStKind::Own,
         .id = 25,
         .name = "matrix",
         .type = LtTypeGenericPtr,
         .version = kRlVersion56},
    };
    static const RlStUniform kUniforms[] = {{"Unnamed", LtTypeGenericPtr, kUniformParam}};
    static const char *const kGlobals[] = {"Co", "xf", "yf", "Fwidth", "Fheight"};
    return RlStConstruct({
        .shaderClass = kLiPostprocessClass,
        .name = "matrix",
        .version = kRlVersion56,
        .arguments = arguments,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {0, 0, 4, 0x440021, 0, 0, 0, 0},
        .evaluate = MatrixEvaluate,
        .prepare = MatrixPrepare,
    });
}

LtStatus rls_linear_scale_postprocess(void)
{
    static constexpr RlStRange kSuggested = RlStBetween(0, 1);
    // Both bounds default to 0, an empty range that ScalePrepare refuses, so the application has
    // to set at least one of them.
    const RlStArgument arguments[] = {
        {.kind = RlStKind::Own,
         .id = 23,
         .name = "min intensity",
         .fallback = RlDataReal(0.0, LtTypeFloat),
         .version = kRlVersion56,
         .limits = &kRlStOpen,
         .second = &kSuggested},
        {.kind = RlStKind::Own,
         .id = 24,
         .name = "max intensity",
         .fallback = RlDataReal(0.0, LtTypeFloat),
         .version = kRlVersion56,
         .limits = &kRlStOpen,
         .second = &kSuggested},
    };
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeFloat, kUniformParam, 0, RlDataReal(1.0, LtTypeFloat)}};
    static const char *const kGlobals[] = {"Bi"};
    return RlStConstruct({
        .shaderClass = kLiPostprocessClass,
        .name = "linear scale",
        .version = kRlVersion56,
        .arguments = arguments,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {0, 0, 4, 0x440013, 0, 0, 0, 0},
        .evaluate = ScaleEvaluate,
        .prepare = ScalePrepare,
    });
}
