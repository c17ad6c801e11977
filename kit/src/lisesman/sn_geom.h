// The session manager's simple shapes: a rectangle, a box, a cylinder, a
// sphere, a torus, a disc or ring and a cone, built as kit primitives
// (faces or outlines, optionally limited to a window of their parameters),
// and the small module state beside them: the shape level that sets how
// finely curved shapes are divided, and the geometry change counter that
// stamps changed primitive lists. Internal to the kit.
#pragma once

#include "ligeom.h"

// Shape kinds (the shape's axis is z, and the fourth parameter moves it
// along z).
enum : LtNat32
{
    kRlShapeRectangle = 0,
    kRlShapeBox = 1,
    kRlShapeCylinder = 2,
    kRlShapeSphere = 3,
    kRlShapeTorus = 4,
    kRlShapeDisc = 5,
    kRlShapeCone = 6,
};

// Shape flags: lines instead of faces; every row and every column as a line
// (curved shapes) instead of the first and last; faces looking the other
// way; two-sided.
constexpr LtNat32 kRlShapeOutline = 0x1, kRlShapeEveryRow = 0x2, kRlShapeEveryColumn = 0x4,
                  kRlShapeReversed = 0x8, kRlShapeTwoSided = 0x10;

// Builds one shape from its four parameters (a, b, c, d of the shape's
// kind) and an optional parameter window (u minimum, u maximum, v minimum,
// v maximum; none is the whole shape). Curved shapes have 2 * 2^level
// columns and 2^level rows (the torus 2 * 2^level of both). Answers the
// new primitive, owned by the caller, or none for a kind above 6, a level
// below 2, a window that leaves fewer than two rows or columns, or a
// failure to allocate (nothing is left over then).
LI_EXPORT LtPrimitive RlGeometryCreateShape(LtNat32 kind, LtNat32 flags, const double *parameters,
                                            const double *window);

// The shape level (4 after initialisation; only its low five bits count)
// and setting it, for a caller that builds coarser shapes for a while.
LtNat32 RlGeometryGetLevel();
void RlGeometrySetLevel(LtNat32 level);

// A stamp from the geometry change counter: its new value less one with bit
// 31 set; 0x80000000 once the counter has run past its range.
LtNat32 RlGeometryChangeStamp();

// Module steps of the session manager: initialise answers 0x20000012 when
// already done, purge and terminate when not done; each changes nothing
// then.
LtStatus RlGeometryInitialise();
LtStatus RlGeometryPurge();
LtStatus RlGeometryTerminate();
