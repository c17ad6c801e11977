// The view kinds: "unknown view" (no interface, a fixed camera), "pinhole
// view", "matrix view", "opengl view" and "general view". Each kind keeps
// its arguments in the view's interface cell and delivers a camera
// definition at evaluation through RlViewParamSet.
#include "vc_vars.h"

#include <cmath>
#include <cstring>
#include <new>

namespace
{

// Radians per degree, so a pinhole field of 90 becomes 1.5708 in ExecutePinhole.
constexpr double kDegree = 0.017453292519943295;

// Frees from the inside out: what RlViewInterfaceRelease holds for the interface, then the
// interface, then the cell that points to it. A null cell is accepted, so a view without a kind
// can pass through here.
void Destroy(RlViewInterface **cell)
{
    if (!cell)
        return;
    RlViewInterfaceRelease(*cell);
    delete *cell;
    delete cell;
}

// Makes a second cell with its own interface, so that the two views can be changed and destroyed
// independently. Running out of memory answers null with nothing left allocated; LiViewCopy
// recognises that by a source with a cell and a copy without one.
RlViewInterface **Copy(RlViewInterface **cell)
{
    auto **copy = new (std::nothrow) RlViewInterface *;
    if (!copy)
        return nullptr;
    *copy = new (std::nothrow) RlViewInterface(**cell);
    if (!*copy) {
        delete copy;
        return nullptr;
    }
    // The member-wise copy above also copied the shader handle, yet a cell owns its shader and
    // Destroy releases it. This call settles the copy's shader, so it has to come before the copy
    // is handed out.
    RlViewInterfaceDuplicate(*cell, *copy);
    return copy;
}

// Packs one or three doubles by value; the rest of the record stays zero.
LtStatus Deliver(_LtView *view, LtNat32 id, const double *values, int count)
{
    LtData d{};
    d.type = LtTypeDouble;
    for (int i = 0; i < count; ++i)
        d.value.v[i] = values[i];
    return RlViewParamSet(view, id, &d);
}

// Passes the address of the sixteen values, not the values. ExecuteOpenGL hands in a local array,
// so the address holds good just for the duration of the call.
LtStatus DeliverMatrix(_LtView *view, LtNat32 id, const double *matrix)
{
    LtData d{};
    d.type = LtTypeGenericPtr;
    d.value.ptr = const_cast<double *>(matrix);
    return RlViewParamSet(view, id, &d);
}

// Eye, target and up shared by pinhole and general views: a target on the
// eye looks along -X, and an up along the direction is replaced.
void EyeTargetUp(const RlViewInterface *face, double *eye, double *target, double *direction, double *up)
{
    vc::Copy3(eye, face->from);
    for (int i = 0; i < 3; ++i)
        direction[i] = face->to[i] - eye[i];
    // A shorter direction can't be normalised dependably. With eye and target both at (1,0,0) the
    // else branch gives direction (-1,0,0) and target (0,0,0).
    if (vc::Length(direction) >= 1e-10) {
        vc::Normalize(direction);
        vc::Copy3(target, face->to);
    } else {
        direction[0] = -1;
        direction[1] = direction[2] = 0;
        target[0] = eye[0] - 1;
        target[1] = eye[1];
        target[2] = eye[2];
    }
    vc::Copy3(up, face->up);
    double c[3];
    vc::Cross(direction, up, c);
    // The direction has unit length here, so this length is that of up times the sine of the angle
    // between them. A very short up is therefore replaced as well as a parallel one.
    if (vc::Length(c) < 0.001) {
        // Z becomes the up vector when the direction has an X or Y part, and Y when it runs along
        // Z: looking along (0,0,-1) with up (0,0,1) gives up (0,1,0).
        const bool across = std::fabs(direction[0]) >= 1e-10 || std::fabs(direction[1]) >= 1e-10;
        up[0] = 0;
        up[1] = across ? 0 : 1;
        up[2] = across ? 1 : 0;
    }
}

// The ids are those of the query table in vc_param.cpp: 11 projection, 36 from, 37 to, 38 up, 39
// direction. The statuses are or-ed, so a failing delivery shows in the result without holding
// back the later ones.
LtStatus DeliverFrame(_LtView *view, const RlViewInterface *face, bool perspective)
{
    double eye[3], target[3], direction[3], up[3];
    EyeTargetUp(face, eye, target, direction, up);
    const double projection = perspective ? 2 : 1;
    LtStatus status = Deliver(view, 11, &projection, 1);
    status |= Deliver(view, 36, eye, 3);
    status |= Deliver(view, 37, target, 3);
    status |= Deliver(view, 39, direction, 3);
    status |= Deliver(view, 38, up, 3);
    return status;
}

// Leaves its cell argument alone, which may be null for this kind.
LtStatus ExecuteNone(_LtView *view, RlViewInterface **)
{
    static const double from[3] = {1, 0, 0}, to[3] = {0, 0, 0}, direction[3] = {-1, 0, 0}, up[3] = {0, 0, 1};
    const double projection = 2, dimension = 1.5707963267948966;
    // The window's extent at the focal distance: 2 * tan(45 degrees) * 1 = 2 for a focal distance
    // of 1.
    const double size = 2 * std::tan(dimension / 2) * RlViewData(view)->camera->focalDistance;
    LtStatus status = Deliver(view, 11, &projection, 1);
    status |= Deliver(view, 36, from, 3);
    status |= Deliver(view, 37, to, 3);
    status |= Deliver(view, 39, direction, 3);
    status |= Deliver(view, 38, up, 3);
    status |= Deliver(view, 43, &dimension, 1);
    status |= Deliver(view, 47, &size, 1);
    return status;
}

LtStatus ExecutePinhole(_LtView *view, RlViewInterface **cell)
{
    const RlViewInterface *face = *cell;
    const bool perspective = face->projection == 2;
    LtStatus status = DeliverFrame(view, face, perspective);
    // In a parallel view the dimension is a length and serves as both view dimension and screen
    // size. In perspective it is an angle in degrees: 90 at focal distance 1 gives 1.5708 and 2.
    double dimension = face->dimension, size = face->dimension;
    if (perspective) {
        dimension = face->dimension * kDegree;
        size = 2 * std::tan(dimension / 2) * RlViewData(view)->camera->focalDistance;
    }
    status |= Deliver(view, 43, &dimension, 1);
    status |= Deliver(view, 47, &size, 1);
    return status;
}

LtStatus ExecuteGeneral(_LtView *view, RlViewInterface **cell)
{
    const RlViewInterface *face = *cell;
    LtStatus status = DeliverFrame(view, face, face->projection == 2);
    status |= Deliver(view, 47, &face->dimension, 1);
    status |= Deliver(view, 42, face->vpn, 3);
    // The view-plane right has no parameter id of its own.
    RlViewDefinition *d = RlViewData(view)->definition;
    // Written straight into the definition, which must therefore exist while a kind executes. The
    // flag below marks the vector as given.
    vc::Copy3(d->right, face->vpr);
    d->flags |= kRlGivenRight;
    return status;
}

LtStatus ExecuteOpenGL(_LtView *view, RlViewInterface **cell)
{
    RlViewInterface *face = *cell;
    // Bit 0x2 takes the stored projection matrix as it stands. Without it the matrix is
    // overwritten in the interface itself, from the volume when 0x4 is set and with the identity
    // otherwise.
    if (!(face->glFlags & 0x2)) {
        if (face->glFlags & 0x4)
            RlOpenGLViewBuildProjection(face);
        else
            vc::Identity(face->projectionMatrix);
    }
    double combined[16], worldToScreen[16];
    if (face->glFlags & 0x1)
        vc::Multiply(combined, face->model, face->projectionMatrix);
    else
        std::memcpy(combined, face->projectionMatrix, sizeof combined);
    // Points are row vectors, so the order is model, projection, then device to screen. The
    // defaults set in RlViewInterfaceCreate multiply out to the matrix view's default: the first
    // row becomes (-0.5, -0.5, -1.001, -1).
    vc::Multiply(worldToScreen, combined, RlViewStateGet()->screenFromDevice);
    return DeliverMatrix(view, 31, worldToScreen);
}

// Delivers both matrices as stored, so a caller's own inverse is used rather than recomputed.
LtStatus ExecuteMatrix(_LtView *view, RlViewInterface **cell)
{
    const RlViewInterface *face = *cell;
    LtStatus status = DeliverMatrix(view, 31, face->worldToScreen);
    status |= DeliverMatrix(view, 32, face->screenToWorld);
    return status;
}

// Indexed by kind number, so the order must follow the kRlViewKind values, with matrix (2) before
// OpenGL (3).
LtStatus (*const kExecute[kRlViewKindCount])(_LtView *, RlViewInterface **) = {
    ExecuteNone, ExecutePinhole, ExecuteMatrix, ExecuteOpenGL, ExecuteGeneral};

// A kind's execution: through its interface shader when the cell holds
// one, else from the cell.
template <LtNat32 Kind>
LtStatus Execute(_LtView *view, RlViewInterface **cell)
{
    if (cell && *cell && (*cell)->shader)
        return RlViewInterfaceExecute(view, cell);
    return kExecute[Kind](view, cell);
}

// A view without a kind has a cell only while it holds an "unknown view"
// shader.
const RlViewTypeOps kTypes[kRlViewKindCount] = {{Destroy, Copy, Execute<kRlViewKindNone>},
                                                {Destroy, Copy, Execute<kRlViewKindPinhole>},
                                                {Destroy, Copy, Execute<kRlViewKindMatrix>},
                                                {Destroy, Copy, Execute<kRlViewKindOpenGL>},
                                                {Destroy, Copy, Execute<kRlViewKindGeneral>}};

} // namespace

const RlViewTypeOps *RlViewTypeEntry(LtNat32 type)
{
    return type < kRlViewKindCount ? &kTypes[type] : nullptr;
}

// Compares addresses, not contents. An unknown or null pointer answers 0, the same as the kind
// without an interface.
LtNat32 RlViewTypeNumber(const RlViewTypeOps *ops)
{
    for (LtNat32 i = 0; i < kRlViewKindCount; ++i)
        if (ops == &kTypes[i])
            return i;
    return 0;
}

// Goes directly to kExecute and so passes by the shader test in Execute, which would send a cell
// with a shader back to RlViewInterfaceExecute.
LtStatus RlViewKindRun(LtNat32 kind, _LtView *view, RlViewInterface **cell)
{
    return kind < kRlViewKindCount ? kExecute[kind](view, cell) : kRlViewBadArgument;
}

// Fills in the defaults of all the kinds, whichever is asked for; the kind decides the dimension
// alone. The caller owns the cell until RlViewSetTypeInterface takes it.
RlViewInterface **RlViewInterfaceCreate(LtNat32 kind)
{
    auto **cell = new (std::nothrow) RlViewInterface *;
    if (!cell)
        return nullptr;
    auto *face = new (std::nothrow) RlViewInterface{};
    if (!face) {
        delete cell;
        return nullptr;
    }
    *cell = face;
    face->kind = kind;
    face->from[0] = 1;
    face->up[2] = 1;
    face->projection = 2;
    // A general view's dimension is a screen size: 2 is the window that a pinhole's 90 degrees
    // spans at focal distance 1.
    face->dimension = kind == kRlViewKindGeneral ? 2 : 90;
    face->vpn[0] = -1;
    face->vpr[1] = 1;
    // The OpenGL defaults: the default camera in OpenGL eye space and the
    // frustum of the default volume.
    static const double model[16] = {0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 1};
    // Follows from the volume below, rounded: 1 / 1.33333 = 0.75, -(1000 + 1) / (1000 - 1) =
    // -1.002 and -2 * 1000 / 999 = -2.002.
    static const double projection[16] = {0.75, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1.002, -1, 0, 0, -2.002, 0};
    std::memcpy(face->model, model, sizeof model);
    std::memcpy(face->projectionMatrix, projection, sizeof projection);
    face->left = -1.33333;
    face->right = 1.33333;
    face->bottom = -1;
    face->top = 1;
    face->nearDistance = 1;
    face->farDistance = 1000;
    // All three bits: ExecuteOpenGL uses the model matrix and the stored projection matrix, and
    // does not rebuild from the volume.
    face->glFlags = 7;
    // The matrix view's defaults: the default camera with a 90-degree
    // vertical field at 4:3, near 1 and far 1000, and its exact inverse.
    static const double w2s[16] = {-0.5, -0.5, -1.001, -1, 0.375, 0, 0, 0, 0, -0.5, 0, 0, 0.5, 0.5, 0, 1};
    std::memcpy(face->worldToScreen, w2s, sizeof w2s);
    vc::Invert(face->worldToScreen, face->screenToWorld);
    return cell;
}
