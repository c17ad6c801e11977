// The "interlace" post-process shader: weaves the rows of two field
// buffers into "Bo", even rows from one and odd rows from the other as the
// module's field order says; with "half resolution" each field holds half
// the frame's rows.
#include "lishader.h"
#include "pp_state.h"
#include "st_cnstr.h"

#include <new>
#include <vector>

namespace
{

constexpr LtStatus kRefused = 0x20000012;
// These are positions in the arguments array built by rls_interlace_postprocess, so reordering
// that array means changing these too.
constexpr LtNat32 kBuffer1 = 0, kBuffer2 = 1, kHalf = 2;
constexpr LtNat32 kFieldOrder = 0x440008;

LtData Item(void *data, LtNat32 index)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStArgument, index, &v);
    return v;
}

LtScreenBuffer BufferArg(void *data, LtNat32 index)
{
    return static_cast<LtScreenBuffer>(Item(data, index).value.ptr);
}

void Post(LtNat32 message)
{
    LiDiagnosticBegin(kRefused, message, kLiPostprocessModule);
    LiDiagnosticEnd();
}

// Returns the first failing read's status. A failed width read returns before height is written,
// so callers start both at zero.
LtStatus Size(LtScreenBuffer b, LtNat32 *width, LtNat32 *height)
{
    LtData v{};
    LtStatus status = LiScreenBufferGetControl(b, LI_CONTROL_SCREEN_BUFFER_WIDTH, &v);
    *width = status ? 0 : v.value.n32;
    if (status)
        return status;
    status = LiScreenBufferGetControl(b, LI_CONTROL_SCREEN_BUFFER_HEIGHT, &v);
    *height = status ? 0 : v.value.n32;
    return status;
}

// Mismatches are gathered in status rather than returned at once, so one call can post several
// messages; a missing buffer or an unreadable size ends the checks early, because later
// comparisons need those values.
LtStatus Checks(void *data)
{
    LtScreenBuffer first = BufferArg(data, kBuffer1), second = BufferArg(data, kBuffer2);
    if (!first) {
        Post(859);
        return kRefused;
    }
    LtStatus status = 0;
    LtNat32 a = 0, b = 0;
    const bool readA = LiScreenBufferCheckContents(first, &a) == 0;
    const bool readB = second && LiScreenBufferCheckContents(second, &b) == 0;
    // Both fields must hold colour. The test is skipped when either buffer's contents cannot be
    // read, leaving the size reads below to report a failure.
    if (readA && readB && !(a & b & LI_SCREEN_BUFFER_COLOUR)) {
        Post(861);
        status |= kRefused;
    }
    LtNat32 w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    if (LtStatus read = Size(first, &w1, &h1))
        return status | read;
    // A missing second buffer is refused here without a message of its own.
    if (LtStatus read = second ? Size(second, &w2, &h2) : kRefused)
        return status | read;
    if (w1 != w2 || h1 != h2) {
        Post(862);
        status |= kRefused;
    }
    RlShaderGlobals *g = LiShaderGetGlobals();
    LtScreenBuffer in = g ? RlPostprocessBuffer(g->Bi) : nullptr;
    LtNat32 w = 0, h = 0;
    if (LtStatus read = in ? Size(in, &w, &h) : kRefused)
        return status | read;
    const bool half = Item(data, kHalf).value.n32 != 0;
    // Widths must match the frame in either mode; only the row count is halved. For a frame of 480
    // rows, each field needs 240 with "half resolution" and 480 without.
    if (w1 != w || h1 != (half ? h / 2 : h)) {
        Post(863);
        status |= kRefused;
    }
    return status;
}

LtStatus Prepare(void *data)
{
    return RlPostprocessSetStatus(Checks(data));
}

LtStatus Weave(void *data)
{
    RlShaderGlobals *g = LiShaderGetGlobals();
    // Bi and Bo hold integer keys, not pointers; a key absent from the buffer table gives null.
    LtScreenBuffer in = g ? RlPostprocessBuffer(g->Bi) : nullptr;
    LtScreenBuffer out = g ? RlPostprocessBuffer(g->Bo) : nullptr;
    if (!in || !out)
        return kRefused;
    LtScreenBuffer first = BufferArg(data, kBuffer1), second = BufferArg(data, kBuffer2);
    const bool half = Item(data, kHalf).value.n32 != 0;
    LtData order{};
    LiControlGet(kFieldOrder, &order);
    // Which buffer gives the even rows and which the odd ones.
    LtScreenBuffer even = nullptr, odd = nullptr;
    if (order.value.n32 == 0x440002) {
        even = first;
        odd = second;
    } else if (order.value.n32 == 0x440001) {
        even = second;
        odd = first;
    }
    LtNat32 sub[4] = {};
    if (LtStatus status = LiScreenBufferGetSubImage(in, sub))
        return status;
    std::vector<double> line;
    try {
        // Sub-image bounds are inclusive, first and last column then first and last row, hence the
        // +1. Columns 0 to 639 need 640 * 3 = 1920 doubles.
        line.resize(static_cast<size_t>(sub[1] - sub[0] + 1) * 3);
    } catch (const std::bad_alloc &) {
        return 0;
    }
    // The fields' own sub-images are replaced during the weave and put back after it; a field
    // whose sub-image could not be read is left alone.
    LtNat32 saved1[4] = {}, saved2[4] = {};
    const bool have1 = first && LiScreenBufferGetSubImage(first, saved1) == 0;
    const bool have2 = second && LiScreenBufferGetSubImage(second, saved2) == 0;
    // Rows 100 to 199 of the frame become rows 50 to 99 of a half-height field.
    const LtNat32 fieldSub[4] = {sub[0], sub[1], half ? sub[2] / 2 : sub[2], half ? sub[3] / 2 : sub[3]};
    if (have1)
        LiScreenBufferSetSubImage(first, fieldSub);
    if (have2)
        LiScreenBufferSetSubImage(second, fieldSub);
    LtStatus status = 0;
    for (LtNat32 i = 0; i <= sub[3] - sub[2]; ++i) {
        LtScreenBuffer from = i % 2 == 0 ? even : odd;
        // Rows count from the top of the region. At half height, output rows 0 and 1 both read
        // field row 0, one from each buffer, and rows 2 and 3 read field row 1.
        status = from ? LiScreenBufferGetScanRGBFloat(from, half ? i / 2 : i, line.data()) : kRefused;
        if (status == 0)
            status = LiScreenBufferSetScanRGBFloat(out, i, line.data());
        // Leaves the loop instead of returning, so the sub-images are still restored.
        if (status)
            break;
    }
    if (have1)
        LiScreenBufferSetSubImage(first, saved1);
    if (have2)
        LiScreenBufferSetSubImage(second, saved2);
    return status;
}

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *, void *data)
{
    return RlPostprocessSetStatus(Weave(data));
}

} // namespace

LtStatus rls_interlace_postprocess(void)
{
    const RlStArgument arguments[] = {
        {.kind = RlStKind::Own,
         .id = 23,
         .name = "buffer1",
         .type = LtTypeGenericPtr,
         .version = kRlVersion56},
        {.kind = RlStKind::Own,
         .id = 24,
         .name = "buffer2",
         .type = LtTypeGenericPtr,
         .version = kRlVersion56},
        {.kind = RlStKind::Own,
         .id = 25,
         .name = "half resolution",
         .type = LtTypeBoolean,
         .version = kRlVersion56},
    };
    // Checks reads Bi for the frame size, and Weave needs both.
    static const char *const kGlobals[] = {"Bi", "Bo"};
    return RlStConstruct({
        .shaderClass = kLiPostprocessClass,
        .name = "interlace",
        .version = kRlVersion56,
        .arguments = arguments,
        .globals = kGlobals,
        .defaultFlags = {0, 0, 4, 0x440013, 0, 0, 0, 0},
        .evaluate = Evaluate,
        .prepare = Prepare,
    });
}
