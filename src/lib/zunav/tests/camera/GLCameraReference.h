// The fixed-function matrices and gluProject results of camera cases, read
// back from a real OpenGL context (Mesa through EGL, headless) made in a
// child process: the driver keeps threads and allocations until its process
// ends, which the leak checker of the test program would report, so the
// child ends with _exit after writing its answers to a pipe.
#pragma once

#include <string>
#include <vector>

namespace NavTest
{

struct GLCameraCase
{
    int ortho;                       // 0 gluPerspective, 1 glOrtho
    double fovyDegrees, aspect;      // gluPerspective
    double left, right, bottom, top; // glOrtho
    double near, far;
    double eye[3], center[3], up[3]; // gluLookAt
    double points[8][3];             // projected with gluProject into the unit viewport
};

struct GLCameraAnswer
{
    double combined[16]; // projection · look-at, column-major
    double window[8][3]; // gluProject of the points, viewport (0, 0, 1, 1)
};

// One answer per case and 1; 0 with the reason when no context can be made.
int ReadGLCameraAnswers(const std::vector<GLCameraCase> &cases, std::vector<GLCameraAnswer> *out,
                        std::string *reason);

} // namespace NavTest
