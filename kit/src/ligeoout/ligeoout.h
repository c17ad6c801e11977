// The geometry output module (module 59, "ligeoout"): writes polygon, mesh
// and polyline primitives, and the kit's current primitive list, as a text
// script of kit calls in the journal language, so that replaying the script
// rebuilds them. It only writes.
//
// Objects are named in the script as the journal names them: "P", the
// sixteen hexadecimal digits of the object's address from last to first,
// and a space. Floating values are written with "%.12g" in the C locale
// whatever the caller's locale; counts and indices as decimal integers.
//
// Writing never changes what it writes: a mesh's vertices are numbered in
// a table of the writer, not in a property of the vertices, so contents,
// vertex records and held vertex handles stay as they were.
#pragma once

#include "ligeom.h"

inline constexpr LtNat32 kLiGeometryOutputModule = 59;

// The module's entry. Controls (code, type): 0x3B0001 the C stream the
// script goes to (11; null, the initial value, sends each line to the
// driver module's text output, callback 0x1A0017); 0x3B0003 the expand
// flag of the list action (6). Callbacks 0x3B0400 LiPolygonOutput and
// 0x3B0401 LiPrimitiveOutput, which may only be asked for. Action 0x3B0001
// writes the kit's current primitive list, its members first and then the
// list call, expanding groups, instances and transformed members first
// when the expand flag is set.
LI_EXPORT LtStatus LiEntryGeometryOutput(LtNat32 query, LtData *answer);

// Writes the primitive (types 1, 3 and 5; any other type writes nothing).
// Answers 0; the text output's status when a line could not be written
// (34: no usable driver, or a stream that refused the line); 0x40000002
// when the vertex layout stores none of world position, normal and colour;
// 2 when a polygon names a vertex outside the primitive or the module is
// not initialised; 64 when the driver's interrupt test asked to stop.
// A null primitive answers 0.
LI_EXPORT LtStatus LiPrimitiveOutput(LtPrimitive primitive);
// Writes the polygon (every polygon of the primitive when none) as a
// polygon primitive named after the polygon. Answers as LiPrimitiveOutput,
// and 2, writing nothing, when the vertex layout does not store
// LI_PROP_VERT_SCREEN or the polygon is not one of the primitive's.
LI_EXPORT LtStatus LiPolygonOutput(LtPrimitive primitive, void *polygon);
