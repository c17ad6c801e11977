// Random "lens flares" arguments as documents may hold them: lens and shape
// names known, unknown and long, NaN, infinite and huge numbers, counts up
// to the largest word, over a small image with a few bright pixels and
// maybe a depth layer, drawn in preview and full quality. Every run ends
// with a status; nothing reads out of bounds, leaks or hangs.
#include "SetFuzzKit.h"
#include "liscrbuf.h"
#include "lishpost.h"
#include "sb_vars.h"
#include "si_slist.h"
#include "ss_entry.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Turns one fuzzer input into one small image with a single shader run over it. The first input
// starts the kit with the driver, screen buffer and post-process entries and a local entry whose
// initialiser registers the shaders; later inputs reuse that kit. Each input makes its own buffer
// and shader, and the reader hands out the bytes that choose first the pixels, then the arguments,
// then the run code. The list is cleared and its parts are destroyed before the function returns,
// because the started kit carries over to the next input.
LI_EXPORT LtStatus LiEntryDriver(LtNat32 query, LtData *answer);

namespace
{

constexpr LtNat32 kW = 16, kH = 12;

// One table serves all six text arguments, so a shape name can land on "lens" and a lens name on a
// shape.
const char *const kTexts[] = {"standard", "custom",  "lens105",     "spark",  "star4", "none",
                              "circle",   "polygon", "arc polygon", "random", "mixed", "semi-regular",
                              "regular",  "",        "new"};
constexpr int kTextCount = sizeof kTexts / sizeof kTexts[0];
// The entry point draws from this and the next three tables with the literal lengths 6, 20, 3 and
// 3. A name added without raising its number is never drawn, and one removed lets the index run
// past the end.
const char *const kTextArgs[] = {"lens",      "glow shape", "halo shape",
                                 "rays type", "rays shape", "ghosts shape"};
const char *const kRealArgs[] = {
    "fov",           "size range",        "intensity",         "rotation",      "glow radius",
    "glow focus",    "glow factor",       "iris blade shape",  "halo radius",   "halo width",
    "halo factor",   "rays factor",       "rays contrast",     "rays range",    "rays rotation",
    "ghosts factor", "ghosts min radius", "ghosts max radius", "min intensity", "max intensity"};
const char *const kCountArgs[] = {"iris blades", "rays count", "ghosts"};
const char *const kColourArgs[] = {"glow colour", "halo colour", "rays colour"};

LtStatus Constructors()
{
    // The statuses are ORed, so the later constructors still run after one fails, and a single
    // nonzero status makes the answer nonzero.
    LtStatus status = rls_shader_arguments_dictionary();
    status |= LiShaderClassCreate(kLiPostprocessClass, "postprocess");
    status |= rls_none_postprocess();
    status |= rls_matrix_postprocess();
    status |= rls_interlace_postprocess();
    return status | rls_lens_flares_postprocess();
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

bool Start()
{
    if (!SetFuzzKitStart({LiEntryDriver, LiEntryScreenBuffer, LiEntryPostprocess, ConstructorsEntry}))
        return false;
    LtData on = RlDataNat32(1, LtTypeBoolean);
    return LiControlSet(LI_CONTROL_SCREEN_BUFFER_CAPTURE_ONLY, &on) == 0;
}

// Picks a count from four ranges: 0 to 7, 0 to 255, the top 256 words (a byte of 1 gives
// 0xFFFFFFFE), or three bytes spread over the word with bits 16 to 23 left clear, at most
// 0xFF00FFFF.
LtNat32 Word(ShadingFuzzReader &in)
{
    switch (in.Byte() % 4) {
    case 0:
        return in.Byte() % 8;
    case 1:
        return in.Byte();
    case 2:
        return 0xFFFFFFFFu - in.Byte();
    default:
        return LtNat32(in.Byte()) << 24 | LtNat32(in.Byte()) << 8 | in.Byte();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Start runs on the first input only. Its answer is kept, so after a failed start every later
    // input returns at once.
    static const bool started = Start();
    if (!started)
        return 0;
    ShadingFuzzReader in{data, size};
    const bool depth = in.Byte() % 2;
    LtScreenBuffer b = LiScreenBufferCreate();
    LtNat32 dims[2] = {kW, kH};
    LtData pair{};
    pair.type = kRlSbNat32Ptr;
    pair.value.ptr = dims;
    LiScreenBufferSetControl(b, LI_CONTROL_SCREEN_BUFFER_RESOLUTION, &pair);
    LiScreenBufferAllocateData(b, LI_SCREEN_BUFFER_COLOUR | (depth ? LI_SCREEN_BUFFER_DEPTH : 0));
    // A dark image with up to four bright pixels of any value.
    std::vector<double> line(4 * kW, 0.01);
    // The line has room for 4 x 16 = 64 values. Without depth a row uses the first 48; with depth
    // it uses all of them, and the depths start at 0.01 too.
    for (LtNat32 y = 0; y < kH; ++y)
        depth ? LiScreenBufferSetScanRGBZFloat(b, y, line.data())
              : LiScreenBufferSetScanRGBFloat(b, y, line.data());
    for (int i = in.Byte() % 5; i > 0; --i) {
        const LtNat32 x = in.Byte() % kW, y = in.Byte() % kH;
        // The row is read back before it is changed, so a bright pixel placed earlier on the same
        // row survives the write below.
        depth ? LiScreenBufferGetScanRGBZFloat(b, y, line.data())
              : LiScreenBufferGetScanRGBFloat(b, y, line.data());
        const int channels = depth ? 4 : 3;
        // With depth, the last pixel ends at 15 x 4 + 3 = 63, the last value of the line. The
        // depth itself can be replaced as well.
        for (int c = 0; c < channels; ++c)
            line[x * channels + c] = in.Byte() % 2 ? SetFuzzAnyReal(in) : 500.0;
        depth ? LiScreenBufferSetScanRGBZFloat(b, y, line.data())
              : LiScreenBufferSetScanRGBFloat(b, y, line.data());
    }

    LtShader f = LiShaderCreate(kLiPostprocessClass, "lens flares");
    // Lives outside the loop, so the characters are still there after the case that hands them
    // over has ended.
    std::string longName;
    // At most eleven settings, fewer once the input is used up. The same argument may be set more
    // than once.
    for (int i = in.Byte() % 12; i > 0 && in.size; --i) {
        switch (in.Byte() % 5) {
        case 0: {
            LtData v{};
            if (in.Byte() % 8 == 0) {
                // The length runs from 1 to 1 + 255 x 16 = 4081 characters.
                longName.assign(1 + in.Byte() * 16, char('a' + in.Byte() % 26));
                v = RlDataText(longName.c_str());
            } else {
                v = RlDataText(kTexts[in.Byte() % kTextCount]);
            }
            LiShaderSetArg(f, kTextArgs[in.Byte() % 6], &v);
            break;
        }
        case 1: {
            LtData v = RlDataReal(SetFuzzAnyReal(in), LtTypeFloat);
            LiShaderSetArg(f, kRealArgs[in.Byte() % 20], &v);
            break;
        }
        case 2: {
            LtData v = RlDataNat32(Word(in), LtTypeNat32);
            LiShaderSetArg(f, kCountArgs[in.Byte() % 3], &v);
            break;
        }
        case 3: {
            LtData v{};
            v.type = LtTypeColour;
            for (int c = 0; c < 3; ++c)
                v.value.v[c] = SetFuzzAnyReal(in);
            LiShaderSetArg(f, kColourArgs[in.Byte() % 3], &v);
            break;
        }
        default: {
            LtData v = RlDataNat32(in.Byte() % 2, LtTypeBoolean);
            LiShaderSetArg(f, in.Byte() % 2 ? "check depth" : "clamp colour", &v);
            break;
        }
        }
    }
    LtShaderReference *ring = LiShaderReferenceCreate(f);
    LiScreenBufferSet(b);
    // A node without a shader is refused by the list, so a shader that could not be made skips
    // both runs and still reaches the cleanup.
    if (LiPostprocessListSet(ring) == 0) {
        LiExecute(in.Byte() % 2 ? 0x440001 : 0x440002);
        // A second run prepares the arguments the first wrote back.
        LiExecute(0x440002);
    }
    // The module keeps the list as given, so it has to be cleared before the ring is destroyed.
    LiPostprocessListSet(nullptr);
    LiScreenBufferSet(nullptr);
    LiShaderReferenceDestroy(ring, 0);
    LiShaderDestroy(f);
    LiScreenBufferDestroy(b);
    return 0;
}
