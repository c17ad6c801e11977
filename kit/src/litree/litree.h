// The simple tree module (module 47, "litree"): procedural primitives of
// class "RL:PROCEDURAL_SIMPLE_TREE", each a cross of two upright squares
// that carry a tree type's picture, scaled to the tree's height, turned
// about the vertical axis and placed at a point. Renderers expand a tree
// into its two polygons. The module keeps the table of tree types (nine
// built in, more added by the application), the "Tree" tag of the tagged
// archive and the "treemask" colour shader that cuts a picture's black
// background out.
#pragma once

#include "lisystem.h"

struct _LtPrimitive;
typedef _LtPrimitive *LtPrimitive;

inline constexpr LtNat32 kRlTreeModule = 47;
inline constexpr LtNat32 kRlTreeVersion = 0x07048326;
// Control 0x2F0001: the tree image path, folders separated by ";".
inline constexpr LtNat32 kRlTreeImagePath = 0x2F0001;
// The "Tree" tag of the tagged archive, and its version.
inline constexpr LtNat32 kRlTreeTag = 0x2F0001, kRlTreeTagVersion = 0x07040000;

LI_EXPORT LtStatus LiEntryTree(LtNat32 query, LtData *answer);

// A new tree of the type, height scale (> 0), turn theta (degrees about
// the vertical axis) at position (three doubles): none when the scale is
// not greater than 0, the type is unknown (names compare exactly), no
// record is free or the type's picture is found in neither image path.
LI_EXPORT LtPrimitive LiPrimitiveCreateSimpleTree(const char *type, double scale, double theta,
                                                  const double *position);
// Adds a tree type: 0; 2 when the name exists (the table unchanged);
// 0x40000006 without memory.
LI_EXPORT LtStatus LiSimpleTreeAdd(const char *type, const char *image);
// The number of types and their names, newest first and then the others
// from the oldest on. The array and the names are the module's, valid
// until the next call or a change of the table. 0x40000006 with count 0
// and no array when the table is empty or memory runs out.
LI_EXPORT LtStatus LiSimpleTreeGetTypes(LtNat32 *count, char ***names);

// The "treemask" colour shader's constructor (not exported): run by the
// module's initialise step.
LtStatus rls_treemask_colour(void);
// The treemask's uniform positions.
enum : LtNat32
{
    kRlTreeMaskPicture,
    kRlTreeMaskBrightness,
    kRlTreeMaskThreshold,
    kRlTreeMaskThresholdReciprocal,
};
