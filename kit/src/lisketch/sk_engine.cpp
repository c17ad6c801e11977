// The style engines' bases, the helpers the styles share and the plain
// functions the style shaders reach the engines through.
#include "sk_engine.h"

#include "ligeom.h"
#include "liitface.h"
#include "lishpost.h"
#include "liview.h"
#include "sh_tone.h"
#include "si_light.h"
#include "si_slist.h"

#include <new>
#include <string_view>

namespace rlsketch
{

// Successful statuses are dropped here, so a pass that goes well does not overwrite a failure
// recorded earlier in the same render.
void Record(LtStatus status)
{
    if (status)
        RlInterfaceSetRenderStatus(status);
}

// The status goes two ways: to the caller, so it can stop its sequence, and through Record to the
// render status, so a failure stays visible even if the caller ignores the result.
LtStatus Run(LtNat32 code)
{
    const LtStatus status = LiExecute(code);
    Record(status);
    return status;
}

LtStatus SetReal(LtShader shader, const char *name, double value)
{
    const LtData d = RlDataReal(value, LtTypeFloat);
    return LiShaderSetArg(shader, name, &d);
}

LtStatus SetInt(LtShader shader, const char *name, LtInt32 value)
{
    LtData d{};
    d.type = LtTypeInt32;
    d.value.i32 = value;
    return LiShaderSetArg(shader, name, &d);
}

LtStatus SetFlag(LtShader shader, const char *name, bool value)
{
    const LtData d = RlDataNat32(value ? 1 : 0, LtTypeBoolean);
    return LiShaderSetArg(shader, name, &d);
}

LtStatus SetColour(LtShader shader, const char *name, const double *rgb)
{
    LtData d{};
    d.type = LtTypeColour;
    for (int i = 0; i < 3; ++i)
        d.value.v[i] = rgb[i];
    return LiShaderSetArg(shader, name, &d);
}

LtStatus SetPointer(LtShader shader, const char *name, const void *pointer)
{
    const LtData d = RlDataPointer(pointer);
    return LiShaderSetArg(shader, name, &d);
}

// The caller owns the shader and has to test for null, which comes back when the shader could not
// be created.
LtShader Plain(LtNat32 shaderClass, const double *rgb)
{
    LtShader shader = LiShaderCreate(shaderClass, "plain");
    if (shader)
        SetColour(shader, "colour", rgb);
    return shader;
}

void ControlReal(LtNat32 code, double value, LtNat32 type)
{
    const LtData d = RlDataReal(value, type);
    LiControlSet(code, &d);
}

void ControlFlag(LtNat32 code, bool on)
{
    const LtData d = RlDataNat32(on ? 1 : 0, LtTypeBoolean);
    LiControlSet(code, &d);
}

void *ControlPointer(LtNat32 code)
{
    // A failed read answers null, the same as a control that holds a null pointer, so callers such
    // as ConfigureEdges need one test for both.
    LtData d{};
    return LiControlGet(code, &d) == 0 ? d.value.ptr : nullptr;
}

LtMaterial EdgeMaterial()
{
    return static_cast<LtMaterial>(ControlPointer(kEdgeMaterialControl));
}

// On false, width and height are left unwritten, though the rectangle may already have been
// filled. Callers therefore start them at 0 and use them after a true answer.
bool SubImage(LtNat32 *rectangle, LtNat32 *width, LtNat32 *height)
{
    // The bounds are unsigned, so a reversed pair has to be refused before the subtraction below:
    // x0 = 5 and x1 = 3 would wrap round to a huge width. Both ends are inclusive, so {10, 19, 5,
    // 5} is 10 wide and 1 high.
    if (LiViewGetSubImage(nullptr, rectangle) != 0 || rectangle[1] < rectangle[0] ||
        rectangle[3] < rectangle[2])
        return false;
    *width = rectangle[1] - rectangle[0] + 1;
    *height = rectangle[3] - rectangle[2] + 1;
    return true;
}

bool Resolution(LtNat32 *width, LtNat32 *height)
{
    double aspect = 1;
    // Zero sizes count as failure because ConfigureEdges divides by the width that RenderEdges
    // obtains here.
    return LiViewGetResolution(nullptr, width, height, &aspect) == 0 && *width > 0 && *height > 0;
}

double SceneDiagonal()
{
    double b[6] = {};
    if (LiBoundsGet(b) != 0)
        return 0;
    // A box of 3 by 4 by 0 gives 5. Bounds that are infinite or not a number would carry through
    // the root, so the last line turns them into the same 0 as a missing box.
    const double d = std::sqrt((b[1] - b[0]) * (b[1] - b[0]) + (b[3] - b[2]) * (b[3] - b[2]) +
                               (b[5] - b[4]) * (b[5] - b[4]));
    return std::isfinite(d) ? d : 0;
}

LtInt32 Count(double value, double limit)
{
    // Written as a negated comparison so that NaN, which fails every comparison, lands here with
    // zero and the negatives.
    if (!(value > 0))
        return 0;
    // The limit is tested before the cast, because converting a double outside the integer's range
    // is undefined. With the default limit 1e12 and infinity both give 2147483647, while 3.9
    // passes on and gives 3.
    if (!(value < limit))
        return LtInt32(limit);
    return LtInt32(value);
}

LtShader ListBuilder::Add(LtNat32 shaderClass, const char *name)
{
    // After one failure later calls create nothing, so a style may make all its Add calls and
    // learn from Take whether the list is complete. The returned shader still needs a null test
    // before arguments are set on it.
    if (failed)
        return nullptr;
    LtShader shader = LiShaderCreate(shaderClass, name);
    LtShaderReference *node = shader ? LiShaderReferenceCreate(shader) : nullptr;
    if (!node) {
        // The shader has not joined the list at this point, so the destructor would not reach it
        // and it has to be destroyed here.
        if (shader)
            LiShaderDestroy(shader);
        failed = true;
        return nullptr;
    }
    // The append returns the head, which has to be stored back because the first call starts from
    // a null list.
    list = LiShaderReferenceAppend(list, node);
    return shader;
}

LtShaderReference *ListBuilder::Take()
{
    // The partial list stays in the builder after a failure, and the destructor then destroys it
    // with its shaders.
    if (failed)
        return nullptr;
    LtShaderReference *out = list;
    // Clearing the field hands ownership to the caller; otherwise the destructor would destroy the
    // list that was just given out.
    list = nullptr;
    return out;
}

ListBuilder::~ListBuilder()
{
    if (list)
        LiShaderReferenceDestroy(list, 1);
}

} // namespace rlsketch

using namespace rlsketch;

namespace
{

constexpr LtNat32 kResolutionControl = 0x450013, kResolutionType = 13;
constexpr LtNat32 kColourPlane = 1, kAlphaPlane = 2;
constexpr LtNat32 kOutputModeControl = 0xc000f, kBackgroundOutputMode = 0xc0003;
constexpr LtNat32 kFullPass = 0x200002, kPreviewPass = 0x200001, kIntermediatePass = 0x200004;
constexpr LtNat32 kPostFull = 0x440002, kPostPreview = 0x440001;
// These are execute codes for Run. kNprFull has the same number as kEdgeMaterialControl, but that
// one is read through LiControlGet, so the two must not be swapped or merged.
constexpr LtNat32 kNprFull = 0x600004, kNprPreview = 0x600005;
// The generator's seed for every engine render.
constexpr uint32_t kRenderSeed = 1;

// Tells whether a material is image mapped in the sense of OverridePrimitiveMaterials: its colour
// shader must carry this exact name and have a non-zero "image region" argument. A material
// without a colour shader, or one whose shader cannot be queried, is not exempt.
bool Exempt(LtMaterial m)
{
    LtShader colour = LiMaterialGetShader(m, kColourClass);
    if (!colour)
        return false;
    const char *name = nullptr;
    if (LiShaderEnquire(colour, nullptr, &name, nullptr, nullptr) != 0 || !name ||
        std::string_view(name) != "ruzez wrapped image")
        return false;
    LtData region{};
    return LiShaderGetArg(colour, "image region", &region) == 0 && region.value.n32 != 0;
}

// A screen buffer of (width, height) with the view's sub-image and the
// planes asked for; null when a step fails.
LtScreenBuffer MakeBuffer(LtNat32 width, LtNat32 height, const LtNat32 *rectangle, LtNat32 planes)
{
    LtScreenBuffer buffer = LiScreenBufferCreate();
    if (!buffer)
        return nullptr;
    LtNat32 size[2] = {width, height};
    LtData resolution{};
    resolution.type = kResolutionType;
    resolution.value.ptr = size;
    // The steps run in order and stop at the first failure: the resolution and sub-image are in
    // place before the planes are allocated. A buffer that got only part of the way is destroyed,
    // so the caller never receives one without data.
    if (LiScreenBufferSetControl(buffer, kResolutionControl, &resolution) != 0 ||
        LiScreenBufferSetSubImage(buffer, rectangle) != 0 ||
        LiScreenBufferAllocateData(buffer, planes) != 0) {
        LiScreenBufferDestroy(buffer);
        return nullptr;
    }
    return buffer;
}

} // namespace

// ---- The base ----------------------------------------------------------------

SketchStyleEngine::~SketchStyleEngine()
{
    // An engine destroyed while it holds an override gives the materials
    // back first.
    RestorePrimitiveMaterials();
}

LtStatus SketchStyleEngine::GetParameter(LtNat32 index, LtData *value)
{
    if (!value)
        return kRlSketchFailed;
    for (const RlSketchParameter &p : Parameters()) {
        // The table returned by Parameters is searched by number, not by position, so its order is
        // free; if a number appeared twice the first entry would win.
        if (p.index != index)
            continue;
        *value = LtData{};
        value->type = p.type;
        // A set flag pointer decides the kind of the parameter before the type does, so flag
        // entries need no valid real pointer. A colour needs real to point at three doubles.
        if (p.flag)
            value->value.n32 = *p.flag;
        else if (p.type == LtTypeColour)
            for (int i = 0; i < 3; ++i)
                value->value.v[i] = p.real[i];
        else
            value->value.d = *p.real;
        return 0;
    }
    return kRlSketchFailed;
}

LtStatus SketchStyleEngine::SetParameter(LtNat32 index, const LtData *value)
{
    if (!value)
        return kRlSketchFailed;
    for (const RlSketchParameter &p : Parameters()) {
        if (p.index != index)
            continue;
        // Any non-zero input is stored as 1, so GetParameter reads back 0 or 1 whatever was passed
        // in.
        if (p.flag) {
            *p.flag = value->value.n32 ? 1 : 0;
            return 0;
        }
        // A value that is not a finite number is refused: the counts,
        // widths and noise scales worked out from it would be undefined.
        const int n = p.type == LtTypeColour ? 3 : 1;
        // All components are checked before the first is stored. A colour such as (0.5, NaN, 1) is
        // refused whole and the old colour stays intact, rather than ending up half changed.
        for (int i = 0; i < n; ++i)
            if (!std::isfinite(value->value.v[i]))
                return kRlSketchFailed;
        for (int i = 0; i < n; ++i)
            p.real[i] = value->value.v[i];
        return 0;
    }
    return kRlSketchFailed;
}

int SketchStyleEngine::OverridePrimitiveMaterials(LtShader colour, LtShader reflectance,
                                                  LtShader transparency, LtShader displacement,
                                                  int overrideImageMapped)
{
    // An override still in force is undone first. Otherwise the copies it installed would be saved
    // as if they were the originals, and the real originals would be lost.
    RestorePrimitiveMaterials();
    auto *list = reinterpret_cast<RlGenericReference *>(LiRenderPrimitiveListGet());
    // With no primitives there is nothing to replace, which counts as done. The release still
    // pairs with the get above, and with both fields left null a later restore does nothing.
    if (!list) {
        LiRenderPrimitiveListRelease();
        return 1;
    }
    // The list is kept unreleased until RestorePrimitiveMaterials, which walks the same nodes in
    // the same order to match each primitive with its saved material.
    primitives = list;
    size_t count = 0;
    RlGenericReference *node = list;
    // The list may be circular or end in null, so the walk stops at either. The body runs before
    // the test because the head is known to exist.
    do {
        ++count;
        node = node->next;
    } while (node && node != list);
    savedMaterials = new (std::nothrow) LtMaterial[count];
    if (!savedMaterials) {
        LiRenderPrimitiveListRelease();
        primitives = nullptr;
        return 0;
    }
    // The two arrays are parallel: replacements[k] must be a shader of classes[k], since that
    // class picks the material's own shader used as the fallback.
    const LtShader replacements[4] = {colour, reflectance, transparency, displacement};
    const LtNat32 classes[4] = {kColourClass, kReflectanceClass, kTransparencyClass, kDisplacementClass};
    node = list;
    size_t i = 0;
    do {
        auto *primitive = static_cast<LtPrimitive>(node->data);
        LtMaterial m = LiPrimitiveGetMaterial(primitive);
        LtMaterial copy = m ? LiMaterialCopy(m) : LiMaterialCreate();
        // The original is saved even if no copy could be made, which keeps the array in step with
        // the list. That primitive goes on using its own material, and the restore recognises it
        // because the two pointers are equal.
        savedMaterials[i++] = m;
        if (copy) {
            // An exempt material still gets a private copy, but all four of its own shaders are
            // kept, not just the colour one.
            const bool exempt = !overrideImageMapped && m && Exempt(m);
            for (int k = 0; k < 4; ++k) {
                LtShader own = m ? LiMaterialGetShader(m, classes[k]) : nullptr;
                LtShader use = replacements[k] && !exempt ? replacements[k] : own;
                if (use)
                    LiMaterialSetShader(copy, use);
            }
            // savedMaterials holds bare pointers, so this extra reference keeps the original alive
            // while the primitive points at the copy. The restore drops it again.
            if (m)
                LiMaterialIncrementReferenceCount(m);
            LiPrimitiveSetMaterial(primitive, copy);
        }
        node = node->next;
    } while (node && node != list && i < count);
    return 1;
}

LtStatus SketchStyleEngine::RestorePrimitiveMaterials()
{
    // Without an override in force this returns 0, so the destructor, a new override and
    // RestoreMaterials can call it freely, even twice in a row.
    if (!savedMaterials || !primitives) {
        delete[] savedMaterials;
        savedMaterials = nullptr;
        return 0;
    }
    RlGenericReference *list = primitives, *node = list;
    size_t i = 0;
    do {
        auto *primitive = static_cast<LtPrimitive>(node->data);
        LtMaterial copy = LiPrimitiveGetMaterial(primitive);
        LtMaterial m = savedMaterials[i++];
        if (m && copy != m) {
            // The original goes back on the primitive before the extra reference is dropped, so it
            // is not without a holder in between. The copy is destroyed last, when the primitive
            // no longer uses it.
            LiPrimitiveSetMaterial(primitive, m);
            LiMaterialDecrementReferenceCount(m);
            LiMaterialDestroy(copy);
        }
        node = node->next;
    } while (node && node != list);
    delete[] savedMaterials;
    savedMaterials = nullptr;
    primitives = nullptr;
    // Pairs with the LiRenderPrimitiveListGet in OverridePrimitiveMaterials that was left open for
    // the length of the override.
    return LiRenderPrimitiveListRelease();
}

LtScreenBuffer SketchStyleEngine::CreateBackgroundBuffer()
{
    LtNat32 rectangle[4] = {}, w = 0, h = 0;
    if (!SubImage(rectangle, &w, &h))
        return nullptr;
    // The buffer reaches just far enough to hold the sub-image at its own position. A sub-image of
    // {100, 199, 50, 149} gives 200 by 150, however large the full view is.
    return MakeBuffer(rectangle[1] + 1, rectangle[3] + 1, rectangle, kColourPlane);
}

LtStatus SketchStyleEngine::RenderBackgroundInto(LtScreenBuffer buffer)
{
    // The background is rendered in a fresh geometry state, so emptying the primitive list below
    // does not touch the scene's own state, which is put back afterwards.
    _LtGeometryState *fresh = LiGeometryStateCreate();
    if (!fresh)
        return 6;
    _LtGeometryState *old = LiGeometryStateGet();
    LtStatus status = LiGeometryStateSet(fresh);
    if (status == 0) {
        LiPrimitiveListSet(nullptr);
        // Lights, foreground, post-process list, output mode and screen buffer are each read
        // before being replaced, and put back after the pass whether it succeeded or not. The
        // caller's post-process list in particular is still in use when SketchPostprocessEngine
        // gets here.
        LtShaderReference *lights = LiLightListGet();
        LiLightListSet(nullptr);
        LtShader foreground = LiForegroundGet();
        LiForegroundSet(nullptr);
        LtShaderReference *post = LiPostprocessListGet();
        LiPostprocessListSet(nullptr);
        LtData mode{};
        const bool modeRead = LiControlGet(kOutputModeControl, &mode) == 0;
        const LtData backgroundOnly = RlDataNat32(kBackgroundOutputMode, LtTypeEnum);
        LiControlSet(kOutputModeControl, &backgroundOnly);
        LtScreenBuffer current = LiScreenBufferGet();
        LiScreenBufferSet(buffer);
        status |= Run(kFullPass);
        LiScreenBufferSet(current);
        LiPostprocessListSet(post);
        LiForegroundSet(foreground);
        LiLightListSet(lights);
        if (modeRead)
            LiControlSet(kOutputModeControl, &mode);
    }
    // The old state has to be current again before the fresh one is destroyed. Statuses are joined
    // with OR, so the result is zero only if every joined step succeeded, but a non-zero value
    // need not name a single step.
    status |= LiGeometryStateSet(old);
    status |= LiGeometryStateDestroy(fresh);
    return status;
}

LtStatus SketchStyleEngine::DestroyBackgroundBuffer(LtScreenBuffer buffer)
{
    if (!buffer)
        return kRlSketchFailed;
    return LiScreenBufferDestroy(buffer);
}

LtStatus SketchStyleEngine::CompositeBackgroundUnder()
{
    // Without a background the picture is left as it is, and that counts as success.
    if (!LiBackgroundGet())
        return 0;
    LtScreenBuffer background = CreateBackgroundBuffer();
    if (!background)
        return kRlSketchFailed;
    if (const LtStatus status = RenderBackgroundInto(background)) {
        DestroyBackgroundBuffer(background);
        return status;
    }
    LtNat32 rectangle[4] = {}, w = 0, h = 0;
    LtScreenBuffer current = LiScreenBufferGet();
    if (!current || !SubImage(rectangle, &w, &h)) {
        DestroyBackgroundBuffer(background);
        return kRlSketchFailed;
    }
    LiScreenBufferSetSubImage(current, rectangle);
    // Widening to size_t before multiplying keeps a large width from overflowing 32 bits. The
    // picture's row has four doubles per pixel and the background's three, hence the different
    // strides below.
    Scanline d(size_t{w} * 4), b(size_t{w} * 3);
    if (!d || !b) {
        DestroyBackgroundBuffer(background);
        return kRlSketchFailed;
    }
    for (LtNat32 y = 0; y < h; ++y) {
        // A row that cannot be read in either buffer is skipped, and the remaining rows are still
        // composed.
        if (LiScreenBufferGetScanRGBAFloat(current, y, d.data) != 0 ||
            LiScreenBufferGetScanRGBFloat(background, y, b.data) != 0)
            continue;
        for (LtNat32 x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                d.data[4 * x + c] += (1 - d.data[4 * x + 3]) * b.data[3 * x + c];
        LiScreenBufferSetScanRGBAFloat(current, y, d.data);
    }
    DestroyBackgroundBuffer(background);
    return 0;
}

// ---- The line-shade base -------------------------------------------------------

void SketchLineShadeEngine::FreeShader(LtShader shader)
{
    if (shader)
        LiShaderDestroy(shader);
}

LtStatus SketchLineShadeEngine::Render(int mode)
{
    // The scene comes first because the edges are composed over what it leaves in the current
    // buffer; if it fails, no edges are drawn.
    LtStatus status = RenderScene(mode);
    if (status == 0)
        status = RenderEdges(mode);
    return status;
}

LtStatus SketchLineShadeEngine::RenderScene(int mode)
{
    // A failed override leaves nothing to restore. After a successful one the materials are
    // restored whatever the pass returned.
    if (const LtStatus status = OverrideMaterials())
        return status;
    const LtStatus status = Run(mode == 1 ? kFullPass : kPreviewPass);
    RestoreMaterials();
    return status;
}

LtStatus SketchLineShadeEngine::OverrideMaterials()
{
    LtShader colour = MakeColourShader(), reflectance = MakeReflectanceShader(),
             transparency = MakeTransparencyShader(), displacement = MakeDisplacementShader();
    const int done = OverridePrimitiveMaterials(colour, reflectance, transparency, displacement, 0);
    // The engine gives up its shaders while the material copies still use them, so this relies on
    // the materials holding references of their own. FreeShader accepts the nulls of styles that
    // replace only some classes.
    FreeShader(colour);
    FreeShader(reflectance);
    FreeShader(transparency);
    FreeShader(displacement);
    return done == 1 ? 0 : kRlSketchFailed;
}

LtStatus SketchLineShadeEngine::RestoreMaterials()
{
    RestorePrimitiveMaterials();
    return 0;
}

int SketchLineShadeEngine::ConfigureEdges(LtNat32 width, LtNat32)
{
    // Half the line width as a fraction of the image width: a line of 2 in an image 800 wide gives
    // 2 / 1600 = 0.00125. The width must not be 0, which Resolution has already ensured in
    // RenderEdges.
    const double fraction = LineWidth() / (2.0 * width);
    ControlReal(0x600006, fraction);
    ControlReal(0x600008, fraction);
    ControlReal(0x600019, 0.5, LtTypeDouble);
    LtMaterial material = EdgeMaterial();
    LtShader colour = MakeEdgeColourShader(), reflectance = MakeEdgeReflectanceShader(),
             transparency = MakeEdgeTransparencyShader();
    if (material) {
        if (colour) {
            LiMaterialSetShader(material, colour);
        } else if (LtShader z = LiShaderCreate(kColourClass, "z colour")) {
            // Near and far share one colour, so an edge comes out white at any depth when the
            // style makes no edge colour shader.
            const double white[3] = {1, 1, 1};
            SetReal(z, "near z", 0);
            SetReal(z, "far z", 0);
            SetColour(z, "near colour", white);
            SetColour(z, "far colour", white);
            LiMaterialSetShader(material, z);
            // Drops the reference from creation, leaving the material as the holder of the shader.
            LiShaderDecrementReferenceCount(z);
        }
        if (reflectance)
            LiMaterialSetShader(material, reflectance);
        else
            LiMaterialSetShaderByPrototype(material, kReflectanceClass, "constant");
        if (transparency)
            LiMaterialSetShader(material, transparency);
        else
            LiMaterialSetShaderByPrototype(material, kTransparencyClass, "none");
    }
    FreeShader(colour);
    FreeShader(reflectance);
    FreeShader(transparency);
    ControlFlag(0x60000A, false);
    ControlFlag(0x60000C, false);
    return 1;
}

LtScreenBuffer SketchLineShadeEngine::CreateEdgeBuffer(LtNat32 width, LtNat32 height)
{
    LtNat32 rectangle[4] = {}, w = 0, h = 0;
    if (!SubImage(rectangle, &w, &h))
        return nullptr;
    LtScreenBuffer buffer = MakeBuffer(width, height, rectangle, kColourPlane | kAlphaPlane);
    if (!buffer)
        return nullptr;
    // Alpha starts at 0 everywhere, so pixels that no edge touches let the scene through unchanged
    // in CompositeEdges.
    const LtData zero = RlDataReal(0.0, LtTypeFloat);
    if (LiScreenBufferClear(buffer, kAlphaPlane, &zero) != 0) {
        LiScreenBufferDestroy(buffer);
        return nullptr;
    }
    return buffer;
}

void SketchLineShadeEngine::DestroyEdgeBuffer(LtScreenBuffer buffer)
{
    if (buffer)
        LiScreenBufferDestroy(buffer);
}

LtStatus SketchLineShadeEngine::RenderEdges(int mode)
{
    LtNat32 width = 0, height = 0;
    if (!Resolution(&width, &height))
        return kRlSketchFailed;
    if (!ConfigureEdges(width, height))
        return kRlSketchFailed;
    LtScreenBuffer buffer = CreateEdgeBuffer(width, height);
    if (!buffer)
        return kRlSketchFailed;
    LtStatus status = 0;
    LtNat32 rectangle[4] = {}, w = 0, h = 0;
    // CreateEdgeBuffer can be overridden, so the sub-image is set here whichever version made the
    // buffer. It matters when the view renders only part of the full resolution.
    if (SubImage(rectangle, &w, &h) && (width > w || height > h))
        status |= LiScreenBufferSetSubImage(buffer, rectangle);
    LtShader background = LiBackgroundGet();
    // The background is taken away for the edge pass, since it would otherwise be drawn into the
    // edge buffer and then composed over the scene.
    LiBackgroundSet(nullptr);
    LtScreenBuffer current = LiScreenBufferGet();
    status |= LiScreenBufferSet(buffer);
    status |= Run(mode == 1 ? kNprFull : kNprPreview);
    LiBackgroundSet(background);
    // The scene's buffer has to be current again before CompositeEdges, which finds its target
    // through LiScreenBufferGet.
    LiScreenBufferSet(current);
    if (status == 0 && !CompositeEdges(buffer))
        status = kRlSketchFailed;
    DestroyEdgeBuffer(buffer);
    return status;
}

int SketchLineShadeEngine::CompositeEdges(LtScreenBuffer edges)
{
    LtScreenBuffer current = LiScreenBufferGet();
    LtNat32 view[4] = {}, own[4] = {}, theirs[4] = {}, w = 0, h = 0;
    if (!current || !SubImage(view, &w, &h) || LiScreenBufferGetSubImage(current, own) != 0 ||
        LiScreenBufferGetSubImage(edges, theirs) != 0)
        return 0;
    // Sizes are compared, not positions: {0, 99} and {100, 199} are both 100 wide and match. A
    // different width would make the scanline calls disagree with rows allocated for w pixels.
    auto same = [&](const LtNat32 *r) { return r[1] - r[0] + 1 == w && r[3] - r[2] + 1 == h; };
    if (!same(own) || !same(theirs))
        return 0;
    Scanline d(size_t{w} * 4), e(size_t{w} * 4);
    if (!d || !e)
        return 0;
    for (LtNat32 y = 0; y < h; ++y) {
        if (LiScreenBufferGetScanRGBAFloat(current, y, d.data) != 0 ||
            LiScreenBufferGetScanRGBAFloat(edges, y, e.data) != 0)
            continue;
        for (LtNat32 x = 0; x < w; ++x) {
            // The edge colour is taken as already weighted by its alpha, and alpha is composed in
            // the same way. With edge alpha 0.25, edge colour 0.1 and scene colour 0.4 the result
            // is 0.75 * 0.4 + 0.1 = 0.4.
            const double k = 1 - e.data[4 * x + 3];
            for (int c = 0; c < 4; ++c)
                d.data[4 * x + c] = k * d.data[4 * x + c] + e.data[4 * x + c];
        }
        LiScreenBufferSetScanRGBAFloat(current, y, d.data);
    }
    return 1;
}

// ---- The post-process base --------------------------------------------------------

LtStatus SketchPostprocessEngine::Render(int mode)
{
    LtShader background = LiBackgroundGet();
    // The scene is rendered without its background, so the post-process shaders do not work on it;
    // it is put under the finished picture afterwards.
    LiBackgroundSet(nullptr);
    LtShaderReference *list = MakePostprocessList();
    if (!list) {
        LiBackgroundSet(background);
        return kRlSketchFailed;
    }
    LtShaderReference *saved = LiPostprocessListGet();
    LtStatus status = LiPostprocessListSet(list);
    if (status == 0) {
        // Here any non-zero mode means full, while the line-shade passes take only 1 as full. The
        // post-process pass runs only on a scene pass that succeeded.
        status = Run(mode ? kFullPass : kIntermediatePass);
        if (status == 0)
            status = Run(mode ? kPostFull : kPostPreview);
    }
    // This has to come before CompositeBackgroundUnder, which reads the current background and
    // would find none.
    LiBackgroundSet(background);
    if (status == 0)
        status = CompositeBackgroundUnder();
    // The saved list goes back before the style's own is destroyed, so the renderer is not left
    // pointing at a destroyed list. This also runs after a failure.
    LiPostprocessListSet(saved);
    LiShaderReferenceDestroy(list, 1);
    return status;
}

// ---- The plain functions --------------------------------------------------------------

LtStatus RlSketchEngineDestroy(SketchStyleEngine *engine)
{
    if (!engine)
        return kRlSketchFailed;
    delete engine;
    return 0;
}

LtStatus RlSketchEngineSetParameter(SketchStyleEngine *engine, LtNat32 index, const LtData *value)
{
    return engine ? engine->SetParameter(index, value) : kRlSketchFailed;
}

LtStatus RlSketchEngineGetParameter(SketchStyleEngine *engine, LtNat32 index, LtData *value)
{
    return engine ? engine->GetParameter(index, value) : kRlSketchFailed;
}

LtStatus RlSketchEngineRender(SketchStyleEngine *engine, int mode)
{
    if (!engine)
        return kRlSketchFailed;
    // Starts as the caller's mode, so that mode stands unless RlSketchPassBegin writes another.
    int use = mode;
    LtStatus status = RlSketchPassBegin(mode, &use);
    // The styles' shaders draw from the kit's generator: it starts from the
    // same seed for every render, so a render repeats its picture, and the
    // host's sequence goes on afterwards as if nothing had drawn from it.
    const bool pushed = LiRandomPush() == 0;
    // Seeding happens only after a successful push, since without one it would overwrite the
    // host's own sequence with nothing to bring it back.
    if (pushed)
        LiRandomInitialise(kRenderSeed);
    status |= engine->Render(use);
    if (pushed)
        LiRandomPop();
    // The pass is ended even when the render failed, and its status is joined in, so a failure in
    // beginning, rendering or ending makes the result non-zero.
    status |= RlSketchPassEnd();
    return status;
}
