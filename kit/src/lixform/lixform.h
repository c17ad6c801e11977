// The transforms module (module 15, "lixform"): one handle type,
// LtTransform, for every placement of geometry. A transform is a
// reference-counted record of a class, the class's data and a flags word
// that classifies the mapping; it is built from a matrix or from
// constructors (translate, rotate, scale, skew, mirror), chained, and used
// to carry points, vectors, normals, homogeneous points, planes and boxes
// forwards and back.
//
// Matrices are 16 doubles, row-major, with points as row vectors on the
// left: x' = x . M, the translation in row 3, the weight of a point
// w' = x.M[0][3] + y.M[1][3] + z.M[2][3] + M[3][3]. Points, vectors and
// normals are three LtFloat, homogeneous points and plane equations
// (a, b, c, d with a.x + b.y + c.z + d = 0) four, bounds six (x minimum,
// x maximum, y minimum, y maximum, z minimum, z maximum).
//
// A null transform stands for the identity wherever one is read. Every
// constructor and concatenation keeps the stored inverse and the
// similarity scale up to date, so applying a transform never inverts a
// matrix. Transforms are built on one thread at a time (the constructors
// share one scratch transform); finished ones may be applied from many.
#pragma once

#include "lisystem.h"

struct _LtTransform;
typedef _LtTransform *LtTransform;

inline constexpr LtNat32 kLiTransformsModule = 15;

// Bits of the flags and of the type word LiTransformGetType answers.
// The class kind, in the type word only: 0 identity, 1 linear,
// 2 procedural, 3 transform list.
inline constexpr LtNat32 kLiTransformKindMask = 0x0003;
// Levels, compared as numbers: similarity < affine < projective <
// singular. A similarity is a rotation, a uniform positive scale and a
// translation; affine any other invertible 3 x 3 part.
inline constexpr LtNat32 kLiTransformSimilarity = 0x0020;
inline constexpr LtNat32 kLiTransformAffine = 0x0040;
inline constexpr LtNat32 kLiTransformProjective = 0x0080;
inline constexpr LtNat32 kLiTransformSingular = 0x0100;
inline constexpr LtNat32 kLiTransformLevelMask = 0x0FF0;
// The 3 x 3 part has a negative determinant.
inline constexpr LtNat32 kLiTransformReflection = 0x1000;
// Kept through concatenation; nothing here sets it.
inline constexpr LtNat32 kLiTransformSpare = 0x2000;
// LiTransformDestroy has been called; other holders may still hold it.
inline constexpr LtNat32 kLiTransformDestroyed = 0x4000;
// The last update of a procedural transform failed.
inline constexpr LtNat32 kLiTransformInvalid = 0x8000;

// ---- Records and matrices ----------------------------------------------------
// A new identity transform with one reference, the creator's; none when
// no record is left.
LI_EXPORT LtTransform LiTransformCreate(void);
// A new transform for the matrix: of the identity class when the matrix
// classifies as the identity, else linear. None for no matrix, a matrix
// with a value that is not finite, a singular matrix, or no memory.
LI_EXPORT LtTransform LiTransformDefine(const LtFloat matrix[16]);
// A new transform of the same class with its own copy of the data, the
// flags without the destroyed bit, one reference; none for none.
LI_EXPORT LtTransform LiTransformCopy(LtTransform transform);
// Gives back the creator's reference, once: 0x40000012 for none or a
// transform destroyed already. Holders keep theirs.
LI_EXPORT LtStatus LiTransformDestroy(LtTransform transform);
// Stores the transform in the slot with a reference of the slot's own,
// releasing what the slot held before (nothing when it holds it already).
LI_EXPORT LtStatus LiTransformAssign(LtTransform *slot, LtTransform transform);
// The type cannot be set: always 0x40000012.
LI_EXPORT LtStatus LiTransformSetType(LtTransform transform, LtNat32 type);
// The flags without the destroyed bit, or-ed with the class kind; 0 for
// none or the identity.
LI_EXPORT LtNat32 LiTransformGetType(LtTransform transform);
// Copies the matrix out (the identity for none or the identity); the out
// matrix is untouched on failure.
LI_EXPORT LtStatus LiTransformGetMatrix(LtTransform transform, LtFloat matrix[16]);
// Makes the transform the identity, keeping only its destroyed bit.
LI_EXPORT LtStatus LiTransformReset(LtTransform transform);
// Runs the class's update: 1 for none or the identity, else the update
// count the class gives (0 when the update failed, which sets the invalid
// bit).
LI_EXPORT LtStatus LiTransformUpdate(LtTransform transform);
// Swaps the mapping and its inverse; 0x40000012 for a singular transform.
LI_EXPORT LtStatus LiTransformInvert(LtTransform transform);
// Appends the second transform to the target, so points pass through the
// target's old mapping first; a linear target is then classified again.
LI_EXPORT LtStatus LiTransformConcatenate(LtTransform target, LtTransform transform);

// ---- Constructors: each appends its mapping; bad input answers 0x40000012
// and leaves the transform as it was ------------------------------------------
LI_EXPORT LtStatus LiTransformTranslate(LtTransform transform, const LtFloat vector[3]);
// About the axis through the centre (the origin when none), right-handed,
// the angle in degrees.
LI_EXPORT LtStatus LiTransformRotateAxis(LtTransform transform, const LtFloat centre[3],
                                         const LtFloat axis[3], LtFloat degrees);
LI_EXPORT LtStatus LiTransformScale(LtTransform transform, double sx, double sy, double sz);
// Moves a point x by k.(x.u).second, u in the plane of the two directions,
// so that the first direction turns towards the second by the angle
// (degrees).
LI_EXPORT LtStatus LiTransformSkew(LtTransform transform, const LtFloat first[3], const LtFloat second[3],
                                   LtFloat degrees);
// The reflection in the plane through the point with the normal.
LI_EXPORT LtStatus LiTransformMirror(LtTransform transform, const LtFloat point[3], const LtFloat normal[3]);
// The rotation (or rotation with reflection) whose 3 x 3 part has these
// rows.
LI_EXPORT LtStatus LiTransformRotateMatrix(LtTransform transform, const LtFloat row0[3],
                                           const LtFloat row1[3], const LtFloat row2[3]);
// Prints the transform's code, reference count and class data through the
// kit's diagnostics.
LI_EXPORT LtStatus LiTransformDebug(LtTransform transform);

// ---- Applying transforms: output first, transform last ------------------------
// The output may be the input. No output or no input answers 0x40000012.
LI_EXPORT LtStatus LiTransformPoint(LtFloat out[3], const LtFloat point[3], LtTransform transform);
LI_EXPORT LtStatus LiTransformDoublePoint(LtDouble out[3], const LtDouble point[3], LtTransform transform);
// The 3 x 3 part only; 0x40000012 through a projective or singular one.
LI_EXPORT LtStatus LiTransformVector(LtFloat out[3], const LtFloat vector[3], LtTransform transform);
LI_EXPORT LtStatus LiTransformDoubleVector(LtDouble out[3], const LtDouble vector[3], LtTransform transform);
// The unit normal at the point of the surface; a normal that collapses
// comes back as the zero vector.
LI_EXPORT LtStatus LiTransformNormal(LtFloat out[3], const LtFloat point[3], const LtFloat normal[3],
                                     LtTransform transform);
LI_EXPORT LtStatus LiTransformDoubleNormal(LtDouble out[3], const LtDouble point[3], const LtDouble normal[3],
                                           LtTransform transform);
LI_EXPORT LtStatus LiTransformHPoint(LtFloat out[4], const LtFloat point[4], LtTransform transform);
LI_EXPORT LtStatus LiTransformDoubleHPoint(LtDouble out[4], const LtDouble point[4], LtTransform transform);
// The equation of the transformed plane through the point with the normal.
LI_EXPORT LtStatus LiTransformPlane(LtFloat out[4], const LtFloat point[3], const LtFloat normal[3],
                                    LtTransform transform);
LI_EXPORT LtStatus LiTransformDoublePlane(LtDouble out[4], const LtDouble point[3], const LtDouble normal[3],
                                          LtTransform transform);
LI_EXPORT LtStatus LiTransformPlaneEquation(LtFloat out[4], const LtFloat plane[4], LtTransform transform);
LI_EXPORT LtStatus LiTransformDoublePlaneEquation(LtDouble out[4], const LtDouble plane[4],
                                                  LtTransform transform);
// The box around the transformed box; a corner sent to the plane at
// infinity answers 0x40000012 with the output untouched.
LI_EXPORT LtStatus LiTransformBounds(LtFloat out[6], const LtFloat bounds[6], LtTransform transform);
LI_EXPORT LtStatus LiTransformInversePoint(LtFloat out[3], const LtFloat point[3], LtTransform transform);
LI_EXPORT LtStatus LiTransformInverseDoublePoint(LtDouble out[3], const LtDouble point[3],
                                                 LtTransform transform);
LI_EXPORT LtStatus LiTransformInverseNormal(LtFloat out[3], const LtFloat point[3], const LtFloat normal[3],
                                            LtTransform transform);
LI_EXPORT LtStatus LiTransformInverseDoubleNormal(LtDouble out[3], const LtDouble point[3],
                                                  const LtDouble normal[3], LtTransform transform);
LI_EXPORT LtStatus LiTransformInverseVector(LtFloat out[3], const LtFloat vector[3], LtTransform transform);
// Sixteen values: scale x, y, z; shear xy, xz, yz; rotation about x, y, z
// (radians, applied x first); translation x, y, z; perspective x, y, z, w.
// 0x2000000A for a matrix that cannot be taken apart.
LI_EXPORT LtStatus LiTransformGetComponents(LtTransform transform, LtDouble components[16]);

// ---- Transform classes and procedural transforms ------------------------------
// A procedural class is a named table of the application's callbacks; a
// procedural transform pairs one with the application's data, and its
// placement changes when LiTransformUpdate asks the class.
struct RlProceduralClass;
typedef RlProceduralClass *LtTransformClass;

// Callback ids of LiTransformClassSetCallBack and the forms they take
// (the user data always comes last, or alone).
enum : LtNat32
{
    // LtStatus (*)(void *user): the last transform sharing the data went.
    kLiTransformCallBackDestroy = 0,
    // void *(*)(void *user): new user data for a copy; none fails it.
    kLiTransformCallBackCopy = 1,
    // LtStatus (*)(void *user, const LtFloat **matrix, const LtFloat
    // **inverse): hands out the current matrix and its inverse; either out
    // may be none.
    kLiTransformCallBackMatrix = 4,
    // LtStatus (*)(void *user): 1 the placement changed, 0 it did not, 2
    // failure.
    kLiTransformCallBackUpdate = 5,
    // LtStatus (*)(void *user).
    kLiTransformCallBackDebug = 6,
    // LtStatus (*)(LtFloat out[3], const LtFloat point[3], void *user).
    kLiTransformCallBackPoint = 10,
    // LtStatus (*)(LtFloat out[3], const LtFloat point[3], const LtFloat
    // normal[3], void *user).
    kLiTransformCallBackNormal = 11,
    kLiTransformCallBackInversePoint = 12,
    kLiTransformCallBackInverseNormal = 13,
};

// A new class named "rl:unnamed-transform" without callbacks; none when
// no memory is left.
LI_EXPORT LtTransformClass LiTransformClassCreate(void);
// Keeps at most 31 characters; 0x40000012 for no class or no (or an
// empty) name.
LI_EXPORT LtStatus LiTransformClassSetName(LtTransformClass transformClass, const char *name);
// Stores a callback (none removes it); 0x40000012 for no class or an id
// outside the list above.
LI_EXPORT LtStatus LiTransformClassSetCallBack(LtTransformClass transformClass, LtNat32 id, LtFunc callBack);
// Unlinks and frees the class; its transforms must be gone.
LI_EXPORT LtStatus LiTransformClassDestroy(LtTransformClass transformClass);
// A new transform of the class over the user data, with the identity as
// its placement until the first update; none for no class or no memory.
LI_EXPORT LtTransform LiTransformCreateProcedural(LtTransformClass transformClass, void *user);

// ---- The module entry ----------------------------------------------------------
// Answers the module queries (control 0xF0001 keeps a group primitive's
// transform on the group instead of its members).
LI_EXPORT LtStatus LiEntryTransforms(LtNat32 query, LtData *answer);
