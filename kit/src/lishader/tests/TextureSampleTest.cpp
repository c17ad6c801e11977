// Texture sampling against a numpy reimplementation (texture_sample_oracle.py)
// on small textures read from bitmap files: nearest texels at the wrap and snap
// edges, the pyramid level a projected footprint chooses and its trilinear
// blend, the area-table box routines over random rectangles (both forms of
// the double routines, the fixed-point routines, and the exact form against
// the texels' true integral), the footprint and context methods, the
// filter table the mode flags install and the dispatch by anti-aliasing
// kind, and degenerate, failed and not-a-number footprints.
#include "TextureFiles.h"
#include "MatrixViewScope.h"
#include "ShadingFixture.h"
#include "sh_pipe.h"
#include "si_aautl.h"
#include "si_filtr.h"
#include "si_tex.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// kBad is the status the sampling calls answer for a refused count, for null values and for an
// unlinked texture. kNotAvailable is what the test sampler answers to stand for a decomposition
// that cannot be had.
constexpr LtStatus kBad = 0x20000012, kNotAvailable = 0x20000102;
// The two sets differ in bit 0 alone, which chooses the storage a texture is made with: clear
// gives a pyramid, set gives an area table. The other bits put the context methods into the filter
// table.
constexpr LtNat32 kPyramidFlags = 0xF7E, kTableFlags = 0xF7F;
// Flags that leave every purpose its footprint (and the default purpose
// its nearest) methods, pyramids or tables.
constexpr LtNat32 kFootprintPyramid = 0x0, kFootprintTable = 0x1;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// A perspective projection down -z from the origin, w = -z: points of the
// plane z = 0 project with w = 0.
constexpr double kEyePlane[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, -1, 0};
// The screen the footprint is projected to, in pixels a side.
constexpr LtNat32 kImageEdge = 100;

using Values = std::vector<double>;

// Runs the oracle over the requests and answers its lines as reals.
std::vector<Values> Oracle(const std::string &requests)
{
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal. A fresh folder for each call keeps concurrent runs from reading each
    // other's files.
    char folder[] = "/tmp/sampleoracleXXXXXX";
    // A failure here or in the command gives an empty answer. Callers compare the number of
    // answers with the number of requests, so it shows up there as a size mismatch.
    if (!mkdtemp(folder))
        return {};
    const std::string in = std::string(folder) + "/in.txt", out = std::string(folder) + "/out.txt";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the command below opens it.
    std::ofstream(in) << requests;
    const std::string command = "/usr/bin/python3 " ZURTKIT_SOURCE_DIR
                                "/src/lishader/tests/texture_sample_oracle.py < " +
                                in + " > " + out;
    std::vector<Values> answers;
    if (std::system(command.c_str()) == 0) {
        std::ifstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream reals(line);
            Values v;
            // Words go through strtod and not straight into a double, because strtod accepts nan
            // and inf, on which stream extraction would stop and cut the line short.
            for (std::string word; reals >> word;)
                v.push_back(std::strtod(word.c_str(), nullptr));
            answers.push_back(v);
        }
    }
    // The files go first, since rmdir removes an empty folder only.
    std::remove(in.c_str());
    std::remove(out.c_str());
    rmdir(folder);
    return answers;
}

// Seventeen significant digits bring a double back to the same bits when it is read again, so the
// oracle works on exactly the numbers the kit gets: 0.1 is written as 0.10000000000000001. The
// longest such text, with sign and three-digit exponent, is 24 characters and fits the buffer.
std::string Text(double v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// The oracle's texture line for texels held as a packed run.
template <typename T>
std::string TextureLine(const T *texels, LtNat32 width, LtNat32 height, LtInt32 channels)
{
    // The format letter follows from the element size: one byte gives b, anything wider gives f. T
    // is therefore expected to be unsigned char or float.
    std::string line = "texture " + std::to_string(width) + " " + std::to_string(height) + " " +
                       std::to_string(channels) + (sizeof(T) == 1 ? " b" : " f");
    // Widening the first factor makes the whole product size_t arithmetic, so it is not formed in
    // 32 bits. Texels are read as one run, without padding between rows.
    for (size_t i = 0; i < size_t(width) * height * channels; ++i)
        line += " " + Text(double(texels[i]));
    return line + "\n";
}

// The tolerance is relative above 1 and absolute below it: 1e-9 allows 5e-6 on a sum of 5000, but
// 1e-9 on a colour of 0.2. got may be shorter than expected, which lets a one-channel result be
// compared with the first entry of a three-channel answer.
void ExpectNear(const Values &got, const Values &expected, double tolerance, const std::string &what)
{
    // This keeps the loop inside expected. Being a fatal assertion in a helper, it leaves the
    // helper alone, and the calling test carries on.
    ASSERT_EQ(got.size() <= expected.size(), true) << what;
    for (size_t k = 0; k < got.size(); ++k)
        EXPECT_NEAR(got[k], expected[k], tolerance * std::max(1.0, std::fabs(expected[k])))
            << what << " [" << k << "]";
}

// Filter methods that record which entry of the table was called.
LtInt32 &Called()
{
    // Minus one stands for no entry called. The test sets it again before each sample, so a stale
    // index cannot pass for a new call.
    static LtInt32 index = -1;
    return index;
}
template <LtInt32 I>
LtStatus Recording(RlShadingContext *, double *values, LtInt32, RlTexture *)
{
    Called() = I;
    values[0] = I;
    return 0x100 + I;
}

// A test sampler that answers the boxes it holds.
struct TestSampler
{
    // The first four reals of a box are s0, s1, t0 and t1. The tests fill the last two with zero.
    std::vector<double> boxes; // six reals each
    LtStatus status = 0;
    // mode, clamp and countIn keep the arguments of the latest call, with -1 for none yet. calls
    // counts the calls, which is how a test proves that the sampler was not consulted.
    LtInt32 mode = -1, clamp = -1, countIn = -1, calls = 0;
    double threshold = -1;
};
// The sampler is a static because Decomposed is installed as a plain function pointer and has no
// way to reach the fixture. It outlives a test, so SetUp resets it.
TestSampler &Sampler()
{
    static TestSampler sampler;
    return sampler;
}
// Stands in for a context's decomposition. It hands out a pointer into the sampler's own vector,
// so the boxes must not be changed while a sample is running. The boxes are filled in even when
// status is a failure, which makes the caller's check of the status matter.
LtStatus Decomposed(LiAAContext *, LtInt32 mode, double threshold, LtInt32 clamp, LtInt32 *count,
                    double **boxes)
{
    TestSampler &s = Sampler();
    ++s.calls;
    // count carries a request in and an answer out. The requested number has to be recorded here,
    // before the next statement overwrites it; a vector of 18 reals then answers 3.
    s.mode = mode, s.threshold = threshold, s.clamp = clamp, s.countIn = *count;
    *count = LtInt32(s.boxes.size() / 6);
    *boxes = s.boxes.data();
    return s.status;
}

// Fixture that points the shading context at a 100 by 100 pixel screen, an identity view and a
// known surface point, then puts back what it changed. Tests choose storage and methods with the
// mode flags, and the method pair with state->activeKind.
class TextureSampleTest : public ShadingTest
{
protected:
    void InstallMore() override
    {
        ShadingTest::InstallMore();
        InstallTextureFileModules();
    }
    void SetUp() override
    {
        // Drops the boxes, status and call records an earlier test left in the static sampler.
        Sampler() = TestSampler{};
        ShadingTest::SetUp();
        // The current view projects by the identity until a test sets
        // another matrix.
        projection = std::make_unique<MatrixViewScope>();
        // Fills in the member array in place. ReadBitmap builds its paths from it and TearDown
        // removes it by the same name.
        ASSERT_NE(mkdtemp(folder), nullptr);
        context = RlShadingContextGet();
        ASSERT_NE(context, nullptr);
        g = context->shaderGlobals;
        ASSERT_NE(g, nullptr);
        state = static_cast<RlAAState *>(context->aaState);
        ASSERT_NE(state, nullptr);
        // The context holds pointers to the image size and not the numbers, so the pointers
        // themselves are saved and later put back.
        savedWidth = context->imageWidth, savedHeight = context->imageHeight;
        savedScale = context->imageDefaultScale;
        // edge is a member of the fixture, so its address is good for the length of the test;
        // TearDown must take it out of the context again.
        context->imageWidth = &edge, context->imageHeight = &edge;
        context->imageDefaultScale = 1;
        // A point at the origin whose s and t run along x and y.
        for (int i = 0; i < 3; ++i)
            g->P[i] = 0, g->dPds[i] = i == 0, g->dPdt[i] = i == 1;
        // With 100 pixels to a unit of length under the identity view, 0.02 covers 2 pixels, the
        // same as Footprint(2).
        g->ds = g->dt = 0.02;
        g->footprintGuard = 0;
        savedKind = state->activeKind;
    }
    void TearDown() override
    {
        // The saved context returns to its slot before the test's own is destroyed, so the state
        // does not keep a pointer to a freed context.
        if (active) {
            state->contexts[kRlAAKindLightLoop] = savedContext;
            LiAAContextDestroy(active);
        }
        // Ends the thread's anti-aliasing set-up for those tests that began it with StartThread.
        if (threadStarted) {
            EXPECT_EQ(LiAAContextTermThread(context, 2, nullptr), 0u);
        }
        state->activeKind = savedKind;
        // The two lists are released by different calls: textures read from files with
        // LiTextureDestroy, textures built from memory with RlTextureRelease. Putting a texture in
        // the wrong list would release it the wrong way.
        for (RlTexture *t : textures)
            LiTextureDestroy(t);
        for (RlTexture *t : built)
            RlTextureRelease(t, 0);
        // Besides edge, a test may have lent the context the addresses of its own local variables,
        // which are gone by now, so both pointers are put back whatever the test did.
        context->imageWidth = savedWidth, context->imageHeight = savedHeight;
        context->imageDefaultScale = savedScale;
        // These are the flags the module starts with. Setting them also reinstalls the filter
        // table, which undoes recording methods a test wrote into it.
        Flags(kTableFlags);
        for (const std::string &f : files)
            std::remove(f.c_str());
        // This works only once the bitmaps inside are removed, hence its place after the loop.
        rmdir(folder);
        projection.reset();
        ShadingTest::TearDown();
    }
    // Setting the flags acts at once on the filter table and decides the storage of textures made
    // afterwards; textures that exist keep theirs. The last call therefore decides which methods a
    // sample uses, and the order in which a test reads its textures matters.
    static void Flags(LtNat32 flags)
    {
        const LtData value = RlDataNat32(flags, LtTypeBitfield);
        ASSERT_EQ(LiControlSet(0x5001C, &value), 0u);
    }
    // A random RGB image written as a bitmap and read back as a texture of
    // the storage the flags choose.
    RlTexture *ReadBitmap(LtNat32 width, LtNat32 height, unsigned seed, LtNat32 flags)
    {
        // Size and seed make up the name, as in t5x3-11.bmp. Reading the same size and seed under
        // other flags writes the same file again with the same bytes.
        const std::string path = std::string(folder) + "/t" + std::to_string(width) + "x" +
                                 std::to_string(height) + "-" + std::to_string(seed) + ".bmp";
        LtImage image = TestImageCreate(width, height, 24);
        // The generator's sequence is fixed by the standard, so equal seeds and sizes give equal
        // pixels. The tests depend on this to get a pyramid and an area table of one image.
        std::mt19937 random(seed);
        for (size_t i = 0; i < TestImageBytes(image); ++i)
            image->data[i] = static_cast<unsigned char>(random());
        // A fatal assertion cannot be used in a method that returns a value. A failure is recorded
        // here, and the caller's null check decides whether the test goes on.
        EXPECT_EQ(TestImageWriteBitmap(image, path), 0u);
        LiImageDestroy(image);
        // The path is listed before the read, so the file is removed even if reading it fails. The
        // latest path is also files.back(), which the crop test uses.
        files.push_back(path);
        Flags(flags);
        RlTexture *t = LiTextureRead(path.c_str(), 3);
        // A failed read returns null without being listed, so TearDown meets valid pointers only.
        if (t)
            textures.push_back(t);
        return t;
    }
    // A texture built from a packed run (not shared; released by the test).
    template <typename T>
    RlTexture *Build(const std::vector<T> &texels, LtInt32 channels, LtInt32 width, LtInt32 height,
                     LtNat32 flags)
    {
        Flags(flags);
        RlTexture *t =
            RlTextureBuild(0, 0, texels.data(), sizeof(T) == 1 ? 0 : 3, channels, width, height, 0, nullptr);
        if (t)
            built.push_back(t);
        return t;
    }
    // The oracle's line of a byte pyramid's source texels (an area table
    // keeps none: its pyramid twin of the same image serves).
    static std::string Line(const RlTexture *t)
    {
        // baseWidth and baseHeight are used because the base level can be larger than the source
        // it was built from: a source edge of 5 with a minimum of 12 has a base edge of 12.
        return TextureLine(static_cast<const unsigned char *>(t->baseData), t->baseWidth, t->baseHeight,
                           t->channels);
    }
    void At(double s, double t) { g->s = s, g->t = t; }
    // The footprint the identity projection gives: kImageEdge pixels per
    // unit of length.
    void Footprint(double d) { g->ds = g->dt = d / kImageEdge; }
    void StartThread()
    {
        // A failed start returns here, before threadStarted is set, so TearDown does not end
        // something that did not begin.
        ASSERT_EQ(LiAAContextInitThread(context, 1, nullptr), 0u);
        threadStarted = true;
    }
    // A context of the test sampler, active in the light-loop slot.
    void Activate()
    {
        // Meant to be called once in a test: a second call would save the first test context as
        // the one to restore. Kind light loop uses the third pair of the filter table, which holds
        // context methods only while the mode flags ask for them.
        active = LiAAContextCreate();
        active->decomposedSTArea = Decomposed;
        savedContext = state->contexts[kRlAAKindLightLoop];
        state->contexts[kRlAAKindLightLoop] = active;
        state->activeKind = kRlAAKindLightLoop;
        state->contextsOn = 1;
    }
    Values Sample(RlTexture *t, LtInt32 count, LtStatus expected = 0)
    {
        // The vector has room for three values whatever the count, and is cut to the count
        // afterwards. A channel the call leaves unwritten stays at -7 and fails the comparison.
        Values v(3, -7);
        EXPECT_EQ(LiTextureSampleArea(v.data(), count, t), expected);
        v.resize(size_t(count));
        return v;
    }

    // The X's are replaced in SetUp, so the name is usable from then on.
    char folder[32] = "/tmp/texturesampleXXXXXX";
    std::vector<std::string> files;
    // Textures from LiTextureRead, kept apart from those built in memory because TearDown releases
    // the two kinds differently.
    std::vector<RlTexture *> textures;
    std::vector<RlTexture *> built;
    RlShadingContext *context = nullptr;
    RlShaderGlobals *g = nullptr;
    RlAAState *state = nullptr;
    std::unique_ptr<MatrixViewScope> projection;
    LtNat32 edge = kImageEdge;
    LtNat32 *savedWidth = nullptr, *savedHeight = nullptr;
    double savedScale = 0;
    LtInt32 savedKind = 0;
    LiAAContext *active = nullptr, *savedContext = nullptr;
    bool threadStarted = false;
};

} // namespace

TEST_F(TextureSampleTest, PointSamplesReadTheWrappedNearestTexel)
{
    RlTexture *pyramid = ReadBitmap(5, 3, 11, kPyramidFlags);
    RlTexture *table = ReadBitmap(5, 3, 11, kTableFlags);
    ASSERT_NE(pyramid, nullptr);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(pyramid->storage, kRlTextureBytePyramid);
    ASSERT_EQ(table->storage, kRlTextureByteTable);
    // Column and row read, where the edge rules decide them.
    struct Case
    {
        // The cases walk the wrap and the snap. For s = -0.25 the wrapped value is 0.75, times 5
        // columns 3.75, so column 3. 0.999 gives 4.995 and stays in column 4, while 0.9999995 is
        // close enough to 1 to snap to it and wrap to column 0. -1e-9 does the same from below.
        // Coordinates that are not finite read place 0.
        double s, t;
        LtInt32 column, row;
    } const cases[] = {
        {0, 0, 0, 0},         {1.0, 0.5, 0, 1},   {0.9999995, 0.2, 0, 0},  {-0.25, 0.7, 3, 2},
        {0.999, 0.999, 4, 2}, {2.6, -1.1, 3, 2},  {0.2, 1.0, 1, 0},        {kNaN, 0.5, 0, 1},
        {0.5, kInf, 2, 0},    {-1e-9, 0.5, 0, 1}, {-3.0000001, 0.4, 0, 1},
    };
    // The texture line sets the texels for the requests after it and gets no answer line of its
    // own, which is why the answers are counted against the cases alone.
    std::string requests = Line(pyramid);
    for (const Case &k : cases)
        requests += "nearest " + Text(k.s) + " " + Text(k.t) + "\n";
    const std::vector<Values> expected = Oracle(requests);
    ASSERT_EQ(expected.size(), std::size(cases));
    const auto *texels = static_cast<const unsigned char *>(pyramid->baseData);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case &k = cases[i];
        SCOPED_TRACE(testing::Message() << "s " << k.s << " t " << k.t);
        At(k.s, k.t);
        // Both storages have to find the same texel, although the table keeps no plain texels to
        // read it from.
        for (RlTexture *t : {pyramid, table}) {
            Values got(3, -1);
            ASSERT_EQ(LiTextureSamplePoint(got.data(), 3, t), 0u);
            ExpectNear(got, expected[i], 1e-12, t == table ? "table" : "pyramid");
            // The columns and rows listed by hand check the oracle as well as the kit. For column
            // 3, row 2 the index starts at (2 * 5 + 3) * 3 = 39. The comparison is exact because a
            // point sample is a stored byte over 255, with no blending.
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(got[c], texels[(k.row * 5 + k.column) * 3 + c] / 255.0) << c;
            Values first(1, -1);
            ASSERT_EQ(LiTextureSamplePoint(first.data(), 1, t), 0u);
            EXPECT_EQ(first[0], got[0]);
        }
    }
}

TEST_F(TextureSampleTest, OneChannelTexturesRepeatTheirValueAndFloatsAreReturnedAsStored)
{
    const std::vector<unsigned char> grey = {10, 20, 30, 40, 50, 60};
    const std::vector<float> colours = {0.25f, -1.5f, 3.0f, 7.0f, 8.0f, 9.0f};
    RlTexture *bytePyramid = Build(grey, 1, 3, 2, kPyramidFlags);
    RlTexture *byteTable = Build(grey, 1, 3, 2, kTableFlags);
    RlTexture *floatPyramid = Build(colours, 3, 2, 1, kPyramidFlags);
    RlTexture *floatTable = Build(colours, 3, 2, 1, kTableFlags);
    for (RlTexture *t : {bytePyramid, byteTable, floatPyramid, floatTable})
        ASSERT_NE(t, nullptr);
    // On the 3 by 2 grey texture this is column 1 (0.4 * 3 = 1.2) and row 1 (0.6 * 2 = 1.2), the
    // fifth texel, 50. On the 2 by 1 colour texture it is the first texel. The negative value and
    // the 3.0 show that floats are neither clamped nor divided by 255.
    At(0.4, 0.6);
    struct Case
    {
        RlTexture *texture;
        Values expected;
    } const cases[] = {{bytePyramid, {50 / 255.0, 50 / 255.0, 50 / 255.0}},
                       {byteTable, {50 / 255.0, 50 / 255.0, 50 / 255.0}},
                       {floatPyramid, {0.25, -1.5, 3.0}},
                       {floatTable, {0.25, -1.5, 3.0}}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.texture->storage);
        Values got(3, -1);
        ASSERT_EQ(LiTextureSamplePoint(got.data(), 3, k.texture), 0u);
        EXPECT_EQ(got, k.expected);
    }
}

TEST_F(TextureSampleTest, NullUnlinkedAndRefusedRequestsAnswerTheirStatus)
{
    RlTexture *t = ReadBitmap(4, 4, 3, kPyramidFlags);
    ASSERT_NE(t, nullptr);
    for (auto sample : {LiTextureSamplePoint, LiTextureSampleArea}) {
        Values v(3, -1);
        // A null texture is no error: the colour is black and the status 0.
        EXPECT_EQ(sample(v.data(), 3, nullptr), 0u);
        EXPECT_EQ(v, (Values{0, 0, 0}));
        // Counts other than 1 and 3, and no values, write nothing.
        for (LtInt32 count : {0, 2, 4, -1}) {
            // Four entries, so that a call wrongly honouring a count of 4 would still write inside
            // the vector and be caught by the comparison.
            Values untouched(4, -1);
            EXPECT_EQ(sample(untouched.data(), count, t), kBad) << count;
            EXPECT_EQ(untouched, Values(4, -1));
        }
        EXPECT_EQ(sample(nullptr, 3, t), kBad);
    }
    // Unlinked, a texture answers its average colour.
    void *block = t->block;
    // The block pointer was copied before this call because relinking needs it.
    ASSERT_EQ(LiTextureDataUnlink(t), 0u);
    for (auto sample : {LiTextureSamplePoint, LiTextureSampleArea}) {
        Values v(3, -1);
        // Here the status reports an error and yet the values are written, unlike the refused
        // counts above, which leave the values alone.
        EXPECT_EQ(sample(v.data(), 3, t), kBad);
        EXPECT_EQ(v, (Values{t->averageColour[0], t->averageColour[1], t->averageColour[2]}));
    }
    // Relinking makes the texture whole again for the last sample and for TearDown.
    ASSERT_EQ(LiTextureDataLink(t, &block), 0u);
    Values v(3, -1);
    EXPECT_EQ(LiTextureSamplePoint(v.data(), 3, t), 0u);
}

TEST_F(TextureSampleTest, TheModeFlagsInstallEachPurposesMethods)
{
    using M = RlTextureSampleFunc;
    struct Case
    {
        // The cases show one bit for each pair: 0x2 for the first, 0x4 for the second, 0x100 for
        // the third and 0x800 for the fourth. 0xFFFFFEF9 has each bit set except 0x2, 0x4 and
        // 0x100, so the fourth pair alone gets context methods, which shows that the other bits do
        // not matter here.
        LtNat32 flags;
        // Four pairs, the pyramid method first and the table method second, so entry 2 * pair + 1
        // is for tables. With its bit clear the second pair falls back to the nearest texel, the
        // other three to the footprint.
        M methods[8];
    } const cases[] = {
        {0xF7F,
         {RlTextureSampleMipContext, RlTextureSampleTableContext, RlTextureSampleMipContext,
          RlTextureSampleTableContext, RlTextureSampleMipContext, RlTextureSampleTableContext,
          RlTextureSampleMipContext, RlTextureSampleTableContext}},
        {0,
         {RlTextureSampleMipFootprint, RlTextureSampleTableFootprint, RlTextureSampleMipNearest,
          RlTextureSampleTableNearest, RlTextureSampleMipFootprint, RlTextureSampleTableFootprint,
          RlTextureSampleMipFootprint, RlTextureSampleTableFootprint}},
        {0x2,
         {RlTextureSampleMipContext, RlTextureSampleTableContext, RlTextureSampleMipNearest,
          RlTextureSampleTableNearest, RlTextureSampleMipFootprint, RlTextureSampleTableFootprint,
          RlTextureSampleMipFootprint, RlTextureSampleTableFootprint}},
        {0x4 | 0x800,
         {RlTextureSampleMipFootprint, RlTextureSampleTableFootprint, RlTextureSampleMipContext,
          RlTextureSampleTableContext, RlTextureSampleMipFootprint, RlTextureSampleTableFootprint,
          RlTextureSampleMipContext, RlTextureSampleTableContext}},
        {0x100,
         {RlTextureSampleMipFootprint, RlTextureSampleTableFootprint, RlTextureSampleMipNearest,
          RlTextureSampleTableNearest, RlTextureSampleMipContext, RlTextureSampleTableContext,
          RlTextureSampleMipFootprint, RlTextureSampleTableFootprint}},
        {0xFFFFFEF9,
         {RlTextureSampleMipFootprint, RlTextureSampleTableFootprint, RlTextureSampleMipNearest,
          RlTextureSampleTableNearest, RlTextureSampleMipFootprint, RlTextureSampleTableFootprint,
          RlTextureSampleMipContext, RlTextureSampleTableContext}},
    };
    // The module's start installed the default flags' methods.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(reinterpret_cast<M>(state->textureFilters[i]), cases[0].methods[i]) << i;
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << k.flags);
        // The methods are compared right after the flags are set: the table is replaced by setting
        // the control, not by the next sample.
        Flags(k.flags);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(reinterpret_cast<M>(state->textureFilters[i]), k.methods[i]) << i;
    }
}

TEST_F(TextureSampleTest, TheAreaCallDispatchesOnTheActiveKindAndNeverReadsTheBakingPair)
{
    RlTexture *pyramid = ReadBitmap(4, 4, 5, kPyramidFlags);
    RlTexture *table = ReadBitmap(4, 4, 5, kTableFlags);
    ASSERT_NE(pyramid, nullptr);
    ASSERT_NE(table, nullptr);
    const LtFunc recording[8] = {
        reinterpret_cast<LtFunc>(Recording<0>), reinterpret_cast<LtFunc>(Recording<1>),
        reinterpret_cast<LtFunc>(Recording<2>), reinterpret_cast<LtFunc>(Recording<3>),
        reinterpret_cast<LtFunc>(Recording<4>), reinterpret_cast<LtFunc>(Recording<5>),
        reinterpret_cast<LtFunc>(Recording<6>), reinterpret_cast<LtFunc>(Recording<7>)};
    // This must follow the two reads, because each read sets the mode flags, and those install the
    // real methods over whatever the table holds. The same effect cleans up in TearDown.
    for (int i = 0; i < 8; ++i)
        state->textureFilters[i] = recording[i];
    // Kinds: none, screen sample, reflected, refracted, secondary ray,
    // light loop, baking, patch; the pair each uses.
    const int pairs[8] = {1, 0, 1, 1, 1, 2, 1, 1};
    // Pair 3 is not in the list of expected pairs, so a call that reached entry 6 or 7 for some
    // kind would fail. For kind 5 with the area table the index is 2 * 2 + 1 = 5.
    for (LtInt32 kind = 0; kind < 8; ++kind) {
        state->activeKind = kind;
        for (RlTexture *t : {pyramid, table}) {
            const LtInt32 index = 2 * pairs[kind] + (t == table ? 1 : 0);
            Called() = -1;
            Values v(3, -1);
            EXPECT_EQ(LiTextureSampleArea(v.data(), 3, t), LtStatus(0x100 + index)) << kind;
            EXPECT_EQ(Called(), index) << kind;
        }
    }
}

TEST_F(TextureSampleTest, AProjectedFootprintChoosesThePyramidLevelAndBlendsTrilinearly)
{
    RlTexture *square = ReadBitmap(4, 4, 21, kFootprintPyramid);
    RlTexture *oblong = ReadBitmap(5, 3, 22, kFootprintPyramid);
    ASSERT_NE(square, nullptr);
    ASSERT_NE(oblong, nullptr);
    // With no bias, footprint d picks the level of edge d directly, which the single-level check
    // at the end needs.
    ASSERT_EQ(square->levelBias, 0.0);
    // The count leaves out the base: below 4 by 4 come 2 by 2 and 1 by 1.
    ASSERT_EQ(square->levelCount, 2u);
    // The light loop uses the third pair, a footprint method under these flags. The default pair
    // would answer the nearest texel and the footprint would have no say.
    state->activeKind = kRlAAKindLightLoop;
    // Footprint d (pixels one unit of s covers) and the point sampled.
    struct Case
    {
        // On the 4 by 4 texture d = 1 means the 1 by 1 level, 2 the 2 by 2 and 4 the base; 3 falls
        // between two levels and is blended. 0.5 and 100 lie beyond either end and are held there.
        double d, s, t;
    } const cases[] = {
        {1, 0.3, 0.6},   {0.5, 0.3, 0.6},     {2, 0.3, 0.6},     {2, 0.9, 0.95},
        {3, 0.1, 0.2},   {3, 0.77, 0.01},     {4, 0.6, 0.3},     {4, 0.99, 0.1},
        {100, 0.4, 0.4}, {1.0001, -0.4, 2.3}, {2.5, 1.0, -0.25}, {7.9, 0.55, 0.45},
    };
    for (RlTexture *t : {square, oblong}) {
        std::string requests = Line(t);
        for (const Case &k : cases)
            requests +=
                "mipfoot " + Text(k.d) + " " + Text(t->levelBias) + " " + Text(k.s) + " " + Text(k.t) + "\n";
        const std::vector<Values> expected = Oracle(requests);
        ASSERT_EQ(expected.size(), std::size(cases));
        for (size_t i = 0; i < std::size(cases); ++i) {
            const Case &k = cases[i];
            SCOPED_TRACE(testing::Message() << t->width << "x" << t->height << " d " << k.d << " s " << k.s);
            Footprint(k.d);
            At(k.s, k.t);
            ExpectNear(Sample(t, 3), expected[i], 1e-12, "colour");
            // A one-channel sample is compared with the first of the three expected values.
            ExpectNear(Sample(t, 1), expected[i], 1e-12, "first");
        }
    }
    // d = 2 on the 4 × 4 texture reads the 2 × 2 level alone.
    Footprint(2);
    At(0, 0);
    const auto *level = static_cast<const unsigned char *>(square->levels[1]);
    // At s = t = 0 the sample sits on the level's first texel with no weight on its neighbours, so
    // the result is exactly that byte over 255.
    EXPECT_EQ(Sample(square, 1)[0], level[0] / 255.0);
}

TEST_F(TextureSampleTest, BorderedPyramidsAreSampledThroughTheirLevelsInteriors)
{
    // Square textures whose coarser levels carry a one-texel border: an
    // edge of 8 (levels 4, 2, 1) and one of 12 (6, 3, 1), in bytes and in
    // floats. Filtered samples read each level's interior, never a border.
    struct Case
    {
        // minimum is the least edge asked of the base level. A source of 5 with a minimum of 12 is
        // enlarged to 12, while 8 with a minimum of 0 stays 8.
        LtNat32 source, minimum;
        LtInt32 channels;
        bool isFloat;
        LtNat32 edge, levels;
    } const shapes[] = {
        {8, 0, 3, false, 8, 3},
        {5, 12, 3, false, 12, 3},
        {8, 0, 1, true, 8, 3},
        {5, 12, 3, true, 12, 3},
    };
    struct Point
    {
        double d, s, t;
    } const points[] = {
        {1, 0.3, 0.6},    {2, 0.3, 0.6},  {2, 0.97, 0.02}, {3, 0.1, 0.85},  {4, 0.6, 0.3},
        {5.5, 0.99, 0.5}, {8, 0.45, 0.7}, {12, 0.8, 0.1},  {100, 0.4, 0.4}, {2.5, 1.0, -0.25},
    };
    state->activeKind = kRlAAKindLightLoop;
    // Set by hand because this test calls RlTextureBuild directly and not through Build, which
    // would set the flags.
    Flags(kFootprintPyramid);
    std::mt19937 random(97);
    for (const Case &k : shapes) {
        SCOPED_TRACE(testing::Message() << k.source << " min " << k.minimum << " ch " << k.channels
                                        << (k.isFloat ? " float" : " byte"));
        const size_t n = size_t(k.source) * k.source * size_t(k.channels);
        std::vector<unsigned char> bytes(n);
        std::vector<float> reals(n);
        // Both forms are drawn for each texel whichever one the shape uses, so the random sequence
        // does not depend on the shape's format. The reals run from 0 to about 100, well past the
        // range of a colour.
        for (size_t i = 0; i < n; ++i) {
            bytes[i] = static_cast<unsigned char>(random());
            reals[i] = float(random() % 100000) / 997.0f;
        }
        RlTexture *t = RlTextureBuild(
            1, 0, k.isFloat ? static_cast<const void *>(reals.data()) : bytes.data(), k.isFloat ? 3 : 0,
            k.channels, LtInt32(k.source), LtInt32(k.source), LtInt32(k.minimum), nullptr);
        ASSERT_NE(t, nullptr);
        // Listed at once, so that a failing assertion below still leaves the texture to be
        // released.
        built.push_back(t);
        ASSERT_EQ(t->bordered, 1);
        ASSERT_EQ(t->baseWidth, k.edge);
        ASSERT_EQ(t->levelCount, k.levels);
        // One edge is enough as these textures are square. The texels sent are those of the built
        // base level and not of the source, so the kit's enlargement is taken as given and the
        // levels and filtering are what is compared.
        std::string requests = "bordered " + std::to_string(k.edge) + " " + std::to_string(k.channels) +
                               (k.isFloat ? " f" : " b");
        for (size_t i = 0; i < size_t(k.edge) * k.edge * size_t(k.channels); ++i)
            requests += " " + Text(k.isFloat ? double(static_cast<const float *>(t->baseData)[i])
                                             : double(static_cast<const unsigned char *>(t->baseData)[i]));
        requests += "\n";
        for (const Point &p : points)
            requests +=
                "mipfoot " + Text(p.d) + " " + Text(t->levelBias) + " " + Text(p.s) + " " + Text(p.t) + "\n";
        const std::vector<Values> expected = Oracle(requests);
        ASSERT_EQ(expected.size(), std::size(points));
        for (size_t i = 0; i < std::size(points); ++i) {
            const Point &p = points[i];
            SCOPED_TRACE(testing::Message() << "d " << p.d << " s " << p.s << " t " << p.t);
            Footprint(p.d);
            At(p.s, p.t);
            ExpectNear(Sample(t, 3), expected[i], 1e-12, "colour");
            ExpectNear(Sample(t, 1), expected[i], 1e-12, "first");
        }
        // The 1 × 1 level is the texture's average colour.
        Footprint(1);
        // Footprint 1 selects the 1 by 1 level alone, without a blend, so the comparison with the
        // average colour can be exact.
        const Values coarsest = Sample(t, 3);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(coarsest[size_t(c)], t->averageColour[c]) << c;
    }
}

TEST_F(TextureSampleTest, BoxRoutinesMatchTheReimplementationOverRandomRectangles)
{
    RlTexture *bytes = ReadBitmap(7, 5, 31, kTableFlags);
    // An area table keeps no source texels, so the oracle's are taken from a pyramid of the same
    // size and seed.
    RlTexture *twin = ReadBitmap(7, 5, 31, kPyramidFlags);
    ASSERT_NE(bytes, nullptr);
    ASSERT_NE(twin, nullptr);
    std::mt19937 random(41);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<float> floats(6 * 4 * 3);
    for (float &f : floats)
        f = float(unit(random) * 20 - 5);
    RlTexture *reals = Build(floats, 3, 6, 4, kTableFlags);
    std::vector<unsigned char> grey(9 * 2);
    for (unsigned char &b : grey)
        b = static_cast<unsigned char>(random());
    RlTexture *single = Build(grey, 1, 9, 2, kTableFlags);
    ASSERT_NE(reals, nullptr);
    ASSERT_NE(single, nullptr);
    // Rectangles: anywhere in [-2, 2], most a few texels wide, some wider
    // than the texture; thresholds of the quality levels.
    struct Rectangle
    {
        double r[4];
        LtInt32 n;
    };
    std::vector<Rectangle> rectangles(2500);
    const LtInt32 thresholds[] = {1, 2, 5, 9};
    for (Rectangle &k : rectangles) {
        // On 7 columns 0.35 is at most 2.45 texels. One rectangle in seven or so may reach 1.6,
        // which wraps around the whole texture and part of it again. Adding a non-negative width
        // keeps the lower bound first.
        const double wide = unit(random) < 0.15 ? 1.6 : 0.35;
        k.r[0] = unit(random) * 4 - 2, k.r[1] = k.r[0] + unit(random) * wide;
        k.r[2] = unit(random) * 4 - 2, k.r[3] = k.r[2] + unit(random) * wide;
        k.n = thresholds[random() % 4];
    }
    // The byte colour table runs in both forms, the grey one in fixed point and the float one in
    // double.
    struct Form
    {
        RlTexture *texture;
        LtInt32 fixedPoint;
        const char *name;
        std::string line;
    } const forms[] = {
        {bytes, 1, "fixed", Line(twin)},
        {bytes, 0, "double", Line(twin)},
        {single, 1, "fixed", TextureLine(grey.data(), 9, 2, 1)},
        {reals, 0, "double", TextureLine(floats.data(), 6, 4, 3)},
    };
    for (const Form &f : forms) {
        SCOPED_TRACE(testing::Message() << f.name << " " << f.texture->width << "x" << f.texture->height);
        // Replaces the routines held by the texture itself, which is how the same area table can
        // be tested in fixed point and then in double.
        RlTextureBoxRoutinesInstall(f.texture, f.fixedPoint);
        std::string requests = f.line;
        for (const Rectangle &k : rectangles)
            requests += std::string("box ") + f.name + " " + std::to_string(k.n) + " " + Text(k.r[0]) + " " +
                        Text(k.r[1]) + " " + Text(k.r[2]) + " " + Text(k.r[3]) + "\n";
        const std::vector<Values> expected = Oracle(requests);
        ASSERT_EQ(expected.size(), rectangles.size());
        for (size_t i = 0; i < rectangles.size(); ++i) {
            const Rectangle &k = rectangles[i];
            for (LtInt32 count : {3, 1}) {
                // The sums are not yet a mean: dividing by the area, and by 255 for bytes, gives
                // the colour. The oracle's line holds the three sums and then the area, hence
                // expected[i][3] below.
                Values sums(3, 0);
                double area = 0;
                RlTextureRectangleIntegrate(f.texture, k.r, k.n, count, sums.data(), &area);
                sums.resize(size_t(count));
                ExpectNear(sums, expected[i], 1e-9, "sums " + std::to_string(i));
                EXPECT_NEAR(area, expected[i][3], 1e-9 * std::max(1.0, expected[i][3])) << i;
            }
        }
    }
}

TEST_F(TextureSampleTest, TheExactFormIsTheTexelsTrueIntegral)
{
    RlTexture *bytes = ReadBitmap(6, 5, 51, kTableFlags);
    RlTexture *twin = ReadBitmap(6, 5, 51, kPyramidFlags);
    ASSERT_NE(bytes, nullptr);
    ASSERT_NE(twin, nullptr);
    // Zero selects the double routines. Fixed-point ones round positions to eighths of a texel and
    // could not meet the true integral.
    RlTextureBoxRoutinesInstall(bytes, 0);
    std::mt19937 random(52);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<std::vector<double>> rectangles(500);
    std::string requests = Line(twin);
    for (auto &r : rectangles) {
        // The lower bounds are drawn first and the upper ones derived from them. No side is longer
        // than 0.9, or 5.4 of the 6 columns, so a threshold of 100 is far out of reach.
        r = {unit(random) * 3 - 1.5, 0, unit(random) * 3 - 1.5, 0};
        r[1] = r[0] + unit(random) * 0.9, r[3] = r[2] + unit(random) * 0.9;
        requests += "integral " + Text(r[0]) + " " + Text(r[1]) + " " + Text(r[2]) + " " + Text(r[3]) + "\n";
    }
    const std::vector<Values> expected = Oracle(requests);
    ASSERT_EQ(expected.size(), rectangles.size());
    for (size_t i = 0; i < rectangles.size(); ++i) {
        Values sums(3, 0);
        double area = 0;
        // A threshold no rectangle exceeds keeps every one exact.
        RlTextureRectangleIntegrate(bytes, rectangles[i].data(), 100, 3, sums.data(), &area);
        ExpectNear(sums, expected[i], 1e-9, "integral " + std::to_string(i));
        EXPECT_NEAR(area, expected[i][3], 1e-9) << i;
    }
}

TEST_F(TextureSampleTest, FixedPointSumsDoNotOverflowAtTheLimitTotal)
{
    // 1024 × 512 texels of grey 128 total exactly 2^26, the most the
    // fixed-point routines take; times 64 that is 2^32.
    const std::vector<unsigned char> grey(1024 * 512, 128);
    RlTexture *t = Build(grey, 1, 1024, 512, kTableFlags);
    ASSERT_NE(t, nullptr);
    RlTextureBoxRoutinesInstall(t, 1);
    const double whole[4] = {0, 1, 0, 1}, half[4] = {0.25, 0.75, 0, 1};
    for (const double *r : {whole, half})
        for (LtInt32 n : {1, 2}) {
            // sums and area start from zero for each combination of rectangle and threshold, so
            // one result cannot hide in another.
            double sums[3] = {}, area = 0;
            t->boxIntegralColour(t, r, n, sums, &area);
            for (double s : sums)
                EXPECT_DOUBLE_EQ(s / area / 255, 128 / 255.0) << r[0] << " " << n;
        }
}

TEST_F(TextureSampleTest, TheTableFootprintAveragesTheFootprintsRectangle)
{
    // The twin is read first on purpose: the later read leaves the footprint flags in force, and
    // these decide which method the samples below use. In the other order the context methods
    // would be installed.
    RlTexture *twin = ReadBitmap(7, 5, 61, kPyramidFlags);
    RlTexture *t = ReadBitmap(7, 5, 61, kFootprintTable);
    ASSERT_NE(twin, nullptr);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->storage, kRlTextureByteTable);
    state->activeKind = kRlAAKindScreenSample;
    // The third sample count is the threshold of the table methods, so the oracle has to be given
    // the same one.
    const LtInt32 n = state->sampleCounts[2];
    // Footprints from below a texel to wider than the texture; points
    // whose rectangles cross s = 1 and t = 0.
    struct Case
    {
        double d, s, t;
    } const cases[] = {{0.1, 0.5, 0.5}, {1.5, 0.5, 0.5},  {3, 0.95, 0.5},  {3, 0.02, 0.03},
                       {9, 0.3, 0.7},   {50, 0.97, 0.98}, {500, 0.5, 0.5}, {2.2, -0.6, 3.1}};
    std::string requests = Line(twin);
    for (const Case &k : cases) {
        // The rectangle is one pixel wide, 1/d of the texture, and so 0.5/d either way from the
        // point, held between half a texel and just under half the texture. For d = 3 that is
        // 0.1667, and around s = 0.95 it runs from 0.7833 to 1.1167, across the edge. For d = 0.1
        // the value 5 is cut to 0.4999.
        const double hs = std::clamp(0.5 / k.d, t->halfTexelS, 0.4999);
        const double ht = std::clamp(0.5 / k.d, t->halfTexelT, 0.4999);
        requests += "box fixed " + std::to_string(n) + " " + Text(k.s - hs) + " " + Text(k.s + hs) + " " +
                    Text(k.t - ht) + " " + Text(k.t + ht) + "\n";
    }
    const std::vector<Values> expected = Oracle(requests);
    ASSERT_EQ(expected.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case &k = cases[i];
        SCOPED_TRACE(testing::Message() << "d " << k.d << " s " << k.s);
        Footprint(k.d);
        At(k.s, k.t);
        const Values &e = expected[i];
        const Values mean = {e[0] / 255 / e[3], e[1] / 255 / e[3], e[2] / 255 / e[3]};
        ExpectNear(Sample(t, 3), mean, 1e-9, "colour");
    }
    // A rectangle across s = 1 averages the texels on both sides: half of
    // the last column and half of the first, in row 2 (the exact form,
    // whose positions are not rounded to eighths of a texel).
    RlTextureBoxRoutinesInstall(t, 0);
    // The half width is 0.5/7, or half a column, so around s = 1 the rectangle covers positions
    // 6.5 to 7.5: the second half of column 6 and the first half of column 0. In t it stays within
    // row 2 of the 5.
    Footprint(7);
    At(1.0, 0.5);
    const Values got = Sample(t, 3);
    const auto *texels = static_cast<const unsigned char *>(twin->baseData);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(got[c], (texels[(2 * 7 + 6) * 3 + c] + texels[(2 * 7) * 3 + c]) / 2.0 / 255, 1e-9) << c;
}

TEST_F(TextureSampleTest, DegenerateAndUndefinedFootprintsFallBackAsTheyShould)
{
    RlTexture *t = ReadBitmap(4, 4, 71, kFootprintPyramid);
    ASSERT_NE(t, nullptr);
    state->activeKind = kRlAAKindLightLoop;
    // The values index the oracle's answers, so their order has to match the order of the three
    // requests below.
    enum Expect
    {
        kNearest,
        kCoarsest,
        kLevelOne
    };
    // Each case starts from footprint 2 at (0.3, 0.6) and spoils one thing.
    struct Case
    {
        const char *what;
        std::function<void(RlShadingContext *, RlShaderGlobals *)> spoil;
        // The cases fall in two groups. Without a usable length or scale, or with a negative
        // guard, there is no footprint to ask for and the nearest texel is read. Where a footprint
        // is asked for but its projection is undefined, the coarsest level is taken.
        Expect expect;
    } const cases[] = {
        {"nothing", [](RlShadingContext *, RlShaderGlobals *) {}, kLevelOne},
        {"no length along s", [](RlShadingContext *, RlShaderGlobals *g) { g->ds = 0; }, kNearest},
        {"negative length", [](RlShadingContext *, RlShaderGlobals *g) { g->ds = -1; }, kNearest},
        {"length not a number", [](RlShadingContext *, RlShaderGlobals *g) { g->ds = kNaN; }, kNearest},
        {"filtering off", [](RlShadingContext *c, RlShaderGlobals *) { c->imageDefaultScale = 0; }, kNearest},
        {"negative guard", [](RlShadingContext *, RlShaderGlobals *g) { g->footprintGuard = -0.5; },
         kNearest},
        {"point not a number", [](RlShadingContext *, RlShaderGlobals *g) { g->P[0] = kNaN; }, kCoarsest},
        {"infinite length", [](RlShadingContext *, RlShaderGlobals *g) { g->ds = kInf; }, kCoarsest},
        {"derivative not a number", [](RlShadingContext *, RlShaderGlobals *g) { g->dPdt[1] = kNaN; },
         kCoarsest},
        {"parallel derivatives",
         [](RlShadingContext *, RlShaderGlobals *g) { g->dPdt[0] = 1, g->dPdt[1] = 0; }, kCoarsest},
        {"no t derivative on screen",
         [](RlShadingContext *, RlShaderGlobals *g) { g->dPdt[1] = 0, g->dPdt[2] = 1; }, kCoarsest},
        // A perspective view with w = -z, the point on its eye plane.
        {"w = 0",
         [this](RlShadingContext *, RlShaderGlobals *g) {
             // An assertion that fails inside the lambda leaves the lambda only; the case is then
             // still sampled.
             ASSERT_EQ(projection->Set(kEyePlane), 0u);
             double screen[4] = {};
             ASSERT_EQ(LiViewProjectWorldToScreen(g->P, screen), 0u);
             // Proves that the case really puts w at zero and not just near it, where an ordinary
             // footprint could come out.
             ASSERT_EQ(screen[3], 0.0);
         },
         kCoarsest},
        {"projection fails",
         [this](RlShadingContext *, RlShaderGlobals *) { ASSERT_EQ(projection->Fail(), 0u); }, kCoarsest},
        {"no image size", [](RlShadingContext *c, RlShaderGlobals *) { c->imageWidth = nullptr; }, kCoarsest},
    };
    // Footprint 1 stands for the coarsest level and footprint 2 for the 2 by 2 level, both with no
    // bias.
    const std::vector<Values> expected =
        Oracle(Line(t) + "nearest 0.3 0.6\nmipfoot 1 0 0.3 0.6\nmipfoot 2 0 0.3 0.6\n");
    ASSERT_EQ(expected.size(), 3u);
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // Each round restores everything a case can spoil: view, image width, scale, point,
        // derivatives, guard, lengths and coordinates. A new case that changes another field needs
        // it restored here too, or it leaks into the cases after it.
        ASSERT_EQ(projection->Set(kIdentity), 0u);
        context->imageWidth = &edge;
        context->imageDefaultScale = 1;
        for (int i = 0; i < 3; ++i)
            g->P[i] = 0, g->dPds[i] = i == 0, g->dPdt[i] = i == 1;
        g->footprintGuard = 0;
        Footprint(2);
        At(0.3, 0.6);
        // Runs after the reset, so that its change is what the sample sees.
        k.spoil(context, g);
        ExpectNear(Sample(t, 3), expected[k.expect], 1e-12, "pyramid");
    }
    // A coordinate that is not a number reads the first texel's place.
    ASSERT_EQ(projection->Set(kIdentity), 0u);
    // The last case left the width pointer null, so the set-up is repeated before the coordinates
    // are tested.
    context->imageWidth = &edge;
    context->imageDefaultScale = 1;
    for (int i = 0; i < 3; ++i)
        g->P[i] = 0, g->dPds[i] = i == 0, g->dPdt[i] = i == 1;
    g->footprintGuard = 0;
    Footprint(2);
    At(kNaN, kNaN);
    const std::vector<Values> origin = Oracle(Line(t) + "mipfoot 2 0 0 0\n");
    ASSERT_EQ(origin.size(), 1u);
    ExpectNear(Sample(t, 3), origin[0], 1e-12, "not a number");
    // Reading this texture also changes the flags to the footprint table. The coordinates are
    // still not numbers, and all that is asked of the result is that it is finite.
    RlTexture *table = ReadBitmap(4, 4, 71, kFootprintTable);
    ASSERT_NE(table, nullptr);
    const Values mean = Sample(table, 3);
    for (double v : mean)
        EXPECT_TRUE(std::isfinite(v));
}

TEST_F(TextureSampleTest, ContextMethodsFilterTheDecomposedRectangles)
{
    RlTexture *pyramid = ReadBitmap(8, 8, 81, kPyramidFlags);
    RlTexture *table = ReadBitmap(8, 8, 81, kTableFlags);
    ASSERT_NE(pyramid, nullptr);
    ASSERT_NE(table, nullptr);
    Flags(0xF7F);
    // Run before the counts are checked, which are expected to be those of the default quality
    // once the thread is set up.
    StartThread();
    ASSERT_EQ((std::vector<LtInt32>{state->sampleCounts[0], state->sampleCounts[1], state->sampleCounts[2]}),
              (std::vector<LtInt32>{1, 6, 2}));
    Activate();
    // Boxes (s0 s1 t0 t1) the sampler answers, and the counts in force
    // (default quality, then quality 4's).
    struct Case
    {
        // Four reals a box here; the two that the sampler's layout has besides are added when the
        // boxes are handed over.
        std::vector<double> boxes;
        // The first count is the number of boxes asked for with an area table, the second the
        // number asked for with a pyramid, and the third the threshold of the box routines.
        LtInt32 counts[3];
    } const cases[] = {
        {{0.30, 0.45, 0.20, 0.40}, {1, 6, 2}},
        {{0.51, 0.53, 0.10, 0.12}, {1, 6, 2}},
        {{0.90, 1.20, 0.60, 0.75}, {1, 6, 2}},
        {{0.00, 1.00, 0.00, 1.00}, {1, 6, 2}},
        {{0.1, 0.2, 0.1, 0.3, 0.2, 0.3, 0.1, 0.3, 0.3, 0.4, 0.1, 0.3}, {3, 9, 5}},
        {{0.6, 0.61, 0.2, 0.21, 0.61, 0.62, 0.2, 0.21}, {3, 9, 5}},
        {{0.0, 0.25, 0.5, 0.75, 0.25, 0.5, 0.5, 0.75, 0.5, 0.75, 0.5, 0.75, 0.75, 1.0, 0.5, 0.75}, {3, 9, 5}},
    };
    std::string mipRequests = Line(pyramid), tableRequests = Line(pyramid);
    for (const Case &k : cases) {
        const size_t count = k.boxes.size() / 4;
        mipRequests += "mipctx " + Text(pyramid->levelBias) + " " + std::to_string(count);
        for (double v : k.boxes)
            mipRequests += " " + Text(v);
        mipRequests += "\n";
        // The threshold is shared out among the boxes by whole division: 5 over 3 boxes is 1, over
        // 2 is 2 and over 4 is 1. A box taken with the undivided threshold could use another form
        // and give other sums.
        for (size_t j = 0; j < count; ++j)
            tableRequests += "box fixed " + std::to_string(k.counts[2] / LtInt32(count)) + " " +
                             Text(k.boxes[4 * j]) + " " + Text(k.boxes[4 * j + 1]) + " " +
                             Text(k.boxes[4 * j + 2]) + " " + Text(k.boxes[4 * j + 3]) + "\n";
    }
    // Two runs, because the pyramid requests give one line for a case and the table requests one
    // line for a box.
    const std::vector<Values> mip = Oracle(mipRequests), boxes = Oracle(tableRequests);
    ASSERT_EQ(mip.size(), std::size(cases));
    // Runs on through the cases, as the table answers form one flat list: the first four cases use
    // one line each and the fifth uses three.
    size_t box = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case &k = cases[i];
        SCOPED_TRACE(i);
        for (int c = 0; c < 3; ++c)
            state->sampleCounts[c] = k.counts[c];
        Sampler().boxes.clear();
        for (size_t j = 0; j < k.boxes.size(); j += 4)
            Sampler().boxes.insert(Sampler().boxes.end(),
                                   {k.boxes[j], k.boxes[j + 1], k.boxes[j + 2], k.boxes[j + 3], 0, 0});
        ExpectNear(Sample(pyramid, 3), mip[i], 1e-12, "pyramid");
        // These records belong to the pyramid sample just made and have to be read before the
        // table sample overwrites them. A pyramid asks for mode 2 without clamping, a table for
        // mode 1 with it.
        EXPECT_EQ(Sampler().mode, 2);
        EXPECT_EQ(Sampler().clamp, 0);
        EXPECT_EQ(Sampler().threshold, 0.45);
        EXPECT_EQ(Sampler().countIn, k.counts[1]);
        // An impossible size, so that the checks after the table sample show that this call set
        // the least half widths to the table's half texels.
        state->minHalfS = state->minHalfT = -1;
        double sums[3] = {}, area = 0;
        // Sums and areas are added over the boxes and divided once, which weighs each box by its
        // area. The mean of the boxes' means would differ when their areas do.
        for (size_t j = 0; j < k.boxes.size() / 4; ++j, ++box) {
            // Stops at a short answer from the oracle before it is read past its end.
            ASSERT_LT(box, boxes.size());
            for (int c = 0; c < 3; ++c)
                sums[c] += boxes[box][c];
            area += boxes[box][3];
        }
        ExpectNear(Sample(table, 3), Values{sums[0] / 255 / area, sums[1] / 255 / area, sums[2] / 255 / area},
                   1e-9, "table");
        EXPECT_EQ(Sampler().mode, 1);
        EXPECT_EQ(Sampler().clamp, 1);
        EXPECT_EQ(Sampler().countIn, k.counts[0]);
        EXPECT_EQ(state->minHalfS, table->halfTexelS);
        EXPECT_EQ(state->minHalfT, table->halfTexelT);
    }
}

TEST_F(TextureSampleTest, AFailedOrEmptyDecompositionFallsBackToTheNearestTexel)
{
    RlTexture *pyramid = ReadBitmap(8, 8, 91, kPyramidFlags);
    RlTexture *table = ReadBitmap(8, 8, 91, kTableFlags);
    ASSERT_NE(pyramid, nullptr);
    ASSERT_NE(table, nullptr);
    Flags(0xF7F);
    Activate();
    At(0.7, 0.2);
    struct Case
    {
        const char *what;
        std::vector<double> boxes;
        LtStatus status;
        // True asks for exactly the point sample. The other cases need only a finite result.
        bool nearest;
    } const cases[] = {
        {"not available", {0.1, 0.2, 0.1, 0.2, 0, 0}, kNotAvailable, true},
        {"no rectangles", {}, 0, true},
        {"not a number", {kNaN, kNaN, kNaN, kNaN, 0, 0}, 0, false},
        {"empty", {0.3, 0.3, 0.4, 0.4, 0, 0}, 0, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Sampler().boxes = k.boxes;
        Sampler().status = k.status;
        // The sample is expected to answer status 0 in these cases too, so a failed decomposition
        // does not reach the caller. The first case holds a usable box, so it falls back because
        // of the status and not for lack of boxes.
        for (RlTexture *t : {pyramid, table}) {
            Values nearest(3, -1);
            ASSERT_EQ(LiTextureSamplePoint(nearest.data(), 3, t), 0u);
            const Values got = Sample(t, 3);
            for (double v : got)
                EXPECT_TRUE(std::isfinite(v));
            if (k.nearest) {
                EXPECT_EQ(got, nearest);
            }
        }
    }
    // An empty rectangle adds no area: the mean of nothing is zero.
    Sampler().boxes = {0.3, 0.3, 0.4, 0.4, 0, 0};
    Sampler().status = 0;
    // This is not the nearest texel: a box was answered, so the method goes on to filter, and must
    // not divide by the zero area.
    EXPECT_EQ(Sample(table, 3), (Values{0, 0, 0}));
    // Without an active context, or without derivatives, the nearest texel.
    Values nearest(3, -1);
    ASSERT_EQ(LiTextureSamplePoint(nearest.data(), 3, table), 0u);
    // The count must stand still through both samples below, which shows that the fallback is
    // decided before the sampler is asked.
    const LtInt32 callsBefore = Sampler().calls;
    g->ds = 0;
    EXPECT_EQ(Sample(table, 3), nearest);
    // Restored so that the next sample can fall back for one reason only, the contexts being off.
    g->ds = 0.02;
    state->contextsOn = 0;
    EXPECT_EQ(Sample(table, 3), nearest);
    EXPECT_EQ(Sampler().calls, callsBefore);
}

TEST_F(TextureSampleTest, TheImageScaleMultipliesTheDerivativeLengths)
{
    RlTexture *t = ReadBitmap(4, 4, 101, kFootprintPyramid);
    ASSERT_NE(t, nullptr);
    state->activeKind = kRlAAKindScreenSample;
    // The scale the image start derives from the sharpness, and the
    // footprint a length that alone gives footprint 2 then has.
    struct Case
    {
        // d is twice the scale because the length is set for footprint 2: at scale 1.5 a length of
        // 0.02 counts as 0.03, or 3 pixels of 100. Scale 0 turns filtering off, and its d is not
        // used.
        double scale, d;
    } const cases[] = {{1, 2}, {2, 4}, {0.5, 1}, {1.5, 3}, {0, 0}};
    std::string requests = Line(t);
    for (const Case &k : cases)
        requests += k.scale == 0 ? "nearest 0.35 0.8\n" : "mipfoot " + Text(k.d) + " 0 0.35 0.8\n";
    const std::vector<Values> expected = Oracle(requests);
    ASSERT_EQ(expected.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].scale);
        context->imageDefaultScale = cases[i].scale;
        Footprint(2);
        At(0.35, 0.8);
        ExpectNear(Sample(t, 3), expected[i], 1e-12, "scaled");
    }
}

TEST_F(TextureSampleTest, TheFootprintIsTheProjectedParallelogramsExtents)
{
    // The context keeps the addresses of these locals until TearDown puts the saved pointers back.
    // Their values must agree with the 640 480 written into the requests.
    LtNat32 width = 640, height = 480;
    context->imageWidth = &width, context->imageHeight = &height;
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // A perspective view down -z from the origin: w = -z (and a depth
    // z + 1, which keeps the matrix invertible).
    const double perspective[16] = {1, 0, 0.1, 0, 0, 1.5, 0, 0, 0, 0, 1, 1, 0, 0, -1, 0};
    // The same kind of view with the footprint on its eye plane: w = 0.
    const double *flat = kEyePlane;
    struct Case
    {
        const double *matrix;
        // us and ut are unit directions that become the derivatives, a and b the lengths along
        // them. The last three cases have no proper parallelogram on screen: w is zero, the
        // directions are parallel, or one points straight along the view.
        double P[3], us[3], ut[3], a, b, size;
    } const cases[] = {
        {identity, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0.01, 0.02, 4},
        {identity, {0.2, 0.1, 0}, {1, 0, 0}, {0.6, 0.8, 0}, 0.01, 0.01, 64},
        {identity, {0, 0, 0}, {0.8, 0.6, 0}, {-0.6, 0.8, 0}, 0.003, 0.05, 300},
        {perspective, {0.3, -0.2, -4}, {1, 0, 0}, {0, 0, 1}, 0.2, 0.3, 16},
        {perspective, {-1, 0.5, -2}, {0, 0.6, 0.8}, {0.8, 0, -0.6}, 0.05, 0.04, 512},
        {perspective, {0, 0, -10}, {1, 0, 0}, {0, 1, 0}, 1e-9, 1e-9, 1},
        {flat, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0.01, 0.02, 4},
        {identity, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, 0.01, 0.02, 4},
        {identity, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}, 0.01, 0.02, 4},
    };
    std::string requests;
    for (const Case &k : cases) {
        requests += "footprint";
        for (int i = 0; i < 16; ++i)
            requests += " " + Text(k.matrix[i]);
        for (const double *v : {k.P, k.us, k.ut})
            for (int i = 0; i < 3; ++i)
                requests += " " + Text(v[i]);
        requests += " " + Text(k.a) + " " + Text(k.b) + " " + Text(k.size) + " 640 480\n";
    }
    const std::vector<Values> expected = Oracle(requests);
    ASSERT_EQ(expected.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case &k = cases[i];
        SCOPED_TRACE(i);
        ASSERT_EQ(projection->Set(k.matrix), 0u);
        for (int j = 0; j < 3; ++j)
            g->P[j] = k.P[j], g->dPds[j] = k.us[j], g->dPdt[j] = k.ut[j];
        // Minus one is no possible extent, so an output left unwritten fails the comparison.
        double s = -1, t = -1;
        // The lengths are passed as arguments, while the point and the derivatives come from the
        // shader globals set just above.
        RlTextureFootprint(k.a, k.b, &s, &t, k.size);
        ExpectNear({s, t}, expected[i], 1e-9, "footprint");
    }
}

TEST_F(TextureSampleTest, WholeTexelMeansEqualImageMagicksCropMeans)
{
    RlTexture *t = ReadBitmap(9, 7, 111, kTableFlags);
    ASSERT_NE(t, nullptr);
    // The path of the bitmap just read, so the outside tool measures the same file as the texture
    // was made from.
    const std::string path = files.back();
    // Whole-texel rectangles (column, row, width, height), at least two
    // texels a side so that threshold 1 takes the whole-texel form.
    struct Case
    {
        int x, y, w, h;
    } const cases[] = {{0, 0, 9, 7}, {0, 0, 2, 2}, {3, 1, 4, 5}, {7, 5, 2, 2}, {1, 4, 8, 3}, {5, 0, 2, 7}};
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.w << "x" << k.h << "+" << k.x << "+" << k.y);
        const std::string command = "convert '" + path + "' -crop " + std::to_string(k.w) + "x" +
                                    std::to_string(k.h) + "+" + std::to_string(k.x) + "+" +
                                    std::to_string(k.y) +
                                    " -format '%[fx:mean.r] %[fx:mean.g] %[fx:mean.b]' info:";
        // popen starts a shell and succeeds even when the command is not found, so a missing tool
        // shows only in the count of numbers read.
        FILE *pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        double means[3] = {-1, -1, -1};
        const int read = std::fscanf(pipe, "%lf %lf %lf", &means[0], &means[1], &means[2]);
        // Closed before the count is checked, so that a failure does not leave the pipe open.
        pclose(pipe);
        ASSERT_EQ(read, 3);
        // Just inside the texel edges, so that no bound rounds to its
        // neighbour's eighth.
        const double r[4] = {(k.x + 0.01) / 9, (k.x + k.w - 0.01) / 9, (k.y + 0.01) / 7,
                             (k.y + k.h - 0.01) / 7};
        for (LtInt32 fixedPoint : {1, 0}) {
            RlTextureBoxRoutinesInstall(t, fixedPoint);
            double sums[3] = {}, area = 0;
            RlTextureRectangleIntegrate(t, r, 1, 3, sums, &area);
            // The tolerance is much wider than in the other tests because the means arrive as
            // printed decimals with few digits. Dividing by the area and by 255 brings the sums to
            // the same 0 to 1 scale.
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(sums[c] / area / 255, means[c], 1e-5) << fixedPoint << " " << c;
        }
    }
}
