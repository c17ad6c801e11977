// A library with the Cg run time's 31 entry points, for the tests of when the
// renderer counts Cg as usable. Built in variants: defining
// FAKE_CG_OMIT_<name> leaves that entry point out; FAKE_CG_PROFILES lists the profiles it supports
// (a bit each: 1 fp30, 2 vp30, 4 arbfp1, 8 arbvp1); FAKE_CG_NO_CONTEXT
// makes context creation fail. It counts the contexts made and destroyed.
#ifndef FAKE_CG_PROFILES
#define FAKE_CG_PROFILES 15
#endif

namespace
{
int g_made = 0, g_destroyed = 0;
char g_context = 0;
} // namespace

#define FAKE_CG_EXPORT extern "C" __attribute__((visibility("default")))

FAKE_CG_EXPORT int fakeCgContextsMade()
{
    return g_made;
}

FAKE_CG_EXPORT int fakeCgContextsDestroyed()
{
    return g_destroyed;
}

#ifndef FAKE_CG_OMIT_cgCreateContext
FAKE_CG_EXPORT void *cgCreateContext()
{
#ifdef FAKE_CG_NO_CONTEXT
    return nullptr;
#else
    ++g_made;
    return &g_context;
#endif
}
#endif

#ifndef FAKE_CG_OMIT_cgDestroyContext
FAKE_CG_EXPORT void cgDestroyContext(void *)
{
    ++g_destroyed;
}
#endif

#ifndef FAKE_CG_OMIT_cgGLIsProfileSupported
FAKE_CG_EXPORT int cgGLIsProfileSupported(int profile)
{
    switch (profile) {
    case 6149:
        return (FAKE_CG_PROFILES & 1) != 0;
    case 6148:
        return (FAKE_CG_PROFILES & 2) != 0;
    case 7000:
        return (FAKE_CG_PROFILES & 4) != 0;
    case 6150:
        return (FAKE_CG_PROFILES & 8) != 0;
    default:
        return 0;
    }
}
#endif

// The entry points the usability test only looks up.
#define FAKE_CG_STUB(name)                                                                                   \
    FAKE_CG_EXPORT int name()                                                                                \
    {                                                                                                        \
        return 0;                                                                                            \
    }

#ifndef FAKE_CG_OMIT_cgGLEnableProfile
FAKE_CG_STUB(cgGLEnableProfile)
#endif
#ifndef FAKE_CG_OMIT_cgGLDisableProfile
FAKE_CG_STUB(cgGLDisableProfile)
#endif
#ifndef FAKE_CG_OMIT_cgGLGetLatestProfile
FAKE_CG_STUB(cgGLGetLatestProfile)
#endif
#ifndef FAKE_CG_OMIT_cgCreateProgram
FAKE_CG_STUB(cgCreateProgram)
#endif
#ifndef FAKE_CG_OMIT_cgCreateProgramFromFile
FAKE_CG_STUB(cgCreateProgramFromFile)
#endif
#ifndef FAKE_CG_OMIT_cgGetProgramString
FAKE_CG_STUB(cgGetProgramString)
#endif
#ifndef FAKE_CG_OMIT_cgDestroyProgram
FAKE_CG_STUB(cgDestroyProgram)
#endif
#ifndef FAKE_CG_OMIT_cgGLLoadProgram
FAKE_CG_STUB(cgGLLoadProgram)
#endif
#ifndef FAKE_CG_OMIT_cgGLBindProgram
FAKE_CG_STUB(cgGLBindProgram)
#endif
#ifndef FAKE_CG_OMIT_cgGetNamedParameter
FAKE_CG_STUB(cgGetNamedParameter)
#endif
#ifndef FAKE_CG_OMIT_cgGLSetParameter1fv
FAKE_CG_STUB(cgGLSetParameter1fv)
#endif
#ifndef FAKE_CG_OMIT_cgGLSetParameter2fv
FAKE_CG_STUB(cgGLSetParameter2fv)
#endif
#ifndef FAKE_CG_OMIT_cgGLSetParameter3fv
FAKE_CG_STUB(cgGLSetParameter3fv)
#endif
#ifndef FAKE_CG_OMIT_cgGLSetParameter4fv
FAKE_CG_STUB(cgGLSetParameter4fv)
#endif
#ifndef FAKE_CG_OMIT_cgGLSetMatrixParameterfr
FAKE_CG_STUB(cgGLSetMatrixParameterfr)
#endif
#ifndef FAKE_CG_OMIT_cgGLSetParameter1dv
FAKE_CG_STUB(cgGLSetParameter1dv)
#endif
#ifndef FAKE_CG_OMIT_cgGLSetParameter2dv
FAKE_CG_STUB(cgGLSetParameter2dv)
#endif
#ifndef FAKE_CG_OMIT_cgGLSetParameter3dv
FAKE_CG_STUB(cgGLSetParameter3dv)
#endif
#ifndef FAKE_CG_OMIT_cgGLSetParameter4dv
FAKE_CG_STUB(cgGLSetParameter4dv)
#endif
#ifndef FAKE_CG_OMIT_cgGLSetMatrixParameterdr
FAKE_CG_STUB(cgGLSetMatrixParameterdr)
#endif
#ifndef FAKE_CG_OMIT_cgGLSetTextureParameter
FAKE_CG_STUB(cgGLSetTextureParameter)
#endif
#ifndef FAKE_CG_OMIT_cgGLGetTextureParameter
FAKE_CG_STUB(cgGLGetTextureParameter)
#endif
#ifndef FAKE_CG_OMIT_cgGLEnableTextureParameter
FAKE_CG_STUB(cgGLEnableTextureParameter)
#endif
#ifndef FAKE_CG_OMIT_cgGLDisableTextureParameter
FAKE_CG_STUB(cgGLDisableTextureParameter)
#endif
#ifndef FAKE_CG_OMIT_cgGLGetTextureEnum
FAKE_CG_STUB(cgGLGetTextureEnum)
#endif
#ifndef FAKE_CG_OMIT_cgGetError
FAKE_CG_STUB(cgGetError)
#endif
#ifndef FAKE_CG_OMIT_cgGetErrorString
FAKE_CG_STUB(cgGetErrorString)
#endif
#ifndef FAKE_CG_OMIT_cgGetLastListing
FAKE_CG_STUB(cgGetLastListing)
#endif
