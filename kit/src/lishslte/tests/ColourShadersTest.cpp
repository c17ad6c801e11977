// The colour shaders ("plain", "wrapped image", "wrapped filtered image")
// and the transparency and displacement shaders ("plain coverage",
// "plain", "none"): their declarations as the shader database holds them,
// the transmitted colour of "plain", and the image lookup through the real
// texture services and 2D texture spaces: the repeat that scale and aspect
// ratio give against the image's own pixels, the softness factor against
// the samplers called directly, the image source chosen and released, the
// files read (regular files only, on the image search path), the GPU
// values, and a placement that cannot be made.
#include "ImagePng.h"
#include "SuperLiteFixture.h"
#include "dr_drivr.h"
#include "sh_pipe.h"
#include "si_aautl.h"
#include "si_filtr.h"
#include "si_tex.h"
#include "si_txs2d.h"
#include "liview.h"
#include "lixform.h"
#include "st_cnstr.h"
#include "xf_vars.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{

// Version words the declarations are checked against. k56 is also the version expected in every
// shader's name record. In the two image shaders the arguments marked k71 include the latest
// definitions of "file name" and "image", and both histories end in an earlier definition marked
// k56.
constexpr LtNat32 k56 = 0x05060300, k71 = 0x07010300;
// The image module's read callback.
constexpr LtNat32 kImageReadCallBack = 0x1A0035;
// Shader classes, needed beside the name in each lookup because names repeat: "plain" exists as a
// colour and as a transparency, "none" as a transparency and as a displacement.
constexpr LtNat32 kColour = 0x50001, kTransparency = 0x50003, kDisplacement = 0x50004;

// One expected argument definition. The declarations test compares it field by field with the
// definition at the same position in the prototype, so the order of rows matters as much as their
// contents.
struct ArgumentRow
{
    const char *name;
    LtNat32 id, type, flags, version;
};

// One expected uniform. It has no id or version field because the test derives them: the id must
// equal the position in the list and the version must be 0.
struct UniformRow
{
    const char *name;
    LtNat32 type, flags;
};

// Everything expected of one shader prototype and of a fresh instance of it. The rows are filled
// by position in Shaders(), so a field added or moved here has to be added or moved in every row
// there.
struct ShaderRow
{
    LtNat32 shaderClass;
    const char *name;
    std::vector<ArgumentRow> arguments;
    // Pairs of indexes into arguments, latest definition first and earliest second. For "wrapped
    // image" {0, 10} says that "file name" with id 23 is the current definition and the one with
    // id 25 the oldest.
    std::vector<std::pair<size_t, size_t>> histories;
    std::vector<UniformRow> uniforms;
    std::vector<std::string> globals;
    // Default words of flag sets 0 to 7 on the prototype. Set 1 is compared a second time on a new
    // instance.
    LtNat32 flags[8];
    // Entries 4, 5 and 6 present; entry 3 another routine than entry 2.
    bool prepare, setFlags, release, areaEntry;
    // Flag set 7 of a new instance, and after its first reset.
    LtNat32 createdMask, preparedMask;
    // The exact GPU text, or null for a shader that must offer none. It is compared as a whole
    // string, leading and doubled spaces included.
    const char *gpu;
};

// Short names that keep the table rows readable. They add nothing to the types they stand for.
constexpr LtNat32 kPtr = LtTypeGenericPtr, kStr = LtTypeString, kReal = LtTypeFloat, kInt = LtTypeInt32,
                  kRgb = LtTypeColour, kHPoint = kRlStTypeHPoint;

// Params.y multiplies the s coordinate and Params.x the t coordinate. With scale 4 and aspect
// ratio 2 the GPU test expects Params.x = 1/4 and Params.y = 1/(4 × 2) = 0.125, which is the
// repeat the CPU lookup is tested for.
const char kImageText[] = "   float2 st_Coords;  st_Coords.x = Params.y*TexCoords.x;  st_Coords.y = "
                          "Params.x*TexCoords.y;  Co = tex2D(TextureMap, st_Coords).rgb;";

// The expected declarations, one row for each shader. Argument positions in these rows are the
// indexes the other tests pass to Argument(): "texture map ptr" is 5 in "wrapped image" and 8 in
// "wrapped filtered image". Moving a row here therefore means correcting those indexes as well.
std::vector<ShaderRow> Shaders()
{
    // Both image shaders must declare the derivatives beside s and t, because their area lookup
    // needs the footprint and not only the place.
    const std::vector<std::string> imageGlobals = {"Co", "s", "t", "dPds", "dPdt", "ds", "dt"};
    return {
        {kColour,
         "plain",
         {{"colour", 23, kRgb, 0x1, k56}},
         {},
         {{"Colour", kRgb, 0x700}},
         {"Co"},
         {0, 0, 4, 0x440023, 0, 0, 0, 0},
         true,
         false,
         false,
         false,
         0,
         0x20,
         "    Co = Colour;"},
        {kColour,
         "wrapped image",
         {{"file name", 23, kStr, 0x1, k71},
          {"image", 10062, kPtr, 0x1, k71},
          {"scale", 10001, kReal, 0x11, k71},
          {"aspect ratio", 10071, kReal, 0x1, k71},
          {"softness", 29, kReal, 0x1, k56},
          {"texture map ptr", 7, kPtr, 0x5, k56},
          {"wrapped x resolution", 8, kInt, 0x5, k56},
          {"wrapped y resolution", 9, kInt, 0x5, k56},
          {"shader image ptr", 10, kPtr, 0x5, k56},
          {"shader image file", 11, kStr, 0x5, k56},
          {"file name", 25, kStr, 0x1, k56},
          {"image", 26, kPtr, 0x1, k56}},
         {{0, 10}, {1, 11}},
         {{"Unnamed", kPtr, 0x100},
          {"Unnamed", kReal, 0x100},
          {"Unnamed", kPtr, 0x100},
          {"Params", kHPoint, 0x700},
          {"TextureMap", kPtr, 0xF00}},
         imageGlobals,
         {1, 0, 3, 0x440023, 0, 0, 0, 0},
         true,
         true,
         true,
         true,
         0x620,
         0x620,
         kImageText},
        {kColour,
         "wrapped filtered image",
         {{"file name", 23, kStr, 0x1, k71},
          {"filter colour", 25, kRgb, 0x1, k56},
          {"scale", 10001, kReal, 0x11, k71},
          {"aspect ratio", 10071, kReal, 0x1, k71},
          {"image", 10062, kPtr, 0x1, k71},
          {"softness", 30, kReal, 0x1, k56},
          {"texture map max s", 3, kReal, 0x5, k56},
          {"texture map max t", 4, kReal, 0x5, k56},
          {"texture map ptr", 7, kPtr, 0x5, k56},
          {"wrapped x resolution", 8, kInt, 0x5, k56},
          {"wrapped y resolution", 9, kInt, 0x5, k56},
          {"shader image ptr", 10, kPtr, 0x5, k56},
          {"shader image file", 11, kStr, 0x5, k56},
          {"file name", 24, kStr, 0x1, k56},
          {"image", 29, kPtr, 0x1, k56}},
         {{0, 13}, {4, 14}},
         {{"Unnamed", kPtr, 0x100}, {"Unnamed", kReal, 0x100}, {"Unnamed", kPtr, 0x100}},
         imageGlobals,
         {1, 0, 3, 0x440023, 0, 0, 0, 0},
         true,
         true,
         true,
         true,
         0,
         0,
         nullptr},
        {kTransparency,
         "plain coverage",
         {{"coverage", 23, kReal, 0x1, k56}},
         {},
         {{"Coverage", kReal, 0x700}},
         {"alpha"},
         {0, 1, 4, 0x440023, 0, 0, 0, 0},
         true,
         true,
         true,
         false,
         0x40,
         0x40,
         "   Alpha = Coverage;"},
        {kTransparency,
         "plain",
         {{"colour", 23, kRgb, 0x1, k56}},
         {},
         {{"Unnamed", kRgb, 0x100}, {"Colour", kRgb, 0x700}},
         {"To"},
         {0, 2, 4, 0x440023, 0, 0, 0, 0},
         true,
         false,
         false,
         false,
         0,
         0x40,
         "   Alpha = (Colour.r + Colour.g + Colour.b)*0.3333;"},
        {kTransparency,
         "none",
         {},
         {},
         {},
         {},
         {0, 0, 4, 0x440023, 0, 0, 0, 0},
         true,
         false,
         false,
         false,
         0,
         0,
         nullptr},
        {kDisplacement,
         "none",
         {},
         {},
         {},
         {},
         {0, 0, 4, 0x440023, 0, 0, 0, 0},
         true,
         false,
         false,
         false,
         0,
         0,
         nullptr},
    };
}

// Fetches one routine of a prototype through selector 0. The output starts zeroed, so an entry
// that is never written reads as null, and the caller decides whether null is right for that code.
LtFunc Entry(LtShaderPrototype p, LtNat32 code)
{
    LtData out{};
    EXPECT_EQ(LiShaderPrototypeGetEntryCode(p, code, 0, &out), 0u) << code;
    return out.value.func;
}

// Builds a colour value without checking its range, so that the limit tests can hand over
// components below 0 or above 1.
LtData Colour(double r, double g, double b)
{
    LtData v{};
    v.type = LtTypeColour;
    v.value.v[0] = r, v.value.v[1] = g, v.value.v[2] = b;
    return v;
}

// Every constructor of the set, the image colours and "plain"
// transparency among them.
std::vector<ConstructorRun> ColourRuns()
{
    // The fixture's standard constructors come first and the three this file needs are appended.
    // The declarations test walks the resulting runs and expects status 0 from each.
    std::vector<ConstructorRun> runs = StandardRuns();
    runs.push_back({"plain", rls_plain_transparency});
    runs.push_back({"wrapped image", rls_wrapped_image_colour});
    runs.push_back({"wrapped filtered image", rls_wrapped_filtered_image_colo});
    return runs;
}

// Fixture for the whole file. It adds to the base fixture the driver and transform modules, a
// temporary folder and PNG reading, and it owns the images and files the tests make. Helpers that
// use ASSERT return void, since a failed ASSERT leaves its function without a value; helpers that
// return something use EXPECT instead.
class ColourShadersTest : public SuperLiteTest
{
protected:
    std::vector<ConstructorRun> Runs() override { return ColourRuns(); }
    void InstallMore() override
    {
        // The base class installs its modules first and the driver module is added on top of them.
        SuperLiteTest::InstallMore();
        ASSERT_EQ(LiInstallModule(LiEntryDriver), 0u);
    }
    void SetUp() override
    {
        // The flag is set only once the transform module has started, so TearDown never ends a
        // module that failed to start. mkdtemp then writes the real folder name over the pattern
        // held in the folder member.
        SuperLiteTest::SetUp();
        ASSERT_EQ(RlTransformModuleInitialise(), 0u);
        transforms = true;
        ASSERT_NE(mkdtemp(folder), nullptr);
        // Files are read as PNG through the image module's read callback.
        ASSERT_EQ(LiCallBackSet(kImageReadCallBack, reinterpret_cast<LtFunc>(ImagePngRead)), 0u);
    }
    void TearDown() override
    {
        // Shaders go before images because an image shader may still hold the pointer the test
        // gave it as its "image" argument. They also go before the transform module is ended, as
        // their placements are made with it.
        for (LtShader s : made)
            LiShaderDestroy(s);
        // Emptied so that the destroyed shaders are no longer listed when the base class's
        // TearDown runs.
        made.clear();
        for (LtImage image : images)
            LiImageDestroy(image);
        LiCallBackSet(kImageReadCallBack, nullptr);
        // Files are removed before folders because rmdir refuses a folder that is not empty. The
        // inner folders are then taken last made first, and the test's own folder comes after
        // them.
        for (const std::string &f : files)
            std::remove(f.c_str());
        for (auto it = folders.rbegin(); it != folders.rend(); ++it)
            rmdir(it->c_str());
        rmdir(folder);
        // Skipped when the test has already ended the module itself, as the placement test does.
        if (transforms)
            RlTransformModuleTerminate();
        SuperLiteTest::TearDown();
    }
    // Points the vector members at the storage inside the globals record, so tests can write P,
    // dPds and dPdt through them. Calling it again only resets the pointers: values stored earlier
    // stay, which lets a test set its inputs, call Evaluate and read Co afterwards.
    static RlShaderGlobals *Globals()
    {
        RlShaderGlobals *g = LiShaderGetGlobals();
        g->N = g->storageN;
        g->P = g->storageP;
        g->Pw = g->storagePw;
        g->dPds = g->storageDPds;
        g->dPdt = g->storageDPdt;
        return g;
    }
    // Entry 2 (point) or 3 (full ray tracer) on the current globals.
    static void Evaluate(LtShader s, int entry = 2)
    {
        // The pair starts at entry 2, so entry 2 is element 0 and entry 3 is element 1. No other
        // entry number may be passed, as the index would leave the pair.
        LtFunc *pair = RlShaderGetEvaluationPair(s);
        ASSERT_NE(pair, nullptr);
        auto evaluate = reinterpret_cast<RlStEvaluateFunc>(pair[entry - 2]);
        ASSERT_NE(evaluate, nullptr);
        ASSERT_EQ(evaluate(LiShaderGetShaderPrototype(s), Globals(), RlShaderGetDataFast(s)), 0u);
    }
    // Reads a held argument by its position in the prototype's list, not by its id. This also
    // reaches the values a reset works out, such as the texture pointer and the resolutions.
    static LtData Argument(LtShader s, LtNat32 index)
    {
        LtData out{};
        EXPECT_EQ(RlShaderDataGetItem(RlShaderGetDataFast(s), 1, index, &out), 0u) << index;
        return out;
    }
    // The same lookup in the shader's uniform list, chosen by selector 2 in place of 1. Positions
    // follow the uniforms of the row in Shaders().
    static LtData Uniform(LtShader s, LtNat32 index)
    {
        LtData out{};
        EXPECT_EQ(RlShaderDataGetItem(RlShaderGetDataFast(s), 2, index, &out), 0u) << index;
        return out;
    }
    static LtNat32 FlagSet(LtShader s, LtNat32 set)
    {
        LtNat32 word = 0;
        EXPECT_EQ(LiShaderGetFlags(s, set, &word), 0u);
        return word;
    }
    // Sets a real argument that must be within its limits. The tests call LiShaderReset before
    // evaluating, because the texture, the repeat and the uniforms are prepared there and not when
    // the argument is set.
    static void SetReal(LtShader s, const char *name, double value)
    {
        const LtData v = RlDataReal(value, LtTypeFloat);
        ASSERT_EQ(LiShaderSetArg(s, name, &v), 0u) << name << " " << value;
    }
    static void SetText(LtShader s, const char *name, const std::string &text)
    {
        const LtData v = RlDataText(text.c_str());
        ASSERT_EQ(LiShaderSetArg(s, name, &v), 0u) << name;
    }
    // A null pointer is a valid value here: it takes the caller's image away, so that the next
    // reset turns to the file name.
    static void SetPointer(LtShader s, const char *name, const void *pointer)
    {
        const LtData v = RlDataPointer(pointer);
        ASSERT_EQ(LiShaderSetArg(s, name, &v), 0u) << name;
    }
    // An RGB image of random bytes, which this test frees.
    LtImage RandomImage(LtNat32 width, LtNat32 height, unsigned seed)
    {
        LtImage image = LiImageCreate();
        EXPECT_NE(image, nullptr);
        // The size has to be in place before the allocation, which is given nothing but the image.
        // The stride is read only after it.
        image->width = width, image->height = height;
        EXPECT_EQ(LiImageAllocateData(image), 0u);
        // A fixed seed gives the same bytes in every run, so a failing pixel can be reproduced.
        // Different seeds keep the images of one test apart.
        std::mt19937 random(seed);
        // Fills three bytes for each pixel and steps from row to row by the stride, which may be
        // larger than 3 × width. Bytes beyond the pixels of a row are left alone.
        for (LtNat32 y = 0; y < height; ++y)
            for (LtNat32 x = 0; x < 3 * width; ++x)
                image->data[size_t(y) * image->stride + x] = static_cast<unsigned char>(random());
        images.push_back(image);
        return image;
    }
    // The image written as a PNG file in the test's folder.
    std::string WritePng(LtImage image, const std::string &name)
    {
        // Returns the full path and records it for removal in TearDown, so tests must not delete
        // the file themselves.
        const std::string path = std::string(folder) + "/" + name;
        EXPECT_EQ(ImagePngWrite(image, path.c_str()), 0u);
        files.push_back(path);
        return path;
    }
    // The colour of the image's pixel (x, y) as the texture holds it.
    static std::vector<double> Pixel(LtImage image, LtNat32 x, LtNat32 y)
    {
        // Bytes become values from 0 to 1, for example 51 becomes 51 / 255 = 0.2. Tests compare
        // the result with Co by exact equality, so this division has to round just as the texture
        // lookup does.
        const unsigned char *p = &image->data[size_t(y) * image->stride + size_t(x) * 3];
        return {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0};
    }
    // A copy of the current colour. Tests keep it before running a reference sampler, which writes
    // its own result into the same Co.
    static std::vector<double> Co() { return {Globals()->Co[0], Globals()->Co[1], Globals()->Co[2]}; }

    // mkdtemp needs a writable array ending in six X characters, and replaces them in place. From
    // then on this is the folder's real path.
    char folder[32] = "/tmp/colourshaderXXXXXX";
    std::vector<std::string> files, folders;
    std::vector<LtImage> images;
    // True while this fixture still has to end the transform module.
    bool transforms = false;
};

} // namespace

// Compares each prototype with its row in Shaders(), first the declarations, then the entry
// routines and GPU text, and last a live instance before and after its first reset.
TEST_F(ColourShadersTest, DeclarationsAsTheShaderDatabaseHoldsThem)
{
    for (const ConstructorRun &run : ConstructorRuns())
        EXPECT_EQ(run.status, 0u) << run.name;
    for (const ShaderRow &row : Shaders()) {
        SCOPED_TRACE(testing::Message() << std::hex << row.shaderClass << " " << row.name);
        LtShaderPrototype p = Prototype(row.name, row.shaderClass);
        ASSERT_NE(p, nullptr);
        const std::vector<RlParameter *> names = Definitions(PrototypeNames(p));
        ASSERT_EQ(names.size(), 1u);
        // The definition in the name list is read through the fixture's own record layout, which
        // gives access to the tag, class and version beside the name.
        const auto *record = reinterpret_cast<const InspectNameRecord *>(names[0]);
        EXPECT_EQ(record->tag, 0x1120u);
        EXPECT_EQ(record->shaderClass, row.shaderClass);
        EXPECT_STREQ(record->name, row.name);
        EXPECT_EQ(record->version, k56);
        const std::vector<RlParameter *> list = Definitions(PrototypeParameters(p));
        ASSERT_EQ(list.size(), row.arguments.size());
        for (size_t i = 0; i < list.size(); ++i) {
            const ArgumentRow &a = row.arguments[i];
            SCOPED_TRACE(i);
            // Enquiry codes used here and for the uniforms: 2 gives the name, 7 the id, 1 the
            // type, 0 the flags and 6 the version.
            EXPECT_STREQ(Enquire(list[i], 2).value.str, a.name);
            EXPECT_EQ(Enquire(list[i], 7).value.n32, a.id);
            EXPECT_EQ(Enquire(list[i], 1).value.n32, a.type);
            EXPECT_EQ(Enquire(list[i], 0).value.n32, a.flags);
            EXPECT_EQ(Enquire(list[i], 6).value.n32, a.version);
            // The dictionary's definitions are cloned, never shared.
            EXPECT_NE(list[i], Dictionary(a.id));
        }
        const std::vector<RlParameter *> histories = Definitions(PrototypeHistories(p));
        ASSERT_EQ(histories.size(), row.histories.size());
        for (size_t h = 0; h < histories.size(); ++h) {
            // A history must refer to the very definitions in the argument list, so pointers are
            // compared and not contents. For {4, 14} in "wrapped filtered image" the latest
            // "image" is list[4] and the earliest is list[14].
            auto *history = reinterpret_cast<RlCollection *>(histories[h]);
            RlParameter *earliest = nullptr, *latest = nullptr;
            ASSERT_EQ(LiParameterHistoryGetEarliestDef(history, &earliest), 0u);
            ASSERT_EQ(LiParameterHistoryGetLatestDef(history, &latest), 0u);
            EXPECT_EQ(latest, list[row.histories[h].first]) << h;
            EXPECT_EQ(earliest, list[row.histories[h].second]) << h;
        }
        const std::vector<RlParameter *> uniforms = Definitions(PrototypeUniforms(p));
        ASSERT_EQ(uniforms.size(), row.uniforms.size());
        for (size_t u = 0; u < uniforms.size(); ++u) {
            SCOPED_TRACE(u);
            EXPECT_STREQ(Enquire(uniforms[u], 2).value.str, row.uniforms[u].name);
            EXPECT_EQ(Enquire(uniforms[u], 1).value.n32, row.uniforms[u].type);
            EXPECT_EQ(Enquire(uniforms[u], 0).value.n32, row.uniforms[u].flags);
            EXPECT_EQ(Enquire(uniforms[u], 7).value.n32, u);
            EXPECT_EQ(Enquire(uniforms[u], 6).value.n32, 0u);
        }
        for (int f = 0; f < 8; ++f)
            EXPECT_EQ(PrototypeDefaultFlag(p, f), row.flags[f]) << f;
        // Entries 2 and 3 must both exist for every shader. Where areaEntry is false they are the
        // same routine, so point and area evaluation cannot differ. Only the two image shaders
        // have a separate routine for the area.
        ASSERT_NE(Entry(p, 2), nullptr);
        EXPECT_EQ(Entry(p, 2) != Entry(p, 3), row.areaEntry);
        EXPECT_NE(Entry(p, 3), nullptr);
        EXPECT_EQ(Entry(p, 4) != nullptr, row.prepare);
        EXPECT_EQ(Entry(p, 5) != nullptr, row.setFlags);
        EXPECT_EQ(Entry(p, 6) != nullptr, row.release);
        // None of these shaders provides a routine under these codes.
        for (LtNat32 none : {11u, 13u, 14u, 15u})
            EXPECT_EQ(Entry(p, none), nullptr) << none;
        // Both start zeroed, so an output that is not written reads as null in the checks below.
        LtData text{}, program{};
        if (row.gpu) {
            ASSERT_EQ(LiShaderPrototypeGetEntryCode(p, 3, 2, &text), 0u);
            EXPECT_EQ(std::string(static_cast<const char *>(text.value.ptr)), std::string(row.gpu));
            ASSERT_EQ(LiShaderPrototypeGetEntryCode(p, 17, 2, &program), 0u);
            ASSERT_NE(program.value.ptr, nullptr);
            const auto *words = static_cast<const uint32_t *>(program.value.ptr);
            // Joining the three words with OR checks in one step that all of them are zero.
            EXPECT_EQ(words[0] | words[1] | words[2], 0u);
        } else {
            // The status is deliberately left out of the check: what matters for a shader without
            // GPU text is that the pointer stays null.
            LiShaderPrototypeGetEntryCode(p, 3, 2, &text);
            EXPECT_EQ(text.value.ptr, nullptr);
        }
        // An instance: its GPU mask at creation and after its first reset,
        // and the globals it declared.
        LtShader s = Made(row.shaderClass, row.name);
        ASSERT_NE(s, nullptr);
        // The mask is read before and after the reset because some shaders gain it only there.
        // "plain" colour goes from 0 to 0x20, while "wrapped image" has 0x620 from the start.
        EXPECT_EQ(FlagSet(s, 7), row.createdMask);
        EXPECT_EQ(FlagSet(s, 1), row.flags[1]);
        ASSERT_EQ(LiShaderReset(s), 0u);
        EXPECT_EQ(FlagSet(s, 7), row.preparedMask);
        // The list also holds names a shader must not declare. "P", for instance, is in no row, so
        // it must be reported as unused for every shader.
        for (const char *global : {"Co", "To", "alpha", "s", "t", "ds", "dt", "dPds", "dPdt", "P"}) {
            const bool declared =
                std::find(row.globals.begin(), row.globals.end(), global) != row.globals.end();
            EXPECT_EQ(LiShaderGetGlobalUse(s, global) == 1, declared) << global;
        }
    }
}

// Each component transmitted is 1 minus the colour's, so 0.2, 0.5, 1 gives 0.8, 0.5, 0. White lets
// nothing through and black lets everything through.
TEST_F(ColourShadersTest, PlainTransparencyPassesTheComplementOfItsColour)
{
    LtShader plain = Made(kTransparency, "plain");
    ASSERT_NE(plain, nullptr);
    const struct
    {
        double colour[3], To[3];
    } cases[] = {
        {{1, 1, 1}, {0, 0, 0}},
        {{0, 0, 0}, {1, 1, 1}},
        {{0.2, 0.5, 1}, {0.8, 0.5, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.colour[0] << " " << c.colour[1] << " " << c.colour[2]);
        const LtData colour = Colour(c.colour[0], c.colour[1], c.colour[2]);
        ASSERT_EQ(LiShaderSetArg(plain, "colour", &colour), 0u);
        ASSERT_EQ(LiShaderReset(plain), 0u);
        RlShaderGlobals *g = Globals();
        // Starting values chosen to show what is written: 0.25 is no expected result for To, and
        // alpha and Co must still hold their own values after the evaluation.
        g->To[0] = g->To[1] = g->To[2] = 0.25;
        g->alpha = 0.5;
        g->Co[0] = 0.125;
        Evaluate(plain);
        for (int i = 0; i < 3; ++i) {
            // The small tolerance allows for rounding in the subtraction, as 1 - 0.2 need not be
            // the same double as 0.8. The uniform below is a plain copy and is compared exactly.
            EXPECT_NEAR(g->To[i], c.To[i], 1e-15) << i;
            // The GPU text's "Colour" is the argument unchanged.
            EXPECT_EQ(Uniform(plain, 1).value.v[i], c.colour[i]) << i;
        }
        // Nothing but To is written.
        EXPECT_EQ(g->alpha, 0.5);
        EXPECT_EQ(g->Co[0], 0.125);
    }
    // The limits are 0 to 1 for each component.
    const LtData over = Colour(1.5, 0, 0);
    EXPECT_NE(LiShaderSetArg(plain, "colour", &over), 0u);
}

// Values from documents meet each argument's limits when they are set; the
// second ranges (what an editor offers) do not refuse them.
TEST_F(ColourShadersTest, ArgumentsMeetTheirLimits)
{
    // Each row sets one value on an instance of its own, so no earlier row can leave a value
    // behind. Both sides of a limit appear where it matters: scale takes 1e-06 and refuses 1e-07.
    const struct
    {
        LtNat32 shaderClass;
        const char *shader, *argument;
        LtData value;
        bool accepted;
    } cases[] = {
        {kColour, "plain", "colour", Colour(2, 0.5, 0), true},
        {kColour, "plain", "colour", Colour(0, -0.01, 0), false},
        {kColour, "wrapped image", "scale", RlDataReal(1e-06, LtTypeFloat), true},
        {kColour, "wrapped image", "scale", RlDataReal(1e-07, LtTypeFloat), false},
        {kColour, "wrapped image", "scale", RlDataReal(5000, LtTypeFloat), true},
        {kColour, "wrapped image", "aspect ratio", RlDataReal(0, LtTypeFloat), false},
        {kColour, "wrapped image", "softness", RlDataReal(0, LtTypeFloat), true},
        {kColour, "wrapped image", "softness", RlDataReal(-0.5, LtTypeFloat), false},
        {kColour, "wrapped filtered image", "filter colour", Colour(3, 0, 1), true},
        {kColour, "wrapped filtered image", "filter colour", Colour(-1, 0, 1), false},
        {kColour, "wrapped filtered image", "softness", RlDataReal(-1, LtTypeFloat), false},
        {kColour, "wrapped filtered image", "scale", RlDataReal(0, LtTypeFloat), false},
        {kTransparency, "plain", "colour", Colour(1.01, 0, 0), false},
        {kTransparency, "plain", "colour", Colour(0, 1, 0.5), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.shader << " " << c.argument << " " << c.value.value.v[0] << " "
                                        << c.value.value.v[1]);
        LtShader s = Made(c.shaderClass, c.shader);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(LiShaderSetArg(s, c.argument, &c.value) == 0, c.accepted);
        LtData held{};
        ASSERT_EQ(LiShaderGetArg(s, c.argument, &held), 0u);
        // An accepted value must be held, and a refused one must leave the old value in place.
        // Only the first component is compared, so a refused row has to offer one that differs
        // from the default: Colour(0, -0.01, 0) serves only while the default red is not 0.
        EXPECT_EQ(held.value.v[0] == c.value.value.v[0], c.accepted);
    }
    // A colour above the second range is the colour the surface takes.
    LtShader plain = Made(kColour, "plain");
    const LtData bright = Colour(2, 0.5, 0);
    ASSERT_EQ(LiShaderSetArg(plain, "colour", &bright), 0u);
    ASSERT_EQ(LiShaderReset(plain), 0u);
    Evaluate(plain);
    EXPECT_EQ(Co(), (std::vector<double>{2, 0.5, 0}));
}

// Scale s repeats the image every s units in t and aspect ratio × s in s;
// each lookup is the image's own pixel at that place of the repeat.
TEST_F(ColourShadersTest, ScaleAndAspectRatioSetTheRepeat)
{
    // Width and height differ, so a lookup that swapped the axes or their sizes would fetch the
    // wrong pixel.
    LtImage image = RandomImage(4, 3, 7);
    for (const char *name : {"wrapped image", "wrapped filtered image"}) {
        LtShader s = Made(kColour, name);
        ASSERT_NE(s, nullptr);
        SetPointer(s, "image", image);
        const struct
        {
            double scale, aspect;
        } cases[] = {{1, 1}, {2, 1}, {2, 2}, {0.5, 3}};
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << name << " scale " << c.scale << " aspect " << c.aspect);
            SetReal(s, "scale", c.scale);
            SetReal(s, "aspect ratio", c.aspect);
            ASSERT_EQ(LiShaderReset(s), 0u);
            // The size of one repeat. With scale 2 and aspect ratio 2 it is 4 wide and 2 high, so
            // s0 = -0.5 gives u = -0.125 + 1 = 0.875 and column 3, while t0 = 2.5 gives v = 1.25 -
            // 1 = 0.25 and row 0. Subtracting the floor keeps negative places in the repeat too.
            const double width = c.aspect * c.scale, height = c.scale;
            // Seeded anew for each case, so every scale and aspect ratio is tried at the same
            // places.
            std::mt19937 random(11);
            std::uniform_real_distribution<double> place(-3, 3);
            for (int k = 0; k < 40; ++k) {
                const double s0 = place(random), t0 = place(random);
                // Stay clear of texel edges, where rounding may go either way.
                const double u = s0 / width - std::floor(s0 / width),
                             v = t0 / height - std::floor(t0 / height);
                if (std::fabs(u * 4 - std::round(u * 4)) < 1e-6 ||
                    std::fabs(v * 3 - std::round(v * 3)) < 1e-6)
                    continue;
                RlShaderGlobals *g = Globals();
                g->s = s0, g->t = t0;
                Evaluate(s);
                EXPECT_EQ(Co(), Pixel(image, LtNat32(u * 4), LtNat32(v * 3))) << s0 << " " << t0;
                // The lookup maps s and t into the image's space for its own use, and the caller's
                // values must come out unchanged.
                EXPECT_EQ(g->s, s0);
                EXPECT_EQ(g->t, t0);
            }
        }
    }
}

// Under the full ray tracer the lookup filters the sample's area: softness
// 1 keeps the footprint the texture space gives, 2 halves it, 0.5 doubles
// it and one below 0.001 takes the nearest texel; the expected values are
// the samplers' own at those footprints.
TEST_F(ColourShadersTest, SoftnessScalesTheAreaSampled)
{
    // The current view is a matrix view projecting by the identity.
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The view must be current before any area lookup below, since the footprint is measured by
    // projecting the sample's derivatives.
    LtView view = LiViewCreate();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(LiViewSetMatrices(view, identity, identity), 0u);
    ASSERT_EQ(LiViewSet(view), 0u);
    RlShadingContext *context = RlShadingContextGet();
    ASSERT_NE(context, nullptr);
    auto *state = static_cast<RlAAState *>(context->aaState);
    ASSERT_NE(state, nullptr);
    LtNat32 edge = 64;
    // The context and the anti-aliasing state outlive this test, so their old values are kept here
    // and put back at the end. That matters most for the two size pointers, which are about to
    // point at the local variable edge.
    LtNat32 *savedWidth = context->imageWidth, *savedHeight = context->imageHeight;
    const double savedScale = context->imageDefaultScale;
    const LtInt32 savedKind = state->activeKind;
    context->imageWidth = context->imageHeight = &edge;
    context->imageDefaultScale = 1;
    state->activeKind = kRlAAKindLightLoop;
    // Pyramid textures, filtered by their projected footprint.
    const LtData pyramids = RlDataNat32(0, LtTypeBitfield);
    ASSERT_EQ(LiControlSet(0x5001C, &pyramids), 0u);

    LtImage image = RandomImage(16, 16, 3);
    LtShader s = Made(kColour, "wrapped image");
    ASSERT_NE(s, nullptr);
    SetPointer(s, "image", image);
    // No texture exists before the first reset; the pointer argument is filled in there.
    auto *texture = static_cast<RlTexture *>(Argument(s, 5).value.ptr);
    EXPECT_EQ(texture, nullptr);
    const struct
    {
        double softness;
        // The footprint factor, or 0 for the nearest texel.
        double factor;
    } cases[] = {{1, 1}, {1.00005, 1}, {2, 0.5}, {0.5, 2}, {0.0005, 0}, {0, 0}};
    // Keeps the result of each case in table order, so that the comparisons after the loop can
    // refer to them by index.
    std::vector<std::vector<double>> seen;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.softness);
        SetReal(s, "softness", c.softness);
        ASSERT_EQ(LiShaderReset(s), 0u);
        // Fetched again after each reset, as the reference samplers must read the texture the
        // shader holds at that moment.
        texture = static_cast<RlTexture *>(Argument(s, 5).value.ptr);
        ASSERT_NE(texture, nullptr);
        RlShaderGlobals *g = Globals();
        const double P[3] = {0.1, 0.2, 0}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
        // Loads the same inputs before the shader and before the reference sampler. ds and dt are
        // 8 / 64 = 0.125, which is 2 texels of the 16 pixel image; softness 2 makes that 1 texel
        // and softness 0.5 makes it 4.
        auto place = [&] {
            std::copy(P, P + 3, g->P);
            std::copy(u, u + 3, g->dPds);
            std::copy(v, v + 3, g->dPdt);
            g->s = 0.3, g->t = 0.6, g->ds = g->dt = 8.0 / edge;
        };
        place();
        Evaluate(s, 3);
        // Copied now, because the reference sampler below overwrites Co.
        const std::vector<double> got = Co();
        // The globals are given back as they were.
        EXPECT_EQ(g->s, 0.3);
        EXPECT_EQ(g->ds, 8.0 / edge);
        EXPECT_EQ(g->dPds[0], 1.0);
        place();
        if (c.factor == 0) {
            LiTextureSamplePoint(g->Co, 3, texture);
        } else {
            // The factor is 1 / softness and applies to ds and dt alone; the vectors dPds and dPdt
            // keep their lengths. At 1.00005 the expected factor is exactly 1, so a softness this
            // close to 1 must not change the footprint at all.
            g->ds *= c.factor, g->dt *= c.factor;
            LiTextureSampleArea(g->Co, 3, texture);
        }
        // Exact equality is right here: the same sampler with the same inputs has to give the same
        // doubles.
        EXPECT_EQ(got, Co());
        seen.push_back(got);
    }
    // The footprints differ enough to tell them apart.
    EXPECT_NE(seen[0], seen[2]);
    EXPECT_NE(seen[0], seen[3]);
    EXPECT_NE(seen[2], seen[3]);
    EXPECT_NE(seen[0], seen[4]);

    // At scale 2 the sampled footprint is the one the image's texture
    // space makes of the sample's: the lookup hands it the derivatives.
    SetReal(s, "softness", 1);
    SetReal(s, "scale", 2);
    ASSERT_EQ(LiShaderReset(s), 0u);
    texture = static_cast<RlTexture *>(Argument(s, 5).value.ptr);
    // A texture space built by hand as the reference for scale 2. Its placement scales s and t by
    // 0.5, so that two units of the surface cover the image once.
    LiTextureSpace2D *halves = LiTextureSpace2DCreate();
    ASSERT_NE(halves, nullptr);
    LtTransform placement = LiTransformCreate();
    ASSERT_EQ(LiTransformScale(placement, 0.5, 0.5, 1), 0u);
    const LtData kind = RlDataNat32(5, LtTypeEnum), pointer = RlDataPointer(placement);
    ASSERT_EQ(LiTextureSpace2DSetArg(halves, 1, &kind), 0u);
    ASSERT_EQ(LiTextureSpace2DSetArg(halves, 12, &pointer), 0u);
    LiTransformDestroy(placement);
    ASSERT_EQ(LiTextureSpace2DReset(halves), 0u);
    RlShaderGlobals *g = Globals();
    // The same inputs as in the loop above, written again before each use because the transform
    // below changes them in place.
    auto place = [&] {
        g->P[0] = 0.1, g->P[1] = 0.2, g->P[2] = 0;
        g->dPds[0] = 1, g->dPds[1] = g->dPds[2] = 0;
        g->dPdt[1] = 1, g->dPdt[0] = g->dPdt[2] = 0;
        g->s = 0.3, g->t = 0.6, g->ds = g->dt = 8.0 / edge;
    };
    place();
    Evaluate(s, 3);
    const std::vector<double> scaled = Co();
    place();
    // Maps the place and its derivatives together, writing the results back into the globals. The
    // check on ds after it makes sure that the footprint really changed, as the comparison would
    // otherwise prove little.
    ASSERT_EQ(
        LiTextureSpace2DTransform(halves, nullptr, &g->s, &g->t, nullptr, &g->ds, &g->dt, g->dPds, g->dPdt),
        0u);
    EXPECT_NE(g->ds, 8.0 / edge);
    LiTextureSampleArea(g->Co, 3, texture);
    EXPECT_EQ(scaled, Co());
    // Mapped without its derivatives, the footprint would be another.
    place();
    // The place is mapped by hand, 0.3 × 0.5 and 0.6 × 0.5, while ds and dt stay at 0.125. A
    // different colour shows that the equality above depends on the derivatives and not on the
    // place alone.
    g->s = 0.15, g->t = 0.3;
    LiTextureSampleArea(g->Co, 3, texture);
    EXPECT_NE(scaled, Co());
    LiTextureSpace2DDestroy(halves);
    // The size pointers must be restored before the function returns, because edge ends with it.
    context->imageWidth = savedWidth, context->imageHeight = savedHeight;
    context->imageDefaultScale = savedScale;
    state->activeKind = savedKind;
    // The view is withdrawn as the current one before it is destroyed, so the library is not left
    // with a current view that is gone.
    LiViewSet(nullptr);
    LiViewDestroy(view);
}

// The caller's image wins over a file name; a new file name gives back the
// old texture's share and name copy before the new file is read; a file
// that is not there or no regular file gives no texture and black.
TEST_F(ColourShadersTest, TheImageSourceIsChosenAndTheOldOneReleased)
{
    // Every source has a width of its own, so the reported x resolution tells which one was used:
    // 5 for the caller's image, 2 for the first file, 3 for the second and 0 for none.
    LtImage image = RandomImage(5, 2, 1);
    // Named after the test's own folder, so that no file of that name lies
    // in the working folder, where a relative name is looked for first.
    const std::string unique = std::string(folder).substr(std::string(folder).rfind('/') + 1) + ".png";
    const std::string a = WritePng(RandomImage(2, 2, 2), unique);
    const std::string b = WritePng(RandomImage(3, 1, 3), "b.png");
    const std::string directory = std::string(folder) + "/folder.png";
    ASSERT_EQ(mkdir(directory.c_str(), 0700), 0);
    folders.push_back(directory);
    for (const auto &[name, xArgument] : {std::pair{"wrapped image", 6u}, {"wrapped filtered image", 9u}}) {
        SCOPED_TRACE(name);
        // The prepared arguments lie in the same order in both shaders, so one index yields the
        // rest. From 6 come 5, 8 and 9 for "wrapped image"; from 9 come 8, 11 and 12 for "wrapped
        // filtered image".
        const LtNat32 mapPointer = xArgument - 1, imagePointer = xArgument + 2, imageFile = xArgument + 3;
        LtShader s = Made(kColour, name);
        ASSERT_NE(s, nullptr);
        SetText(s, "file name", a);
        SetPointer(s, "image", image);
        ASSERT_EQ(LiShaderReset(s), 0u);
        EXPECT_EQ(Argument(s, xArgument).value.i32, 5);
        EXPECT_EQ(Argument(s, xArgument + 1).value.i32, 2);
        EXPECT_EQ(Argument(s, imagePointer).value.ptr, image);
        // No file name is held while the caller's image is in use, even though the "file name"
        // argument is set.
        EXPECT_EQ(Argument(s, imageFile).value.str, nullptr);
        EXPECT_NE(Argument(s, mapPointer).value.ptr, nullptr);

        // Without the image, the file.
        SetPointer(s, "image", nullptr);
        ASSERT_EQ(LiShaderReset(s), 0u);
        auto *first = static_cast<RlTexture *>(Argument(s, mapPointer).value.ptr);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(Argument(s, xArgument).value.i32, 2);
        EXPECT_EQ(Argument(s, imagePointer).value.ptr, nullptr);
        EXPECT_STREQ(Argument(s, imageFile).value.str, a.c_str());
        // The texts are equal but the pointers must differ: the shader keeps a copy of the name it
        // read, apart from the argument, which may be replaced before the next reset.
        EXPECT_NE(Argument(s, imageFile).value.str, Argument(s, 0).value.str);
        // A share of our own of the same file: the same texture, counted
        // (instances of the shaders made before hold shares too).
        RlTexture *ours = LiTextureRead(a.c_str(), 3);
        ASSERT_EQ(ours, first);
        // Our own share keeps the texture alive after the shader gives up its share, so the count
        // can still be read through first. It is returned only after the last such read.
        const LtInt32 shares = first->referenceCount;
        SetText(s, "file name", b);
        ASSERT_EQ(LiShaderReset(s), 0u);
        EXPECT_EQ(first->referenceCount, shares - 1);
        EXPECT_EQ(Argument(s, xArgument).value.i32, 3);
        EXPECT_EQ(Argument(s, xArgument + 1).value.i32, 1);
        EXPECT_STREQ(Argument(s, imageFile).value.str, b.c_str());
        LiTextureDestroy(ours);

        // A relative name is found on the image search path.
        const LtData path = RlDataText(folder);
        ASSERT_EQ(LiControlSet(0x50017, &path), 0u);
        // The bare name holds no folder, so a width of 2 shows that the first file was reached
        // through the search path just set.
        SetText(s, "file name", unique);
        ASSERT_EQ(LiShaderReset(s), 0u);
        EXPECT_EQ(Argument(s, xArgument).value.i32, 2);
        // A null text clears the search path again, so that the next shader in the loop starts
        // without it.
        const LtData none = RlDataText(nullptr);
        ASSERT_EQ(LiControlSet(0x50017, &none), 0u);

        // Nothing to read: no texture, the reports cleared, black.
        for (const std::string &unreadable :
             {directory, std::string("/dev/null"), std::string(folder) + "/missing.png"}) {
            SCOPED_TRACE(unreadable);
            SetText(s, "file name", unreadable);
            // The reset must succeed although nothing can be read: an unreadable file is not an
            // error of the prepare, only a shader without a texture.
            ASSERT_EQ(LiShaderReset(s), 0u);
            EXPECT_EQ(Argument(s, xArgument).value.i32, 0);
            EXPECT_EQ(Argument(s, xArgument + 1).value.i32, 0);
            EXPECT_EQ(Argument(s, mapPointer).value.ptr, nullptr);
            // Set to grey first, so that black in the result proves the evaluation wrote it.
            Globals()->Co[0] = Globals()->Co[1] = Globals()->Co[2] = 0.5;
            Globals()->s = 0.3, Globals()->t = 0.3;
            Evaluate(s);
            EXPECT_EQ(Co(), std::vector<double>(3, 0.0));
        }
        // A copy of a prepared instance holds shares of its own.
        SetText(s, "file name", a);
        ASSERT_EQ(LiShaderReset(s), 0u);
        auto *held = static_cast<RlTexture *>(Argument(s, mapPointer).value.ptr);
        ASSERT_NE(held, nullptr);
        const LtInt32 before = held->referenceCount;
        LtShader copy = LiShaderCopy(s);
        ASSERT_NE(copy, nullptr);
        // Listed with the other shaders so that TearDown destroys the copy and its share is
        // returned.
        made.push_back(copy);
        // The copy does not take over this prepared pointer. Its own reset then finds the same
        // texture and adds exactly one to the count.
        EXPECT_EQ(Uniform(copy, 0).value.ptr, nullptr);
        ASSERT_EQ(LiShaderReset(copy), 0u);
        EXPECT_EQ(Argument(copy, mapPointer).value.ptr, held);
        EXPECT_EQ(held->referenceCount, before + 1);
    }
}

TEST_F(ColourShadersTest, TheFilterColourTintsAndTheExtentIsReported)
{
    LtImage image = RandomImage(2, 2, 5);
    LtShader filtered = Made(kColour, "wrapped filtered image");
    ASSERT_NE(filtered, nullptr);
    SetPointer(filtered, "image", image);
    const LtData tint = Colour(0.5, 0.25, 0);
    ASSERT_EQ(LiShaderSetArg(filtered, "filter colour", &tint), 0u);
    SetReal(filtered, "aspect ratio", 3);
    SetReal(filtered, "scale", 2);
    ASSERT_EQ(LiShaderReset(filtered), 0u);
    // The reported extent is the aspect ratio in s and 1 in t. The scale of 2 set above does not
    // enter into it.
    EXPECT_EQ(Argument(filtered, 6).value.d, 3.0);
    EXPECT_EQ(Argument(filtered, 7).value.d, 1.0);
    for (int entry : {2, 3}) {
        RlShaderGlobals *g = Globals();
        // With scale 2 and aspect ratio 3 a repeat is 6 wide and 2 high, so this place is 0.25 and
        // 0.75 of the image: the middle of column 0, row 1. The zero derivatives leave the area
        // entry no footprint to blend over, so both entries must give that one pixel.
        g->s = 0.25 * 6, g->t = 0.75 * 2, g->ds = g->dt = 0;
        Evaluate(filtered, entry);
        const std::vector<double> texel = Pixel(image, 0, 1);
        EXPECT_EQ(Co(), (std::vector<double>{texel[0] * 0.5, texel[1] * 0.25, 0})) << entry;
    }
}

// The GPU values of "wrapped image": the scale parameters and the texture
// description of the texture's own image.
TEST_F(ColourShadersTest, WrappedImageDescribesItsTextureForTheGpu)
{
    LtImage image = RandomImage(6, 4, 9);
    LtShader s = Made(kColour, "wrapped image");
    ASSERT_NE(s, nullptr);
    // The description record exists from creation, still without data. Each reset fills or clears
    // that same record, so its address must stay the same throughout.
    auto *info = static_cast<RlTextureInfo *>(Uniform(s, 4).value.ptr);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->data, nullptr);
    SetPointer(s, "image", image);
    SetReal(s, "scale", 4);
    SetReal(s, "aspect ratio", 2);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(Uniform(s, 4).value.ptr, info);
    EXPECT_EQ(Uniform(s, 3).value.v[0], 0.25);
    EXPECT_EQ(Uniform(s, 3).value.v[1], 0.125);
    auto *texture = static_cast<RlTexture *>(Argument(s, 5).value.ptr);
    ASSERT_NE(texture, nullptr);
    LtImage source = LiTextureGetSourceImage(texture);
    ASSERT_NE(source, nullptr);
    // The texture keeps an image of its own, and the description must point at that image's data
    // and not at the pixels the caller handed in.
    EXPECT_NE(source, image);
    EXPECT_EQ(info->data, source->data);
    EXPECT_EQ(info->width, 6u);
    EXPECT_EQ(info->height, 4u);
    // Without an image the description is cleared.
    SetPointer(s, "image", nullptr);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(info->data, nullptr);
    EXPECT_EQ(info->width, 0u);
}

// Without the transforms module no placement can be made: the prepare
// fails for want of memory, and the lookups give black without a texture
// space.
TEST_F(ColourShadersTest, APlacementThatCannotBeMadeFailsThePrepare)
{
    LtImage image = RandomImage(2, 2, 4);
    // The flag is cleared together with the module so that TearDown does not end it a second time.
    // Creating the shaders still works without it; only the reset needs a placement.
    RlTransformModuleTerminate();
    transforms = false;
    for (const char *name : {"wrapped image", "wrapped filtered image"}) {
        SCOPED_TRACE(name);
        LtShader s = Made(kColour, name);
        ASSERT_NE(s, nullptr);
        SetPointer(s, "image", image);
        EXPECT_EQ(LiShaderReset(s), 0x20000006u);
        EXPECT_EQ(Uniform(s, 2).value.ptr, nullptr);
        // Evaluating after the failed reset must still return 0, which Evaluate checks, and both
        // entries must replace the grey set here with black.
        for (int entry : {2, 3}) {
            RlShaderGlobals *g = Globals();
            g->Co[0] = g->Co[1] = g->Co[2] = 0.5;
            g->s = 0.25, g->t = 0.25;
            Evaluate(s, entry);
            EXPECT_EQ(Co(), std::vector<double>(3, 0.0)) << entry;
        }
    }
}
