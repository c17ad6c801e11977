// The module's entry answers, its controls and callbacks, the statuses of
// bad input, and that writing leaves the primitive as it was.
#include "GeometryOutputFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

TEST_F(GeometryOutputTest, TheEntryAnswersTheModuleQueries)
{
    const struct
    {
        LtNat32 query;
        LtNat32 type;
        LtNat32 value;
    } numbers[] = {{3, LtTypeNat32, 8},
                   {4, LtTypeNat32, 59},
                   {13, LtTypeNat32, 0x7041319},
                   {15, LtTypeNat32, 0x4017d7a5},
                   {16, LtTypeBoolean, 0}};
    for (const auto &n : numbers) {
        LtData d{};
        ASSERT_EQ(LiEntryGeometryOutput(n.query, &d), 0u);
        EXPECT_EQ(d.type, n.type) << n.query;
        EXPECT_EQ(d.value.n32, n.value) << n.query;
    }
    LtData d{};
    ASSERT_EQ(LiEntryGeometryOutput(6, &d), 0u);
    EXPECT_STREQ(d.value.str, "ligeoout");
    ASSERT_EQ(LiEntryGeometryOutput(11, &d), 0u);
    EXPECT_STREQ(d.value.str, "KIVO 7.41.25 (release)   Built for intel\\nt4\\msoft60");
    ASSERT_EQ(LiEntryGeometryOutput(14, &d), 0u);
    EXPECT_STREQ(d.value.str, "dud_");
    d.type = 99;
    ASSERT_EQ(LiEntryGeometryOutput(7, &d), 0u);
    EXPECT_EQ(d.type, 0u);
}

TEST_F(GeometryOutputTest, ControlsCallbacksAndActionsAnswerTheirStatuses)
{
    LtData d{};
    ASSERT_EQ(LiControlGet(0x3B0001, &d), 0u);
    EXPECT_EQ(d.type, LtTypeGenericPtr);
    EXPECT_EQ(d.value.ptr, nullptr);
    ASSERT_EQ(LiControlGet(0x3B0003, &d), 0u);
    EXPECT_EQ(d.type, LtTypeBoolean);
    EXPECT_EQ(d.value.n32, 0u);
    EXPECT_EQ(LiControlGet(0x3B0002, &d), 2u);
    // The stream is set from C only; the kit refuses a value of another type.
    LtData wrong{};
    wrong.type = LtTypeNat32;
    wrong.value.n32 = 5;
    EXPECT_EQ(LiControlSet(0x3B0001, &wrong), 0x20000012u);
    ASSERT_EQ(LiControlGet(0x3B0001, &d), 0u);
    EXPECT_EQ(d.value.ptr, nullptr);

    EXPECT_EQ(LiCallBackGet(0x3B0400), reinterpret_cast<LtFunc>(LiPolygonOutput));
    EXPECT_EQ(LiCallBackGet(0x3B0401), reinterpret_cast<LtFunc>(LiPrimitiveOutput));
    LtFunc f = reinterpret_cast<LtFunc>(LiPrimitiveOutput);
    LtData unused{};
    ASSERT_EQ(LiEntryGeometryOutput(12, &unused), 0u);
    auto callbacks = reinterpret_cast<LtCallBackFunc>(unused.value.ptr);
    ASSERT_NE(callbacks, nullptr);
    EXPECT_EQ(callbacks(1, 0x3B0401, &f), 0x20000012u);
    EXPECT_EQ(callbacks(0, 0x3B0402, &f), 0x20000012u);
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(LiExecute(0x3B0002), 0x40000000u);
}

// Each bad input answers its status; what has been written stays written.
TEST_F(GeometryOutputTest, BadInputAnswersItsStatus)
{
    LtPrimitive noScreen = Polygon({0, 0, 0, 1, 0, 0, 0, 1, 0});
    KeepOnlyVertexProperties(noScreen, {LI_PROP_VERT_WORLD});
    LtPrimitive noData = Polygon({0, 0, 0, 1, 0, 0, 0, 1, 0});
    KeepOnlyVertexProperties(noData, {LI_PROP_VERT_SCREEN});
    LtPrimitive other = Mesh({3}, {0, 1, 2}, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    KeepOnlyVertexProperties(other, {LI_PROP_VERT_WORLD, LI_PROP_VERT_SCREEN});
    void *foreign = Polygons(other).front();

    // Without screen values LiPolygonOutput writes nothing and adds nothing.
    const LtContents before = LiPrimitiveGetContents(noScreen);
    EXPECT_EQ(LiPolygonOutput(noScreen, nullptr), 2u);
    EXPECT_EQ(LiPrimitiveGetContents(noScreen), before);
    EXPECT_TRUE(Texts().empty());

    // A polygon of another primitive is refused, not read through this
    // primitive's layout.
    LtPrimitive own = Polygon({0, 0, 0, 1, 0, 0, 0, 1, 0});
    KeepOnlyVertexProperties(own, {LI_PROP_VERT_WORLD, LI_PROP_VERT_SCREEN});
    EXPECT_EQ(LiPolygonOutput(own, foreign), 2u);
    EXPECT_TRUE(Texts().empty());

    // No world, normal or colour: the first line, then 0x40000002.
    EXPECT_EQ(LiPrimitiveOutput(noData), 0x40000002u);
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0], "\n" + Name(noData) + " = LiPrimitiveCreatePolygon 3 \\\n");
    Texts().clear();
    EXPECT_EQ(LiPolygonOutput(noData, nullptr), 0x40000002u);
    EXPECT_EQ(Texts().size(), 1u);
}

// A stream that refuses its lines stops the writer with 34; a stream set
// through the control takes the whole script instead of the driver.
TEST_F(GeometryOutputTest, TheStreamTakesTheScriptAndARefusingStreamStopsIt)
{
    LtPrimitive p = Polygon({0, 0, 0, 1, 0, 0, 0, 1, 0});
    KeepOnlyVertexProperties(p, {LI_PROP_VERT_WORLD});
    ASSERT_EQ(LiPrimitiveOutput(p), 0u);
    const std::string expected = Script();
    Texts().clear();

    char folder[] = "/tmp/geoout-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/script.txt";
    FILE *stream = std::fopen(path.c_str(), "w");
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(SetStream(stream), 0u);
    LtData d{};
    ASSERT_EQ(LiControlGet(0x3B0001, &d), 0u);
    EXPECT_EQ(d.value.ptr, stream);
    EXPECT_EQ(LiPrimitiveOutput(p), 0u);
    std::fclose(stream);
    EXPECT_TRUE(Texts().empty());
    std::ifstream in(path);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, expected);

    FILE *readOnly = std::fopen(path.c_str(), "r");
    ASSERT_NE(readOnly, nullptr);
    ASSERT_EQ(SetStream(readOnly), 0u);
    EXPECT_EQ(LiPrimitiveOutput(p), 34u);
    ASSERT_EQ(SetStream(nullptr), 0u);
    std::fclose(readOnly);
    std::filesystem::remove_all(folder);
}

// A driver that refuses text stops the writer at its first line with the
// driver's status: the null driver answers 258, and a list written to it
// gets no list call.
TEST_F(GeometryOutputTest, ADriverRefusingTheTextStopsTheWriterWithItsStatus)
{
    LtPrimitive first = Polygon({0, 0, 0, 1, 0, 0, 0, 1, 0});
    LtPrimitive second = Polygon({0, 0, 1, 1, 0, 1, 0, 1, 1});
    ASSERT_EQ(LiCallBackSet(0x1A0017, RlDriverNullCallBack(0x1A0017)), 0u);
    EXPECT_EQ(LiPrimitiveOutput(first), 258u);
    EXPECT_EQ(LiPolygonOutput(first, nullptr), 258u);
    ASSERT_EQ(LiPrimitiveListSet(List({first, second})), 0u);
    EXPECT_EQ(LiExecute(0x3B0001), 258u);
    EXPECT_TRUE(Texts().empty());

    // The host's text output given back, the same list is written whole.
    ASSERT_EQ(LiCallBackSet(0x1A0017, reinterpret_cast<LtFunc>(TextOutput)), 0u);
    EXPECT_EQ(LiExecute(0x3B0001), 0u);
    EXPECT_NE(Script().find(Name(second) + " = LiPrimitiveCreatePolygon"), std::string::npos);
    EXPECT_NE(Script().find("LiPrimitiveListSet"), std::string::npos);
}

// Writing a mesh leaves its contents, its vertex records and their screen
// values as they were, whether or not the layout stores screen values.
TEST_F(GeometryOutputTest, WritingAMeshChangesNothingOfIt)
{
    for (bool screen : {false, true}) {
        SCOPED_TRACE(screen ? "with screen values" : "without screen values");
        LtPrimitive p = Mesh({3, 3}, {0, 1, 2, 2, 1, 3}, {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0});
        ASSERT_NE(p, nullptr);
        if (screen)
            KeepOnlyVertexProperties(p, {LI_PROP_VERT_WORLD, LI_PROP_VERT_SCREEN});
        else
            KeepOnlyVertexProperties(p, {LI_PROP_VERT_WORLD});
        const std::vector<void *> vertices = Vertices(p);
        std::vector<std::vector<double>> screens;
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            if (double *s = RlModelDoubles(p, vertices[i], LI_PROP_VERT_SCREEN)) {
                s[0] = 40.5 + double(i);
                s[1] = -7;
                s[2] = 0.25;
                screens.push_back({s[0], s[1], s[2]});
            }
        }
        const LtContents before = LiPrimitiveGetContents(p);
        ASSERT_EQ(LiPrimitiveOutput(p), 0u);
        EXPECT_EQ(LiPrimitiveGetContents(p), before);
        EXPECT_EQ(RlModelStores(p, LI_PROP_VERT_SCREEN), screen);
        EXPECT_EQ(Vertices(p), vertices);
        for (std::size_t i = 0; i < screens.size(); ++i) {
            const double *s = RlModelDoubles(p, vertices[i], LI_PROP_VERT_SCREEN);
            EXPECT_EQ((std::vector<double>{s[0], s[1], s[2]}), screens[i]);
        }
        EXPECT_NE(Script().find("     0  1  2 \\\n     2  1  3 \\\n"), std::string::npos);
        Texts().clear();
    }
}

// The script of a mesh of 10^4 triangles, read back by a parser of the
// script language of its own (Python), gives the primitive's vertices and
// index lists.
TEST_F(GeometryOutputTest, AParserRebuildsATenThousandTriangleMeshFromItsScript)
{
    // A grid of 71 x 72 vertices gives 2 x 70 x 71 = 9940 triangles; 60
    // more round a vertex of their own make 10^4.
    constexpr LtNat32 kCols = 71, kRows = 72;
    std::vector<double> xyz;
    std::srand(97);
    for (LtNat32 r = 0; r < kRows; ++r)
        for (LtNat32 c = 0; c < kCols; ++c)
            xyz.insert(xyz.end(),
                       {c + std::rand() / (RAND_MAX + 1.0) * 0.3, r * 1.0000001 - 17.123456789012345,
                        std::rand() / (RAND_MAX + 1.0) * 1e-3 - 5e-4});
    std::vector<LtNat32> counts, indices;
    for (LtNat32 r = 0; r + 1 < kRows; ++r)
        for (LtNat32 c = 0; c + 1 < kCols; ++c) {
            const LtNat32 a = r * kCols + c, b = a + 1, d = a + kCols, e = d + 1;
            indices.insert(indices.end(), {a, b, e, a, e, d});
            counts.insert(counts.end(), {3, 3});
        }
    const LtNat32 centre = LtNat32(xyz.size() / 3);
    xyz.insert(xyz.end(), {-50, -50, 1});
    for (LtNat32 i = 0; i < 60; ++i) {
        xyz.insert(xyz.end(), {-60 + double(i), -70, 2});
        xyz.insert(xyz.end(), {-60 + double(i), -71, 2});
        indices.insert(indices.end(), {centre, centre + 1 + 2 * i, centre + 2 + 2 * i});
        counts.push_back(3);
    }
    ASSERT_EQ(counts.size(), 10000u);
    LtPrimitive p = Mesh(counts, indices, xyz);
    ASSERT_NE(p, nullptr);
    KeepOnlyVertexProperties(p, {LI_PROP_VERT_WORLD});

    char folder[] = "/tmp/geoout-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string script = std::string(folder) + "/mesh.txt",
                      parsed = std::string(folder) + "/parsed.txt";
    FILE *stream = std::fopen(script.c_str(), "w");
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(SetStream(stream), 0u);
    ASSERT_EQ(LiPrimitiveOutput(p), 0u);
    ASSERT_EQ(SetStream(nullptr), 0u);
    std::fclose(stream);
    const std::string command =
        "/usr/bin/python3 " ZURTKIT_GEOOUT_TEST_DIR "/script_parse.py " + script + " > " + parsed;
    ASSERT_EQ(std::system(command.c_str()), 0);

    // The parser's answer: the vertex count, each vertex's three values at
    // full precision, the polygon count, each polygon's indices.
    std::ifstream in(parsed);
    std::size_t vertexCount = 0, polygonCount = 0;
    in >> vertexCount;
    const std::vector<void *> vertices = Vertices(p);
    ASSERT_EQ(vertexCount, vertices.size());
    for (void *v : vertices) {
        const double *w = RlModelDoubles(p, v, LI_PROP_VERT_WORLD);
        for (int k = 0; k < 3; ++k) {
            double read = 0;
            in >> read;
            EXPECT_NEAR(read, w[k], 1e-11 * std::max(1.0, std::abs(w[k])));
        }
    }
    in >> polygonCount;
    const std::vector<void *> polygons = Polygons(p);
    ASSERT_EQ(polygonCount, polygons.size());
    for (void *polygon : polygons) {
        std::size_t n = 0;
        in >> n;
        const std::vector<void *> corners = PolygonCorners(p, polygon);
        ASSERT_EQ(n, corners.size());
        for (void *corner : corners) {
            std::size_t index = 0;
            in >> index;
            ASSERT_LT(index, vertices.size());
            EXPECT_EQ(vertices[index], corner);
        }
    }
    EXPECT_TRUE(in.good());
    std::filesystem::remove_all(folder);
}

// The controls keep their values from one initialise to the next; between
// terminate and initialise the writers have no state and answer 2.
TEST_F(GeometryOutputTest, ControlsOutliveTerminateAndWritersWithoutStateAnswer2)
{
    ASSERT_EQ(SetExpand(1), 0u);
    LiSystemTerminate();
    EXPECT_EQ(LiPrimitiveOutput(nullptr), 2u);
    EXPECT_EQ(LiPolygonOutput(nullptr, nullptr), 2u);
    ASSERT_EQ(LiSystemInitialise(), 0u);
    ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
    ASSERT_EQ(LiInstallModule(LiEntryGeometryOutput), 0u);
    ASSERT_EQ(LiSystemStart(), 0u);
    LtData d{};
    ASSERT_EQ(LiControlGet(0x3B0003, &d), 0u);
    EXPECT_EQ(d.value.n32, 1u);
    EXPECT_EQ(LiPrimitiveOutput(nullptr), 0u);
}
