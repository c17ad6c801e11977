#pragma once
// ZuglExtensions: finding OpenGL extensions and their entry points.
//
// Every entry point of an extension comes from eglGetProcAddress, which is the
// one GL binding of the process (the on-screen Qt contexts run on EGL too).
// Mesa hands out non-null entry points even for extensions that the driver
// does not have, so a caller binds an extension's entry points only after
// HasExtension has found its name in the extension string of the current
// context.

class ZuglExtensions
{
public:
    // 1 when name occurs in the space-separated list as a whole word ("GL_ARB_
    // occlusion_query" is not found in "GL_ARB_occlusion_query2"); 0 when
    // either is null or empty.
    static int HasExtension(const char *list, const char *name);
    // The same against glGetString(GL_EXTENSIONS) of the current context.
    static int HasGLExtension(const char *name);
    // The entry point named, or null.
    static void *GetProcAddress(const char *name);
    // The major and minor version of the current context (0, 0 when none is current).
    static void GetGLVersion(int *major, int *minor);

private:
    ZuglExtensions() = delete;
};
