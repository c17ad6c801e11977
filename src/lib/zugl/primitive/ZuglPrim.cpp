// Primitive shapes: the sphere-octant and quarter-circle tables and the
// immediate-mode drawing of boxes, circles, spheres and cylinders.
#include "primitive/ZuglPrim.h"

#include <GL/gl.h>

#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "rotation/LcLRotation3f.h"
#include "vector/LcLUnitVec3f.h"

namespace
{

LcUComponent s_component;
LcLVec3f *s_octant = nullptr;
LcLVec2f *s_quarter = nullptr;

// A grid point (i/8, j/8, k/8) of the octant, projected onto the unit sphere.
LcLVec3f GridPoint(int i, int j, int k)
{
    LcLVec3f v(i / 8.0, j / 8.0, k / 8.0);
    v.Normalize();
    return v;
}

// Fills the 80 octant vertices. Strip c joins grid row j = c to row c + 1.
void BuildOctant(LcLVec3f *table)
{
    int n = 0;
    for (int c = 0; c < ZuglPrim::kOctantStrips; ++c) {
        int m = ZuglPrim::kOctantStrips - c;
        if (c == ZuglPrim::kOctantStrips - 1) {
            // The last triangle starts at its third corner: same winding.
            table[n++] = GridPoint(0, 7, 1);
            table[n++] = GridPoint(1, 7, 0);
            table[n++] = GridPoint(0, 8, 0);
            continue;
        }
        for (int k = m; k >= 1; --k) {
            table[n++] = GridPoint(k, c, m - k);
            table[n++] = GridPoint(k - 1, c + 1, m - k);
        }
        table[n++] = GridPoint(0, c, m);
    }
}

// Warns once per call when drawing is asked for before the tables exist;
// drawing then does nothing rather than reading a missing table.
int HaveTables()
{
    if (s_octant && s_quarter)
        return 1;
    LcUError::Post(LcUError::eWARNING, &s_component, "ZuglPrim: drawing before Initialise");
    return 0;
}

// The four quadrants of the circle as the rim sequence: quarter-circle entries
// 0..7 with signs (sx0, sz0), 8..0 with (sx1, sz1), 0..7 with (sx2, sz2) and
// 8..0 with (sx3, sz3). Calls emit(x, z) for each of the 34 points.
template <class Emit>
void ForRim(const int signs[4][2], Emit emit)
{
    for (int q = 0; q < 4; ++q) {
        int sx = signs[q][0];
        int sz = signs[q][1];
        if (q % 2 == 0)
            for (int e = 0; e <= 7; ++e)
                emit(sx * s_quarter[e][0], sz * s_quarter[e][1]);
        else
            for (int e = 8; e >= 0; --e)
                emit(sx * s_quarter[e][0], sz * s_quarter[e][1]);
    }
}

} // namespace

int ZuglPrim::Initialise()
{
    if (s_component.Initialise("ZuglPrim", nullptr)) {
        LcUError::Initialise();
        s_octant = new LcLVec3f[kOctantVertices];
        s_quarter = new LcLVec2f[kQuarterPoints];
        BuildOctant(s_octant);
        // The even vertices of strip 0: (k/8, 0, (8-k)/8) for k = 8 down to 0.
        for (int e = 0; e < kQuarterPoints; ++e)
            s_quarter[e] = LcLVec2f(s_octant[2 * e][0], s_octant[2 * e][2]);
    }
    return s_component.IsInitialised();
}

int ZuglPrim::Terminate()
{
    if (s_component.Terminate()) {
        delete[] s_octant;
        delete[] s_quarter;
        s_octant = nullptr;
        s_quarter = nullptr;
        LcUError::Terminate();
    }
    return s_component.IsInitialised();
}

int ZuglPrim::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *ZuglPrim::GetComponent()
{
    return &s_component;
}

const LcLVec3f *ZuglPrim::GetOctantTable()
{
    return s_octant;
}

const LcLVec2f *ZuglPrim::GetQuarterCircleTable()
{
    return s_quarter;
}

void ZuglPrim::Box(const LcLBox3f &box, Style style)
{
    if (box.IsEmpty())
        return;
    const LcLPos3f &lo = box.GetMin();
    const LcLPos3f &hi = box.GetMax();
    const double corners[8][3] = {
        {lo[0], lo[1], lo[2]}, {lo[0], lo[1], hi[2]}, {lo[0], hi[1], hi[2]}, {lo[0], hi[1], lo[2]},
        {hi[0], lo[1], lo[2]}, {hi[0], lo[1], hi[2]}, {hi[0], hi[1], hi[2]}, {hi[0], hi[1], lo[2]},
    };
    static const double normals[6][3] = {{-1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    static const int faces[6][4] = {{0, 1, 2, 3}, {3, 2, 6, 7}, {7, 6, 5, 4},
                                    {4, 5, 1, 0}, {5, 6, 2, 1}, {7, 4, 0, 3}};
    GLenum mode = style == eFILLED ? GL_QUADS : GL_LINE_LOOP;
    for (int f = 5; f >= 0; --f) {
        glBegin(mode);
        glNormal3dv(normals[f]);
        for (int c = 0; c < 4; ++c)
            glVertex3dv(corners[faces[f][c]]);
        glEnd();
    }
}

void ZuglPrim::Circle(const LcLPos3f &centre, double radius, Style style)
{
    if (!HaveTables())
        return;
    double cx = centre[0], cy = centre[1], cz = centre[2];
    if (style == eFILLED) {
        glBegin(GL_TRIANGLE_FAN);
        glNormal3f(0.0f, 1.0f, 0.0f);
        glVertex3d(cx, cy, cz);
    } else {
        glBegin(GL_LINE_LOOP);
    }
    static const int signs[4][2] = {{1, -1}, {-1, -1}, {-1, 1}, {1, 1}};
    ForRim(signs, [&](double x, double z) { glVertex3d(cx + radius * x, cy, cz + radius * z); });
    if (style != eFILLED)
        glVertex3d(cx + radius, cy, cz);
    glEnd();
}

void ZuglPrim::Sphere(const LcLPos3f &centre, double radius, unsigned octants)
{
    if (!HaveTables())
        return;
    for (int i = 0; i < 8; ++i) {
        if (!(octants & (1u << i)))
            continue;
        double sx = (i & 1) ? -1.0 : 1.0;
        double sy = (i & 2) ? -1.0 : 1.0;
        double sz = (i & 4) ? -1.0 : 1.0;
        // A mirror in one or three axes turns the triangles inside out;
        // sending the strip backwards turns them outward again.
        int reverse = sx * sy * sz < 0.0;
        const LcLVec3f *strip = s_octant;
        for (int c = 0; c < kOctantStrips; ++c) {
            int length = GetStripLength(c);
            glBegin(GL_TRIANGLE_STRIP);
            for (int v = 0; v < length; ++v) {
                const LcLVec3f &p = strip[reverse ? length - 1 - v : v];
                double nx = sx * p[0], ny = sy * p[1], nz = sz * p[2];
                glNormal3d(nx, ny, nz);
                glVertex3d(centre[0] + radius * nx, centre[1] + radius * ny, centre[2] + radius * nz);
            }
            glEnd();
            strip += length;
        }
    }
}

void ZuglPrim::Cylinder(const LcLPos3f &from, const LcLPos3f &to, double radius, Caps caps)
{
    if (!HaveTables())
        return;
    LcLVec3f d = from - to;
    double length = d.Length();
    glPushMatrix();
    // Local +y runs from to towards from; local (0, -length, 0) is to.
    LcLRotation3f rotation(LcLUnitVec3f(d), LcLUnitVec3f(0.0, 1.0, 0.0));
    LcLUnitVec3f axis;
    double angle = rotation.GetValue(&axis);
    glTranslated(from[0], from[1], from[2]);
    glRotated(-57.29577951308232 * angle, axis[0], axis[1], axis[2]);

    if (caps == eFLAT_CAPS)
        Circle(LcLPos3f(0.0, 0.0, 0.0), radius, eFILLED);
    else if (caps == eROUND_CAPS)
        Sphere(LcLPos3f(0.0, 0.0, 0.0), radius, 0x33);

    glBegin(GL_TRIANGLE_STRIP);
    static const int signs[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    ForRim(signs, [&](double nx, double nz) {
        glNormal3d(nx, 0.0, nz);
        glVertex3d(radius * nx, -length, radius * nz);
        glVertex3d(radius * nx, 0.0, radius * nz);
    });
    glEnd();

    if (caps == eFLAT_CAPS) {
        glRotated(180.0, 1.0, 0.0, 0.0);
        Circle(LcLPos3f(0.0, length, 0.0), radius, eFILLED);
    } else if (caps == eROUND_CAPS) {
        Sphere(LcLPos3f(0.0, -length, 0.0), radius, 0xCC);
    }
    glPopMatrix();
}
