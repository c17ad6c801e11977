// The style engines: an abstract base with the material override and the
// background helpers every style may use, the line-shade base (a scene
// pass with replacement shaders, then the NPR edges drawn into their own
// buffer and composed over it) and the post-process base (a scene pass,
// then a post-process list the style builds, with the background put under
// the result). The twelve styles derive from one of the three.
#pragma once

#include "lisketch.h"

#include "lishader.h"
#include "liscrbuf.h"

#include <cmath>
#include <cstddef>
#include <new>
#include <span>

struct LtShaderReference;

// One argument of a style: its number, the tag GetParameter writes, and
// the field it lives in (a real, three reals or a flag).
struct RlSketchParameter
{
    LtNat32 index;
    LtNat32 type;
    double *real;
    LtNat32 *flag;
};

struct SketchStyleEngine
{
    SketchStyleEngine() = default;
    SketchStyleEngine(const SketchStyleEngine &) = delete;
    SketchStyleEngine &operator=(const SketchStyleEngine &) = delete;
    virtual ~SketchStyleEngine();

    // Produces the style's picture in the current screen buffer: 1 a full
    // render, 0 a preview.
    virtual LtStatus Render(int mode) = 0;
    virtual LtStatus GetParameter(LtNat32 index, LtData *value);
    virtual LtStatus SetParameter(LtNat32 index, const LtData *value);

    // Gives every render primitive a private copy of its material with up
    // to four shaders replaced (null keeps the material's own); image-mapped
    // primitives keep theirs unless overrideImageMapped. 1 done, 0 not.
    int OverridePrimitiveMaterials(LtShader colour, LtShader reflectance, LtShader transparency,
                                   LtShader displacement, int overrideImageMapped);
    LtStatus RestorePrimitiveMaterials();

    LtScreenBuffer CreateBackgroundBuffer();
    LtStatus RenderBackgroundInto(LtScreenBuffer buffer);
    LtStatus DestroyBackgroundBuffer(LtScreenBuffer buffer);
    // Puts the current background under the picture: D += (1 - D.a) B.
    LtStatus CompositeBackgroundUnder();

    LtNat32 antiAliasing = 1;
    LtMaterial *savedMaterials = nullptr;
    struct RlGenericReference *primitives = nullptr;

protected:
    // The style's arguments; an index not listed answers 2.
    virtual std::span<const RlSketchParameter> Parameters() { return {}; }
};

struct SketchLineShadeEngine : SketchStyleEngine
{
    LtStatus Render(int mode) override;

    virtual double LineWidth() = 0;
    virtual LtShader MakeColourShader() { return nullptr; }
    virtual LtShader MakeReflectanceShader() { return nullptr; }
    virtual LtShader MakeTransparencyShader() { return nullptr; }
    virtual LtShader MakeDisplacementShader() { return nullptr; }
    virtual LtShader MakeEdgeColourShader() { return nullptr; }
    virtual LtShader MakeEdgeReflectanceShader() { return nullptr; }
    virtual LtShader MakeEdgeTransparencyShader() { return nullptr; }
    // Every "free" destroys the shader its "make" gave, when there is one.
    static void FreeShader(LtShader shader);

    virtual LtStatus RenderScene(int mode);
    virtual LtStatus RenderEdges(int mode);
    // 1 when the edges were composed over the current buffer, 0 when not.
    virtual int CompositeEdges(LtScreenBuffer buffer);
    virtual LtStatus OverrideMaterials();
    virtual LtStatus RestoreMaterials();
    virtual LtScreenBuffer CreateEdgeBuffer(LtNat32 width, LtNat32 height);
    virtual void DestroyEdgeBuffer(LtScreenBuffer buffer);
    // 1 when the edge pass may go on, 0 when not.
    virtual int ConfigureEdges(LtNat32 width, LtNat32 height);
};

struct SketchPostprocessEngine : SketchStyleEngine
{
    LtStatus Render(int mode) override;
    // A new list of post-process shaders, or null; the caller destroys it
    // with its shaders.
    virtual LtShaderReference *MakePostprocessList() = 0;
};

// Shared helpers of the style units.
namespace rlsketch
{

constexpr LtNat32 kColourClass = 0x50001, kReflectanceClass = 0x50002, kTransparencyClass = 0x50003,
                  kDisplacementClass = 0x50004, kBackgroundClass = 0x50007, kPostprocessClass = 0x440001;
constexpr LtNat32 kEdgeMaterialControl = 0x600004;

// Runs a kit execute; a failure is recorded as the render status.
LtStatus Run(LtNat32 code);
// Records a failed status as the running style's render status.
void Record(LtStatus status);

LtStatus SetReal(LtShader shader, const char *name, double value);
LtStatus SetInt(LtShader shader, const char *name, LtInt32 value);
LtStatus SetFlag(LtShader shader, const char *name, bool value);
LtStatus SetColour(LtShader shader, const char *name, const double *rgb);
LtStatus SetPointer(LtShader shader, const char *name, const void *pointer);
// A new "plain" shader of the class in the colour, or null.
LtShader Plain(LtNat32 shaderClass, const double *rgb);

void ControlReal(LtNat32 code, double value, LtNat32 type = LtTypeFloat);
void ControlFlag(LtNat32 code, bool on);
void *ControlPointer(LtNat32 code);
LtMaterial EdgeMaterial();

// The view's sub-image {x0, x1, y0, y1} and its width and height; false
// when the view cannot tell.
bool SubImage(LtNat32 *rectangle, LtNat32 *width, LtNat32 *height);
bool Resolution(LtNat32 *width, LtNat32 *height);
// The diagonal of the scene's box, 0 without one.
double SceneDiagonal();
// A count worked out from style arguments: truncated towards zero, 0 for
// a value that is not a finite positive number, at most `limit`.
LtInt32 Count(double value, double limit = 2147483647.0);

// A scanline of doubles, allocated without throwing: null when it
// cannot be had.
struct Scanline
{
    double *data;
    explicit Scanline(size_t count) : data(new (std::nothrow) double[count]) {}
    ~Scanline() { delete[] data; }
    Scanline(const Scanline &) = delete;
    Scanline &operator=(const Scanline &) = delete;
    explicit operator bool() const { return data != nullptr; }
};

// Joins shader references into a list; a shader or reference that cannot
// be made destroys what was made and answers null.
struct ListBuilder
{
    LtShaderReference *list = nullptr;
    bool failed = false;
    // The new shader of the class and name, appended; null when it or its
    // reference could not be made (the list is then given up).
    LtShader Add(LtNat32 shaderClass, const char *name);
    LtShaderReference *Take();
    ~ListBuilder();
};

} // namespace rlsketch
