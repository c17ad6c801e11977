// The polygon construction module's names for the kit's interpreter: the
// table and its registration, construction and one-shot creation through
// the stubs against the direct calls, and the arrays the stubs refuse.
#include "PolygonTestFixture.h"
#include "VmTestProgram.h"
#include "po_vmstb.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{

// A named constant rather than a literal, because the direct calls take an array of property ids
// and pass its address as an array of one. The stub calls get the same value copied into the
// program's arena.
const LtNat32 kWorld = LI_PROP_VERT_WORLD;

using Shape = std::vector<std::vector<std::array<double, 3>>>;

// The corner positions of every polygon, in chain order.
Shape ShapeOf(LtPrimitive p)
{
    // Compares positions rather than vertex pointers, since two primitives never share vertices.
    // The nested vectors keep polygon order and corner order, so a ring that starts at another
    // corner counts as different. At answers zeros for a vertex without a position, which looks
    // the same as a vertex at the origin.
    Shape shape;
    for (void *polygon : PolygonTest::Polygons(p)) {
        shape.emplace_back();
        for (void *v : PolygonTest::Corners(p, polygon))
            shape.back().push_back(PolygonTest::At(p, v));
    }
    return shape;
}

// Adds the interpreter module to the modules of PolygonTest, so that the stubs can be called by
// name. The direct calls run in the same kit, which lets a test build both primitives side by
// side.
class PolygonInterpreter : public PrimitiveKitTest
{
protected:
    PolygonInterpreter()
        : PrimitiveKitTest({LiEntryMemory, LiEntryVirtualMachine, LiEntryGeometry, LiEntryPolygons})
    {}
    void TearDown() override
    {
        // The program ends while the kit is still running. Left to the member's destructor, it
        // would end only after the base TearDown.
        program.End();
        PrimitiveKitTest::TearDown();
    }
    // Copies an array into the program's arena and answers its arena address, which is what a stub
    // takes in place of a host pointer. Zero means that no room was found.
    template <typename T>
    LtNat32 PutAll(const std::vector<T> &values)
    {
        // An empty array still gets room for one element, so its address differs from the zero
        // that stands for null. The alignment is that of the element type, so doubles are placed
        // where a stub accepts them as vertex data.
        const LtNat32 at = program.Place(LtNat32(std::max<size_t>(1, values.size()) * sizeof(T)), alignof(T));
        if (at && !values.empty())
            std::memcpy(program.Host(at), values.data(), values.size() * sizeof(T));
        return at;
    }
    // The primitive of a result key, or none.
    LtPrimitive Made(const LtData &result)
    {
        // The stubs answer a key, not a pointer, and the lookup asks for the primitive kind. The
        // tests read a null answer as "nothing was made".
        return static_cast<LtPrimitive>(
            program.Handles().Find(result.value.n32, RlVmHandles::Kind<_LtPrimitive>()));
    }
    VmTestProgram program;
};

TEST_F(PolygonInterpreter, EveryNameIsRegisteredOnceInTableOrder)
{
    size_t count = 0;
    const RlVmTableRow *rows = RlPolygonsInterpreterTable(&count);
    ASSERT_EQ(count, 17u);
    EXPECT_STREQ(rows[0].name, "LiEntryPolygons");
    // Strictly ascending names also rule out duplicates, and row 0, the module entry, takes part
    // in the comparison.
    for (size_t i = 1; i < count; ++i)
        EXPECT_LT(std::strcmp(rows[i - 1].name, rows[i].name), 0) << rows[i].name;
    const auto names = VmTestNames();
    size_t allowed = 0, last = 0;
    for (size_t i = 0; i < count; ++i) {
        auto at =
            std::find_if(names.begin(), names.end(), [&](const auto &e) { return e.first == rows[i].name; });
        ASSERT_NE(at, names.end()) << rows[i].name;
        const size_t place = size_t(at - names.begin());
        // The first row may stand anywhere among the registered names, but each later row must
        // directly follow the one before. The 17 rows thus form one unbroken block in table order.
        if (i > 0) {
            EXPECT_EQ(place, last + 1) << rows[i].name;
        }
        last = place;
        // A row has a stub exactly when the system allows its name. The others are registered all
        // the same, bound to RlVmRefuse, so a program finds the name but the call is refused. With
        // 17 rows and 15 allowed, two are refused.
        const bool allows = RlSystemInterpreterAllows(rows[i].name);
        EXPECT_EQ(allows, rows[i].stub != nullptr) << rows[i].name;
        allowed += allows;
        EXPECT_EQ(at->second, reinterpret_cast<LtFunc>(allows ? rows[i].stub : RlVmRefuse)) << rows[i].name;
    }
    EXPECT_EQ(allowed, 15u);
    // These names must be missing altogether, which differs from the refused rows above, whose
    // names are registered.
    for (const char *hidden :
         {"LiPolygonalSetCovert", "LiPolygonalBeginEdges", "LiPolygonalEndEdges", "LiPolygonalSetEdgeFlag"})
        EXPECT_TRUE(std::none_of(names.begin(), names.end(), [&](const auto &e) {
            return e.first == hidden;
        })) << hidden;

    // The fixture has already started the module, so both the start function obtained through
    // query 10 and the direct bind are repeats. Each must answer 0 and leave the number of names
    // as it was.
    const size_t before = VmTestNames().size();
    LtData start{};
    ASSERT_EQ(LiEntryPolygons(10, &start), 0u);
    EXPECT_EQ(reinterpret_cast<LtStepFunc>(start.value.func)(), 0u);
    EXPECT_EQ(RlPolygonsInterpreterBind(), 0u);
    EXPECT_EQ(VmTestNames().size(), before) << "a second start registers nothing";
}

TEST(PolygonInterpreterAbsent, StartWithoutInterpreterRegistersNothing)
{
    // This test has no fixture, so it starts and ends the kit itself. The checks after the start
    // are EXPECTs, which let a failing run still reach EndKit.
    ASSERT_NO_FATAL_FAILURE(StartKitWith({LiEntryMemory, LiEntryGeometry, LiEntryPolygons}));
    EXPECT_EQ(RlPolygonsInterpreterBind(), 0u);
    EXPECT_TRUE(VmTestNames().empty());
    EndKit();
}

// The mesh stub hands records 0 to 6 to the call in order and answers the
// new primitive's key; the primitive equals the direct call's.
TEST_F(PolygonInterpreter, MeshStubBuildsWhatTheDirectCallBuilds)
{
    // The points run row by row, so the outline of the square is 0, 1, 3, 2 and not 0, 1, 2, 3. In
    // the holed square the outer loop runs counterclockwise and the hole clockwise.
    const std::vector<double> square = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    const std::vector<double> holed = {0, 0, 0, 4, 0, 0, 4, 4, 0, 0, 4, 0,
                                       1, 1, 0, 1, 3, 0, 3, 3, 0, 3, 1, 0};
    struct Case
    {
        const char *what;
        std::vector<double> points;
        // Loops holds the number of loops of each face, counts the corners of each loop, and
        // indices the corners themselves, one loop after another. The holed square is one face of
        // 2 loops with 4 corners each, hence 8 indices. Empty loops stand for a null array: each
        // face then has a single loop.
        std::vector<LtNat32> loops, counts, indices;
    } cases[] = {
        {"two triangles", square, {}, {3, 3}, {0, 1, 2, 2, 1, 3}},
        {"a holed square", holed, {2}, {4, 4}, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"a quadrilateral and a triangle", square, {1, 1}, {4, 3}, {0, 1, 3, 2, 0, 1, 2}},
    };
    for (const Case &c : cases) {
        // Without loops there is one count per face, so counts {3, 3} mean 2 faces. With loops {2}
        // there is 1 face, although there are two counts.
        const LtNat32 faces = c.loops.empty() ? LtNat32(c.counts.size()) : LtNat32(c.loops.size());
        const double *data = c.points.data();
        LtPrimitive direct =
            Keep(LiPrimitiveCreateMesh(faces, c.loops.empty() ? nullptr : c.loops.data(), c.counts.data(),
                                       c.indices.data(), 1, &kWorld, &data));
        ASSERT_NE(direct, nullptr) << c.what;
        const LtNat32 points = PutAll(c.points);
        // Stands for the &data of the direct call: an array with one entry per property, each
        // entry being the arena address of that property's values.
        const LtNat32 blocks = PutAll(std::vector<LtNat32>{points});
        const LtNat32 ids = PutAll(std::vector<LtNat32>{kWorld});
        // Null has to be passed as a plain 0, because PutAll would give even an empty array a
        // nonzero address.
        const LtNat32 loops = c.loops.empty() ? 0 : PutAll(c.loops);
        LtData result{};
        const LtStatus status =
            program.Call("LiPrimitiveCreateMesh",
                         {VmWord(faces), VmWord(loops), VmWord(PutAll(c.counts)), VmWord(PutAll(c.indices)),
                          VmWord(1), VmWord(ids), VmWord(blocks)},
                         &result);
        EXPECT_EQ(status, result.value.n32) << c.what;
        EXPECT_GE(result.value.n32, kRlVmFirstKey) << c.what;
        EXPECT_EQ(result.type, 0u);
        LtPrimitive bound = Made(result);
        ASSERT_NE(bound, nullptr) << c.what;
        // Makes sure that the comparisons below are between two separate primitives and not one
        // primitive with itself.
        EXPECT_NE(bound, direct);
        EXPECT_EQ(ShapeOf(bound), ShapeOf(direct)) << c.what;
        EXPECT_EQ(PolygonTest::Vertices(bound).size(), PolygonTest::Vertices(direct).size()) << c.what;
    }
}

// The polygon, polyline and polyline-set stubs against their direct calls.
TEST_F(PolygonInterpreter, VertexArrayStubsBuildWhatTheDirectCallsBuild)
{
    const std::vector<double> points = {0, 0, 0, 2, 0, 0, 2, 1, 0, 0, 1, 0};
    const double *data = points.data();
    const LtNat32 at = PutAll(points), blocks = PutAll(std::vector<LtNat32>{at}),
                  ids = PutAll(std::vector<LtNat32>{kWorld});
    LtData result{};

    LtPrimitive polygon = Keep(LiPrimitiveCreatePolygon(4, 1, &kWorld, &data));
    program.Call("LiPrimitiveCreatePolygon", {VmWord(4), VmWord(1), VmWord(ids), VmWord(blocks)}, &result);
    ASSERT_NE(Made(result), nullptr);
    EXPECT_EQ(ShapeOf(Made(result)), ShapeOf(polygon));

    LtPrimitive line = Keep(LiPrimitiveCreatePolyLine(4, 1, &kWorld, &data));
    program.Call("LiPrimitiveCreatePolyLine", {VmWord(4), VmWord(1), VmWord(ids), VmWord(blocks)}, &result);
    ASSERT_NE(Made(result), nullptr);
    // ShapeOf sees only what the polygon chain reaches, so the vertex chains are compared as well.
    EXPECT_EQ(PolygonTest::Vertices(Made(result)).size(), PolygonTest::Vertices(line).size());
    EXPECT_EQ(ShapeOf(Made(result)), ShapeOf(line));

    // The first line takes indices 0 and 1, the second 1, 2 and 3, so the two share point 1.
    const std::vector<LtNat32> counts = {2, 3}, indices = {0, 1, 1, 2, 3};
    LtPrimitive set = Keep(LiPrimitiveCreatePolyLineSet(2, counts.data(), indices.data(), 1, &kWorld, &data));
    ASSERT_NE(set, nullptr);
    program.Call(
        "LiPrimitiveCreatePolyLineSet",
        {VmWord(2), VmWord(PutAll(counts)), VmWord(PutAll(indices)), VmWord(1), VmWord(ids), VmWord(blocks)},
        &result);
    ASSERT_NE(Made(result), nullptr);
    EXPECT_EQ(ShapeOf(Made(result)), ShapeOf(set));
}

// A construction run through the stubs, the vertex keys being the
// program's own words, makes the primitive the direct calls make.
TEST_F(PolygonInterpreter, ConstructionThroughTheStubsMatchesTheDirectCalls)
{
    const std::vector<std::array<double, 3>> corners = {{0, 0, 0}, {3, 0, 0}, {3, 2, 0}, {0, 2, 0}};
    ASSERT_EQ(LiPrimitiveBeginPolygonal(0), 0u);
    ASSERT_EQ(LiPolygonalBeginAddVertices(), 0u);
    // The keys run from 1 to 4, which keeps them clear of the null key that names no vertex.
    for (size_t i = 0; i < corners.size(); ++i) {
        LtPoint at = {corners[i][0], corners[i][1], corners[i][2]};
        ASSERT_EQ(LiPolygonalAddNewVertex(reinterpret_cast<LtGenericPtr>(i + 1), &at, nullptr), 0u);
    }
    ASSERT_EQ(LiPolygonalEndAddVertices(), 0u);
    ASSERT_EQ(LiPolygonalBeginPolygon(), 0u);
    // The corners are named in reverse, 4, 3, 2, 1. The ring therefore comes out right only if
    // each key finds its own vertex, not if vertices are taken in the order they were added.
    for (size_t i = corners.size(); i > 0; --i)
        ASSERT_EQ(LiPolygonalAddVertexRef(reinterpret_cast<LtGenericPtr>(i)), 0u);
    ASSERT_EQ(LiPolygonalEndPolygon(), 0u);
    LtPrimitive direct = Keep(LiPrimitiveEndPolygonal());
    ASSERT_NE(direct, nullptr);

    // For the calls that answer status 0. LiPrimitiveEndPolygonal answers a primitive's key
    // instead, so it is called without this helper below.
    auto call = [&](const char *name, std::vector<LtData> arguments) {
        LtData result{};
        EXPECT_EQ(program.Call(name, std::move(arguments), &result), 0u) << name;
        return result;
    };
    call("LiPrimitiveBeginPolygonal", {VmWord(0)});
    call("LiPolygonalBeginAddVertices", {});
    for (size_t i = 0; i < corners.size(); ++i)
        call("LiPolygonalAddNewVertex", {VmWord(LtNat32(i + 1)), VmWord(program.Put(corners[i])), VmWord(0)});
    call("LiPolygonalEndAddVertices", {});
    call("LiPolygonalBeginPolygon", {});
    for (size_t i = corners.size(); i > 0; --i)
        call("LiPolygonalAddVertexRef", {VmWord(LtNat32(i))});
    call("LiPolygonalEndPolygon", {});
    LtData end{};
    program.Call("LiPrimitiveEndPolygonal", {}, &end);
    ASSERT_NE(Made(end), nullptr);
    EXPECT_EQ(ShapeOf(Made(end)), ShapeOf(direct));
    // Pins the shape itself, since two equally empty primitives would also pass the comparison
    // above.
    ASSERT_EQ(ShapeOf(direct).size(), 1u);
    EXPECT_EQ(ShapeOf(direct)[0].size(), 4u);
}

// Arrays whose lengths the counts imply must lie in the arena, every
// property id must be declared and the data blocks aligned; a refused call
// makes nothing.
TEST_F(PolygonInterpreter, ArraysOutsideTheArenaAreRefused)
{
    const std::vector<double> square = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    const LtNat32 points = PutAll(square), blocks = PutAll(std::vector<LtNat32>{points}),
                  ids = PutAll(std::vector<LtNat32>{kWorld}), counts = PutAll(std::vector<LtNat32>{3, 3}),
                  indices = PutAll(std::vector<LtNat32>{0, 1, 2, 2, 1, 3});
    const LtNat32 end = program.ArenaSize();
    const LtNat32 tail = end - 8; // room for one vertex's first value only
    // Index 1000 implies 1001 vertices of 24 bytes, that is 24024 bytes from the start of the
    // points.
    const LtNat32 farIndex = PutAll(std::vector<LtNat32>{0, 1, 2, 2, 1, 1000});
    // These counts ask for 1003 indices where six were placed, and the loops {1, 900} below ask
    // for 901 counts where two were placed.
    const LtNat32 bigCount = PutAll(std::vector<LtNat32>{3, 1000});
    const LtNat32 undeclared = PutAll(std::vector<LtNat32>{0xFFFF});
    const LtNat32 tailBlocks = PutAll(std::vector<LtNat32>{tail});
    // The points are aligned for doubles, so an address 4 bytes further on falls in the middle of
    // one.
    const LtNat32 oddBlocks = PutAll(std::vector<LtNat32>{points + 4});
    const LtNat32 loops = PutAll(std::vector<LtNat32>{1, 900});
    auto mesh = [&](LtNat32 faces, LtNat32 l, LtNat32 c, LtNat32 i, LtNat32 n, LtNat32 d, LtNat32 b) {
        return std::vector<LtData>{VmWord(faces), VmWord(l), VmWord(c), VmWord(i),
                                   VmWord(n),     VmWord(d), VmWord(b)};
    };
    // Several arrays start inside the arena and only run over its end: two counts need 8 bytes
    // where 4 remain, three property ids need 12 where 8 remain, and a position needs 24 where 16
    // remain. A check of the start address alone would let them through.
    struct Case
    {
        const char *what, *name;
        std::vector<LtData> arguments;
    } cases[] = {
        {"six records of seven",
         "LiPrimitiveCreateMesh",
         {VmWord(2), VmWord(0), VmWord(counts), VmWord(indices), VmWord(1), VmWord(ids)}},
        {"counts past the arena", "LiPrimitiveCreateMesh", mesh(2, 0, end - 4, indices, 1, ids, blocks)},
        {"loops imply more counts", "LiPrimitiveCreateMesh", mesh(2, loops, counts, indices, 1, ids, blocks)},
        {"counts imply more indices", "LiPrimitiveCreateMesh", mesh(2, 0, bigCount, indices, 1, ids, blocks)},
        {"an index past the vertex data", "LiPrimitiveCreateMesh",
         mesh(2, 0, counts, farIndex, 1, ids, blocks)},
        {"vertex data at the arena's end", "LiPrimitiveCreateMesh",
         mesh(2, 0, counts, indices, 1, ids, tailBlocks)},
        {"misaligned vertex data", "LiPrimitiveCreateMesh", mesh(2, 0, counts, indices, 1, ids, oddBlocks)},
        {"an undeclared property", "LiPrimitiveCreateMesh",
         mesh(2, 0, counts, indices, 1, undeclared, blocks)},
        {"ids past the arena", "LiPrimitiveCreateMesh", mesh(2, 0, counts, indices, 2, end - 4, blocks)},
        {"null counts", "LiPrimitiveCreateMesh", mesh(2, 0, 0, indices, 1, ids, blocks)},
        {"polygon of more vertices than data",
         "LiPrimitiveCreatePolygon",
         {VmWord(500), VmWord(1), VmWord(ids), VmWord(blocks)}},
        {"polyline data at the end",
         "LiPrimitiveCreatePolyLine",
         {VmWord(2), VmWord(1), VmWord(ids), VmWord(tailBlocks)}},
        {"line set indices past the data",
         "LiPrimitiveCreatePolyLineSet",
         {VmWord(2), VmWord(counts), VmWord(farIndex), VmWord(1), VmWord(ids), VmWord(blocks)}},
        {"property ids past the arena", "LiPolygonalSetProperties", {VmWord(3), VmWord(end - 8)}},
        {"position past the arena", "LiPolygonalAddNewVertex", {VmWord(1), VmWord(end - 16), VmWord(0)}},
        {"module entry", "LiEntryPolygons", {VmWord(4), VmWord(points)}},
        {"typed vertex data", "LiPolygonalAddVertexData", {VmWord(1), VmWord(kWorld), VmWord(points)}},
    };
    for (const Case &c : cases) {
        // The count of held keys is taken before each call, so a primitive made and then reported
        // as refused would still show up.
        const size_t held = program.Handles().Count();
        LtData result{};
        EXPECT_EQ(program.Call(c.name, c.arguments, &result), 0x20000012u) << c.what;
        EXPECT_EQ(result.value.n32, 0x20000012u) << c.what;
        EXPECT_EQ(program.Handles().Count(), held) << c.what;
    }
    // The same arrays within bounds are taken.
    LtData result{};
    // Shows that the mesh cases above fail because of the one argument each changes, not because
    // of the arrays they share.
    program.Call("LiPrimitiveCreateMesh", mesh(2, 0, counts, indices, 1, ids, blocks), &result);
    EXPECT_NE(Made(result), nullptr);
}

} // namespace
