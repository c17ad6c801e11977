#pragma once
// LcOwProjectionFit: a kit texture-space projection fitted to a geometry
// node, for when the user picks a projection kind without a shader of his
// own. Plane and cylinder fit the oriented box of the node's triangles (of
// every instance, each fragment's geometry moved by its offset); the sphere
// fits the node's axis-aligned box.
//
// A point or direction p of the oriented box's frame is the row vector p
// times the box's rotation in the model frame.

#include "box/LcLBox3f.h"
#include "matrix/LcLMatrix3f.h"

class LcOaNode;
struct _LtShader;

class LcOwProjectionFit
{
public:
    // The oriented box of every triangle of the node's fragments: its bounds
    // in the box frame and the rotation into the model frame. 0, with the
    // outputs unchanged, when the node has no triangle.
    static int OrientedBox(const LcOaNode *node, LcLBox3f *bounds, LcLMatrix3f *orientation);

    // A new kit shader of class 0x50005 ("arbitrary plane" for 1,
    // "cylindrical" for 2, "spherical" for 3) whose arguments fit the node;
    // the caller destroys it. Null for another mapping, a node without
    // triangles (plane, cylinder) or without a box (sphere), or when the
    // kit makes no such shader.
    static _LtShader *MakeShader(const LcOaNode *node, int mapping);

    // The kit's type names of the three projections.
    static constexpr const char *kPlane = "arbitrary plane";
    static constexpr const char *kCylinder = "cylindrical";
    static constexpr const char *kSphere = "spherical";

private:
    static _LtShader *MakePlane(const LcOaNode *node);
    static _LtShader *MakeCylinder(const LcOaNode *node);
    static _LtShader *MakeSphere(const LcOaNode *node);

    LcOwProjectionFit() = delete;
};
