// The kit's environment as an OpenGL texture: the square image operations
// on every pixel kind, the six cube faces read back from OpenGL against the
// kit environment's own images reoriented by hand, one build per
// environment and context, invalidation, a build whose images cannot be
// made, the single-image kind, and the deletion at state release.
#include "OpenGLFixture.h"
#include "liiomgr.h"
#include "og_env.h"
#include "si_env.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace
{

// A kit image of side n with the given pixel size (bits) and kind.
LtImage SquareImage(LtNat32 n, LtNat32 bits, LtNat32 format = 0)
{
    LtImage image = LiImageCreate();
    if (!image)
        return nullptr;
    LtImageFields f{};
    RlImageGetFields(image, &f);
    f.width = f.height = n;
    f.bitsPerPixel = bits;
    f.format = format;
    RlImageSetFields(image, &f);
    if (LiImageAllocateData(image) != 0) {
        LiImageDestroy(image);
        return nullptr;
    }
    return image;
}

unsigned char *Pixels(LtImage image)
{
    return static_cast<unsigned char *>(RlImageGetPixelBuffer(image));
}

// The operations, and where each puts the pixel that was at (row i,
// column j) of an n x n image, written out from their definitions.
struct Operation
{
    const char *name;
    LtStatus (*apply)(LtImage);
    std::function<void(LtNat32 n, LtNat32 i, LtNat32 j, LtNat32 *ni, LtNat32 *nj)> moves;
};

const Operation kOperations[] = {
    {"transpose", RlImageTranspose,
     [](LtNat32, LtNat32 i, LtNat32 j, LtNat32 *a, LtNat32 *b) { *a = j, *b = i; }},
    {"anti-transpose", RlImageAntiTranspose,
     [](LtNat32 n, LtNat32 i, LtNat32 j, LtNat32 *a, LtNat32 *b) { *a = n - 1 - j, *b = n - 1 - i; }},
    {"flip rows", RlImageFlipRows,
     [](LtNat32 n, LtNat32 i, LtNat32 j, LtNat32 *a, LtNat32 *b) { *a = n - 1 - i, *b = j; }},
    {"flip columns", RlImageFlipColumns,
     [](LtNat32 n, LtNat32 i, LtNat32 j, LtNat32 *a, LtNat32 *b) { *a = i, *b = n - 1 - j; }},
};

class EnvironmentImageTest : public OpenGLModuleTest
{};

TEST_F(EnvironmentImageTest, EachOperationMovesEveryPixelWholeForEveryPixelKind)
{
    struct Kind
    {
        LtNat32 bits, format;
    };
    for (const Kind kind : {Kind{8, 0}, Kind{24, 0}, Kind{32, 0}, Kind{96, 3}})
        for (LtNat32 n : {1u, 4u, 5u})
            for (const Operation &op : kOperations) {
                SCOPED_TRACE(std::string(op.name) + " bits " + std::to_string(kind.bits) + " side " +
                             std::to_string(n));
                LtImage image = SquareImage(n, kind.bits, kind.format);
                ASSERT_NE(image, nullptr);
                const size_t bytes = kind.bits / 8, size = size_t(n) * n * bytes;
                std::vector<unsigned char> before(size);
                std::mt19937 random(n * 131 + kind.bits);
                for (unsigned char &b : before)
                    b = static_cast<unsigned char>(random());
                if (kind.format == 3) {
                    // Real floats, so that the pixel is moved as three floats.
                    for (size_t k = 0; k < size / 4; ++k) {
                        const float v = float(k) * 0.25f - 3;
                        std::memcpy(&before[4 * k], &v, 4);
                    }
                }
                std::memcpy(Pixels(image), before.data(), size);
                ASSERT_EQ(op.apply(image), 0u);
                const unsigned char *after = Pixels(image);
                for (LtNat32 i = 0; i < n; ++i)
                    for (LtNat32 j = 0; j < n; ++j) {
                        LtNat32 a = 0, b = 0;
                        op.moves(n, i, j, &a, &b);
                        ASSERT_EQ(std::memcmp(after + (size_t(a) * n + b) * bytes,
                                              before.data() + (size_t(i) * n + j) * bytes, bytes),
                                  0)
                            << i << "," << j;
                    }
                // Each is its own inverse.
                ASSERT_EQ(op.apply(image), 0u);
                EXPECT_EQ(std::memcmp(Pixels(image), before.data(), size), 0);
                LiImageDestroy(image);
            }
}

TEST_F(EnvironmentImageTest, ImagesTheOperationsCannotTakeAreRefused)
{
    EXPECT_EQ(RlImageTranspose(nullptr), 2u);
    LtImage wide = LiImageCreate();
    ASSERT_NE(wide, nullptr);
    LtImageFields f{};
    RlImageGetFields(wide, &f);
    f.width = 4, f.height = 2, f.bitsPerPixel = 24;
    RlImageSetFields(wide, &f);
    ASSERT_EQ(LiImageAllocateData(wide), 0u);
    for (const Operation &op : kOperations)
        EXPECT_EQ(op.apply(wide), 2u) << op.name;
    LiImageDestroy(wide);
    // 16-bit pixels, and a float image of another size than RGB.
    for (LtNat32 bits : {16u, 128u}) {
        LtImage image = SquareImage(4, bits, bits == 128 ? 3 : 0);
        ASSERT_NE(image, nullptr);
        for (const Operation &op : kOperations)
            EXPECT_EQ(op.apply(image), 2u) << op.name << " bits " << bits;
        LiImageDestroy(image);
    }
}

class EnvironmentTextureTest : public OpenGLDrawTest
{
protected:
    void SetUp() override
    {
        OpenGLDrawTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        s = RlOpenGLStateGet();
        ASSERT_EQ(RlOpenGLContextCurrentSelect(), 0u);
    }
    void TearDown() override
    {
        if (s) {
            LiEnvironmentSet(nullptr);
            for (RlEnvironmentMap *m : m_maps)
                LiEnvironmentDestroy(m);
        }
        OpenGLDrawTest::TearDown();
    }
    // A cube environment of six random faces of the environment size.
    RlEnvironmentMap *RandomCube(unsigned seed)
    {
        LtImage faces[6] = {};
        std::mt19937 random(seed);
        for (LtImage &face : faces) {
            face = SquareImage(kRlOpenGLEnvImageSize, 24);
            EXPECT_NE(face, nullptr);
            if (!face)
                return nullptr;
            for (size_t k = 0; k < size_t(kRlOpenGLEnvImageSize) * kRlOpenGLEnvImageSize * 3; ++k)
                Pixels(face)[k] = static_cast<unsigned char>(random());
        }
        RlEnvironmentMap *m = LiEnvironmentCreateCube(faces);
        for (LtImage face : faces)
            LiImageDestroy(face);
        EXPECT_NE(m, nullptr);
        if (m)
            m_maps.push_back(m);
        return m;
    }
    static std::vector<unsigned char> Face(GLenum target)
    {
        const size_t n = kRlOpenGLEnvImageSize;
        std::vector<unsigned char> texels(n * n * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(target, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
        return texels;
    }

    RlOpenGLState *s = nullptr;
    std::vector<RlEnvironmentMap *> m_maps;
};

TEST_F(EnvironmentTextureTest, TheCubeFacesAreTheEnvironmentsImagesTurnedIntoOpenGLsFrame)
{
    RlEnvironmentMap *map = RandomCube(7);
    ASSERT_NE(map, nullptr);
    LiEnvironmentSet(map);
    RlOpenGLEnvTexture *r = RlOpenGLEnvTextureGet();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->status, 0u);
    ASSERT_EQ(r->kind, 1u);
    ASSERT_NE(r->texture, 0u);
    EXPECT_EQ(RlOpenGLEnvTextureIsValid(r), 1);
    // The kit's own images of its faces, as the build asks for them.
    const LtNat32 n = kRlOpenGLEnvImageSize;
    LtImage images[6] = {};
    ASSERT_EQ(RlEnvironmentGetImages(map, n, n, images), 0u);
    glBindTexture(GL_TEXTURE_CUBE_MAP, r->texture);
    // Face f's texel (i, j) is the kit image's pixel at moves(f)(i, j): the
    // kit's faces run their columns and rows along other axes.
    const Operation *forFace[6] = {&kOperations[0], &kOperations[1], &kOperations[2],
                                   &kOperations[3], &kOperations[0], &kOperations[0]};
    for (int f = 0; f < 6; ++f) {
        SCOPED_TRACE(f);
        const std::vector<unsigned char> texels = Face(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f);
        const unsigned char *kit = Pixels(images[f]);
        size_t differing = 0;
        for (LtNat32 i = 0; i < n; ++i)
            for (LtNat32 j = 0; j < n; ++j) {
                LtNat32 a = 0, b = 0;
                forFace[f]->moves(n, i, j, &a, &b);
                differing +=
                    std::memcmp(&texels[(size_t(a) * n + b) * 3], kit + (size_t(i) * n + j) * 3, 3) != 0;
            }
        EXPECT_EQ(differing, 0u);
        GLint wrap = 0, filter = 0;
        glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, &wrap);
        glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, &filter);
        EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
        EXPECT_EQ(filter, GL_LINEAR);
    }
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    for (LtImage image : images)
        LiImageDestroy(image);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(EnvironmentTextureTest, TheTextureIsBuiltOnceAndInvalidatedOnlyForItsEnvironmentOrNone)
{
    RlEnvironmentMap *first = RandomCube(1), *second = RandomCube(2);
    ASSERT_TRUE(first && second);
    LiEnvironmentSet(first);
    RlOpenGLEnvTexture *r = RlOpenGLEnvTextureGet();
    ASSERT_NE(r, nullptr);
    const LtNat32 texture = r->texture, builds = r->builds;
    ASSERT_NE(texture, 0u);
    ASSERT_EQ(RlOpenGLEnvTextureGet(), r);
    EXPECT_EQ(r->builds, builds);
    EXPECT_EQ(r->texture, texture);

    // Another environment than the one built: kept.
    EXPECT_EQ(LiOpenGLGeneralInvalidate(second, 1, 0), 0u);
    EXPECT_EQ(r->valid, 1);
    EXPECT_EQ(RlOpenGLEnvTextureGet()->builds, builds);
    // None: dropped, and built again at the next use.
    EXPECT_EQ(LiOpenGLGeneralInvalidate(nullptr, 1, 0), 0u);
    EXPECT_EQ(r->valid, 0);
    EXPECT_EQ(RlOpenGLEnvTextureIsValid(r), 0);
    RlOpenGLEnvTextureGet();
    EXPECT_EQ(r->builds, builds + 1);
    if (r->texture != texture) {
        EXPECT_FALSE(glIsTexture(texture));
    }
    // Its own environment: dropped too.
    EXPECT_EQ(RlOpenGLEnvTextureInvalidate(first, 0), 0u);
    EXPECT_EQ(r->valid, 0);

    // Another current environment: the old texture goes, a new one is made.
    RlOpenGLEnvTextureGet();
    const LtNat32 again = r->texture, before = r->builds;
    LiEnvironmentSet(second);
    EXPECT_EQ(RlOpenGLEnvTextureIsValid(r), 0);
    RlOpenGLEnvTextureGet();
    EXPECT_EQ(r->builds, before + 1);
    EXPECT_EQ(r->environment, second);
    if (again != r->texture) {
        EXPECT_FALSE(glIsTexture(again));
    }

    // No environment: empty and invalid.
    LiEnvironmentSet(nullptr);
    RlOpenGLEnvTextureGet();
    EXPECT_EQ(r->texture, 0u);
    EXPECT_EQ(r->valid, 0);
    EXPECT_EQ(RlOpenGLEnvTextureIsValid(r), 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(EnvironmentTextureTest, ABuildWhoseImagesCannotBeMadeKeepsItsStatusUntilSomethingChanges)
{
    // A cube record without faces: its images cannot be made.
    RlEnvironmentMap *broken = RlEnvironmentRecordAllocate();
    ASSERT_NE(broken, nullptr);
    m_maps.push_back(broken);
    broken->type = kRlEnvironmentCube;
    LiEnvironmentSet(broken);
    RlOpenGLEnvTexture *r = RlOpenGLEnvTextureGet();
    ASSERT_NE(r, nullptr);
    const LtNat32 builds = r->builds;
    EXPECT_EQ(r->status, 2u);
    EXPECT_EQ(r->texture, 0u);
    EXPECT_EQ(r->kind, 1u);
    EXPECT_EQ(RlOpenGLEnvTextureIsValid(r), 1);
    // Not tried again every frame.
    for (int i = 0; i < 3; ++i)
        RlOpenGLEnvTextureGet();
    EXPECT_EQ(r->builds, builds);
    // Tried again after an invalidation, and after a new environment.
    RlOpenGLEnvTextureInvalidate(nullptr, 0);
    RlOpenGLEnvTextureGet();
    EXPECT_EQ(r->builds, builds + 1);
    RlEnvironmentMap *good = RandomCube(3);
    ASSERT_NE(good, nullptr);
    LiEnvironmentSet(good);
    RlOpenGLEnvTextureGet();
    EXPECT_EQ(r->builds, builds + 2);
    EXPECT_EQ(r->status, 0u);
    EXPECT_NE(r->texture, 0u);
}

TEST_F(EnvironmentTextureTest, ASphereEnvironmentIsOneTwoDimensionalTexture)
{
    LtImage image = SquareImage(64, 24);
    ASSERT_NE(image, nullptr);
    for (size_t k = 0; k < 64 * 64 * 3; ++k)
        Pixels(image)[k] = static_cast<unsigned char>(k * 7);
    RlEnvironmentMap *map = LiEnvironmentCreateSphere(image);
    LiImageDestroy(image);
    ASSERT_NE(map, nullptr);
    m_maps.push_back(map);
    LiEnvironmentSet(map);
    RlOpenGLEnvTexture *r = RlOpenGLEnvTextureGet();
    ASSERT_EQ(r->status, 0u);
    ASSERT_EQ(r->kind, 2u);
    ASSERT_NE(r->texture, 0u);
    LtImage kit[1] = {};
    ASSERT_EQ(RlEnvironmentGetImages(map, kRlOpenGLEnvImageSize, kRlOpenGLEnvImageSize, kit), 0u);
    glBindTexture(GL_TEXTURE_2D, r->texture);
    const std::vector<unsigned char> texels = Face(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(std::memcmp(texels.data(), Pixels(kit[0]), texels.size()), 0);
    LiImageDestroy(kit[0]);
}

TEST_F(EnvironmentTextureTest, ReleasingTheRecordDeletesItsTexture)
{
    RlEnvironmentMap *map = RandomCube(4);
    ASSERT_NE(map, nullptr);
    LiEnvironmentSet(map);
    RlOpenGLEnvTexture *r = RlOpenGLEnvTextureGet();
    const LtNat32 texture = r->texture;
    ASSERT_TRUE(glIsTexture(texture));
    EXPECT_EQ(RlOpenGLEnvTextureRelease(r), 0u);
    EXPECT_FALSE(glIsTexture(texture));
    EXPECT_EQ(r->texture, 0u);
    EXPECT_EQ(r->valid, 0);
}

} // namespace
