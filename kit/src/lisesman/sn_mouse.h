// Session-view mouse operations: the mouse record every session view
// carries, which turns raw pointer events (session-view action 0xB08002)
// into press, drag, end and click calls of mouse operations held in four
// slots; the 24 predefined operations (camera moves, selection, rubber
// band, picking, target changes and slot forwarding); picking through the
// pick ray, the mouse target, and the drag surface and drag frame over and
// along which targets and their handles are moved. Internal to the kit.
//
// A slot holds either a predefined operation, by its number 0 to 23, or a
// function of the application; the two are told apart by the slot's kind,
// never by the size of a value.
#pragma once

#include "lisesman.h"

#include <cstdint>

struct RlSessionViewRecord;
struct _LtPrimitive;

// A mouse operation: (session-view entity, operation flags, x or dx, y or
// dy). Operation flags: 0x02 press (x, y absolute), 0x08 drag (dx, dy),
// 0x04 end (the button state changed), 0x01 button held, 0x40 or 0x80
// click (x, y absolute).
typedef LtStatus (*RlMouseOperationFunc)(LtEntity view, LtNat32 flags, int32_t x, int32_t y);

constexpr LtNat32 kRlMouseOperations = 24;
// The number a slot reports for an application's function.
constexpr LtNat32 kRlMouseApplicationOperation = 24;

// What a slot holds.
struct RlMouseOperation
{
    enum Kind : LtNat32
    {
        Predefined,
        Application
    };
    Kind kind = Predefined;
    // 0 to 23 for a predefined operation, 24 for an application's.
    LtNat32 number = 0;
    // The predefined operation's function, or the application's.
    RlMouseOperationFunc function = nullptr;

    static RlMouseOperation Number(LtNat32 n);
    static RlMouseOperation Function(RlMouseOperationFunc f);
};

// The pick intersection: the hit primitive (item 0), the point (items 1
// and 4), a colour (item 2, written by pick refinement), the normal (items
// 3 and 6) and the distance along the pick ray (item 5).
struct RlMouseIntersection
{
    _LtPrimitive *primitive = nullptr;
    double point[3] = {};
    double colour[3] = {};
    double normal[3] = {};
    double distance = 0;
};

// Status bits of the record.
constexpr LtNat32 kRlMouseClickRan = 0x1, kRlMouseDisabled = 0x2;
constexpr LtNat32 kRlMouseForwarding = 0xF0000;
constexpr LtNat32 kRlMouseSurfaceComplete = 0x1000000, kRlMouseFrameComplete = 0x2000000;

struct RlSessionViewMouse
{
    RlMouseOperation slots[4];
    // Last operation flags (0x2: the next call delivered starts with a
    // press), positions in pixels relative to the image origin, and the
    // drag totals since the press.
    LtNat32 lastFlags = 0;
    int32_t press[2] = {}, previous[2] = {}, current[2] = {}, totals[2] = {};
    double xscale = 0, yscale = 0, sensitivity = 1.0;
    // High half: pick flags; low half: selection merge mode.
    LtNat32 selection = 0;
    double rayOrigin[3] = {}, rayDirection[3] = {};
    RlMouseIntersection *intersection = nullptr;
    // Target: kind 0 to 6, pick mask (an entity mask handle), entity,
    // primitive, handle variable (0 none).
    LtNat32 targetKind = 0;
    _LtEntityMask *pickMask = nullptr;
    LtEntity targetEntity = nullptr;
    _LtPrimitive *targetPrimitive = nullptr;
    LtNat32 handle = 0;
    // Drag surface: codes word (low byte point code, second byte vector
    // code), kind word (low byte 0 none, 1 plane, 2 sphere; second byte
    // 255 for a given radius, else the radius code).
    double surfaceCentre[3] = {}, surfaceNormal[3] = {};
    LtNat32 surfaceCodes = 0, surfaceKind = 0;
    double radius = 0;
    double frameOrigin[3] = {}, frameDirection[3] = {};
    LtNat32 frameCodes = 0;
    RlSessionViewRecord *record = nullptr;
    void *view = nullptr;
    LtNat32 options = 0;
    LtNat32 status = 0;
    RlMouseOperationFunc lastDrag = nullptr;
    int32_t thresholds[2] = {};
};

// The record of a new session view: slot 0 `none`, slots 1 to 3 forward to
// slot 0, pick mask 1, sensitivity 1.
LtStatus RlSessionViewMouseReset(RlSessionViewMouse *mouse, RlSessionViewRecord *record);
// For a copied session view: slots, selection word, surface, frame and
// sensitivity; the gesture, target and intersection start afresh.
LtStatus RlSessionViewMouseCopy(RlSessionViewMouse *mouse, RlSessionViewRecord *record,
                                const RlSessionViewMouse *source);
// Destroys the pick intersection.
LtStatus RlSessionViewMouseFree(RlSessionViewMouse *mouse);

// Slots 0 to 3 (0x20000012 for another slot or a predefined number above
// 23 or an application slot without a function).
LtStatus RlSessionViewSetMouseMode(RlSessionViewMouse *mouse, LtNat32 slot,
                                   const RlMouseOperation &operation);
RlMouseOperation RlSessionViewGetMouseMode(const RlSessionViewMouse *mouse, LtNat32 slot);
// The slot as a typed value (variables 0xB08019, 0xB0802B to 0xB0802D):
// an application's function as LtTypeFunc, a predefined operation as its
// number (LtTypeEnum); setting takes either form.
LtStatus RlSessionViewMouseModeGet(const RlSessionViewMouse *mouse, LtNat32 slot, LtData *out);
LtStatus RlSessionViewMouseModeSet(RlSessionViewMouse *mouse, LtNat32 slot, const LtData *value);

// One raw pointer event. Event flags: 0x01 button held, 0x02 press, 0x10
// redraw afterwards, 0x20 disable, 0x40 and 0x80 click kinds.
LtStatus RlSessionViewMouseEvent(RlSessionViewMouse *mouse, int32_t x, int32_t y, LtNat32 flags);

// Target, drag surface and drag frame. A point argument whose value is 8
// or less is a code, a larger one points to three doubles.
LtStatus RlSessionViewSetMouseTarget(RlSessionViewMouse *mouse, LtNat32 kind, void *value);
LtStatus RlSessionViewSetMouseSurface(RlSessionViewMouse *mouse, LtNat32 kind, const void *centre,
                                      const void *normal, double radius);
LtStatus RlSessionViewSetMouseFrame(RlSessionViewMouse *mouse, const void *origin, const void *direction);
// Picking at the current position; on the ray path 1 when a hit, a
// surface hit or a target was found, else 0. On the primitive path (flags
// whose bits 0x790001 are 0x1) the primitives under the press pixel, a
// list the caller owns (with 0x04 the nearest alone), or 0 for none.
uintptr_t RlSessionViewMousePick(RlSessionViewMouse *mouse, LtNat32 flags, bool notify);
// The select operation's work: on a click the primitive under the press
// pixel, on an end those inside the drag box, merged into the view's
// selection in use by the selection word's mode.
LtStatus RlMouseSelect(RlSessionViewMouse *mouse, LtNat32 flags);

// The target operations of the table (sn_mpick): 14 scale target, 15
// move target, 16 rotate target, 21 drag handle, 22 slide handle, 23
// place handle.
LtStatus RlMouseOpScaleTarget(LtEntity view, LtNat32 flags, int32_t dx, int32_t dy);
LtStatus RlMouseOpMoveTarget(LtEntity view, LtNat32 flags, int32_t dx, int32_t dy);
LtStatus RlMouseOpRotateTarget(LtEntity view, LtNat32 flags, int32_t dx, int32_t dy);
LtStatus RlMouseOpDragHandle(LtEntity view, LtNat32 flags, int32_t dx, int32_t dy);
LtStatus RlMouseOpSlideHandle(LtEntity view, LtNat32 flags, int32_t dx, int32_t dy);
LtStatus RlMouseOpPlaceHandle(LtEntity view, LtNat32 flags, int32_t x, int32_t y);

// Pieces of picking the operations build on, open to the tests.
LtStatus RlMousePickRay(RlSessionViewMouse *mouse);
LtStatus RlMousePickSurface(RlSessionViewMouse *mouse);
LtStatus RlMouseIntersectionSet(RlSessionViewMouse *mouse, double distance, const double *point,
                                const double *normal);
LtStatus RlMouseFrameFromTarget(RlSessionViewMouse *mouse, LtNat32 codes, double point[3], double vector[3]);
LtStatus RlMouseSphereDrag(RlSessionViewMouse *mouse, int32_t dx, int32_t dy);
// The point of the sphere (centre, axis, radius) a handle moves to when
// its polar angle about the axis turns by polarTurn and it turns by the
// azimuth about the axis (radians), with the sphere's normal there.
LtStatus RlMouseSpherePoint(const double centre[3], const double axis[3], double radius,
                            const double handle[3], double polarTurn, double azimuth, double out[3],
                            double normal[3]);
// The drag box x0, x1, y0, y1 from the press point, the totals and the
// view size.
void RlMouseBox(const RlSessionViewMouse *mouse, bool zoomOut, int32_t width, int32_t height, double box[4]);

// The mouse option word (controls 0x170032 and 0x170008) and the movement
// thresholds in pixels (0 unless set).
void RlMouseSetThresholds(int32_t x, int32_t y);

// Component steps.
LtStatus RlMouseInitialise();
LtStatus RlMouseStart();
LtStatus RlMousePurge();
LtStatus RlMouseTerminate();
