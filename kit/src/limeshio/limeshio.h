// The mesh module (module 70, "limeshio"): polygon-mesh primitives with a
// chosen set of their properties to and from mesh files, in a binary form
// ("RLMB", integers least significant byte first, data blocks as they lie
// in memory; a file of the other byte order is swapped on reading) and a
// text form ("RLMA", decimal integers and hexadecimal data blocks). The
// bytes go through a write and a read callback that a caller may replace;
// by default they are a C file set by control 0x460001.
#pragma once

#include "lisystem.h"

#include <cstdint>
#include <cstdio>

// The primitive model's calls the mesh module makes. Making primitives,
// their vertices, polygons and vertex rings and resetting a polygon
// property are linked wherever this module is (the primitive model comes with the
// kit's core); the rest stay weak, as modules that include this header
// still test them for null.
struct _LtPrimitive;
typedef _LtPrimitive *LtPrimitive;
struct _LtContents;
typedef _LtContents *LtContents;

// A node of a reference ring: the next node (the last leads back to the
// first) and the object referred to.
struct LtReference
{
    LtReference *next;
    void *object;
};

LI_EXPORT LtPrimitive LiPrimitiveCreate(LtContents contents, LtNat32 kind);
LI_EXPORT void *LiVertexCreate(LtPrimitive primitive);
LI_EXPORT void *LiPolygonCreate(LtPrimitive primitive);
LI_EXPORT LtReference *LiVertexReferenceCreate(void *vertex);
LI_EXPORT LtReference *LiVertexReferenceAppend(LtReference *ring, LtReference *node);
LI_EXPORT LtStatus LiPolygonResetProperty(LtPrimitive primitive, void *polygon, LtNat32 id);

#define MI_WEAK __attribute__((weak))
LI_EXPORT LtStatus LiPropertyEnquire(LtNat32 id, const char **name, LtNat32 *type, LtNat32 *count,
                                     LtNat32 *size) MI_WEAK;
LI_EXPORT LtContents LiPrimitiveGetContents(LtPrimitive primitive) MI_WEAK;
LI_EXPORT LtContents LiContentsMatch(LtNat32 count, const LtNat32 *ids) MI_WEAK;
LI_EXPORT LtContents LiContentsUnion(LtContents contents, LtNat32 count, const LtNat32 *ids) MI_WEAK;
// The place of the property in a record of its class, negative when absent.
LI_EXPORT int32_t LiContentsFindOffset(LtContents contents, LtNat32 id) MI_WEAK;
LI_EXPORT LtStatus LiPrimitiveDestroy(LtPrimitive primitive) MI_WEAK;
// The primitive's own record (class 1).
LI_EXPORT void *RlPrimitiveRecord(LtPrimitive primitive) MI_WEAK;
LI_EXPORT LtNat32 LiPrimitiveGetFlags(LtPrimitive primitive) MI_WEAK;
LI_EXPORT LtStatus LiPrimitiveSetFlags(LtPrimitive primitive, LtNat32 flags) MI_WEAK;
LI_EXPORT LtReference *LiPrimitiveReferenceCreate(LtPrimitive primitive) MI_WEAK;
LI_EXPORT LtReference *LiPrimitiveReferenceAppend(LtReference *ring, LtReference *node) MI_WEAK;
LI_EXPORT LtStatus LiPrimitiveReferenceDestroy(LtReference *ring, LtNat32 flags) MI_WEAK;
LI_EXPORT LtStatus LiPrimitiveResetProperty(LtPrimitive primitive, LtNat32 id) MI_WEAK;
#undef MI_WEAK

// Property ids the module uses.
constexpr LtNat32 kMeshFlags = 258, kMeshFirstPolygon = 262, kMeshPolygonCount = 265, kMeshFirstVertex = 266,
                  kMeshBounds = 267, kMeshFirstEdge = 268, kMeshVertexCount = 269, kMeshEdgeCount = 270,
                  kMeshSaveState = 315, kMeshVertexRing = 514, kMeshPolygonLink = 516,
                  kMeshPolygonReset = 518, kMeshPatch = 538, kMeshEdgeLink = 769, kMeshVertexLink = 1026;

// The callbacks: write (length, bytes); read (in/out length, buffer). A
// read of length 0 (text form) reads the next token into the buffer, which
// must hold kMeshTokenMax bytes, and stores its length; a longer token is
// refused with 2.
typedef LtStatus (*LtMeshWriteFunc)(LtNat32 length, const void *bytes);
typedef LtStatus (*LtMeshReadFunc)(LtNat32 *length, void *buffer);
constexpr LtNat32 kMeshTokenMax = 256;

LI_EXPORT LtStatus LiEntryMeshIO(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiMeshSave(LtReference *list, LtNat32 count, const LtNat32 *ids);
LI_EXPORT LtReference *LiMeshLoad();
// The bytes a caller's read callback holds for the next load (0: not
// known); counts in the file are then bounded by what is left of them, as
// they are by a file's size with the default callback. The next load
// forgets it. 0x40000012 before the module is initialised.
LI_EXPORT LtStatus LiMeshLoadSourceLength(uint64_t bytes);

// A numbering of one save shared with its caller. Pointer-valued properties
// are written as numbers of the save, one per object named (not per key:
// every place holds a key of its own), counted from 1 in the order the
// objects are met; 0 is none. Between LiMeshMarshalBegin and
// LiMeshMarshalEnd the saves use one table that the caller may number
// objects in first, so a number it writes into a property of plain words
// is the one the writer gives the same object. Begin while open and end or
// number while closed are 0x40000012; an object of none numbers as 0.
LI_EXPORT LtStatus LiMeshMarshalBegin();
LI_EXPORT LtStatus LiMeshMarshalNumber(const void *object, LtNat32 *number);
LI_EXPORT LtStatus LiMeshMarshalEnd();
// A loaded pointer-valued place holds the saved number as a key of its own
// of this kind: the model finds no object behind it, and destroying the
// loaded mesh removes only that key. The number a place holds (0 for none,
// or when the place holds another kind of key); a caller that keeps the
// mesh replaces such places with keys of live objects.
constexpr LtNat32 kMeshNumberKey = 0x4E4D;
LI_EXPORT LtNat32 LiMeshLoadedNumber(const void *place);
// Whether values of the kit type are pointers, which a mesh file holds as
// numbers.
LI_EXPORT bool LiMeshPointerType(LtNat32 type);
