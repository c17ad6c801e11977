// The standard set's foreground and backgrounds, its "scale" tone and its
// "shadow catcher" reflectance, made and run through the shader database
// as the shading state runs them: their declarations, the background
// colours against ImageMagick's tile and gradient of the same pictures, the
// image background's files (read through the driver module's images and
// the kit's search, which opens regular files only) and pixel layouts, the
// lookup grid of the oversampling level, the tone's round trip and its
// automatic set-up through a test post-process shader, and the catcher's
// modes under the renderer passes.
#include "lishpost.h"
#include "liscrbuf.h"
#include "sb_vars.h"
#include "FakeShaderConstructors.h"
#include "liview.h"
#include "SuperLiteFixture.h"
#include "dr_image.h"
#include "st_cnstr.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Class numbers as the shader database takes them, and two version words. The same name can exist
// in more than one class, as "none" does for foreground and background, so lookups here pass the
// class too.
constexpr LtNat32 kForeground = 0x50006, kBackground = 0x50007, kTone = 0x5000C, kReflectance = 0x50002,
                  kPostProcess = 0x440001;
constexpr LtNat32 k56 = 0x05060300, k60 = 0x06000300;
// Slightly more than 1/255, so 255 times it is about 1.00000000065 and not 1. Colours are compared
// exactly, hence expectations must be computed with this constant and not with a division by 255.
constexpr double kByte = 0.00392156863;

// The display gamma the test's driver module answers (control 0x1A0007);
// none: the control cannot be read.
std::optional<double> &DriverGamma()
{
    // Module entries hold plain function pointers, which cannot capture a test's state, so the
    // value lives in a function static. It outlasts a test, which is why SetUp resets it.
    static std::optional<double> gamma;
    return gamma;
}

LtStatus GammaGet(LtNat32 code, LtData *value)
{
    // Other control codes, an unset gamma and a null answer all give status 2 and leave the answer
    // untouched, which is how a test makes the control unreadable.
    if (code != 0x1A0007 || !DriverGamma() || !value)
        return 2;
    *value = RlDataReal(*DriverGamma(), LtTypeFloat);
    return 0;
}

LtStatus Ready()
{
    return 0;
}

LtStatus GammaEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .controlGet = GammaGet,
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, 26},
        .initialise = Ready,
        .name = "test display gamma",
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

// The standard renderer's oversampling level (control 0xC000E) the test's
// renderer modules answer; none: the control cannot be read.
std::optional<LtNat32> &OversamplingLevel()
{
    static std::optional<LtNat32> level;
    return level;
}

LtStatus LevelGet(LtNat32 code, LtData *value)
{
    // Same scheme as GammaGet: with no level set the read fails, so the shader's own fallback is
    // what gets tested.
    if (code != 0xC000E || !OversamplingLevel() || !value)
        return 2;
    *value = RlDataNat32(*OversamplingLevel());
    return 0;
}

// What a renderer pass of the test's renderer modules runs.
std::function<void()> &PassHook()
{
    static std::function<void()> hook;
    return hook;
}

LtStatus RunPass(LtNat32)
{
    // Calling an empty std::function throws, so a pass executed with no hook does nothing. The
    // pass code is ignored; the hook has to know which pass it was set for.
    if (PassHook())
        PassHook()();
    return 0;
}

// Renderer modules whose passes run the hook: the wireframe renderer (10),
// the standard renderer (12, which answers the oversampling level) and the
// advanced renderer (32).
template <LtNat32 Number>
LtStatus PassEntry(LtNat32 query, LtData *answer)
{
    // Each module number instantiates its own function with its own static entry, so the three can
    // be installed side by side. Number 12 alone answers a control; the other two get a null
    // function there.
    static constexpr RlModuleEntry kEntry{
        .controlGet = Number == 12 ? LevelGet : nullptr,
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, Number},
        .initialise = Ready,
        .name = Number == 10   ? "test wireframe"
                : Number == 12 ? "test standard"
                               : "test advanced",
        .execute = RunPass,
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

// Binary PPM (P6) files through the driver module's file reading: the
// test's one driver, which takes a file that starts "P6" and fails on
// pixels cut short.
LtNat32 PpmCount()
{
    return 1;
}

const char *PpmSuffix(LtNat32)
{
    return "ppm";
}

LtStatus PpmTest(LtNat32, LtImage image)
{
    if (!image->file)
        return 2;
    // The stream may have been read from before this call, and the header is at the start.
    std::rewind(image->file);
    unsigned width = 0, height = 0, largest = 0;
    // The fgetc takes exactly one byte, the whitespace after "255", and leaves the stream at the
    // first pixel for PpmData. A trailing space in the format would skip further whitespace and so
    // swallow pixel bytes with values such as 10, which is a newline.
    if (std::fscanf(image->file, "P6 %u %u %u", &width, &height, &largest) != 3 || largest != 255 ||
        std::fgetc(image->file) == EOF)
        return 2;
    image->width = width;
    image->height = height;
    image->depth = 24;
    return 0;
}

LtStatus PpmData(LtNat32, LtImage image)
{
    // Carries on from where PpmTest left the stream, so it must run after it. Rows are placed by
    // stride, which may exceed three bytes a pixel; the size_t keeps the product from wrapping at
    // 32 bits. A row that comes up short fails the read.
    for (LtNat32 row = 0; row < image->height; ++row)
        if (std::fread(image->data + size_t{row} * image->stride, 3, image->width, image->file) !=
            image->width)
            return 2;
    return 0;
}

const RlImageReadPort kPpmPort{PpmCount, PpmSuffix, PpmTest, PpmData};

using Rgb = std::array<unsigned char, 3>;

// The explicit length of 3 keeps zero bytes, which a C string append would stop at. The caller
// must pass width times height pixels in row order, as the count is not compared with the header.
std::string PpmText(int width, int height, const std::vector<Rgb> &pixels)
{
    std::string out = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    for (const Rgb &p : pixels)
        out.append(reinterpret_cast<const char *>(p.data()), 3);
    return out;
}

void WriteFile(const std::string &path, const std::string &bytes)
{
    // The stream is closed on return, so a command or shader that opens the file next finds all
    // the bytes written.
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int Shell(const std::string &command)
{
    // Gives the raw status from std::system, which callers compare with 0 or ignore.
    return std::system(command.c_str());
}

bool HaveImageMagick()
{
    return Shell("command -v convert >/dev/null && command -v compare >/dev/null") == 0;
}

// ImageMagick's count of differing pixels of two pictures, or -1.
long AbsoluteError(const std::string &a, const std::string &b, const std::string &out)
{
    // ImageMagick prints the metric on standard error, so that is what goes to the file. Its exit
    // status is nonzero when the pictures differ, hence the result is taken from the text; "null:"
    // discards the difference picture.
    Shell("compare -metric AE '" + a + "' '" + b + "' null: 2> '" + out + "'");
    const std::string text = ReadFile(out);
    return text.empty() ? -1 : std::atol(text.c_str());
}

class BackgroundShadersTest : public SuperLiteTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = StandardRuns();
        // The list's type is spelled out because the element type cannot be deduced from nested
        // braces.
        for (ConstructorRun run :
             std::initializer_list<ConstructorRun>{{"none foreground", rls_none_foreground},
                                                   {"none background", rls_none_background},
                                                   {"plain background", rls_plain_background},
                                                   {"image background", rls_image_background},
                                                   {"graduated background", rls_graduated_background},
                                                   {"scale", rls_scale_tone},
                                                   {"shadow catcher", rls_shadow_catcher_reflectance}})
            runs.push_back(run);
        return runs;
    }
    void InstallMore() override
    {
        SuperLiteTest::InstallMore();
        ASSERT_EQ(LiInstallModule(GammaEntry), 0u);
        for (LtEntryFunc entry : {PassEntry<10>, PassEntry<12>, PassEntry<32>})
            ASSERT_EQ(LiInstallModule(entry), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryPostprocess), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryScreenBuffer), 0u);
    }
    void SetUp() override
    {
        // Cleared before the base set-up, so that nothing left by an earlier test can be read
        // while the modules are installed.
        DriverGamma().reset();
        OversamplingLevel().reset();
        PassHook() = nullptr;
        SuperLiteTest::SetUp();
        RlImageSetReadPort(&kPpmPort);
        // mkdtemp overwrites the X's of its argument in place, so it is given the string's own
        // buffer, and folder_ then holds the real name.
        folder_ = (std::filesystem::temp_directory_path() / "st-background-XXXXXX").string();
        ASSERT_NE(mkdtemp(folder_.data()), nullptr);
    }
    void TearDown() override
    {
        // Shaders go before the images, because an "image" argument points at a picture without
        // owning it. The list is then cleared so that a later walk of it cannot meet destroyed
        // shaders.
        for (LtShader s : made)
            LiShaderDestroy(s);
        made.clear();
        for (LtImage image : images_)
            LiImageDestroy(image);
        // The view is taken out of use before it is destroyed, so the view module is not left with
        // a dangling current view.
        if (view_) {
            LiViewSet(nullptr);
            LiViewDestroy(view_);
        }
        RlImageSetReadPort(nullptr);
        PassHook() = nullptr;
        // remove_all must not run on an empty path, which is what folder_ holds if set-up stopped
        // before naming it.
        if (!folder_.empty())
            std::filesystem::remove_all(folder_);
        SuperLiteTest::TearDown();
    }

    static RlShaderGlobals *Globals() { return LiShaderGetGlobals(); }
    // Resets (prepares) the shader and runs its evaluate entry on the
    // current globals.
    static void Evaluate(LtShader s)
    {
        // The reset comes first because evaluation reads what the prepare left in the shader's
        // data. The pair must hold the same function twice, so calling the first covers both. The
        // call passes the prototype, the current globals and the shader's data, in that order.
        ASSERT_EQ(LiShaderReset(s), 0u);
        LtFunc *pair = RlShaderGetEvaluationPair(s);
        ASSERT_NE(pair[0], nullptr);
        ASSERT_EQ(pair[0], pair[1]);
        ASSERT_EQ(reinterpret_cast<RlStEvaluateFunc>(pair[0])(LiShaderGetShaderPrototype(s), Globals(),
                                                              RlShaderGetDataFast(s)),
                  0u);
    }
    static void Set(LtShader s, const char *name, const LtData &value)
    {
        ASSERT_EQ(LiShaderSetArg(s, name, &value), 0u) << name;
    }
    static LtData Colour(double r, double g, double b)
    {
        LtData d{};
        d.type = LtTypeColour;
        d.value.v[0] = r, d.value.v[1] = g, d.value.v[2] = b;
        return d;
    }
    // On failure this records the error and returns a zeroed value, so the caller's own comparison
    // still runs.
    static LtData Arg(LtShader s, const char *name)
    {
        LtData out{};
        EXPECT_EQ(LiShaderGetArg(s, name, &out), 0u) << name;
        return out;
    }
    static LtData Uniform(LtShader s, LtNat32 index)
    {
        LtData out{};
        EXPECT_EQ(RlShaderUniformGetValue(s, index, &out), 0u) << index;
        return out;
    }
    static LtNat32 FlagSet(LtShader s, LtNat32 set)
    {
        LtNat32 word = 0;
        EXPECT_EQ(LiShaderGetFlags(s, set, &word), 0u);
        return word;
    }
    // Exact comparison, also used for Co. Expected values must therefore be exactly representable
    // or be computed with the same arithmetic as the shader's, as in 51 * kByte.
    static void ExpectCb(const double *cb, double r, double g, double b)
    {
        EXPECT_EQ(cb[0], r);
        EXPECT_EQ(cb[1], g);
        EXPECT_EQ(cb[2], b);
    }
    // An image of the kit's images, destroyed after the test.
    LtImage Image(LtImage (*create)(), LtNat32 width, LtNat32 height, LtNat32 depth)
    {
        // Size and depth must be set before the allocation, which relies on them. With a zero side
        // nothing is allocated, which gives the empty image one of the layout cases needs.
        LtImage image = create();
        EXPECT_NE(image, nullptr);
        image->width = width;
        image->height = height;
        image->depth = depth;
        if (width && height) {
            EXPECT_EQ(LiImageAllocateData(image), 0u);
        }
        images_.push_back(image);
        return image;
    }
    // The current view, of the resolution given.
    void View(LtNat32 width, LtNat32 height)
    {
        // One view serves the whole test: later calls change its resolution and make it current
        // again, so TearDown has a single view to destroy.
        if (!view_)
            view_ = LiViewCreate();
        ASSERT_NE(view_, nullptr);
        ASSERT_EQ(LiViewSetResolution(view_, width, height, 1.0), 0u);
        ASSERT_EQ(LiViewSet(view_), 0u);
    }
    // The standard renderer's oversampling level (control 0xC000E); none:
    // the control cannot be read.
    static void Oversampling(std::optional<LtNat32> level) { OversamplingLevel() = level; }
    // The background colours of a view of width x height, pixel by pixel
    // as the renderers hand the image background its globals, as bytes.
    static std::vector<Rgb> Pixels(LtShader s, int width, int height)
    {
        // A reset followed by a pre-render is the order that makes the lookup size follow the
        // current view and level before the first pixel.
        EXPECT_EQ(LiShaderReset(s), 0u);
        EXPECT_EQ(LiShaderPrerender(s), 0u);
        std::vector<Rgb> out;
        RlShaderGlobals *g = Globals();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Both positions are supplied, since which one is read depends on the level. The
                // normalised one is the pixel's centre: in a width of 4 the columns give 0.125,
                // 0.375, 0.625 and 0.875, so none falls on a cell border at level 2.
                g->xp = x, g->yp = y;
                g->xi = (x + 0.5) / width, g->yi = (y + 0.5) / height;
                // If the shader left Cb alone, -1 would turn into -255 and then, as a byte, into
                // 1, so an untouched pixel does not look black.
                g->Cb[0] = g->Cb[1] = g->Cb[2] = -1;
                Evaluate(s);
                Rgb p{};
                // Dividing by the constant and rounding recovers the byte the shader multiplied,
                // so results can be compared as integers.
                for (int k = 0; k < 3; ++k)
                    p[size_t(k)] = static_cast<unsigned char>(std::lround(g->Cb[k] / kByte));
                out.push_back(p);
            }
        return out;
    }

    std::string folder_;
    std::vector<LtImage> images_;
    LtView view_ = nullptr;
};

// The status must be 0 even for an entry that is not present; absence shows as a null function.
LtFunc Entry(LtShaderPrototype p, LtNat32 code)
{
    LtData out{};
    EXPECT_EQ(LiShaderPrototypeGetEntryCode(p, code, 0, &out), 0u) << code;
    return out.value.func;
}

} // namespace

TEST_F(BackgroundShadersTest, DeclarationsAsTheShaderDatabaseHoldsThem)
{
    for (const ConstructorRun &run : ConstructorRuns())
        EXPECT_EQ(run.status, 0u) << run.name;
    // One expected definition, in the order id, flags, version, type after the name. The loop
    // checks them against definition enquiries 7, 0, 6 and 1.
    struct Argument
    {
        const char *name;
        LtNat32 id, flags, version, type;
    };
    // Each pair in the histories holds two indices into the arguments, the latest definition first
    // and the earliest second. Globals that are not listed must be reported as unused.
    struct Row
    {
        LtNat32 shaderClass;
        const char *name;
        std::vector<Argument> arguments;
        std::vector<std::pair<size_t, size_t>> histories;
        std::vector<LtNat32> uniforms;
        std::vector<const char *> globals;
        std::array<LtNat32, 8> flags;
        // Entries 5, 6, 11, 14 and 15 present.
        bool setFlags, release, prerender, inverse, autoSetup;
    };
    // The sets differ in few places: "image" has flag 0 at 1 and flag 2 at 3, "merged" adds 0x10
    // in flag 4, and "catcher" also has flag 1 at 1. The graduated background uses the same set as
    // the image background.
    const std::array<LtNat32, 8> plain{0, 0, 4, 0x440023, 0, 0, 0, 0}, image{1, 0, 3, 0x440023, 0, 0, 0, 0},
        merged{0, 0, 4, 0x440023, 0x10, 0, 0, 0}, catcher{0, 1, 4, 0x440023, 0x10, 0, 0, 0};
    const Row rows[] = {
        {kForeground, "none", {}, {}, {}, {}, plain, false, false, false, false, false},
        {kBackground, "none", {}, {}, {}, {"Cb"}, plain, false, false, false, false, false},
        {kBackground,
         "plain",
         {{"colour", 23, 0x1, k56, LtTypeColour}},
         {},
         {},
         {"Cb"},
         plain,
         false,
         false,
         false,
         false,
         false},
        {kBackground,
         "image",
         {{"file name", 23, 0x1, k56, LtTypeString},
          {"image", 24, 0x1, k56, LtTypeGenericPtr},
          {"wrapped x resolution", 8, 0x5, k56, LtTypeInt32},
          {"wrapped y resolution", 9, 0x5, k56, LtTypeInt32},
          {"shader image ptr", 10, 0x5, k56, LtTypeGenericPtr},
          {"shader image file", 11, 0x5, k56, LtTypeString}},
         {},
         {LtTypeGenericPtr, LtTypeGenericPtr, LtTypeNat32, LtTypeNat32, LtTypeBoolean, LtTypeNat32},
         {"Cb", "xi", "yi", "xp", "yp"},
         image,
         true,
         true,
         true,
         false,
         false},
        {kBackground,
         "graduated",
         {{"top colour", 23, 0x1, k56, LtTypeColour}, {"bottom colour", 24, 0x1, k56, LtTypeColour}},
         {},
         {},
         {"Cb", "yi"},
         image,
         false,
         false,
         false,
         false,
         false},
        {kTone,
         "scale",
         {{"scale factor", 23, 0x1, k56, LtTypeFloat},
          {"auto setup shader name", 24, 0x1, k56, LtTypeString},
          {"auto setup shader", 25, 0x1, k60, LtTypeShader},
          {"auto setup shader", 26, 0x1, k56, LtTypeShader}},
         {{2, 3}},
         {LtTypeFloat, LtTypeFloat},
         {"Co"},
         merged,
         false,
         false,
         false,
         true,
         true},
        {kReflectance,
         "shadow catcher",
         {{"catch", 23, 0x1, k56, LtTypeEnum},
          {"shadow brightness", 24, 0x1, k56, LtTypeFloat},
          {"shadow colour", 25, 0x1, k56, LtTypeColour},
          {"reflectance", 26, 0x1, k60, LtTypeShader},
          {"reflectance kd", 12, 0x5, k56, LtTypeFloat},
          {"reflectance kt", 13, 0x5, k56, LtTypeFloat},
          {"reflectance", 27, 0x1, k56, LtTypeShader}},
         {{3, 6}},
         {},
         {"Co", "Cb", "alpha"},
         catcher,
         false,
         false,
         false,
         false,
         false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        LtShaderPrototype p = Prototype(row.name, row.shaderClass);
        ASSERT_NE(p, nullptr);
        const std::vector<RlParameter *> names = Definitions(PrototypeNames(p));
        ASSERT_EQ(names.size(), 1u);
        // The collection hands out its nodes under the definition type, but in the names list they
        // are name records, so they must be cast before reading. The histories below need a cast
        // in the same way.
        const auto *record = reinterpret_cast<const InspectNameRecord *>(names[0]);
        EXPECT_EQ(record->shaderClass, row.shaderClass);
        EXPECT_STREQ(record->name, row.name);
        EXPECT_EQ(record->version, k56);
        const std::vector<RlParameter *> list = Definitions(PrototypeParameters(p));
        ASSERT_EQ(list.size(), row.arguments.size());
        for (size_t i = 0; i < list.size(); ++i) {
            SCOPED_TRACE(i);
            const Argument &a = row.arguments[i];
            EXPECT_STREQ(Enquire(list[i], 2).value.str, a.name);
            EXPECT_EQ(Enquire(list[i], 7).value.n32, a.id);
            EXPECT_EQ(Enquire(list[i], 0).value.n32, a.flags);
            EXPECT_EQ(Enquire(list[i], 6).value.n32, a.version);
            EXPECT_EQ(Enquire(list[i], 1).value.n32, a.type);
        }
        const std::vector<RlParameter *> histories = Definitions(PrototypeHistories(p));
        ASSERT_EQ(histories.size(), row.histories.size());
        for (size_t h = 0; h < histories.size(); ++h) {
            auto *history = reinterpret_cast<RlCollection *>(histories[h]);
            // Where a name has two definitions, the history ties them together. For "scale" the
            // pair {2, 3} says that number 25, of version k60, is the latest and number 26, of
            // version k56, the earliest.
            RlParameter *earliest = nullptr, *latest = nullptr;
            ASSERT_EQ(LiParameterHistoryGetEarliestDef(history, &earliest), 0u);
            ASSERT_EQ(LiParameterHistoryGetLatestDef(history, &latest), 0u);
            EXPECT_EQ(latest, list[row.histories[h].first]);
            EXPECT_EQ(earliest, list[row.histories[h].second]);
        }
        const std::vector<RlParameter *> uniforms = Definitions(PrototypeUniforms(p));
        ASSERT_EQ(uniforms.size(), row.uniforms.size());
        for (size_t u = 0; u < uniforms.size(); ++u) {
            // Uniforms share one name, so position and type are what tells them apart; the tests
            // below read them by index for that reason.
            EXPECT_STREQ(Enquire(uniforms[u], 2).value.str, "Unnamed");
            EXPECT_EQ(Enquire(uniforms[u], 0).value.n32, 0x100u);
            EXPECT_EQ(Enquire(uniforms[u], 1).value.n32, row.uniforms[u]);
        }
        for (int f = 0; f < 8; ++f)
            EXPECT_EQ(PrototypeDefaultFlag(p, f), row.flags[size_t(f)]) << f;
        // Entries 2 and 3 must be the same function, which is the pair Evaluate compares. Entry 4
        // is required of every row and entry 13 of none.
        EXPECT_NE(Entry(p, 2), nullptr);
        EXPECT_EQ(Entry(p, 2), Entry(p, 3));
        EXPECT_NE(Entry(p, 4), nullptr);
        EXPECT_EQ(Entry(p, 5) != nullptr, row.setFlags);
        EXPECT_EQ(Entry(p, 6) != nullptr, row.release);
        EXPECT_EQ(Entry(p, 11) != nullptr, row.prerender);
        EXPECT_EQ(Entry(p, 13), nullptr);
        EXPECT_EQ(Entry(p, 14) != nullptr, row.inverse);
        EXPECT_EQ(Entry(p, 15) != nullptr, row.autoSetup);
        LtData text{};
        ASSERT_EQ(LiShaderPrototypeGetEntryCode(p, 3, 2, &text), 0u);
        EXPECT_EQ(text.value.ptr, nullptr) << "no GPU text";
        // Use of globals is asked of an instance, not of the prototype, so a shader is made here.
        LtShader s = Made(row.shaderClass, row.name);
        ASSERT_NE(s, nullptr);
        // Going through the full list checks both directions: a listed global must answer 1 and an
        // unlisted one 0.
        for (const char *global : {"Cb", "Co", "alpha", "xi", "yi", "xp", "yp"}) {
            bool used = false;
            for (const char *g : row.globals)
                used = used || std::strcmp(g, global) == 0;
            EXPECT_EQ(LiShaderGetGlobalUse(s, global), used ? 1 : 0) << global;
        }
    }
}

TEST_F(BackgroundShadersTest, PlainNoneAndGraduatedColourTheBackground)
{
    RlShaderGlobals *g = Globals();
    // "plain": its prepare writes the colour into the shading globals, its
    // evaluate into those it is given.
    LtShader plain = Made(kBackground, "plain");
    ASSERT_NE(plain, nullptr);
    Set(plain, "colour", Colour(0.2, 0.5, 1));
    // A value the shader does not produce, so that the check after the reset shows the prepare
    // wrote the colour.
    g->Cb[0] = g->Cb[1] = g->Cb[2] = 0.9;
    ASSERT_EQ(LiShaderReset(plain), 0u);
    ExpectCb(g->Cb, 0.2, 0.5, 1);
    g->Cb[0] = g->Cb[1] = g->Cb[2] = 0.9;
    Evaluate(plain);
    ExpectCb(g->Cb, 0.2, 0.5, 1);
    EXPECT_EQ(FlagSet(plain, 4), 2u);
    // The constraint refuses a negative component when the argument is set, so the shader keeps
    // its earlier colour.
    LtData negative = Colour(-0.5, 0, 0);
    EXPECT_NE(LiShaderSetArg(plain, "colour", &negative), 0u);

    // "none": its prepare makes the background black; evaluating it
    // leaves "Cb" as it is.
    LtShader none = Made(kBackground, "none");
    ASSERT_NE(none, nullptr);
    g->Cb[0] = g->Cb[1] = g->Cb[2] = 0.4;
    ASSERT_EQ(LiShaderReset(none), 0u);
    ExpectCb(g->Cb, 0, 0, 0);
    // Evaluate resets the shader once more, and 0.3 has to survive that too. A reset with no
    // argument set since the last one must therefore not prepare again, or the prepare would turn
    // the background black.
    g->Cb[0] = 0.3;
    Evaluate(none);
    ExpectCb(g->Cb, 0.3, 0, 0);
    EXPECT_EQ(FlagSet(none, 4), 2u);

    // The foreground "none" leaves every global exactly as it was.
    LtShader foreground = Made(kForeground, "none");
    ASSERT_NE(foreground, nullptr);
    g->Co[0] = 0.7, g->Cb[1] = 0.2, g->alpha = 0.5;
    ASSERT_EQ(LiShaderReset(foreground), 0u);
    // The snapshot is a byte copy of the same object, so memcmp may cover padding as well. It is
    // taken after the first reset, which leaves the evaluation as the step being measured.
    std::vector<unsigned char> before(sizeof *g);
    std::memcpy(before.data(), g, sizeof *g);
    Evaluate(foreground);
    EXPECT_EQ(std::memcmp(before.data(), g, sizeof *g), 0);
    EXPECT_EQ(FlagSet(foreground, 4), 2u);

    // "graduated": top colour at the top, bottom colour at the bottom.
    LtShader graduated = Made(kBackground, "graduated");
    ASSERT_NE(graduated, nullptr);
    EXPECT_EQ(FlagSet(graduated, 0), 1u);
    // With the default colours the result equals the position held within 0 and 1: -3 gives 0 and
    // infinity gives 1. Not-a-number has to give 0, which a careless pair of comparisons would let
    // through to the colour.
    const struct
    {
        double y, cb;
    } defaults[] = {{0, 0}, {1, 1}, {0.5, 0.5}, {NAN, 0}, {-3, 0}, {INFINITY, 1}};
    for (const auto &c : defaults) {
        g->yi = c.y;
        // An arbitrary integer row that must have no effect, as the gradient reads the normalised
        // position.
        g->yp = 17;
        Evaluate(graduated);
        ExpectCb(g->Cb, c.cb, c.cb, c.cb);
    }
    EXPECT_EQ(FlagSet(graduated, 4), 2u);
    Set(graduated, "top colour", Colour(1, 0, 0));
    Set(graduated, "bottom colour", Colour(0, 0, 1));
    // At a quarter of the way down, the top colour weighs 0.75 and the bottom one 0.25, giving red
    // 0.75 and blue 0.25. These numbers are exact in binary, so the exact comparison holds.
    g->yi = 0.25;
    Evaluate(graduated);
    ExpectCb(g->Cb, 0.75, 0, 0.25);
}

TEST_F(BackgroundShadersTest, GraduatedMatchesImageMagicksGradientWithinOneLevel)
{
    if (!HaveImageMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    const std::string oracle = folder_ + "/gradient.ppm";
    ASSERT_EQ(Shell("convert -size 1x256 gradient:black-white -depth 8 '" + oracle + "'"), 0);
    const std::string ppm = ReadFile(oracle);
    ASSERT_GE(ppm.size(), 256u * 3);
    // The pixels are the last 256 x 3 bytes, so the length of the header ImageMagick writes does
    // not matter. This relies on the forced depth of 8, one byte a component.
    const std::string pixels = ppm.substr(ppm.size() - 256 * 3);
    LtShader graduated = Made(kBackground, "graduated");
    ASSERT_NE(graduated, nullptr);
    RlShaderGlobals *g = Globals();
    int worst = 0;
    for (int row = 0; row < 256; ++row) {
        // Sampling at row centres gives 255 * (row + 0.5) / 256, which stays within half a level
        // of the row number: 0.498 for row 0, which rounds to 0, and 254.502 for row 255, which
        // rounds to 255. The one level allowed covers rounding on either side.
        g->yi = (row + 0.5) / 256;
        Evaluate(graduated);
        for (int k = 0; k < 3; ++k) {
            const int ours = static_cast<int>(std::lround(g->Cb[k] * 255)),
                      theirs = static_cast<unsigned char>(pixels[size_t(row) * 3 + size_t(k)]);
            worst = std::max(worst, std::abs(ours - theirs));
        }
    }
    EXPECT_LE(worst, 1);
}

TEST_F(BackgroundShadersTest, ImageRepeatsPixelForPixelAsImageMagicksTile)
{
    if (!HaveImageMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    const std::string in = folder_ + "/in.ppm", drawn = folder_ + "/drawn.ppm", tile = folder_ + "/tile.ppm";
    WriteFile(in, PpmText(2, 2, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}}));
    // The picture is kept in ImageMagick's memory register and used as the tile of a 4 x 4 canvas,
    // so the 2 x 2 pattern appears twice in each direction, starting at the top left.
    ASSERT_EQ(Shell("convert '" + in + "' -write mpr:t +delete -size 4x4 tile:mpr:t '" + tile + "'"), 0);
    LtShader image = Made(kBackground, "image");
    ASSERT_NE(image, nullptr);
    Set(image, "file name", RlDataText(in.c_str()));
    // The view and the level must be in place before Pixels, whose pre-render reads them.
    View(4, 4);
    Oversampling(1);
    const std::vector<Rgb> pixels = Pixels(image, 4, 4);
    WriteFile(drawn, PpmText(4, 4, pixels));
    EXPECT_EQ(AbsoluteError(drawn, tile, folder_ + "/ae.txt"), 0);
    // What the prepare published: the image's size, its record and the
    // name it read; a pixel of 255 gives exactly 255 times the constant.
    EXPECT_EQ(Arg(image, "wrapped x resolution").value.i32, 2);
    EXPECT_EQ(Arg(image, "wrapped y resolution").value.i32, 2);
    EXPECT_NE(Arg(image, "shader image ptr").value.ptr, nullptr);
    EXPECT_STREQ(Arg(image, "shader image file").value.str, in.c_str());
    EXPECT_EQ(Uniform(image, 4).value.n32, 1u);
    EXPECT_EQ(Uniform(image, 5).value.n32, 1u);
    // At level 1 the integer pixel position is what is read.
    RlShaderGlobals *g = Globals();
    // Position (3, 1) wraps in the 2 x 2 image to column 1, row 1, the white pixel. The normalised
    // position of 0 would lead to the red one at the top left, so white shows which of the two was
    // read.
    g->xp = 3, g->yp = 1;
    g->xi = g->yi = 0;
    Evaluate(image);
    ExpectCb(g->Cb, 255 * 0.00392156863, 255 * 0.00392156863, 255 * 0.00392156863);
    EXPECT_NE(g->Cb[0], 1.0);
}

TEST_F(BackgroundShadersTest, OversamplingLooksUpAGridOfTheResolutionOverTheLevel)
{
    // Four colours in a 2 x 2 image, a 4 x 4 view at level 2: each image
    // pixel covers the 2 x 2 view pixels whose normalised position falls
    // in its cell, whatever the integer pixel position says.
    const Rgb a{10, 20, 30}, b{40, 50, 60}, c{70, 80, 90}, d{100, 110, 120};
    LtImage picture = Image(LiImageCreate, 2, 2, 24);
    const Rgb source[4] = {a, b, c, d};
    // Pixel p goes to row p / 2 and column p % 2. The row offset uses the stride, since an
    // allocated row may be longer than its six bytes of pixels.
    for (int p = 0; p < 4; ++p)
        std::memcpy(picture->data + (p / 2) * picture->stride + (p % 2) * 3, source[p].data(), 3);
    LtShader image = Made(kBackground, "image");
    ASSERT_NE(image, nullptr);
    Set(image, "image", RlDataPointer(picture));
    View(4, 4);
    // The lookup size is the resolution divided by the level in whole numbers: 4 / 2 = 2, 4 / 1 =
    // 4 and 4 / 3 = 1. "exact" is the expected uniform 4, set when the level taken is 1 and pixels
    // are read by their integer position.
    struct Case
    {
        std::optional<LtNat32> level;
        LtNat32 taken, width;
        bool exact;
    };
    // A level the control does not give, or 0, counts as 1.
    for (const Case &k :
         {Case{2, 2, 2, false}, Case{0, 1, 4, true}, Case{std::nullopt, 1, 4, true}, Case{3, 3, 1, false}}) {
        SCOPED_TRACE(k.level ? std::to_string(*k.level) : "unreadable");
        Oversampling(k.level);
        // No reset here: the pre-render alone has to bring uniforms 2 to 5 up to date, as the
        // level can change without an argument being set.
        ASSERT_EQ(LiShaderPrerender(image), 0u);
        EXPECT_EQ(Uniform(image, 2).value.n32, k.width);
        EXPECT_EQ(Uniform(image, 3).value.n32, k.width);
        EXPECT_EQ(Uniform(image, 4).value.n32, k.exact ? 1u : 0u);
        EXPECT_EQ(Uniform(image, 5).value.n32, k.taken);
    }
    Oversampling(2);
    const std::vector<Rgb> pixels = Pixels(image, 4, 4);
    // Column centres times the lookup width of 2 give 0.25, 0.75, 1.25 and 1.75, hence cells 0, 0,
    // 1, 1. Rows go the same way, so each source pixel fills a 2 x 2 block.
    const std::vector<Rgb> expected = {a, a, b, b, a, a, b, b, c, c, d, d, c, c, d, d};
    EXPECT_EQ(pixels, expected);
    // The lookup size follows a change of resolution at the next render.
    View(8, 8);
    // The lookup grid is now 8 / 2 = 4 wide. Column 1 gives 1.5 / 8 * 4 = 0.75, cell 0; column 2
    // gives 1.25, cell 1; column 4 gives 2.25, cell 2, which wraps to column 0 of the image.
    const std::vector<Rgb> larger = Pixels(image, 8, 8);
    EXPECT_EQ(larger[1], a);
    EXPECT_EQ(larger[2], b);
    EXPECT_EQ(larger[4], a);
}

TEST_F(BackgroundShadersTest, RenderThreadsSharingTheInstancePreRenderAndLookUpAlike)
{
    // The render threads' copies of a shader share its data: each thread
    // pre-renders and then looks up, and none writes what another reads.
    LtImage picture = Image(LiImageCreate, 3, 2, 24);
    // As 17 is odd, its multiples modulo 256 do not repeat over so few bytes, so a pixel read from
    // the wrong place shows. The loop fills whole rows, including what padding the stride adds.
    for (LtNat32 i = 0; i < picture->stride * 2; ++i)
        picture->data[i] = static_cast<unsigned char>(17 * i);
    LtShader image = Made(kBackground, "image");
    ASSERT_NE(image, nullptr);
    Set(image, "image", RlDataPointer(picture));
    View(12, 8);
    Oversampling(2);
    // The prepare runs once, before the threads start. The threads themselves do not reset, since
    // that would replace the data they share.
    ASSERT_EQ(LiShaderReset(image), 0u);
    ASSERT_EQ(LiShaderPrerender(image), 0u);
    const std::vector<Rgb> expected = Pixels(image, 12, 8);
    auto evaluate = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(image)[0]);
    LtShaderPrototype prototype = LiShaderGetShaderPrototype(image);
    void *data = RlShaderGetDataFast(image);
    constexpr int kThreads = 8;
    std::vector<std::vector<Rgb>> seen(kThreads);
    std::vector<std::thread> threads;
    // The outer vector has its full size beforehand and each thread appends to its own element, so
    // the results need no lock.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Runs while other threads may already be looking up, so the pre-render must not
            // disturb shared values they read. The globals that follow are local to the thread,
            // because the evaluation writes Cb into them.
            LiShaderPrerender(image);
            RlShaderGlobals g{};
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 12; ++x) {
                    g.xp = x, g.yp = y, g.xi = (x + 0.5) / 12, g.yi = (y + 0.5) / 8;
                    evaluate(prototype, &g, data);
                    Rgb p{};
                    for (int k = 0; k < 3; ++k)
                        p[size_t(k)] = static_cast<unsigned char>(std::lround(g.Cb[k] / kByte));
                    seen[size_t(t)].push_back(p);
                }
        });
    // The results may be read only after the threads have finished.
    for (std::thread &t : threads)
        t.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(seen[size_t(t)], expected) << t;
}

TEST_F(BackgroundShadersTest, EveryPixelLayoutIsReadByItsOwnLayout)
{
    struct Case
    {
        const char *what;
        LtImage (*create)();
        LtNat32 width, depth;
        std::vector<unsigned char> bytes;
        std::array<double, 3> cb;
    };
    // Three floats make 12 bytes, or a depth of 96. The values are exact in binary, so widening
    // them to double keeps exact comparison possible, and 2.5 shows that colours above 1 are not
    // clamped.
    const float hdri[3] = {2.5f, 0.25f, 0};
    std::vector<unsigned char> hdriBytes(12);
    std::memcpy(hdriBytes.data(), hdri, 12);
    const Case cases[] = {
        {"rgb", LiImageCreate, 1, 24, {255, 128, 0}, {255 * kByte, 128 * kByte, 0}},
        {"rgba keeps its alpha out",
         LiImageCreate,
         1,
         32,
         {10, 20, 30, 40},
         {10 * kByte, 20 * kByte, 30 * kByte}},
        {"grey", LiImageCreate, 1, 8, {51}, {51 * kByte, 51 * kByte, 51 * kByte}},
        {"hdri floats", LiHDRIImageCreate, 1, 96, hdriBytes, {2.5, 0.25, 0}},
        {"an unknown depth is black", LiImageCreate, 1, 16, {200, 200}, {0, 0, 0}},
        {"an empty image is black", LiImageCreate, 0, 24, {}, {0, 0, 0}},
    };
    RlShaderGlobals *g = Globals();
    Oversampling(1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LtImage picture = Image(c.create, c.width, c.width, c.depth);
        // The empty image has no pixel memory, so there is nothing to copy into.
        if (!c.bytes.empty())
            std::memcpy(picture->data, c.bytes.data(), c.bytes.size());
        LtShader image = Made(kBackground, "image");
        ASSERT_NE(image, nullptr);
        Set(image, "image", RlDataPointer(picture));
        ASSERT_EQ(LiShaderReset(image), 0u);
        ASSERT_EQ(LiShaderPrerender(image), 0u);
        // Outside the 1 x 1 pictures on purpose, so the position has to wrap to 0. For the empty
        // image the shader must settle on black before wrapping, as a remainder by zero is
        // undefined.
        g->xp = 5, g->yp = 3;
        g->Cb[0] = g->Cb[1] = g->Cb[2] = -1;
        Evaluate(image);
        ExpectCb(g->Cb, c.cb[0], c.cb[1], c.cb[2]);
        EXPECT_EQ(Arg(image, "wrapped x resolution").value.i32, static_cast<LtInt32>(c.width));
    }
    // Rows shorter than the width say are not read either.
    LtImage cut = Image(LiImageCreate, 4, 1, 24);
    // Four pixels of three bytes need 12 bytes a row. With a stride of 3 the row counts as too
    // short and the background must be black, even though the memory behind it exists.
    cut->stride = 3;
    LtShader image = Made(kBackground, "image");
    Set(image, "image", RlDataPointer(cut));
    Evaluate(image);
    ExpectCb(g->Cb, 0, 0, 0);
}

TEST_F(BackgroundShadersTest, FilesThatCannotBeReadGiveBlack)
{
    const std::string fifo = folder_ + "/pipe.ppm", dir = folder_ + "/folder.ppm", cut = folder_ + "/cut.ppm",
                      bad = folder_ + "/bad.ppm";
    // Opening a pipe for reading blocks until someone writes to it, so a shader that tried would
    // hang the test. The folder and the device in the list below are other things that exist under
    // a name but are no regular files.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    // Pixels cut short, and a header that is no picture.
    std::string text = PpmText(2, 2, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}});
    // Of the 12 pixel bytes 8 remain. The first row of 6 reads whole and the second gets 2, so the
    // driver accepts the header and then fails on the pixels.
    WriteFile(cut, text.substr(0, text.size() - 4));
    // The scan matches the width and stops at the letter, so the driver refuses the file at its
    // header.
    WriteFile(bad, "P6\n2 x\n255\n");
    RlShaderGlobals *g = Globals();
    Oversampling(1);
    for (const std::string &name :
         {fifo, dir, cut, bad, folder_ + "/missing.ppm", std::string("/dev/zero")}) {
        SCOPED_TRACE(name);
        LtShader image = Made(kBackground, "image");
        ASSERT_NE(image, nullptr);
        Set(image, "file name", RlDataText(name.c_str()));
        ASSERT_EQ(LiShaderReset(image), 0u);
        ASSERT_EQ(LiShaderPrerender(image), 0u);
        // Starting from grey means that black has to be written by the shader, not left over.
        g->Cb[0] = g->Cb[1] = g->Cb[2] = 0.5;
        Evaluate(image);
        ExpectCb(g->Cb, 0, 0, 0);
        EXPECT_EQ(Arg(image, "wrapped x resolution").value.i32, 0);
        EXPECT_EQ(Arg(image, "shader image ptr").value.ptr, nullptr);
    }
}

TEST_F(BackgroundShadersTest, AGivenImageReplacesTheFilesAndTheFilesIsReleased)
{
    const std::string in = folder_ + "/in.ppm";
    WriteFile(in, PpmText(1, 1, {{9, 9, 9}}));
    // Counts the kit's live images by walking its list. The checks below compare with the count at
    // the start, so images from elsewhere do not matter.
    const auto live = [] {
        size_t n = 0;
        for (const RlImageNode *i = RlImageStateGet().head; i; i = i->next)
            ++n;
        return n;
    };
    const size_t before = live();
    LtShader image = Made(kBackground, "image");
    ASSERT_NE(image, nullptr);
    Set(image, "file name", RlDataText(in.c_str()));
    ASSERT_EQ(LiShaderReset(image), 0u);
    EXPECT_EQ(live(), before + 1);
    // A copy holds none of the original's images until it prepares.
    LtShader copy = LiShaderCopy(image);
    ASSERT_NE(copy, nullptr);
    made.push_back(copy);
    // Uniform 1 holds the image the shader read itself. A copied pointer here would have two
    // shaders releasing one image.
    EXPECT_EQ(Uniform(copy, 1).value.ptr, nullptr);
    ASSERT_EQ(LiShaderReset(copy), 0u);
    EXPECT_EQ(live(), before + 2);
    // A prepare again releases the image read before reading anew.
    Set(image, "file name", RlDataText(in.c_str()));
    ASSERT_EQ(LiShaderReset(image), 0u);
    // The count stays the same because one image goes as the new one comes; setting the same name
    // again is what makes the reset prepare.
    EXPECT_EQ(live(), before + 2);
    // The count rises to three above the start with this image, and the reset below brings it back
    // to two: the given image and the copy's own.
    LtImage given = Image(LiImageCreate, 1, 1, 24);
    given->data[0] = given->data[1] = given->data[2] = 51;
    Set(image, "image", RlDataPointer(given));
    ASSERT_EQ(LiShaderReset(image), 0u);
    EXPECT_EQ(live(), before + 2) << "the file's image released, the given one kept";
    const LtData file = Arg(image, "shader image file");
    EXPECT_TRUE(file.value.str == nullptr || *file.value.str == 0);
    EXPECT_EQ(Arg(image, "shader image ptr").value.ptr, given);
    RlShaderGlobals *g = Globals();
    g->xp = g->yp = 0;
    Evaluate(image);
    ExpectCb(g->Cb, 51 * kByte, 51 * kByte, 51 * kByte);
    // Destroying the copy releases its own image, never the caller's.
    LiShaderDestroy(copy);
    // Taken off the list because TearDown would otherwise destroy the copy a second time.
    made.pop_back();
    EXPECT_EQ(live(), before + 1);
}

TEST_F(BackgroundShadersTest, ScaleToneInverseUndoesItsEvaluate)
{
    LtShader tone = Made(kTone, "scale");
    ASSERT_NE(tone, nullptr);
    RlShaderGlobals *g = Globals();
    struct Case
    {
        double factor, gamma;
        double co[3];
    };
    // Luminances that the factor and K keep below 1, so nothing clamps.
    const Case cases[] = {{1, 1, {0.01, 0.005, 0.002}},
                          {1, 2.2, {0.004, 0.009, 0.003}},
                          {0.5, 1.8, {0.02, 0.01, 0.015}},
                          {20, 1, {0.0003, 0.0004, 0.0006}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "factor " << c.factor << ", gamma " << c.gamma);
        // The gamma is read in the prepare, so it has to change before the argument is set and
        // Evaluate resets the shader.
        DriverGamma() = c.gamma;
        Set(tone, "scale factor", RlDataReal(c.factor, LtTypeFloat));
        std::memcpy(g->Co, c.co, sizeof c.co);
        Evaluate(tone);
        // Guards the round trip: a tone that did nothing would pass the comparison after the
        // inverse as well.
        EXPECT_FALSE(std::memcmp(g->Co, c.co, sizeof c.co) == 0) << "the tone changed the colour";
        // The inverse works on the same Co that the evaluation has just written, so nothing may
        // touch the globals between the two calls.
        ASSERT_EQ(LiShaderInverse(tone), 0u);
        // The two matrices are inverse to three decimals: each way through
        // them moves a component by up to 0.12 % of the largest one, and
        // the round trip goes through them twice.
        const double largest = std::max({c.co[0], c.co[1], c.co[2]});
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(g->Co[k], c.co[k], 0.003 * largest) << k;
        // The weights add up to 1, so a grey has its own value as luminance. The bound is tighter
        // than the one on single components, since luminance should come through the matrices more
        // closely.
        const double y = 0.263 * c.co[0] + 0.655 * c.co[1] + 0.082 * c.co[2],
                     back = 0.263 * g->Co[0] + 0.655 * g->Co[1] + 0.082 * g->Co[2];
        EXPECT_NEAR(back, y, 0.0015 * y) << "luminance";
    }
    // Black stays black; a bright grey clips to white; factor 0 renders
    // every lit colour black and inverts through the cap.
    DriverGamma() = 1;
    Set(tone, "scale factor", RlDataReal(1, LtTypeFloat));
    g->Co[0] = g->Co[1] = g->Co[2] = 0;
    Evaluate(tone);
    ExpectCb(g->Co, 0, 0, 0);
    g->Co[0] = g->Co[1] = g->Co[2] = 2;
    Evaluate(tone);
    for (int k = 0; k < 3; ++k) {
        EXPECT_LE(g->Co[k], 1.0);
        EXPECT_NEAR(g->Co[k], 1.0, 0.002);
    }
    Set(tone, "scale factor", RlDataReal(0, LtTypeFloat));
    g->Co[0] = 0.3, g->Co[1] = 0.6, g->Co[2] = 0.2;
    Evaluate(tone);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(g->Co[k], 0, 1e-12);
    // Uniform 0 holds one over the factor. For a factor of 0 it is held at 100000, so the inverse
    // has a finite number to multiply by.
    EXPECT_EQ(Uniform(tone, 0).value.d, 100000.0);
}

TEST_F(BackgroundShadersTest, ScaleTonePrepareTakesTheDisplayGamma)
{
    LtShader tone = Made(kTone, "scale");
    ASSERT_NE(tone, nullptr);
    struct Case
    {
        std::optional<double> gamma;
        double factor, taken, reciprocal;
    };
    // The gamma falls back to 1 when unreadable and is raised to at least 0.01, which also
    // replaces not-a-number. The reciprocal of 0.000001 would be 1000000 and is held at 100000,
    // while a factor of -2 simply gives -0.5.
    const Case cases[] = {{std::nullopt, 1, 1, 1},
                          {0.001, 4, 0.01, 0.25},
                          {2.2, 0.000001, 2.2, 100000.0},
                          {NAN, -2, 0.01, -0.5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.gamma ? std::to_string(*c.gamma) : "unreadable");
        DriverGamma() = c.gamma;
        Set(tone, "scale factor", RlDataReal(c.factor, LtTypeFloat));
        ASSERT_EQ(LiShaderReset(tone), 0u);
        EXPECT_EQ(Uniform(tone, 1).value.d, c.taken);
        EXPECT_EQ(Uniform(tone, 0).value.d, c.reciprocal);
    }
}

namespace
{

// The test post-process shader: its own automatic set-up is recorded, and
// its "tone parameter get" answers "scale factor" with a value of its own.
struct PostProcessRecord
{
    // Counts and names recorded by the functions below; tests assign a fresh record before a run
    // so that counts start at 0. The answer of 0.125 differs from the tone's default factor of 1,
    // so taking it over is visible.
    int setups = 0, gets = 0;
    double answer = 0.125;
    std::vector<std::string> names;
};
PostProcessRecord &PostProcess()
{
    static PostProcessRecord record;
    return record;
}

LtStatus ToneParameterGet(LtShader, const char *name, LtData *value)
{
    ++PostProcess().gets;
    PostProcess().names.emplace_back(name ? name : "");
    // A name other than "scale factor" gets a nonzero status and no value, and the name is
    // recorded either way.
    if (!name || std::strcmp(name, "scale factor") != 0)
        return 0x20000000;
    *value = RlDataReal(PostProcess().answer, LtTypeFloat);
    return 0;
}

LtStatus PostProcessSetFlags(void *data)
{
    // Stores the function's address as argument 0, "tone parameter get", which is where the tone
    // finds it. Being entry 5, this runs on a new shader's data without the test setting the
    // argument itself.
    const LtData get = RlDataPointer(reinterpret_cast<void *>(ToneParameterGet));
    return RlShaderDataSetItem(data, 1, 0, &get);
}

LtStatus PostProcessSetup(void *)
{
    ++PostProcess().setups;
    return 0;
}

} // namespace

TEST_F(BackgroundShadersTest, ScaleToneSetsItsFactorFromAPostProcessShader)
{
    // The post-process class, until the post-process module makes it.
    if (!RlShaderClassName(kPostProcess)) {
        ASSERT_EQ(LiShaderClassCreate(kPostProcess, "postprocess"), 0u);
    }
    ASSERT_EQ(
        FakeShaderConstruct({.shaderClass = kPostProcess,
                             .name = "tone contrast scale",
                             .versions = {k56},
                             .arguments = {{"tone parameter get", RlDataPointer(nullptr), 0x5, k56, 14}},
                             .entries = {{4, reinterpret_cast<LtFunc>(NothingData)},
                                         {5, reinterpret_cast<LtFunc>(PostProcessSetFlags)},
                                         {15, reinterpret_cast<LtFunc>(PostProcessSetup)}}}),
        0u);
    LtShader tone = Made(kTone, "scale");
    ASSERT_NE(tone, nullptr);
    RlShaderAutoSetup *record = LiShaderAutoSetupCreate();
    ASSERT_NE(record, nullptr);
    // Mode 0: the buffer is made, not rendered into.
    const LtData noRender = RlDataNat32(0);
    ASSERT_EQ(LiShaderAutoSetupSetArg(record, 2, &noRender), 0u);
    EXPECT_EQ(Arg(tone, "scale factor").value.d, 1.0);

    // Before the application makes a view current, the buffer takes the
    // view module's built-in default view: the post-process runs, and the
    // shader made by name has run its own set-up and is gone.
    PostProcess() = {};
    // Taken beforehand so that the later comparison shows a screen buffer made during the set-up
    // has been released again.
    const size_t buffers = RlScreenBufferCount();
    EXPECT_EQ(LiShaderAutoSetup(tone, record), 0u);
    EXPECT_EQ(Arg(tone, "scale factor").value.d, 0.125);
    EXPECT_EQ(PostProcess().setups, 1);
    EXPECT_EQ(PostProcess().gets, 1);
    EXPECT_EQ(RlScreenBufferCount(), buffers);

    // With a view, the post-process runs and its answer is the factor.
    Set(tone, "scale factor", RlDataReal(1, LtTypeFloat));
    ASSERT_EQ(Arg(tone, "scale factor").value.d, 1.0);
    View(16, 8);
    PostProcess() = {};
    EXPECT_EQ(LiShaderAutoSetup(tone, record), 0u);
    EXPECT_EQ(Arg(tone, "scale factor").value.d, 0.125);
    EXPECT_EQ(PostProcess().setups, 1);
    EXPECT_EQ(PostProcess().names, std::vector<std::string>{"scale factor"});
    EXPECT_EQ(RlScreenBufferCount(), buffers) << "the record's buffer is released";
    EXPECT_EQ(LiScreenBufferGet(), nullptr);

    // A post-process shader given is used as it is and kept.
    LtShader given = Made(kPostProcess, "tone contrast scale");
    ASSERT_NE(given, nullptr);
    Set(tone, "auto setup shader", [&] {
        LtData d{};
        d.type = LtTypeShader;
        d.value.ptr = given;
        return d;
    }());
    PostProcess() = {};
    // A new answer tells this run from the earlier ones. The set-up count has to stay at 0, since
    // a shader that is handed in keeps the settings its owner gave it.
    PostProcess().answer = 3;
    EXPECT_EQ(LiShaderAutoSetup(tone, record), 0u);
    EXPECT_EQ(Arg(tone, "scale factor").value.d, 3.0);
    EXPECT_EQ(PostProcess().setups, 0);

    // No post-process shader of the name: the factor stays.
    LtData none{};
    // A null shader takes the given one away, so the tone goes back to making one by name, and
    // that name is unknown. The set-up still answers 0 and leaves the factor at 3.
    none.type = LtTypeShader;
    Set(tone, "auto setup shader", none);
    Set(tone, "auto setup shader name", RlDataText("no such post-process"));
    EXPECT_EQ(LiShaderAutoSetup(tone, record), 0u);
    EXPECT_EQ(Arg(tone, "scale factor").value.d, 3.0);
    LiShaderAutoSetupDestroy(record);
}

TEST_F(BackgroundShadersTest, ShadowCatcherModesUnderThePasses)
{
    LtShader plain = Made(kBackground, "plain");
    ASSERT_NE(plain, nullptr);
    Set(plain, "colour", Colour(0.25, 0.5, 0.75));
    ASSERT_EQ(LiBackgroundSet(plain), 0u);
    LtShader catcher = Made(kReflectance, "shadow catcher");
    ASSERT_NE(catcher, nullptr);
    Set(catcher, "catch", RlDataNat32(0, LtTypeEnum));
    RlShaderGlobals *g = Globals();
    struct Case
    {
        std::optional<LtNat32> pass;
        bool background;
    };
    // Wireframe and simple shaded passes draw no background through the
    // surface; the advanced renderer's do; outside a render neither.
    const Case cases[] = {{0xC0001, false}, {0xC0003, false}, {0xA0001, false},
                          {0x200002, true}, {0x200001, true}, {std::nullopt, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pass ? std::to_string(*c.pass) : "no pass");
        // Wrapped in a function so that the same steps can run inside a pass, through the hook, or
        // directly. Co starts at 0.9, which tells a colour left alone from the background's.
        const auto shade = [&] {
            g->Co[0] = g->Co[1] = g->Co[2] = 0.9;
            g->alpha = 0.2;
            Evaluate(catcher);
        };
        if (c.pass) {
            PassHook() = shade;
            ASSERT_EQ(LiExecute(*c.pass), 0u);
        } else {
            shade();
        }
        EXPECT_EQ(g->alpha, 1.0);
        // The background replaces Co under the advanced renderer's passes and nowhere else here,
        // whereas Cb receives it and alpha becomes 1 in every case.
        if (c.background)
            ExpectCb(g->Co, 0.25, 0.5, 0.75);
        else
            ExpectCb(g->Co, 0.9, 0.9, 0.9);
        ExpectCb(g->Cb, 0.25, 0.5, 0.75);
    }
    // The hook refers to this test's locals, so it is dropped before they go. The background is
    // unset as well, because TearDown destroys the shader it points to.
    PassHook() = nullptr;
    LiBackgroundSet(nullptr);
}

TEST_F(BackgroundShadersTest, ShadowCatcherPrepareMendsItsArguments)
{
    LtShader catcher = Made(kReflectance, "shadow catcher");
    ASSERT_NE(catcher, nullptr);
    // Flag set 1 starts at 1 and takes the sub-reflectance's at the first
    // reset: without one it becomes 0.
    EXPECT_EQ(FlagSet(catcher, 1), 1u);
    ASSERT_EQ(LiShaderReset(catcher), 0u);
    EXPECT_EQ(FlagSet(catcher, 1), 0u);
    LtShader matte = Made(kReflectance, "matte"), colour = Made(0x50001, "plain");
    ASSERT_TRUE(matte && colour);
    const auto shader = [](LtShader s) {
        LtData d{};
        d.type = LtTypeShader;
        d.value.ptr = s;
        return d;
    };
    // Written past the argument checks, as a document may hold them.
    const auto store = [&](LtNat32 index, const LtData &value) {
        // Data set 1 holds the arguments by position: 1 is "shadow brightness" and 3 is
        // "reflectance". Writing there directly does not tell the shader that something changed,
        // so "catch" is then set to its own value to make the next reset prepare.
        ASSERT_EQ(RlShaderDataSetItem(RlShaderGetDataFast(catcher), 1, index, &value), 0u);
        const LtData mode = Arg(catcher, "catch");
        Set(catcher, "catch", mode);
    };
    // A brightness outside 0 to 1 or not finite becomes 0 instead of the nearest bound: 1.5 gives
    // 0, not 1.
    for (double brightness : {1.5, -0.1, double(NAN), double(INFINITY)}) {
        store(1, RlDataReal(brightness, LtTypeFloat));
        ASSERT_EQ(LiShaderReset(catcher), 0u);
        EXPECT_EQ(Arg(catcher, "shadow brightness").value.d, 0.0) << brightness;
    }
    // A value in range must come through unchanged, which shows that the prepare does not simply
    // zero the brightness. The shader of the wrong class stored next is replaced by null.
    store(1, RlDataReal(0.5, LtTypeFloat));
    store(3, shader(colour));
    ASSERT_EQ(LiShaderReset(catcher), 0u);
    EXPECT_EQ(Arg(catcher, "shadow brightness").value.d, 0.5);
    EXPECT_EQ(Arg(catcher, "reflectance").value.ptr, nullptr) << "a colour shader is no reflectance";
    store(3, shader(matte));
    ASSERT_EQ(LiShaderReset(catcher), 0u);
    EXPECT_EQ(Arg(catcher, "reflectance").value.ptr, matte);
    // A bit test, because flag set 4 may hold other bits besides 0x40 once a sub-reflectance is in
    // place.
    EXPECT_NE(FlagSet(catcher, 4) & 0x40, 0u);
}
