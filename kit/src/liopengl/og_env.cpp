// The environment texture record and the square image operations.
#include "og_env.h"

#include "og_drv.h"

#include "liiomgr.h"
#include "si_env.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <utility>

namespace
{

constexpr LtStatus kRefused = 2;
constexpr LtInt32 kCubeFaces = 6;

// A square image's pixels: its side, its pixel size and its buffer.
struct SquarePixels
{
    LtNat32 side = 0;
    LtNat32 pixelBytes = 0;
    unsigned char *pixels = nullptr;
    bool floats = false;
};

bool Square(LtImage image, SquarePixels *out)
{
    if (!image || !RlImageGetFields || !RlImageGetPixelBuffer)
        return false;
    LtImageFields f{};
    if (RlImageGetFields(image, &f) != 0 || f.width == 0 || f.width != f.height)
        return false;
    const bool floats = f.format == 3;
    if (floats ? f.bitsPerPixel != 96 : f.bitsPerPixel != 8 && f.bitsPerPixel != 24 && f.bitsPerPixel != 32)
        return false;
    auto *pixels = static_cast<unsigned char *>(RlImageGetPixelBuffer(image));
    if (!pixels)
        return false;
    *out = {f.width, f.bitsPerPixel / 8, pixels, floats};
    return true;
}

void SwapPixels(const SquarePixels &p, LtNat32 i0, LtNat32 j0, LtNat32 i1, LtNat32 j1)
{
    unsigned char *a = p.pixels + (size_t(i0) * p.side + j0) * p.pixelBytes;
    unsigned char *b = p.pixels + (size_t(i1) * p.side + j1) * p.pixelBytes;
    unsigned char t[12];
    std::memcpy(t, a, p.pixelBytes);
    std::memcpy(a, b, p.pixelBytes);
    std::memcpy(b, t, p.pixelBytes);
}

// Runs swap(i, j) over the pixels of one side of a mirror line, each pair
// once.
template <typename Pair>
LtStatus Reorient(LtImage image, Pair pair)
{
    SquarePixels p;
    if (!Square(image, &p))
        return kRefused;
    pair(p);
    return 0;
}

LtInt32 ContextInUse(const RlOpenGLState *s)
{
    const LtInt32 id = LiOGLDrvContextGetCurrentID();
    return id < 0 ? s->currentContext : id;
}

void Empty(RlOpenGLEnvTexture *r)
{
    const LtNat32 builds = r->builds;
    std::memset(r, 0, sizeof *r);
    r->context = -1;
    r->builds = builds;
}

// Loads one image into the bound target, after the alignments were set to 1.
void Load(GLenum target, LtImage image)
{
    LtImageFields f{};
    RlImageGetFields(image, &f);
    GLenum format = GL_RGB;
    if (f.bitsPerPixel == 32)
        format = GL_RGBA;
    else if (f.bitsPerPixel == 8)
        format = GL_LUMINANCE;
    const GLenum type = f.format == 3 ? GL_FLOAT : GL_UNSIGNED_BYTE;
    glTexImage2D(target, 0, GL_RGB, static_cast<GLsizei>(f.width), static_cast<GLsizei>(f.height), 0, format,
                 type, RlImageGetPixelBuffer(image));
}

// Whether every image is square at the environment size with pixels these
// operations and OpenGL take.
bool Loadable(LtImage *images, int count)
{
    for (int i = 0; i < count; ++i) {
        SquarePixels p;
        if (!Square(images[i], &p) || p.side != kRlOpenGLEnvImageSize)
            return false;
    }
    return true;
}

// Builds the texture of a cube (kind 1) or single-image (kind 2)
// environment; answers the status of the images.
LtStatus Build(RlOpenGLEnvTexture *r, RlEnvironmentMap *map, LtInt32 type)
{
    const int count = type == kRlEnvironmentCube ? kCubeFaces : 1;
    LtImage images[kCubeFaces] = {};
    LtStatus status = RlEnvironmentGetImages(map, kRlOpenGLEnvImageSize, kRlOpenGLEnvImageSize, images);
    if (status == 0 && !Loadable(images, count))
        status = kRefused;
    if (status == 0 && type == kRlEnvironmentCube) {
        // The kit's faces run their columns and rows along other axes than
        // OpenGL's cube faces do.
        status |= RlImageTranspose(images[0]);
        status |= RlImageAntiTranspose(images[1]);
        status |= RlImageFlipRows(images[2]);
        status |= RlImageFlipColumns(images[3]);
        status |= RlImageTranspose(images[4]);
        status |= RlImageTranspose(images[5]);
    }
    r->kind = type == kRlEnvironmentCube ? 1 : 2;
    if (status == 0) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        GLuint texture = 0;
        glGenTextures(1, &texture);
        const GLenum target = r->kind == 1 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
        glBindTexture(target, texture);
        for (int i = 0; i < count; ++i)
            Load(r->kind == 1 ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + i) : GLenum(GL_TEXTURE_2D),
                 images[i]);
        glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glBindTexture(target, 0);
        r->texture = texture;
    }
    for (LtImage image : images)
        if (image)
            LiImageDestroy(image);
    return status;
}

} // namespace

LtStatus RlImageTranspose(LtImage image)
{
    return Reorient(image, [](const SquarePixels &p) {
        for (LtNat32 i = 0; i < p.side; ++i)
            for (LtNat32 j = i + 1; j < p.side; ++j)
                SwapPixels(p, i, j, j, i);
    });
}

LtStatus RlImageAntiTranspose(LtImage image)
{
    return Reorient(image, [](const SquarePixels &p) {
        const LtNat32 n = p.side;
        // Pixels above the anti-diagonal (i + j < n - 1) with their mirror.
        for (LtNat32 i = 0; i < n; ++i)
            for (LtNat32 j = 0; i + j + 1 < n; ++j)
                SwapPixels(p, i, j, n - 1 - j, n - 1 - i);
    });
}

LtStatus RlImageFlipRows(LtImage image)
{
    return Reorient(image, [](const SquarePixels &p) {
        for (LtNat32 i = 0; i < p.side / 2; ++i)
            for (LtNat32 j = 0; j < p.side; ++j)
                SwapPixels(p, i, j, p.side - 1 - i, j);
    });
}

LtStatus RlImageFlipColumns(LtImage image)
{
    return Reorient(image, [](const SquarePixels &p) {
        for (LtNat32 i = 0; i < p.side; ++i)
            for (LtNat32 j = 0; j < p.side / 2; ++j)
                SwapPixels(p, i, j, i, p.side - 1 - j);
    });
}

LtInt32 RlOpenGLEnvTextureIsValid(const RlOpenGLEnvTexture *r)
{
    const RlOpenGLState *s = RlOpenGLStateGet();
    if (!s || !r || !r->valid)
        return 0;
    return r->context == ContextInUse(s) && r->environment == LiEnvironmentGet() ? 1 : 0;
}

RlOpenGLEnvTexture *RlOpenGLEnvTextureGet()
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s)
        return nullptr;
    RlOpenGLEnvTexture *r = &s->environmentTexture;
    if (RlOpenGLEnvTextureIsValid(r))
        return r;
    // A texture whose context cannot be made current is left to that
    // context; the record starts again either way.
    if (RlOpenGLEnvTextureRelease(r))
        Empty(r);
    RlEnvironmentMap *map = LiEnvironmentGet();
    if (!map)
        return r;
    const LtInt32 type = RlEnvironmentGetType(map);
    if (type != kRlEnvironmentCube && type != kRlEnvironmentSphere)
        return r;
    ++r->builds;
    // A build whose images cannot be made keeps its status and no texture,
    // and is not tried again until something it depends on changes.
    r->status = Build(r, map, type);
    r->valid = 1;
    r->context = ContextInUse(s);
    r->environment = map;
    return r;
}

LtStatus RlOpenGLEnvTextureInvalidate(const void *environment, LtNat32)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s)
        return 0;
    RlOpenGLEnvTexture *r = &s->environmentTexture;
    if (r->valid && (!environment || environment == r->environment))
        r->valid = 0;
    return 0;
}

LtStatus RlOpenGLEnvTextureInit(RlOpenGLEnvTexture *r)
{
    if (r) {
        r->builds = 0;
        Empty(r);
    }
    return 0;
}

LtStatus RlOpenGLEnvTextureRelease(RlOpenGLEnvTexture *r)
{
    if (!r)
        return 0;
    if (r->texture) {
        if (const LtStatus status = RlOpenGLTextureDelete(r->texture, r->context))
            return status;
    }
    Empty(r);
    return 0;
}
