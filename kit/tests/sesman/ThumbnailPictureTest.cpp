// Thumbnails drawn by the kit's own renderers through the session
// manager's preview scenes: the material's sphere by the full ray tracer,
// the light studio's room and the render style's box by the advanced
// renderer, each into the 48 x 48 image the preview view takes as its
// device, measured by ImageMagick; a light studio drawn twice gives the
// same bytes, and a hundred thumbnails leave the scene as it was built.
#include "ImagePng.h"
#include "TestShaders.h"
#include "TkTestCommandOutput.h"
#include "dr_drivr.h"
#include "dr_image.h"
#include "lidriver.h"
#include "lidrvjpg.h"
#include "limemman.h"
#include "limultit.h"
#include "ligeom.h"
#include "liitface.h"
#include "lipoly.h"
#include "lirenadv.h"
#include "lishaddb.h"
#include "lishslte.h"
#include "liview.h"
#include "livm.h"
#include "rc_api.h"
#include "si_entry.h"
#include "si_slist.h"
#include "sn_api.h"
#include "sn_entty.h"
#include "sn_shidx.h"
#include "sn_thumb.h"
#include "ss_entry.h"
#include "ss_state.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

LI_EXPORT LtStatus LiEntryTransforms(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryStandardRenderer(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryShaderDatabase(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryObject(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryIOManager(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryCrypto(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryRLAIO(LtNat32 query, LtData *answer);

namespace
{

constexpr LtNat32 kMaterialType = 3, kStudioType = 6, kStyleType = 17;
constexpr LtNat32 kRenderStyleInterface = 0x8C0001, kColourClass = 0x50001, kLightClass = 0x50008;

class ThumbnailPicture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestShadersAtStart() = [] { TestShaderDefineDefaults(); };
        ASSERT_EQ(LiSystemInitialise(), 0u);
        // The full ray tracer draws the material's sphere (with the
        // multi-thread module it farms its lines over), the advanced
        // renderer the studio and the style.
        for (LtEntryFunc entry :
             {LiEntryMemory,       LiEntryShaderDatabase,   TestShaderModuleEntry,   LiEntryCrypto,
              LiEntryRLAIO,        LiEntryObject,           LiEntryIOManager,        LiEntryDriver,
              LiEntryDriverJPG,    LiEntryPolygons,         LiEntryGeometry,         LiEntryTransforms,
              LiEntryView,         LiEntryStandardRenderer, LiEntryAdvancedRenderer, LiEntryMultiThread,
              LiEntryRayTraceCore, LiEntryRayTraceShadows,  LiEntryRayTraceFull,     LiEntryVirtualMachine,
              LiEntryShader,       LiEntrySuperLiteShaders, LiEntrySessionManager,   LiEntryInterfaces})
            ASSERT_EQ(LiInstallModule(entry), 0u);
        ASSERT_EQ(LiSystemStart() & 2, 0u);
        ASSERT_EQ(RlShaderIndexSetFileName(ZURTKIT_SHADER_INDEX), 0u);
        ASSERT_EQ(LiSessionManagerInitialise(0), 0u);
        // The preview views follow the current session.
        session_ = LiEntityCreateSession("thumbnails", nullptr);
        ASSERT_NE(session_, nullptr);
        ASSERT_EQ(LiSessionSet(session_), 0u);
        char pattern[] = "/tmp/thumbnail-pictures.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override
    {
        for (LtImage image : images_)
            if (image)
                LiImageDestroy(image);
        for (auto it = made_.rbegin(); it != made_.rend(); ++it)
            LiEntityDestroy(*it);
        if (g_rlRegistry)
            LiSystemTerminate();
        if (!folder_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(folder_, ignored);
        }
    }
    LtEntity Keep(LtEntity e)
    {
        EXPECT_NE(e, nullptr);
        if (e)
            made_.push_back(e);
        return e;
    }
    // An entity of the kind: a material in the default shaders, a light
    // studio, a render style of the advanced renderer.
    LtEntity Make(LtNat32 type)
    {
        if (type == kMaterialType) {
            // A red "plain" colour: a sphere the walls do not share.
            LtMaterial material = LiMaterialCreate();
            LtShader red = LiShaderCreate(kColourClass, "plain");
            EXPECT_NE(red, nullptr);
            if (red) {
                LtData colour{};
                colour.type = LtTypeColour;
                colour.value.v[0] = 1;
                EXPECT_EQ(LiShaderSetArg(red, "colour", &colour), 0u);
                EXPECT_EQ(LiMaterialSetShader(material, red), 0u);
                LiShaderDestroy(red);
            }
            LtEntity e = RlMaterialEntityCreate("material", material);
            LiMaterialDestroy(material);
            return Keep(e);
        }
        if (type == kStudioType) {
            // A studio of an ambient and a distant light: the room it
            // lights is what its thumbnail shows.
            LtEntity studio = Keep(LiEntityCreateLightStudio("studio"));
            for (const char *prototype : {"ambient", "distant"}) {
                LtEntity light = LiEntityCreateLight(prototype, LiShaderCreate(kLightClass, prototype));
                EXPECT_NE(light, nullptr) << prototype;
                if (light && studio) {
                    EXPECT_EQ(LiEntitySetEntity(studio, light, nullptr, 0x20008), 0u) << prototype;
                }
            }
            return studio;
        }
        LtShader style = LiInterfaceCreate(kRenderStyleInterface, "photorealistic");
        EXPECT_NE(style, nullptr);
        LtEntity e = LiEntityCreateRenderStyle("style", style);
        if (style)
            LiShaderDestroy(style);
        return Keep(e);
    }
    // The entity's thumbnail written as a PNG file of the folder; "" when
    // it could not be drawn or written.
    std::string Draw(LtEntity e, LtNat32 flags, const std::string &name)
    {
        images_.push_back(nullptr);
        LtImage &image = images_.back();
        const LtStatus status = RlThumbnailRender(e, flags, &image);
        EXPECT_EQ(status, 0u) << std::hex << status;
        if (status & 2 || !image)
            return "";
        const std::string path = folder_ + "/" + name + ".png";
        EXPECT_EQ(ImagePngWrite(image, path.c_str()), 0u);
        return path;
    }
    static std::string Identify(const std::string &format, const std::string &path)
    {
        return TkTestCommandOutput("identify -format '" + format + "' '" + path + "'");
    }

    LtEntity session_ = nullptr;
    std::vector<LtEntity> made_;
    std::vector<LtImage> images_;
    std::string folder_;
};

} // namespace

// Each kind's thumbnail is a 48 x 48 picture drawn into the image the
// preview view took as its device. The light studio follows the material
// in one kit: the ray tracer's workers took the image driver's lines for
// themselves while they drew the sphere, and the studio's render must get
// them back.
TEST_F(ThumbnailPicture, EachKindIsAFortyEightPixelPicture)
{
    const struct
    {
        LtNat32 type, flags;
        const char *name;
    } kinds[] = {{kMaterialType, 1, "material"}, {kStudioType, 0, "studio"}, {kStyleType, 0, "style"}};
    for (const auto &kind : kinds) {
        SCOPED_TRACE(kind.name);
        const std::string path = Draw(Make(kind.type), kind.flags, kind.name);
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(Identify("%w %h", path), "48 48");
    }
}

// A light studio drawn twice in a row gives the same bytes, and however
// many thumbnails follow, the studio shown is taken out of the scene again
// after each: the count of live entities stays where the first left it.
TEST_F(ThumbnailPicture, StudioThumbnailsRepeatByteForByteAndLeaveTheSceneLevel)
{
    LtEntity studio = Make(kStudioType);
    const std::string first = Draw(studio, 0, "first"), second = Draw(studio, 0, "second");
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(std::system(("cmp -s '" + first + "' '" + second + "'").c_str()), 0) << "byte-equal";
    const LtNat32 live = RlEntityLiveCount();
    for (int i = 0; i < 100; ++i) {
        LtImage image = nullptr;
        ASSERT_EQ(RlThumbnailRender(studio, 0, &image), 0u) << i;
        LiImageDestroy(image);
    }
    EXPECT_EQ(RlEntityLiveCount(), live) << "no studio reference left behind";
}

// A material's thumbnail binds the material on the view's content for its
// render alone: a hundred more leave no material binding behind. (The
// picture itself, drawn by the library's own shaders, is the host test's.)
TEST_F(ThumbnailPicture, AMaterialThumbnailLeavesNothingBound)
{
    LtEntity material = Make(kMaterialType);
    ASSERT_FALSE(Draw(material, 1, "material").empty());
    const LtNat32 live = RlEntityLiveCount();
    for (int i = 0; i < 100; ++i) {
        LtImage image = nullptr;
        ASSERT_EQ(RlThumbnailRender(material, 1, &image), 0u) << i;
        LiImageDestroy(image);
    }
    EXPECT_EQ(RlEntityLiveCount(), live) << "no material reference left behind";
}

// A preview primitive carries its own material and texture space on the
// kit primitive as well as in its entities: of the material scene's
// primitives, all but the two spheres (which take the previewed material
// at render time and share the primitive model's default until then) have
// a material of their own, and the spheres have texture spaces.
TEST_F(ThumbnailPicture, PreviewPrimitivesCarryTheirOwnLooks)
{
    LtReference *primitives = nullptr;
    ASSERT_EQ(RlThumbnailScenePrimitives(kMaterialType, &primitives), 0u);
    ASSERT_NE(primitives, nullptr);
    std::map<LtMaterial, size_t> materials;
    size_t count = 0, withSpace = 0;
    auto *ring = reinterpret_cast<RlGenericReference *>(primitives);
    RlGenericReference *node = ring;
    do {
        node = node->next;
        auto p = static_cast<LtPrimitive>(node->data);
        ++count;
        ++materials[LiPrimitiveGetMaterial(p)];
        withSpace += LiPrimitiveGetTextureSpace(p) != nullptr;
    } while (node != ring);
    ASSERT_GE(count, 3u);
    size_t own = 0;
    for (const auto &[material, users] : materials)
        own += material && users == 1;
    EXPECT_EQ(own, count - 2) << "every preview primitive but the two spheres";
    EXPECT_GE(withSpace, 2u);
}
