// The Cg run time on one OpenGL context: its 31 entry points looked up by
// name through the OpenGL driver, and whether it is usable there (every
// entry point found, a fragment and vertex profile pair supported, and a
// Cg context made). Without the run time nothing is reported: the context
// simply has no usable Cg and the renderer draws without generated
// programs.
#include "og_drv.h"
#include "og_state.h"

const char *const kRlOpenGLCgFunctionNames[kRlOpenGLCgFunctionCount] = {"cgCreateContext",
                                                                        "cgDestroyContext",
                                                                        "cgGLEnableProfile",
                                                                        "cgGLDisableProfile",
                                                                        "cgGLIsProfileSupported",
                                                                        "cgGLGetLatestProfile",
                                                                        "cgCreateProgram",
                                                                        "cgCreateProgramFromFile",
                                                                        "cgGetProgramString",
                                                                        "cgDestroyProgram",
                                                                        "cgGLLoadProgram",
                                                                        "cgGLBindProgram",
                                                                        "cgGetNamedParameter",
                                                                        "cgGLSetParameter1fv",
                                                                        "cgGLSetParameter2fv",
                                                                        "cgGLSetParameter3fv",
                                                                        "cgGLSetParameter4fv",
                                                                        "cgGLSetMatrixParameterfr",
                                                                        "cgGLSetParameter1dv",
                                                                        "cgGLSetParameter2dv",
                                                                        "cgGLSetParameter3dv",
                                                                        "cgGLSetParameter4dv",
                                                                        "cgGLSetMatrixParameterdr",
                                                                        "cgGLSetTextureParameter",
                                                                        "cgGLGetTextureParameter",
                                                                        "cgGLEnableTextureParameter",
                                                                        "cgGLDisableTextureParameter",
                                                                        "cgGLGetTextureEnum",
                                                                        "cgGetError",
                                                                        "cgGetErrorString",
                                                                        "cgGetLastListing"};

namespace
{

// Positions in the table above of the entry points the usability test calls.
constexpr int kCreateContext = 0, kDestroyContext = 1, kIsProfileSupported = 4;
// The run time's profile numbers: fragment and vertex programs of the two
// families it may support.
constexpr int kProfileFp30 = 6149, kProfileVp30 = 6148, kProfileArbFp1 = 7000, kProfileArbVp1 = 6150;

typedef void *(*CreateContext)(void);
typedef void (*DestroyContext)(void *context);
typedef int (*IsProfileSupported)(int profile);

} // namespace

void RlOpenGLCgFill(RlOpenGLContext *record)
{
    record->cgUsable = 0;
    record->cgContext = nullptr;
    bool complete = true;
    for (int i = 0; i < kRlOpenGLCgFunctionCount; ++i) {
        LtFunc f = nullptr;
        if (RlOGLDrvCgGetFunction(kRlOpenGLCgFunctionNames[i], &f) != 0 || !f)
            complete = false;
        record->cgFunctions[i] = f;
    }
    if (!complete)
        return;
    auto supported = reinterpret_cast<IsProfileSupported>(record->cgFunctions[kIsProfileSupported]);
    const bool nv30 = supported(kProfileFp30) && supported(kProfileVp30);
    const bool arb = supported(kProfileArbFp1) && supported(kProfileArbVp1);
    if (!nv30 && !arb)
        return;
    record->cgContext = reinterpret_cast<CreateContext>(record->cgFunctions[kCreateContext])();
    record->cgUsable = record->cgContext != nullptr;
}

void RlOpenGLCgRelease(RlOpenGLContext *record)
{
    if (record->cgContext && record->cgFunctions[kDestroyContext])
        reinterpret_cast<DestroyContext>(record->cgFunctions[kDestroyContext])(record->cgContext);
    record->cgContext = nullptr;
    record->cgUsable = 0;
}
