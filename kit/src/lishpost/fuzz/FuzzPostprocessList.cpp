// Random post-process lists as documents may hold them: the module's
// shaders, unknown names and empty nodes, nested "execute" shaders running
// the list again, matrices of up to a million rows with too few elements,
// NaN and infinite bounds and display luminances, over a 32 x 32 buffer
// with a random sub-image. Every run ends with a status; nothing reads out
// of bounds, leaks or hangs.
#include "SetFuzzKit.h"
#include "liscrbuf.h"
#include "lishpost.h"
#include "sb_vars.h"
#include "si_slist.h"
#include "ss_entry.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Builds a random ring of one to six shader nodes and runs it over one colour buffer that is made
// at the start and kept for all inputs. An input rewrites every pixel and the sub-image first,
// then picks each shader by its place in a name table and gives it arguments suited to that place.
// Matrix elements stay in vectors owned by the function, because the shaders receive only pointers
// to them. A refused list skips the run but goes through the same cleanup.
LI_EXPORT LtStatus LiEntryDriver(LtNat32 query, LtData *answer);

namespace
{

constexpr LtNat32 kSize = 32;
constexpr int kMaxShaders = 6;
// The order matters: the entry point compares the drawn index with literal places, 1 for "matrix",
// 2 for "linear scale", 4, 5 and 7 for the others that take arguments. A name inserted in the
// middle would give arguments to the wrong shader.
const char *const kNames[] = {
    "none", "matrix",  "linear scale",  "tone diagnostic", "tone contrast scale", "tone linear ceiling",
    "tone", "execute", "no such shader"};
constexpr int kNameCount = sizeof kNames / sizeof kNames[0];

LtStatus Constructors()
{
    LtStatus status = rls_shader_arguments_dictionary();
    status |= LiShaderClassCreate(kLiPostprocessClass, "postprocess");
    // The loop goes on after a failed constructor, and the ORed status still reports the failure.
    for (auto c : {rls_none_postprocess, rls_matrix_postprocess, rls_linear_scale_postprocess,
                   rls_tone_diagnostic_postprocess, rls_tone_contrast_scale_postpro,
                   rls_tone_linear_ceiling_postpro, rls_tone_postprocess, rls_execute_postprocess})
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

// Made once by Start and shared by all inputs, so its contents and sub-image last until they are
// overwritten.
LtScreenBuffer g_buffer = nullptr;

bool Start()
{
    if (!SetFuzzKitStart({LiEntryDriver, LiEntryScreenBuffer, LiEntryPostprocess, ConstructorsEntry}))
        return false;
    LtData on = RlDataNat32(1, LtTypeBoolean);
    LiControlSet(LI_CONTROL_SCREEN_BUFFER_CAPTURE_ONLY, &on);
    g_buffer = LiScreenBufferCreate();
    LtNat32 size[2] = {kSize, kSize};
    LtData pair{};
    pair.type = kRlSbNat32Ptr;
    pair.value.ptr = size;
    LiScreenBufferSetControl(g_buffer, LI_CONTROL_SCREEN_BUFFER_RESOLUTION, &pair);
    return LiScreenBufferAllocateData(g_buffer, LI_SCREEN_BUFFER_COLOUR) == 0;
}

void Real(LtShader s, const char *name, ShadingFuzzReader &in)
{
    LtData v = RlDataReal(SetFuzzAnyReal(in), LtTypeFloat);
    LiShaderSetArg(s, name, &v);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = Start();
    if (!started)
        return 0;
    ShadingFuzzReader in{data, size};
    // The pixels, then the sub-image.
    std::vector<double> line(3 * kSize);
    // A full image takes 32 x 32 x 3 = 3072 values. When the input ends early, the remaining ones
    // are 0.5 and not left from the previous input.
    for (LtNat32 y = 0; y < kSize; ++y) {
        for (double &v : line)
            v = in.size ? SetFuzzAnyReal(in) : 0.5;
        LiScreenBufferSetScanRGBFloat(g_buffer, y, line.data());
    }
    // Each bound is drawn on its own from 0 to 31, so the first of a pair may be greater than the
    // second.
    const LtNat32 sub[4] = {in.Byte() % kSize, in.Byte() % kSize, in.Byte() % kSize, in.Byte() % kSize};
    LiScreenBufferSetSubImage(g_buffer, sub);

    std::vector<LtShader> made;
    // One vector for each matrix shader. Growing the outer vector moves the inner ones without
    // moving their elements, so pointers already given to earlier shaders stay valid.
    std::vector<std::vector<double>> matrices;
    std::vector<double> table;
    LtShaderReference *ring = nullptr;
    const int count = 1 + in.Byte() % kMaxShaders;
    for (int i = 0; i < count; ++i) {
        // Ten outcomes for nine names: 0 to 8 pick a name, and 9 gives an empty node without
        // trying to create a shader.
        const int kind = in.Byte() % (kNameCount + 1);
        LtShader s = kind < kNameCount ? LiShaderCreate(kLiPostprocessClass, kNames[kind]) : nullptr;
        if (s)
            made.push_back(s);
        if (s && kind == 1) {
            // Three byte values in four give 0 to 8 rows, the fourth a million; columns are 0 to
            // 8. Zero rows or columns are thus passed on as well.
            const LtNat32 rows = in.Byte() % 4 ? in.Byte() % 9 : 1000000, columns = in.Byte() % 9;
            LtData r = RlDataNat32(rows, LtTypeInt32), c = RlDataNat32(columns, LtTypeInt32);
            LiShaderSetArg(s, "rows", &r);
            LiShaderSetArg(s, "columns", &c);
            // Fewer elements than rows x columns: the cells past them weigh
            // nothing.
            matrices.emplace_back(1 + in.Byte() % 40);
            for (double &v : matrices.back())
                v = SetFuzzAnyReal(in);
            // One byte value in four passes a null matrix while the rows and columns stay set.
            LtData m = RlDataPointer(in.Byte() % 4 ? matrices.back().data() : nullptr);
            LiShaderSetArg(s, "matrix", &m);
        } else if (s && kind == 2) {
            Real(s, "min intensity", in);
            Real(s, "max intensity", in);
        } else if (s && kind == 4) {
            Real(s, "max display luminance", in);
        } else if (s && kind == 5) {
            const LtNat32 n = in.Byte() % 64;
            table.assign(3 * size_t{n} + 3, 0.0);
            LtData t = RlDataPointer(table.data()), c = RlDataNat32(n, LtTypeNat32),
                   m = RlDataNat32(in.Byte() % 3, LtTypeEnum);
            LiShaderSetArg(s, "linear approximation", &t);
            LiShaderSetArg(s, "interval count", &c);
            LiShaderSetArg(s, "method", &m);
            Real(s, "bias", in);
            Real(s, "max world luminance", in);
            Real(s, "min display luminance", in);
        } else if (s && kind == 7) {
            // Runs the list again, or an unknown code.
            LtData m = RlDataNat32(in.Byte() % 2 ? 0x440001 : 0x440007, LtTypeEnum);
            // With the first code the shader reruns the list it is itself part of, so runs can
            // nest.
            LiShaderSetArg(s, "method", &m);
        }
        // A null shader gets a node too, unlike a skipped one, so that lists with empty nodes
        // reach the list check.
        LtShaderReference *node = LiShaderReferenceCreate(s);
        ring = ring ? LiShaderReferenceAppend(ring, node) : node;
    }
    LiScreenBufferSet(g_buffer);
    // One node without a shader is enough to have the whole list refused, and then nothing is run.
    if (LiPostprocessListSet(ring) == 0)
        LiExecute(in.Byte() % 2 ? 0x440001 : 0x440002);
    LiPostprocessListSet(nullptr);
    LiScreenBufferSet(nullptr);
    // The ring goes first and the shaders after it, one by one from the list of those made; empty
    // nodes have no entry there.
    LiShaderReferenceDestroy(ring, 0);
    for (LtShader s : made)
        LiShaderDestroy(s);
    return 0;
}
