#pragma once
// ZuglPrim: simple solid and outline shapes drawn in immediate-mode OpenGL.
//
// Axis-aligned boxes, circles, spheres (whole or by octants) and cylinders
// with flat or round caps, for avatars and markers that are not model
// geometry. The round shapes are tessellated from two tables built once by
// the first Initialise: an octant of the unit sphere as 8 triangle strips on
// the grid (i/8, j/8, k/8), i + j + k = 8, and a quarter circle taken from
// the first strip (32 segments per turn). Every call sends normals with its
// vertices and leaves all other state (colour, lighting, matrices outside its
// own push and pop) to the caller. Drawing needs a current OpenGL context.
//
// Component "ZuglPrim"; the class has static members only.

#include "box/LcLBox3f.h"
#include "vector/LcLPos3f.h"
#include "vector/LcLVec2f.h"
#include "vector/LcLVec3f.h"

class LcUComponent;

class ZuglPrim
{
public:
    enum Style
    {
        eFILLED = 0,
        eOUTLINE = 1
    };

    enum Caps
    {
        eNO_CAPS = 0,
        eFLAT_CAPS = 1,
        eROUND_CAPS = 2
    };

    // The octant table: 8 strips of 17, 15, 13, 11, 9, 7, 5 and 3 vertices.
    static constexpr int kOctantStrips = 8;
    static constexpr int kOctantVertices = 80;
    // The quarter-circle table: 9 (x, z) points from (1, 0) to (0, 1).
    static constexpr int kQuarterPoints = 9;

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    // The six faces of the box, from face 5 down to face 0, as quads (style 0)
    // or line loops (style 1); nothing for an empty box.
    static void Box(const LcLBox3f &box, Style style);
    // A circle of 32 segments in the plane y = centre y: a fan facing +y
    // (style 0) or a line loop (style 1).
    static void Circle(const LcLPos3f &centre, double radius, Style style);
    // The octants whose bits are set (bit i: x negative when i & 1, y when
    // i & 2, z when i & 4); 255 draws the whole sphere.
    static void Sphere(const LcLPos3f &centre, double radius, unsigned octants);
    // A cylinder from one point to another (which must differ), with caps.
    static void Cylinder(const LcLPos3f &from, const LcLPos3f &to, double radius, Caps caps);

    // The tables (null before Initialise): the 80 octant vertices, strip
    // after strip, and the 9 (x, z) points of the quarter circle; and the
    // number of vertices of each strip of the octant.
    static const LcLVec3f *GetOctantTable();
    static const LcLVec2f *GetQuarterCircleTable();
    static int GetStripLength(int strip) { return 2 * (kOctantStrips - strip) + 1; }

    ZuglPrim() = delete;
};
