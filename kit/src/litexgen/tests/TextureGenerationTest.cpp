// Texture generation over the advanced renderer's test kit, baking into the
// TIFF driver in a folder of the test's own: the files ImageMagick reads
// back, the texture coordinates of the copies, the simplification of mesh
// copies, plane groups and the restore, the primitive limit, and the
// refusals of unsafe or unusable file names.
#include "ShadedRendererFixture.h"
#include "TkTestCommandOutput.h"
#include "ge_model.h"
#include "litexgen.h"
#include "lidrvtif.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{

class TextureGenerationTest : public ShadedRendererTest
{
protected:
    void SetUp() override
    {
        ShadedRendererTest::SetUp();
        ASSERT_EQ(LiInstallModule(LiEntryDriverTif), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryTexGen), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        ASSERT_EQ(rls_shader_arguments_dictionary(), 0u);
        ASSERT_EQ(rls_wrapped_image_colour(), 0u);
        ASSERT_EQ(rls_constant_reflectance(), 0u);
        std::string pattern = ::testing::TempDir() + "texgenXXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        SetText(kRlTexGenBaseName, (folder_ + "/text").c_str());
        SetBackground({0.2, 0.3, 0.4});
    }
    void TearDown() override
    {
        LiExecute(kRlTexGenRestore);
        LiPrimitiveListSet(nullptr);
        if (list_)
            LiPrimitiveReferenceDestroy(list_, 0);
        for (LtPrimitive p : own_)
            LiPrimitiveDestroy(p);
        ShadedRendererTest::TearDown();
        if (!folder_.empty())
            std::system(("rm -rf '" + folder_ + "'").c_str());
    }

    static void SetText(LtNat32 code, const char *text)
    {
        const LtData v = RlDataText(text);
        ASSERT_EQ(LiControlSet(code, &v), 0u);
    }
    static void SetDouble(LtNat32 code, double value)
    {
        LtData v{};
        v.type = LtTypeFloat;
        v.value.d = value;
        ASSERT_EQ(LiControlSet(code, &v), 0u);
    }
    static void SetNat(LtNat32 code, LtNat32 value, LtNat32 type = LtTypeNat32)
    {
        const LtData v = RlDataNat32(value, type);
        ASSERT_EQ(LiControlSet(code, &v), 0u);
    }

    // A mesh of quads given by their corners, of the scene's material.
    LtPrimitive Mesh(const std::vector<std::array<std::array<double, 3>, 4>> &quads)
    {
        std::vector<double> positions, colours;
        std::vector<LtNat32> indices, counts;
        for (const auto &q : quads) {
            counts.push_back(4);
            for (const auto &c : q) {
                indices.push_back(LtNat32(indices.size()));
                positions.insert(positions.end(), c.begin(), c.end());
                colours.insert(colours.end(), {0.9, 0.5, 0.1});
            }
        }
        const LtNat32 ids[2] = {LI_PROP_VERT_WORLD, LI_PROP_VERT_COLOUR};
        const double *data[2] = {positions.data(), colours.data()};
        LtPrimitive p = LiPrimitiveCreateMesh(LtNat32(counts.size()), nullptr, counts.data(), indices.data(),
                                              2, ids, data);
        EXPECT_NE(p, nullptr);
        if (p) {
            EXPECT_EQ(LiPrimitiveSetMaterial(p, material_), 0u);
            own_.push_back(p);
        }
        return p;
    }
    void UseList(std::vector<LtPrimitive> primitives)
    {
        LiPrimitiveListSet(nullptr);
        if (list_)
            LiPrimitiveReferenceDestroy(list_, 0);
        list_ = LiPrimitiveListCreate(LtNat32(primitives.size()), primitives.data());
        ASSERT_EQ(LiPrimitiveListSet(list_), 0u);
    }
    static std::vector<LtPrimitive> Listed()
    {
        std::vector<LtPrimitive> out;
        auto *ring = reinterpret_cast<RlGenericReference *>(LiPrimitiveListGet());
        if (!ring)
            return out;
        RlGenericReference *n = ring->next;
        do {
            out.push_back(static_cast<LtPrimitive>(n->data));
            n = n->next;
        } while (n != ring->next);
        return out;
    }
    static std::vector<std::array<double, 2>> TextureCoordinates(LtPrimitive p)
    {
        std::vector<std::array<double, 2>> out;
        LtData value{};
        for (void *v = RlModelFirst(p, LI_PROP_PRIM_VERTS); v; v = RlModelNext(p, v, LI_PROP_VERT_NEXT)) {
            if (LiVertexGetProperty(p, v, LI_PROP_VERT_TEXCOORDS, &value) != 0 || !value.value.ptr)
                break;
            const auto *uv = static_cast<const double *>(value.value.ptr);
            out.push_back({uv[0], uv[1]});
            if (out.size() > 64)
                break;
            void *next = RlModelNext(p, v, LI_PROP_VERT_NEXT);
            if (next == RlModelFirst(p, LI_PROP_PRIM_VERTS))
                break;
        }
        return out;
    }
    std::string Identify(const std::string &name)
    {
        return TkTestCommandOutput("identify -format '%m %w %h' '" + folder_ + "/" + name + "' 2>/dev/null");
    }
    bool Exists(const std::string &name)
    {
        struct stat st;
        return lstat((folder_ + "/" + name).c_str(), &st) == 0;
    }

    std::string folder_;
    LtReference *list_ = nullptr;
    std::vector<LtPrimitive> own_;
};

using Quad = std::array<std::array<double, 3>, 4>;
const Quad kUnitSquare = {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}};

// A unit square with texel size 0 gets a 10 x 10 texture in the first file
// of the base name, and corners (0, 0) to (1, 1) in texture space.
TEST_F(TextureGenerationTest, AUnitSquareGetsATenByTenTextureAndCornerCoordinates)
{
    LtPrimitive square = Mesh({kUnitSquare});
    ASSERT_NO_FATAL_FAILURE(UseList({square}));
    ASSERT_EQ(LiExecute(kRlTexGenGenerate), 0u);
    EXPECT_EQ(Identify("text001.tif"), "TIFF 10 10");
    // The square fills its texture face-on: every texel holds its colour.
    EXPECT_EQ(TkTestCommandOutput("convert '" + folder_ +
                                  "/text001.tif' -unique-colors -format '%w %[pixel:p{0,0}]' info:"),
              "1 srgb(230,128,26)");
    const std::vector<LtPrimitive> listed = Listed();
    ASSERT_EQ(listed.size(), 1u);
    ASSERT_NE(listed[0], square);
    const RlTexGenState *state = RlTexGenStateOf(listed[0]);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->state, kRlTexGenConvertedKept);
    EXPECT_EQ(state->source, square);
    const auto uv = TextureCoordinates(listed[0]);
    ASSERT_EQ(uv.size(), 4u);
    double lowU = 1, highU = 0, lowV = 1, highV = 0;
    for (const auto &c : uv) {
        EXPECT_TRUE((std::abs(c[0]) < 1e-9 || std::abs(c[0] - 1) < 1e-9) &&
                    (std::abs(c[1]) < 1e-9 || std::abs(c[1] - 1) < 1e-9))
            << c[0] << " " << c[1];
        lowU = std::min(lowU, c[0]);
        highU = std::max(highU, c[0]);
        lowV = std::min(lowV, c[1]);
        highV = std::max(highV, c[1]);
    }
    EXPECT_NEAR(lowU, 0, 1e-9);
    EXPECT_NEAR(highU, 1, 1e-9);
    EXPECT_NEAR(lowV, 0, 1e-9);
    EXPECT_NEAR(highV, 1, 1e-9);
    // A second pass leaves a converted primitive; the restore brings the
    // source back.
    ASSERT_EQ(LiExecute(kRlTexGenGenerate), 0u);
    EXPECT_FALSE(Exists("text002.tif"));
    ASSERT_EQ(LiExecute(kRlTexGenRestore), 0u);
    EXPECT_EQ(Listed(), std::vector<LtPrimitive>{square});
}

// A flat mesh of 2 x 2 squares sharing their corners is baked as one
// simplified quadrilateral on the four outer corners, no longer marked
// triangulated, with corner coordinates (0, 0) to (1, 1); the source
// keeps its four squares.
TEST_F(TextureGenerationTest, AMeshCopyIsSimplifiedBeforeBaking)
{
    std::vector<double> positions, colours;
    for (int j = 0; j <= 2; ++j)
        for (int i = 0; i <= 2; ++i) {
            positions.insert(positions.end(), {0.5 * i, 0.5 * j, 0});
            colours.insert(colours.end(), {0.9, 0.5, 0.1});
        }
    std::vector<LtNat32> indices, counts;
    for (LtNat32 j = 0; j < 2; ++j)
        for (LtNat32 i = 0; i < 2; ++i) {
            const LtNat32 a = 3 * j + i;
            indices.insert(indices.end(), {a, a + 1, a + 4, a + 3});
            counts.push_back(4);
        }
    const LtNat32 ids[2] = {LI_PROP_VERT_WORLD, LI_PROP_VERT_COLOUR};
    const double *data[2] = {positions.data(), colours.data()};
    LtPrimitive grid =
        LiPrimitiveCreateMesh(LtNat32(counts.size()), nullptr, counts.data(), indices.data(), 2, ids, data);
    ASSERT_NE(grid, nullptr);
    own_.push_back(grid);
    ASSERT_EQ(LiPrimitiveSetMaterial(grid, material_), 0u);
    ASSERT_NO_FATAL_FAILURE(UseList({grid}));
    ASSERT_EQ(LiExecute(kRlTexGenGenerate), 0u);
    const std::vector<LtPrimitive> listed = Listed();
    ASSERT_EQ(listed.size(), 1u);
    ASSERT_NE(listed[0], grid);
    auto polygons = [](LtPrimitive p) {
        std::vector<void *> out;
        void *first = RlModelFirst(p, LI_PROP_PRIM_POLYS);
        for (void *polygon = first; polygon && out.size() < 100;) {
            out.push_back(polygon);
            polygon = RlModelNext(p, polygon, LI_PROP_POLY_NEXT);
            if (polygon == first)
                break;
        }
        return out;
    };
    const std::vector<void *> baked = polygons(listed[0]);
    ASSERT_EQ(baked.size(), 1u);
    EXPECT_EQ(RlRingCount(RlPolygonRing(listed[0], baked[0])), 4u);
    EXPECT_EQ(LiPrimitiveGetFlags(listed[0]) & 0x80, 0u);
    const auto uv = TextureCoordinates(listed[0]);
    ASSERT_EQ(uv.size(), 4u);
    for (const auto &c : uv)
        EXPECT_TRUE((std::abs(c[0]) < 1e-9 || std::abs(c[0] - 1) < 1e-9) &&
                    (std::abs(c[1]) < 1e-9 || std::abs(c[1] - 1) < 1e-9))
            << c[0] << " " << c[1];
    EXPECT_EQ(polygons(grid).size(), 4u);
    EXPECT_EQ(Identify("text001.tif").substr(0, 4), "TIFF");
}

// A polygon primitive gets its texture as a one-face mesh does.
TEST_F(TextureGenerationTest, APolygonPrimitiveIsBakedAsAMeshIs)
{
    std::vector<double> positions;
    for (const auto &c : kUnitSquare)
        positions.insert(positions.end(), c.begin(), c.end());
    const LtNat32 ids[1] = {LI_PROP_VERT_WORLD};
    const double *data[1] = {positions.data()};
    LtPrimitive polygon = LiPrimitiveCreatePolygon(4, 1, ids, data);
    ASSERT_NE(polygon, nullptr);
    ASSERT_EQ(LiPrimitiveGetFlags(polygon) & 0xF, LtNat32(LI_PRIM_TYPE_POLYGON));
    ASSERT_EQ(LiPrimitiveSetMaterial(polygon, material_), 0u);
    own_.push_back(polygon);
    ASSERT_NO_FATAL_FAILURE(UseList({polygon}));
    ASSERT_EQ(LiExecute(kRlTexGenGenerate), 0u);
    EXPECT_EQ(Identify("text001.tif"), "TIFF 10 10");
    ASSERT_NE(RlTexGenStateOf(Listed()[0]), nullptr);
    ASSERT_EQ(LiExecute(kRlTexGenRestore), 0u);
    EXPECT_EQ(Listed(), std::vector<LtPrimitive>{polygon});
}

// The texture's size: the extents over the texel, made square or rounded
// up to powers of two on request.
TEST_F(TextureGenerationTest, SquareAndPowerOfTwoShapeTheTexture)
{
    struct Case
    {
        bool square, powerOfTwo;
        const char *identified;
    } cases[] = {{false, false, "TIFF 10 3"}, {true, false, "TIFF 10 10"}, {false, true, "TIFF 16 4"}};
    LtPrimitive strip = Mesh({{{{0, 0, 0}, {1, 0, 0}, {1, 0.3, 0}, {0, 0.3, 0}}}});
    ASSERT_NO_FATAL_FAILURE(UseList({strip}));
    SetDouble(kRlTexGenTexelSize, 0.1);
    SetNat(kRlTexGenMinimumPixels, 0);
    for (const Case &c : cases) {
        SetNat(kRlTexGenSquare, c.square, LtTypeBoolean);
        SetNat(kRlTexGenPowerOfTwo, c.powerOfTwo, LtTypeBoolean);
        ASSERT_EQ(LiExecute(kRlTexGenGenerate), 0u) << c.identified;
        EXPECT_EQ(Identify("text001.tif"), c.identified);
        ASSERT_EQ(LiExecute(kRlTexGenRestore), 0u);
        std::remove((folder_ + "/text001.tif").c_str());
    }
}

// A texel larger than the square leaves it as it is, with no file; so
// does a maximum extent below its size, which also stops the pass, and a
// texel that would make an enormous texture.
TEST_F(TextureGenerationTest, ATexelAboveTheExtentLeavesThePrimitive)
{
    LtPrimitive square = Mesh({kUnitSquare});
    ASSERT_NO_FATAL_FAILURE(UseList({square}));
    SetDouble(kRlTexGenTexelSize, 1.5);
    ASSERT_EQ(LiExecute(kRlTexGenGenerate), 0u);
    EXPECT_EQ(Listed(), std::vector<LtPrimitive>{square});
    EXPECT_FALSE(Exists("text001.tif"));
    // A group larger than the maximum extent stops the pass.
    SetDouble(kRlTexGenTexelSize, 0.0);
    SetDouble(kRlTexGenMaximumExtent, 0.5);
    EXPECT_EQ(LiExecute(kRlTexGenGenerate), 0x20000002u);
    EXPECT_EQ(Listed(), std::vector<LtPrimitive>{square});
    EXPECT_FALSE(Exists("text001.tif"));
    SetDouble(kRlTexGenMaximumExtent, 0.0);
    // A texel so fine that the texture would be a million texels a side is
    // not attempted.
    SetDouble(kRlTexGenTexelSize, 1e-6);
    EXPECT_EQ(LiExecute(kRlTexGenGenerate), 0x40000006u);
    EXPECT_EQ(Listed(), std::vector<LtPrimitive>{square});
    EXPECT_FALSE(Exists("text001.tif"));
}

// A cube's six faces are six plane groups: the first copy replaces the
// cube, five are appended, and the restore gives back the very list.
TEST_F(TextureGenerationTest, ACubeGivesSixGroupsAndTheRestoreGivesTheListBack)
{
    const std::vector<Quad> faces = {
        {{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}}, {{{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}},
        {{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}}, {{{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}}},
        {{{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}}, {{{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}},
    };
    LtPrimitive cube = Mesh(faces);
    LtPrimitive other = Mesh({{{{3, 0, 0}, {3.5, 0, 0}, {3.5, 0.5, 0}, {3, 0.5, 0}}}});
    ASSERT_NO_FATAL_FAILURE(UseList({cube, other}));
    const std::vector<LtPrimitive> before = Listed();
    ASSERT_EQ(LiExecute(kRlTexGenGenerate), 0u);
    const std::vector<LtPrimitive> after = Listed();
    ASSERT_EQ(after.size(), 7u);
    std::vector<LtNat32> states;
    for (LtPrimitive p : after) {
        const RlTexGenState *s = RlTexGenStateOf(p);
        states.push_back(s ? s->state : 0);
    }
    EXPECT_EQ(states, (std::vector<LtNat32>{kRlTexGenConvertedKept, kRlTexGenConvertedKept,
                                            kRlTexGenExtraGroup, kRlTexGenExtraGroup, kRlTexGenExtraGroup,
                                            kRlTexGenExtraGroup, kRlTexGenExtraGroup}));
    for (const char *name : {"text001.tif", "text002.tif", "text003.tif", "text004.tif", "text005.tif",
                             "text006.tif", "text007.tif"})
        EXPECT_EQ(Identify(name).substr(0, 4), "TIFF") << name;
    ASSERT_EQ(LiExecute(kRlTexGenRestore), 0u);
    EXPECT_EQ(Listed(), before);
}

// A group's flat members are baked through its expansion: the group's
// entry holds the texture copy of the square and a plain copy of the
// member too small for a texture; the group and its members are left
// alone, and the restore gives the group back. A group without a flat
// member to bake stays as it is.
TEST_F(TextureGenerationTest, AGroupsFlatMembersAreBakedInThePlaceOfTheGroup)
{
    SetDouble(kRlTexGenTexelSize, 0.1);
    LtPrimitive square = Mesh({kUnitSquare});
    LtPrimitive speck = Mesh({{{{3, 0, 0}, {3.05, 0, 0}, {3.05, 0.05, 0}, {3, 0.05, 0}}}});
    LtPrimitive members[2] = {square, speck};
    LtReference *ring = LiPrimitiveListCreate(2, members);
    ASSERT_NE(ring, nullptr);
    LtPrimitive group = LiPrimitiveCreateGroup(ring);
    LiPrimitiveReferenceDestroy(ring, 0);
    ASSERT_NE(group, nullptr);
    own_.insert(own_.begin(), group);
    LtPrimitive only[1] = {speck};
    LtReference *small = LiPrimitiveListCreate(1, only);
    LtPrimitive unbaked = LiPrimitiveCreateGroup(small);
    LiPrimitiveReferenceDestroy(small, 0);
    ASSERT_NE(unbaked, nullptr);
    own_.insert(own_.begin(), unbaked);
    ASSERT_NO_FATAL_FAILURE(UseList({group, unbaked}));
    ASSERT_EQ(LiExecute(kRlTexGenGenerate), 0u);
    EXPECT_EQ(Identify("text001.tif"), "TIFF 10 10");
    EXPECT_FALSE(Exists("text002.tif"));
    const std::vector<LtPrimitive> listed = Listed();
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[1], unbaked);
    const RlTexGenState *first = RlTexGenStateOf(listed[0]);
    const RlTexGenState *extra = RlTexGenStateOf(listed[2]);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(first->state, kRlTexGenConvertedKept);
    EXPECT_EQ(first->source, group);
    EXPECT_NE(first->material, nullptr);
    EXPECT_EQ(extra->state, kRlTexGenExtraGroup);
    EXPECT_EQ(extra->material, nullptr);
    // The square's copy spans its texture; the speck's copy keeps the
    // scene's material.
    const auto uv = TextureCoordinates(listed[0]);
    ASSERT_EQ(uv.size(), 4u);
    double lowU = 1, highU = 0, lowV = 1, highV = 0;
    for (const auto &c : uv) {
        lowU = std::min(lowU, c[0]);
        highU = std::max(highU, c[0]);
        lowV = std::min(lowV, c[1]);
        highV = std::max(highV, c[1]);
    }
    EXPECT_NEAR(lowU, 0, 1e-9);
    EXPECT_NEAR(highU, 1, 1e-9);
    EXPECT_NEAR(lowV, 0, 1e-9);
    EXPECT_NEAR(highV, 1, 1e-9);
    EXPECT_NE(LiPrimitiveGetMaterial(listed[0]), material_);
    EXPECT_EQ(LiPrimitiveGetMaterial(listed[2]), material_);
    double box[6];
    ASSERT_EQ(LiPrimitiveGetBounds(listed[2], box), 0u);
    EXPECT_NEAR(box[0], 3, 1e-9);
    EXPECT_NEAR(box[1], 3.05, 1e-9);
    // The group keeps its own members, and neither member was changed.
    const auto *kept =
        static_cast<RlGenericReference *>(RlModelLink(group, group->record, LI_PROP_PRIM_PREFS));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->next->data, square);
    EXPECT_EQ(kept->next->next->data, speck);
    EXPECT_EQ(LiPrimitiveGetMaterial(square), material_);
    ASSERT_EQ(LiExecute(kRlTexGenRestore), 0u);
    EXPECT_EQ(Listed(), (std::vector<LtPrimitive>{group, unbaked}));
}

// With the limit 1 the largest primitive goes first; a second pass
// converts nothing until the restore.
TEST_F(TextureGenerationTest, TheLimitConvertsTheLargestFirstAndThenNothing)
{
    LtPrimitive small = Mesh({{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}}});
    LtPrimitive large = Mesh({{{{2, 0, 0}, {5, 0, 0}, {5, 3, 0}, {2, 3, 0}}}});
    ASSERT_NO_FATAL_FAILURE(UseList({small, large}));
    SetNat(kRlTexGenPrimitiveLimit, 1);
    ASSERT_EQ(LiExecute(kRlTexGenGenerate), 0u);
    std::vector<LtPrimitive> listed = Listed();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0], small);
    ASSERT_NE(RlTexGenStateOf(listed[1]), nullptr);
    EXPECT_EQ(RlTexGenStateOf(listed[1])->source, large);
    ASSERT_EQ(LiExecute(kRlTexGenGenerate), 0u);
    EXPECT_EQ(Listed()[0], small);
    EXPECT_FALSE(Exists("text002.tif"));
    ASSERT_EQ(LiExecute(kRlTexGenRestore), 0u);
    EXPECT_EQ(Listed(), (std::vector<LtPrimitive>{small, large}));
}

// With destroy sources the copy takes the source's place for good: a
// second pass refuses the converted primitive, and the restore keeps it and
// answers that the sources are gone.
TEST_F(TextureGenerationTest, DestroyedSourcesStayConvertedAndTheRestoreSaysSo)
{
    LtPrimitive square = Mesh({kUnitSquare});
    own_.clear();
    ASSERT_NO_FATAL_FAILURE(UseList({square}));
    SetNat(kRlTexGenDestroySources, 1, LtTypeBoolean);
    ASSERT_EQ(LiExecute(kRlTexGenGenerate), 0u);
    const std::vector<LtPrimitive> listed = Listed();
    ASSERT_EQ(listed.size(), 1u);
    ASSERT_NE(RlTexGenStateOf(listed[0]), nullptr);
    EXPECT_EQ(RlTexGenStateOf(listed[0])->state, kRlTexGenConvertedDestroyed);
    EXPECT_EQ(RlTexGenStateOf(listed[0])->source, nullptr);
    EXPECT_EQ(LiExecute(kRlTexGenGenerate), 0x40000012u);
    EXPECT_EQ(LiExecute(kRlTexGenRestore), 0x20000000u);
    EXPECT_EQ(Listed(), listed);
    SetNat(kRlTexGenDestroySources, 0, LtTypeBoolean);
    own_.push_back(listed[0]);
}

// Texture files are made only new and only in the base name's folder: a
// name that exists (a file or a link) is passed over and kept as it was; a
// base name with a ".." part is refused; a folder that cannot be written
// fails the pass with no file anywhere else.
TEST_F(TextureGenerationTest, FilesAreMadeNewAndOnlyInTheChosenFolder)
{
    LtPrimitive square = Mesh({kUnitSquare});
    ASSERT_NO_FATAL_FAILURE(UseList({square}));
    {
        std::ofstream keep(folder_ + "/text001.tif");
        keep << "kept";
    }
    ASSERT_EQ(symlink((folder_ + "/elsewhere").c_str(), (folder_ + "/text002.tif").c_str()), 0);
    ASSERT_EQ(LiExecute(kRlTexGenGenerate), 0u);
    EXPECT_EQ(TkTestCommandOutput("cat '" + folder_ + "/text001.tif'"), "kept");
    EXPECT_FALSE(Exists("elsewhere"));
    EXPECT_EQ(Identify("text003.tif"), "TIFF 10 10");
    ASSERT_EQ(LiExecute(kRlTexGenRestore), 0u);

    struct Case
    {
        std::string base;
        LtStatus status;
    } cases[] = {
        {folder_ + "/../text", 0x40000012},
        {"../" + folder_ + "/text", 0x40000012},
        {folder_ + "/missing/text", 0x40000002},
    };
    for (const Case &c : cases) {
        SetText(kRlTexGenBaseName, c.base.c_str());
        EXPECT_EQ(LiExecute(kRlTexGenGenerate), c.status) << c.base;
        EXPECT_EQ(Listed(), std::vector<LtPrimitive>{square}) << c.base;
        EXPECT_EQ(LiExecute(kRlTexGenRestore), 0u);
    }
    EXPECT_NE(access("text001.tif", F_OK), 0);
}

// Controls answer their types; an unknown one answers 2; unknown passes
// are refused.
TEST_F(TextureGenerationTest, ControlsAndPassesAnswerTheirCodes)
{
    struct Case
    {
        LtNat32 code, type;
    } cases[] = {{kRlTexGenTexelSize, LtTypeFloat},  {kRlTexGenPrimitiveLimit, LtTypeNat32},
                 {kRlTexGenSquare, LtTypeBoolean},   {kRlTexGenDriver, LtTypeGenericPtr},
                 {kRlTexGenBaseName, LtTypeString},  {kRlTexGenMinimumPixels, LtTypeNat32},
                 {kRlTexGenStoredValue, LtTypeFloat}};
    for (const Case &c : cases) {
        LtData v{};
        EXPECT_EQ(LiControlGet(c.code, &v), 0u) << std::hex << c.code;
        EXPECT_EQ(v.type, c.type) << std::hex << c.code;
    }
    LtData v{};
    EXPECT_EQ(LiControlGet(kRlTexGenStoredValue, &v), 0u);
    EXPECT_EQ(v.value.d, 0.25);
    EXPECT_EQ(LiControlGet(kRlTexGenMinimumPixels, &v), 0u);
    EXPECT_EQ(v.value.n32, 100u);
    EXPECT_EQ(LiExecute(kRlTexGenNothing), 0u);
    EXPECT_EQ(LiExecute(0x660004), 0x20000012u);
    LiPrimitiveListSet(nullptr);
    EXPECT_EQ(LiExecute(kRlTexGenGenerate), 0x40000012u);
}

} // namespace

namespace
{

// The mean colour of each quarter (split at the middle of the pixels'
// bounding box) of the image's pixels that `mask` holds, 0…255.
using Quarters = std::array<std::array<double, 3>, 4>;
Quarters QuarterMeans(const std::vector<unsigned char> &rgb, LtNat32 width, LtNat32 height,
                      const std::vector<bool> &mask)
{
    LtNat32 left = width, right = 0, top = height, bottom = 0;
    for (LtNat32 y = 0; y < height; ++y)
        for (LtNat32 x = 0; x < width; ++x)
            if (mask[size_t(y) * width + x]) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    Quarters sums{};
    std::array<double, 4> counts{};
    for (LtNat32 y = 0; y < height; ++y)
        for (LtNat32 x = 0; x < width; ++x) {
            if (!mask[size_t(y) * width + x])
                continue;
            const int q = (2 * x > left + right ? 1 : 0) + (2 * y > top + bottom ? 2 : 0);
            const unsigned char *p = &rgb[(size_t(y) * width + x) * 3];
            for (int k = 0; k < 3; ++k)
                sums[q][k] += p[k];
            ++counts[q];
        }
    for (int q = 0; q < 4; ++q)
        for (int k = 0; k < 3; ++k)
            sums[q][k] = counts[q] ? sums[q][k] / counts[q] : -1;
    return sums;
}

} // namespace

// The road seen by its camera, drawn by the advanced renderer's Full pass:
// a floor of side 10 and a box of edge 1 on it, their colours running
// across them vertex by vertex. Baked, the two flat objects are drawn from
// their textures, and each quarter of each object's picture keeps its mean
// colour within 2 % (a texture turned or mirrored on its face would move
// the colours between the quarters); the restore gives the first picture
// back byte for byte.
TEST_F(TextureGenerationTest, TheBakedRoadKeepsTheLookOfItsFlatObjects)
{
    constexpr LtNat32 width = 240, height = 180;
    UseImage(width, height, 24);

    const double eye[3] = {0, 2, 6}, at[3] = {0, 0.5, 0}, up[3] = {0, 1, 0};
    ASSERT_EQ(LiViewSetPinhole(nullptr, eye, at, up, 2, 90), 0u);
    ASSERT_EQ(LiViewSetResolution(nullptr, width, height, 1.0), 0u);
    ASSERT_EQ(LiViewSetClipping(nullptr, 0.1, 100), 0u);
    // A colour of the position: red across x, green across z, blue up y.
    const auto shade = [](const std::array<double, 3> &p) {
        return std::array<double, 3>{0.2 + 0.06 * (p[0] + 5), 0.3 + 0.05 * (p[2] + 5), 0.3 + 0.5 * p[1]};
    };
    const auto mesh = [&](const std::vector<Quad> &quads) {
        std::vector<double> positions, colours;
        std::vector<LtNat32> indices, counts;
        for (const Quad &q : quads) {
            counts.push_back(4);
            for (const auto &c : q) {
                indices.push_back(LtNat32(indices.size()));
                positions.insert(positions.end(), c.begin(), c.end());
                const auto colour = shade(c);
                colours.insert(colours.end(), colour.begin(), colour.end());
            }
        }
        const LtNat32 ids[2] = {LI_PROP_VERT_WORLD, LI_PROP_VERT_COLOUR};
        const double *data[2] = {positions.data(), colours.data()};
        LtPrimitive p = LiPrimitiveCreateMesh(LtNat32(counts.size()), nullptr, counts.data(), indices.data(),
                                              2, ids, data);
        EXPECT_NE(p, nullptr);
        if (p) {
            EXPECT_EQ(LiPrimitiveSetMaterial(p, material_), 0u);
            own_.push_back(p);
        }
        return p;
    };
    LtPrimitive floor = mesh({{{{-5, 0, 5}, {5, 0, 5}, {5, 0, -5}, {-5, 0, -5}}}});
    const double x0 = -1.7, x1 = -0.7, z0 = -0.5, z1 = 0.5;
    LtPrimitive box = mesh({{{{x0, 0, z1}, {x1, 0, z1}, {x1, 1, z1}, {x0, 1, z1}}},
                            {{{x1, 0, z1}, {x1, 0, z0}, {x1, 1, z0}, {x1, 1, z1}}},
                            {{{x1, 0, z0}, {x0, 0, z0}, {x0, 1, z0}, {x1, 1, z0}}},
                            {{{x0, 0, z0}, {x0, 0, z1}, {x0, 1, z1}, {x0, 1, z0}}},
                            {{{x0, 1, z1}, {x1, 1, z1}, {x1, 1, z0}, {x0, 1, z0}}},
                            {{{x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}}}});
    ASSERT_NE(floor, nullptr);
    ASSERT_NE(box, nullptr);
    // A picture as the renderer hands over its rows (doubles, 0…1) to the
    // line callback, which is there for these pictures alone: the bake's
    // own renders go to its files.
    LtData format{};
    ASSERT_EQ(LiControlGet(kRlStandardOutputFormat, &format), 0u);
    const auto picture = [&]() {
        EXPECT_EQ(Format(kRlFormatDoubles), 0u);
        CatchLines(3 * width);
        EXPECT_EQ(LiExecute(0x200002), 0u);
        LiCallBackSet(0xC0001, nullptr);
        LiSystemUpdate();
        EXPECT_EQ(LiControlSet(kRlStandardOutputFormat, &format), 0u);
        std::vector<unsigned char> bytes(size_t{width} * height * 3);
        EXPECT_EQ(Lines().size(), size_t{height});
        for (size_t y = 0; y < Lines().size() && y < height; ++y)
            for (size_t i = 0; i < Lines()[y].size() && i < size_t{width} * 3; ++i)
                bytes[y * width * 3 + i] =
                    static_cast<unsigned char>(std::lround(std::clamp(Lines()[y][i], 0.0, 1.0) * 255));
        return bytes;
    };
    // Which pixels each object covers: drawn alone, those not of the
    // background, and seen in the whole scene as they were alone.
    ASSERT_NO_FATAL_FAILURE(UseList({floor, box}));
    const std::vector<unsigned char> whole = picture();
    std::vector<std::vector<bool>> masks;
    for (LtPrimitive alone : {floor, box}) {
        ASSERT_NO_FATAL_FAILURE(UseList({alone}));
        const std::vector<unsigned char> single = picture();
        // The top left corner looks above the horizon, at the background.
        const unsigned char *empty = single.data();
        std::vector<bool> mask(size_t{width} * height);
        size_t covered = 0;
        for (LtNat32 y = 0; y < height; ++y)
            for (LtNat32 x = 0; x < width; ++x) {
                const size_t at = (size_t(y) * width + x) * 3;
                const bool differs = !std::equal(&single[at], &single[at] + 3, empty);
                const bool seen = std::equal(&single[at], &single[at] + 3, &whole[at]);
                if (differs && seen) {
                    mask[size_t(y) * width + x] = true;
                    ++covered;
                }
            }
        EXPECT_GT(covered, 200u);
        masks.push_back(mask);
    }
    ASSERT_NO_FATAL_FAILURE(UseList({floor, box}));
    const Quarters before[2] = {QuarterMeans(whole, width, height, masks[0]),
                                QuarterMeans(whole, width, height, masks[1])};

    SetDouble(kRlTexGenTexelSize, 0.02);
    ASSERT_EQ(LiExecute(kRlTexGenGenerate), 0u);
    EXPECT_EQ(Listed().size(), 7u) << "the floor and the box's six faces";
    EXPECT_TRUE(Exists("text007.tif"));
    const std::vector<unsigned char> baked = picture();
    for (int object = 0; object < 2; ++object) {
        const Quarters after = QuarterMeans(baked, width, height, masks[size_t(object)]);
        for (int q = 0; q < 4; ++q)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(after[q][k], before[object][q][k], 0.02 * before[object][q][k] + 0.5)
                    << (object ? "box" : "floor") << " quarter " << q << " channel " << k;
    }
    ASSERT_EQ(LiExecute(kRlTexGenRestore), 0u);
    EXPECT_EQ(Listed(), (std::vector<LtPrimitive>{floor, box}));
    EXPECT_TRUE(picture() == whole) << "the restored road draws as before";
}
