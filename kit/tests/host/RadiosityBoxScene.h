// The radiosity scene a host test or fuzz target builds over the shipped
// library: the road's box on its floor before a wall, under one point
// light, in a session of its own with its scene and a scan-line session
// view drawing into "lidrvimg" images; the view's radiosity control and a
// render of the view now. Each call answers whether it went through, so
// that test fixtures and fuzz targets alike can use it.
#pragma once

#include "KitHost.h"

#include "liitface.h"
#include "liradios.h"
#include "sn_api.h"

#include <cstring>
#include <initializer_list>
#include <vector>

LI_EXPORT LtEntity LiEntityCreateSessionView(const char *name, LtEntity session, void *driver, void *device,
                                             void *view);

namespace radiosity_box
{

// Session and session-view variables and actions a host uses here: the
// session's scene and model list action (list kind 36: owned by the
// session); the view's render method, size, radiosity-control entity and
// render action (request 0x840000: now, on this thread).
inline constexpr LtNat32 kSessionScene = 0xC08808, kSetPrimitiveList = 0xC08007, kModelListOwned = 36;
inline constexpr LtNat32 kViewMethod = 0xB08014, kViewWidth = 0xB08015, kViewHeight = 0xB08016;
inline constexpr LtNat32 kViewRadiosityControl = 0xB08414, kRenderAction = 0xB08001, kRenderNow = 0x840000;
inline constexpr LtNat32 kScanLine = 0x170001, kLightClass = 0x50008, kRadiosityControlInterface = 0x8C0004;
inline constexpr LtNat32 kAttach = 0x30000;
// A light entity's flags, and the one that places it in the world.
inline constexpr LtNat32 kLightFlags = 0x70C001, kLightInWorld = 0xC;

// Gives session its primitives, which it owns from here on. False when it
// refused them.
inline bool GivePrimitives(LtEntity session, const std::vector<LtPrimitive> &primitives)
{
    LtData list[3] = {RlDataNat32(kModelListOwned), RlDataNat32(0),
                      RlDataPointer(LiPrimitiveListCreate(LtNat32(primitives.size()),
                                                          const_cast<LtPrimitive *>(primitives.data())))};
    return !(LiEntityAction(session, kSetPrimitiveList, list) & 2);
}

// An argument of a light's shader, by name.
struct LightArgument
{
    const char *name;
    LtData value;
};

// A scene named name whose light studio holds one point light at from with
// the arguments given, standing in the world (not in the view's frame)
// when asked; null when any of it failed.
inline LtEntity PointLightScene(const char *name, const char *lightName, const double from[3],
                                std::initializer_list<LightArgument> arguments, bool inWorld)
{
    LtEntity scene = LiEntityCreateScene(name);
    LtEntity studio = scene ? LiEntityCreateLightStudio("studio") : nullptr;
    LtShader point = studio ? LiShaderCreate(kLightClass, "point") : nullptr;
    if (!point)
        return nullptr;
    LtData at{};
    at.type = LtTypePoint;
    std::memcpy(at.value.v, from, 3 * sizeof(double));
    LtStatus status = LiShaderSetArg(point, "location", &at);
    for (const LightArgument &a : arguments)
        status |= LiShaderSetArg(point, a.name, &a.value);
    LtEntity light = status == 0 ? LiEntityCreateShader(lightName, point) : nullptr;
    if (!light)
        return nullptr;
    const LtData world = RlDataNat32(kLightInWorld, LtTypeBitfield);
    if ((inWorld && (LiEntitySetVariable(light, kLightFlags, &world) & 2)) ||
        (LiEntitySetEntity(studio, light, nullptr, kAttach) & 2) ||
        (LiEntitySetEntity(scene, studio, nullptr, kAttach) & 2))
        return nullptr;
    return scene;
}

// The floor's grid stood up behind the box, facing it: a wall at z = -2
// from the floor to y = 10, turned about the x axis so that its quads keep
// their winding.
inline RoadMesh BackWall()
{
    RoadMesh wall = RoadFloorGrid(8);
    wall.name = "wall";
    for (size_t i = 0; i < wall.positions.size(); i += 3) {
        const double z = wall.positions[i + 2];
        wall.positions[i + 1] = 5 - z;
        wall.positions[i + 2] = -2;
        wall.normals[i + 1] = 0;
        wall.normals[i + 2] = 1;
    }
    return wall;
}

// The road, a scene with one point light at from and a scan-line view of
// width by height given to session, which is made the current one; the
// session owns the road, and its scene variable names the scene, which
// the caller destroys with the view. False when any of it failed.
inline bool Fill(LtEntity session, const char *name, const double from[3], _LtDriver *driver, LtNat32 width,
                 LtNat32 height, LtEntity *shownView, LtEntity *shown)
{
    *shownView = *shown = nullptr;
    if (LiSessionSet(session) != 0)
        return false;
    std::vector<LtPrimitive> road;
    for (const RoadMesh &mesh : {RoadBox(), RoadFloorGrid(8), BackWall()}) {
        LtPrimitive p = RoadPrimitive(mesh);
        if (!p)
            return false;
        road.push_back(p);
    }
    if (!GivePrimitives(session, road))
        return false;
    if (!(*shown =
              PointLightScene(name, "point", from, {{"intensity", RlDataReal(2.0, LtTypeFloat)}}, false)))
        return false;
    RoadCamera camera;
    camera.width = width;
    camera.height = height;
    LtView view = RoadViewCreate(camera);
    if (!view)
        return false;
    *shownView = LiEntityCreateSessionView("radiosity view", session, driver, nullptr, view);
    LiViewDestroy(view);
    if (!*shownView)
        return false;
    const LtData method = RlDataNat32(kScanLine, LtTypeEnum), w = RlDataNat32(width), h = RlDataNat32(height);
    LtData value = RlDataPointer(*shown);
    value.type = LtTypeGenericPtr;
    return !(LiEntitySetVariable(session, kSessionScene, &value) & 2) &&
           !((LiEntitySetVariable(*shownView, kViewMethod, &method) |
              LiEntitySetVariable(*shownView, kViewWidth, &w) |
              LiEntitySetVariable(*shownView, kViewHeight, &h)) &
             2);
}

// A view's radiosity control: a new "radiosity control" with its
// "enabled" switch and hybrid display as given, and its three phases
// ending at the convergences given in per cent, in the view's table.
inline bool SetControl(LtEntity view, bool enabled, bool hybrid, const double phases[3])
{
    LtShader shader = LiInterfaceCreate(kRadiosityControlInterface, "radiosity control");
    if (!shader)
        return false;
    const LtData on = RlDataNat32(enabled ? 1 : 0, LtTypeBoolean);
    if (LiShaderSetArg(shader, "enabled", &on) != 0)
        return false;
    if (!hybrid) {
        const LtData off = RlDataNat32(0, LtTypeBoolean);
        if ((LiShaderSetArg(shader, "point hybrid rendering", &off) |
             LiShaderSetArg(shader, "extended hybrid rendering", &off)) != 0)
            return false;
    }
    const char *names[3] = {"first phase convergence", "second phase convergence", "third phase convergence"};
    for (int i = 0; i < 3; ++i) {
        const LtData value = RlDataReal(phases[i], LtTypeFloat);
        if (LiShaderSetArg(shader, names[i], &value) != 0)
            return false;
    }
    LtEntity control = LiEntityCreateRadiosityControl("control", shader);
    if (!control)
        return false;
    LtData value = RlDataPointer(control);
    value.type = LtTypeGenericPtr;
    return !(LiEntitySetVariable(view, kViewRadiosityControl, &value) & 2);
}

// The view rendered now into image (made current on driver): the render's
// status, or 2 when the image could not be set up.
inline LtStatus Render(LtEntity view, _LtDriver *driver, LtImage image)
{
    if (!image || LiImageAllocateData(image) != 0 || LiDriverSet(driver) != 0)
        return 2;
    const LtData target = RlDataPointer(image);
    if (LiDriverSetControl(driver, kLiControlDriverImage, &target) != 0)
        return 2;
    LtData request[1] = {RlDataNat32(kRenderNow)};
    return LiEntityAction(view, kRenderAction, request);
}

} // namespace radiosity_box
