#pragma once
// LcOmGraphicsDriver: the OpenGL driver report and the graphics-driver test.
//
// A driver that crashes the process must not do so at every start. Every
// first contact with an OpenGL driver (choosing and setting a window's
// pixel format, the driver report, probing extensions, making an off-screen
// context) is bracketed by the settings flag "Graphics Driver Test" in the
// section "OpenGL": raised before, lowered after (LcOmGraphicsDriverBracket).
// When the process dies inside a bracket the flag stays raised, and at the
// next start HasGraphicsDriverTestFailed tells the host so and switches the
// "Acceleration" preference to generic software (2).
//
// The driver report (GetOpenGLInfo) gathers the window's format, the GL
// strings, the texture units, and what the platform tells of the driver:
// the display adapter's kernel driver, the Mesa driver module mapped into
// the process (a "*_dri.so") and its version.
//
// The viewer's members of the same names forward here.

#include "error/LcUComponent.h"

class LcOmGLWnd;
class LcOmViewerOpenGLInfo;
class LcUStringBuffer;

class LcOmGraphicsDriver
{
public:
    // Component "LcOmGraphicsDriver": starts the settings store, LcOmGLWnd
    // and the drawing layer's context.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    static constexpr const char *kSection = "OpenGL";
    static constexpr const char *kTestFlag = "Graphics Driver Test";
    static constexpr const char *kAcceleration = "Acceleration";
    // The acceleration preference that selects generic software formats.
    static constexpr int kSoftwareAcceleration = 2;
    // The acceleration preference used when none is stored.
    static constexpr int kDefaultAcceleration = 1;

    // Writes the flag.
    static void SetGraphicsDriverTest(int on);
    static int GetGraphicsDriverTest();
    // 1 when the flag is raised and "Acceleration" was not yet generic
    // software; it then becomes so. 0 otherwise, changing nothing.
    static int HasGraphicsDriverTestFailed();

    // The driver report of the window's format and context.
    static void GetOpenGLInfo(LcOmGLWnd *window, LcOmViewerOpenGLInfo *info);
    // The version of a file (UTF-16 name) as "a.b.c.d"; 0 when it has none.
    static int GetFileVersionInfoA(const unsigned short *file, LcUStringBuffer *out);
    // The same for a UTF-8 name.
    static int GetFileVersion(const char *file, LcUStringBuffer *out);
    // Whether the window's current format is hardware-accelerated; best is
    // set to whether the best format the window could have is. Computed
    // once per process, for the first window that has a format.
    static int IsUsingHardwareAccel(LcOmGLWnd *window, int &best);

    // The parts of the report that do not need a context.
    // The first OpenGL driver module ("*_dri.so") mapped into the process.
    static int GetDriverFile(LcUStringBuffer *out);
    // The display adapter's kernel driver, with its version in brackets
    // when known; empty when there is no adapter (a virtual display).
    static int GetDriverDescription(LcUStringBuffer *out);
    // Four numbers "a.b.c.d" from the first version in a text such as a
    // GL_VERSION string ("4.5 (Compatibility Profile) Mesa 22.3.6" gives the
    // version after "Mesa ", "22.3.6.0"); 0 when there is none.
    static int GetMesaVersion(const char *glVersion, LcUStringBuffer *out);
    // The first module in a /proc/<pid>/maps text whose file name ends in
    // "_dri.so".
    static int FindDriverModule(const char *maps, LcUStringBuffer *out);

    LcOmGraphicsDriver() = delete;
};

// Raises the graphics-driver test flag for its scope.
class LcOmGraphicsDriverBracket
{
public:
    LcOmGraphicsDriverBracket() { LcOmGraphicsDriver::SetGraphicsDriverTest(1); }
    ~LcOmGraphicsDriverBracket() { LcOmGraphicsDriver::SetGraphicsDriverTest(0); }
    LcOmGraphicsDriverBracket(const LcOmGraphicsDriverBracket &) = delete;
    LcOmGraphicsDriverBracket &operator=(const LcOmGraphicsDriverBracket &) = delete;
};
