// The output renderer over the advanced renderer's test kit: the channel
// and buffer functions, and renders whose lines the channels' own line-end
// callbacks are swapped for a recorder of (row, bytes), so what each
// channel made is read back line by line and checked against the plain
// "Intermediate" render, hand-computed depths and material numbers, and
// numpy's depths of a tilted plane.
#include "ShadedRendererFixture.h"
#include "lirenout.h"
#include "ro_state.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{

struct Recorded
{
    std::map<LtNat32, std::map<LtInt32, std::vector<unsigned char>>> lines;
    std::map<LtNat32, int> begins, ends, pixels;
    std::vector<std::vector<LtInt32>> lineBegins;
};

Recorded &Record()
{
    static Recorded r;
    return r;
}

LtStatus RecordLine(LtOutputChannel c)
{
    Record().lines[c->id][c->lineRow].assign(c->buffer.data, c->buffer.data + c->buffer.used);
    return 0;
}

LtStatus CountingEnd(LtOutputChannel c, LtOutputImageBlock *)
{
    ++Record().ends[c->id];
    return 0;
}

LtStatus CountingBegin(LtOutputChannel c, LtOutputImageBlock *)
{
    ++Record().begins[c->id];
    return 0;
}

LtStatus OwnLineBegin(LtOutputChannel c, LtInt32 x, LtInt32 y, LtInt32 width, LtInt32 lines)
{
    Record().lineBegins.push_back({LtInt32(c->id), x, y, width, lines});
    LiOutputBufferSetSize(&c->buffer, LtNat32(width) * 4);
    LiOutputBufferReset(&c->buffer);
    c->lineRow = y;
    return 0;
}

// A pixel of the application's channel: its column and whether it hit.
LtStatus OwnPixel(LtOutputChannel c, RlShaderGlobals *g)
{
    ++Record().pixels[c->id];
    const LtInt32 v = g->prim ? g->xp : -1 - g->xp;
    return LiOutputBufferInsert(&c->buffer, &v, 4);
}

class OutputRendererTest : public ShadedRendererTest
{
protected:
    void SetUp() override
    {
        ShadedRendererTest::SetUp();
        ASSERT_EQ(LiInstallModule(LiEntryOutputRenderer), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        Record() = Recorded{};
    }

    void TearDown() override
    {
        for (LtMaterial m : materials_)
            LiMaterialDestroy(m);
        ShadedRendererTest::TearDown();
    }

    // A built-in channel enabled and recorded line by line.
    static LtOutputChannel Recording(LtNat32 id)
    {
        LtOutputChannel c = nullptr;
        EXPECT_EQ(LiOutputChannelFindById(id, &c), 0u);
        EXPECT_EQ(LiOutputChannelStatusSet(c, kRlChannelEnabled), 0u);
        EXPECT_EQ(LiOutputChannelCallBackSet(c, kRlChannelLineEnd, reinterpret_cast<LtFunc>(RecordLine)), 0u);
        return c;
    }

    // Two faces over a grey background: the left one of material a on the
    // plane z = 0 over pixels 1 to 6, the right one of material b at height
    // 5 (half way to the eye, so drawn twice as large) over pixels 9 to 14;
    // both over rows 1 to 10.
    void TwoFaces()
    {
        materials_.push_back(LiMaterialCreate());
        materials_.push_back(LiMaterialCreate());
        for (LtMaterial m : materials_) {
            ASSERT_EQ(LiMaterialSetShaderByPrototype(m, kRlColourClass, "vertex colour"), 0u);
            ASSERT_EQ(LiMaterialSetShaderByPrototype(m, kRlReflectanceClass, "emitting"), 0u);
        }
        SetShadedScene({{{{1, 1}, {1, 11}, {7, 11}, {7, 1}}, {{0.8, 0.2, 0.1}}, 0.0},
                        {{{8.5, 3.5}, {8.5, 8.5}, {11.5, 8.5}, {11.5, 3.5}}, {{0.1, 0.5, 1.0}}, 5.0}},
                       materials_);
        SetBackground({0.25, 0.25, 0.25});
        ASSERT_EQ(LiSystemUpdate(), 0u);
    }

    std::vector<LtMaterial> materials_;
};

TEST_F(OutputRendererTest, ChannelFunctionsAnswerAsTheirTableSays)
{
    // Channels 1, 4 and 3 are made and registered at initialise, so the
    // registration list reads 3, 4, 1.
    std::vector<LtNat32> order;
    for (RlOutputChannel *c = RlOutputStateGet()->registered; c; c = c->next)
        order.push_back(c->id);
    EXPECT_EQ(order, (std::vector<LtNat32>{3, 4, 1}));
    EXPECT_EQ(LiOutputChannelCreate(0), nullptr);
    EXPECT_EQ(LiOutputChannelCreate(3), nullptr);
    LtOutputChannel own = LiOutputChannelCreate(7);
    ASSERT_NE(own, nullptr);
    LtNat32 status = 0;
    EXPECT_EQ(LiOutputChannelStatusGet(own, &status), 0u);
    EXPECT_EQ(status, kRlChannelAutomatic);
    // Without its element size and its three line callbacks it is refused.
    EXPECT_EQ(LiOutputChannelRegister(own), 0x12u);
    LtOutputChannel found = nullptr;
    EXPECT_EQ(LiOutputChannelFindById(7, &found), 0u);
    EXPECT_EQ(found, own);
    EXPECT_NE(LiOutputChannelFindById(8, &found), 0u);
    EXPECT_EQ(found, nullptr);
    // Destroying a channel that is not registered leaves the others so.
    EXPECT_EQ(LiOutputChannelDestroy(own), 0u);
    order.clear();
    for (RlOutputChannel *c = RlOutputStateGet()->registered; c; c = c->next)
        order.push_back(c->id);
    EXPECT_EQ(order, (std::vector<LtNat32>{3, 4, 1}));
    // Unregistering one leaves the other two.
    LtOutputChannel material = nullptr;
    ASSERT_EQ(LiOutputChannelFindById(4, &material), 0u);
    EXPECT_EQ(LiOutputChannelUnRegister(material), 0u);
    order.clear();
    for (RlOutputChannel *c = RlOutputStateGet()->registered; c; c = c->next)
        order.push_back(c->id);
    EXPECT_EQ(order, (std::vector<LtNat32>{3, 1}));
    EXPECT_EQ(LiOutputChannelRegister(material), 0u);
    // Arguments by code and type.
    LtData size{};
    EXPECT_EQ(LiOutputChannelGetArg(material, kRlChannelElementSize, &size), 0u);
    EXPECT_EQ(size.value.n32, 1u);
    const LtData wrong = RlDataNat32(5, LtTypeInt32);
    EXPECT_EQ(LiOutputChannelSetArg(material, kRlChannelElementSize, &wrong), 0x12u);
    EXPECT_EQ(LiOutputChannelSetArg(material, 0x840003, &size), 0x12u);
    EXPECT_EQ(LiOutputChannelStatusGet(nullptr, &status), 0x12u);
    EXPECT_EQ(LiOutputChannelStatusSet(material, 0x840004), 0x12u);
}

TEST_F(OutputRendererTest, CallBackSlotsHandOutTheFunctionsAndRefuseSets)
{
    LtData answer{};
    ASSERT_EQ(LiEntryOutputRenderer(12, &answer), 0u);
    auto slots = reinterpret_cast<LtCallBackFunc>(answer.value.func);
    ASSERT_NE(slots, nullptr);
    struct Case
    {
        LtNat32 code;
        LtFunc function;
    } cases[] = {
        {0x840400, reinterpret_cast<LtFunc>(LiOutputBufferReset)},
        {0x840404, reinterpret_cast<LtFunc>(LiOutputBufferSetSize)},
        {0x84040E, reinterpret_cast<LtFunc>(LiOutputChannelFindById)},
        {0x840410, reinterpret_cast<LtFunc>(LiOutputChannelRegister)},
        {0x840412, reinterpret_cast<LtFunc>(LiOutputChannelCreate)},
    };
    for (const Case &c : cases) {
        LtFunc got = nullptr;
        EXPECT_EQ(slots(0, c.code, &got), 0u) << std::hex << c.code;
        EXPECT_EQ(got, c.function) << std::hex << c.code;
    }
    LtFunc got = reinterpret_cast<LtFunc>(LiOutputBufferReset);
    EXPECT_EQ(slots(0, 0x840413, &got), 0x20000012u);
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(slots(1, 0x840400, &got), 0x20000012u);
    LtData value{};
    EXPECT_EQ(LiControlGet(0x840001, &value), 0x12u);
}

TEST_F(OutputRendererTest, BuffersGrowKeepTheirContentsAndRefuseWhatDoesNotFit)
{
    RlOutputBuffer b;
    ASSERT_EQ(LiOutputBufferSetSize(&b, 4), 0u);
    const unsigned char two[2] = {1, 2};
    EXPECT_EQ(LiOutputBufferInsert(&b, two, 2), 0u);
    EXPECT_EQ(LiOutputBufferInsert(&b, two, 2), 0u);
    EXPECT_EQ(LiOutputBufferInsert(&b, two, 1), 0x12u);
    ASSERT_EQ(LiOutputBufferSetSize(&b, 6), 0u);
    EXPECT_EQ(LiOutputBufferSetSize(&b, 2), 0u);
    LtNat32 size = 0;
    EXPECT_EQ(LiOutputBufferGetSize(&b, &size), 0u);
    EXPECT_EQ(size, 6u);
    void *data = nullptr;
    ASSERT_EQ(LiOutputBufferGetDataPtr(&b, &data), 0u);
    EXPECT_EQ(std::memcmp(data, "\1\2\1\2", 4), 0);
    EXPECT_EQ(LiOutputBufferReset(&b), 0u);
    EXPECT_EQ(b.used, 0u);
    std::free(b.data);
}

// The application's channel, enabled, gets a line begin with the full width
// for every row and one pixel a column, hits where the faces are; a
// disabled channel gets its end callback and nothing else.
TEST_F(OutputRendererTest, EveryLineHoldsTheFullWidthAndDisabledChannelsOnlyEnd)
{
    TwoFaces();
    LtOutputChannel own = LiOutputChannelCreate(9);
    LtOutputChannel off = LiOutputChannelCreate(10);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(off, nullptr);
    const LtData four = RlDataNat32(4);
    for (LtOutputChannel c : {own, off}) {
        ASSERT_EQ(LiOutputChannelSetArg(c, kRlChannelElementSize, &four), 0u);
        ASSERT_EQ(LiOutputChannelCallBackSet(c, kRlChannelLineBegin, reinterpret_cast<LtFunc>(OwnLineBegin)),
                  0u);
        ASSERT_EQ(LiOutputChannelCallBackSet(c, kRlChannelLineEnd, reinterpret_cast<LtFunc>(RecordLine)), 0u);
        ASSERT_EQ(LiOutputChannelCallBackSet(c, kRlChannelPixel, reinterpret_cast<LtFunc>(OwnPixel)), 0u);
        ASSERT_EQ(LiOutputChannelCallBackSet(c, kRlChannelBegin, reinterpret_cast<LtFunc>(CountingBegin)),
                  0u);
        ASSERT_EQ(LiOutputChannelCallBackSet(c, kRlChannelEnd, reinterpret_cast<LtFunc>(CountingEnd)), 0u);
        ASSERT_EQ(LiOutputChannelRegister(c), 0u);
    }
    ASSERT_EQ(LiOutputChannelStatusSet(own, kRlChannelEnabled), 0u);
    ASSERT_EQ(LiOutputChannelStatusSet(off, kRlChannelDisabled), 0u);
    ASSERT_EQ(LiExecute(kRlOutputPass), 0u);
    EXPECT_EQ(Record().begins[10], 0);
    EXPECT_EQ(Record().ends[10], 1);
    EXPECT_EQ(Record().pixels[10], 0);
    EXPECT_EQ(Record().lines[10].size(), 0u);
    EXPECT_EQ(Record().begins[9], 1);
    EXPECT_EQ(Record().ends[9], 1);
    EXPECT_EQ(Record().pixels[9], int(W * H));
    ASSERT_EQ(Record().lineBegins.size(), size_t{H});
    for (LtNat32 y = 0; y < H; ++y)
        EXPECT_EQ(Record().lineBegins[y], (std::vector<LtInt32>{9, 0, LtInt32(y), LtInt32(W), 1}));
    ASSERT_EQ(Record().lines[9].size(), size_t{H});
    for (LtNat32 y = 0; y < H; ++y) {
        const std::vector<unsigned char> &line = Record().lines[9][LtInt32(y)];
        ASSERT_EQ(line.size(), size_t{W} * 4) << y;
        for (LtNat32 x = 0; x < W; ++x) {
            LtInt32 v;
            std::memcpy(&v, line.data() + 4 * x, 4);
            const bool inside = y >= 1 && y <= 10 && ((x >= 1 && x <= 6) || (x >= 9 && x <= 14));
            EXPECT_EQ(v, inside ? LtInt32(x) : -1 - LtInt32(x)) << x << " " << y;
        }
    }
    // A channel whose pixel callback is taken away after registration is
    // ended and left out, not called.
    Record() = Recorded{};
    ASSERT_EQ(LiOutputChannelCallBackSet(own, kRlChannelPixel, nullptr), 0u);
    ASSERT_EQ(LiExecute(kRlOutputPass), 0u);
    EXPECT_EQ(Record().ends[9], 1);
    EXPECT_EQ(Record().begins[9], 0);
    EXPECT_EQ(Record().lines[9].size(), 0u);
    LiOutputChannelDestroy(own);
    LiOutputChannelDestroy(off);
}

// The colour channel holds the bytes the plain "Intermediate" pass writes;
// the depth channel the distance along the view axis past the near plane
// in units of (far - near) / 4294967294, 0xFFFFFFFF where nothing was hit;
// the material channel each face's number in order of the primitive list,
// 0 where nothing was hit, one byte a pixel.
TEST_F(OutputRendererTest, ChannelsHoldColourDepthAndMaterialOfEveryPixel)
{
    TwoFaces();
    ASSERT_EQ(LiExecute(0x200004), 0u);
    std::vector<unsigned char> plain;
    for (LtNat32 y = 0; y < H; ++y)
        for (LtNat32 x = 0; x < W; ++x)
            plain.insert(plain.end(), Pixel(x, y), Pixel(x, y) + 3);
    for (LtNat32 id : {1u, 3u, 4u})
        Recording(id);
    ASSERT_EQ(LiExecute(kRlOutputPass), 0u);
    std::vector<unsigned char> colour;
    for (auto &[row, line] : Record().lines[1])
        colour.insert(colour.end(), line.begin(), line.end());
    EXPECT_EQ(colour, plain);
    const double scale = 4294967294.0 / (100.0 - 1.0);
    ASSERT_EQ(Record().lines[3].size(), size_t{H});
    ASSERT_EQ(Record().lines[4].size(), size_t{H});
    for (LtNat32 y = 0; y < H; ++y) {
        const auto &depth = Record().lines[3][LtInt32(y)];
        const auto &material = Record().lines[4][LtInt32(y)];
        ASSERT_EQ(depth.size(), size_t{W} * 4);
        ASSERT_EQ(material.size(), size_t{W});
        for (LtNat32 x = 0; x < W; ++x) {
            const bool rows = y >= 1 && y <= 10;
            const int face = rows && x >= 1 && x <= 6 ? 1 : rows && x >= 9 && x <= 14 ? 2 : 0;
            LtNat32 d;
            std::memcpy(&d, depth.data() + 4 * x, 4);
            const double height = face == 1 ? 0.0 : 5.0;
            const LtNat32 expected = face ? LtNat32((10.0 - height - 1.0) * scale + 0.5) : 0xFFFFFFFFu;
            EXPECT_NEAR(double(d), double(expected), 2.0) << x << " " << y;
            EXPECT_EQ(material[x], face) << x << " " << y;
        }
    }
}

// 255 materials fit a byte a pixel; 256 and 257 need two.
TEST_F(OutputRendererTest, TwoHundredAndFiftySixMaterialsTakeTwoBytes)
{
    for (size_t count : {255u, 256u, 257u}) {
        for (LtMaterial m : materials_)
            LiMaterialDestroy(m);
        materials_.clear();
        std::vector<ShadedFace> faces;
        for (size_t i = 0; i < count; ++i) {
            materials_.push_back(LiMaterialCreate());
            const double x = double(i % 16), y = double(i / 16 % 12);
            faces.push_back({{{x, y}, {x, y + 1}, {x + 1, y + 1}, {x + 1, y}}, {{0.5, 0.5, 0.5}}, 0.0});
        }
        SetShadedScene(faces, materials_);
        ASSERT_EQ(LiSystemUpdate(), 0u);
        Record() = Recorded{};
        LtOutputChannel c = Recording(4);
        ASSERT_EQ(LiExecute(kRlOutputPass), 0u) << count;
        const size_t bytes = count < 256 ? 1 : 2;
        ASSERT_EQ(Record().lines[4].size(), size_t{H}) << count;
        EXPECT_EQ(Record().lines[4][0].size(), W * bytes) << count;
        // Face 176 (material 177) alone covers pixel (0, 11); the faces
        // from 192 on lie over the first rows again.
        const std::vector<unsigned char> &row = Record().lines[4][11];
        ASSERT_EQ(row.size(), W * bytes);
        EXPECT_EQ(bytes == 1 ? row[0] : row[0] | row[1] << 8, 177) << count;
        (void)c;
    }
}

} // namespace

namespace
{

// The depth of a point is cast only within the range: a point nearer than
// the near plane gives 0, one beyond the far plane 0xFFFFFFFE (the largest
// depth, below the no-hit value), a point between them its scaled
// distance; a sample without a surface gives 0xFFFFFFFF.
TEST_F(OutputRendererTest, DepthsOutsideTheRangeKeepToItAndMissesHaveNone)
{
    ASSERT_EQ(LiViewEvaluate(nullptr), 0u);
    LtOutputChannel depth = nullptr;
    ASSERT_EQ(LiOutputChannelFindById(kRlChannelDepth, &depth), 0u);
    LtOutputImageBlock block{0, LtInt32(W) - 1, 0, LtInt32(H) - 1, 1, kRlChannelNoDriver, nullptr};
    ASSERT_EQ(depth->begin(depth, &block), 0u);
    EXPECT_EQ(block.kind, 1u);
    ASSERT_EQ(LiOutputBufferSetSize(&depth->buffer, 64), 0u);
    LiOutputBufferReset(&depth->buffer);
    const double scale = 4294967294.0 / 99.0;
    struct Case
    {
        double z;
        bool hit;
        LtNat32 depth;
    } cases[] = {
        {9.5, true, 0u},
        {-500.0, true, 0xFFFFFFFEu},
        {5.0, true, LtNat32(4.0 * scale + 0.5)},
        {5.0, false, 0xFFFFFFFFu},
    };
    RlShaderGlobals g{};
    int marker = 0;
    for (const Case &c : cases) {
        g.prim = c.hit ? &marker : nullptr;
        g.storagePw[0] = 0;
        g.storagePw[1] = 0;
        g.storagePw[2] = c.z;
        g.Pw = g.storagePw;
        ASSERT_EQ(depth->pixel(depth, &g), 0u);
    }
    ASSERT_EQ(depth->buffer.used, 16u);
    for (size_t i = 0; i < std::size(cases); ++i) {
        LtNat32 v;
        std::memcpy(&v, depth->buffer.data + 4 * i, 4);
        EXPECT_NEAR(double(v), double(cases[i].depth), 1.0) << i;
    }
    ASSERT_EQ(depth->end(depth, &block), 0u);
}

} // namespace

namespace
{

// numpy's depth record of the plane z = slope x through the fixture's view
// (tilted_depths.py), row by row; empty when it could not run.
std::vector<std::vector<double>> NumpyTiltedDepths(unsigned width, unsigned height, double eye, double slope,
                                                   double nearDistance, double farDistance, std::string *why)
{
    char command[512];
    std::snprintf(
        command, sizeof command,
        "/usr/bin/python3 %s/src/lirenout/tests/tilted_depths.py %u %u %.17g %.17g %.17g %.17g 2>&1",
        ZURTKIT_SOURCE_DIR, width, height, eye, slope, nearDistance, farDistance);
    FILE *pipe = popen(command, "r");
    if (!pipe) {
        *why = "popen failed";
        return {};
    }
    std::string text;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        text.append(buffer, n);
    const int status = pclose(pipe);
    std::vector<std::vector<double>> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream values(line);
        std::vector<double> row;
        for (double v; values >> v;)
            row.push_back(v);
        rows.push_back(row);
    }
    if (status != 0 || rows.size() != height) {
        *why = text;
        return {};
    }
    return rows;
}

// A plane tilted about the view's vertical axis (z = 0.2 x) across the
// whole image: each pixel's depth is the distance along the view axis of
// the point its centre's ray meets, past the near plane, in the record's
// units, as numpy finds it by intersecting each pixel's ray with the plane
// (the fixture's pinhole: eye 10 above the origin, looking down, 20 units
// across the image's height at z = 0); within one unit.
TEST_F(OutputRendererTest, TheDepthOfATiltedPlaneIsItsDistanceAlongTheViewAxis)
{
    constexpr double kSlope = 0.2, kEye = 10.0, kNear = 1.0, kFar = 100.0;
    std::string why;
    const std::vector<std::vector<double>> numpy = NumpyTiltedDepths(W, H, kEye, kSlope, kNear, kFar, &why);
    ASSERT_EQ(numpy.size(), size_t{H}) << "numpy did not run: " << why;
    std::vector<double> positions, colours;
    for (const auto &[x, y] :
         std::vector<std::pair<double, double>>{{-20, -20}, {20, -20}, {20, 20}, {-20, 20}}) {
        positions.insert(positions.end(), {x, y, kSlope * x});
        colours.insert(colours.end(), {0.5, 0.5, 0.5});
    }
    const LtNat32 counts[1] = {4}, indices[4] = {0, 1, 2, 3};
    const LtNat32 ids[2] = {LI_PROP_VERT_WORLD, LI_PROP_VERT_COLOUR};
    const double *data[2] = {positions.data(), colours.data()};
    LtPrimitive plane = LiPrimitiveCreateMesh(1, nullptr, counts, indices, 2, ids, data);
    ASSERT_NE(plane, nullptr);
    ASSERT_EQ(LiPrimitiveSetMaterial(plane, material_), 0u);
    LtReference *list = LiPrimitiveListCreate(1, &plane);
    ASSERT_EQ(LiPrimitiveListSet(list), 0u);
    ASSERT_EQ(LiSystemUpdate(), 0u);
    Recording(kRlChannelDepth);
    const LtStatus status = LiExecute(kRlOutputPass);
    LiPrimitiveListSet(nullptr);
    LiPrimitiveReferenceDestroy(list, 0);
    LiPrimitiveDestroy(plane);
    ASSERT_EQ(status, 0u);
    ASSERT_EQ(Record().lines[3].size(), size_t{H});
    for (LtNat32 y = 0; y < H; ++y) {
        ASSERT_EQ(numpy[y].size(), size_t{W}) << "row " << y;
        for (LtNat32 x = 0; x < W; ++x) {
            LtNat32 d;
            std::memcpy(&d, Record().lines[3][LtInt32(y)].data() + 4 * x, 4);
            EXPECT_NEAR(double(d), numpy[y][x], 1.0) << x << " " << y;
        }
    }
}

} // namespace
