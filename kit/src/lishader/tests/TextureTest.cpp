// Textures (sharing by name runs over the driver module's images, in
// tests/images): two reads of one file sharing a record, files found along
// both image search paths and refused when they are missing, folders,
// pipes or damaged, oversized images with and without
// a reducer, the pyramid layouts against a numpy reimplementation, the
// summed-area tables against numpy's cumulative sums, image conversion,
// properties, descriptions, data links and the controls.
#include "PythonOracle.h"
#include "ShadingFixture.h"
#include "TextureFiles.h"
#include "si_tex.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

// The refusal status that the property, description, data-link and search-path calls answer for a
// bad key, argument or block. The tests compare it exactly, so another error code fails them as
// surely as success would.
constexpr LtStatus kBad = 0x20000012;
// The kit's mode flags without bit 0 build pyramids; the default builds
// summed-area tables.
constexpr LtNat32 kPyramidFlags = 0xF7E, kTableFlags = 0xF7F;

// Makes an image of repeatable noise: mt19937 gives the same sequence for a seed everywhere, so a
// failure can be run again with the same pixels. Depth is eight bits a channel. A null name leaves
// the image unnamed, and the caller destroys the result.
LtImage ImageOf(LtNat32 width, LtNat32 height, LtNat32 channels, const char *name, unsigned seed = 1)
{
    LtImage image = TestImageCreate(width, height, channels * 8);
    std::mt19937 random(seed);
    for (size_t i = 0; i < TestImageBytes(image); ++i)
        image->data[i] = static_cast<unsigned char>(random());
    if (name)
        TestImageSetName(image, name);
    return image;
}

// The area table entry T[y][x] of channel k.
template <typename S>
S Entry(const RlTexture *t, LtInt32 y, LtInt32 x, LtInt32 k)
{
    // The stride is counted in entries and not in bytes, since the index is applied after the
    // cast. S has to match the storage: LtNat32 for a byte table, double for a float table.
    return static_cast<const S *>(t->table)[size_t(y) * t->tableStride + size_t(x) * t->channels + k];
}

// The first record of the context's shared texture list, read afresh at each call. Null means the
// list is empty, which is how the tests see that the last destroy also unlinked its record.
RlTexture *Head()
{
    return static_cast<RlTexture *>(*RlShadingContextGet()->textureList);
}

// Writes the cases to the numpy oracle and answers its lines.
std::vector<std::string> Oracle(const std::string &input)
{
    return RunPythonOracle("texture_oracle.py", input);
}

// Gives each test its own temporary folder and a record of the diagnostics posted, and removes
// both the files and the search paths it set when the test ends.
class TextureTest : public ShadingTest
{
protected:
    void InstallMore() override
    {
        ShadingTest::InstallMore();
        InstallTextureFileModules();
    }
    void SetUp() override
    {
        ShadingTest::SetUp();
        RecordDiagnostics();
        // A fatal failure here keeps the test body from running, but TearDown still runs.
        ASSERT_NE(mkdtemp(folder), nullptr);
    }
    void TearDown() override
    {
        // Both search paths go back to null, the value ControlsKeepTheirValues expects to find
        // before it sets them.
        for (LtNat32 code : {0x50017u, 0x50018u}) {
            LtData none = RlDataText(nullptr);
            LiControlSet(code, &none);
        }
        // Last made first: a folder's files go before it.
        for (auto f = files.rbegin(); f != files.rend(); ++f)
            std::remove(f->c_str());
        // Only an empty folder can be removed, so a test that creates something without
        // registering it through File leaves the folder behind.
        rmdir(folder);
        ShadingTest::TearDown();
    }
    // Sets the mode flags that decide between pyramid and area table, so a test calls it ahead of
    // the build that depends on it. A failed ASSERT leaves only this helper; the test itself goes
    // on.
    void Flags(LtNat32 flags)
    {
        const LtData value = RlDataNat32(flags, LtTypeBitfield);
        ASSERT_EQ(LiControlSet(0x5001C, &value), 0u);
    }
    // The data points into the caller's string. ControlsKeepTheirValues changes that string
    // afterwards to check that the control holds a copy of its own.
    void Path(LtNat32 code, const std::string &path)
    {
        const LtData value = RlDataText(path.c_str());
        ASSERT_EQ(LiControlSet(code, &value), 0u);
    }
    // A file of this test's folder (removed at its end).
    std::string File(const std::string &relative)
    {
        // Only the name is registered; nothing is created. A name that never becomes a file does
        // no harm, as the result of its removal is ignored. Folders must be registered before the
        // files inside them, because removal runs backwards.
        files.push_back(std::string(folder) + "/" + relative);
        return files.back();
    }
    // Writes three-channel noise and answers the full path. The check is an EXPECT because gtest's
    // ASSERT can't be used in a function that returns a value, so the path comes back even when
    // the write fails.
    std::string WriteBitmap(const std::string &relative, LtNat32 width, LtNat32 height, unsigned seed = 1)
    {
        const std::string path = File(relative);
        LtImage image = ImageOf(width, height, 3, nullptr, seed);
        EXPECT_EQ(TestImageWriteBitmap(image, path), 0u);
        LiImageDestroy(image);
        return path;
    }
    // The message numbers in the order they were posted. Comparing the whole list checks the order
    // and also that nothing extra was posted.
    std::vector<LtNat32> Messages()
    {
        std::vector<LtNat32> messages;
        for (const RecordedDiagnostic &d : Recorded())
            messages.push_back(d.message);
        return messages;
    }
    // A writable array and not a constant, since mkdtemp replaces the six X's in place. Until
    // SetUp has run, this is only a template and no path may be built from it.
    char folder[32] = "/tmp/textureXXXXXX";
    // Paths in the order they were registered, which TearDown walks from the back.
    std::vector<std::string> files;
};

} // namespace

TEST_F(TextureTest, TwoReadsOfOneFileShareOneRecordFreedOnce)
{
    const std::string path = WriteBitmap("wall.bmp", 6, 5);
    // The path is absolute, so no search path is needed. The 3 is the number of channels asked
    // for.
    RlTexture *a = LiTextureRead(path.c_str(), 3);
    ASSERT_NE(a, nullptr);
    RlTexture *b = LiTextureRead(path.c_str(), 3);
    ASSERT_EQ(b, a);
    EXPECT_EQ(a->referenceCount, 2);
    // The second read found the shared record: one file read in all.
    EXPECT_EQ(RecordedWith(539).size(), 1u);
    // The source image follows the record's life: the first destroy only lowers the count from 2
    // to 1 and leaves image and list entry alone, the second takes both away.
    LtImage source = LiTextureGetSourceImage(a);
    ASSERT_TRUE(TestImageIsLive(source));
    LiTextureDestroy(b);
    EXPECT_TRUE(TestImageIsLive(source));
    EXPECT_EQ(Head(), a);
    LiTextureDestroy(a);
    EXPECT_FALSE(TestImageIsLive(source));
    EXPECT_EQ(Head(), nullptr);
}

TEST_F(TextureTest, FilesAreFoundAlongBothSearchPathsAndKeepTheRequestedName)
{
    // The three folders are registered ahead of the bitmaps put into them, so they are empty when
    // their turn to be removed comes.
    for (const char *sub : {"first", "second", "third"})
        ASSERT_EQ(mkdir(File(sub).c_str(), 0700), 0);
    // Each bitmap has a size of its own, so the width and height checked below tell which file the
    // search really opened.
    WriteBitmap("first/a.bmp", 3, 3, 5);
    WriteBitmap("second/b.bmp", 2, 7, 6);
    // Along the first path a folder and a pipe of the name are passed over
    // (a pipe would hold the search until a writer came).
    ASSERT_EQ(mkdir(File("first/c.bmp").c_str(), 0700), 0);
    WriteBitmap("third/c.bmp", 4, 1, 7);
    ASSERT_EQ(mkfifo(File("first/d.bmp").c_str(), 0600), 0);
    WriteBitmap("second/d.bmp", 1, 2, 8);
    const std::string root(folder);
    // The path holds a folder that doesn't exist and an empty entry, and the second path ends in a
    // slash; none of these may stop the search. For "d.bmp", the pipe in first is passed over,
    // third has no such name, and second gives the 1 x 2 file.
    Path(0x50017, "/nonexistent;" + root + "/first;;" + root + "/third");
    Path(0x50018, root + "/second/");
    struct Case
    {
        const char *name;
        LtNat32 width, height;
    } const cases[] = {{"a.bmp", 3, 3}, {"b.bmp", 2, 7}, {"c.bmp", 4, 1}, {"d.bmp", 1, 2}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        RlTexture *t = LiTextureRead(k.name, 3);
        ASSERT_NE(t, nullptr);
        // The record carries the name as asked for, "b.bmp", and not the path under second where
        // the file was found.
        EXPECT_STREQ(t->name, k.name);
        EXPECT_EQ(t->width, k.width);
        EXPECT_EQ(t->height, k.height);
        // Later reads of the name share it.
        EXPECT_EQ(LiTextureRead(k.name, 3), t);
        // Two reads took two references on one record, so two destroys are needed. Were one left
        // out, the list would not be empty after the loop.
        LiTextureDestroy(t);
        LiTextureDestroy(t);
    }
    EXPECT_EQ(Head(), nullptr);
}

TEST_F(TextureTest, UnreadableFilesPostTheirNameAndGiveNoTexture)
{
    const std::string good = WriteBitmap("good.bmp", 8, 8);
    std::string bytes;
    {
        // The inner block closes the stream before the damaged copies are written.
        std::ifstream in(good, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        bytes = all.str();
    }
    const std::string truncated = File("truncated.bmp"), corrupt = File("corrupt.bmp"),
                      pipe = File("pipe.bmp"), folderName = File("folder.bmp"), empty = File("empty.bmp");
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is read. The half that is kept starts with the header, so the file still
    // looks like a bitmap but runs out of pixel data.
    std::ofstream(truncated, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    // A bitmap has no check sum: the damage is to its header's bit count.
    std::string damaged = bytes;
    // Makes sure that the byte changed next exists.
    ASSERT_GT(damaged.size(), 30u);
    // In a bitmap, bytes 28 and 29 hold the bits per pixel, after the 14-byte file header and 14
    // bytes of the next one. Thirteen is no depth the format defines, while the file's length and
    // the rest of its bytes stay right.
    damaged[28] = 13;
    std::ofstream(corrupt, std::ios::binary) << damaged;
    std::ofstream(empty, std::ios::binary) << "";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    ASSERT_EQ(mkdir(folderName.c_str(), 0700), 0);
    // Not registered through File, as it is never created.
    const std::string missing = std::string(folder) + "/missing.bmp";
    // The image reader says why between the texture's messages: 517 for a
    // name it finds no file of, 518 for a file no driver reads. A folder
    // and a pipe are refused before the reader is asked (a pipe would hold
    // the read until a writer came): they are no image.
    const struct
    {
        // The name read and the full list of messages it must post. Each list opens with 538 and
        // closes with 516; only the reader's own message between them differs.
        std::string name;
        std::vector<LtNat32> messages;
    } cases[] = {{missing, {538, 517, 516}},   {folderName, {538, 516}},   {pipe, {538, 516}},
                 {truncated, {538, 518, 516}}, {corrupt, {538, 518, 516}}, {empty, {538, 518, 516}}};
    for (const auto &[name, messages] : cases) {
        SCOPED_TRACE(name);
        // Drops what the case before posted, since the whole record is compared with this case's
        // list.
        Recorded().clear();
        EXPECT_EQ(LiTextureRead(name.c_str(), 3), nullptr);
        EXPECT_EQ(Messages(), messages);
        ASSERT_EQ(RecordedWith(516).size(), 1u);
        const RecordedDiagnostic d = RecordedWith(516)[0];
        EXPECT_EQ(d.status, 0x20000000u);
        EXPECT_EQ(d.module, 5u);
        ASSERT_EQ(d.arguments.size(), 1u);
        EXPECT_STREQ(d.arguments[0].value.str, name.c_str());
        // A failed read must not leave a half-made record in the shared list, where a later read
        // of the name could find it.
        EXPECT_EQ(Head(), nullptr);
    }
    // An empty and a null name must answer null; what they post is not checked.
    for (const char *name : {"", static_cast<const char *>(nullptr)})
        EXPECT_EQ(LiTextureRead(name, 3), nullptr);
}

namespace
{

// What the two hooks below share with the test. They are plain functions with no argument for
// private data, so their setting and their record live in a static object.
struct Reducer
{
    bool refuse = false;
    // Kept for counting only: ReleaseReduced destroys each image right after adding it, so the
    // pointers must not be followed.
    std::vector<LtImage> released;
};
Reducer &Reduce()
{
    static Reducer reducer;
    return reducer;
}

// Stands in for an application's reducer. It answers null to refuse, and also for a mode other
// than 1, so the halving case passes only when the hook is called with mode 1. The result is fresh
// noise and not a scaled copy, as the test looks at its size and name alone. Widths round up: 4097
// gives 2049.
LtImage HalveImage(LtImage image, LtInt32 mode)
{
    if (Reduce().refuse || mode != 1)
        return nullptr;
    LtImage half = ImageOf((image->width + 1) / 2, image->height, 3, "reduced copy");
    return half;
}

// Takes the reduced image back and frees it. The test expects exactly one entry for each texture
// built, so an image released twice or not at all shows.
LtStatus ReleaseReduced(LtImage image)
{
    Reduce().released.push_back(image);
    LiImageDestroy(image);
    return 0;
}

} // namespace

TEST_F(TextureTest, OversizedImagesFailUnlessTheReducerShrinksThem)
{
    RlShadingContext *c = RlShadingContextGet();
    // One texel wider than the largest edge the builds accept: 4096 is built elsewhere in these
    // tests and 4097 is refused.
    LtImage wide = ImageOf(4097, 10, 3, "wide");
    struct Case
    {
        const char *name;
        // Null for no hook at all, which is a different case from a hook that refuses: without one
        // the messages go on to 536 and 537, with a refusal they end at 1392. Neither gives a
        // texture.
        LtFunc reducer;
        bool refuse;
        std::vector<LtNat32> messages;
        bool built;
    } const cases[] = {
        {"no reducer", nullptr, false, {535, 1392, 536, 537}, false},
        {"reducer refuses", reinterpret_cast<LtFunc>(HalveImage), true, {535, 1392}, false},
        {"reducer halves", reinterpret_cast<LtFunc>(HalveImage), false, {535, 1392, 1393, 536}, true},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // Sets whether this case refuses and empties the list of released images, so the count
        // below belongs to this case alone.
        Reduce() = Reducer{k.refuse, {}};
        c->imageReduceHook = k.reducer;
        c->reducedImageReleaseHook = reinterpret_cast<LtFunc>(ReleaseReduced);
        Recorded().clear();
        RlTexture *t = LiTextureCreate(wide, 3);
        EXPECT_EQ(Messages(), k.messages);
        ASSERT_EQ(RecordedWith(1392).size(), 1u);
        EXPECT_STREQ(RecordedWith(1392)[0].arguments[0].value.str, "wide");
        EXPECT_EQ(t != nullptr, k.built);
        // The remaining checks concern the reduced copy, which exists only where a texture was
        // built.
        if (!t)
            continue;
        EXPECT_STREQ(RecordedWith(1393)[0].arguments[0].value.str, "reduced copy");
        EXPECT_EQ(t->width, 2049u);
        EXPECT_STREQ(t->name, "reduced copy");
        // Checked before the texture is destroyed: the reduced copy has already been released when
        // LiTextureCreate returns, so the texture can't depend on that image's pixels.
        EXPECT_EQ(Reduce().released.size(), 1u);
        EXPECT_EQ(RecordedWith(537).size(), 0u);
        LiTextureDestroy(t);
    }
    // The hooks belong to the context and not to the texture, so they are taken out before
    // anything else is built with it.
    c->imageReduceHook = c->reducedImageReleaseHook = nullptr;
    LiImageDestroy(wide);
}

TEST_F(TextureTest, PyramidLayoutsHaveTheirLevelSizes)
{
    Flags(kPyramidFlags);
    struct Case
    {
        const char *name;
        // Plain levels halve rounding up and keep the source's shape: 5 x 3 gives 3 x 2, 2 x 1 and
        // 1 x 1. Bordered ones are square and halve rounding down: 300, 150, 75, 37, 18 and so on.
        // A plain 1 x 1 still gets one coarser level, a bordered one gets none.
        LtInt32 bordered, width, height, minimum;
        std::vector<LtNat32> widths, heights; // coarsest first, finest last
        LtNat32 size;
    } const cases[] = {
        {"1 x 1 plain", 0, 1, 1, 0, {1, 1}, {1, 1}, 1},
        {"1 x 1 bordered", 1, 1, 1, 0, {1}, {1}, 1},
        {"5 x 3 plain", 0, 5, 3, 0, {1, 2, 3, 5}, {1, 1, 2, 3}, 5},
        {"200 x 100 bordered at least 300",
         1,
         200,
         100,
         300,
         {1, 2, 4, 9, 18, 37, 75, 150, 300},
         {1, 2, 4, 9, 18, 37, 75, 150, 300},
         300},
        {"6 x 3 bordered", 1, 6, 3, 0, {1, 2, 4, 8}, {1, 2, 4, 8}, 8},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<unsigned char> data(size_t(k.width) * k.height * 3, 200);
        // The arguments are border, adopt, data, pixel type (0 for bytes, 3 for floats), channels,
        // width, height, the smallest edge wanted and a fill callback.
        RlTexture *t =
            RlTextureBuild(k.bordered, 0, data.data(), 0, 3, k.width, k.height, k.minimum, nullptr);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->storage, kRlTextureBytePyramid);
        // levelCount leaves out the finest level, so the level arrays hold one entry more than it
        // says.
        ASSERT_EQ(t->levelCount + 1, k.widths.size());
        EXPECT_EQ(t->size, k.size);
        for (size_t i = 0; i < k.widths.size(); ++i) {
            EXPECT_EQ(t->levelWidths[i], k.widths[i]) << i;
            EXPECT_EQ(t->levelHeights[i], k.heights[i]) << i;
        }
        EXPECT_EQ(t->levels[t->levelCount], t->baseData);
        // A constant source keeps its value in every level's interior.
        for (LtNat32 i = 0; i < t->levelCount; ++i) {
            // A bordered level is stored with one more texel on each side. Its first interior
            // texel is in row 1, column 1: for an edge of 4 the rows are 6 texels long and it
            // starts at byte (6 + 1) * 3 = 21. The finest level has no border, and the loop stops
            // before it.
            const size_t stride = k.bordered ? t->levelWidths[i] + 2 : t->levelWidths[i];
            const auto *level = static_cast<const unsigned char *>(t->levels[i]);
            const size_t first = k.bordered ? (stride + 1) * 3 : 0;
            EXPECT_EQ(level[first], 200) << i;
        }
        // The average is scaled to the range 0 to 1, not kept as a byte value.
        EXPECT_DOUBLE_EQ(t->averageColour[0], 200 / 255.0);
        RlTextureRelease(t, 0);
    }
}

TEST_F(TextureTest, PlainPyramidLevelsEqualANumpyReimplementation)
{
    Flags(kPyramidFlags);
    struct Case
    {
        // Odd edges and edges of one texel, where halving has to round up or an axis has nothing
        // left to halve.
        LtInt32 width, height, channels;
    } const cases[] = {{5, 3, 1}, {13, 7, 3}, {1, 9, 1}, {17, 1, 3}, {16, 10, 3}, {33, 31, 1}};
    // One line of text a case: width, height, channels, the word pyramid, then the texels. All
    // cases go to the oracle in a single run, so Python is started once.
    std::ostringstream input;
    std::vector<std::vector<unsigned char>> sources;
    for (const Case &k : cases) {
        std::mt19937 random(unsigned(k.width * 100 + k.height));
        std::vector<unsigned char> data(size_t(k.width) * k.height * k.channels);
        for (unsigned char &b : data)
            b = static_cast<unsigned char>(random());
        input << k.width << ' ' << k.height << ' ' << k.channels << " pyramid";
        for (unsigned char b : data)
            input << ' ' << int(b);
        input << '\n';
        sources.push_back(std::move(data));
    }
    const std::vector<std::string> lines = Oracle(input.str());
    ASSERT_FALSE(lines.empty());
    // Runs on across the cases and must not be reset: each case takes one line with its number of
    // levels and then one line for each level.
    size_t line = 0;
    for (size_t n = 0; n < std::size(cases); ++n) {
        const Case &k = cases[n];
        SCOPED_TRACE(::testing::Message() << k.width << " x " << k.height << " x " << k.channels);
        RlTexture *t = RlTextureBuild(0, 0, sources[n].data(), 0, k.channels, k.width, k.height, 0, nullptr);
        ASSERT_NE(t, nullptr);
        ASSERT_LT(line, lines.size());
        const LtNat32 levels = LtNat32(std::stoul(lines[line++]));
        ASSERT_EQ(t->levelCount, levels);
        for (LtNat32 finestFirst = 0; finestFirst < levels; ++finestFirst) {
            // The oracle lists the finest level first while the texture stores the coarsest first.
            // With three levels, its first line belongs to index 2, the level just below the base
            // data. The base itself is not compared.
            const LtNat32 i = levels - 1 - finestFirst;
            std::istringstream expected(lines[line++]);
            LtNat32 w = 0, h = 0;
            expected >> w >> h;
            ASSERT_EQ(t->levelWidths[i], w);
            ASSERT_EQ(t->levelHeights[i], h);
            const auto *level = static_cast<const unsigned char *>(t->levels[i]);
            for (size_t v = 0; v < size_t(w) * h * k.channels; ++v) {
                // When the line runs out, the read leaves this value untouched, and no byte equals
                // -1, so a short answer fails the comparison.
                int value = -1;
                expected >> value;
                ASSERT_EQ(int(level[v]), value) << "level " << i << " value " << v;
            }
        }
        RlTextureRelease(t, 0);
    }
}

TEST_F(TextureTest, AreaTablesEqualNumpyCumulativeSums)
{
    Flags(kTableFlags);
    struct Case
    {
        LtInt32 width, height, channels;
        bool floats;
    } const cases[] = {{7, 5, 3, false}, {1, 1, 1, false}, {9, 4, 1, true}, {6, 6, 3, true}};
    std::ostringstream input;
    // Nine significant digits are enough for a float to survive the way through text unchanged, so
    // both sides sum the same numbers.
    input.precision(9);
    std::vector<std::vector<unsigned char>> bytes;
    std::vector<std::vector<float>> floats;
    for (const Case &k : cases) {
        std::mt19937 random(unsigned(k.width * 7 + k.height));
        // The range goes below zero, so the running sums can fall as well as rise.
        std::uniform_real_distribution<float> real(-2.0f, 40.0f);
        const size_t n = size_t(k.width) * k.height * k.channels;
        bytes.emplace_back(n);
        floats.emplace_back(n);
        input << k.width << ' ' << k.height << ' ' << k.channels << " table";
        for (size_t i = 0; i < n; ++i) {
            if (k.floats) {
                floats.back()[i] = real(random);
                input << ' ' << floats.back()[i];
            } else {
                bytes.back()[i] = static_cast<unsigned char>(random());
                input << ' ' << int(bytes.back()[i]);
            }
        }
        input << '\n';
    }
    const std::vector<std::string> lines = Oracle(input.str());
    // A table comes back as one line, unlike a pyramid, so the lines match the cases one for one.
    ASSERT_EQ(lines.size(), std::size(cases));
    for (size_t n = 0; n < std::size(cases); ++n) {
        const Case &k = cases[n];
        SCOPED_TRACE(n);
        RlTexture *t =
            k.floats ? RlTextureBuild(0, 0, floats[n].data(), 3, k.channels, k.width, k.height, 0, nullptr)
                     : RlTextureBuild(0, 0, bytes[n].data(), 0, k.channels, k.width, k.height, 0, nullptr);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->storage, k.floats ? kRlTextureFloatTable : kRlTextureByteTable);
        // Entry T[y][x] is the sum over the first y rows and x columns. That takes one row and one
        // column more than the texels have, and the first of each are empty sums: 7 x 5 texels
        // need 8 x 6 entries.
        EXPECT_EQ(t->tableColumns, k.width + 1);
        EXPECT_EQ(t->tableRows, k.height + 1);
        EXPECT_EQ(t->levelCount, 0u);
        std::istringstream expected(lines[n]);
        for (LtInt32 y = 0; y <= k.height; ++y)
            for (LtInt32 x = 0; x <= k.width; ++x)
                for (LtInt32 c = 0; c < k.channels; ++c) {
                    // Byte sums are whole numbers that a double holds exactly, so they are
                    // compared for equality. Float sums may round differently with the order of
                    // adding, so they get a tolerance that grows with the sum.
                    double want = 0;
                    expected >> want;
                    if (k.floats)
                        ASSERT_NEAR(Entry<double>(t, y, x, c), want, 1e-9 * (1 + std::fabs(want)));
                    else
                        ASSERT_EQ(double(Entry<LtNat32>(t, y, x, c)), want);
                }
        RlTextureRelease(t, 0);
    }
}

TEST_F(TextureTest, AFloatTableKeepsTheFarCornerTexelOfALargeTexture)
{
    // Float sums of 4096 x 4096 texels near 1 would keep no more than the
    // texel's leading digits; double sums keep the texel.
    Flags(kTableFlags);
    // The 4096 * 4096 texels add up to just under 2^24, where floats lie a whole unit apart and
    // doubles 2^-29 apart. The corner texel is a multiple of 2^-27, so double sums hold it exactly
    // and the tight tolerance below can be met.
    constexpr LtInt32 kEdge = 4096;
    std::vector<float> data(size_t(kEdge) * kEdge, 1.0f);
    data.back() = 0.123456789f;
    RlTexture *t = RlTextureBuild(0, 0, data.data(), 3, 1, kEdge, kEdge, 0, nullptr);
    ASSERT_NE(t, nullptr);
    // The four entries around a texel leave only that texel: the whole sum, less the sum without
    // its row, less the sum without its column, plus the part taken away twice. For 2 x 2 texels
    // of 1 this is 4 - 2 - 2 + 1 = 1.
    const double texel = Entry<double>(t, kEdge, kEdge, 0) - Entry<double>(t, kEdge - 1, kEdge, 0) -
                         Entry<double>(t, kEdge, kEdge - 1, 0) + Entry<double>(t, kEdge - 1, kEdge - 1, 0);
    EXPECT_NEAR(texel, double(data.back()), 1e-9 * double(data.back()));
    RlTextureRelease(t, 0);
}

TEST_F(TextureTest, BuildsRefuseWhatTheyCannotHold)
{
    // One valid texel, so that each case is wrong only in the way its name says. For the case 4097
    // wide, the size has to be refused before any data is read, as these three bytes are all there
    // is.
    unsigned char texel[3] = {1, 2, 3};
    struct Case
    {
        const char *name;
        LtInt32 adopt;
        const void *data;
        LtInt32 pixelType, channels, width, height, minimum;
    } const cases[] = {
        {"no width", 0, texel, 0, 3, 0, 1, 0},          {"no height", 0, texel, 0, 3, 1, -1, 0},
        {"two channels", 0, texel, 0, 2, 1, 1, 0},      {"no data", 0, nullptr, 0, 3, 1, 1, 0},
        {"adopted nothing", 1, nullptr, 0, 3, 1, 1, 0}, {"pixel type 4", 0, texel, 4, 3, 1, 1, 0},
        {"4097 wide", 0, texel, 0, 3, 4097, 1, 0},      {"minimum above 4096", 0, texel, 0, 3, 1, 1, 5000},
    };
    // The check is an EXPECT, so a case that fails doesn't hide the ones after it.
    for (const Case &k : cases)
        EXPECT_EQ(RlTextureBuild(0, k.adopt, k.data, k.pixelType, k.channels, k.width, k.height, k.minimum,
                                 nullptr),
                  nullptr)
            << k.name;
}

TEST_F(TextureTest, AByteTableTurnsBackIntoItsSourceAndAPyramidDoesNot)
{
    Flags(kTableFlags);
    LtImage source = ImageOf(11, 6, 3, "image");
    RlTexture *table = LiTextureCreate(source, 3);
    ASSERT_NE(table, nullptr);
    // Each pixel is recovered from differences of table entries. The sums are whole numbers, so
    // the pixels must come back equal and not merely close.
    LtImage back = LiTextureToImage(table);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->width, 11u);
    EXPECT_EQ(back->height, 6u);
    EXPECT_EQ(back->depth, 24u);
    EXPECT_EQ(TestImagePixels(back), TestImagePixels(source));
    LiImageDestroy(back);
    // A float table gives float pixels.
    std::vector<float> values = {0.25f, 1.5f, -3.0f, 8.0f};
    // These values and their sums are exact in binary, so the float texels can be compared for
    // equality after the way through the table, the negative one included.
    RlTexture *floats = RlTextureBuild(0, 0, values.data(), 3, 1, 2, 2, 0, nullptr);
    ASSERT_NE(floats, nullptr);
    LtImage floatImage = RlTextureMakeImage(floats, 2, 2);
    ASSERT_NE(floatImage, nullptr);
    EXPECT_EQ(floatImage->kind, 3u);
    EXPECT_EQ(floatImage->depth, 32u);
    std::vector<float> read(4);
    // Four floats of four bytes each, read without any gap between the two rows.
    std::memcpy(read.data(), floatImage->data, 16);
    EXPECT_EQ(read, values);
    LiImageDestroy(floatImage);
    RlTextureRelease(floats, 0);
    Flags(kPyramidFlags);
    LtImage other = ImageOf(11, 6, 3, "other");
    RlTexture *pyramid = LiTextureCreate(other, 3);
    ASSERT_NE(pyramid, nullptr);
    // This conversion accepts tables only, although the pyramid still holds its source texels, as
    // the call below shows.
    EXPECT_EQ(LiTextureToImage(pyramid), nullptr);
    // The nearest-texel conversion of a pyramid reads its finest level.
    LtImage copy = RlTextureMakeImage(pyramid, 11, 6);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(TestImagePixels(copy), TestImagePixels(other));
    LiImageDestroy(copy);
    // A zero width is refused and gives no empty image.
    EXPECT_EQ(RlTextureMakeImage(pyramid, 0, 6), nullptr);
    LiTextureDestroy(pyramid);
    LiTextureDestroy(table);
    LiImageDestroy(source);
    LiImageDestroy(other);
}

TEST_F(TextureTest, GreyAndColourTexturesTakeTheirChannelsFromAnyImage)
{
    Flags(kPyramidFlags);
    LtImage colour = ImageOf(3, 2, 3, "colour"), grey = ImageOf(3, 2, 1, "grey");
    RlTexture *fromColour = LiTextureCreate(colour, 1);
    RlTexture *fromGrey = LiTextureCreate(grey, 3);
    ASSERT_NE(fromColour, nullptr);
    ASSERT_NE(fromGrey, nullptr);
    const auto *c = static_cast<const unsigned char *>(fromColour->baseData);
    // Grey from colour takes the first channel as it is, not a weighted mix; colour from grey
    // repeats the one value three times. For texel 4 that means grey byte 4 equals colour byte 12,
    // and bytes 12 to 14 of the other texture equal grey byte 4.
    const auto *g = static_cast<const unsigned char *>(fromGrey->baseData);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(c[i], colour->data[i * 3]) << i;
        for (size_t k = 0; k < 3; ++k)
            EXPECT_EQ(g[i * 3 + k], grey->data[i]) << i;
    }
    LiTextureDestroy(fromColour);
    LiTextureDestroy(fromGrey);
    LiImageDestroy(colour);
    LiImageDestroy(grey);
}

TEST_F(TextureTest, PropertiesAnswerTheirKeys)
{
    Flags(kPyramidFlags);
    LtImage image = ImageOf(5, 3, 3, "props");
    RlTexture *t = LiTextureCreate(image, 3);
    ASSERT_NE(t, nullptr);
    struct Case
    {
        // Key 6 counts the levels below the finest: 5 x 3 halves to 3 x 2, 2 x 1 and 1 x 1, which
        // makes 3. Key 2 is compared with the record itself, as the block's size follows from the
        // layout.
        LtNat32 key, type, value;
    } const numbers[] = {{0, LtTypeNat32, 5}, {1, LtTypeNat32, 3}, {2, LtTypeNat32, t->blockSize},
                         {4, LtTypeNat32, 3}, {5, LtTypeEnum, 1},  {6, LtTypeNat32, 3},
                         {7, LtTypeNat32, 1}};
    for (const Case &k : numbers) {
        LtData value{};
        ASSERT_EQ(LiTexturePropertyGet(t, k.key, &value), 0u) << k.key;
        EXPECT_EQ(value.type, k.type) << k.key;
        EXPECT_EQ(value.value.n32, k.value) << k.key;
    }
    // Key 8 answers the texture's name as long as no tile key is set; once there is one, the check
    // further down gets that instead.
    for (LtNat32 key : {3u, 8u}) {
        LtData value{};
        ASSERT_EQ(LiTexturePropertyGet(t, key, &value), 0u);
        EXPECT_EQ(value.type, LtTypeString);
        EXPECT_STREQ(value.value.str, "props");
    }
    LtData value{};
    EXPECT_EQ(LiTexturePropertyGet(t, 9, &value), kBad);
    const LtData seven = RlDataNat32(7);
    EXPECT_EQ(LiTexturePropertySet(t, 0, &seven), 0u);
    EXPECT_EQ(LiTexturePropertySet(t, 1, &seven), 0u);
    // Width and height may be set, the block size may not.
    EXPECT_EQ(LiTexturePropertySet(t, 2, &seven), kBad);
    EXPECT_EQ(t->width, 7u);
    EXPECT_EQ(t->height, 7u);
    // A bump tile answers its key.
    t->tileKey = static_cast<char *>(LiAllocate(5));
    std::memcpy(t->tileKey, "tile", 5);
    ASSERT_EQ(LiTexturePropertyGet(t, 8, &value), 0u);
    EXPECT_STREQ(value.value.str, "tile");
    LiTextureDestroy(t);
    LiImageDestroy(image);
    // An area table is no pyramid.
    Flags(kTableFlags);
    unsigned char texel[3] = {};
    RlTexture *table = RlTextureBuild(0, 0, texel, 0, 3, 1, 1, 0, nullptr);
    ASSERT_NE(table, nullptr);
    // With no levels, both the pyramid flag and the level count answer 0.
    for (LtNat32 key : {5u, 6u}) {
        ASSERT_EQ(LiTexturePropertyGet(table, key, &value), 0u);
        EXPECT_EQ(value.value.n32, 0u);
    }
    RlTextureRelease(table, 0);
}

TEST_F(TextureTest, DescriptionsStoreTheirFieldsByKey)
{
    RlTextureInfo *info = LiTextureInfoCreate();
    ASSERT_NE(info, nullptr);
    struct Case
    {
        // The type and value a new description answers for each key. Not all defaults are zero:
        // keys 6, 7, 8 and 12 start at 1.
        LtNat32 key, type, initial;
    } const cases[] = {{1, LtTypeNat32, 0},    {2, LtTypeNat32, 0},    {3, LtTypeNat32, 0},
                       {4, LtTypeEnum, 0},     {5, LtTypeEnum, 0},     {6, LtTypeEnum, 1},
                       {7, LtTypeEnum, 1},     {8, LtTypeEnum, 1},     {9, LtTypeEnum, 0},
                       {10, LtTypeEnum, 0},    {11, LtTypeEnum, 0},    {12, LtTypeBoolean, 1},
                       {13, LtTypeBoolean, 0}, {14, LtTypeBitfield, 0}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.key);
        LtData value{};
        ASSERT_EQ(LiTextureInfoGet(info, k.key, &value), 0u);
        EXPECT_EQ(value.type, k.type);
        EXPECT_EQ(value.value.n32, k.initial);
        // Any type code: the value word is stored.
        const LtData set = RlDataNat32(100 + k.key, LtTypeString);
        ASSERT_EQ(LiTextureInfoSet(info, k.key, &set), 0u);
        ASSERT_EQ(LiTextureInfoGet(info, k.key, &value), 0u);
        // The type answered is the key's own and not the string type the value was set with.
        EXPECT_EQ(value.type, k.type);
        EXPECT_EQ(value.value.n32, 100 + k.key);
    }
    // Read from the struct after the loop has set the other keys too, so a later key that wrote
    // into one of these two fields would show.
    EXPECT_EQ(info->width, 101u);
    EXPECT_EQ(info->flags, 114u);
    LtData value{};
    const LtData any = RlDataNat32(1);
    // Key 15 is the first one past the last. Null descriptions and null values are refused with
    // the same status.
    EXPECT_EQ(LiTextureInfoSet(info, 15, &any), kBad);
    EXPECT_EQ(LiTextureInfoGet(info, 15, &value), kBad);
    EXPECT_EQ(LiTextureInfoSet(info, 1, nullptr), kBad);
    EXPECT_EQ(LiTextureInfoSet(nullptr, 1, &any), kBad);
    EXPECT_EQ(LiTextureInfoGet(info, 1, nullptr), kBad);
    // Allocated with LiAllocate because the description takes the pointer over: the destroy call
    // below, with its flag set, frees it.
    void *data = LiAllocate(64);
    const LtData pointer = RlDataPointer(data);
    ASSERT_EQ(LiTextureInfoSet(info, 0, &pointer), 0u);
    ASSERT_EQ(LiTextureInfoGet(info, 0, &value), 0u);
    EXPECT_EQ(value.type, LtTypeGenericPtr);
    EXPECT_EQ(value.value.ptr, data);
    // Destroyed with its data (the sanitizers see a leak otherwise).
    EXPECT_EQ(LiTextureInfoDestroy(info, 1), 0u);
    EXPECT_EQ(LiTextureInfoDestroy(nullptr, 1), kBad);
}

TEST_F(TextureTest, DataBlocksAreDetachedAndCheckedBeforeTheyAreLinked)
{
    for (LtNat32 flags : {kPyramidFlags, kTableFlags}) {
        SCOPED_TRACE(flags);
        Flags(flags);
        LtImage image = ImageOf(7, 5, 3, "linked");
        RlTexture *t = LiTextureCreate(image, 3);
        ASSERT_NE(t, nullptr);
        const bool pyramid = flags == kPyramidFlags;
        LtInt32 count = 0;
        LtNat32 *size = nullptr;
        void **block = nullptr;
        // The call answers addresses inside the record, not copies. They stay valid only as long
        // as the texture, and the caller must not free them.
        ASSERT_EQ(LiTextureDataGet(t, &count, &size, &block), 0u);
        EXPECT_EQ(count, 1);
        EXPECT_EQ(size, &t->blockSize);
        EXPECT_EQ(block, &t->block);
        LtNat32 expected = 0;
        ASSERT_EQ(LiTextureDataSize(7, 5, 3, pyramid, &expected), 0u);
        EXPECT_EQ(expected, pyramid ? t->blockSize - 4 : t->blockPayload);
        // A stored copy of the block, then the texture's own freed.
        std::vector<unsigned char> stored(t->blockSize);
        std::memcpy(stored.data(), t->block, t->blockSize);
        // The first 16 bytes of the finest level or of the table. They are copied now, because
        // both pointers lead into the block that is freed next. A table has no base data, which is
        // what the choice rests on.
        const std::vector<unsigned char> finest(
            static_cast<unsigned char *>(t->baseData ? t->baseData : t->table),
            static_cast<unsigned char *>(t->baseData ? t->baseData : t->table) + 16);
        ASSERT_EQ(LiTextureDataFree(t), 0u);
        // Freeing leaves the texture alive with nothing linked, and from here both unlinking and
        // freeing again are refused.
        EXPECT_EQ(LiTextureDataIsLinked(t), 0);
        EXPECT_EQ(LiTextureDataUnlink(t), kBad);
        EXPECT_EQ(LiTextureDataFree(t), kBad);
        // The texture owns this copy after the last link and frees it when destroyed, so it comes
        // from LiAllocate and not from a vector.
        void *copy = LiAllocate(stored.size());
        std::memcpy(copy, stored.data(), stored.size());
        // A block of another size, and one whose offset word points past
        // its end, are not linked.
        auto *words = static_cast<LtNat32 *>(copy);
        // The first word holds the block's own size. Each damaged word is put back after its
        // check, so that every refusal has a single cause.
        words[0] += 4;
        EXPECT_EQ(LiTextureDataLink(t, &copy), kBad);
        words[0] -= 4;
        if (pyramid) {
            const LtNat32 saved = words[1];
            // In turn: an offset at the very end, one that leaves a single byte for a texel of
            // three, one that points at the size word itself, and one far outside the block.
            for (LtNat32 bad : {t->blockSize, t->blockSize - 1, 0u, 0xFFFFFFF0u}) {
                words[1] = bad;
                EXPECT_EQ(LiTextureDataLink(t, &copy), kBad) << bad;
            }
            words[1] = saved;
            const LtNat32 finestWord = words[t->levelCount + 1];
            // Eight bytes from the end lies inside the block but leaves too little room, as the
            // finest level needs 7 * 5 * 3 = 105 bytes. The check has to count a level's whole
            // size and not just where it starts.
            words[t->levelCount + 1] = t->blockSize - 8;
            EXPECT_EQ(LiTextureDataLink(t, &copy), kBad);
            words[t->levelCount + 1] = finestWord;
        }
        EXPECT_EQ(LiTextureDataIsLinked(t), 0);
        ASSERT_EQ(LiTextureDataLink(t, &copy), 0u);
        EXPECT_EQ(LiTextureDataIsLinked(t), 1);
        EXPECT_EQ(t->block, copy);
        // A texture that already has a block refuses another, even the same one; it has to be
        // unlinked first.
        EXPECT_EQ(LiTextureDataLink(t, &copy), kBad);
        const auto *now = static_cast<const unsigned char *>(pyramid ? t->baseData : t->table);
        EXPECT_EQ(std::vector<unsigned char>(now, now + 16), finest);
        if (pyramid) {
            // The block stores offsets from its own start, coarsest level first after the size
            // word. Linking turns them into pointers, which is why a copy at another address
            // works.
            for (LtNat32 i = 0; i <= t->levelCount; ++i)
                EXPECT_EQ(t->levels[i], static_cast<unsigned char *>(copy) + words[i + 1]) << i;
        }
        // Unlinked, the block is the caller's.
        ASSERT_EQ(LiTextureDataUnlink(t), 0u);
        EXPECT_EQ(t->block, nullptr);
        // The same memory is linked again, which shows that unlinking didn't free it, and the
        // destroy below then releases it.
        ASSERT_EQ(LiTextureDataLink(t, &copy), 0u);
        LiTextureDestroy(t);
        LiImageDestroy(image);
    }
    EXPECT_EQ(LiTextureDataIsLinked(nullptr), 0);
    EXPECT_EQ(LiTextureDataLink(nullptr, nullptr), kBad);
}

TEST_F(TextureTest, ControlsKeepTheirValues)
{
    LtData value{};
    ASSERT_EQ(LiControlGet(0x50015, &value), 0u);
    EXPECT_EQ(value.type, LtTypeFloat);
    // A float control's value is kept in the double member, so 0.0004 comes back without rounding.
    EXPECT_EQ(value.value.d, 1.0);
    struct Case
    {
        // The value set and the value then answered: a negative one is raised to zero, the others
        // are kept as given.
        double set, kept;
    } const sharpness[] = {{2.5, 2.5}, {-1, 0}, {0, 0}, {0.0004, 0.0004}};
    for (const Case &k : sharpness) {
        const LtData set = RlDataReal(k.set, LtTypeFloat);
        ASSERT_EQ(LiControlSet(0x50015, &set), 0u);
        ASSERT_EQ(LiControlGet(0x50015, &value), 0u);
        EXPECT_EQ(value.value.d, k.kept) << k.set;
    }
    for (LtNat32 code : {0x50017u, 0x50018u}) {
        ASSERT_EQ(LiControlGet(code, &value), 0u);
        EXPECT_EQ(value.type, LtTypeString);
        EXPECT_EQ(value.value.str, nullptr);
        // The text includes the code, so one path can't pass for the other if both controls shared
        // a slot.
        std::string path = "/a;/b" + std::to_string(code);
        Path(code, path);
        path[0] = 'x';
        ASSERT_EQ(LiControlGet(code, &value), 0u);
        EXPECT_STREQ(value.value.str, ("/a;/b" + std::to_string(code)).c_str());
    }
    // Called directly with a code that is neither of the two search paths.
    EXPECT_EQ(RlImageSearchPathSet(0x50019, &value), kBad);
    ASSERT_EQ(LiControlGet(0x50020, &value), 0u);
    EXPECT_EQ(value.type, LtTypeBoolean);
    EXPECT_EQ(value.value.n32, 0u);
}

TEST_F(TextureTest, RenderThreadsShareOneListUnderTheLock)
{
    const std::string path = WriteBitmap("shared.bmp", 4, 4);
    constexpr int kThreads = 4, kRounds = 50;
    // This reference keeps the record in the list for the whole test. Without it the count could
    // fall to zero between rounds, the record would be freed, and a later read could rightly get
    // another address.
    RlTexture *kept = LiTextureRead(path.c_str(), 3);
    ASSERT_NE(kept, nullptr);
    // One slot a thread, so the counting needs no lock. They are ints because each thread must
    // write to an element of its own.
    std::vector<int> sameRecord(kThreads, 0);
    // Begun before the first thread starts and ended only after all have been joined.
    ASSERT_EQ(LiThreadBegin(), 0u);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Each thread works on its own copy of the context and destroys it before it ends. A
            // thread that gets none leaves its slot at 0, which fails the comparison with kRounds
            // below.
            if (LiContextCopy() != 0)
                return;
            for (int r = 0; r < kRounds; ++r) {
                RlTexture *mine = LiTextureRead(path.c_str(), 3);
                sameRecord[t] += mine == kept;
                LiTextureDestroy(mine);
            }
            LiContextDestroy();
        });
    for (std::thread &t : threads)
        t.join();
    ASSERT_EQ(LiThreadEnd(), 0u);
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(sameRecord[t], kRounds) << t;
    // The threads make 200 reads and 200 destroys, which must cancel out. An update of the count
    // lost between two threads would leave another number here.
    EXPECT_EQ(kept->referenceCount, 1);
    EXPECT_EQ(Head(), kept);
    LiTextureDestroy(kept);
    EXPECT_EQ(Head(), nullptr);
}

TEST_F(TextureTest, BorderedLevelsAreMeansOfTheFourBelowInsideTheirBorders)
{
    Flags(kPyramidFlags);
    // 4 x 4 grey: level of edge 2 and the 1 x 1, each inside a one-texel
    // border.
    const unsigned char finest[16] = {0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 48, 52, 56, 61};
    RlTexture *t = RlTextureBuild(1, 0, finest, 0, 1, 4, 4, 0, nullptr);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->levelCount, 2u);
    // The level of edge 2 is stored 4 texels wide, so its interior is at indices 5, 6, 9 and 10.
    // The means are 10, 18, 42 and 50, the last cut down from 201 / 4 = 50.25.
    const auto *two = static_cast<const unsigned char *>(t->levels[1]);
    // Interior rows of a 4 x 4 stored level start after its first row and
    // column.
    EXPECT_EQ(two[5], (0 + 4 + 16 + 20) / 4);
    EXPECT_EQ(two[6], (8 + 12 + 24 + 28) / 4);
    EXPECT_EQ(two[9], (32 + 36 + 48 + 52) / 4);
    EXPECT_EQ(two[10], (40 + 44 + 56 + 61) / 4);
    // The 1 x 1 level is stored as 3 x 3 with its texel in the middle, at index 4: (10 + 18 + 42 +
    // 50) / 4 = 30. That texel is also the average colour, repeated in the third component though
    // the texture is grey.
    const auto *one = static_cast<const unsigned char *>(t->levels[0]);
    EXPECT_EQ(one[4], (10 + 18 + 42 + 50) / 4);
    EXPECT_DOUBLE_EQ(t->averageColour[2], 30 / 255.0);
    // Levels lie next to each other, coarsest first, and the first takes 3 * 3 = 9 bytes.
    EXPECT_EQ(t->levels[1], static_cast<const unsigned char *>(t->levels[0]) + 9);
    RlTextureRelease(t, 0);
}

TEST_F(TextureTest, BorderedSourcesAreSquaredBilinearly)
{
    Flags(kPyramidFlags);
    // A ramp along both axes stays a ramp once squared: each output texel
    // lies within the fixed-point weights' truncation of the real bilinear
    // value at its source position.
    struct Case
    {
        // The edge of the square is the one the cases expect: 7 x 5 becomes 8, while a minimum of
        // 300 gives 300 itself and not the next power of two.
        LtInt32 width, height, minimum;
        LtNat32 size;
    } const cases[] = {{3, 2, 0, 4}, {7, 5, 0, 8}, {200, 100, 300, 300}, {1, 6, 0, 8}};
    for (const Case &k : cases) {
        SCOPED_TRACE(::testing::Message() << k.width << " x " << k.height);
        std::vector<unsigned char> data(size_t(k.width) * k.height);
        // Runs from 0 to 200, with 0.6 of the rise along x and 0.4 along y, so swapped axes would
        // show. The max keeps a source one texel wide or high from dividing by zero.
        auto ramp = [&](double x, double y) {
            return 200.0 * x / std::max(1, k.width - 1) * 0.6 + 200.0 * y / std::max(1, k.height - 1) * 0.4;
        };
        for (LtInt32 y = 0; y < k.height; ++y)
            for (LtInt32 x = 0; x < k.width; ++x)
                data[size_t(y) * k.width + x] = static_cast<unsigned char>(std::lround(ramp(x, y)));
        RlTexture *t = RlTextureBuild(1, 0, data.data(), 0, 1, k.width, k.height, k.minimum, nullptr);
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(t->size, k.size);
        const auto *out = static_cast<const unsigned char *>(t->baseData);
        for (LtNat32 Y = 0; Y < k.size; ++Y)
            for (LtNat32 X = 0; X < k.size; ++X) {
                // Corners map to corners: for 7 texels stretched to 8, output 7 reads position 6
                // and output 1 reads 6 / 7, about 0.86.
                const double x = double(X) * (k.width - 1) / (k.size - 1);
                const double y = double(Y) * (k.height - 1) / (k.size - 1);
                // The tolerance also takes in the rounding of the source ramp to whole bytes.
                ASSERT_NEAR(out[size_t(Y) * k.size + X], ramp(x, y), 3.0) << X << ", " << Y;
            }
        RlTextureRelease(t, 0);
    }
}

namespace
{

// The positions the callback was given, in order. The list is static because the callback gets no
// pointer of the test's own.
std::vector<std::pair<LtInt32, LtInt32>> &FillCalls()
{
    static std::vector<std::pair<LtInt32, LtInt32>> calls;
    return calls;
}

// Writes one texel of three floats made from its position, so it fits only builds with pixel type
// 3 and three channels. It ignores the source pointer.
void FillFromPosition(RlShadingContext *, void *destination, const void *, LtInt32 x, LtInt32 y)
{
    FillCalls().push_back({x, y});
    auto *texel = static_cast<float *>(destination);
    texel[0] = float(x), texel[1] = float(y), texel[2] = float(x * y);
}

} // namespace

TEST_F(TextureTest, FillCallbacksWriteEachTexelAndAdoptedDataIsTakenOver)
{
    Flags(kPyramidFlags);
    // The list outlives a single run of the test, so it is emptied first.
    FillCalls().clear();
    // A build without data is refused, so even a filled texture needs a pointer that isn't null.
    // The callback never looks at it.
    static const char unused = 0;
    RlTexture *filled = RlTextureBuild(0, 0, &unused, 3, 3, 3, 2, 0, FillFromPosition);
    ASSERT_NE(filled, nullptr);
    EXPECT_EQ(filled->storage, kRlTextureFloatPyramid);
    // Each texel is asked for exactly once, row by row with x running fastest.
    EXPECT_EQ(FillCalls(),
              (std::vector<std::pair<LtInt32, LtInt32>>{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}));
    const auto *texels = static_cast<const float *>(filled->baseData);
    // Texel 5 is the last of 3 x 2, at x = 2 and y = 1, so it holds 2, 1 and their product 2.
    EXPECT_EQ(texels[5 * 3 + 0], 2.0f);
    EXPECT_EQ(texels[5 * 3 + 1], 1.0f);
    EXPECT_EQ(texels[5 * 3 + 2], 2.0f);
    RlTextureRelease(filled, 0);

    // Adopted: the buffer is the finest level, outside the block, and a
    // release with the flag frees it (the sanitizers see a leak otherwise).
    auto *buffer = static_cast<unsigned char *>(LiAllocate(4 * 2 * 3));
    for (int i = 0; i < 24; ++i)
        buffer[i] = static_cast<unsigned char>(i * 10);
    RlTexture *adopted = RlTextureBuild(0, 1, buffer, 0, 3, 4, 2, 0, nullptr);
    ASSERT_NE(adopted, nullptr);
    EXPECT_EQ(adopted->baseData, buffer);
    EXPECT_EQ(adopted->adopted, 1);
    EXPECT_EQ(adopted->blockSize, adopted->blockPayload + 4);
    // The level just below the finest, 2 x 1. Its first byte is the mean of bytes 0, 3, 12 and 15
    // of the buffer, the first channel of the four texels in the corner: 300 / 4 = 75.
    const auto *half = static_cast<const unsigned char *>(adopted->levels[adopted->levelCount - 1]);
    EXPECT_EQ(half[0], (0 + 30 + 120 + 150) / 4);
    RlTextureRelease(adopted, 1);
}

TEST_F(TextureTest, AByteTableReadFromAFileTurnsBackIntoTheFileImageMagickSees)
{
    // ImageMagick's count of differing pixels between the file and the
    // table turned back into an image.
    Flags(kTableFlags);
    // A row of 37 texels is 111 bytes, which a bitmap pads to 112, so a reader that forgot the
    // padding would shift the rows.
    const std::string source = WriteBitmap("source.bmp", 37, 23, 9), back = File("back.png"),
                      answer = File("answer.txt");
    RlTexture *t = LiTextureRead(source.c_str(), 3);
    ASSERT_NE(t, nullptr);
    // Fatal, because the conversion below would answer null for a pyramid.
    ASSERT_EQ(t->storage, kRlTextureByteTable);
    LtImage image = LiTextureToImage(t);
    ASSERT_NE(image, nullptr);
    // PNG is lossless, so a differing pixel must come from reading the bitmap or from the table.
    ASSERT_EQ(ImagePngWrite(image, back.c_str()), 0u);
    LiImageDestroy(image);
    LiTextureDestroy(t);
    // compare prints its count to the error stream, hence the redirection, and null: throws the
    // difference image away. It exits with 0 only when the images match, so a missing program also
    // fails the check.
    const std::string command = "compare -metric AE " + source + " " + back + " null: 2> " + answer;
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(answer);
    std::string differing;
    in >> differing;
    EXPECT_EQ(differing, "0");
}

TEST_F(TextureTest, DataSizesCountTheLevelsOrTheTable)
{
    struct Case
    {
        // A pyramid adds up its levels: 5 x 3 takes 15 + 6 + 2 + 1 texels. A table takes four
        // bytes for each of (width + 1) * (height + 1) * channels entries. An edge of zero or less
        // gives size 0 with a success status, and a size that doesn't fit is held at the largest
        // value instead of wrapping.
        LtInt32 width, height, channels, pyramid;
        LtNat32 size;
    } const cases[] = {
        {1, 1, 3, 1, 3 * (1 + 1) + 52},
        {5, 3, 1, 1, (15 + 6 + 2 + 1) + 52},
        {5, 3, 1, 0, 6 * 4 * 4},
        {5, 3, 3, 0, 6 * 4 * 3 * 4},
        // Halvings past the texture limit still count.
        {8192, 1, 1, 1, 16383 + 52},
        {0, 3, 3, 1, 0},
        {3, -1, 3, 0, 0},
        // Too large for 32 bits: the largest answer.
        {65536, 65536, 3, 0, 0xFFFFFFFF},
    };
    for (const Case &k : cases) {
        // Starts at a value no case expects, so a call that succeeds without writing its answer is
        // noticed.
        LtNat32 size = 7;
        EXPECT_EQ(LiTextureDataSize(k.width, k.height, k.channels, k.pyramid, &size), 0u);
        EXPECT_EQ(size, k.size) << k.width << " x " << k.height << " x " << k.channels << " " << k.pyramid;
    }
}
