// Material textures: the texture-map area of a shader, the size of a
// texture made from a wrapped image, scale matching of colour and
// transparency, the colour and transparency sources, their merge into one
// texture object with its filters, the texture coordinates of a pass, the
// bake callback and the scale transfer to GPU-program shaders.
#include "og_mtex.h"

#include "og_drv.h"
#include "og_kit.h"
#include "og_lmcall.h"
#include "og_texco.h"

#include "liiomgr.h"
#include "limemman.h"
#include "si_texbd.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

// RlGLTransparencySourceBuild needs this to keep an image of its own, because it destroys both
// images the kit hands back before it returns.
LI_EXPORT LtStatus LiImageDup(LtImage image, LtImage *copy);

namespace
{

// The two shader classes RlGLTextureBake accepts. A shader whose prototype answers with another
// class gets no image there.
constexpr LtNat32 kColourClass = 0x50001, kTransparencyClass = 0x50003;
constexpr LtStatus kBadArgument = 0x20000012, kNoMemory = 0x20000006;
// The kit's anti-aliasing mode flags, and the value they take while the
// average colour of a shader is read (every averaging switch on).
constexpr LtNat32 kAAModeControl = 0x5001C;
constexpr LtNat32 kAverageAAMode = 0xF5F;
// Query 0x9B0002 of a shader prototype: its class.
constexpr LtNat32 kPrototypeClassQuery = 0x9B0002;
// A "scale" whose magnitude is below this counts as 1, in texture spaces.
constexpr double kSmallScale = 0.001;
// Two scales within this fraction of the larger are one pattern period.
constexpr double kScaleMatchTolerance = 0.1;
// A bake "scale" this close to 1 lets a wrapped image be used as it is.
constexpr double kUnitScaleTolerance = 0.001;
// The largest resolution a document's "texture map resolution" may ask
// for before the fitting (the fit caps it far lower).
constexpr double kMaxResolution = 65536;
// Opacities below this are taken as 0 in the merge.
constexpr double kMinOpacity = 0.000001;

RlOpenGLState *State()
{
    return RlOpenGLStateGet();
}

LtNat32 Fit(LtNat32 size, LtNat32 limit)
{
    return RlOpenGLTextureSizeFit(size, limit);
}

// A null shader reads as 0, and so does one whose query leaves the value untouched. For word 0
// that means the uniform case of RlGLColourSourceBuild, and for word 1 it means
// RlGLTransparencySourceBuild has nothing to do.
LtNat32 Flag(LtShader shader, LtNat32 word)
{
    LtNat32 value = 0;
    if (shader)
        LiShaderGetFlags(shader, word, &value);
    return value;
}

// A predefined argument as a double; false when absent or not a number.
bool Predefined(LtShader shader, const char *name, double *out)
{
    LtData d{};
    int found = 0;
    if (!shader || LiShaderGetPredefinedArg(shader, name, &d, &found) || !found)
        return false;
    switch (d.type) {
    case LtTypeInt32:
    case LtTypeEnum:
        *out = d.value.i32;
        return true;
    case LtTypeNat32:
    case LtTypeBoolean:
    case LtTypeBitfield:
        *out = d.value.n32;
        return true;
    case LtTypeFloat:
    case LtTypeDouble:
        *out = d.value.d;
        // The output is written before this check, so after false it may hold an infinity or NaN.
        // Callers read it on true alone, which is how RlGLTextureMapAreaGet keeps its defaults.
        return std::isfinite(d.value.d);
    default:
        return false;
    }
}

// Setting the argument and resetting the shader belong together; RlGLTextureBake pairs the same
// two calls when it puts a saved scale back. The change lands on the shader passed in, so callers
// either pass a temporary copy or restore the old value afterwards.
void SetScale(LtShader shader, double value)
{
    const LtData d = RlDataReal(value, LtTypeFloat);
    LiShaderSetArg(shader, "scale", &d);
    LiShaderReset(shader);
}

// A new kit image of the size and depth with its pixels allocated.
LtImage MakeImage(LtInt32 width, LtInt32 height, LtNat32 depth)
{
    // Tested before the casts below, since a negative size would turn into a huge unsigned one.
    if (width < 1 || height < 1)
        return nullptr;
    LtImage image = LiImageCreate();
    if (!image)
        return nullptr;
    LtImageFields f{};
    // The fields are read first so that those not set here keep what the new image came with. The
    // sample pointer and count are cleared because the pixels come from LiImageAllocateData.
    RlImageGetFields(image, &f);
    f.width = static_cast<LtNat32>(width);
    f.height = static_cast<LtNat32>(height);
    f.bitsPerPixel = depth;
    f.samples = nullptr;
    f.sampleCount = 0;
    if (RlImageSetFields(image, &f) || LiImageAllocateData(image) || !RlImageGetPixelBuffer(image)) {
        LiImageDestroy(image);
        return nullptr;
    }
    return image;
}

void DestroyImage(LtImage image)
{
    if (image)
        LiImageDestroy(image);
}

// A temporary material holding a copy of the shader, with the copy. The
// material keeps a reference of its own to the copy, so the copy's
// creator reference is given back at once and the copy goes with the
// material.
struct TemporaryMaterial
{
    // The struct owns the material and destroys it with itself, so an instance must stay a local
    // and not be copied: two instances with one material would destroy it twice. The copy is
    // borrowed from the material and is valid just as long.
    LtMaterial material = nullptr;
    LtShader copy = nullptr;
    explicit TemporaryMaterial(LtShader shader)
    {
        if (!shader)
            return;
        material = LiMaterialCreate();
        copy = material ? LiShaderCopy(shader) : nullptr;
        if (!copy)
            return;
        const bool held = LiMaterialSetShader(material, copy) == 0;
        LiShaderDestroy(copy);
        // With the creator reference given back and no material holding the copy, the pointer can
        // no longer be used. Clearing it makes Ready answer false.
        if (!held)
            copy = nullptr;
    }
    ~TemporaryMaterial()
    {
        if (material)
            LiMaterialDestroy(material);
    }
    bool Ready() const { return material && copy; }
};

// The resized copy of an image at the size, as a new 24-bit image.
LtImage Resized(LtImage image, LtInt32 width, LtInt32 height)
{
    // The depth of 24 bits matches the three channels RlGLImageToBytes writes when asked for no
    // alpha. The source image stays with the caller, who still has to destroy it.
    LtImage out = MakeImage(width, height, 24);
    if (!out)
        return nullptr;
    auto *pixels = static_cast<unsigned char *>(RlImageGetPixelBuffer(out));
    if (!RlGLImageToBytes(image, width, height, false, pixels)) {
        DestroyImage(out);
        return nullptr;
    }
    return out;
}

void Identity(double *m)
{
    // In a flat 4 x 4 matrix the indices 0, 5, 10 and 15 are the diagonal, which are the multiples
    // of 5.
    for (int i = 0; i < 16; ++i)
        m[i] = i % 5 == 0 ? 1 : 0;
}

// a times b, row vectors (a applies first).
void Multiply(const double *a, const double *b, double *out)
{
    // The product is built in a local and copied at the end, so out may be the same array as a or
    // b. Both functions that extend the renderer's texture transform rely on this.
    double r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double v = 0;
            for (int k = 0; k < 4; ++k)
                v += a[i * 4 + k] * b[k * 4 + j];
            r[i * 4 + j] = v;
        }
    std::memcpy(out, r, sizeof r);
}

void TextureTransformReset(RlOpenGLState *s)
{
    Identity(s->textureTransform);
    s->textureTransformSet = 0;
}

void TextureTransformScale(RlOpenGLState *s, double sx, double sy, double sz)
{
    // While the flag is clear the stored matrix has no meaning, so it is made an identity before
    // anything is multiplied onto it.
    if (!s->textureTransformSet)
        Identity(s->textureTransform);
    double m[16];
    Identity(m);
    m[0] = sx, m[5] = sy, m[10] = sz;
    Multiply(s->textureTransform, m, s->textureTransform);
    s->textureTransformSet = 1;
}

// Appends the inverse of a shader's "texture transformation 2d" to the
// renderer's texture transform; false when the shader has none.
bool TextureTransformAppendInverse(RlOpenGLState *s, LtShader shader)
{
    LtData d{};
    int found = 0;
    if (LiShaderGetPredefinedArg(shader, "texture transformation 2d", &d, &found) || !found || !d.value.ptr)
        return false;
    // The inversion works in place, so it is done on a copy and the document's own transform stays
    // as it was. The inverse is what the coordinates need: moving a pattern by +2 means looking it
    // up at the coordinate minus 2.
    LtTransform copy = LiTransformCopy(static_cast<LtTransform>(d.value.ptr));
    if (!copy)
        return false;
    LtFloat m[16];
    if (LiTransformInvert(copy) == 0 && LiTransformGetMatrix(copy, m) == 0) {
        if (!s->textureTransformSet)
            Identity(s->textureTransform);
        Multiply(s->textureTransform, m, s->textureTransform);
        s->textureTransformSet = 1;
    }
    LiTransformDestroy(copy);
    // True means that the shader has a transformation, not that it was applied. One that cannot be
    // inverted leaves the texture transform unchanged and still gives true.
    return true;
}

bool IsIdentity(const RlOpenGLState *s)
{
    if (!s->textureTransformSet)
        return true;
    // The comparison is exact on purpose of use: a matrix that is off by a rounding error is
    // simply multiplied in, at the cost of one GL call.
    for (int i = 0; i < 16; ++i)
        if (s->textureTransform[i] != (i % 5 == 0 ? 1 : 0))
            return false;
    return true;
}

// The texture unit 0 of the pass context, or none.
RlOpenGLTexUnit *Unit0(RlOpenGLProcRenContext *context)
{
    return context && context->units && context->unitCapacity > 0 ? &context->units[0] : nullptr;
}

// Object-linear generation of s and t with the planes: scaled by the
// layer's scale and offset, carried through the primitive transform.
void Generate(RlOpenGLTexUnit *unit, const RlGLMaterialLayer *layer, const double *sPlane,
              const double *tPlane, LtTransform transform)
{
    // Each generated coordinate is scale * (plane . point) + offset, so the offset is not scaled.
    // With the plane (1, 0, 0, 0), scale 0.5 and offset 0.25, a point at x = 2 gets 0.5 * 2 + 0.25
    // = 1.25. Without a layer the planes pass through unchanged.
    const double scale[2] = {layer ? layer->transform[0] : 1, layer ? layer->transform[1] : 1};
    const double offset[2] = {layer ? layer->transform[2] : 0, layer ? layer->transform[3] : 0};
    double planes[2][4];
    const double *in[2] = {sPlane, tPlane};
    for (int p = 0; p < 2; ++p) {
        for (int i = 0; i < 3; ++i)
            planes[p][i] = in[p][i] * scale[p];
        planes[p][3] = in[p][3] * scale[p] + offset[p];
    }
    LtFloat m[16];
    if (transform && LiTransformGetMatrix(transform, m) == 0) {
        // GL evaluates the planes on the primitive's untransformed points, so the transform is
        // moved into the planes as matrix times plane. With a translation of 5 along x (m[12] = 5)
        // the plane (1, 0, 0, 0) becomes (1, 0, 0, 5), and s is x + 5, as if the point had been
        // moved first.
        for (auto &plane : planes) {
            // The result needs its own array, since each of the four sums reads the whole old
            // plane.
            double out[4];
            for (int i = 0; i < 4; ++i)
                out[i] = m[i * 4] * plane[0] + m[i * 4 + 1] * plane[1] + m[i * 4 + 2] * plane[2] +
                         m[i * 4 + 3] * plane[3];
            std::memcpy(plane, out, sizeof out);
        }
    }
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    glTexGendv(GL_S, GL_OBJECT_PLANE, planes[0]);
    glTexGendv(GL_T, GL_OBJECT_PLANE, planes[1]);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    // TextureSpaceTexGen stored its shader in the unit just before. It is cleared here because GL
    // now computes s and t itself; PerVertex does the opposite.
    if (unit)
        unit->shader = nullptr;
}

// Generation must be off here, or GL would replace the coordinates sent with the vertices. The
// flag and the unit's shader tell the drawing code that coordinates are wanted; RlGLLayerTexGenSet
// clears the flag again at the start of each pass setup.
void PerVertex(RlOpenGLState *s, RlOpenGLTexUnit *unit, LtShader shader)
{
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    if (unit)
        unit->shader = shader;
    s->perVertexTexture = 1;
}

void Normalise(double *v)
{
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A vector of length 0 is left as it is, which avoids a division by 0.
    if (l > 0)
        for (int i = 0; i < 3; ++i)
            v[i] /= l;
}

// The output must be a different array from both inputs, because a[0] and b[0] are still read
// after out[0] is written.
void Cross(const double *a, const double *b, double *out)
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// The planes of an "arbitrary plane" texture space.
void ArbitraryPlanes(LtShader shader, double *sPlane, double *tPlane)
{
    // The s axis is up x normal and the t axis is s x normal. The defaults, normal (0, 0, 1) and
    // up (0, 1, 0), give s = (1, 0, 0) and t = (0, -1, 0), the same directions as the z plane case
    // of TextureSpaceTexGen.
    double aspect = 1, scale = 1, n[3] = {0, 0, 1}, u[3] = {0, 1, 0}, o[3] = {0, 0, 0};
    RlGLLmScalarArg(shader, "aspect ratio", &aspect);
    RlGLLmScalarArg(shader, "scale", &scale);
    // Written as a negated comparison so that NaN, which fails every comparison, also falls back
    // to 1. Both values are divisors below.
    if (!(std::fabs(aspect) >= kSmallScale) || !std::isfinite(aspect))
        aspect = 1;
    if (!(std::fabs(scale) >= kSmallScale) || !std::isfinite(scale))
        scale = 1;
    RlGLLmTripleArg(shader, "normal vector", n);
    RlGLLmTripleArg(shader, "up", u);
    RlGLLmTripleArg(shader, "origin", o);
    double sAxis[3], tAxis[3];
    Cross(u, n, sAxis);
    const double length = std::sqrt(sAxis[0] * sAxis[0] + sAxis[1] * sAxis[1] + sAxis[2] * sAxis[2]);
    // An up vector parallel to the normal, or a zero one, gives no s axis, so a direction
    // perpendicular to the normal is taken instead. For the normal (1, 0, 0) that is (0, 1, 0);
    // for (0, 0, 1) the second branch gives (-1, 0, 0).
    if (!(length >= kSmallScale)) {
        if (std::fabs(n[0]) >= kSmallScale || std::fabs(n[1]) >= kSmallScale) {
            sAxis[0] = -n[1], sAxis[1] = n[0], sAxis[2] = 0;
        } else {
            sAxis[0] = -n[2], sAxis[1] = 0, sAxis[2] = n[0];
        }
    }
    Normalise(sAxis);
    Cross(sAxis, n, tAxis);
    Normalise(tAxis);
    // Dividing by the scale stretches the pattern: at scale 2 a point must be 2 units along the
    // axis for s to grow by 1. The aspect ratio stretches t alone.
    for (int i = 0; i < 3; ++i) {
        sPlane[i] = sAxis[i] / scale;
        tPlane[i] = tAxis[i] / (aspect * scale);
    }
    // The constant terms make both coordinates 0 at the origin point. With s along x, scale 1 and
    // the origin at x = 3, the constant is -3, so x = 3 gives s = 0.
    sPlane[3] = -(sPlane[0] * o[0] + sPlane[1] * o[1] + sPlane[2] * o[2]);
    tPlane[3] = -(tPlane[0] * o[0] + tPlane[1] * o[1] + tPlane[2] * o[2]);
}

// Texture kinds of the module's kind table.
enum TextureSpaceKind : LtNat32
{
    kXPlane = 0,
    kYPlane = 1,
    kZPlane = 2,
    kUvSpace = 3,
    kSpherical = 4,
    kArbitraryPlane = 5,
    kAutoAxis = 6,
    kCylindrical = 7,
    kLocalAutoAxis = 8,
};

// Called for the pass's space first (primary) and then for the material's own. Each call either
// sets up generation, hands the work to per-vertex coordinates, or just adds to the texture
// transform. The status is 0, or 2 when a space that should carry a transformation has none.
LtStatus TextureSpaceTexGen(RlOpenGLProcRenContext *context, LtShader shader, RlGLMaterialLayer *layer,
                            LtTransform transform, bool primary, LtNat32 request)
{
    RlOpenGLState *s = State();
    if (!s || s->lightingPasses)
        return 0;
    LtStatus status = 0;
    if (shader) {
        LiShaderReset(shader);
        LiShaderPrerender(shader);
        // This flag bit marks a space that is handled as a bare transformation. As the material's
        // space it adds its inverse to what the pass's space already set up and stops there. As
        // the primary space it goes on with no shader, so the default mapping is used under that
        // inverse.
        if (Flag(shader, 5) & 0x4) {
            if (!TextureTransformAppendInverse(s, shader))
                status = 2;
            if (!primary)
                return status;
            shader = nullptr;
        }
    }
    RlOpenGLTexUnit *unit = Unit0(context);
    // The unit gets the shader and the layer's mapping before the kind is known. Generate clears
    // the shader again, and an unrecognised kind puts the scales and offsets back to neutral.
    if (unit) {
        unit->shader = shader;
        unit->scaleS = layer ? layer->transform[0] : 1;
        unit->scaleT = layer ? layer->transform[1] : 1;
        unit->offsetS = layer ? layer->transform[2] : 0;
        unit->offsetT = layer ? layer->transform[3] : 0;
    }
    if (!shader) {
        // With this request bit generation stays off and GL uses the coordinates that come with
        // the vertices. No plane can carry the layer's scale then, so it goes into the texture
        // transform.
        if (request & 0x4) {
            TextureTransformScale(s, layer ? layer->transform[0] : 1, layer ? layer->transform[1] : 1, 1);
            glDisable(GL_TEXTURE_GEN_S);
            glDisable(GL_TEXTURE_GEN_T);
        } else {
            // The unit's scale is applied once, in the generation; the
            // layer's offsets enter as the planes' constant terms.
            const double sPlane[4] = {1, 0, 0, 0}, tPlane[4] = {0, -1, 0, 0};
            Generate(unit, layer, sPlane, tPlane, transform);
        }
        // The texture transform is kept: it may hold the inverse of a
        // primary space's own transformation.
        return status;
    }
    const LtNat32 kind = RlOpenGLTextureSpaceKind(RlGLLmShaderName(shader) ? RlGLLmShaderName(shader) : "");
    const double v = RlGLTextureSpaceInverseScale(shader);
    const bool planar = kind == kXPlane || kind == kYPlane || kind == kZPlane || kind == kArbitraryPlane;
    // With this state flag set, planar spaces are not given to GL's generation; their coordinates
    // are computed per vertex like those of the curved spaces.
    if (planar && s->deviceQuirk) {
        PerVertex(s, unit, shader);
    } else if (planar) {
        double sPlane[4] = {0, 0, 0, 0}, tPlane[4] = {0, 0, 0, 0};
        switch (kind) {
        // The signs and axes fix which way the image lies: the x plane takes s from y and t from
        // -z, the y plane s from -x and t from -z, the z plane s from x and t from -y. At a space
        // scale of 4, v is 0.25, so on the x plane y = 4 gives s = 1 before the layer's own scale.
        case kXPlane:
            sPlane[1] = v, tPlane[2] = -v;
            break;
        case kYPlane:
            sPlane[0] = -v, tPlane[2] = -v;
            break;
        case kZPlane:
            sPlane[0] = v, tPlane[1] = -v;
            break;
        default:
            ArbitraryPlanes(shader, sPlane, tPlane);
            break;
        }
        Generate(unit, layer, sPlane, tPlane, transform);
    } else if (kind == kLocalAutoAxis) {
        if (unit) {
            unit->autoAxisOn = 1;
            // The auto-axis shader belongs to the unit, so it has to be given this space's scale
            // before vertices are drawn with it, or 1 when the space has none.
            if (unit->autoAxis) {
                double scale = 1;
                RlGLLmScalarArg(shader, "scale", &scale);
                const LtData d = RlDataReal(scale, LtTypeFloat);
                LiShaderSetArg(unit->autoAxis, "scale", &d);
                LiShaderReset(unit->autoAxis);
            }
        }
        PerVertex(s, unit, shader);
    } else if (kind == kUvSpace || kind == kSpherical || kind == kAutoAxis || kind == kCylindrical) {
        PerVertex(s, unit, shader);
    } else if (unit) {
        unit->scaleS = unit->scaleT = 1;
        unit->offsetS = unit->offsetT = 0;
    }
    // A space with a mapping of its own discards the transform gathered so far. The order of the
    // two calls therefore matters: a transformation added by the material's space survives because
    // it comes after this reset, while one from the pass's space is dropped if the material's
    // space has a mapping.
    TextureTransformReset(s);
    return status;
}

} // namespace

// A scale of 4 gives 0.25 and a scale of -2 gives -0.5, so the sign is kept. A missing, tiny or
// non-finite scale gives 1, so the result is finite and its magnitude is at most 1000.
double RlGLTextureSpaceInverseScale(LtShader space)
{
    double scale = 1;
    if (!RlGLLmScalarArg(space, "scale", &scale) || !(std::fabs(scale) >= kSmallScale) ||
        !std::isfinite(scale))
        scale = 1;
    return 1 / scale;
}

bool RlGLImageSize(LtImage image, LtInt32 *width, LtInt32 *height)
{
    LtImageFields f{};
    // The upper bound lets both sizes fit a signed 32-bit integer. On false the two outputs are
    // left untouched, so callers must not rely on them.
    if (!image || RlImageGetFields(image, &f) || f.width == 0 || f.height == 0 || f.width > 0x7FFFFFFF ||
        f.height > 0x7FFFFFFF)
        return false;
    *width = static_cast<LtInt32>(f.width);
    *height = static_cast<LtInt32>(f.height);
    return true;
}

// Writes tightly packed rows of 3 or 4 bytes a pixel, so out must hold width * height * channels
// bytes. Images of 1, 3 or 4 bytes a pixel are accepted, and false is returned for others. When
// the sizes differ, GLU does the scaling and needs a current GL context.
bool RlGLImageToBytes(LtImage image, LtInt32 width, LtInt32 height, bool alpha, unsigned char *out)
{
    LtImageFields f{};
    if (!image || !out || width < 1 || height < 1 || RlImageGetFields(image, &f) || f.width == 0 ||
        f.height == 0)
        return false;
    const auto *data = static_cast<const unsigned char *>(RlImageGetPixelBuffer(image));
    const LtNat32 bytes = (f.bitsPerPixel + 7) / 8;
    if (!data || (bytes != 1 && bytes != 3 && bytes != 4))
        return false;
    const size_t packedRow = size_t{f.width} * bytes;
    // A row offset shorter than a row of pixels, such as 0, is taken to mean packed rows. A 24-bit
    // image 10 pixels wide has a packed row of 30 bytes: an offset of 32 is used as it is, an
    // offset of 0 becomes 30.
    const size_t stride = f.rowOffset >= packedRow ? f.rowOffset : packedRow;
    const int channels = alpha ? 4 : 3;
    // The image's pixels as packed bytes of the channel count first.
    std::vector<unsigned char> packed;
    try {
        packed.resize(size_t{f.width} * f.height * channels);
    } catch (const std::bad_alloc &) {
        return false;
    }
    for (LtNat32 y = 0; y < f.height; ++y) {
        const unsigned char *row = data + y * stride;
        unsigned char *to = packed.data() + size_t{y} * f.width * channels;
        for (LtNat32 x = 0; x < f.width; ++x, to += channels) {
            const unsigned char *p = row + size_t{x} * bytes;
            to[0] = p[0];
            // A one-byte pixel is grey and is repeated into all three channels. Alpha is copied
            // from four-byte pixels and is 255 for the rest.
            to[1] = bytes == 1 ? p[0] : p[1];
            to[2] = bytes == 1 ? p[0] : p[2];
            if (alpha)
                to[3] = bytes == 4 ? p[3] : 255;
        }
    }
    const GLenum format = alpha ? GL_RGBA : GL_RGB;
    if (static_cast<LtNat32>(width) == f.width && static_cast<LtNat32>(height) == f.height) {
        std::memcpy(out, packed.data(), packed.size());
        return true;
    }
    // The packed rows have no padding. With GL's default alignment of 4, a row of 10 RGB pixels
    // would be read as 32 bytes instead of 30 and the image would come out sheared. The two
    // settings stay in force after the call.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    return gluScaleImage(format, static_cast<GLint>(f.width), static_cast<GLint>(f.height), GL_UNSIGNED_BYTE,
                         packed.data(), width, height, GL_UNSIGNED_BYTE, out) == 0;
}

LtInt32 RlGLTextureMapAreaGet(LtShader shader, RlGLTextureMapArea *area)
{
    RlOpenGLState *s = State();
    if (!area)
        return 0;
    *area = {};
    area->max_s = area->max_t = 1;
    double v = 0;
    if (Predefined(shader, "texture map min s", &v))
        area->min_s = v;
    if (Predefined(shader, "texture map max s", &v))
        area->max_s = v;
    if (Predefined(shader, "texture map min t", &v))
        area->min_t = v;
    if (Predefined(shader, "texture map max t", &v))
        area->max_t = v;
    // The renderer's map scale widens the area itself: a scale of 2 turns the range 0 to 1 into 0
    // to 2, and s_scale below becomes 0.5.
    const double mapScale = s && std::isfinite(s->textureMapScale) ? s->textureMapScale : 1;
    area->min_s *= mapScale, area->max_s *= mapScale, area->min_t *= mapScale, area->max_t *= mapScale;
    const LtNat32 maxSize = s ? s->maxTextureSize : 128;
    const LtNat32 quality = s ? s->textureQuality : 1;
    double n = maxSize;
    // These are the three qualities that also get linear filters in RlGLLayerTextureCreate; the
    // others read the low resolution.
    const bool high = quality == 2 || quality == 4 || quality == 5;
    if (Predefined(shader, high ? "texture map resolution high" : "texture map resolution low", &v))
        n = v;
    // A resolution a document gives is taken within 1 .. kMaxResolution
    // before any arithmetic; the fit below caps it further.
    n = std::isfinite(n) ? std::clamp(n, 1.0, kMaxResolution) : maxSize;
    // An empty or non-finite range counts as 1, since both spans are divisors from here on.
    double ds = area->max_s - area->min_s, dt = area->max_t - area->min_t;
    if (ds == 0 || !std::isfinite(ds))
        ds = 1;
    if (dt == 0 || !std::isfinite(dt))
        dt = 1;
    area->s_scale = 1 / ds;
    area->t_scale = 1 / dt;
    double w = 0, h = 0;
    // The longer side gets the full resolution and the other follows the area's proportions. With
    // n = 256, s from 0 to 2 and t from 0 to 1, the texture is 256 x 128 before the fit.
    if (ds > dt) {
        w = n;
        h = dt * n / ds;
    } else {
        h = n;
        w = ds * n / dt;
    }
    // The clamp comes before the cast because converting a negative or too large double to an
    // unsigned integer is undefined.
    auto whole = [](double x) {
        return std::isfinite(x) ? static_cast<LtNat32>(std::clamp(x, 0.0, kMaxResolution)) : 0u;
    };
    area->width = static_cast<LtInt32>(Fit(whole(w), maxSize));
    area->height = static_cast<LtInt32>(Fit(whole(h), maxSize));
    area->s_offset = area->min_s * area->s_scale;
    area->t_offset = area->min_t * area->t_scale;
    area->sampling = 0;
    return area->height;
}

void RlGLWrappedTextureSize(LtShader shader, LtInt32 *width, LtInt32 *height)
{
    RlOpenGLState *s = State();
    const LtNat32 maxSize = s ? s->maxTextureSize : 128;
    LtInt32 w = 0, h = 0, wrapped = 0;
    // A wrapped image decides the size by its own resolution. A shader without one, or one that
    // reports an empty size, gets the square default at the end.
    if (shader && LiShaderGetWrappedResolution(shader, &w, &h, &wrapped) == 0 && wrapped && w > 0 && h > 0) {
        if (s && s->clampImageTextures) {
            *width = static_cast<LtInt32>(Fit(static_cast<LtNat32>(w), s->maxImageTextureSize));
            *height = static_cast<LtInt32>(Fit(static_cast<LtNat32>(h), s->maxImageTextureSize));
        } else {
            // Limited only by the context.
            *width = static_cast<LtInt32>(Fit(static_cast<LtNat32>(w), 0xFFFFFFFFu));
            *height = static_cast<LtInt32>(Fit(static_cast<LtNat32>(h), 0xFFFFFFFFu));
        }
        return;
    }
    *width = *height = static_cast<LtInt32>(Fit(maxSize, maxSize));
}

// Chooses whose pattern period the texture spans and stores its inverse as the matrix scale. It
// returns 1 when that is the colour's and 0 when it is the transparency's, which tells
// RlGLColourSourceBuild to bake the colour at colour_bake_scale instead of 1.
LtInt32 RlGLLayerScaleMatch(LtShader colour, LtShader transparency, RlGLMaterialLayer *layer)
{
    double a = 0, b = 0;
    const bool hasA = RlGLLmScalarArg(colour, "scale", &a) && std::isfinite(a);
    // Only a transparency that varies over the surface takes part in the matching. With any other,
    // the colour's scale alone decides below.
    if (transparency && Flag(transparency, 1) != 0 && Flag(transparency, 0) == 1) {
        if (!hasA)
            a = 1;
        if (!RlGLLmScalarArg(transparency, "scale", &b) || !std::isfinite(b))
            b = 1;
        // Nearly equal periods are treated as one, and the colour's is used. Scales 4 and 4.2
        // differ by 0.2, less than 0.42, so both are baked at 1 and the matrix scale is 1 / 4.
        if (std::fabs(a - b) < kScaleMatchTolerance * std::fmax(a, b)) {
            layer->colour_bake_scale = layer->transparency_bake_scale = 1;
            layer->matrix_scale = a > 0 ? 1 / a : 1;
            layer->colour_dominant = 1;
            return 1;
        }
        if (a > b) {
            layer->colour_bake_scale = a;
            // The ratio is rounded to a whole number: 6 against 2 gives int(3.501) = 3, and 5
            // against 2 gives int(3.001) = 3. The matrix scale then comes from the colour, 1 / 6
            // or 1 / 5.
            layer->transparency_bake_scale = b != 0 ? static_cast<int>(a / b + 0.001 + 0.5) : 1;
            layer->matrix_scale = a != 0 ? 1 / a : 1;
            layer->colour_dominant = 1;
            return 1;
        }
        // The mirror case, with the transparency's period the longer. Colour 2 against
        // transparency 6 gives a colour bake scale of 3 and a matrix scale of 1 / 6.
        layer->colour_bake_scale = a != 0 ? static_cast<int>(b / a + 0.001 + 0.5) : 1;
        layer->transparency_bake_scale = b;
        layer->matrix_scale = b != 0 ? 1 / b : 1;
        layer->colour_dominant = 0;
        return 0;
    }
    if (hasA) {
        if (a > 0) {
            layer->colour_bake_scale = a;
            layer->matrix_scale = 1 / a;
        } else {
            layer->colour_bake_scale = -1;
            layer->matrix_scale = a;
        }
        layer->transparency_bake_scale = -1;
        layer->colour_dominant = 1;
        return 1;
    }
    layer->colour_bake_scale = layer->transparency_bake_scale = -1;
    layer->matrix_scale = 1;
    layer->colour_dominant = 1;
    return 1;
}

// To be called before a source builder: RlGLColourSourceBuild leaves the kind alone for solid
// colours, and RlGLTransparencySourceBuild leaves the source alone when there is no pattern. What
// is set here then stands.
void RlGLLayerSourceInit(RlGLLayerSource *source)
{
    *source = {};
    source->alpha = 1;
    source->kind = kRlGLSourceNothing;
}

void RlGLLayerSourceRelease(RlGLLayerSource *source)
{
    if (!source)
        return;
    DestroyImage(source->image);
    // Clearing the pointer makes a second release of the same source do nothing.
    source->image = nullptr;
}

// Adds a new layer at the head of the representation's list and fills the source with an image or
// a plain colour. It must run before RlGLTransparencySourceBuild, which reads the scales from that
// head layer. The image belongs to the source and is freed by RlGLLayerSourceRelease.
LtStatus RlGLColourSourceBuild(LtShader colour, LtShader transparency, LtOpenGLMaterialRep *rep,
                               RlGLLayerSource *source)
{
    if (!rep || !source)
        return kBadArgument;
    auto *layer = static_cast<RlGLMaterialLayer *>(LiAllocate(sizeof(RlGLMaterialLayer)));
    if (!layer)
        return kNoMemory;
    *layer = {};
    layer->transform[0] = layer->transform[1] = 1;
    layer->colour_bake_scale = layer->transparency_bake_scale = -1;
    layer->matrix_scale = 1;
    layer->colour_dominant = 1;
    // The layer is linked in before any later step can fail, so the representation owns it on
    // every path from here.
    layer->next = rep->layers;
    rep->layers = layer;

    TemporaryMaterial temporary(colour);
    double average[3] = {1, 1, 1};
    if (temporary.Ready()) {
        LtData saved{};
        // The anti-aliasing mode is a kit-wide control, so it is changed just around the average
        // and then put back. It is restored only if the old value could be read.
        const bool restore = LiControlGet(kAAModeControl, &saved) == 0;
        const LtData mode = RlDataNat32(kAverageAAMode, LtTypeBitfield);
        LiControlSet(kAAModeControl, &mode);
        LiMaterialGetAverageColour(temporary.material, average);
        if (restore)
            LiControlSet(kAAModeControl, &saved);
    } else if (rep->material) {
        LiMaterialGetAverageColour(rep->material, average);
    }
    for (int i = 0; i < 3; ++i) {
        // A value no float holds (or no number) is black.
        const double c = std::isfinite(average[i]) && std::fabs(average[i]) <= FLT_MAX ? average[i] : 0;
        rep->average_colour[i] = c;
        rep->plain_colour[i] = static_cast<float>(c);
        // The average is stored even when an image follows, because RlGLLayerTextureCreate fills
        // the texture with it if the image cannot be converted.
        source->rgb[i] = rep->plain_colour[i];
    }
    if (!colour) {
        source->kind = kRlGLSourceUniform;
        rep->flags |= kRlGLRepAverageColour;
        return 0;
    }
    switch (Flag(colour, 0)) {
    case 0: {
        source->kind = kRlGLSourceUniform;
        const char *name = RlGLLmShaderName(colour);
        rep->flags |= name && std::strcmp(name, "base") == 0 ? kRlGLRepBaseColour : kRlGLRepAverageColour;
        break;
    }
    case 2:
        rep->flags |= kRlGLRepSolidColour;
        break;
    case 1: {
        LtInt32 width = 0, height = 0, w = 0, h = 0, wrapped = 0;
        RlGLWrappedTextureSize(colour, &width, &height);
        LiShaderGetWrappedResolution(colour, &w, &h, &wrapped);
        double bakeScale = 1, a = 0;
        if (RlGLLmScalarArg(colour, "scale", &a)) {
            layer->colour_scale = a;
            const LtInt32 result = RlGLLayerScaleMatch(colour, transparency, layer);
            // When the colour's period rules, the texture matrix carries the whole scale and the
            // bake is done at 1. Otherwise the bake takes the ratio, for example 3. The scale is
            // set on the temporary copy, never on the document's shader.
            bakeScale = result ? 1 : layer->colour_bake_scale;
            if (temporary.Ready())
                SetScale(temporary.copy, bakeScale);
        }
        LtShader baked = temporary.Ready() ? temporary.copy : colour;
        LtImage image = nullptr;
        // A wrapped image can be used directly only if the bake scale is 1. A 512 x 512 image at
        // bake scale 3 goes through the bake, since its pixels alone do not show the rescaled
        // pattern.
        if (!(wrapped && w > 0 && h > 0) || std::fabs(bakeScale - 1) >= kUnitScaleTolerance) {
            RlGLTextureMapArea area{};
            RlGLTextureMapAreaGet(baked, &area);
            if (RlShaderBakeColourImage(baked, area.min_s, area.max_s, area.min_t, area.max_t, area.sampling,
                                        static_cast<LtNat32>(area.width), static_cast<LtNat32>(area.height),
                                        &image) == 0 &&
                image) {
                source->image = image;
                source->kind = kRlGLSourceImage;
                rep->flags |= kRlGLRepTextured;
                // A baked image covers the shader's map area, so the layer takes over that area's
                // mapping. A wrapped image used directly keeps the neutral mapping set above.
                layer->transform[0] = area.s_scale;
                layer->transform[1] = area.t_scale;
                layer->transform[2] = area.s_offset;
                layer->transform[3] = area.t_offset;
            } else {
                source->kind = kRlGLSourceUniform;
                rep->flags |= kRlGLRepAverageColour;
            }
            break;
        }
        image = LiShaderGetImage(baked);
        LtInt32 iw = 0, ih = 0;
        if (image && RlGLImageSize(image, &iw, &ih)) {
            // A document's wrapped resolution may claim far more than its
            // image holds: the texture is never larger than the image's own
            // size rounded up to a power of two.
            width = std::min(width, static_cast<LtInt32>(Fit(static_cast<LtNat32>(iw), 0xFFFFFFFFu)));
            height = std::min(height, static_cast<LtInt32>(Fit(static_cast<LtNat32>(ih), 0xFFFFFFFFu)));
        }
        // A 300 x 200 image becomes at most 512 x 256 and is resampled to that. The original is
        // destroyed even if the resizing fails; the image is then null and the colour falls back
        // to the uniform average below.
        if (image && RlGLImageSize(image, &iw, &ih) && (iw != width || ih != height)) {
            LtImage resized = Resized(image, width, height);
            DestroyImage(image);
            image = resized;
        } else if (image && !RlGLImageSize(image, &iw, &ih)) {
            DestroyImage(image);
            image = nullptr;
        }
        if (image) {
            source->image = image;
            source->kind = kRlGLSourceImage;
            rep->flags |= kRlGLRepTextured;
        } else {
            source->kind = kRlGLSourceUniform;
            rep->flags |= kRlGLRepAverageColour;
        }
        break;
    }
    default:
        rep->flags |= kRlGLRepAverageColour;
        break;
    }
    return 0;
}

// Returns 0 even when no map could be made. The signs of success are the source's image and the
// kRlGLRepTransparent flag, so callers must look at those and not at the status alone.
LtStatus RlGLTransparencySourceBuild(LtShader transparency, LtOpenGLMaterialRep *rep, RlGLLayerSource *source)
{
    if (!transparency || !rep || !source)
        return kBadArgument;
    if (Flag(transparency, 1) == 0 || Flag(transparency, 0) != 1)
        return 0;
    RlGLMaterialLayer *layer = rep->layers;
    LtInt32 width = 0, height = 0;
    RlGLWrappedTextureSize(transparency, &width, &height);
    TemporaryMaterial temporary(transparency);
    if (!temporary.Ready())
        return 0;
    double t = 0;
    if (layer && RlGLLmScalarArg(transparency, "scale", &t)) {
        layer->transparency_scale = t;
        double bake = 1;
        // A bake scale that is not positive means the colour has set no period, so the
        // transparency sets it: a scale of 4 gives a matrix scale of 0.25 and a bake at 1. If the
        // colour rules, the bake uses the ratio found by RlGLLayerScaleMatch; if the transparency
        // rules, it stays at 1.
        if (layer->colour_bake_scale <= 0) {
            if (std::fabs(t) > kSmallScale) {
                layer->transparency_bake_scale = t;
                layer->matrix_scale = 1 / t;
            }
        } else if (layer->colour_dominant) {
            bake = layer->transparency_bake_scale;
        }
        SetScale(temporary.copy, bake);
    }
    LtImage image = nullptr, mask = nullptr;
    const LtStatus status = LiShaderCreateTransparencyTextureMap(
        temporary.material, static_cast<LtNat32>(width), static_cast<LtNat32>(height), 1, &image, &mask);
    // A mask is preferred to an image when both come back. The kind records which one it was,
    // because the merge reads a mask as bare alpha and an image as a colour with an opacity.
    if (status == 0 && mask) {
        LtImage copy = MakeImage(width, height, 24);
        if (copy && RlGLImageToBytes(mask, width, height, false,
                                     static_cast<unsigned char *>(RlImageGetPixelBuffer(copy)))) {
            source->image = copy;
            source->kind = kRlGLSourceMask;
            rep->flags |= kRlGLRepTransparent;
        } else {
            DestroyImage(copy);
        }
    } else if (status == 0 && image) {
        LtImage copy = nullptr;
        if (LiImageDup(image, &copy) == 0 && copy) {
            source->image = copy;
            source->kind = kRlGLSourceImage;
            rep->flags |= kRlGLRepTransparent;
        }
    }
    // Both kit images are freed whatever happened above; the source holds its own copy.
    // DestroyImage accepts null, so neither needs a test.
    DestroyImage(image);
    DestroyImage(mask);
    return 0;
}

// Merges the two sources into one RGB or RGBA texture object and returns its name, or 0 when
// memory or a texture name is lacking. The sources keep their images. The new texture is left
// bound, and its name is stored in the layer if there is one.
LtNat32 RlGLLayerTextureCreate(RlGLMaterialLayer *layer, RlGLLayerSource *colour,
                               RlGLLayerSource *transparency, LtInt32 invert, LtInt32 *widthOut,
                               LtInt32 *heightOut)
{
    RlOpenGLState *s = State();
    if (!s || !colour || !transparency)
        return 0;
    const LtNat32 maxSize = s->maxTextureSize;
    LtInt32 width = 0, height = 0, w = 0, h = 0;
    const bool colourImage = colour->kind == kRlGLSourceImage && colour->image;
    const bool opacityImage =
        (transparency->kind == kRlGLSourceImage || transparency->kind == kRlGLSourceMask) &&
        transparency->image;
    // The texture takes the larger width and the larger height of the two images: 256 x 64 with
    // 128 x 128 gives 256 x 128, and both are scaled to that.
    if (colourImage && RlGLImageSize(colour->image, &w, &h))
        width = std::max(width, w), height = std::max(height, h);
    if (opacityImage && RlGLImageSize(transparency->image, &w, &h))
        width = std::max(width, w), height = std::max(height, h);
    if (width == 0 || height == 0)
        width = height = static_cast<LtInt32>(Fit(maxSize, maxSize));
    // The sources' sizes were fitted when they were made; fitting again
    // keeps the buffers below and the upload within the context's limit
    // whatever an image brought.
    width = static_cast<LtInt32>(Fit(static_cast<LtNat32>(width), 0xFFFFFFFFu));
    height = static_cast<LtInt32>(Fit(static_cast<LtNat32>(height), 0xFFFFFFFFu));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const size_t texels = size_t(width) * height;
    std::vector<unsigned char> colours, opacities, pixels;
    try {
        colours.resize(texels * 3);
    } catch (const std::bad_alloc &) {
        return 0;
    }
    auto fill = [&](std::vector<unsigned char> &buffer, const float *rgb) {
        unsigned char c[3];
        for (int i = 0; i < 3; ++i) {
            // The value is clamped and then truncated, so 0.5 gives 127. NaN becomes 0, because
            // fmax returns its other argument.
            const double v = std::fmin(std::fmax(double(rgb[i]), 0.0), 1.0) * 255;
            c[i] = static_cast<unsigned char>(v);
        }
        for (size_t i = 0; i < texels; ++i)
            std::memcpy(&buffer[i * 3], c, 3);
    };
    if (!colourImage || !RlGLImageToBytes(colour->image, width, height, false, colours.data()))
        fill(colours, colour->rgb);
    bool haveOpacity = false;
    const bool mask = transparency->kind == kRlGLSourceMask;
    // Without an opacity source the texture has three channels and no alpha. A uniform one fills a
    // whole buffer with its colour, so the loop below treats it like an image.
    if (transparency->kind == kRlGLSourceUniform || opacityImage) {
        try {
            opacities.resize(texels * 3);
        } catch (const std::bad_alloc &) {
            return 0;
        }
        haveOpacity = true;
        if (!opacityImage || !RlGLImageToBytes(transparency->image, width, height, false, opacities.data()))
            fill(opacities, transparency->rgb);
    }
    const int channels = haveOpacity ? 4 : 3;
    try {
        pixels.resize(texels * channels);
    } catch (const std::bad_alloc &) {
        return 0;
    }
    for (size_t i = 0; i < texels; ++i) {
        const unsigned char *c = &colours[i * 3];
        unsigned char *p = &pixels[i * channels];
        if (!haveOpacity) {
            std::memcpy(p, c, 3);
            continue;
        }
        const unsigned char *o = &opacities[i * 3];
        // A mask changes alpha alone and leaves the colour as it is. Its three channels came from
        // the same conversion and the first one is read.
        if (mask) {
            std::memcpy(p, c, 3);
            p[3] = invert ? static_cast<unsigned char>(255 - o[0]) : o[0];
            continue;
        }
        // The opacity is the mean of the three channels, and the two colours are blended by it.
        // Opacity 51, 51, 51 gives l = 0.2; a colour channel of 200 becomes 0.2 * 200 + 0.8 * 51 =
        // 80.8, stored as 80, with alpha 51. The cut to 0 comes before the inversion, so a
        // vanishing opacity inverts to exactly 1.
        double l = (o[0] + o[1] + o[2]) / 3.0 / 255;
        if (l < kMinOpacity)
            l = 0;
        if (invert)
            l = 1 - l;
        for (int k = 0; k < 3; ++k)
            p[k] = static_cast<unsigned char>(255 * (l * c[k] / 255 + (1 - l) * o[k] / 255));
        p[3] = static_cast<unsigned char>(255 * l);
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    if (!name)
        return 0;
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    const GLenum format = channels == 4 ? GL_RGBA : GL_RGB;
    if (s->mipmaps)
        gluBuild2DMipmaps(GL_TEXTURE_2D, channels, width, height, format, GL_UNSIGNED_BYTE, pixels.data());
    else
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(channels), width, height, 0, format,
                     GL_UNSIGNED_BYTE, pixels.data());
    GLint mag = 0, min = 0;
    bool set = true;
    switch (s->textureQuality) {
    case 0:
        // The filters the application set on texture object 0.
        glBindTexture(GL_TEXTURE_2D, 0);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
        glBindTexture(GL_TEXTURE_2D, name);
        break;
    case 1:
    case 3:
        mag = GL_NEAREST;
        // A mipmap filter is chosen only when the levels were built. On a texture with just its
        // base level it would leave the texture incomplete, and GL would draw as if texturing were
        // off.
        min = s->mipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
        break;
    case 2:
    case 5:
        mag = GL_LINEAR;
        min = s->mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
        break;
    case 4:
        mag = GL_LINEAR;
        min = s->mipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR;
        break;
    default:
        set = false;
        break;
    }
    if (set) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    }
    if (layer)
        layer->texture = name;
    if (widthOut)
        *widthOut = width;
    if (heightOut)
        *heightOut = height;
    return name;
}

LtStatus RlGLLayerTexGenSet(RlOpenGLProcRenContext *context, LtShader passSpace, LtShader materialSpace,
                            RlGLMaterialLayer *layer, LtTransform transform, LtNat32 request)
{
    RlOpenGLState *s = State();
    if (!s)
        return 0;
    // The unit count and the per-vertex flag are cleared before the early return, so a pass
    // without a texture inherits nothing from the one before. The count becomes 1 only at the end,
    // once the setup is complete.
    if (context)
        context->unitCount = 0;
    s->perVertexTexture = 0;
    if (!layer || !layer->texture || s->materialDetail == 0)
        return 0;
    TextureTransformReset(s);
    if (RlOpenGLTexUnit *unit = Unit0(context))
        unit->shader = nullptr;
    // The pass's space goes first as the primary one and the material's space adds to it or
    // replaces it. Swapping the calls would change which transformation survives the reset in
    // TextureSpaceTexGen.
    LtStatus status = TextureSpaceTexGen(context, passSpace, layer, transform, true, request);
    if (materialSpace)
        status |= TextureSpaceTexGen(context, materialSpace, layer, transform, false, request);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    const double m = std::isfinite(layer->matrix_scale) ? layer->matrix_scale : 1;
    // GL applies the matrix multiplied last to the coordinates first, so the texture transform
    // acts before this scale. A matrix scale of 0.25 then takes the coordinate 4 to 1, one repeat
    // of the texture.
    glScaled(m, m, m);
    if (!IsIdentity(s))
        glMultMatrixd(s->textureTransform);
    glMatrixMode(GL_MODELVIEW);
    if (context)
        context->unitCount = 1;
    return status;
}

// Fills the area and makes an image the caller must destroy. A shader of another class, or one
// without a prototype, gives status 0 with a null image, so the image has to be tested as well as
// the status.
LtStatus RlGLTextureBake(LtShader shader, LtInt32 width, LtInt32 height, RlGLTextureMapArea *area,
                         LtImage *image)
{
    if (!shader || !area || !image)
        return kBadArgument;
    *image = nullptr;
    RlGLTextureMapAreaGet(shader, area);
    LtData answer{};
    LtShaderPrototype prototype = LiShaderGetShaderPrototype(shader);
    if (!prototype || LiShaderPrototypeEnquire(prototype, kPrototypeClassQuery, nullptr, &answer))
        return 0;
    const LtNat32 shaderClass = answer.value.n32;
    if (shaderClass != kColourClass && shaderClass != kTransparencyClass)
        return 0;
    LtData saved{};
    double scale = 0;
    // The argument is saved as it stands so that its original type comes back with it. If it
    // cannot be saved the scale is left alone, since it could not be restored.
    const bool scaled =
        RlGLLmScalarArg(shader, "scale", &scale) && LiShaderGetArg(shader, "scale", &saved) == 0;
    if (scaled) {
        // This changes the caller's own shader for the length of the bake. Later exits must pass
        // the restoring step at the end. The scale moves into the area's mapping instead: a scale
        // of 4 turns an s_scale of 1 into 0.25.
        SetScale(shader, 1);
        if (scale != 0 && std::isfinite(scale)) {
            area->s_scale /= scale;
            area->t_scale /= scale;
        }
    }
    const LtNat32 w = width > 0 ? static_cast<LtNat32>(width) : 0,
                  h = height > 0 ? static_cast<LtNat32>(height) : 0;
    LtStatus status = 0;
    if (shaderClass == kColourClass) {
        status = RlShaderBakeColourImage(shader, area->min_s, area->max_s, area->min_t, area->max_t,
                                         area->sampling, w, h, image);
    } else {
        LtImage colour = nullptr, mask = nullptr;
        status = RlShaderBakeTransparencyImages(shader, area->min_s, area->max_s, area->min_t, area->max_t,
                                                area->sampling, w, h, &colour, &mask);
        // The mask wins and the unused colour image is freed here, as only one of them can be
        // handed to the caller. If neither was made, bit 0x2 is added to the status.
        if (mask) {
            DestroyImage(colour);
            *image = mask;
        } else if (colour) {
            *image = colour;
        } else {
            status |= 0x2;
        }
    }
    if (scaled) {
        LiShaderSetArg(shader, "scale", &saved);
        LiShaderReset(shader);
    }
    return status;
}

LtStatus RlGLTextureScaleTransfer(LtShader shader, LtShader target)
{
    if (!shader || !target)
        return kBadArgument;
    LiShaderReset(shader);
    double scale = 1;
    if (!RlGLLmScalarArg(shader, "scale", &scale))
        scale = 1;
    RlGLTextureMapArea area{};
    RlGLTextureMapAreaGet(shader, &area);
    // The target gets the size of the whole map area, not of one pattern unit: scale 2 with s from
    // 0 to 3 gives an "s scale" of 6. A shader without a scale counts as 1.
    const LtData s = RlDataReal(scale * (area.max_s - area.min_s), LtTypeFloat);
    const LtData t = RlDataReal(scale * (area.max_t - area.min_t), LtTypeFloat);
    LtStatus status = LiShaderSetArg(target, "s scale", &s);
    // The two results are combined bit by bit, so a nonzero status says that at least one argument
    // was not set but is not necessarily a single error code. The target is reset in either case.
    status |= LiShaderSetArg(target, "t scale", &t);
    LiShaderReset(target);
    return status;
}
