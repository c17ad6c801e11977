// Thumbnail preview scenes: a sphere before checkered walls for materials
// (or a square seen straight from above for a material whose colour is an
// image), a small room with a box and a ball for light studios, and a red
// cube on a wide floor for render styles. Each scene is built in code on
// the first thumbnail of its kind and rendered at 48 by 48 pixels through
// its own session view; the entity shown is referenced into the scene for
// the one render and unbound right after it, so that a long run of
// thumbnails leaves each scene as it was built.
#include "sn_thumb.h"

#include "LcTagIntObjects.h"
#include "LcTagIntShader.h"
#include "ligeom.h"
#include "limemman.h"
#include "limeshio.h"
#include "sn_arciv.h"
#include "sn_bind.h"
#include "sn_dir.h"
#include "sn_emask.h"
#include "sn_entty.h"
#include "sn_envmp.h"
#include "sn_evars.h"
#include "sn_fgbg.h"
#include "sn_geom.h"
#include "sn_icon.h"
#include "sn_light.h"
#include "sn_mat.h"
#include "sn_notfy.h"
#include "sn_prim.h"
#include "sn_ref.h"
#include "sn_scene.h"
#include "sn_sess.h"
#include "sn_shidx.h"
#include "sn_texsp.h"
#include "sn_updat.h"
#include "sn_utils.h"
#include "sn_vars.h"
#include "sn_view.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace
{

constexpr LtStatus kBadArgument = 0x20000012, kNoMemory = 0x20000006;
constexpr LtNat32 kQuiet = 0x40000001, kBindInto = 0x40030000, kRemove = 0x10000;
// Flags 0x02, 0x10 and 0x80 added to whatever a preview entity has.
constexpr LtNat32 kPreviewMarks = 0x40000092;
constexpr LtNat32 kEntityFlags = 0x88009;
constexpr LtNat32 kColourSlotKind = 192, kTextureSpaceKind = 13, kImageColourIndex = 25;
constexpr LtNat32 kStudioState = 0x62800A;
constexpr LtNat32 kStyleFlags = 0x1100006, kStyleIndex = 0x1108002, kWireFrameStyle = 1395;
// State flag: notification 213 has been sent.
constexpr LtNat32 kNotified = 0x4;
// The session-manager option that keeps a material's texture space off
// the flat square.
constexpr LtNat32 kNoPlaneTextureSpace = 0x8;

RlThumbnailState *g_state = nullptr;

struct Point
{
    double x, y, z;
};

// The length scale: authored lengths are divided by it unless it is 1 to
// within the relative tolerance below.
double g_scale = 1.0;
double L(double v)
{
    return v / g_scale;
}
Point L(Point p)
{
    return {L(p.x), L(p.y), L(p.z)};
}
void TakeScale()
{
    const double s = RlSessionScale();
    g_scale = std::fabs(s - 1.0) >= (std::fabs(s) + 2.0) * 0.00001 && s != 0.0 ? s : 1.0;
}

LtData Real(double v)
{
    LtData d{};
    d.type = LtTypeFloat;
    d.value.d = v;
    return d;
}
LtData Triple(LtNat32 type, Point p)
{
    LtData d{};
    d.type = type;
    d.value.v[0] = p.x;
    d.value.v[1] = p.y;
    d.value.v[2] = p.z;
    return d;
}
const Point kWhite{1, 1, 1};

LtStatus Set(LtEntity entity, LtNat32 code, const LtData &value)
{
    return entity ? RlEntitySetVariable(entity, code, &value) : kNoMemory;
}

void Arg(LtShader shader, const char *name, const LtData &value)
{
    if (shader && LiShaderSetArg)
        LiShaderSetArg(shader, name, &value);
}

LtShader Shader(LtNat32 shaderClass, const char *name)
{
    return LiShaderCreate ? LiShaderCreate(shaderClass, name) : nullptr;
}

void Drop(LtShader shader)
{
    if (shader && LiShaderDestroy)
        LiShaderDestroy(shader);
}

// Marks a preview entity and binds it quietly into its parent; an entity
// that cannot be bound (or has no parent to go into) is destroyed, so
// that nothing of a scene is left outside it. Answers the entity, none
// when it is gone (or was never made).
LtEntity MarkAndBind(LtEntity entity, LtEntity parent)
{
    if (!entity)
        return nullptr;
    Set(entity, kEntityFlags, RlDataNat32(kPreviewMarks, LtTypeBitfield));
    if (!parent || (RlEntitySetEntity(entity, parent, nullptr, kBindInto) & 2)) {
        RlEntityDestroy(entity, kQuiet);
        return nullptr;
    }
    return entity;
}

LtEntity Directory(const char *name)
{
    return MarkAndBind(RlDirectoryEntityCreate(name, kRlMaskAllEntities), g_state->root);
}

// A preview material: a plain colour and a matte reflectance, then the two
// "none" shaders of the state. None when the kit cannot make one.
LtMaterial PreviewMaterial(Point colour, double ambient, double diffuse, LtShader colourShader = nullptr)
{
    LtMaterial material = LiMaterialCreate ? LiMaterialCreate() : nullptr;
    if (!material || !LiMaterialSetShader) {
        Drop(colourShader);
        return material;
    }
    if (!colourShader) {
        colourShader = Shader(kRlShaderColour, "plain");
        Arg(colourShader, "colour", Triple(LtTypeColour, colour));
    }
    LtShader reflectance = Shader(kRlShaderReflectance, "matte");
    Arg(reflectance, "ambient factor", Real(ambient));
    Arg(reflectance, "diffuse factor", Real(diffuse));
    for (LtShader s : {colourShader, reflectance, g_state->none[0], g_state->none[1]})
        if (s)
            LiMaterialSetShader(material, s);
    Drop(colourShader);
    Drop(reflectance);
    return material;
}

void DropMaterial(LtMaterial material)
{
    if (material && LiMaterialDestroy)
        LiMaterialDestroy(material);
}

LtPrimitive Polygon(std::initializer_list<Point> corners)
{
    if (!LiPrimitiveCreatePolygon)
        return nullptr;
    double points[12] = {};
    int i = 0;
    for (const Point &p : corners) {
        const Point q = L(p);
        points[i++] = q.x;
        points[i++] = q.y;
        points[i++] = q.z;
    }
    const double *data = points;
    return LiPrimitiveCreatePolygon(4, 1, g_state->properties, &data);
}

// A box of six quads over eight corners, the faces given as corner numbers.
LtPrimitive Mesh(const Point (&corners)[8], const LtNat32 (&faces)[24])
{
    if (!LiPrimitiveCreateMesh)
        return nullptr;
    double points[24];
    for (int i = 0; i < 8; ++i) {
        const Point q = L(corners[i]);
        points[3 * i] = q.x;
        points[3 * i + 1] = q.y;
        points[3 * i + 2] = q.z;
    }
    static const LtNat32 kCounts[6] = {4, 4, 4, 4, 4, 4};
    const double *data = points;
    return LiPrimitiveCreateMesh(6, nullptr, kCounts, faces, 1, g_state->properties, &data);
}

// A sphere of the shape builder, moved by a translation.
LtPrimitive Sphere(double radius, LtNat32 flags, Point at)
{
    const double parameters[4] = {L(radius), 0, 0, 0};
    LtPrimitive p = RlGeometryCreateShape(kRlShapeSphere, flags, parameters, nullptr);
    if (!p || !LiPrimitiveSetTransform)
        return p;
    if (LtTransform t = LiTransformCreate()) {
        const Point q = L(at);
        const LtFloat move[3] = {q.x, q.y, q.z};
        LiTransformTranslate(t, move);
        LiPrimitiveSetTransform(p, t);
        LiTransformDestroy(t);
    }
    return p;
}

// The primitive entity of a preview primitive, bound into its parent: it
// takes the primitive over, with its flag 0x2 raised and the material and
// texture space (when given) wrapped in entities of its name under it.
LtEntity RlThumbnailPrimitiveEntityCreate(LtEntity parent, const char *name, LtPrimitive primitive,
                                          LtMaterial material, LtShader space)
{
    if (!primitive)
        return nullptr;
    LtReference *ring = LiPrimitiveReferenceCreate ? LiPrimitiveReferenceCreate(primitive) : nullptr;
    if (!ring) {
        LiPrimitiveDestroy(primitive);
        return nullptr;
    }
    if (material && LiPrimitiveSetMaterial)
        LiPrimitiveSetMaterial(primitive, material);
    if (space && LiPrimitiveSetTextureSpace)
        LiPrimitiveSetTextureSpace(primitive, space);
    ring = LiPrimitiveReferenceAppend(nullptr, ring);
    LtEntity e = RlPrimitiveEntityCreate(name, kRlPrimitiveRing, reinterpret_cast<LtPrimitiveCell *>(ring));
    if (!e) {
        LiPrimitiveReferenceDestroy(ring, 1);
        return nullptr;
    }
    if (!MarkAndBind(e, parent))
        return nullptr;
    Set(e, 0xA0C001, RlDataNat32(0x40000002, LtTypeBitfield));
    if (material)
        MarkAndBind(RlMaterialEntityCreate(name, material), e);
    if (space)
        MarkAndBind(RlTextureSpaceEntityCreate(name, space), e);
    return e;
}

// Appends a primitive to the scene's list (the entity owns the primitive;
// the list only points at it).
void Remember(RlThumbnailScene *s, LtPrimitive primitive)
{
    if (!primitive || !LiPrimitiveReferenceCreate)
        return;
    if (LtReference *node = LiPrimitiveReferenceCreate(primitive))
        s->primitives = LiPrimitiveReferenceAppend(s->primitives, node);
}

// A preview primitive: the entity as above, bound into the scene's scenery, and the
// primitive remembered in the scene's list.
LtEntity PreviewPrimitive(RlThumbnailScene *s, LtEntity scenery, const char *name, LtPrimitive primitive,
                          LtMaterial material, LtShader space, bool castsShadows = true)
{
    if (primitive && !castsShadows)
        LiPrimitiveSetShadowCast(primitive, 0);
    if (!scenery && primitive) {
        LiPrimitiveDestroy(primitive);
        primitive = nullptr;
    }
    LtEntity e = RlThumbnailPrimitiveEntityCreate(scenery, name, primitive, material, space);
    DropMaterial(material);
    Drop(space);
    if (e)
        Remember(s, primitive);
    return e;
}

LtShader Plane(double scale, Point origin, Point normal, Point up)
{
    LtShader space = Shader(kRlShaderTextureSpace, "arbitrary plane");
    Arg(space, "scale", Real(L(scale)));
    Arg(space, "aspect ratio", Real(1.0));
    Arg(space, "origin", Triple(LtTypePoint, L(origin)));
    Arg(space, "normal vector", Triple(LtTypeVector, normal));
    Arg(space, "up", Triple(LtTypeVector, up));
    return space;
}

LtShader WrappedImage(const char *file)
{
    LtShader colour = Shader(kRlShaderColour, "wrapped image");
    LtData name{};
    name.type = LtTypeString;
    name.value.str = file;
    Arg(colour, "file name", name);
    return colour;
}

// A session view over a pinhole camera, rendering the scene given.
LtEntity View(const char *name, Point from, Point to, Point up, LtNat32 projection, double angle,
              LtEntity scene, LtNat32 method)
{
    LtView view = LiViewCreate();
    if (!view)
        return nullptr;
    const Point f = L(from), t = L(to);
    const double e[3] = {f.x, f.y, f.z}, a[3] = {t.x, t.y, t.z}, u[3] = {up.x, up.y, up.z};
    LiViewSetPinhole(view, e, a, u, projection, angle);
    LtEntity sessionView = RlPreviewViewCreate(name, view, method);
    LiViewDestroy(view);
    if (sessionView && scene)
        Set(sessionView, 0xB08408, RlDataPointer(scene));
    return sessionView;
}

// A studio of an ambient and a distant light, bound into the scene.
void Studio(LtEntity scene, double ambient, double distant, Point location)
{
    LtEntity studio = RlLightStudioEntityCreate("$Light studio");
    Set(studio, 0x60800A, RlDataNat32(0, LtTypeEnum));
    Set(studio, 0x60C001, RlDataNat32(0x40000010, LtTypeBitfield));
    if (LtShader a = Shader(kRlShaderLight, "ambient")) {
        Arg(a, "intensity", Real(ambient));
        MarkAndBind(RlLightEntityCreate("$Ambient", a), studio);
    }
    if (LtShader d = Shader(kRlShaderLight, "distant")) {
        Arg(d, "intensity", Real(distant));
        Arg(d, "location", Triple(LtTypePoint, L(location)));
        Arg(d, "to", Triple(LtTypePoint, {0, 0, 0}));
        Arg(d, "shadows", RlDataNat32(1, LtTypeBoolean));
        Arg(d, "shadow resolution", RlDataNat32(256, LtTypeInt32));
        Arg(d, "shadow quality", RlDataNat32(8, LtTypeInt32));
        Arg(d, "shadow softness", Real(2.0));
        MarkAndBind(RlLightEntityCreate("$Distant", d), studio);
    }
    MarkAndBind(studio, scene);
}

// The scenery that holds a scene's geometry.
LtEntity Scenery(LtEntity scene, const char *name)
{
    LtEntity scenery = MarkAndBind(RlSceneryEntityCreate(name, nullptr), scene);
    Set(scenery, 0x90C001, RlDataNat32(0x2000, LtTypeBitfield));
    Set(scenery, 0x90800B, RlDataNat32(0, LtTypeEnum));
    Set(scenery, 0x90800A, RlDataNat32(0, LtTypeEnum));
    return scenery;
}

// The two "none" shaders every preview material ends with, made with the
// first scene: the kit initialises the session manager before the shader
// libraries have declared their prototypes.
void MakeNoneShaders()
{
    for (LtShader &s : g_state->none)
        if (!s)
            s = Shader(kRlShaderTransparency, "none");
}

RlThumbnailScene *NewScene()
{
    MakeNoneShaders();
    auto *s = static_cast<RlThumbnailScene *>(LiAllocate(sizeof(RlThumbnailScene)));
    if (s)
        *s = RlThumbnailScene{};
    return s;
}

RlThumbnailScene *MaterialSceneCreate()
{
    RlThumbnailScene *s = NewScene();
    if (!s)
        return nullptr;
    TakeScale();
    LtEntity directory = Directory("$General material");
    s->scene = MarkAndBind(RlSceneEntityCreate("$Material scene"), directory);
    LtEntity scenery = Scenery(s->scene, "$Material scenery");

    const Point at{-0.6, -0.2, -0.2};
    LtShader outer = Shader(kRlShaderTextureSpace, "spherical");
    Arg(outer, "latitude scale", Real(g_scale));
    Arg(outer, "longitude scale", Real(g_scale));
    Arg(outer, "origin", Triple(LtTypePoint, {1, 0, 0}));
    Arg(outer, "axis direction", Triple(LtTypeVector, {0, 0, 1}));
    LtShader inner = outer && LiShaderCopy ? LiShaderCopy(outer) : nullptr;
    PreviewPrimitive(s, scenery, "$Outer sphere", Sphere(1.7, 0, at), nullptr, outer);
    PreviewPrimitive(s, scenery, "$Inner sphere", Sphere(1.3, kRlShapeReversed, at), nullptr, inner, false);

    PreviewPrimitive(s, scenery, "$Shadowed",
                     Polygon({{-3, -2.5, -2.4}, {2.5, -2.5, -2.4}, {2.5, 2.7, -2.4}, {-3, 2.7, -2.4}}),
                     PreviewMaterial(kWhite, 1.2, 1.2), nullptr, false);
    PreviewPrimitive(s, scenery, "$Back",
                     Polygon({{-2.4, -2, -2}, {-2.4, 4, -2}, {-2.4, 4, 1.2}, {-2.4, -2, 1.2}}),
                     PreviewMaterial(kWhite, 4.5, 1.0, WrappedImage("textures/patterns/bluegreychecks.tif")),
                     Plane(1.6, {-2, -2, -2}, {1, 0, 0}, {0, 0, 1}));
    PreviewPrimitive(s, scenery, "$Floor", Polygon({{-2.4, -2, -2}, {0, -2, -2}, {0, 4, -2}, {-2.4, 4, -2}}),
                     PreviewMaterial(kWhite, 2.5, 0.9, WrappedImage("textures/patterns/bluewhitechecks.tif")),
                     Plane(1.6, {-2.4, -2, -2}, {0, 0, 1}, {1, 0, 0}));
    PreviewPrimitive(s, scenery, "$Left",
                     Polygon({{-2.4, -2, 1.2}, {0, -2, 1.2}, {0, -2, -4}, {-2.4, -2, -4}}),
                     PreviewMaterial(kWhite, 5.0, 0.9, WrappedImage("textures/patterns/blackgreychecks.tif")),
                     Plane(1.6, {-2, -2, -2}, {0, 1, 0}, {0, 0, 1}), false);

    // The background: a plain white one, composed with a graduated one
    // when the shader index has the composite background.
    LtShader plain = RlShaderIndexCreateShader(kRlShaderBackground, 88);
    Arg(plain, "colour", Triple(LtTypeColour, kWhite));
    LtEntity primary = RlBackgroundEntityCreate("primary shader", plain);
    Drop(plain);
    LtShader composed = RlShaderIndexCreateShader(kRlShaderBackground, 406);
    if (composed) {
        LtEntity background = RlBackgroundEntityCreate("$Background", composed);
        Drop(composed);
        LtShader graduated = Shader(kRlShaderBackground, "graduated");
        Arg(graduated, "top colour", Triple(LtTypeColour, {0.7, 0.7, 0.7}));
        Arg(graduated, "bottom colour", Triple(LtTypeColour, {1.2, 1.2, 1.2}));
        LtEntity secondary = graduated ? RlBackgroundEntityCreate("secondary shader", graduated) : nullptr;
        Drop(graduated);
        MarkAndBind(primary, background);
        MarkAndBind(secondary, background);
        MarkAndBind(background, s->scene);
    } else {
        MarkAndBind(primary, s->scene);
    }

    Studio(s->scene, 0.1, 0.9, {3, -2, 5});
    s->view = View("$General material", {3.0, -5.4687, 1.4}, {-0.919165, -0.623629, -0.7}, {0, 0, 1}, 2,
                   41.5548, s->scene, 0x890001);
    return s;
}

RlThumbnailPlane *PlaneCreate()
{
    auto *p = static_cast<RlThumbnailPlane *>(LiAllocate(sizeof(RlThumbnailPlane)));
    if (!p)
        return nullptr;
    *p = RlThumbnailPlane{};
    MakeNoneShaders();
    TakeScale();
    LtEntity directory = Directory("$Wrapped image material");
    LtMaterial material = LiMaterialCreate ? LiMaterialCreate() : nullptr;
    if (material && LiMaterialSetShaderByPrototype && LiMaterialSetShader) {
        LiMaterialSetShaderByPrototype(material, kRlShaderColour, "plain");
        LiMaterialSetShaderByPrototype(material, kRlShaderReflectance, "constant");
        for (LtShader s : g_state->none)
            if (s)
                LiMaterialSetShader(material, s);
    }
    LtShader space = Shader(kRlShaderTextureSpace, "arbitrary plane");
    p->primitive = RlThumbnailPrimitiveEntityCreate(directory, "$Wrapped-image plane",
                                                    Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}),
                                                    material, space);
    DropMaterial(material);
    Drop(space);
    if (p->primitive) {
        LtEntityRef list = nullptr;
        RlEntityGetChildren(p->primitive, RlEntityMaskForFlag(3), 0x1000002, &list);
        p->material = list ? list->entity : nullptr;
        RlEntityRefListFree(list);
    }
    p->view =
        View("$Wrapped-image view", {0.5, 0.5, 1.0}, {0.5, 0.5, 0}, {0, 1, 0}, 1, L(1.0), nullptr, 0x200001);
    Set(p->view, 0xB0800B, RlDataNat32(0x40000410, LtTypeBitfield));
    if (p->view && p->primitive) {
        LtData show[3] = {RlDataNat32(4), RlDataNat32(255), RlDataPointer(p->primitive)};
        RlEntityAction(p->view, 0xB08003, show);
    }
    return p;
}

RlThumbnailScene *StudioSceneCreate()
{
    RlThumbnailScene *s = NewScene();
    if (!s)
        return nullptr;
    TakeScale();
    LtEntity directory = Directory("$Studio");
    s->scene = MarkAndBind(RlSceneEntityCreate("$Studio scene"), directory);

    static const Point kRoom[8] = {{0.8, -0.5, -0.5}, {0.8, 0.5, -0.5}, {-0.5, 0.5, -0.5}, {-0.5, -0.5, -0.5},
                                   {0.8, -0.5, 0.5},  {0.8, 0.5, 0.5},  {-0.5, 0.5, 0.5},  {-0.5, -0.5, 0.5}};
    static const LtNat32 kInward[24] = {0, 1, 2, 3, 7, 6, 5, 4, 4, 5, 1, 0,
                                        5, 6, 2, 1, 6, 7, 3, 2, 7, 4, 0, 3};
    LtEntity scenery = Scenery(s->scene, "$Studio icon scenery");
    LtMaterial room = PreviewMaterial(kWhite, 1.0, 1.0);
    if (LtPrimitive mesh = Mesh(kRoom, kInward); scenery)
        RlThumbnailPrimitiveEntityCreate(scenery, "$Studio icon scenery box", mesh, room, nullptr);
    else if (mesh)
        LiPrimitiveDestroy(mesh);
    DropMaterial(room);

    static const Point kBox[8] = {
        {-0.276383, 0.0996048, -0.5},           {-0.073488101, -0.0127449, -0.5},
        {0.061517902, 0.23106501, -0.5},        {-0.141377, 0.343414, -0.5},
        {-0.276383, 0.0996048, -0.26193701},    {-0.073488101, -0.0127449, -0.26193701},
        {0.061517902, 0.23106501, -0.26193701}, {-0.141377, 0.343414, -0.26193701}};
    static const LtNat32 kOutward[24] = {3, 2, 1, 0, 4, 5, 6, 7, 0, 1, 5, 4,
                                         1, 2, 6, 5, 2, 3, 7, 6, 3, 0, 4, 7};
    PreviewPrimitive(s, scenery, "$Studio box", Mesh(kBox, kOutward), PreviewMaterial(kWhite, 1.0, 1.0),
                     nullptr);
    PreviewPrimitive(s, scenery, "$Studio sphere", Sphere(0.178, 0, {0.159, -0.144, -0.315}),
                     PreviewMaterial(kWhite, 1.0, 1.0), nullptr);

    s->view = View("$Studio icon view", {1.73205, -0.1, -0.15}, {0, 0, -0.35}, {0, 0, 1}, 2, 27.4, s->scene,
                   0x200002);
    return s;
}

RlThumbnailScene *RenderStyleSceneCreate()
{
    RlThumbnailScene *s = NewScene();
    if (!s)
        return nullptr;
    TakeScale();
    LtEntity directory = Directory("$Render Style");
    s->scene = MarkAndBind(RlSceneEntityCreate("$Render Style scene"), directory);

    LtEntity scenery = Scenery(s->scene, "$Render Style icon scenery");
    LtPrimitive ground =
        Polygon({{100, -100, -0.5}, {100, 100, -0.5}, {-100, 100, -0.5}, {-100, -100, -0.5}});
    if (ground)
        LiPrimitiveSetShadowCast(ground, 0);
    LtMaterial floor = PreviewMaterial(kWhite, 1.2, 1.2);
    if (scenery)
        RlThumbnailPrimitiveEntityCreate(scenery, "$Render Style icon scenery base", ground, floor, nullptr);
    else if (ground)
        LiPrimitiveDestroy(ground);
    DropMaterial(floor);

    LtShader white = Shader(kRlShaderBackground, "plain");
    Arg(white, "colour", Triple(LtTypeColour, kWhite));
    MarkAndBind(white ? RlBackgroundEntityCreate("$Render style background", white) : nullptr, s->scene);
    Drop(white);

    Studio(s->scene, 0.4, 0.6, {1.32, -0.39, 2.5});

    static const Point kCube[8] = {{0.5, -0.5, -0.5}, {0.5, 0.5, -0.5}, {-0.5, 0.5, -0.5}, {-0.5, -0.5, -0.5},
                                   {0.5, -0.5, 0.5},  {0.5, 0.5, 0.5},  {-0.5, 0.5, 0.5},  {-0.5, -0.5, 0.5}};
    static const LtNat32 kFaces[6][4] = {{3, 2, 1, 0}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                         {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    LtMaterial red = PreviewMaterial({1, 0, 0}, 1.0, 1.0);
    for (const auto &f : kFaces) {
        LtMaterial copy = red && LiMaterialCopy ? LiMaterialCopy(red) : nullptr;
        PreviewPrimitive(s, scenery, "$Render style box",
                         Polygon({kCube[f[0]], kCube[f[1]], kCube[f[2]], kCube[f[3]]}), copy, nullptr);
    }
    DropMaterial(red);

    s->view = View("$Render Style icon view", {0.662, 1.413, 0.8}, {-0.039, 0.073, -0.103}, {0, 0, 1}, 2,
                   60.0, s->scene, 0x200004);
    return s;
}

// The preview's view shows the scene's primitives through the session
// view's content of the kind (20 materials, 21 light studios, 22 render
// styles), whose primitive draws them with the entity shown, and renders
// the scene itself with the method the scene was built with. The content
// is set once the scene is the state's, since setting it asks for the
// scene.
void ShowScene(RlThumbnailScene *s, LtNat32 type)
{
    if (!s->view)
        return;
    LtData method{};
    const bool hadMethod = RlEntityGetVariable(s->view, 0xB08014, &method) == 0;
    LtData content[3] = {RlDataNat32(4),
                         RlDataNat32(type == 3   ? 20
                                     : type == 6 ? 21
                                                 : 22),
                         RlDataPointer(nullptr)};
    RlEntityAction(s->view, 0xB08003, content);
    if (hadMethod)
        Set(s->view, 0xB08014, method);
    if (s->scene)
        Set(s->view, 0xB08408, RlDataPointer(s->scene));
}

// The scene of an entity type, built when it is not there yet; none for a
// type without one or when its record cannot be made.
RlThumbnailScene *SceneOf(LtNat32 type, LtStatus *status)
{
    RlThumbnailScene **slot = type == 3    ? &g_state->material
                              : type == 6  ? &g_state->studio
                              : type == 17 ? &g_state->style
                                           : nullptr;
    *status = slot ? 0 : kBadArgument;
    if (!slot || *slot)
        return slot ? *slot : nullptr;
    *slot = type == 3 ? MaterialSceneCreate() : type == 6 ? StudioSceneCreate() : RenderStyleSceneCreate();
    if (!*slot)
        *status = kNoMemory;
    else
        ShowScene(*slot, type);
    return *slot;
}

// A reference to `target`, marked and bound into `into`; none when either
// cannot be had.
LtEntity Reference(const char *name, LtEntity target, LtEntity into)
{
    if (!target || !into)
        return nullptr;
    return MarkAndBind(RlReferenceEntityCreate(name, nullptr, target), into);
}

void Unbind(LtEntity reference)
{
    if (reference)
        RlEntityDestroy(reference, kQuiet);
}

// The first child of a kind, none when there is none.
LtEntity FirstChild(LtEntity entity, LtNat32 kind)
{
    LtEntityRef list = nullptr;
    RlEntityGetChildren(entity, RlEntityMaskForFlag(kind), 0x1000000, &list);
    LtEntity first = list ? list->entity : nullptr;
    RlEntityRefListFree(list);
    return first;
}

LtStatus MaterialThumbnail(LtEntity material, LtNat32 flags, LtImage *image)
{
    LtEntity colour = (flags & 0x1) ? FirstChild(material, kColourSlotKind) : nullptr;
    LtData index{};
    if (colour && RlEntityGetVariable(colour, 0x408002, &index) == 0 &&
        (index.value.n32 & 0xFFFF) == kImageColourIndex) {
        if (!g_state->plane && !(g_state->plane = PlaneCreate()))
            return kNoMemory;
        RlThumbnailPlane &p = *g_state->plane;
        LtEntity ref = Reference("$Material ref", colour, p.material);
        LtEntity space = nullptr;
        if (!(g_snState && (g_snState->optionFlags & kNoPlaneTextureSpace)))
            space = Reference("$Material tex-sp ref", FirstChild(material, kTextureSpaceKind), p.material);
        if (p.primitive)
            RlEntityUpdate(p.primitive, 0, nullptr);
        const LtStatus status = p.view ? RlPreviewViewRender(p.view, image) : kNoMemory;
        Unbind(space);
        Unbind(ref);
        return status;
    }
    LtStatus status = 0;
    RlThumbnailScene *s = SceneOf(3, &status);
    if (!s)
        return status;
    // The spheres have no material of their own: the view's content
    // primitives take the one shown, which their first two parts (the
    // spheres) wear.
    if (!s->view)
        return kNoMemory;
    LtData bind[3] = {RlDataNat32(3), RlDataPointer(material), RlDataNat32(4)};
    if (status = RlEntityAction(s->view, 0xB08004, bind); status & 2)
        return status;
    status = RlPreviewViewRender(s->view, image);
    // The material leaves the content primitives again: the scene keeps
    // nothing of an entity its owner may destroy next.
    if (RlSessionViewRecord *r = RlSessionViewRecordOf(s->view))
        if (auto *last = static_cast<LtReference *>(r->primitives)) {
            LtReference *node = last;
            do {
                node = node->next;
                RlPrimitiveSetEntity(static_cast<_LtPrimitive *>(node->object), 3, nullptr);
            } while (node != last);
        }
    return status;
}

LtStatus StudioThumbnail(LtEntity studio, LtImage *image)
{
    LtStatus status = 0;
    RlThumbnailScene *s = SceneOf(6, &status);
    if (!s)
        return status;
    LtEntity ref = Reference("$Studio Reference", studio, s->scene);
    if (!ref)
        return kNoMemory;
    LtData saved{};
    if (status = RlEntityGetVariable(studio, kStudioState, &saved); status & 2) {
        Unbind(ref);
        return status;
    }
    Set(studio, kStudioState, RlDataNat32(0, LtTypeEnum));
    status = s->view ? RlPreviewViewRender(s->view, image) : kNoMemory;
    RlEntitySetVariable(studio, kStudioState, &saved);
    Unbind(ref);
    return status;
}

LtStatus StyleThumbnail(LtEntity style, LtImage *image)
{
    LtStatus status = 0;
    RlThumbnailScene *s = SceneOf(17, &status);
    if (!s)
        return status;
    if (!s->view)
        return kNoMemory;
    LtData flags{};
    if (RlEntityGetVariable(style, kStyleFlags, &flags) == 0 && (flags.value.n32 & 0x1)) {
        if (!(g_state->flags & kNotified)) {
            g_state->flags |= kNotified;
            RlSessionNotify(2, 213, {});
        }
        LtData index{};
        const bool wire =
            RlEntityGetVariable(style, kStyleIndex, &index) == 0 && index.value.n32 == kWireFrameStyle;
        Set(s->view, 0xB08014, RlDataNat32(wire ? 0xA0001 : 0xC0003, LtTypeEnum));
        return RlPreviewViewRender(s->view, image);
    }
    // The preview view takes a style of no container into its slot itself
    // (one in a container through a reference): such a style leaves the
    // view again after the render, or the next thumbnail would release it
    // from the slot and destroy the application's style.
    const bool freeStanding = !RlEntityGetParent(style);
    Set(s->view, 0xB08035, RlDataPointer(style));
    status = RlPreviewViewRender(s->view, image);
    if (freeStanding && RlEntityGetParent(style) == s->view)
        RlEntitySetEntity(style, nullptr, nullptr, kRemove);
    return status;
}

void DestroyScene(RlThumbnailScene *s, LtStatus *status)
{
    if (!s)
        return;
    if (s->scene)
        *status |= RlEntityDestroy(s->scene, kQuiet);
    if (s->view)
        *status |= RlEntityDestroy(s->view, kQuiet);
    if (s->primitives && LiPrimitiveReferenceDestroy)
        LiPrimitiveReferenceDestroy(s->primitives, 0);
    LiDeallocate(s);
}

} // namespace

const RlThumbnailState *RlThumbnailsState()
{
    return g_state;
}

LtStatus RlThumbnailRender(LtEntity entity, LtNat32 flags, LtImage *image)
{
    if (!g_state || !entity || !image)
        return kBadArgument;
    LtNat32 link = 0;
    switch (RlEntityGetType(entity, &link)) {
    case 3:
        return MaterialThumbnail(entity, flags, image);
    case 6:
        return StudioThumbnail(entity, image);
    case 17:
        return StyleThumbnail(entity, image);
    default:
        return kBadArgument;
    }
}

LtStatus RlThumbnailScenePrimitives(LtNat32 type, LtReference **primitives)
{
    if (primitives)
        *primitives = nullptr;
    if (!g_state || !primitives)
        return kBadArgument;
    LtStatus status = 0;
    if (RlThumbnailScene *s = SceneOf(type, &status))
        *primitives = s->primitives;
    return status;
}

LtStatus RlThumbnailSceneCopy(LtNat32 type, LtEntity *scene, LtEntity *configuration)
{
    if (scene)
        *scene = nullptr;
    if (configuration)
        *configuration = nullptr;
    if (!g_state)
        return kBadArgument;
    LtStatus status = 0;
    RlThumbnailScene *s = SceneOf(type, &status);
    if (!s)
        return status;
    if (configuration) {
        RlSessionViewRecord *r = s->view ? RlSessionViewRecordOf(s->view) : nullptr;
        auto found = r ? r->table.find(23) : decltype(r->table.end()){};
        if (!r || found == r->table.end() || !found->second)
            return kBadArgument;
        if (!(*configuration = RlEntityCopy(found->second, nullptr, 2)))
            return kNoMemory;
    }
    if (scene && !(*scene = s->scene ? RlEntityCopy(s->scene, nullptr, 2) : nullptr)) {
        if (configuration && *configuration) {
            RlEntityDestroy(*configuration, kQuiet);
            *configuration = nullptr;
        }
        return kNoMemory;
    }
    return 0;
}

LtStatus RlThumbnailsInitialise()
{
    if (g_state)
        return kBadArgument;
    auto *st = static_cast<RlThumbnailState *>(LiAllocate(sizeof(RlThumbnailState)));
    if (!st)
        return kNoMemory;
    *st = RlThumbnailState{};
    st->properties[0] = 1025;
    st->properties[1] = 1030;
    st->width = st->height = kRlPreviewSize;
    g_state = st;
    return 0;
}

LtStatus RlThumbnailsStart()
{
    if (!g_state)
        return kBadArgument;
    if (g_state->root)
        return 0;
    g_state->root = RlDirectoryEntityCreate("$Thumbnails", kRlMaskAllEntities);
    if (!g_state->root)
        return kNoMemory;
    g_state->archive = RlArchiveEntityCreate("$Thumbnails", nullptr, g_state->root);
    if (!g_state->archive)
        return kNoMemory;
    Set(g_state->root, kEntityFlags, RlDataNat32(kPreviewMarks, LtTypeBitfield));
    return 0;
}

LtStatus RlThumbnailsPurge()
{
    return g_state ? 0 : kBadArgument;
}

LtStatus RlThumbnailsTerminate()
{
    if (!g_state)
        return kBadArgument;
    RlThumbnailState *st = g_state;
    LtStatus status = 0;
    // The content markers hold copies of the scenes' primitives, with their
    // materials: they go first.
    for (LtNat32 marker : {20u, 21u, 22u})
        RlPrimitiveMarkerForget(marker);
    DestroyScene(st->material, &status);
    DestroyScene(st->studio, &status);
    DestroyScene(st->style, &status);
    if (st->plane) {
        if (st->plane->view)
            status |= RlEntityDestroy(st->plane->view, kQuiet);
        LiDeallocate(st->plane);
    }
    for (LtShader s : st->none)
        Drop(s);
    if (st->archive)
        status |= RlEntityDestroy(st->archive, kQuiet);
    else if (st->root)
        status |= RlEntityDestroy(st->root, kQuiet);
    LiDeallocate(st);
    g_state = nullptr;
    return status;
}
