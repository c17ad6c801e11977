// Preview images: the session views they are rendered through, and the
// material class's icon scene, a checkered floor with two walls under a
// studio of an ambient and a spot light holding a sphere seen in
// perspective, beside a flat square seen straight from above for
// materials whose colour is an image.
#include "sn_icon.h"

#include "LcTagIntObjects.h"
#include "LcTagIntShader.h"
#include "liiomgr.h"
#include "limemman.h"
#include "limeshio.h"
#include "sn_api.h"
#include "sn_bind.h"
#include "sn_emask.h"
#include "sn_entty.h"
#include "sn_evars.h"
#include "sn_geom.h"
#include "sn_fgbg.h"
#include "sn_light.h"
#include "sn_mat.h"
#include "sn_notfy.h"
#include "sn_prim.h"
#include "sn_ref.h"
#include "sn_scene.h"
#include "sn_texsp.h"
#include "sn_updat.h"
#include "sn_utils.h"
#include "sn_view.h"

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace
{

constexpr LtStatus kNoMemory = 0x20000006;
constexpr LtNat32 kPartlyMade = 0x40000001, kBindInto = 0x40030000;
constexpr LtNat32 kColourSlotFlag = 192, kImageColourIndex = 25;
// The request of a preview render: synchronous and interrupting.
constexpr LtNat32 kPreviewRequest = 0x840000;

struct Point
{
    double x, y, z;
};

LtStatus Set(LtEntity entity, LtNat32 code, const LtData &value)
{
    return entity ? RlEntitySetVariable(entity, code, &value) : kNoMemory;
}

LtStatus SetArg(LtShader shader, const char *name, LtData value)
{
    return shader && LiShaderSetArg ? LiShaderSetArg(shader, name, &value) : 2;
}

LtData PointArg(Point p)
{
    LtData d{};
    d.type = LtTypePoint;
    d.value.v[0] = p.x;
    d.value.v[1] = p.y;
    d.value.v[2] = p.z;
    return d;
}

LtShader MakeShader(LtNat32 shaderClass, const char *name)
{
    return LiShaderCreate ? LiShaderCreate(shaderClass, name) : nullptr;
}

void DestroyShader(LtShader shader)
{
    if (shader && LiShaderDestroy)
        LiShaderDestroy(shader);
}

// Binds a into b; a that cannot be bound is destroyed.
void BindInto(LtEntity a, LtEntity b)
{
    if (a && b && (RlEntitySetEntity(a, b, nullptr, kBindInto) & 2))
        RlEntityDestroy(a, kPartlyMade);
}

// A primitive entity over a ring of primitives, which it then owns, with
// its flag 0x2 raised.
LtEntity PrimitiveEntity(const char *name, LtReference *ring)
{
    if (!ring)
        return nullptr;
    LtEntity e = RlPrimitiveEntityCreate(name, kRlPrimitiveRing, reinterpret_cast<LtPrimitiveCell *>(ring));
    if (!e) {
        if (LiPrimitiveReferenceDestroy)
            LiPrimitiveReferenceDestroy(ring, 1);
        return nullptr;
    }
    Set(e, 0xA0C001, RlDataNat32(0x40000002, LtTypeBitfield));
    return e;
}

// A one-node ring of a primitive; the primitive is destroyed when no node
// can be had.
LtReference *Ring(LtPrimitive primitive)
{
    if (!primitive)
        return nullptr;
    LtReference *node = LiPrimitiveReferenceCreate && LiPrimitiveReferenceAppend
                            ? LiPrimitiveReferenceCreate(primitive)
                            : nullptr;
    if (!node) {
        if (LiPrimitiveDestroy)
            LiPrimitiveDestroy(primitive);
        return nullptr;
    }
    return LiPrimitiveReferenceAppend(nullptr, node);
}

// A polygon through four corners given by their positions.
LtPrimitive Quad(std::initializer_list<Point> corners)
{
    if (!LiPrimitiveCreatePolygon)
        return nullptr;
    double points[12];
    int i = 0;
    for (const Point &p : corners) {
        points[i++] = p.x;
        points[i++] = p.y;
        points[i++] = p.z;
    }
    const LtNat32 position = 0x401;
    const double *data = points;
    return LiPrimitiveCreatePolygon(4, 1, &position, &data);
}

// A texture-space entity over a shader of class 0x50005 with the point
// arguments given, bound into a primitive entity.
void TextureSpace(LtEntity into, const char *name, const char *shaderName,
                  std::initializer_list<std::pair<const char *, Point>> points)
{
    LtShader shader = MakeShader(0x50005, shaderName);
    if (!shader || !into)
        return DestroyShader(shader);
    for (const auto &[argument, p] : points)
        SetArg(shader, argument, PointArg(p));
    if (std::string_view(shaderName) == "arbitrary plane" && points.size() == 1) {
        LtData scale{};
        scale.type = LtTypeFloat;
        scale.value.d = 1.12;
        SetArg(shader, "scale", scale);
    }
    LtEntity space = RlTextureSpaceEntityCreate(name, shader);
    DestroyShader(shader);
    BindInto(space, into);
}

// A kit material of the shaders given by prototype, else a copy of the
// default material, as a material entity.
LtEntity MaterialOf(const char *name, std::initializer_list<std::pair<LtNat32, const char *>> shaders)
{
    LtMaterial material = LiMaterialCreate ? LiMaterialCreate() : nullptr;
    LtStatus status = material && LiMaterialSetShaderByPrototype ? 0 : 2;
    for (const auto &[shaderClass, prototype] : shaders)
        if (!(status & 2))
            status |= LiMaterialSetShaderByPrototype(material, shaderClass, prototype);
    if ((status & 2) && material && LiMaterialDestroy) {
        LiMaterialDestroy(material);
        material = nullptr;
    }
    LtEntity e = RlMaterialEntityCreate(name, material);
    if (material && LiMaterialDestroy)
        LiMaterialDestroy(material);
    return e;
}

// The light takes over its shader, also when it fails.
LtEntity Light(const char *name, LtShader shader)
{
    return shader ? RlLightEntityCreate(name, shader) : nullptr;
}

// A session view on a new kit view with a pinhole camera, showing a scene.
LtEntity PinholeView(const char *name, Point eye, Point at, Point up, LtNat32 projection, double angle,
                     LtEntity shown, LtNat32 method)
{
    LtView view = LiViewCreate();
    if (!view)
        return nullptr;
    const double e[3] = {eye.x, eye.y, eye.z}, a[3] = {at.x, at.y, at.z}, u[3] = {up.x, up.y, up.z};
    LiViewSetPinhole(view, e, a, u, projection, angle);
    LtEntity sessionView = RlPreviewViewCreate(name, view, method);
    LiViewDestroy(view);
    if (sessionView)
        Set(sessionView, 0xB08408, RlDataPointer(shown));
    return sessionView;
}

// The view's object: the primitive entity it draws.
void Show(LtEntity view, LtEntity primitive)
{
    if (!view || !primitive)
        return;
    LtData show[3] = {RlDataNat32(4), RlDataNat32(255), RlDataPointer(primitive)};
    RlEntityAction(view, 0xB08003, show);
}

void BuildPerspective(RlMaterialIconScene *s)
{
    s->scene = RlSceneEntityCreate("$Material scene");
    LtEntity scenery = RlSceneryEntityCreate("$Material scenery", nullptr);
    Set(scenery, 0x90C001, RlDataNat32(0x2000, LtTypeBitfield));
    Set(scenery, 0x90800B, RlDataNat32(0, LtTypeEnum));
    Set(scenery, 0x90800A, RlDataNat32(0, LtTypeEnum));
    BindInto(scenery, s->scene);

    LtEntity floor = PrimitiveEntity(
        "$Material icon base", Ring(Quad({{1.4, -1.4, 0}, {1.4, 1.4, 0}, {-1.4, 1.4, 0}, {-1.4, -1.4, 0}})));
    BindInto(floor, scenery);
    LtMaterial checker = LiMaterialCreate ? LiMaterialCreate() : nullptr;
    if (checker) {
        LtShader colour = MakeShader(kRlShaderColour, "wrapped checker");
        LtShader reflectance = MakeShader(kRlShaderReflectance, "plastic");
        const bool made = colour && reflectance && LiMaterialSetShader &&
                          !(LiMaterialSetShader(checker, colour) & 2) &&
                          !(LiMaterialSetShader(checker, reflectance) & 2);
        DestroyShader(colour);
        DestroyShader(reflectance);
        if (!made && LiMaterialDestroy) {
            LiMaterialDestroy(checker);
            checker = nullptr;
        }
    }
    LtEntity floorMaterial = RlMaterialEntityCreate("$Material icon checker base", checker);
    if (checker && LiMaterialDestroy)
        LiMaterialDestroy(checker);
    BindInto(floorMaterial, floor);
    TextureSpace(floor, "$Material icon tex-sp", "arbitrary plane", {{"origin", {1.4, 1.4, 0}}});

    LtReference *walls = Ring(Quad({{1.4, -1.4, 0}, {-1.4, -1.4, 0}, {-1.4, -1.4, 2.8}, {1.4, -1.4, 2.8}}));
    if (LtReference *second =
            Ring(Quad({{-1.4, -1.4, 0}, {-1.4, 1.4, 0}, {-1.4, 1.4, 2.8}, {-1.4, -1.4, 2.8}}))) {
        if (walls)
            walls = LiPrimitiveReferenceAppend(walls, second);
        else if (LiPrimitiveReferenceDestroy)
            LiPrimitiveReferenceDestroy(second, 1);
    }
    BindInto(PrimitiveEntity("$Material icon sides", walls), scenery);

    LtEntity studio = RlLightStudioEntityCreate("$Material icon studio");
    Set(studio, 0x60800A, RlDataNat32(0, LtTypeEnum));
    Set(studio, 0x60C001, RlDataNat32(0x40000010, LtTypeBitfield));
    BindInto(Light("$Material icon ambient", MakeShader(0x50008, "ambient")), studio);
    LtShader spot = MakeShader(0x50008, "spot");
    SetArg(spot, "location", PointArg({1, 5, 3}));
    SetArg(spot, "to", PointArg({0, 0, 1}));
    SetArg(spot, "shadows", RlDataNat32(1, LtTypeBoolean));
    BindInto(Light("$Material icon spot", spot), studio);
    BindInto(studio, s->scene);

    s->view = PinholeView("$Material icon view", {2.0, 1.75, 1.8}, {0, 0, 1}, {0, 0, 1}, 2, 60.0, s->scene,
                          0x200002);

    const double sphere[4] = {0.9, 0.0, 0.0, 1.0};
    s->sphere = PrimitiveEntity("$Material icon sphere", Ring(RlGeometryCreateShape(3, 0, sphere, nullptr)));
    TextureSpace(s->sphere, "$Material icon sph tex-sp", "spherical",
                 {{"centre point", {0, 0, 1}}, {"origin", {1, 0, 1}}});
    Show(s->view, s->sphere);
}

void BuildFlat(RlMaterialIconScene *s)
{
    s->imageScene = RlSceneryEntityCreate("$Material icon wi-scene", reinterpret_cast<void *>(uintptr_t{1}));
    s->imageView = PinholeView("$Material icon wi-view", {0.5, 0.5, 1.0}, {0.5, 0.5, 0}, {0, 1, 0}, 1, 1.0,
                               s->imageScene, 0x200001);
    Set(s->imageView, 0xB0800B, RlDataNat32(0x40000420, LtTypeBitfield));

    s->plane =
        PrimitiveEntity("$Material icon plane", Ring(Quad({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}})));
    s->planeMaterial = MaterialOf("$Material icon wi-mat", {{kRlShaderColour, "wrapped image"},
                                                            {kRlShaderReflectance, "constant"},
                                                            {kRlShaderTransparency, "none"},
                                                            {kRlShaderDisplacement, "none"}});
    if (s->planeMaterial && s->plane &&
        (RlEntitySetEntity(s->planeMaterial, s->plane, nullptr, kBindInto) & 2)) {
        RlEntityDestroy(s->planeMaterial, kPartlyMade);
        s->planeMaterial = nullptr;
    }
    TextureSpace(s->plane, "$Material icon plane tex-sp", "arbitrary plane", {});
    Show(s->imageView, s->plane);
}

// The shader-index number of a material's colour slot entity; 0 when it
// has none (the current user may not write the material, for one). The
// listing makes the slot entities that are missing.
LtNat32 ColourSlot(LtEntity material, LtEntity *slot)
{
    *slot = nullptr;
    LtEntityRef list = nullptr;
    RlEntityGetChildren(material, RlEntityMaskForFlag(kColourSlotFlag), 0x1000000, &list);
    RlEntityRefListFree(list);
    void *data = nullptr;
    if (!RlEntityIsOfType(material, kRlMaterialClass) || (RlEntityGetData(material, &data) & 2) || !data)
        return 0;
    *slot = static_cast<RlMaterialEntityData *>(data)->slot[0];
    LtData index{};
    if (!*slot || (RlEntityGetVariable(*slot, 0x408002, &index) & 2))
        return 0;
    return index.value.n32 & 0xFFFF;
}

} // namespace

LtEntity RlPreviewViewCreate(const char *name, void *view, LtNat32 method)
{
    void *driver = RlSessionViewImageDriver();
    if (!driver)
        driver = RlSessionGetDriver(0);
    LtEntity sessionView =
        RlSessionViewCreate(name, reinterpret_cast<LtEntity>(uintptr_t{1}), driver, nullptr, view);
    if (!sessionView)
        return nullptr;
    const LtData side = RlDataNat32(kRlPreviewSize), render = RlDataNat32(method, LtTypeEnum);
    const LtStatus status = RlEntitySetVariable(sessionView, 0xB08015, &side) |
                            RlEntitySetVariable(sessionView, 0xB08016, &side) |
                            RlEntitySetVariable(sessionView, 0xB08014, &render);
    if (status & 2) {
        RlEntityDestroy(sessionView, kPartlyMade);
        return nullptr;
    }
    return sessionView;
}

LtStatus RlPreviewViewRender(LtEntity view, LtImage *image)
{
    LtImage made = LiImageCreate ? LiImageCreate() : nullptr;
    if (!made)
        return kNoMemory;
    // The image is the view's device: it gets the view's size and its
    // pixels here, so that the driver the view renders through draws into
    // it.
    LtData side{};
    LtImageFields fields{};
    fields.width = RlEntityGetVariable(view, 0xB08015, &side) & 2 ? kRlPreviewSize : side.value.n32;
    side = LtData{};
    fields.height = RlEntityGetVariable(view, 0xB08016, &side) & 2 ? kRlPreviewSize : side.value.n32;
    fields.bitsPerPixel = 24;
    LtStatus status = RlImageSetFields && LiImageAllocateData ? RlImageSetFields(made, &fields) : kNoMemory;
    if (!(status & 2))
        status = LiImageAllocateData(made);
    if (status & 2) {
        LiImageDestroy(made);
        return status;
    }
    const LtData output = RlDataPointer(made);
    status = RlEntitySetVariable(view, 0xB08018, &output);
    if (!(status & 2)) {
        // Rendered at once on this thread (0x800000), interrupting and
        // requeuing a running render (0x40000), with the view's own
        // selectors: the image is the caller's as soon as this returns.
        LtData render[1] = {RlDataNat32(kPreviewRequest)};
        status = RlEntityAction(view, 0xB08001, render);
    }
    // The image goes to the caller or away: the view must not point at it.
    const LtData none = RlDataPointer(reinterpret_cast<void *>(uintptr_t{1}));
    RlEntitySetVariable(view, 0xB08018, &none);
    if (status & 2) {
        LiImageDestroy(made);
        return status;
    }
    if (*image)
        LiImageDestroy(*image);
    *image = made;
    return status;
}

RlMaterialIconScene *RlMaterialIconSceneCreate()
{
    auto *s = static_cast<RlMaterialIconScene *>(LiAllocate(sizeof(RlMaterialIconScene)));
    if (!s)
        return nullptr;
    *s = RlMaterialIconScene{};
    BuildPerspective(s);
    BuildFlat(s);
    return s;
}

void RlMaterialIconSceneDestroy(RlMaterialIconScene *s)
{
    if (!s)
        return;
    // The plane material goes with the plane.
    for (LtEntity e : {s->sphere, s->scene, s->view, s->plane, s->imageScene, s->imageView})
        if (e)
            RlEntityDestroy(e, kPartlyMade);
    LiDeallocate(s);
}

void RlPreviewScenesRelease()
{
    if (RlMaterialClassData *classes = RlMaterialClasses()) {
        RlMaterialIconSceneDestroy(classes->iconScene);
        classes->iconScene = nullptr;
    }
    RlForegroundBackgroundIconRelease();
}

LtStatus RlMaterialEntityIconRender(LtEntity material, LtImage *image)
{
    RlMaterialClassData *classes = RlMaterialClasses();
    if (!material || !image || !classes)
        return 0x20000012;
    if (!classes->iconScene && !(classes->iconScene = RlMaterialIconSceneCreate()))
        return kNoMemory;
    RlMaterialIconScene &s = *classes->iconScene;
    LtEntity colour = nullptr;
    const bool flat = ColourSlot(material, &colour) == kImageColourIndex;
    LtEntity view = flat ? s.imageView : s.view;
    LtEntity into = flat ? s.planeMaterial : s.sphere;
    if (!view || !into)
        return kNoMemory;
    LtEntity reference = RlReferenceEntityCreate(flat ? "$Material icon wi-ref" : "$Material icon ref",
                                                 nullptr, flat ? colour : material);
    if (!reference)
        return kNoMemory;
    if (LtStatus status = RlEntitySetEntity(reference, into, nullptr, kBindInto); status & 2) {
        RlEntityDestroy(reference, kPartlyMade);
        return status;
    }
    return RlPreviewViewRender(view, image);
}
