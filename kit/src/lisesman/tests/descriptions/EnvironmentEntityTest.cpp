// Environment entities over the real session manager, shader database,
// environment shaders, images, shading services and shader descriptions,
// beside the test shader index and the session views' render context: the face
// order of the variables, the display cube of a fixed and of an infinite
// cube map, the update that builds the environment map from the faces,
// face files found through the texture search list and read as JPEG
// images, copies, and both stored forms with truncated and damaged inputs.
#include "ShadingSessionTest.h"

#include "EnvironmentCount.h"

#include "../../licrypto/tests/CryptoTestSupport.h"
#include "../../lirlaio/tests/CallerStore.h"
#include "FakeEntityClasses.h"
#include "FakeEntityCreators.h"
#include "FakeGeometry.h"
#include "liview.h"
#include "FakePrimitiveShading.h"
#include "TestMeshes.h"
#include "FakeSessionViews.h"
#include "sn_shdes.h"
#include "LcTagIntShader.h"
#include "TestShaders.h"
#include "LcArchiveOptions.h"
#include "ElementEndFixture.h"
#include "LcElementFrame.h"
#include "LcTagIntBase.h"
#include "LcTagManager.h"
#include "LcValueRing.h"
#include "liiomgr.h"
#include "liitface.h"
#include "liobject.h"
#include "lirlaio.h"
#include "sn_api.h"
#include "sn_bind.h"
#include "sn_class.h"
#include "sn_entty.h"
#include "sn_envmp.h"
#include "sn_prim.h"
#include "sn_sess.h"
#include "sn_store.h"
#include "sn_utils.h"
#include "sn_view.h"
#include "lipoly.h"
#include "lidriver.h"
#include "lidrvjpg.h"
#include "limemman.h"
#include "si_env.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>
// Last: its helpers call what the headers above declare.
#include "../EnvironmentAccess.h"

namespace
{

// Reals from geometry compare within this.
constexpr double kTolerance = 1e-12;

// The name of a shader's prototype, "" for none.
std::string ShaderName(LtShader shader)
{
    LtNat32 shaderClass = 0, count = 0;
    const char *name = nullptr;
    const char *const *names = nullptr;
    return shader && LiShaderEnquire(shader, &shaderClass, &name, &count, &names) == 0 && name ? name : "";
}

LtData Point(double x, double y, double z)
{
    LtData d{};
    d.type = LtTypePoint;
    d.value.v[0] = x;
    d.value.v[1] = y;
    d.value.v[2] = z;
    return d;
}

class Environments : public ShadingSessionTest, public EnvironmentEntities
{
protected:
    using EnvironmentEntities::Make;
    void SetUp() override
    {
        ShadingSessionTest::SetUp();
        FakeShaderIndexAddEnvironments();
        FakeShaderIndexInstall();
        ASSERT_EQ(RlShaderDescTagsRegister(), 0u);
    }
    int m_primitivesBefore = LivePrimitiveCount(), m_mapsBefore = KitEnvironmentsLive();
    void TearDown() override
    {
        DestroyMade();
        EXPECT_EQ(KitEnvironmentsLive(), m_mapsBefore) << "every environment map given back";
        ShadingSessionTest::TearDown();
        EXPECT_EQ(RlShaderDescLiveCount(), 0u) << "every description given back";
        EXPECT_EQ(LivePrimitiveCount(), m_primitivesBefore) << "every face given back";
        EXPECT_EQ(FakeTransformsLive(), 0);
        FakeRenderContextReset();
        FakeSessionViewsReset();
        FakeShaderIndexClear();
    }
    // A size x size kit image of one grey.
    LtImage Image(LtNat32 size = 2, unsigned char grey = 0)
    {
        LtImage image = LiImageCreate();
        EXPECT_NE(image, nullptr);
        if (!image)
            return nullptr;
        images.push_back(image);
        image->width = image->height = size;
        EXPECT_EQ(LiImageAllocateData(image), 0u);
        if (image->data)
            std::memset(image->data, grey, size_t{image->stride} * image->height);
        return image;
    }
    // The first pixel's red byte of each face of the map, read back as
    // images of the face size.
    static std::vector<int> FaceGreys(LtEnvironment map)
    {
        LtImage faces[6] = {};
        EXPECT_EQ(RlEnvironmentGetImages(map, 4, 4, faces), 0u);
        std::vector<int> out;
        for (LtImage face : faces) {
            out.push_back(face && face->data ? static_cast<const unsigned char *>(face->data)[0] : -1);
            LiImageDestroy(face);
        }
        return out;
    }
};

TEST_F(Environments, AnEnvironmentAnswersItsClassesAndIndex)
{
    LtEntity e = Make("fixed cube map");
    EXPECT_EQ(LiEntityIsType(e, 14), 1);
    EXPECT_EQ(Get(e, 0x4F).value.n32, 0x8C000Au);
    EXPECT_EQ(Get(e, 0xE00014).value.n32, 0x8C000Au);
    EXPECT_EQ(Get(e, 0x47).value.n32, 0x8C0001u);
    EXPECT_EQ(Get(e, 0x8045).value.n32, kRlFixedCubeMapIndex);
    EXPECT_EQ(Get(e, 0xE08011).value.n32, kRlFixedCubeMapIndex);
    EXPECT_EQ(Of(e)->settingA, 4u);
    EXPECT_EQ(Of(e)->settingB, 0u);
    EXPECT_EQ(Of(e)->flags, kRlEnvironmentDisplayStale);
    // A shader of another interface class is no environment, and stays
    // the caller's.
    TestShaderDefine(0x8C0001, "style", 1,
                     {{"interface class", LtTypeNat32, RlDataNat32(0x8C0001, LtTypeNat32)}});
    LtShader style = LiInterfaceCreate(0x8C0001, "style");
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(LiEntityCreateEnvironment("x", style), nullptr);
    EXPECT_EQ(LiShaderDestroy(style), 0u);
}

// Face n is face pair (1, 0, 3, 2, 5, 4)[n - 1]: on the infinite cube map
// face 1 is argument 1532 ("positive x image") and face 2 argument 1530 ("negative x image").
TEST_F(Environments, FaceVariablesFollowTheFaceOrder)
{
    LtEntity e = Make("infinite cube map");
    const struct
    {
        LtNat32 variable, imageArgument;
        const char *image, *file;
    } cases[] = {
        {0xE08001, 1532, "positive x image", "positive x file name"},
        {0xE08002, 1530, "negative x image", "negative x file name"},
        {0xE08003, 1536, "positive y image", "positive y file name"},
        {0xE08004, 1534, "negative y image", "negative y file name"},
        {0xE08005, 1540, "positive z image", "positive z file name"},
        {0xE08006, 1538, "negative z image", "negative z file name"},
    };
    for (const auto &c : cases) {
        LtImage image = Image();
        Of(e)->flags = 0;
        ASSERT_EQ(Set(e, c.variable, RlDataPointer(image)), 0u) << std::hex << c.variable;
        EXPECT_EQ(Arg(ShaderOf(e), c.image).value.ptr, image) << c.image;
        EXPECT_EQ(Of(e)->flags, kRlEnvironmentDisplayStale) << "the display is out of date";
        EXPECT_EQ(Get(e, c.variable).value.ptr, image);
        ASSERT_EQ(Set(e, c.variable, RlDataText("sky.png")), 0u);
        EXPECT_STREQ(Arg(ShaderOf(e), c.file).value.str, "sky.png") << c.file;
    }
}

TEST_F(Environments, VariablesCheckFacesTypesSettingsAndShaders)
{
    LtEntity e = Make("fixed cube map");
    LtEntity hidden = Make("none", "hidden");
    const struct
    {
        LtEntity entity;
        LtNat32 code;
        LtData value;
        LtStatus status;
    } cases[] = {
        {e, 0xE08000, RlDataText("a"), 2}, // no face 0
        {e, 0xE08007, RlDataText("a"), 2}, // no face 7
        {e, 0xE08001, RlDataNat32(1, LtTypeNat32), 0x20000012},
        {e, 0xE08001 | 0x10000, RlDataText("a"), 0},     // ask only
        {hidden, 0xE08001, RlDataText("a"), 0x20000012}, // not a cube map
        {hidden, 0xE0800A, Point(1, 2, 3), 0x20000012},
        {e, 0xE0800A, RlDataReal(1), 0x20000012},
        {e, 0xE0800B, RlDataReal(4), 0},
        {e, 0xE08008, RlDataNat32(6, LtTypeEnum), 0x20000012},
        {e, 0xE08009, RlDataNat32(5, LtTypeEnum), 0},
        {e, 0xE08008, RlDataNat32(0, LtTypeEnum), 0},
        {e, 0xE08099, RlDataNat32(0, LtTypeEnum), 2},
    };
    // The class answers a setting that is already in place with 0x8000000
    // and leaves the flags.
    auto set = reinterpret_cast<LtStatus (*)(LtEntity, void *, LtNat32, const LtData *)>(
        RlEntityClassCallback(RlEntityClassFind(14), RlClassSetVariable));
    Of(e)->flags = 0;
    const LtData four = RlDataNat32(4, LtTypeEnum);
    EXPECT_EQ(set(e, Of(e), 0xE08008, &four), 0x8000000u);
    EXPECT_EQ(Of(e)->flags, 0u);
    for (const auto &c : cases)
        EXPECT_EQ(Set(c.entity, c.code, c.value), c.status) << std::hex << c.code;
    EXPECT_EQ(Of(e)->flags, kRlEnvironmentDisplayStale);
    EXPECT_EQ(Of(e)->settingA, 0u);
    EXPECT_EQ(Of(e)->settingB, 5u);
    EXPECT_EQ(Get(e, 0xE0800B).value.d, 4.0);
    LtData d{};
    EXPECT_EQ(LiEntityGetVariable(hidden, 0xE08001, &d), 0x20000012u);
    EXPECT_EQ(LiEntityGetVariable(e, 0xE08007, &d), 2u);
}

TEST_F(Environments, AFixedCubeMapSpansItsCentreAndSize)
{
    LtEntity e = Make("fixed cube map");
    ASSERT_EQ(Set(e, 0xE0800A, Point(1, 2, 3)), 0u);
    ASSERT_EQ(Set(e, 0xE0800B, RlDataReal(10)), 0u);
    LtImage image = Image();
    ASSERT_EQ(Set(e, 0xE08003, RlDataPointer(image)), 0u);
    auto *ring = static_cast<LtReference *>(Get(e, 0xE0000F).value.ptr);
    ASSERT_NE(ring, nullptr);
    const std::vector<LtPrimitive> faces = Faces(ring);
    ASSERT_EQ(faces.size(), 6u);
    ExpectBounds(Bounds(ring), {-4, 6, -3, 7, -2, 8});
    // Each face is one side of the cube: flat on its own axis, at +x, -x,
    // +y, -y, +z, -z in position order.
    const std::array<std::pair<int, double>, 6> sides = {{{0, 6}, {0, -4}, {1, 7}, {1, -3}, {2, 8}, {2, -2}}};
    for (size_t p = 0; p < faces.size(); ++p) {
        LtReference one{nullptr, faces[p]};
        one.next = &one;
        const std::array<double, 6> b = Bounds(&one);
        EXPECT_NEAR(b[2 * sides[p].first], sides[p].second, kTolerance) << p;
        EXPECT_NEAR(b[2 * sides[p].first + 1], sides[p].second, kTolerance) << p;
        EXPECT_EQ(LiPrimitiveGetShadowCast(faces[p]), 0u);
        // Texture coordinates (0, 0), (0, 1), (1, 1), (1, 0) in corner order.
        const double st[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        const std::vector<void *> polygons = TestPolygons(faces[p]);
        ASSERT_EQ(polygons.size(), 1u);
        const std::vector<void *> corners = TestPolygonVertices(faces[p], polygons[0]);
        ASSERT_EQ(corners.size(), 4u);
        for (int k = 0; k < 4; ++k) {
            const auto *t = reinterpret_cast<const double *>(TestPlace(faces[p], corners[size_t(k)], 1034));
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t[0], st[k][0]) << p << " " << k;
            EXPECT_EQ(t[1], st[k][1]) << p << " " << k;
        }
        LtMaterial m = LiPrimitiveGetMaterial(faces[p]);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(ShaderName(LiMaterialGetShader(m, 0x50002)), "constant");
        EXPECT_EQ(ShaderName(LiMaterialGetShader(m, 0x50001)), "wrapped image");
        // Face 3 is pair 3, at position 2.
        EXPECT_EQ(Arg(LiMaterialGetShader(m, 0x50001), "image").value.ptr, p == 2 ? image : nullptr) << p;
    }
    // Unchanged: the same faces again; a new centre rebuilds them.
    auto *again = static_cast<LtReference *>(Get(e, 0xE0000F).value.ptr);
    EXPECT_EQ(Faces(again), faces);
    LiPrimitiveReferenceDestroy(again, 0);
    LiPrimitiveReferenceDestroy(ring, 0);
    ASSERT_EQ(Set(e, 0xE0800A, Point(0, 0, 0)), 0u);
    ring = static_cast<LtReference *>(Get(e, 0xE0000F).value.ptr);
    ExpectBounds(Bounds(ring), {-5, 5, -5, 5, -5, 5});
    LiPrimitiveReferenceDestroy(ring, 0);
    // A size of zero scales by nothing: the placement fails, the answer is
    // none and its transform is given back.
    ASSERT_EQ(Set(e, 0xE0800B, RlDataReal(0)), 0u);
    const int transforms = FakeTransformsLive();
    LtData d = RlDataPointer(reinterpret_cast<void *>(1));
    EXPECT_EQ(LiEntityGetVariable(e, 0xE0000F, &d), 0x40000012u);
    EXPECT_EQ(d.value.ptr, nullptr);
    EXPECT_EQ(FakeTransformsLive(), transforms);
}

TEST_F(Environments, AnInfiniteCubeMapSurroundsTheCurrentView)
{
    LtEntity e = Make("infinite cube map");
    LtData d{};
    EXPECT_EQ(LiEntityGetVariable(e, 0xE0000F, &d), 0x20000012u) << "no current view";
    EXPECT_EQ(d.value.ptr, nullptr);
    const double bounds[6] = {0, 2, 0, 4, 0, 6};
    LtEntity view = UseView(bounds);
    auto *ring = static_cast<LtReference *>(Get(e, 0xE0000F).value.ptr);
    ASSERT_NE(ring, nullptr);
    // Centre (1, 2, 3), size 1.5 x 6.
    ExpectBounds(Bounds(ring), {-3.5, 5.5, -2.5, 6.5, -1.5, 7.5});
    const std::vector<LtPrimitive> faces = Faces(ring);
    LiPrimitiveReferenceDestroy(ring, 0);
    // The view moves: the same faces, placed anew.
    void *data = nullptr;
    RlEntityGetData(view, &data);
    static_cast<RlSessionViewRecord *>(data)->bounds[1] = 10;
    ring = static_cast<LtReference *>(Get(e, 0xE0000F).value.ptr);
    EXPECT_EQ(Faces(ring), faces);
    // Centre (5, 2, 3), size 1.5 x 10.
    ExpectBounds(Bounds(ring), {-2.5, 12.5, -5.5, 9.5, -4.5, 10.5});
    LiPrimitiveReferenceDestroy(ring, 0);
    LtEntity hidden = Make("none", "hidden");
    EXPECT_EQ(LiEntityGetVariable(hidden, 0xE0000F, &d), 0x20000012u);
}

// Face variable n (1 to 6) holds the map's face n - 1 (+x, -x, +y, -y,
// +z, -z): a face of grey 40 n reads back as that grey.
TEST_F(Environments, AnUpdateBuildsTheEnvironmentMapFromTheFaces)
{
    LtEntity e = Make("infinite cube map");
    for (LtNat32 face = 1; face <= kRlEnvironmentFaces; ++face)
        ASSERT_EQ(Set(e, 0xE08000 + face, RlDataPointer(Image(4, static_cast<unsigned char>(40 * face)))),
                  0u);
    LiEntityUpdate(e, 0);
    LtEnvironment environment = Of(e)->environment;
    ASSERT_NE(environment, nullptr);
    EXPECT_EQ(RlEnvironmentGetType(environment), kRlEnvironmentCube);
    EXPECT_EQ(environment->fixed, 0);
    EXPECT_EQ(FaceGreys(environment), (std::vector<int>{40, 80, 120, 160, 200, 240}));
    EXPECT_EQ(Get(e, 0xE0000E).value.ptr, environment);
    EXPECT_EQ(Get(e, 0x41).value.ptr, Of(e)->shader);
    EXPECT_NE(Of(e)->shader, ShaderOf(e)) << "the prepared shader is the record's own";
    // A later update lets the renderer's textures go and builds the same
    // object anew from the new faces.
    static std::vector<void *> released;
    released.clear();
    FakeRenderContext().textureRelease = [](void *object, LtNat32 first, LtNat32 second) -> LtStatus {
        EXPECT_EQ(first, 1u);
        EXPECT_EQ(second, 0u);
        released.push_back(object);
        return 0;
    };
    ASSERT_EQ(Set(e, 0xE08004, RlDataPointer(Image(4, 10))), 0u);
    LiEntityUpdate(e, 0);
    EXPECT_EQ(released, std::vector<void *>{environment});
    EXPECT_EQ(Of(e)->environment, environment);
    EXPECT_EQ(FaceGreys(environment), (std::vector<int>{40, 80, 120, 10, 200, 240}));
    // A face without image or file fails the build, which destroys the
    // map; the update reports the failure.
    auto update = reinterpret_cast<LtStatus (*)(LtEntity, void *, LtNat32, LtNat32 *)>(
        RlEntityClassCallback(RlEntityClassFind(14), RlClassUpdate));
    ASSERT_NE(update, nullptr);
    ASSERT_EQ(Set(e, 0xE08002, RlDataPointer(nullptr)), 0u);
    LtNat32 result = 0;
    EXPECT_EQ(update(e, Of(e), 0, &result), 0x20000012u);
    EXPECT_EQ(result, 4u) << "reported up to date";
    EXPECT_EQ(Of(e)->environment, nullptr);
    ASSERT_EQ(Set(e, 0xE08002, RlDataPointer(Image(4, 90))), 0u);
    EXPECT_EQ(update(e, Of(e), 0, &result), 0u);
    ASSERT_NE(Of(e)->environment, nullptr);
    EXPECT_EQ(FaceGreys(Of(e)->environment), (std::vector<int>{40, 90, 120, 10, 200, 240}));
    // A fixed cube map is placed at its centre with its size.
    LtEntity fixed = Make("fixed cube map", "fixed");
    for (LtNat32 face = 1; face <= kRlEnvironmentFaces; ++face)
        ASSERT_EQ(Set(fixed, 0xE08000 + face, RlDataPointer(Image(4, 50))), 0u);
    ASSERT_EQ(Set(fixed, 0xE0800A, Point(1, 2, 3)), 0u);
    ASSERT_EQ(Set(fixed, 0xE0800B, RlDataReal(8)), 0u);
    LiEntityUpdate(fixed, 0);
    ASSERT_NE(Of(fixed)->environment, nullptr);
    EXPECT_EQ(Of(fixed)->environment->fixed, 1);
    EXPECT_EQ(Of(fixed)->environment->cubeSize, 8.0);
    EXPECT_EQ(Of(fixed)->environment->centre[2], 3.0);
    // An environment of shader 1564 is not offered.
    LtEntity hidden = Make("none", "hidden");
    LiEntityUpdate(hidden, 0);
    EXPECT_NE(Of(hidden)->environment, nullptr);
    EXPECT_EQ(Get(hidden, 0xE0000E).value.ptr, nullptr);
}

// Names from stored trees steer file access only inside the texture
// search folders; the description keeps what was given.
class EnvironmentFiles : public Environments
{
protected:
    void SetUp() override
    {
        Environments::SetUp();
        char pattern[] = "/tmp/kit-envmp-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
        // JPEG images behind other extensions: the reader asks the driver
        // of the extension first, then every driver.
        WriteJpeg(m_folder + "/sky.png", 60);
        mkdir((m_folder + "/maps").c_str(), 0700);
        WriteJpeg(m_folder + "/maps/top.png", 180);
        ASSERT_EQ(RlSessionAddSearchPath(2, m_folder.c_str(), 1, nullptr), 0u);
        ASSERT_EQ(RlSessionSetFlags(RlSessionGetFlags() | 2), 0u);
    }
    void TearDown() override
    {
        Environments::TearDown();
        std::system(("rm -rf '" + m_folder + "'").c_str());
    }
    // A 4 x 4 JPEG file of one grey, coded by the kit's JPEG driver.
    void WriteJpeg(const std::string &path, unsigned char grey)
    {
        void *bytes = nullptr;
        LtNat32 size = 0;
        ASSERT_EQ(LiDriverJPGCompress(Image(4, grey), &bytes, &size), 0u);
        std::ofstream(path, std::ios::binary).write(static_cast<const char *>(bytes), std::streamsize(size));
        LiDeallocate(bytes);
    }
    std::string m_folder;
};

TEST_F(EnvironmentFiles, FaceFilesAreFoundInTheTextureFolders)
{
    LtEntity e = Make("infinite cube map");
    // Face n names pair (1, 0, 3, 2, 5, 4)[n - 1], whose file argument is
    // "file name <pair + 1>".
    const struct
    {
        LtNat32 variable;
        const char *given, *argument;
        std::string found;
    } cases[] = {
        {0xE08001, "sky.png", "positive x file name", m_folder + "/sky.png"},
        {0xE08002, "maps/top.png", "negative x file name", m_folder + "/maps/top.png"},
        {0xE08003, "../sky.png", "positive y file name", m_folder + "/sky.png"},
        {0xE08004, "/etc/hostname", "negative y file name", ""},
        {0xE08005, "C:\\maps\\sky.png", "positive z file name", m_folder + "/sky.png"},
        {0xE08006, "missing.png", "negative z file name", ""},
    };
    for (const auto &c : cases)
        ASSERT_EQ(Set(e, c.variable, RlDataText(c.given)), 0u) << c.given;
    // The prepared shader names the files found; faces 4 and 6 find none,
    // so the map is not built.
    LiEntityUpdate(e, 0);
    EXPECT_EQ(Of(e)->environment, nullptr);
    for (const auto &c : cases) {
        EXPECT_EQ(std::string(Arg(Of(e)->shader, c.argument).value.str), c.found) << c.given;
        EXPECT_STREQ(Arg(ShaderOf(e), c.argument).value.str, c.given) << "kept as given";
    }
    // The display faces take the same paths.
    const double bounds[6] = {-1, 1, -1, 1, -1, 1};
    UseView(bounds);
    auto *ring = static_cast<LtReference *>(Get(e, 0xE0000F).value.ptr);
    const std::vector<LtPrimitive> faces = Faces(ring);
    ASSERT_EQ(faces.size(), 6u);
    // Face n sits at position n - 1.
    EXPECT_EQ(std::string(
                  Arg(LiMaterialGetShader(LiPrimitiveGetMaterial(faces[0]), 0x50001), "file name").value.str),
              m_folder + "/sky.png");
    EXPECT_STREQ(Arg(LiMaterialGetShader(LiPrimitiveGetMaterial(faces[3]), 0x50001), "file name").value.str,
                 "")
        << "face 4 (/etc/hostname) names no file";
    LiPrimitiveReferenceDestroy(ring, 0);
    // With those two found too, the map's faces are the files' images
    // (flat greys come back from JPEG within 2).
    ASSERT_EQ(Set(e, 0xE08004, RlDataText("sky.png")), 0u);
    ASSERT_EQ(Set(e, 0xE08006, RlDataText("maps/top.png")), 0u);
    LiEntityUpdate(e, 0);
    ASSERT_NE(Of(e)->environment, nullptr);
    const std::vector<int> greys = FaceGreys(Of(e)->environment);
    const int want[6] = {60, 180, 60, 60, 60, 180};
    ASSERT_EQ(greys.size(), 6u);
    for (size_t f = 0; f < 6; ++f)
        EXPECT_NEAR(greys[f], want[f], 2) << "face " << f + 1;
}

// A record the shading services cannot give makes the update out of memory
// and leaves no environment map; the next update builds it from the faces.
TEST_F(Environments, AnUpdateWithoutAnEnvironmentRecordIsOutOfMemory)
{
    LtEntity e = Make("infinite cube map");
    for (LtNat32 face = 1; face <= kRlEnvironmentFaces; ++face)
        ASSERT_EQ(Set(e, 0xE08000 + face, RlDataPointer(Image(4))), 0u);
    auto update = reinterpret_cast<LtStatus (*)(LtEntity, void *, LtNat32, LtNat32 *)>(
        RlEntityClassCallback(RlEntityClassFind(14), RlClassUpdate));
    ASSERT_NE(update, nullptr);
    LtNat32 result = 0;
    KitEnvironmentsFailAllocation(true);
    const LtStatus failed = update(e, Of(e), 0, &result);
    KitEnvironmentsFailAllocation(false);
    EXPECT_EQ(failed, 0x20000006u);
    EXPECT_EQ(Of(e)->environment, nullptr);
    EXPECT_EQ(update(e, Of(e), 0, &result), 0u);
    EXPECT_NE(Of(e)->environment, nullptr);
}

TEST_F(Environments, ACopyKeepsTheSettingsAndIsOutOfDate)
{
    LtEntity e = Make("fixed cube map");
    ASSERT_EQ(Set(e, 0xE08008, RlDataNat32(2, LtTypeEnum)), 0u);
    ASSERT_EQ(Set(e, 0xE0800B, RlDataReal(3)), 0u);
    LiEntityUpdate(e, 0);
    LtEntity copy = LiEntityCopy(e, "copy");
    ASSERT_NE(copy, nullptr);
    made.push_back(copy);
    EXPECT_EQ(Of(copy)->settingA, 2u);
    EXPECT_EQ(Of(copy)->flags, kRlEnvironmentDisplayStale);
    EXPECT_EQ(Of(copy)->environment, nullptr) << "nothing prepared";
    EXPECT_NE(ShaderOf(copy), ShaderOf(e));
    EXPECT_EQ(Get(copy, 0xE0800B).value.d, 3.0);
}

class EnvironmentStorage : public Environments, public ::testing::WithParamInterface<LtNat32>
{
protected:
    // The grey of the image a stored tree's infinite cube map holds.
    static constexpr unsigned char kTreeGrey = 77;
    static void SetVersion(LtNat32 version)
    {
        LtData d = RlDataNat32(version, LtTypeEnum);
        ASSERT_EQ(LiControlSet(0x950002, &d), 0u);
    }
    LtEntity Tree(bool withImage)
    {
        LtEntity top = LiEntityCreateDirectory("top", nullptr);
        made.push_back(top);
        LtEntity fixed = LiEntityCreateEnvironment("fixed", LiInterfaceCreate(0x8C000A, "fixed cube map"));
        LtEntity infinite =
            LiEntityCreateEnvironment("infinite", LiInterfaceCreate(0x8C000A, "infinite cube map"));
        EXPECT_EQ(LiEntitySetEntity(top, fixed, nullptr, 0x20000), 0u);
        EXPECT_EQ(LiEntitySetEntity(top, infinite, nullptr, 0x20000), 0u);
        EXPECT_EQ(Set(fixed, 0xE0800A, Point(1, 2, 3)), 0u);
        EXPECT_EQ(Set(fixed, 0xE0800B, RlDataReal(10)), 0u);
        EXPECT_EQ(Set(fixed, 0xE08001, RlDataText("right.png")), 0u);
        EXPECT_EQ(Set(fixed, 0xE08006, RlDataText("down.png")), 0u);
        EXPECT_EQ(Set(fixed, 0xE08008, RlDataNat32(2, LtTypeEnum)), 0u);
        EXPECT_EQ(Set(fixed, 0xE08009, RlDataNat32(5, LtTypeEnum)), 0u);
        EXPECT_EQ(Set(infinite, 0xE08002, RlDataText("left.png")), 0u);
        if (withImage) {
            EXPECT_EQ(Set(infinite, 0xE08003, RlDataPointer(Image(3, kTreeGrey))), 0u);
        }
        return top;
    }
    CallerStore Write(LtEntity e)
    {
        CallerStore store;
        EXPECT_EQ(LiEntityWrite(e, &store, StoreWrite, 0), 0u);
        store.at = 0;
        return store;
    }
    static LtEntity Read(CallerStore &store)
    {
        store.at = 0;
        return LiEntityRead(&store, StoreRead, 0);
    }
    // Each child: name, index, settings, faces (file name or image size),
    // centre and size of a fixed cube map.
    std::string Dump(LtEntity top)
    {
        std::string out;
        LtEntityRef list = nullptr;
        LiEntityGetChildren(top, nullptr, 0, &list);
        for (LtEntityRef c = list; c; c = c->next) {
            RlEnvironmentRecord *r = Of(c->entity);
            out += std::string(RlEntityGetName(c->entity)) + " " +
                   std::to_string(Get(c->entity, 0x8045).value.n32) + " " + std::to_string(r->settingA) +
                   std::to_string(r->settingB);
            const char *names[6];
            LtImage faces[6];
            LtNat32 mask = 0;
            EXPECT_EQ(RlEnvironmentGetFaces(c->entity, r, names, faces, &mask), 0u);
            for (int p = 0; p < 6; ++p)
                out += faces[p] ? " image" + std::to_string(faces[p]->width)
                                : std::string(" ") + (names[p] && *names[p] ? names[p] : "-");
            if (Get(c->entity, 0x8045).value.n32 == kRlFixedCubeMapIndex) {
                const LtData centre = Get(c->entity, 0xE0800A);
                out += " at " + std::to_string(centre.value.v[0]) + "," + std::to_string(centre.value.v[1]) +
                       "," + std::to_string(centre.value.v[2]) + " size " +
                       std::to_string(Get(c->entity, 0xE0800B).value.d);
            }
            out += "\n";
        }
        LiEntityRefDestroy(list);
        return out;
    }
};

TEST_P(EnvironmentStorage, BothFormsWriteReadAndCompare)
{
    SetVersion(GetParam());
    const bool stream = GetParam() < 0x07030000;
    LtEntity top = Tree(stream);
    const std::string before = Dump(top);
    // Face n is stored at position n - 1; the directory lists the newest
    // child first.
    EXPECT_EQ(before,
              std::string("infinite 1529 40 - left.png") + (stream ? " image3" : " -") + " - - -\n" +
                  "fixed 1514 25 right.png - - - - down.png at 1.000000,2.000000,3.000000 size 10.000000\n");
    CallerStore first = Write(top);
    LtEntity back = Read(first);
    ASSERT_NE(back, nullptr);
    made.push_back(back);
    EXPECT_EQ(Dump(back), before);
    for (LtEntity e : {RlEntityFindByPath(back, "fixed"), RlEntityFindByPath(back, "infinite")}) {
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(Of(e)->flags & kRlEnvironmentDisplayStale, kRlEnvironmentDisplayStale);
    }
    CallerStore second = Write(back);
    EXPECT_TRUE(first.bytes == second.bytes);
}

INSTANTIATE_TEST_SUITE_P(Forms, EnvironmentStorage, ::testing::Values(0x07000300u, 0x07040300u));

// An image read from a stream is the record's, with its pixels; another
// image in its place lets the kept one go. (That a copy duplicates it is
// tested over the image stand-in: the kit does not build the duplicate yet.)
TEST_F(EnvironmentStorage, StreamImagesBelongToTheRecord)
{
    SetVersion(0x07000300);
    LtEntity top = Tree(true);
    CallerStore store = Write(top);
    LtEntity back = Read(store);
    ASSERT_NE(back, nullptr);
    made.push_back(back);
    LtEntity infinite = RlEntityFindByPath(back, "infinite");
    ASSERT_NE(infinite, nullptr);
    LtImage owned = Of(infinite)->images[3];
    ASSERT_NE(owned, nullptr) << "face 3 is pair 3";
    EXPECT_EQ(Get(infinite, 0xE08003).value.ptr, owned);
    ASSERT_EQ(owned->width, 3u);
    ASSERT_NE(owned->data, nullptr);
    EXPECT_EQ(static_cast<const unsigned char *>(owned->data)[0], kTreeGrey);
    ASSERT_EQ(Set(infinite, 0xE08003, RlDataPointer(Image())), 0u);
    EXPECT_EQ(Of(infinite)->images[3], nullptr);
}

// A stored fixed cube map without a size is an environment of an older
// kit: it comes back as an infinite cube map with its faces.
TEST_F(EnvironmentStorage, ALegacySizeOfZeroReadsAsAnInfiniteCubeMap)
{
    SetVersion(0x07000300);
    LtEntity top = Tree(false);
    ASSERT_EQ(Set(RlEntityFindByPath(top, "fixed"), 0xE0800B, RlDataReal(0)), 0u);
    CallerStore store = Write(top);
    LtEntity back = Read(store);
    ASSERT_NE(back, nullptr);
    made.push_back(back);
    LtEntity fixed = RlEntityFindByPath(back, "fixed");
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(Get(fixed, 0x8045).value.n32, kRlInfiniteCubeMapIndex);
    EXPECT_STREQ(Arg(ShaderOf(fixed), "positive x file name").value.str, "right.png");
    EXPECT_STREQ(Arg(ShaderOf(fixed), "negative z file name").value.str, "down.png");
    EXPECT_EQ(Of(fixed)->settingA, 2u);
}

TEST_F(EnvironmentStorage, StreamsBeforeVersionThreeHoldNoEnvironment)
{
    LtEntity e = Make("fixed cube map");
    auto write = reinterpret_cast<LtStatus (*)(LtEntity, void *, void *)>(
        RlEntityClassCallback(RlEntityClassFind(14), RlClassWrite));
    ASSERT_NE(write, nullptr);
    ASSERT_EQ(RlEntityWriteVersionApply(0x05000300), 0u);
    ASSERT_EQ(RlEntityArchiveVersion(), 2u);
    EXPECT_EQ(write(e, Of(e), nullptr), 0x20000012u);
    ASSERT_EQ(RlEntityWriteVersionApply(0x07040300), 0u);
}

TEST_P(EnvironmentStorage, TruncatedAndDamagedTreesFailAndLeaveNothing)
{
    SetVersion(GetParam());
    LtEntity top = Tree(GetParam() < 0x07030000);
    CallerStore store = Write(top);
    const LtNat32 live = RlEntityLiveCount(), records = RlEnvironmentRecordCount();
    const LtNat32 descriptions = RlShaderDescLiveCount();
    auto same = [&](const char *what, size_t at) {
        ASSERT_EQ(RlEntityLiveCount(), live) << what << at;
        ASSERT_EQ(RlEnvironmentRecordCount(), records) << what << at;
        ASSERT_EQ(RlShaderDescLiveCount(), descriptions) << what << at;
    };
    for (size_t limit = 0; limit < store.bytes.size(); ++limit) {
        CallerStore cut = store;
        cut.bytes.resize(limit);
        ASSERT_EQ(Read(cut), nullptr) << "cut at " << limit;
        same("cut at ", limit);
    }
    for (size_t at = 0; at < store.bytes.size(); ++at) {
        CallerStore damaged = store;
        damaged.bytes[at] ^= 0x5A;
        if (LtEntity e = Read(damaged))
            LiEntityDestroy(e);
        same("damaged at ", at);
    }
}

// The element's end-read as the archive's reader calls it, after its
// begin-read, on a frame made here with the values its children would have
// handed up.
TEST_F(Environments, TheElementEndReadTakesTheFirstDescription)
{
    const struct
    {
        int descriptions;
        bool null;
        LtStatus out;
    } cases[] = {{0, false, 2}, {1, true, 2}, {1, false, 0}, {2, false, 0x20000000}};
    for (const auto &c : cases) {
        std::vector<LtShaderDesc> given;
        {
            ElementEnd<RlEnvironmentRecord> end(0x17001B);
            ASSERT_NE(end.frame.tag, nullptr);
            ASSERT_EQ(end.frame.tag->ReadBegin(&end.frame), 0u);
            // Settings A and B in bits 16 to 31; the low bits are not used.
            end.Attribute(1, RlDataNat32(0x05020077, LtTypeBitfield));
            for (int i = 0; i < c.descriptions; ++i) {
                if (!c.null)
                    given.push_back(RlShaderDescCreate(LiInterfaceCreate(0x8C000A, "fixed cube map"), 1514));
                end.Add(0x170065, c.null ? nullptr : given.back());
            }
            EXPECT_EQ(end.End(), c.out) << c.descriptions << c.null;
            RlEnvironmentRecord *r = end.Built();
            EXPECT_EQ(r != nullptr, c.out == 0 || c.out == 0x20000000);
            if (r) {
                EXPECT_EQ(r->description, given.front());
                EXPECT_EQ(r->settingA, 2u);
                EXPECT_EQ(r->settingB, 5u);
                EXPECT_EQ(r->flags, kRlEnvironmentDisplayStale);
            }
            // What the element did not take is still the reader's.
            for (size_t i = r ? 1 : 0; i < given.size(); ++i)
                RlShaderDescDestroy(given[i], 0);
            for (LcValueRing::Node *n = end.frame.values->Head(); n; n = n->next)
                n->record = RlArchiveValue{};
        }
        EXPECT_EQ(RlEnvironmentRecordCount(), 0u);
    }
    // A failed element gives back the record of its begin-read.
    {
        ElementEnd<RlEnvironmentRecord> end(0x17001B);
        ASSERT_EQ(end.frame.tag->ReadBegin(&end.frame), 0u);
        EXPECT_EQ(end.frame.tag->ReadEnd(&end.frame, 0x20000012), 0x20000012u);
    }
    EXPECT_EQ(RlEnvironmentRecordCount(), 0u);
    // "EnvironmentMap" is declared, never read.
    ElementEnd<void> map(0x170067);
    ASSERT_NE(map.frame.tag, nullptr);
    EXPECT_EQ(map.End(), 0x20000012u);
}

} // namespace
