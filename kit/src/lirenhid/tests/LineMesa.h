// The line drawings' outside reference in OpenGL (Mesa through EGL): the
// meshes' triangles into depth only, pushed back by glPolygonOffset(1, 1),
// then the given lines with GL_LEQUAL, so that a line is drawn where no
// triangle lies nearer; without depth, the lines alone. The view is the
// kit's world-to-screen matrix (screen 0..1 with y down).
#pragma once

#include "LineScenes.h"

#include <GL/gl.h>

#include <vector>

// lines: six numbers each (two world points).
inline void LineMesaDraw(const double *worldToScreen, const std::vector<LineMesh> &meshes,
                         const std::vector<double> &lines, bool depth)
{
    // Screen 0..1 with y down to OpenGL's -1..1 with y up.
    double matrix[16];
    const double *w = worldToScreen;
    for (int r = 0; r < 4; ++r) {
        matrix[4 * r + 0] = 2 * w[4 * r + 0] - w[4 * r + 3];
        matrix[4 * r + 1] = -(2 * w[4 * r + 1] - w[4 * r + 3]);
        matrix[4 * r + 2] = 2 * w[4 * r + 2] - w[4 * r + 3];
        matrix[4 * r + 3] = w[4 * r + 3];
    }
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(matrix);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (depth) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1, 1);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glBegin(GL_TRIANGLES);
        for (const LineMesh &m : meshes)
            for (const auto &f : m.faces)
                for (size_t i = 1; i + 1 < f.size(); ++i)
                    for (LtNat32 c : {f[0], f[i], f[i + 1]})
                        glVertex3dv(&m.positions[3 * size_t(c)]);
        glEnd();
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glColor3d(1, 1, 1);
    glBegin(GL_LINES);
    for (size_t i = 0; i + 6 <= lines.size(); i += 6) {
        glVertex3dv(&lines[i]);
        glVertex3dv(&lines[i + 3]);
    }
    glEnd();
    glFinish();
}

// Every side of every face of the mesh, six numbers each.
inline std::vector<double> LineFaceSides(const LineMesh &m)
{
    std::vector<double> out;
    for (const auto &f : m.faces)
        for (size_t i = 0; i < f.size(); ++i)
            for (LtNat32 c : {f[i], f[(i + 1) % f.size()]})
                out.insert(out.end(), &m.positions[3 * size_t(c)], &m.positions[3 * size_t(c)] + 3);
    return out;
}
