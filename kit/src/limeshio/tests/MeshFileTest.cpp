// Mesh files: polygon meshes saved in both forms are read by a Python
// script written from the file layout alone, load back equal (also from a
// byte-swapped copy), keep their shading flags and radiosity save state, and
// damaged or truncated files end the load without reading outside memory.
#include "../../lisystem/tests/KitTestFixture.h"
#include "FakeGeometry.h"
#include "FakePrimitiveShading.h"
#include "TestMeshes.h"
#include "ligeom.h"
#include "limeshio.h"
#include "lipoly.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace
{

using ByteVector = std::vector<unsigned char>;

class MeshFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        // The geometry module before the mesh module, which makes its
        // default contents when it starts.
        ASSERT_EQ(LiInstallModule(LiEntryGeometry), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryTransforms), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryPolygons), 0u);
        ASSERT_EQ(LiInstallModule(FakeNeighbourModulesEntry), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMeshIO), 0u);
        RecordDiagnostics();
        ASSERT_EQ(LiSystemStart(), 0u);
        char pattern[] = "/tmp/meshfileXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        EXPECT_EQ(LivePrimitiveCount(), 0);
        LiSystemTerminate();
        EXPECT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
    }
    std::string dir;
};

void SetControl(LtNat32 code, LtData value)
{
    ASSERT_EQ(LiControlSet(code, &value), 0u);
}

void UseFile(FILE *file)
{
    LtData d{};
    d.type = LtTypeGenericPtr;
    d.value.ptr = file;
    SetControl(0x460001, d);
}

void SetForm(LtNat32 form)
{
    LtData d{};
    d.type = LtTypeEnum;
    d.value.n32 = form;
    SetControl(0x460002, d);
}

LtStatus Save(const std::string &path, LtReference *list, const std::vector<LtNat32> &ids, LtNat32 form)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    UseFile(f);
    SetForm(form);
    LtStatus status = LiMeshSave(list, static_cast<LtNat32>(ids.size()), ids.empty() ? nullptr : ids.data());
    std::fclose(f);
    UseFile(nullptr);
    return status;
}

std::vector<LtPrimitive> Load(const std::string &path)
{
    FILE *f = std::fopen(path.c_str(), "rb");
    EXPECT_NE(f, nullptr);
    UseFile(f);
    LtReference *list = LiMeshLoad();
    std::fclose(f);
    UseFile(nullptr);
    // The meshes run from the node after the list's handle, in file order.
    std::vector<LtPrimitive> out;
    for (LtReference *node = list ? list->next : nullptr; node; node = node->next) {
        out.push_back(static_cast<LtPrimitive>(node->object));
        if (node == list)
            break;
    }
    // The list's nodes go; the primitives stay the caller's.
    LiPrimitiveReferenceDestroy(list, 0);
    return out;
}

void Destroy(std::vector<LtPrimitive> &primitives)
{
    for (LtPrimitive p : primitives)
        LiPrimitiveDestroy(p);
    primitives.clear();
}

LtReference *ListOf(std::vector<LtPrimitive> primitives)
{
    LtReference *list = nullptr;
    for (LtPrimitive p : primitives)
        list = LiPrimitiveReferenceAppend(list, LiPrimitiveReferenceCreate(p));
    return list;
}

ByteVector ReadAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return ByteVector(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string &path, const ByteVector &bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), bytes.size());
}

std::string Shell(const std::string &command)
{
    std::string out;
    FILE *p = popen(command.c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    EXPECT_EQ(pclose(p), 0) << command;
    return out;
}

std::string Script()
{
    return std::string(ZURTKIT_SOURCE_DIR) + "/src/limeshio/tests/mesh_layout.py";
}

// A grid of (columns + 1) x (rows + 1) vertices split into 2 x columns x
// rows triangles.
LtPrimitive Grid(int columns, int rows)
{
    std::vector<std::array<double, 3>> positions;
    for (int y = 0; y <= rows; ++y)
        for (int x = 0; x <= columns; ++x)
            positions.push_back({x * 0.5, y * 0.25, (x + y) % 3 * 1.0});
    std::vector<std::vector<int>> faces;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            int a = y * (columns + 1) + x, b = a + 1, c = a + columns + 1, d = c + 1;
            faces.push_back({a, b, d});
            faces.push_back({a, d, c});
        }
    return TestMeshCreate(positions, faces);
}

// The mesh as positions and index lists, for comparing.
struct Shape
{
    std::vector<std::array<double, 3>> positions;
    std::vector<std::vector<int>> faces;
    bool operator==(const Shape &) const = default;
};

Shape ShapeOf(LtPrimitive p)
{
    Shape s;
    std::map<void *, int> index;
    for (void *v : TestVertices(p)) {
        index[v] = static_cast<int>(s.positions.size());
        s.positions.push_back(TestPosition(p, v));
    }
    for (void *f : TestPolygons(p)) {
        std::vector<int> face;
        for (void *v : TestPolygonVertices(p, f))
            face.push_back(index.at(v));
        s.faces.push_back(face);
    }
    return s;
}

const std::vector<LtNat32> kIds = {LI_PROP_VERT_WORLD, LI_PROP_POLY_PLANE, kMeshFlags};
// The model's own flag of a primitive whose contents hold the bounds
// property, as a loaded mesh's do; the file's flags leave it alone.
constexpr LtNat32 kBoundsStored = 0x20000;

TEST_F(MeshFile, TenThousandTrianglesInBothFormsMatchTheLayout)
{
    LtPrimitive grid = Grid(100, 50);
    ASSERT_EQ(LiPrimitiveSetFlags(grid, 0x5003), 0u);
    LtReference *list = ListOf({grid});
    const std::string summary = "V=5151 E=0 Q=10000 terminators=10000 sizes=[(3, 10000)] indexsum=77250000 "
                                "first=0,0,0 last=50,12.5,0 flags=20483\n";
    for (LtNat32 form : {1u, 2u}) {
        SCOPED_TRACE(form);
        std::string path = dir + (form == 1 ? "/grid.rlmb" : "/grid.rlma");
        ASSERT_EQ(Save(path, list, kIds, form), 0u);
        EXPECT_EQ(Shell("head -c 4 " + path), form == 1 ? "RLMB" : "RLMA");
        EXPECT_EQ(Shell("python3 " + Script() + " " + path), summary);
        std::vector<LtPrimitive> back = Load(path);
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(ShapeOf(back[0]), ShapeOf(grid));
        // The shading bits come back; the file's "kept" bit does not.
        EXPECT_EQ(LiPrimitiveGetFlags(back[0]), 0x4003u | kBoundsStored);
        // The bounds are computed again from the loaded positions, and so
        // are the polygons' planes.
        double box[6] = {};
        ASSERT_EQ(LiPrimitiveGetBounds(back[0], box), 0u);
        EXPECT_EQ(std::vector<double>(box, box + 6), (std::vector<double>{0, 50, 0, 12.5, 0, 2}));
        const std::vector<void *> loaded = TestPolygons(back[0]), made = TestPolygons(grid);
        ASSERT_EQ(loaded.size(), made.size());
        for (size_t f : {size_t(0), size_t(1), loaded.size() - 1})
            EXPECT_EQ(std::memcmp(TestPlace(back[0], loaded[f], LI_PROP_POLY_PLANE),
                                  TestPlace(grid, made[f], LI_PROP_POLY_PLANE), 32),
                      0)
                << f;
        Destroy(back);
    }
    // The script's byte-swapped copy loads the same.
    std::string swapped = dir + "/swapped.rlmb";
    Shell("python3 " + Script() + " " + dir + "/grid.rlmb --swap " + swapped);
    EXPECT_NE(ReadAll(swapped), ReadAll(dir + "/grid.rlmb"));
    std::vector<LtPrimitive> back = Load(swapped);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(ShapeOf(back[0]), ShapeOf(grid));
    EXPECT_EQ(LiPrimitiveGetFlags(back[0]), 0x4003u | kBoundsStored);
    Destroy(back);
    // A kept primitive (0x1000) outlives the ring that destroys the others
    // and refuses a destroy of its own until the bit is cleared.
    LiPrimitiveReferenceDestroy(list, 1);
    EXPECT_EQ(LivePrimitiveCount(), 1);
    EXPECT_EQ(LiPrimitiveDestroy(grid), 0x20000012u);
    ASSERT_EQ(LiPrimitiveSetFlags(grid, LiPrimitiveGetFlags(grid) & ~0x1000u), 0u);
    ASSERT_EQ(LiPrimitiveDestroy(grid), 0u);
}

TEST_F(MeshFile, QuadKeepsItsVertexOrderAndEdgeRecordsAreReadPast)
{
    const LtNat32 weightId = LiEdgeDeclareProperty("limeshio:edge_weight", LtTypeDouble, 1);
    ASSERT_NE(weightId, 0u);
    LtPrimitive quad =
        TestMeshCreate({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 3, 2, 1}}, {weightId}, true);
    const std::vector<void *> edges = TestEdges(quad);
    ASSERT_EQ(edges.size(), 4u);
    for (size_t e = 0; e < edges.size(); ++e) {
        double weight = 0.5 * static_cast<double>(e);
        std::memcpy(TestPlace(quad, edges[e], weightId), &weight, 8);
    }
    LtReference *list = ListOf({quad});
    for (LtNat32 form : {1u, 2u}) {
        SCOPED_TRACE(form);
        std::string path = dir + "/quad";
        ASSERT_EQ(Save(path, list, {LI_PROP_VERT_WORLD, weightId}, form), 0u);
        EXPECT_EQ(Shell("python3 " + Script() + " " + path),
                  "V=4 E=4 Q=1 terminators=1 sizes=[(4, 1)] indexsum=6 first=0,0,0 last=0,1,0 flags=None\n");
        std::vector<LtPrimitive> back = Load(path);
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(ShapeOf(back[0]).faces, (std::vector<std::vector<int>>{{0, 3, 2, 1}}));
        EXPECT_EQ(ShapeOf(back[0]), ShapeOf(quad));
        Destroy(back);
    }
    LiPrimitiveReferenceDestroy(list, 1);
}

TEST_F(MeshFile, SaveStateStoredUnderAnotherIdMapsTo315)
{
    // A writer that knew the save state as property 316.
    ASSERT_EQ(LiPrimitiveDeclareProperty("liradios:save_state:316", LtTypeInt32, 67), 316u);
    LtPrimitive mesh = TestMeshCreate({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, {316});
    unsigned char state[268];
    for (int i = 0; i < 268; ++i)
        state[i] = static_cast<unsigned char>(i * 7);
    std::memcpy(TestPlace(mesh, nullptr, 316), state, 268);
    LtReference *list = ListOf({mesh});
    ASSERT_EQ(Save(dir + "/state.rlmb", list, {316, LI_PROP_VERT_WORLD}, 1), 0u);
    LiPrimitiveReferenceDestroy(list, 1);
    std::vector<LtPrimitive> back = Load(dir + "/state.rlmb");
    ASSERT_EQ(back.size(), 1u);
    unsigned char *place = TestPlace(back[0], nullptr, kMeshSaveState);
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(std::memcmp(place, state, 268), 0);
    Destroy(back);
}

TEST_F(MeshFile, PointerValuesAreMarshalNumbers)
{
    // A pointer of a property with no hooks (a material would be counted).
    const LtNat32 id = LiPrimitiveDeclareProperty("limeshio:object", LtTypeGenericPtr, 1);
    ASSERT_NE(id, 0u);
    LtPrimitive a = TestMeshCreate({{0, 0, 0}}, {{0}}, {id});
    LtPrimitive b = TestMeshCreate({{0, 0, 0}}, {{0}}, {id});
    // Each primitive holds a key of its own naming the object.
    int object = 0;
    LtData v{};
    v.type = LtTypeGenericPtr;
    v.value.ptr = &object;
    ASSERT_EQ(LiPrimitiveSetProperty(a, id, &v), 0u);
    ASSERT_EQ(LiPrimitiveSetProperty(b, id, &v), 0u);
    const LtNat32 key = RlGeomKeyAt(TestPlace(a, nullptr, id));
    ASSERT_NE(key, 0u);
    ASSERT_NE(RlGeomKeyAt(TestPlace(b, nullptr, id)), key);
    // A third primitive names another object.
    int other = 0;
    LtPrimitive c = TestMeshCreate({{0, 0, 0}}, {{0}}, {id});
    v.value.ptr = &other;
    ASSERT_EQ(LiPrimitiveSetProperty(c, id, &v), 0u);
    LtReference *list = ListOf({a, b, c});
    ASSERT_EQ(Save(dir + "/m.rlma", list, {id}, 2), 0u);
    std::vector<LtPrimitive> back = Load(dir + "/m.rlma");
    ASSERT_EQ(back.size(), 3u);
    // Numbered by the object, in the order the saver met them: the two keys
    // of one object are one number, so a reader matches them.
    EXPECT_EQ(LiMeshLoadedNumber(TestPlace(back[0], nullptr, id)), 1u);
    EXPECT_EQ(LiMeshLoadedNumber(TestPlace(back[1], nullptr, id)), 1u);
    EXPECT_EQ(LiMeshLoadedNumber(TestPlace(back[2], nullptr, id)), 2u);
    // The number names no object of the model: a reader finds none.
    EXPECT_EQ(RlGeomKeyObjectAt(TestPlace(back[0], nullptr, id), kRlKeyGeneric), nullptr);
    Destroy(back);
    LiPrimitiveReferenceDestroy(list, 1);
    EXPECT_EQ(RlGeomKeyFind(key, kRlKeyGeneric), nullptr) << "the key went with its primitive";
}

// A caller's shared numbering: numbers it takes before the save are the
// ones the writer gives the same objects, over many objects, and the table
// is the save's only.
TEST_F(MeshFile, SharedNumberingGivesTheCallerTheWritersNumbers)
{
    // Loaded numbers are keys of their own: destroying what was loaded
    // takes only those.
    auto forget = [](std::vector<LtPrimitive> &meshes, LtNat32) { Destroy(meshes); };
    const LtNat32 id = LiPrimitiveDeclareProperty("limeshio:shared", LtTypeGenericPtr, 1);
    ASSERT_NE(id, 0u);
    LtNat32 number = 7;
    EXPECT_EQ(LiMeshMarshalNumber(&number, &number), 0x40000012u) << "closed";
    EXPECT_EQ(LiMeshMarshalEnd(), 0x40000012u);
    constexpr int kCount = 2000;
    std::vector<int> objects(kCount);
    std::vector<LtPrimitive> meshes;
    for (int i = 0; i < kCount; ++i) {
        meshes.push_back(TestMeshCreate({{0, 0, 0}}, {{0}}, {id}));
        LtData v{};
        v.type = LtTypeGenericPtr;
        v.value.ptr = &objects[i];
        ASSERT_EQ(LiPrimitiveSetProperty(meshes.back(), id, &v), 0u);
    }
    ASSERT_EQ(LiMeshMarshalBegin(), 0u);
    EXPECT_EQ(LiMeshMarshalBegin(), 0x40000012u) << "open already";
    // The caller numbers every third object first, from the end.
    std::map<int, LtNat32> taken;
    for (int i = kCount - 1; i >= 0; i -= 3) {
        ASSERT_EQ(LiMeshMarshalNumber(&objects[i], &number), 0u);
        taken[i] = number;
    }
    EXPECT_EQ(taken[kCount - 1], 1u);
    EXPECT_EQ(LiMeshMarshalNumber(nullptr, &number), 0u);
    EXPECT_EQ(number, 0u);
    LtReference *list = ListOf(meshes);
    ASSERT_EQ(Save(dir + "/shared", list, {id}, 1), 0u);
    std::vector<LtNat32> after(kCount);
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ(LiMeshMarshalNumber(&objects[i], &after[i]), 0u);
    EXPECT_EQ(LiMeshMarshalNumber(&number, &number), 0u);
    EXPECT_EQ(number, kCount + 1u) << "nothing but the objects was numbered";
    ASSERT_EQ(LiMeshMarshalEnd(), 0u);
    std::vector<LtPrimitive> back = Load(dir + "/shared");
    ASSERT_EQ(back.size(), size_t{kCount});
    std::vector<bool> used(kCount + 1);
    for (int i = 0; i < kCount; ++i) {
        const LtNat32 saved = LiMeshLoadedNumber(TestPlace(back[i], nullptr, id));
        EXPECT_EQ(saved, after[i]) << i;
        if (taken.count(i)) {
            EXPECT_EQ(saved, taken[i]) << i;
        }
        ASSERT_TRUE(saved >= 1 && saved <= kCount) << i;
        EXPECT_FALSE(used[saved]) << "number " << saved << " given twice";
        used[saved] = true;
    }
    forget(back, id);
    // Closed again, a save numbers from 1 on its own.
    ASSERT_EQ(Save(dir + "/own", list, {id}, 1), 0u);
    back = Load(dir + "/own");
    ASSERT_EQ(back.size(), size_t{kCount});
    EXPECT_EQ(LiMeshLoadedNumber(TestPlace(back[0], nullptr, id)), 1u);
    EXPECT_EQ(LiMeshLoadedNumber(TestPlace(back[kCount - 1], nullptr, id)), LtNat32{kCount});
    forget(back, id);
    LiPrimitiveReferenceDestroy(list, 1);
}

// A loaded number is never taken for a live key: destroying a loaded mesh
// beside live keys whose values are the saved numbers leaves them live.
TEST_F(MeshFile, DestroyingALoadedMeshLeavesLiveKeysOfTheSameValue)
{
    const LtNat32 id = LiPrimitiveDeclareProperty("limeshio:beside", LtTypeGenericPtr, 1);
    ASSERT_NE(id, 0u);
    // Live keys first, so that the small numbers the save gives (1, 2, ...)
    // are values live keys have.
    std::vector<int> live(64);
    std::vector<LtNat32> keys;
    for (int &object : live)
        keys.push_back(RlGeomKeyAdd(&object, kRlKeyGeneric));
    std::vector<int> objects(3);
    std::vector<LtPrimitive> meshes;
    for (int &object : objects) {
        meshes.push_back(TestMeshCreate({{0, 0, 0}}, {{0}}, {id}));
        LtData v{};
        v.type = LtTypeGenericPtr;
        v.value.ptr = &object;
        ASSERT_EQ(LiPrimitiveSetProperty(meshes.back(), id, &v), 0u);
    }
    LtReference *list = ListOf(meshes);
    ASSERT_EQ(Save(dir + "/beside", list, {id}, 1), 0u);
    LiPrimitiveReferenceDestroy(list, 1);
    // What the keys of the numbers' values name now, of every kind.
    auto named = [] {
        std::vector<void *> out;
        for (LtNat32 value = 1; value <= 3; ++value)
            for (LtNat32 kind = kRlKeyPrimitive; kind <= kRlKeyGeneric; ++kind)
                out.push_back(RlGeomKeyFind(value, kind));
        return out;
    };
    const std::vector<void *> before = named();
    ASSERT_NE(std::count(before.begin(), before.end(), nullptr), std::ptrdiff_t(before.size()))
        << "a live key has a saved number's value";
    std::vector<LtPrimitive> back = Load(dir + "/beside");
    ASSERT_EQ(back.size(), 3u);
    for (size_t i = 0; i < back.size(); ++i)
        EXPECT_EQ(LiMeshLoadedNumber(TestPlace(back[i], nullptr, id)), i + 1);
    Destroy(back);
    EXPECT_EQ(named(), before);
    for (size_t i = 0; i < live.size(); ++i)
        EXPECT_EQ(RlGeomKeyFind(keys[i], kRlKeyGeneric), &live[i]) << "live key " << keys[i];
    for (LtNat32 key : keys)
        RlGeomKeyRemove(key);
}

// Ring heads saved as numbers are rebuilt by the loader, never left holding
// a number: a mesh without vertices saves again after loading.
TEST_F(MeshFile, RingHeadsInTheListAreRebuiltNotTakenFromTheFile)
{
    LtPrimitive empty = TestMeshCreate({}, {});
    LtPrimitive tri = TestMeshCreate({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    LtReference *list = ListOf({empty, tri});
    const std::vector<LtNat32> ids = {kMeshFirstVertex, kMeshFirstPolygon, kMeshVertexLink,
                                      LI_PROP_VERT_WORLD};
    ASSERT_EQ(Save(dir + "/heads", list, ids, 1), 0u);
    LiPrimitiveReferenceDestroy(list, 1);
    std::vector<LtPrimitive> back = Load(dir + "/heads");
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(RlGeomKeyAt(TestPlace(back[0], nullptr, kMeshFirstVertex)), 0u);
    EXPECT_EQ(ShapeOf(back[1]).faces, (std::vector<std::vector<int>>{{0, 1, 2}}));
    LtReference *again = ListOf(back);
    EXPECT_EQ(Save(dir + "/again", again, ids, 1), 0u);
    EXPECT_EQ(ReadAll(dir + "/again"), ReadAll(dir + "/heads"));
    LiPrimitiveReferenceDestroy(again, 1);
}

// A loaded mesh's records are laid out by the geometry module's contents
// (its defaults and the file's ids: doubles first, then 4-byte values, each
// in index order), and its rings are linked by handle keys of the records'
// own kinds, which go with the primitive.
TEST_F(MeshFile, LoadedRingsAreLinkedByKeysThatGoWithThePrimitive)
{
    LtReference *list = ListOf({TestMeshCreate({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}})});
    ASSERT_EQ(Save(dir + "/keys.rlmb", list, kIds, 1), 0u);
    LiPrimitiveReferenceDestroy(list, 1);
    std::vector<LtPrimitive> back = Load(dir + "/keys.rlmb");
    ASSERT_EQ(back.size(), 1u);
    LtPrimitive p = back[0];
    LtContents c = LiPrimitiveGetContents(p);
    EXPECT_EQ(LiContentsFindOffset(c, LI_PROP_VERT_WORLD), 0);
    EXPECT_EQ(LiContentsFindOffset(c, LI_PROP_VERT_SCREEN), 24);
    EXPECT_EQ(LiContentsFindOffset(c, LI_PROP_VERT_NEXT), 56);
    EXPECT_EQ(LiContentsGetEntitySize(c, 8), 64u);

    const std::vector<void *> vertices = TestVertices(p), polygons = TestPolygons(p);
    ASSERT_EQ(vertices.size(), 3u);
    ASSERT_EQ(polygons.size(), 1u);
    const LtNat32 first = RlGeomKeyAt(TestPlace(p, nullptr, kMeshFirstVertex));
    EXPECT_EQ(RlGeomKeyFind(first, kRlKeyVertex), vertices[0]);
    EXPECT_EQ(RlGeomKeyFind(first, kRlKeyPolygon), nullptr) << "a key names its own kind only";
    std::vector<LtNat32> keys = {first};
    std::vector<void *> walked;
    for (void *v = vertices[0]; v && walked.size() < 4;) {
        walked.push_back(v);
        keys.push_back(RlGeomKeyAt(TestPlace(p, v, kMeshVertexLink)));
        v = RlGeomKeyFind(keys.back(), kRlKeyVertex);
        if (v == vertices[0])
            break;
    }
    EXPECT_EQ(walked, vertices);
    const LtNat32 ring = RlGeomKeyAt(TestPlace(p, polygons[0], kMeshVertexRing));
    ASSERT_NE(RlGeomKeyFind(ring, kRlKeyReferenceRing), nullptr);
    keys.push_back(ring);
    keys.push_back(RlGeomKeyAt(TestPlace(p, nullptr, kMeshFirstPolygon)));
    EXPECT_EQ(RlGeomKeyFind(keys.back(), kRlKeyPolygon), polygons[0]);
    Destroy(back);
    for (LtNat32 key : keys) {
        EXPECT_EQ(RlGeomKeyFind(key, kRlKeyVertex), nullptr) << std::hex << key;
        EXPECT_EQ(RlGeomKeyFind(key, kRlKeyPolygon), nullptr) << std::hex << key;
        EXPECT_EQ(RlGeomKeyFind(key, kRlKeyReferenceRing), nullptr) << std::hex << key;
    }
}

TEST_F(MeshFile, AFileGivesItsMeshOnlyTheShadingBitsOfItsFlags)
{
    // A file's flags word may claim what the model did with the primitive
    // that was saved: kept from destroying (0x1000), made by expansion and
    // so destroyed by contraction (0x400), a transform, edges, rings it
    // owns. The new mesh is the caller's: it takes two-sided, shadow,
    // backdrop, the two ray and tone bits and the two direct-light marks
    // only.
    const struct
    {
        LtNat32 saved, loaded;
    } cases[] = {
        {0x5003, 0x4003}, {0x403, 0x3},         {0x10043, 0x10043},   {0xC0000303, 0xC0000003},
        {0x802103, 0x3},  {0x1A0083, 0x100003}, {0x280003, 0x200003}, {0xFFFFFFF3, 0xC031C043},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.saved));
        LtPrimitive mesh = TestMeshCreate({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
        LtReference *list = ListOf({mesh});
        ASSERT_EQ(LiPrimitiveSetFlags(mesh, c.saved), 0u);
        ASSERT_EQ(Save(dir + "/flags.rlma", list, kIds, 2), 0u);
        ASSERT_EQ(LiPrimitiveSetFlags(mesh, 3), 0u);
        std::vector<LtPrimitive> back = Load(dir + "/flags.rlma");
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(LiPrimitiveGetFlags(back[0]), c.loaded | kBoundsStored);
        Destroy(back);
        LiPrimitiveReferenceDestroy(list, 1);
    }
}

TEST_F(MeshFile, NothingToSaveAndEmptyIdLists)
{
    LtPrimitive other = TestMeshCreate({{0, 0, 0}}, {});
    ASSERT_EQ(LiPrimitiveSetFlags(other, 5), 0u);
    LtReference *list = ListOf({other});
    EXPECT_EQ(Save(dir + "/none", list, kIds, 1), 0u);
    EXPECT_TRUE(ReadAll(dir + "/none").empty());
    EXPECT_EQ(Save(dir + "/none", nullptr, kIds, 1), 0u);
    EXPECT_EQ(Save(dir + "/none", list, {}, 1), 0x20000012u);
    ASSERT_EQ(RecordedWith(649).size(), 1u);
    EXPECT_EQ(RecordedWith(649)[0].module, 70u);
    LiPrimitiveReferenceDestroy(list, 1);
    // An id the kit does not know ends the save with its status.
    LtReference *meshes = ListOf({TestMeshCreate({{0, 0, 0}}, {{0}})});
    EXPECT_EQ(Save(dir + "/none", meshes, {LI_PROP_VERT_WORLD, 9999}, 1), 2u);
    EXPECT_TRUE(ReadAll(dir + "/none").empty());
    LiPrimitiveReferenceDestroy(meshes, 1);
}

// Overwrites the little-endian word at `at`.
ByteVector WithWord(ByteVector bytes, size_t at, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<unsigned char>(static_cast<uint32_t>(value) >> (8 * i));
    return bytes;
}

TEST_F(MeshFile, DamagedHeadersAndBlocksEndTheLoad)
{
    LtPrimitive tri = TestMeshCreate({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    LtReference *list = ListOf({tri, tri});
    ASSERT_EQ(Save(dir + "/t.rlmb", list, kIds, 1), 0u);
    LiPrimitiveReferenceDestroy(list, 0);
    ByteVector good = ReadAll(dir + "/t.rlmb");
    // Offsets: version 4, double size 8, P 16, N 20; the first description
    // at 32; the first block after the descriptions.
    size_t block = 32;
    for (size_t i = 0; i < kIds.size(); ++i) {
        const char *name = nullptr;
        LtNat32 type, count, size;
        ASSERT_EQ(LiPropertyEnquire(kIds[i], &name, &type, &count, &size), 0u);
        block += 16 + std::strlen(name) + 1;
    }
    struct Case
    {
        const char *what;
        ByteVector bytes;
        size_t loaded;
    };
    ByteVector badMagic = good;
    badMagic[3] = 'C';
    ByteVector badName = good;
    badName[32 + 4 + 3] ^= 1;
    ByteVector longName(good.begin(), good.begin() + 36);
    longName.insert(longName.end(), 200, 'x');
    longName.insert(longName.end(), good.begin() + 36, good.end());
    // The first polygon's first index: after the five integers, the three
    // ids, the flags word and three 24-byte vertex records and the 32-byte
    // polygon record (its plane).
    size_t firstIndex = block + 20 + 12 + 4 + 3 * 24 + 32;
    const Case cases[] = {
        {"good", good, 2},
        {"magic", badMagic, 0},
        {"version 3", WithWord(good, 4, 3), 0},
        {"version 0", WithWord(good, 4, 0), 0},
        {"double size 4", WithWord(good, 8, 4), 0},
        {"huge P", WithWord(good, 16, 0x7FFFFFFF), 0},
        {"huge N", WithWord(good, 20, 0x7FFFFFFF), 0},
        {"negative N", WithWord(good, 20, -1), 0},
        {"name", badName, 0},
        {"long name", longName, 0},
        {"huge V", WithWord(good, block + 4, 0x7FFFFFFF), 0},
        {"index past V", WithWord(good, firstIndex, 3), 0},
        {"negative index", WithWord(good, firstIndex, -2), 0},
        {"second block's index", WithWord(good, firstIndex + (firstIndex - block) + 16, 7), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WriteAll(dir + "/bad", c.bytes);
        std::vector<LtPrimitive> back = Load(dir + "/bad");
        EXPECT_EQ(back.size(), c.loaded);
        Destroy(back);
    }
    LiPrimitiveDestroy(tri);
}

TEST_F(MeshFile, TruncatedFilesAndLongTokensLoadOnlyWholeBlocks)
{
    LtPrimitive tri = TestMeshCreate({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    LtReference *list = ListOf({tri, tri});
    for (LtNat32 form : {1u, 2u}) {
        SCOPED_TRACE(form);
        ASSERT_EQ(Save(dir + "/t", list, kIds, form), 0u);
        ByteVector good = ReadAll(dir + "/t");
        size_t whole = 0;
        for (size_t cut = 0; cut < good.size(); ++cut) {
            WriteAll(dir + "/cut", ByteVector(good.begin(), good.begin() + cut));
            std::vector<LtPrimitive> back = Load(dir + "/cut");
            // Only the text form's last line feed can go without losing the
            // second block.
            EXPECT_LE(back.size(), form == 2 && cut + 1 == good.size() ? 2u : 1u) << cut;
            whole += back.size();
            Destroy(back);
        }
        // The last cuts hold the first block whole.
        EXPECT_GT(whole, 0u);
    }
    // A text token longer than the reader's buffer.
    ByteVector text = ReadAll(dir + "/t");
    ByteVector longToken(text.begin(), text.begin() + 4);
    longToken.push_back(' ');
    longToken.insert(longToken.end(), 5000, '2');
    longToken.insert(longToken.end(), text.begin() + 6, text.end());
    WriteAll(dir + "/long", longToken);
    std::vector<LtPrimitive> back = Load(dir + "/long");
    EXPECT_TRUE(back.empty());
    LiPrimitiveReferenceDestroy(list, 0);
    LiPrimitiveDestroy(tri);
}

// Bytes a caller's read callback hands out from memory.
struct MemorySource
{
    static inline const ByteVector *bytes = nullptr;
    static inline size_t at = 0;
    static LtStatus Read(LtNat32 *length, void *buffer)
    {
        if (!bytes || *length == 0 || *length > bytes->size() - at)
            return 2;
        std::memcpy(buffer, bytes->data() + at, *length);
        at += *length;
        return 0;
    }
};

// Bytes a caller's read callback hands out as fread does: what it still
// has, the length it hands back telling how much, the rest of the buffer
// left as it was (filled with 0xFF here, which reads as index -1 and as
// numbers of its own).
struct ShortSource
{
    static inline const ByteVector *bytes = nullptr;
    static inline size_t at = 0;
    static LtStatus Read(LtNat32 *length, void *buffer)
    {
        if (!bytes || *length == 0)
            return 2;
        std::memset(buffer, 0xFF, *length);
        const size_t n = std::min<size_t>(*length, bytes->size() - at);
        if (n)
            std::memcpy(buffer, bytes->data() + at, n);
        at += n;
        *length = static_cast<LtNat32>(n);
        return 0;
    }
};

// A source that comes up short ends the load, wherever the file is cut:
// what lies in the buffer past the bytes handed out is never taken for the
// mesh. The whole file loads.
TEST_F(MeshFile, ASourceThatComesUpShortEndsTheLoad)
{
    LtPrimitive tri = TestMeshCreate({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    LtReference *list = ListOf({tri});
    ASSERT_EQ(Save(dir + "/short", list, kIds, 1), 0u);
    LiPrimitiveReferenceDestroy(list, 0);
    LiPrimitiveDestroy(tri);
    const ByteVector good = ReadAll(dir + "/short");
    const LtFunc before = LiCallBackGet(0x460002);
    ASSERT_EQ(LiCallBackSet(0x460002, reinterpret_cast<LtFunc>(ShortSource::Read)), 0u);
    for (size_t cut = 0; cut <= good.size(); ++cut) {
        const ByteVector bytes(good.begin(), good.begin() + static_cast<long>(cut));
        ShortSource::bytes = &bytes;
        ShortSource::at = 0;
        LtReference *back = LiMeshLoad();
        EXPECT_EQ(back != nullptr, cut == good.size()) << cut;
        if (back) {
            LiPrimitiveDestroy(static_cast<LtPrimitive>(back->next->object));
            LiPrimitiveReferenceDestroy(back, 0);
        }
    }
    ASSERT_EQ(LiCallBackSet(0x460002, before), 0u);
    ShortSource::bytes = nullptr;
}

// Through a caller's callback whose length is told, a count the bytes
// cannot hold ends the load at once: a mesh whose vertices carry no
// property claims millions of them and costs nothing to read each.
TEST_F(MeshFile, ACallersSourceLengthBoundsTheCounts)
{
    const LtNat32 id = LiPrimitiveDeclareProperty("limeshio:bounded", LtTypeGenericPtr, 1);
    ASSERT_NE(id, 0u);
    LtReference *list = ListOf({TestMeshCreate({{0, 0, 0}}, {{0}}, {id})});
    ASSERT_EQ(Save(dir + "/bounded", list, {id}, 1), 0u);
    LiPrimitiveReferenceDestroy(list, 1);
    ByteVector good = ReadAll(dir + "/bounded");
    // The block's header follows the property table: kind, vertices,
    // edges, polygons, ids.
    const int32_t head[] = {0, 1, 0, 1};
    size_t at = 0;
    while (at + sizeof head <= good.size() && std::memcmp(good.data() + at, head, sizeof head) != 0)
        ++at;
    ASSERT_LT(at + sizeof head, good.size());
    ByteVector lying = good;
    // Below the cap of an unknown source, far above what the bytes hold.
    const int32_t millions = 1 << 22;
    std::memcpy(lying.data() + at + 4, &millions, 4);
    const LtFunc before = LiCallBackGet(0x460002);
    ASSERT_EQ(LiCallBackSet(0x460002, reinterpret_cast<LtFunc>(MemorySource::Read)), 0u);
    for (const ByteVector *bytes : {&good, &lying}) {
        MemorySource::bytes = bytes;
        MemorySource::at = 0;
        ASSERT_EQ(LiMeshLoadSourceLength(bytes->size()), 0u);
        LtReference *back = LiMeshLoad();
        EXPECT_EQ(back != nullptr, bytes == &good);
        if (back) {
            LiPrimitiveDestroy(static_cast<LtPrimitive>(back->object));
            LiPrimitiveReferenceDestroy(back, 0);
        }
    }
    ASSERT_EQ(LiCallBackSet(0x460002, before), 0u);
    MemorySource::bytes = nullptr;
}

TEST_F(MeshFile, EntryControlsAndCallbacks)
{
    LtData a{};
    ASSERT_EQ(LiEntryMeshIO(4, &a), 0u);
    EXPECT_EQ(a.value.n32, 70u);
    ASSERT_EQ(LiEntryMeshIO(6, &a), 0u);
    EXPECT_STREQ(a.value.str, "limeshio");
    ASSERT_EQ(LiEntryMeshIO(15, &a), 0u);
    EXPECT_EQ(a.value.n32, 0x4017D7EBu);
    LtData d{};
    ASSERT_EQ(LiControlGet(0x460002, &d), 0u);
    EXPECT_EQ(d.type, LtTypeEnum);
    EXPECT_EQ(d.value.n32, 1u);
    EXPECT_EQ(LiControlGet(0x460003, &d), 2u);
    EXPECT_EQ(LiCallBackGet(0x460004), reinterpret_cast<LtFunc>(LiMeshSave));
    EXPECT_EQ(LiCallBackGet(0x460003), reinterpret_cast<LtFunc>(LiMeshLoad));
    EXPECT_EQ(LiCallBackGet(0x460005), nullptr);
    // Without a file the default callbacks refuse.
    LtPrimitive tri = TestMeshCreate({{0, 0, 0}}, {{0}});
    LtReference *list = ListOf({tri});
    const LtNat32 position = LI_PROP_VERT_WORLD;
    EXPECT_EQ(LiMeshSave(list, 1, &position), 0x20000012u);
    EXPECT_EQ(LiMeshLoad(), nullptr);
    LiPrimitiveReferenceDestroy(list, 1);
}

} // namespace
