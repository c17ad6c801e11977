// The interface of the OpenGL driver's recorder (tests/support/
// OGLDrvRecorder.cpp), through which the renderer's tests, fuzz targets and
// benchmarks run over the real driver (module 116) in mode 2, the
// program's own context. The recorder counts the driver calls and answers
// what a program sets: an extension string in place of GL_EXTENSIONS,
// entry points made to look missing, a status for image begin, one fixed
// context identifier (else the EGL contexts are numbered in the order they
// are first seen, 1, 2, ...), and the Cg libraries (a test library loaded
// by absolute path).
#pragma once

#include "lisystem.h"

#include <string>
#include <vector>

LI_EXPORT LtStatus LiOGLDrvImageBegin(void);
LI_EXPORT LtStatus LiOGLDrvImageEnd(void);
LI_EXPORT LtStatus LiOGLDrvSwapBuffers(void);
LI_EXPORT LtStatus LiOGLDrvContextMakeCurrent(LtInt32 identifier);
LI_EXPORT LtStatus LiOGLDrvContextRelease(void);
LI_EXPORT LtInt32 LiOGLDrvContextGetCurrentID(void);
LI_EXPORT LtStatus LiOGLDrvContextGetData(LtNat32 item, LtData *answer);
LI_EXPORT LtStatus LiOGLDrvReleaseState(void);
LI_EXPORT LtStatus LiOGLDrvExtensionQuery(const char *name);
LI_EXPORT LtStatus LiOGLDrvExtensionGetFunction(const char *name, LtFunc *out);
LI_EXPORT LtStatus RlOGLDrvCgGetFunction(const char *name, LtFunc *out);

struct FakeOGLDrvRecord
{
    // Calls counted since the last reset.
    int imageBegins = 0;
    int imageEnds = 0;
    int swaps = 0;
    int makeCurrents = 0;
    int releases = 0;
    int releaseStates = 0;
    // Settings a test may change.
    bool useExtensions = false;      // answer from extensions below
    std::string extensions;          // in place of GL_EXTENSIONS
    std::vector<std::string> hidden; // entry points answered as missing
    LtStatus imageBeginStatus = 0;   // answered by image begin instead of 0
    bool fixedId = false;            // answer id below instead
    LtInt32 id = -1;
    // State.
    bool begun = false;
    std::vector<void *> contexts; // EGL contexts seen, identifier = index + 1
};

FakeOGLDrvRecord &FakeOGLDrv();
// Back to the defaults, the Cg libraries unloaded.
void FakeOGLDrvReset();
// Loads the library at path as the Cg run time (null or "": none); false
// when it cannot be loaded. Libraries once loaded stay loaded.
bool FakeOGLDrvCgLibrarySet(const char *path);

// Pbuffers and the target's position, for the shadow maps: the driver's
// pbuffers are framebuffer objects of the current context with a depth
// texture (kind 1) or a colour texture as well (kinds 2 and 3). The
// recorder counts them, can refuse every request, mark one lost and
// answer a target size a program set.
LI_EXPORT LtInt32 RlOGLDrvPbufferCreate(LtInt32 width, LtInt32 height, LtInt32 kind);
LI_EXPORT LtStatus RlOGLDrvPbufferDestroy(LtInt32 identifier);
LI_EXPORT LtStatus RlOGLDrvPbufferMakeCurrent(LtInt32 identifier);
LI_EXPORT LtStatus RlOGLDrvPbufferRestore(void);
LI_EXPORT LtStatus RlOGLDrvPbufferBindTexture(LtInt32 identifier);
LI_EXPORT LtStatus RlOGLDrvPbufferReleaseTexture(LtInt32 identifier);
LI_EXPORT LtInt32 RlOGLDrvPbufferIsValid(LtInt32 identifier);
LI_EXPORT LtStatus LiOGLDrvContextGetPosition(LtInt32 *x, LtInt32 *y, LtInt32 *width, LtInt32 *height);

struct FakeOGLDrvPbufferRecord
{
    // Settings a test may change.
    bool available = true; // false: every create answers -1
    // True: a pbuffer made current leaves an OpenGL error behind
    // (GL_INVALID_ENUM), as a failing call of the drawing would.
    bool errorInDrawing = false;
    LtInt32 targetWidth = 0, targetHeight = 0;
    // Calls counted since the last reset.
    int creates = 0;
    int destroys = 0;
    int binds = 0;
    // What the drawing left current in the pbuffer, seen as it is
    // restored: the projection matrix and the polygon offset.
    double drawnProjection[16] = {};
    float drawnOffsetFactor = 0, drawnOffsetUnits = 0;
    // The pbuffers alive (identifier, size, kind, lost).
    struct Pbuffer
    {
        LtInt32 id;
        LtInt32 width, height, kind;
        unsigned framebuffer, depth, colour;
        bool lost;
    };
    std::vector<Pbuffer> alive;
    LtInt32 nextId = 1001;
    bool saved = false;
    int savedDraw = 0, savedRead = 0, savedViewport[4] = {0, 0, 0, 0};
};

FakeOGLDrvPbufferRecord &FakeOGLDrvPbuffers();
// Back to the defaults; pbuffers still alive are forgotten (their objects
// go with the test's context).
void FakeOGLDrvPbuffersReset();
// Marks a pbuffer lost, as a display change would; false for an unknown
// identifier.
bool FakeOGLDrvPbufferLose(LtInt32 identifier);
