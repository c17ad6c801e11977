// Backgrounds: the clear mask, the kinds by shader name, the screen quad,
// the background cache, the tiled, scaled and baked image textures and the
// invalidation of a background's texture.
#include "og_bgnd.h"

#include "og_drv.h"
#include "og_env.h"
#include "og_kit.h"
#include "og_lmcall.h"
#include "og_mtex.h"

#include "liiomgr.h"
#include "liview.h"
#include "limemman.h"
#include "si_texbd.h"

// Has to come before the OpenGL headers, since glext.h declares the extension prototypes only when
// it is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

LI_EXPORT LtStatus LiImageDup(LtImage image, LtImage *copy);
LI_EXPORT LtImage LiImageRead(const char *name);

namespace
{

constexpr LtStatus kRefused = 2, kUnsupported = 256, kBadArgument = 0x20000012;
// Background kinds of the module's kind table.
enum BackgroundKind : LtNat32
{
    // A kind not listed here is drawn by DrawBaked when background textures are on, and as the
    // default colour otherwise.
    kPlain = 0,
    kGraduated = 1,
    kTwoPlanes = 4,
    kEnvironment = 5,
    kRayCube = 6,
    kImage = 7,
    kScaledImage = 8,
    kNone = 9,
};
// Delegating backgrounds ("two planes", "ray cube") may name each other;
// a chain deeper than this is a loop and draws the default colour.
constexpr int kMaxDelegation = 16;
// The relative tolerance of a "scaled image" rotation.
constexpr double kRotationTolerance = 0.001;
// View parameters: the eye, the horizontal extent (the vertical follows
// it) and the screen origin.
constexpr LtNat32 kViewEye = 4, kViewExtents = 14, kViewScreenOrigin = 15;

typedef void (*ActiveTextureFn)(GLenum);
typedef void (*MultiTexCoord2dFn)(GLenum, GLdouble, GLdouble);

const char *Name(LtShader shader)
{
    // An empty string stands for a missing name, so the kind lookup is never handed null.
    const char *name = RlGLLmShaderName(shader);
    return name ? name : "";
}

void ClearColour(double r, double g, double b)
{
    // A component that is not finite becomes 0 and the rest are limited to 0 to 1, so 1.5 gives 1.
    auto f = [](double v) {
        return std::isfinite(v) ? static_cast<float>(std::fmin(std::fmax(v, 0.0), 1.0)) : 0.f;
    };
    glClearColor(f(r), f(g), f(b), 1.0f);
}

LtInt32 ContextId(const RlOpenGLState *s)
{
    // Cache entries are stamped with this id; when the driver has no current context, the state's
    // own number serves.
    const LtInt32 id = LiOGLDrvContextGetCurrentID();
    return id < 0 ? s->currentContext : id;
}

// The viewport of the frame in pixels: the view set-up's, else OpenGL's.
void Viewport(const RlOpenGLState *s, LtNat32 *width, LtNat32 *height)
{
    *width = s->viewportSize[0];
    *height = s->viewportSize[1];
    // A size of 0 in either direction means the view set-up gave none. The fallback is at least 1
    // x 1, so texture sizes and ratios built from it are never zero.
    if (*width == 0 || *height == 0) {
        GLint v[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, v);
        *width = v[2] > 0 ? static_cast<LtNat32>(v[2]) : 1;
        *height = v[3] > 0 ? static_cast<LtNat32>(v[3]) : 1;
    }
}

bool Multitexture(const RlOpenGLState *s)
{
    // Function slots 0 and 3 are the ones ActiveTexture and MultiTexCoord2d call without a check,
    // so this test must pass before either is used. Texture add is required because the further
    // units brighten with GL_ADD.
    const RlOpenGLContext *c = s->current;
    return c && c->multitexture && c->textureAdd && c->multitextureFunctions[0] &&
           c->multitextureFunctions[3];
}

ActiveTextureFn ActiveTexture(const RlOpenGLState *s)
{
    return reinterpret_cast<ActiveTextureFn>(s->current->multitextureFunctions[0]);
}

MultiTexCoord2dFn MultiTexCoord2d(const RlOpenGLState *s)
{
    return reinterpret_cast<MultiTexCoord2dFn>(s->current->multitextureFunctions[3]);
}

bool BorderClamp(const RlOpenGLState *s)
{
    return s->current && s->current->borderClamp;
}

// The screen quad's state, pushed before a background is drawn and popped
// after.
void QuadBegin()
{
    // Identity matrices make the quad's corners plain clip coordinates and leave texture
    // coordinates unchanged. The model-view and projection matrices are pushed for QuadEnd to pop,
    // so each call needs exactly one QuadEnd, and a drawing function must make its early returns
    // before it.
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glPushAttrib(GL_TEXTURE_BIT | GL_HINT_BIT | GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_POLYGON_BIT);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glShadeModel(GL_SMOOTH);
    glDisable(GL_LIGHTING);
    // With the depth test off the quad covers the screen whatever the depth buffer holds, and
    // writes no depth itself.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
}

void QuadEnd(RlOpenGLState *s)
{
    glPopAttrib();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    // The enables the quad changed behind the state cache.
    s->dirty |= RL_OPENGL_DIRTY_LIGHTING | RL_OPENGL_DIRTY_DEPTH_TEST | RL_OPENGL_DIRTY_TEXTURE_2D;
}

// Top right, top left, bottom left, bottom right; the coordinate and direction tables of the
// drawing functions follow this order.
constexpr double kCorners[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};

// The quad with one texture coordinate pair per corner, sent to every unit
// below units.
void Quad(const RlOpenGLState *s, const double coordinates[4][2], LtInt32 units)
{
    glBegin(GL_QUADS);
    for (int i = 0; i < 4; ++i) {
        // More than one unit is passed only after Multitexture succeeded, so the function pointers
        // exist. With one unit the plain call works in a context without them.
        if (units > 1) {
            for (LtInt32 u = 0; u < units; ++u)
                MultiTexCoord2d(s)(GL_TEXTURE0 + u, coordinates[i][0], coordinates[i][1]);
        } else {
            glTexCoord2d(coordinates[i][0], coordinates[i][1]);
        }
        // The vertex takes the coordinates current at this call, so it has to come last for each
        // corner.
        glVertex2d(kCorners[i][0], kCorners[i][1]);
    }
    glEnd();
}

int CompareEntry(const void *key, void *entry)
{
    // Entries are matched by the shader's address, and 0 means equal.
    return static_cast<RlGLBackgroundTexture *>(entry)->shader == key ? 0 : 1;
}

LtStatus DestroyEntry(void *entry)
{
    auto *record = static_cast<RlGLBackgroundTexture *>(entry);
    LtStatus status = 0;
    // The environment background's entry carries texture 0, so it has nothing to delete here.
    if (record->texture) {
        status = RlOpenGLTextureDelete(record->texture, record->context_id);
    }
    LiDeallocate(record);
    return status;
}

RlOpenGLCache *Cache(RlOpenGLState *s)
{
    return RlGLLmCacheReady(&s->backgroundCache, CompareEntry, DestroyEntry);
}

// The shader's cached texture in the current context, or none; an entry of
// another context is dropped.
RlGLBackgroundTexture *Cached(RlOpenGLState *s, LtShader shader)
{
    RlOpenGLCache *cache = Cache(s);
    if (!cache)
        return nullptr;
    auto *record = static_cast<RlGLBackgroundTexture *>(RlOpenGLCacheFind(cache, shader));
    // A texture name belongs to the context it was made in. Dropping the entry and answering none
    // makes the caller build a new texture for the current context.
    if (record && record->context_id != ContextId(s)) {
        RlOpenGLCacheRemove(cache, shader);
        record = nullptr;
    }
    return record;
}

// Inserts a new entry for a texture just made; on failure the texture is
// deleted and the answer is 2.
LtStatus Insert(RlOpenGLState *s, LtShader shader, GLuint texture, LtNat32 width, LtNat32 height,
                RlGLBackgroundTexture **out)
{
    *out = nullptr;
    RlOpenGLCache *cache = Cache(s);
    auto *record =
        cache ? static_cast<RlGLBackgroundTexture *>(LiAllocate(sizeof(RlGLBackgroundTexture))) : nullptr;
    // From here each failure deletes the texture, so the caller must not use it after a nonzero
    // status. OpenGL ignores the name 0 that the environment background passes. The stored aspect
    // is 1 for height 0, which avoids a division by zero.
    if (!record) {
        glDeleteTextures(1, &texture);
        return kRefused;
    }
    *record = {shader, texture, width, height, height ? double(width) / height : 1, ContextId(s)};
    // Once added, the record is the cache's, and DestroyEntry frees it with its texture. A record
    // that was refused is still ours to free.
    if (RlOpenGLCacheAdd(cache, record)) {
        glDeleteTextures(1, &texture);
        LiDeallocate(record);
        return kRefused;
    }
    *out = record;
    return 0;
}

// The source image of "image" and "scaled image": a duplicate of the
// "image" argument, else the file "file name" read through the kit's
// image reader.
LtImage SourceImage(LtShader shader)
{
    LtData d{};
    // The duplicate lets callers destroy the result in every case without touching the image the
    // shader holds. If it cannot be made, the file is tried.
    if (LiShaderGetArg(shader, "image", &d) == 0 && d.value.ptr) {
        LtImage copy = nullptr;
        if (LiImageDup(static_cast<LtImage>(d.value.ptr), &copy) == 0 && copy)
            return copy;
    }
    d = LtData{};
    if (LiShaderGetArg(shader, "file name", &d) == 0 && d.type == LtTypeString && d.value.str && *d.value.str)
        return LiImageRead(d.value.str);
    return nullptr;
}

// Uploads an image resized to width x height as an RGB texture; with
// blackBorder the outermost rows and columns are painted black. 0 when
// the image cannot be read or the buffer not allocated.
GLuint Upload(LtImage image, LtNat32 width, LtNat32 height, GLint wrap, bool blackBorder)
{
    std::vector<unsigned char> pixels;
    try {
        // The product is formed in size_t so that a large size does not wrap in 32 bits; 2048 x
        // 2048 needs 12,582,912 bytes.
        pixels.resize(size_t{width} * height * 3);
    } catch (const std::bad_alloc &) {
        return 0;
    }
    if (!RlGLImageToBytes(image, static_cast<LtInt32>(width), static_cast<LtInt32>(height), false,
                          pixels.data()))
        return 0;
    // Where clamping to a border is not available, coordinates outside the image fall on its edge
    // texels. Painting these black keeps the area around a fitted image black instead of smearing
    // its edge colours.
    if (blackBorder) {
        for (LtNat32 x = 0; x < width; ++x) {
            std::memset(&pixels[size_t{x} * 3], 0, 3);
            std::memset(&pixels[(size_t{height - 1} * width + x) * 3], 0, 3);
        }
        for (LtNat32 y = 0; y < height; ++y) {
            std::memset(&pixels[size_t{y} * width * 3], 0, 3);
            std::memset(&pixels[(size_t{y} * width + width - 1) * 3], 0, 3);
        }
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    if (!name)
        return 0;
    // Rows are packed at width * 3 bytes. With OpenGL's default alignment of 4, a row of 5 pixels
    // would be read as 16 bytes, not 15, and the picture would shear.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // Only level 0 is uploaded, so the filter must be one without mipmaps or the texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, GL_RGB,
                 GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

LtNat32 Fit(LtNat32 size, LtNat32 limit)
{
    return RlOpenGLTextureSizeFit(size, limit);
}

// Binds the texture on the active unit with its environment mode, filters
// and wrap.
void BindUnit(GLuint texture, GLint mode, GLint filter, GLint wrap, bool border)
{
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, mode);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // The border colour is opaque black, so the area outside a fitted image looks the same as with
    // the painted border of Upload.
    if (border) {
        const float black[4] = {0, 0, 0, 1};
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, black);
    }
    // Generated coordinates would replace those the quad sends.
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
}

GLint Filter(const RlOpenGLState *s)
{
    // Background mode 1 shows texels unblended; the other textured modes interpolate.
    return s->backgroundMode == 1 ? GL_NEAREST : GL_LINEAR;
}

bool Textured(const RlOpenGLState *s)
{
    // Modes 0 and 3 draw no background textures: a graduated background becomes one average colour
    // and the image kinds the default colour.
    return s->backgroundMode != 0 && s->backgroundMode != 3;
}

// The tiled image: the image at its own pixel size, repeated from the
// top-left corner.
LtStatus DrawImage(RlOpenGLState *s, LtShader shader, bool *drawn)
{
    LtNat32 vw = 0, vh = 0;
    Viewport(s, &vw, &vh);
    RlGLBackgroundTexture *record = Cached(s, shader);
    if (!record) {
        LtImage image = SourceImage(shader);
        LtInt32 iw = 0, ih = 0;
        // An unreadable image is no error here: the status is 0 and drawn stays false, so
        // BackgroundSet clears to the default colour.
        if (!image || !RlGLImageSize(image, &iw, &ih)) {
            if (image)
                LiImageDestroy(image);
            return 0;
        }
        // The pixels are resized to the fitted viewport size, but the entry records the image's
        // own size, from which the tiling is computed.
        const GLuint texture =
            Upload(image, Fit(vw, s->maxBackgroundSize), Fit(vh, s->maxBackgroundSize), GL_REPEAT, false);
        LiImageDestroy(image);
        if (!texture)
            return 0;
        if (LtStatus status =
                Insert(s, shader, texture, static_cast<LtNat32>(iw), static_cast<LtNat32>(ih), &record))
            return status;
    }
    // The texture spans one whole image, so the coordinate counts repeats: a viewport 1000 wide
    // and an image 250 wide give w = 4.
    const double w = double(vw) / record->image_width, h = double(vh) / record->image_height;
    QuadBegin();
    BindUnit(record->texture, GL_REPLACE, Filter(s), GL_REPEAT, false);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);
    // v is 0 at the top corners, so tiling starts at the top left and a partial tile falls at the
    // right and bottom.
    const double coordinates[4][2] = {{w, 0}, {0, 0}, {0, h}, {w, h}};
    Quad(s, coordinates, 1);
    glBindTexture(GL_TEXTURE_2D, 0);
    QuadEnd(s);
    *drawn = true;
    return 0;
}

// The view's screen corners as world directions from the eye, in the
// order of kCorners: the top-left screen origin O, its horizontal extent H
// and its downward vertical extent V (which follows H in the view).
bool CornerDirections(const RlOpenGLState *s, double directions[4][3])
{
    LtView view = s->view ? s->view : LiViewGet();
    LtData origin{}, extents{}, eye{};
    if (!view || LiViewGetParameter(view, kViewScreenOrigin, &origin) ||
        LiViewGetParameter(view, kViewExtents, &extents) || LiViewGetParameter(view, kViewEye, &eye) ||
        !origin.value.ptr || !extents.value.ptr || !eye.value.ptr)
        return false;
    const auto *O = static_cast<const double *>(origin.value.ptr);
    const auto *H = static_cast<const double *>(extents.value.ptr);
    // The extents parameter is read as six doubles, with the vertical vector in the last three.
    const double *V = H + 3;
    const auto *E = static_cast<const double *>(eye.value.ptr);
    for (int i = 0; i < 3; ++i) {
        // The vectors are not normalised, because a cube map lookup depends on direction alone.
        directions[0][i] = O[i] + H[i] - E[i];
        directions[1][i] = O[i] - E[i];
        directions[2][i] = O[i] + V[i] - E[i];
        directions[3][i] = O[i] + H[i] + V[i] - E[i];
        for (int c = 0; c < 4; ++c)
            if (!std::isfinite(directions[c][i]))
                return false;
    }
    return true;
}

void CubeUnit(GLuint texture, GLint mode)
{
    glEnable(GL_TEXTURE_CUBE_MAP);
    glBindTexture(GL_TEXTURE_CUBE_MAP, texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, mode);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_GEN_R);
}

void CubeUnitOff()
{
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    glDisable(GL_TEXTURE_CUBE_MAP);
}

// The environment background: the environment map seen through the screen,
// brightened by "intensity" (above 1, the map is added once more on each
// further texture unit while there are units).
LtStatus DrawEnvironment(RlOpenGLState *s, LtShader shader, bool *drawn)
{
    const RlOpenGLEnvTexture *map = RlOpenGLEnvTextureGet();
    // A missing or invalid map returns 0 with nothing drawn, so the default colour is used.
    if (!map || !RlOpenGLEnvTextureIsValid(map) || !map->texture)
        return 0;
    double intensity = 1;
    RlGLLmScalarArg(shader, "intensity", &intensity);
    if (!std::isfinite(intensity))
        intensity = 1;
    double directions[4][3];
    // Worked out before QuadBegin, so that a failing view returns without leaving matrices or
    // attributes pushed.
    if (map->kind == 1 && !CornerDirections(s, directions))
        return 0;
    if (map->kind != 1 && map->kind != 2)
        return 0;
    // The entry only marks the shader as drawn in this context: the texture
    // is the environment record's.
    if (!Cached(s, shader)) {
        RlGLBackgroundTexture *record = nullptr;
        if (LtStatus status = Insert(s, shader, 0, 0, 0, &record))
            return status;
    }
    QuadBegin();
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    if (map->kind == 2) {
        BindUnit(map->texture, GL_REPLACE, GL_LINEAR, GL_CLAMP_TO_EDGE, false);
        const double coordinates[4][2] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
        Quad(s, coordinates, 1);
        glBindTexture(GL_TEXTURE_2D, 0);
        QuadEnd(s);
        *drawn = true;
        return 0;
    }
    LtInt32 units = 1;
    if (Multitexture(s) && s->current->multitextureFunctions[7]) {
        const LtInt32 limit = s->current->textureUnits;
        // Each further unit adds the whole map once and takes 1 from the intensity; the rest
        // scales the map on unit 0. For 2.5 with four units, units 1 and 2 add the map and 0.5
        // remains: 0.5 + 1 + 1 = 2.5.
        for (; intensity > 1 && units < limit; ++units) {
            ActiveTexture(s)(GL_TEXTURE0 + units);
            CubeUnit(map->texture, GL_ADD);
            intensity -= 1;
        }
        ActiveTexture(s)(GL_TEXTURE0);
    }
    CubeUnit(map->texture, GL_MODULATE);
    // The upper limit keeps the conversion to float finite, and a negative intensity gives black.
    const float level = static_cast<float>(std::fmin(std::fmax(intensity, 0.0), 1e30));
    glColor4f(level, level, level, 1);
    typedef void (*MultiTexCoord3dvFn)(GLenum, const GLdouble *);
    auto multi =
        units > 1 ? reinterpret_cast<MultiTexCoord3dvFn>(s->current->multitextureFunctions[7]) : nullptr;
    glBegin(GL_QUADS);
    for (int i = 0; i < 4; ++i) {
        if (multi)
            for (LtInt32 u = 0; u < units; ++u)
                multi(GL_TEXTURE0 + u, directions[i]);
        else
            glTexCoord3dv(directions[i]);
        glVertex2d(kCorners[i][0], kCorners[i][1]);
    }
    glEnd();
    // With one unit this loop does nothing, so ActiveTexture is not called where multitexture may
    // be missing. Unit 0 is made active again before its own cube map is switched off.
    for (LtInt32 u = units - 1; u >= 1; --u) {
        ActiveTexture(s)(GL_TEXTURE0 + u);
        CubeUnitOff();
    }
    if (units > 1)
        ActiveTexture(s)(GL_TEXTURE0);
    CubeUnitOff();
    QuadEnd(s);
    *drawn = true;
    return 0;
}

LtInt32 AspectMode(LtShader shader)
{
    double v = 0;
    // "aspect mode" wins over "keep aspect", which can only choose mode 0 or 1. The bound of 1e9
    // keeps the conversion to an integer defined; fractions are cut, so 2.9 means 2.
    if (RlGLLmScalarArg(shader, "aspect mode", &v))
        return std::isfinite(v) && std::fabs(v) < 1e9 ? static_cast<LtInt32>(v) : 0;
    if (RlGLLmScalarArg(shader, "keep aspect", &v))
        return v != 0 ? 1 : 0;
    return 0;
}

LtInt32 Rotation(LtShader shader)
{
    LtData d{};
    if (LiShaderGetArg(shader, "rotation", &d))
        return 0;
    // Integers must be exactly 90, 180 or 270, and others mean no rotation. Only floating values
    // get the tolerance and the negative angles: -90 stored as a double gives 270, as an integer
    // 0.
    switch (d.type) {
    case LtTypeInt32:
    case LtTypeEnum:
        return d.value.i32 == 90 || d.value.i32 == 180 || d.value.i32 == 270 ? d.value.i32 : 0;
    case LtTypeNat32:
        return d.value.n32 == 90 || d.value.n32 == 180 || d.value.n32 == 270
                   ? static_cast<LtInt32>(d.value.n32)
                   : 0;
    case LtTypeFloat:
    case LtTypeDouble:
        return RlGLScaledImageRotation(d.value.d);
    default:
        return 0;
    }
}

// The scaled image: fitted to the viewport by its aspect mode and rotation.
LtStatus DrawScaledImage(RlOpenGLState *s, LtShader shader, bool *drawn)
{
    const LtInt32 mode = AspectMode(shader);
    const bool border = BorderClamp(s);
    RlGLBackgroundTexture *record = Cached(s, shader);
    if (!record) {
        LtImage image = SourceImage(shader);
        LtInt32 iw = 0, ih = 0;
        if (!image || !RlGLImageSize(image, &iw, &ih)) {
            if (image)
                LiImageDestroy(image);
            // Unlike the tiled image, an unreadable source is reported as a failure; BackgroundSet
            // still clears to the default colour.
            return kRefused;
        }
        // Modes 2 and 3 can leave part of the viewport uncovered. The border is painted into the
        // cached pixels, so it stays as chosen at upload until the entry is dropped.
        const bool black = (mode == 2 || mode == 3) && !border;
        const GLuint texture = Upload(image, Fit(static_cast<LtNat32>(iw), s->maxBackgroundSize),
                                      Fit(static_cast<LtNat32>(ih), s->maxBackgroundSize), GL_REPEAT, black);
        LiImageDestroy(image);
        if (!texture)
            return kRefused;
        if (LtStatus status =
                Insert(s, shader, texture, static_cast<LtNat32>(iw), static_cast<LtNat32>(ih), &record))
            return status;
    }
    const LtInt32 rotation = Rotation(shader);
    LtNat32 vw = 0, vh = 0;
    Viewport(s, &vw, &vh);
    double xOffset = 0, yOffset = 0;
    // The centred modes compute their own position, so offsets are read only for the stretched and
    // the filling mode.
    if (mode == 0 || mode == 1) {
        RlGLLmScalarArg(shader, "x offset", &xOffset);
        RlGLLmScalarArg(shader, "y offset", &yOffset);
    }
    const RlGLScaledImagePlacement p = RlGLScaledImagePlace(mode, rotation, vw, vh, record->image_width,
                                                            record->image_height, xOffset, yOffset);
    // Placements that repeat wrap round the image; the others need coordinates outside 0 to 1 to
    // show black, through the border where available.
    const GLint wrap = p.repeat ? GL_REPEAT : border ? GL_CLAMP_TO_BORDER : GL_CLAMP;
    double b = 1;
    if (!RlGLLmScalarArg(shader, "image brightness", &b) || !std::isfinite(b))
        b = 1;
    QuadBegin();
    LtInt32 units = 1;
    if (b > 1 && Multitexture(s)) {
        // Each further unit adds the image once and takes 1 from the brightness. For 2.5 with four
        // units, b goes to 1.5 and 0.5, units ends at 3, and unit 0 then adds half the image.
        for (LtInt32 n = 1; n < s->current->textureUnits && b > 1; ++n, b -= 1) {
            ActiveTexture(s)(GL_TEXTURE0 + n);
            BindUnit(record->texture, GL_ADD, Filter(s), wrap, border && !p.repeat);
            units = n + 1;
        }
        ActiveTexture(s)(GL_TEXTURE0);
    }
    BindUnit(record->texture, GL_MODULATE, Filter(s), wrap, border && !p.repeat);
    const float grey = static_cast<float>(std::fmin(std::fmax(b, 0.0), 1e6));
    glColor4f(grey, grey, grey, 1);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);
    double coordinates[4][2];
    RlGLScaledImageCorners(p, rotation, coordinates);
    Quad(s, coordinates, units);
    // Each unit used is unbound and disabled, and unit 0 is active again before QuadEnd pops the
    // attributes.
    for (LtInt32 n = 1; n < units; ++n) {
        ActiveTexture(s)(GL_TEXTURE0 + n);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
    }
    if (units > 1)
        ActiveTexture(s)(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    QuadEnd(s);
    *drawn = true;
    return 0;
}

// A background baked into an image by the shading services.
LtStatus DrawBaked(RlOpenGLState *s, LtShader shader, bool *drawn)
{
    RlGLBackgroundTexture *record = Cached(s, shader);
    if (!record) {
        LtInt32 w = 0, h = 0, wrapped = 0;
        LtNat32 width = s->maxBackgroundSize, height = s->maxBackgroundSize;
        // The shader's own resolution replaces the largest size only when the call succeeds,
        // reports it as wrapped and gives both sizes as positive.
        if (LiShaderGetWrappedResolution(shader, &w, &h, &wrapped) == 0 && wrapped && w > 0 && h > 0)
            width = static_cast<LtNat32>(w), height = static_cast<LtNat32>(h);
        width = Fit(width, s->maxBackgroundSize);
        height = Fit(height, s->maxBackgroundSize);
        LtImage image = nullptr;
        const LtStatus status = LiShaderCreateBackgroundTextureMap(shader, width, height, 1, &image);
        if (status & 0x2) {
            if (image)
                LiImageDestroy(image);
            // One failure code is turned into 256, which lacks the failure bit 0x2, so a caller
            // testing that bit does not see it as failed. Other failures pass through.
            return status == kBadArgument ? kUnsupported : status;
        }
        if (!image)
            return kRefused;
        const GLuint texture = Upload(image, width, height, GL_REPEAT, false);
        LiImageDestroy(image);
        if (!texture)
            return kRefused;
        // The entry holds the baked size, and the quad below shows the map once across the
        // viewport whatever that size is.
        if (LtStatus inserted = Insert(s, shader, texture, width, height, &record))
            return inserted;
    }
    QuadBegin();
    BindUnit(record->texture, GL_REPLACE, Filter(s), GL_REPEAT, false);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);
    const double coordinates[4][2] = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};
    Quad(s, coordinates, 1);
    glBindTexture(GL_TEXTURE_2D, 0);
    QuadEnd(s);
    *drawn = true;
    return 0;
}

void Graduated(RlOpenGLState *s, const double *top, const double *bottom)
{
    QuadBegin();
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    for (int i = 0; i < 4; ++i) {
        // Corners share a colour along each edge, and the smooth shading set by QuadBegin blends
        // from top to bottom.
        const double *c = kCorners[i][1] > 0 ? top : bottom;
        glColor4d(c[0], c[1], c[2], 1);
        glVertex2d(kCorners[i][0], kCorners[i][1]);
    }
    glEnd();
    QuadEnd(s);
}

// Works out what to clear, then either clears to a colour or draws a quad and clears only depth
// and stencil. Bit 0x1 of backgroundClear asks for the colour and bit 0x2 for depth. A delegating
// shader calls this again with its delegate one level deeper, before anything has been cleared.
// The status reports the shader's failure, even though a default colour may have been put on the
// screen.
LtStatus BackgroundSet(RlOpenGLState *s, LtShader shader, int depth)
{
    // 1. The clear mask.
    GLbitfield mask = (s->backgroundClear & 0x2) ? GL_DEPTH_BUFFER_BIT : 0;
    if (s->shadowLookup.active && s->current && s->current->stencilBits > 0) {
        // glClear obeys the stencil write mask, so all bits are opened first; otherwise masked
        // bits would keep old values.
        glStencilMask(~0u);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    if (!(s->backgroundClear & 0x1)) {
        if (mask)
            glClear(mask);
        return 0;
    }
    auto fallback = [&]() {
        ClearColour(s->clearColour[0], s->clearColour[1], s->clearColour[2]);
        glClear(mask | GL_COLOR_BUFFER_BIT);
    };
    // 2. No background at all.
    if (!shader) {
        fallback();
        return 0;
    }
    // 3. By name.
    const LtNat32 kind = RlOpenGLBackgroundKind(Name(shader));
    double c[3] = {0, 0, 0};
    switch (kind) {
    case kPlain: {
        LtData d{};
        const LtStatus status = LiShaderGetArg(shader, "colour", &d);
        // When the colour cannot be read the screen is still cleared, to black, and the status is
        // returned.
        if (status == 0)
            c[0] = d.value.v[0], c[1] = d.value.v[1], c[2] = d.value.v[2];
        ClearColour(c[0], c[1], c[2]);
        glClear(mask | GL_COLOR_BUFFER_BIT);
        return status;
    }
    case kGraduated: {
        double top[3] = {0, 0, 0}, bottom[3] = {0, 0, 0};
        RlGLLmTripleArg(shader, "top colour", top);
        RlGLLmTripleArg(shader, "bottom colour", bottom);
        for (int i = 0; i < 3; ++i) {
            top[i] = std::isfinite(top[i]) ? top[i] : 0;
            bottom[i] = std::isfinite(bottom[i]) ? bottom[i] : 0;
        }
        // Without textured backgrounds the gradient becomes its mean: a top of 1 and a bottom of 0
        // clear to 0.5.
        if (!Textured(s)) {
            ClearColour((top[0] + bottom[0]) / 2, (top[1] + bottom[1]) / 2, (top[2] + bottom[2]) / 2);
            glClear(mask | GL_COLOR_BUFFER_BIT);
            return 0;
        }
        // The quad supplies the colour, so the clear after it must leave out the colour bit or the
        // gradient would be erased.
        Graduated(s, top, bottom);
        ClearColour(0, 0, 0);
        if (mask)
            glClear(mask);
        return 0;
    }
    case kTwoPlanes:
    case kRayCube: {
        LtData d{};
        const char *delegate = kind == kTwoPlanes ? "front shader" : "primary shader";
        // A shader naming itself is caught at once; a longer loop, such as two shaders naming each
        // other, ends at the depth limit. Both cases, and a missing delegate, use the default
        // colour.
        if (depth < kMaxDelegation && LiShaderGetArg(shader, delegate, &d) == 0 && d.value.ptr &&
            d.value.ptr != shader)
            return BackgroundSet(s, static_cast<LtShader>(d.value.ptr), depth + 1);
        fallback();
        return 0;
    }
    case kNone:
        ClearColour(0, 0, 0);
        glClear(mask | GL_COLOR_BUFFER_BIT);
        return 0;
    default:
        break;
    }
    // The textured kinds.
    LtStatus status = 0;
    bool drawn = false;
    if (Textured(s)) {
        switch (kind) {
        case kEnvironment:
            status = DrawEnvironment(s, shader, &drawn);
            break;
        case kImage:
            status = DrawImage(s, shader, &drawn);
            break;
        case kScaledImage:
            status = DrawScaledImage(s, shader, &drawn);
            break;
        default:
            status = DrawBaked(s, shader, &drawn);
            break;
        }
    }
    // The drawing functions set drawn only once their quad is on the screen. Anything else, a
    // failure included, clears to the default colour so that no old frame shows through.
    if (drawn) {
        ClearColour(0, 0, 0);
        if (mask)
            glClear(mask);
    } else {
        fallback();
    }
    return status;
}

} // namespace

LtInt32 RlGLScaledImageRotation(double r)
{
    if (!std::isfinite(r))
        return 0;
    // The tolerance grows with the angle: near 90 it is about 0.18 degrees, so 89.9 counts as 90
    // and 89.5 as no rotation. Negative angles map to their positive equals, -270 to 90 and -90 to
    // 270, but further turns such as 450 give 0.
    const double a = std::fabs(r), t = kRotationTolerance;
    if (std::fabs(r - 90) < (a + 91) * t || std::fabs(r + 270) < (a + 271) * t)
        return 90;
    if (std::fabs(a - 180) < (a + 181) * t)
        return 180;
    if (std::fabs(r + 90) < (a + 91) * t || std::fabs(r - 270) < (a + 271) * t)
        return 270;
    return 0;
}

RlGLScaledImagePlacement RlGLScaledImagePlace(LtInt32 mode, LtInt32 rotation, double width, double height,
                                              double iw, double ih, double xOffset, double yOffset)
{
    // The starting placement shows the image once over the whole viewport. It is also the answer
    // for any size that is zero, negative or not a number; the tests are written as !(x > 0)
    // because a NaN fails every comparison.
    RlGLScaledImagePlacement p{0, 0, 1, 1, true};
    // On a quarter turn the image's width runs along the viewport's height, so the sizes are
    // swapped and the modes work in the image's own frame.
    const bool turned = rotation == 90 || rotation == 270;
    const double W = turned ? height : width, H = turned ? width : height;
    if (!(W > 0) || !(H > 0) || !(iw > 0) || !(ih > 0))
        return p;
    // Comparing the products compares the aspects without dividing: a < b means the image is
    // narrower in proportion than the viewport.
    const double a = H * iw, b = W * ih;
    switch (mode) {
    case 1:
        p.x0 = xOffset, p.y0 = yOffset;
        // Fills the viewport and keeps the aspect. A 50 x 50 image in 200 x 100 has a = 5000 and b
        // = 10000, so sy = 0.5: the full width shows with half the height, starting at the offset.
        if (a < b)
            p.sy = a / b;
        else
            p.sx = b / a;
        return p;
    case 2:
        // Shows the whole image, centred. The same 50 x 50 image gets sx = 2 and x0 = 0.25, so s
        // runs from -0.5 to 1.5 and the image covers the middle half of the width.
        if (a < b) {
            p.sx = b / a;
            p.x0 = (1 - a / b) / 2;
        } else {
            p.sy = a / b;
            p.y0 = (1 - b / a) / 2;
        }
        break;
    case 3: {
        // The image's shorter side is made as long as the viewport's shorter side, and its longer
        // side is centred, cut or padded as needed. A 400 x 100 image in 200 x 100 has di = 3, x0
        // = -0.5 and sx = 0.5, so s runs from 0.25 to 0.75.
        const double m = std::min(iw, ih), di = (iw - m) / m, dj = (ih - m) / m;
        if (W > H) {
            p.x0 = (1 - (1 + di) * H / W) / 2;
            p.y0 = -dj / 2;
        } else {
            p.x0 = -di / 2;
            p.y0 = (1 - (1 + dj) * W / H) / 2;
        }
        // The image covers a share 1 - 2 * x0 of the viewport, and the scale is its inverse: x0 =
        // 0.25 covers half and gives 2.
        p.sx = 0.5 / (0.5 - p.x0);
        p.sy = 0.5 / (0.5 - p.y0);
        break;
    }
    case 4:
        // Fills the viewport like mode 1, but centred: 50 x 50 in 200 x 100 gives y0 = -0.5 and sy
        // = 0.5, so t runs from 0.25 to 0.75.
        if (iw / ih < W / H)
            p.y0 = (H - W * ih / iw) / (2 * H);
        else
            p.x0 = (W - H * iw / ih) / (2 * W);
        p.sx = 0.5 / (0.5 - p.x0);
        p.sy = 0.5 / (0.5 - p.y0);
        break;
    default:
        // Stretches the image to the viewport and shifts it by the offsets. Like mode 1 it returns
        // here, so its offsets are not turned and the image repeats.
        p.x0 = xOffset, p.y0 = yOffset;
        return p;
    }
    // Both offsets are copied first because a quarter turn writes each from the other. The turned
    // signs cancel those in RlGLScaledImageCorners: x0 = 0.25 with sx = 2 at 90 becomes y0 = 0.25,
    // and s still runs from -0.5 to 1.5.
    const double x = p.x0, y = p.y0;
    switch (rotation) {
    case 90:
        p.x0 = -y, p.y0 = x;
        break;
    case 180:
        p.x0 = -x, p.y0 = -y;
        break;
    case 270:
        p.x0 = y, p.y0 = -x;
        break;
    default:
        break;
    }
    p.repeat = false;
    return p;
}

void RlGLScaledImageCorners(const RlGLScaledImagePlacement &p, LtInt32 rotation, double c[4][2])
{
    // Each table follows kCorners. With zero offsets and unit scales, the image's top left (0, 0)
    // lands at the viewport's top left for no rotation, top right for 90, bottom right for 180 and
    // bottom left for 270, so the turn is clockwise.
    const double X = p.x0, Y = p.y0, sx = p.sx, sy = p.sy;
    switch (rotation) {
    case 90: {
        const double t[4][2] = {
            {-Y * sx, X * sy}, {-Y * sx, (1 + X) * sy}, {(1 - Y) * sx, (1 + X) * sy}, {(1 - Y) * sx, X * sy}};
        std::memcpy(c, t, sizeof t);
        break;
    }
    case 180: {
        const double t[4][2] = {
            {X * sx, (1 + Y) * sy}, {(1 + X) * sx, (1 + Y) * sy}, {(1 + X) * sx, Y * sy}, {X * sx, Y * sy}};
        std::memcpy(c, t, sizeof t);
        break;
    }
    case 270: {
        const double t[4][2] = {
            {(1 + Y) * sx, (1 - X) * sy}, {(1 + Y) * sx, -X * sy}, {Y * sx, -X * sy}, {Y * sx, (1 - X) * sy}};
        std::memcpy(c, t, sizeof t);
        break;
    }
    default: {
        const double t[4][2] = {{(1 - X) * sx, -Y * sy},
                                {-X * sx, -Y * sy},
                                {-X * sx, (1 - Y) * sy},
                                {(1 - X) * sx, (1 - Y) * sy}};
        std::memcpy(c, t, sizeof t);
        break;
    }
    }
}

LtStatus LiOpenGLBackgroundSet(LtShader background)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s)
        return kRefused;
    // Null means the kit's current background; if that is null too, BackgroundSet clears to the
    // default colour.
    if (!background)
        background = LiBackgroundGet();
    return BackgroundSet(s, background, 0);
}

LtStatus RlGLBackgroundInvalidate(LtShader shader)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!shader || !s)
        return kRefused;
    // The cache is keyed by the shader that is finally drawn, so delegates are followed by the
    // same arguments and to the same depth as in BackgroundSet. Removing the entry of the
    // delegating shader itself would leave the old texture in use.
    for (int depth = 0; depth < kMaxDelegation; ++depth) {
        const LtNat32 kind = RlOpenGLBackgroundKind(Name(shader));
        if (kind != kTwoPlanes && kind != kRayCube)
            break;
        LtData d{};
        if (LiShaderGetArg(shader, kind == kTwoPlanes ? "front shader" : "primary shader", &d) ||
            !d.value.ptr || d.value.ptr == shader)
            break;
        shader = static_cast<LtShader>(d.value.ptr);
    }
    RlOpenGLCache *cache = Cache(s);
    if (!cache)
        return 0;
    // The next draw finds no entry and builds the texture again from the shader's arguments.
    const LtStatus status = RlOpenGLCacheRemove(cache, shader);
    // A shader with no texture cached has nothing to drop.
    return status == kRefused ? 0 : status;
}

LtStatus RlOpenGLBackgroundInvalidate(LtShader background, LtNat32)
{
    // The flags are ignored: any invalidation drops the whole texture.
    return RlGLBackgroundInvalidate(background);
}
