// Random arguments of the depth-of-field blur and of the anti-aliasing
// seed and propagator: focal lengths, apertures, focus distances, blur
// factors and units that are NaN, infinite, tiny or huge, a view of random
// angle, clipping and pixel aspect, and a 24 x 24 buffer of random
// colours, depths and marks with a random sub-image. Every run ends with a
// status; nothing reads out of bounds, leaks or hangs.
#include "SetFuzzKit.h"
#include "liscrbuf.h"
#include "lishpost.h"
#include "liview.h"
#include "sb_vars.h"
#include "si_slist.h"
#include "ss_entry.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Runs one to three lens and anti-aliasing shaders over a buffer and a view that are made once and
// kept for all inputs. Each input therefore first overwrites what the last one left: view
// settings, sub-image, pixels and marks. It then builds a ring of shaders with random arguments,
// runs it if the list is accepted, and takes the ring and shaders apart again. The alpha layer,
// which an input may drop, is allocated again at the end so that the next one can fill it.
LI_EXPORT LtStatus LiEntryDriver(LtNat32 query, LtData *answer);

namespace
{

constexpr LtNat32 kSize = 24;
const LtNat32 kLayers =
    LI_SCREEN_BUFFER_COLOUR | LI_SCREEN_BUFFER_ALPHA | LI_SCREEN_BUFFER_DEPTH | LI_SCREEN_BUFFER_MASK;

LtStatus Constructors()
{
    LtStatus status = rls_shader_arguments_dictionary();
    status |= LiShaderClassCreate(kLiPostprocessClass, "postprocess");
    for (auto c : {rls_none_postprocess, rls_depth_of_field_postprocess, rls_ffaa_seed_postprocess,
                   rls_ffaa_propagator_postprocess})
        status |= c();
    return status;
}

LtStatus ConstructorsEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, 241},
        .initialise = Constructors,
        .name = "fuzz constructors",
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

// Made by Start and never destroyed here; the state left in them is seen by the next input.
LtScreenBuffer g_buffer = nullptr;
LtView g_view = nullptr;

bool Start()
{
    if (!SetFuzzKitStart({LiEntryDriver, LiEntryScreenBuffer, LiEntryPostprocess, ConstructorsEntry}))
        return false;
    LtData on = RlDataNat32(1, LtTypeBoolean);
    LiControlSet(LI_CONTROL_SCREEN_BUFFER_CAPTURE_ONLY, &on);
    g_view = LiViewCreate();
    // The view is made current once. Later inputs change its settings in place and do not set it
    // again.
    if (!g_view || LiViewSet(g_view) != 0)
        return false;
    g_buffer = LiScreenBufferCreate();
    LtNat32 size[2] = {kSize, kSize};
    LtData pair{};
    pair.type = kRlSbNat32Ptr;
    pair.value.ptr = size;
    LiScreenBufferSetControl(g_buffer, LI_CONTROL_SCREEN_BUFFER_RESOLUTION, &pair);
    return LiScreenBufferAllocateData(g_buffer, kLayers) == 0;
}

void Real(LtShader s, const char *name, ShadingFuzzReader &in)
{
    LtData v = RlDataReal(SetFuzzAnyReal(in), LtTypeFloat);
    LiShaderSetArg(s, name, &v);
}

void Whole(LtShader s, const char *name, ShadingFuzzReader &in)
{
    // Ten values, matching the % 10 below: zero, small counts, a negative one, a million and the
    // largest signed word.
    const LtInt32 values[] = {0, 1, 2, 3, 4, 7, 32, -2, 1000000, 0x7FFFFFFF};
    // The cast keeps the bits, so -2 travels as 0xFFFFFFFE and is marked as a signed integer by
    // its type.
    LtData v = RlDataNat32(LtNat32(values[in.Byte() % 10]), LtTypeInt32);
    LiShaderSetArg(s, name, &v);
}

void Flag(LtShader s, const char *name, ShadingFuzzReader &in)
{
    LtData v = RlDataNat32(in.Byte() % 2, LtTypeBoolean);
    LiShaderSetArg(s, name, &v);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = Start();
    if (!started)
        return 0;
    ShadingFuzzReader in{data, size};
    // The view: resolution and pixel aspect, angle and clipping.
    const double eye[3] = {0, 0, 5}, at[3] = {0, 0, 0}, up[3] = {0, 1, 0};
    // Three byte values in four keep the aspect at 1, and the angle below at 45, so many inputs
    // still get a usable view while other arguments vary.
    LiViewSetResolution(g_view, kSize, kSize, in.Byte() % 4 ? 1.0 : SetFuzzAnyReal(in));
    LiViewSetPinhole(g_view, eye, at, up, 2, in.Byte() % 4 ? 45.0 : SetFuzzAnyReal(in));
    LiViewSetClipping(g_view, in.Byte() % 2 ? 0.1 : SetFuzzAnyReal(in),
                      in.Byte() % 2 ? 1000 : SetFuzzAnyReal(in));
    // The pixels (colour, alpha, depth) and marks, then the sub-image.
    const LtNat32 whole[4] = {0, kSize - 1, 0, kSize - 1};
    // The buffer still has the previous input's sub-image, so it is widened to the whole 24 x 24
    // before the pixels are written.
    LiScreenBufferSetSubImage(g_buffer, whole);
    std::vector<double> line(5 * kSize);
    for (LtNat32 y = 0; y < kSize; ++y) {
        for (LtNat32 x = 0; x < kSize; ++x) {
            // About two values in three are plain eighths from 0 to 7.875 (a byte of 20 gives
            // 2.5), the others any real. A plain value takes two bytes, so a plain pixel with its
            // mark takes 11 and the image 576 x 11 = 6336. When the input runs out, the rest is
            // 0.5 with mark 0.
            for (int k = 0; k < 5; ++k)
                line[5 * x + k] =
                    in.size ? (in.Byte() % 3 ? (in.Byte() % 64) / 8.0 : SetFuzzAnyReal(in)) : 0.5;
            const LtData mark = RlDataNat32(in.size ? in.Byte() : 0);
            LiScreenBufferSetPixel(g_buffer, LI_SCREEN_BUFFER_MASK, x, y, &mark);
        }
        LiScreenBufferSetScanRGBAZFloat(g_buffer, y, line.data());
    }
    if (in.Byte() % 4 == 0)
        LiScreenBufferDeallocateData(g_buffer, LI_SCREEN_BUFFER_ALPHA);
    // The four numbers are drawn independently, each from 0 to 23, so a pair may come out
    // reversed, such as 20 and 3.
    const LtNat32 sub[4] = {in.Byte() % kSize, in.Byte() % kSize, in.Byte() % kSize, in.Byte() % kSize};
    LiScreenBufferSetSubImage(g_buffer, sub);

    // Holds the shaders for the cleanup, which destroys them separately from the ring.
    std::vector<LtShader> made;
    LtShaderReference *ring = nullptr;
    const int count = 1 + in.Byte() % 3;
    for (int i = 0; i < count; ++i) {
        const int kind = in.Byte() % 3;
        LtShader s = LiShaderCreate(kLiPostprocessClass, kind == 0   ? "depth of field"
                                                         : kind == 1 ? "ffaa seed"
                                                                     : "ffaa propagator");
        // A shader that could not be made gets no node. If this happens to all of them the ring
        // stays null, hence the tests on ring below.
        if (!s)
            continue;
        made.push_back(s);
        if (kind == 0) {
            // Each argument is set on an odd byte only, so the others stay as they were when the
            // shader was created.
            for (const char *name : {"focal length", "aperture", "focus plane", "near focus", "far focus",
                                     "near blur", "far blur", "units"})
                if (in.Byte() % 2)
                    Real(s, name, in);
            Flag(s, "ignore background", in);
        } else if (kind == 1) {
            Real(s, "threshold", in);
            Flag(s, "update rgb", in);
            Flag(s, "update stencil", in);
        } else {
            for (const char *name : {"halton samples", "early out", "y radix", "x radix", "feedback rate"})
                Whole(s, name, in);
            Real(s, "relative sensitivity", in);
            Flag(s, "keep seed", in);
            Flag(s, "dump each stage", in);
        }
        LtShaderReference *node = LiShaderReferenceCreate(s);
        ring = ring ? LiShaderReferenceAppend(ring, node) : node;
    }
    LiScreenBufferSet(g_buffer);
    if (ring && LiPostprocessListSet(ring) == 0)
        LiExecute(in.Byte() % 2 ? 0x440001 : 0x440002);
    // Both are taken out of use before the ring and shaders go, since the module keeps the list as
    // given.
    LiPostprocessListSet(nullptr);
    LiScreenBufferSet(nullptr);
    if (ring)
        LiShaderReferenceDestroy(ring, 0);
    for (LtShader s : made)
        LiShaderDestroy(s);
    // Brings back the alpha layer that may have been dropped above; the next input writes rows
    // with alpha into this same buffer.
    LiScreenBufferAllocateData(g_buffer, LI_SCREEN_BUFFER_ALPHA);
    return 0;
}
