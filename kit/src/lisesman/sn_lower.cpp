// LiRLAMaterialToLower: the material of an entity rendered onto a unit
// square, lit by one fixed distant light, into a new image through the
// image driver "lidrvimg", with how often the material's texture space
// repeats the texture over one unit. Every piece of rendering state it
// changes is saved first and put back on every path.
#include "sn_lower.h"

#include "sn_dpipe.h"
#include "sn_notfy.h"
#include "lishader.h"
#include "sh_pipe.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace
{

// Statuses are gathered by OR and tested with `& 2`. Both codes here carry that bit (0x12 and
// 0x06), so adding either one stops the render and the repeat scales, however many calls succeed
// afterwards.
constexpr LtStatus kBadArgument = 0x20000012;
constexpr LtStatus kCannotMake = 0x40000006;
constexpr LtNat32 kColourClass = 0x50001, kReflectanceClass = 0x50002, kDisplacementClass = 0x50004,
                  kBackgroundClass = 0x50007, kLightClass = 0x50008, kPipelineClass = 0x5000E;
constexpr LtNat32 kPipelineControl = 0x50023, kDriverImageControl = 0x1A000E;
constexpr LtNat32 kScaleControl = 0x20004, kRefreshControl = 0x20005;
// Mode 33 is the one mode that has a scale of its own to save. Step 3 reads that scale and step 11
// writes it back in place of the mode.
constexpr LtNat32 kForcedRefresh = 6, kScaledRefresh = 33;
constexpr LtNat32 kAdvancedRender = 0x200002;
constexpr LtNat32 kMaterialVariable = 66;
// A wrapped texture that fits is drawn at this size on its longer side.
constexpr LtNat32 kWrappedSize = 192;
// The first size serves materials with no measurable wrapped texture. The second is enough for the
// average mode, whose image holds one flat colour.
constexpr LtNat32 kDefaultSize = 128, kAverageSize = 2;
// A texture coordinate step below this is taken as no repeat at all.
constexpr double kNoStep = 0.00001;

bool Linked()
{
    // A weak function that was not linked has a null address, so this has to pass before any of
    // them is called. The few not listed are tested where they are used: the average colour, the
    // primitive destroy and the shading calls of RepeatScales.
    return LiGeometryStateCreate && LiGeometryStateDestroy && LiGeometryStateGet && LiGeometryStateSet &&
           LiPrimitiveCreatePolygon && LiPrimitiveReferenceCreate && LiPrimitiveReferenceDestroy &&
           LiPrimitiveSetMaterial && LiPrimitiveListGet && LiPrimitiveListSet && LiBackgroundGet &&
           LiBackgroundSet && LiLightListGet && LiLightListSet && LiShaderReferenceCreate &&
           LiShaderReferenceAppend && LiShaderReferenceDestroy && LiImageCreate && LiImageAllocateData &&
           RlImageGetFields && RlImageSetFields && LiMaterialCreate && LiMaterialDestroy &&
           LiMaterialGetShader && LiMaterialSetShader && LiMaterialGetTextureSpace && LiShaderCreate &&
           LiShaderDestroy && LiShaderGetArg && LiShaderSetArg && LiShaderEnquire && LiShaderGetFlags;
}

LtData Real(double d)
{
    LtData v{};
    v.type = LtTypeFloat;
    v.value.d = d;
    return v;
}

LtData Triple(LtNat32 type, double x, double y, double z)
{
    LtData v{};
    v.type = type;
    v.value.v[0] = x, v.value.v[1] = y, v.value.v[2] = z;
    return v;
}


const char *NameOf(LtShader shader)
{
    LtNat32 shaderClass = 0, count = 0;
    const char *name = nullptr;
    const char *const *names = nullptr;
    // A null shader is never enquired, and a failed enquiry gives null even if it wrote a name.
    return shader && LiShaderEnquire(shader, &shaderClass, &name, &count, &names) == 0 ? name : nullptr;
}

bool Named(LtShader shader, const char *name)
{
    const char *own = NameOf(shader);
    // A shader without a name matches nothing, and strcmp never sees a null pointer.
    return own && std::strcmp(own, name) == 0;
}

bool Differs(double x)
{
    // The tolerance grows with x and is about 0.00003 near 1. So 1.00002 still counts as 1 and
    // 1.0001 does not. A NaN compares false and counts as no difference.
    return std::fabs(x - 1.0) >= 0.00001 * (std::fabs(x) + 2.0);
}

// A new shader with its arguments, or none (the half-made shader goes).
LtShader MakeShader(LtNat32 shaderClass, const char *name,
                    std::initializer_list<std::pair<const char *, LtData>> arguments)
{
    LtShader shader = LiShaderCreate(shaderClass, name);
    // Once the shader is null, from a failed creation or a failed argument, the remaining rounds
    // do nothing. Any non-zero status drops the shader here, which is stricter than the `& 2` test
    // used for the render.
    for (const auto &[argument, value] : arguments)
        if (shader && LiShaderSetArg(shader, argument, &value) != 0) {
            LiShaderDestroy(shader);
            shader = nullptr;
        }
    return shader;
}

// The size of the texture a wrapped colour shader draws; false when it
// cannot be had, which skips the sizing.
bool TextureSize(LtShader colour, LtNat32 *w, LtNat32 *h)
{
    LtImageFields fields{};
    LtData image{};
    // An image already in memory wins over the file name, and the file is not tried if that image
    // cannot be measured. The sizes are written before they are tested for zero, so they mean
    // something only when the answer is true.
    if (LiShaderGetArg(colour, "image", &image) == 0 && image.value.ptr)
        return RlImageGetFields(static_cast<LtImage>(image.value.ptr), &fields) == 0 &&
               (*w = fields.width, *h = fields.height, *w && *h);
    LtData file{};
    if (LiShaderGetArg(colour, "file name", &file) != 0 || file.type != LtTypeString || !file.value.str ||
        !*file.value.str)
        return false;
    LtImage read = LiImageRead(file.value.str);
    if (!read)
        return false;
    // The image is read only to be measured. Its fields are taken first, because it is destroyed
    // before the answer is returned.
    const bool ok = RlImageGetFields(read, &fields) == 0 && fields.width && fields.height;
    LiImageDestroy(read);
    *w = fields.width, *h = fields.height;
    return ok;
}

// Everything the reduction changes, as it was before.
struct SavedState
{
    // These handles are borrowed from the modules that hold them. Restore installs them again and
    // destroys none of them.
    LtGeometryState geometry;
    LtShaderReference *lights;
    LtReference *primitives;
    LtView view;
    LtNat32 width, height;
    double aspect;
    // True only if there was a current view and its size could be read; otherwise width, height
    // and aspect hold nothing to write back.
    bool resolution;
    LtShader background;
    _LtDriver *driver;
    LtData driverImage;
    bool hasDriverImage;
};

SavedState Save()
{
    // This has to run before any work object is installed, or the work object itself would be
    // recorded as the state to return to.
    SavedState s{};
    s.geometry = LiGeometryStateGet();
    s.lights = LiLightListGet();
    s.primitives = LiPrimitiveListGet();
    s.view = LiViewGet();
    s.resolution = s.view && LiViewGetResolution(s.view, &s.width, &s.height, &s.aspect) == 0;
    s.background = LiBackgroundGet();
    s.driver = LiDriverGet();
    s.hasDriverImage = LiControlGet(kDriverImageControl, &s.driverImage) == 0;
    return s;
}

// The work objects of one reduction; none where not made.
struct Work
{
    // Restore frees whatever is not null here, so a step that fails half way needs no clean-up of
    // its own for these objects.
    LtGeometryState geometry = nullptr;
    LtView view = nullptr;
    LtMaterial material = nullptr;
    LtShader clouds = nullptr, light = nullptr, surface = nullptr, pipeline = nullptr;
    // Once this ring exists the light goes with it: Restore destroys the ring together with its
    // shader, and frees `light` by itself only when no ring was made.
    LtShaderReference *lights = nullptr;
    LtReference *square = nullptr;
    // Holds a value only while pipelineInstalled is true.
    LtData savedPipeline{};
    bool pipelineInstalled = false;
};

LtStatus Restore(const SavedState &s, Work &w)
{
    // The rule of the order is that a saved object is made current before the work object it
    // replaces is destroyed, so no module is left holding a freed one. A failing call does not end
    // the sequence; its status is added and the rest still runs.
    LtStatus status = LiLightListSet(s.lights);
    status |= LiGeometryStateSet(s.geometry);
    status |= LiViewSet(s.view);
    if (s.resolution)
        status |= LiViewSetResolution(s.view, s.width, s.height, s.aspect);
    if (w.view)
        LiViewDestroy(w.view);
    if (w.geometry)
        LiGeometryStateDestroy(w.geometry);
    if (w.lights)
        LiShaderReferenceDestroy(w.lights, 1);
    else if (w.light)
        LiShaderDestroy(w.light);
    // The old list goes in first, since the current one may be the work square's ring that is
    // freed next.
    status |= LiPrimitiveListSet(s.primitives);
    if (w.square)
        LiPrimitiveReferenceDestroy(w.square, 1);
    if (s.driver)
        status |= LiDriverSet(s.driver);
    if (s.hasDriverImage)
        status |= LiControlSet(kDriverImageControl, &s.driverImage);
    status |= LiBackgroundSet(s.background);
    if (w.clouds)
        LiShaderDestroy(w.clouds);
    // The pipeline shader may exist without having been installed, when the old control value
    // could not be read. So installing and freeing are tracked apart.
    if (w.pipelineInstalled)
        status |= LiControlSet(kPipelineControl, &w.savedPipeline);
    if (w.pipeline)
        LiShaderDestroy(w.pipeline);
    if (w.surface)
        LiShaderDestroy(w.surface);
    // The material goes last, after the square that was drawn with it.
    if (w.material)
        LiMaterialDestroy(w.material);
    return status;
}

// The repeat scales of the material's texture space: the texture
// coordinates it gives one unit apart. The space runs on the shading
// module's shader globals, at the points (0, 0, 0) and (1, 1, 0) with the
// coordinates equal to the point's; what was there is put back.
void RepeatScales(LtMaterial material, LtShader colour, double *u, double *v)
{
    LtNat32 flags = 0;
    // On this and the other early returns u and v are left alone, so the caller has to preset
    // them; it sets both to 1.
    LtShader space = LiMaterialGetTextureSpace(material);
    if (!colour || !space || LiShaderGetFlags(colour, 0, &flags) != 0 || (flags != 1 && flags != 3) ||
        !RlShadingContextGet || !LiShaderGlobalsReset || !LiShaderReset || !LiShaderExecute)
        return;
    RlShadingContext *c = RlShadingContextGet();
    RlShaderGlobals *g = c ? c->shaderGlobals : nullptr;
    if (!g || LiShaderGlobalsReset() != 0)
        return;
    // P is a pointer and is aimed at a local array below. It must be put back before returning, or
    // the globals would keep the address of a dead stack variable.
    double *const savedP = g->P;
    LiShaderReset(space);
    double result[2][2];
    for (int corner = 0; corner < 2; ++corner) {
        const double at = corner;
        double point[3] = {at, at, 0};
        g->P = point;
        // Set anew for each corner, because the texture space leaves its result in these same two
        // fields.
        g->s = g->t = at;
        LiShaderExecute(space);
        result[corner][0] = g->s, result[corner][1] = g->t;
    }
    g->P = savedP;
    // The scale is the inverse of the step. If s goes from 0 to 0.25 over the unit, du is 0.25 and
    // u becomes 4. A constant coordinate gives 1 rather than a division by zero.
    const double du = std::fabs(result[1][0] - result[0][0]), dv = std::fabs(result[1][1] - result[0][1]);
    *u = du < kNoStep ? 1.0 : 1.0 / du;
    *v = dv < kNoStep ? 1.0 : 1.0 / dv;
}

} // namespace

LtStatus LiRLAMaterialToLower(LtEntity entity, LtNat32 mode, LtImage *imageOut, double *uOut, double *vOut)
{
    // Refused before Save, so nothing has been changed and none of the outputs is written.
    if (!entity || !imageOut || !uOut || !vOut || mode > 1 || !Linked())
        return kBadArgument;
    LtStatus status = 0;
    // Step 1: what is changed is saved; the work objects are made.
    const SavedState saved = Save();
    Work w;
    w.geometry = LiGeometryStateCreate();
    w.view = LiViewCreate();
    w.material = LiMaterialCreate();
    w.clouds = MakeShader(kBackgroundClass, "clouds",
                          {{"scale", Real(2.5)},
                           {"background colour", Triple(LtTypeColour, 0.38, 0.67, 1.0)},
                           {"detail", RlDataNat32(2, LtTypeInt32)}});
    // A missing work object only clears `render`. The function runs on to the end, since Restore
    // is what frees the objects that were made.
    bool render = w.geometry && w.view && w.material && w.clouds;
    if (!render)
        status |= kCannotMake;

    // Step 2: the entity's material, and the size of the image.
    LtData variable{};
    // A variable of another type is not taken as a material; it ends in the bad argument branch
    // below.
    LtMaterial source =
        LiEntityGetVariable(entity, kMaterialVariable, &variable) == 0 && variable.type == LtTypeGenericPtr
            ? static_cast<LtMaterial>(variable.value.ptr)
            : nullptr;
    LtNat32 width = kDefaultSize, height = kDefaultSize;
    // Right and top are the far edges of the square, cx and cy its centre, where the camera looks.
    // These defaults describe the full unit square.
    double right = 1, top = 1, cx = 0.5, cy = 0.5, factor = 1;
    bool average = false, wrapped = false;
    double colourValue[3] = {};
    LtShader colour = nullptr;
    LtData savedAspect{}, savedScale{};
    double aspectRatio = 1, scale = 1;
    if (source && mode == 1) {
        // A missing service yields kBadArgument, which carries the failure bit, so one test covers
        // both cases.
        const LtStatus averaged =
            LiMaterialGetAverageColour ? LiMaterialGetAverageColour(source, colourValue) : kBadArgument;
        if (averaged & 2) {
            status |= averaged;
            render = false;
        } else {
            average = true;
            width = height = kAverageSize;
        }
    } else if (source) {
        // This is the entity's own shader, not a copy. Whatever is set on it below has to be
        // undone before returning.
        colour = LiMaterialGetShader(source, kColourClass);
        const bool wrappedImage =
            colour && (Named(colour, "wrapped image") || Named(colour, "wrapped filtered image"));
        if (wrappedImage && LiShaderGetArg(colour, "aspect ratio", &savedAspect) == 0 &&
            LiShaderGetArg(colour, "scale", &savedScale) == 0) {
            aspectRatio = savedAspect.value.d;
            scale = savedScale.value.d;
            if (Differs(aspectRatio) || Differs(scale)) {
                const LtData one = Real(1.0);
                // Both arguments are set to 1 for the render, and the old values are multiplied
                // into the repeat scales at the end instead. The flag records that the shader has
                // to be given them back.
                wrapped = true;
                LiShaderSetArg(colour, "aspect ratio", &one);
                LiShaderSetArg(colour, "scale", &one);
            }
        }
        LtNat32 tw = 0, th = 0;
        if (wrappedImage && TextureSize(colour, &tw, &th)) {
            if (tw > kRlLowerImageLimit || th > kRlLowerImageLimit) {
                // A texture this large would make an image of whatever size
                // its file claims; it is refused instead.
                status |= kBadArgument;
                render = false;
            } else if (tw <= kWrappedSize && th <= kWrappedSize) {
                // The longer side becomes 192 and the other follows: 100 by 50 gives 192 by 96.
                // Neither can round to zero, since the smallest case is 192 * 1 / 192 = 1.
                width = height = kWrappedSize;
                if (tw > th)
                    height = static_cast<LtNat32>(std::lround(double(kWrappedSize) * th / tw));
                else if (th > tw)
                    width = static_cast<LtNat32>(std::lround(double(kWrappedSize) * tw / th));
            } else {
                width = tw, height = th;
            }
            // The square takes the texture's shape with its longer side kept at 1. A texture of
            // 200 by 100 gives top 0.5, cy 0.25 and factor 0.5.
            if (tw > th) {
                top = double(th) / tw;
                cy = double(th) / (2.0 * tw);
                factor = double(th) / tw;
            } else if (th > tw) {
                right = double(tw) / th;
                cx = double(tw) / (2.0 * th);
                factor = double(tw) / th;
            }
        }
    } else {
        status |= kBadArgument;
        render = false;
    }

    // Step 3: the geometry module's refresh mode is forced for the render.
    LtData refresh{}, savedScaleControl{};
    bool refreshChanged = false;
    // If the mode is already the forced one, or cannot be read, nothing is set and step 11 has
    // nothing to undo.
    if (LiControlGet(kRefreshControl, &refresh) == 0 && refresh.value.n32 != kForcedRefresh) {
        if (refresh.value.n32 == kScaledRefresh)
            LiControlGet(kScaleControl, &savedScaleControl);
        // Written back in the type the module holds it in (an enumeration).
        const LtData forced = RlDataNat32(kForcedRefresh, refresh.type);
        refreshChanged = LiControlSet(kRefreshControl, &forced) == 0;
    }

    // Step 4: the square, the view, the background.
    const double positions[12] = {0, 0, 0, right, 0, 0, right, top, 0, 0, top, 0};
    // The second coordinate runs downwards: it is 1 at the two bottom corners and 0 at the two top
    // ones, so the texture's origin falls on the upper left corner.
    const double texture[8] = {0, 1, 1, 1, 1, 0, 0, 0};
    // The ids pair with `data` by position: 1025 with the corners, 1034 with the texture
    // coordinates.
    const LtNat32 ids[2] = {1025, 1034};
    const double *const data[2] = {positions, texture};
    LtPrimitive square = render ? LiPrimitiveCreatePolygon(4, 2, ids, data) : nullptr;
    // Without a ring nothing owns the polygon, so it is destroyed here. The test after this one
    // then covers both a missing polygon and a missing ring, and `square` is not used again.
    if (square && !(w.square = LiPrimitiveReferenceCreate(square)) && LiPrimitiveDestroy)
        LiPrimitiveDestroy(square);
    if (render && !w.square) {
        status |= kCannotMake;
        render = false;
    }
    if (render) {
        status |= LiGeometryStateSet(w.geometry);
        status |= LiPrimitiveListSet(w.square);
        status |= LiViewSet(w.view);
        status |= LiViewAutoClipping(w.view);
        status |= LiBackgroundSet(w.clouds);
    }

    // Step 5: the square's material.
    if (render && average) {
        LtShader plain =
            MakeShader(kColourClass, "plain",
                       {{"colour", Triple(LtTypeColour, colourValue[0], colourValue[1], colourValue[2])}});
        if (!plain) {
            status |= kCannotMake;
            render = false;
        } else {
            status |= LiMaterialSetShader(w.material, plain);
            LiShaderDestroy(plain);
        }
    } else if (render) {
        w.surface = LiShaderCreate(kReflectanceClass, "constant");
        if (!w.surface) {
            status |= kCannotMake;
            render = false;
        } else {
            if (colour)
                status |= LiMaterialSetShader(w.material, colour);
            LtShader displacement = LiMaterialGetShader(source, kDisplacementClass);
            // The displacement needs both the shader on the material and a pipeline that applies
            // it, so a material without one leaves the pipeline control alone.
            if (displacement && !Named(displacement, "none")) {
                status |= LiMaterialSetShader(w.material, displacement);
                w.pipeline = LiShaderCreate(kPipelineClass, "add displacement");
                if (!w.pipeline) {
                    status |= kCannotMake;
                    // The pipeline is installed only when the old one could be read, since
                    // otherwise it could not be put back.
                    render = false;
                } else if (LiControlGet(kPipelineControl, &w.savedPipeline) == 0) {
                    LtData installed = RlDataPointer(w.pipeline);
                    installed.type = LtTypeShader;
                    // Set before the call, so that Restore writes the old pipeline back even if
                    // this set fails.
                    w.pipelineInstalled = true;
                    status |= LiControlSet(kPipelineControl, &installed);
                }
            }
            status |= LiMaterialSetShader(w.material, w.surface);
        }
    }
    // Tested again because step 5 may have cleared it. While it is true, `square` is not null.
    if (render)
        status |= LiPrimitiveSetMaterial(square, w.material);

    // Step 6: the one light.
    if (render) {
        // The location has unit length: the squares are about 0.125, 0.375 and 0.5. It lies on the
        // +z side, the side the camera looks from.
        w.light = MakeShader(
            kLightClass, "distant",
            {{"location", Triple(LtTypePoint, 0.3536, 0.6124, 0.7071)}, {"intensity", Real(1.08)}});
        w.lights = w.light ? LiShaderReferenceAppend(nullptr, LiShaderReferenceCreate(w.light)) : nullptr;
        if (!w.lights) {
            status |= kCannotMake;
            render = false;
        } else {
            status |= LiLightListSet(w.lights);
        }
    }

    // Step 7: the render into a new image.
    bool rendered = false;
    LtImage image = render ? LiImageCreate() : nullptr;
    if (render) {
        LtImageFields fields{};
        _LtDriver *driver = LiDriverFindFromName("lidrvimg");
        if (!image || RlImageGetFields(image, &fields) != 0) {
            status |= kCannotMake;
        } else if (!driver) {
            status |= kBadArgument;
        } else {
            // The fields were read first, so only these three change. They must be in place before
            // the data is allocated.
            fields.width = width, fields.height = height, fields.bitsPerPixel = 24;
            status |= RlImageSetFields(image, &fields);
            status |= LiViewSetResolution(w.view, width, height, 1.0);
            const double eye[3] = {cx, cy, 1}, at[3] = {cx, cy, 0}, up[3] = {0, 1, 0};
            // The eye stands one unit in front of the centre. The last argument stays just under
            // the square's shorter side: for 200 by 100 it is 0.495 against a height of 0.5.
            status |= LiViewSetPinhole(w.view, eye, at, up, 1, 0.99 * factor);
            // Done again here, because the camera was not yet placed when step 4 did it.
            status |= LiViewAutoClipping(w.view);
            status |= LiDriverSet(driver);
            const LtStatus allocated = LiImageAllocateData(image);
            status |= allocated;
            const LtData handed = RlDataPointer(image);
            // The status holds every failure so far, so one failed step anywhere is enough to skip
            // the render, and then the driver's image control is not touched either.
            if (!(status & 2) && !(LiControlSet(kDriverImageControl, &handed) & 2)) {
                status |= LiExecute(kAdvancedRender);
                rendered = true;
            }
        }
    }
    // The caller owns the image from here on. When nothing was rendered the image is destroyed and
    // *imageOut is not written.
    if (rendered)
        *imageOut = image;
    else if (image)
        LiImageDestroy(image);

    // Step 8: everything put back.
    status |= Restore(saved, w);
    if (wrapped) {
        LiShaderSetArg(colour, "aspect ratio", &savedAspect);
        LiShaderSetArg(colour, "scale", &savedScale);
    }

    // Steps 9 and 10: the repeat scales.
    double u = 1, v = 1;
    if (!(status & 2) && source && !average) {
        RepeatScales(source, colour, &u, &v);
        // The values taken off the shader come back in here. With scale 2 and aspect ratio 1.5,
        // scales of 1 become u = 3 and v = 2, since the aspect ratio acts on u alone.
        if (wrapped && Differs(scale))
            u *= scale, v *= scale;
        if (wrapped && Differs(aspectRatio))
            u *= aspectRatio;
    }
    *uOut = u, *vOut = v;

    // Step 11: the refresh mode as it was.
    if (refreshChanged) {
        // `refresh` still holds the mode found in step 3. For mode 33 the scale control is the one
        // written back, for any other mode the refresh control.
        if (refresh.value.n32 == kScaledRefresh)
            status |= LiControlSet(kScaleControl, &savedScaleControl);
        else
            status |= LiControlSet(kRefreshControl, &refresh);
    }
    return status;
}
