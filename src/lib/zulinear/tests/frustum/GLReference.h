// The OpenGL fixed-function matrices of a set of camera cases, read back from
// a real context: Mesa through EGL on its surfaceless platform, a
// compatibility-profile context made current without a surface.
//
// The context lives in a child process. The GL driver keeps threads and
// allocations of its own until the process ends, which the leak checker of
// the sanitised test program would report; the child ends with _exit after
// writing the matrices to a pipe, so none of that reaches the test process.
#pragma once

#include <string>
#include <vector>

namespace LinearTest
{

struct GLCameraCase
{
    int ortho; // 0 glFrustum, 1 glOrtho
    double left, right, bottom, top, near, far;
    double eye[3], center[3], up[3]; // gluLookAt
    double pick[4];                  // gluPickMatrix x, y, width, height (width 0: none)
    int viewport[4];
};

// Column-major, as glGetDoublev gives them.
struct GLCameraMatrices
{
    double projection[16]; // [pick ·] frustum or ortho
    double modelview[16];  // look-at
    double combined[16];   // [pick ·] frustum or ortho · look-at
};

// Fills out (one entry per case) and returns 1; returns 0 with the reason
// when no EGL display or OpenGL context can be made.
int ReadGLCameraMatrices(const std::vector<GLCameraCase> &cases, std::vector<GLCameraMatrices> *out,
                         std::string *reason);

} // namespace LinearTest
