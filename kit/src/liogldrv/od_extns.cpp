// Extensions of the current context: a name counts when it is one of the
// words of GL_EXTENSIONS; entry points come from EGL (Mesa answers even for
// absent extensions, so callers test the name first).
#include "od_state.h"

#include <EGL/egl.h>
#include <GL/gl.h>

bool RlOGLDrvExtensionInList(const char *text, const char *name)
{
    if (!text || !name || !*name)
        return false;
    size_t length = 0;
    while (name[length])
        ++length;
    for (const char *p = text; *p;) {
        while (*p == ' ')
            ++p;
        const char *end = p;
        while (*end && *end != ' ')
            ++end;
        if (static_cast<size_t>(end - p) == length) {
            size_t i = 0;
            while (i < length && p[i] == name[i])
                ++i;
            if (i == length)
                return true;
        }
        p = end;
    }
    return false;
}

LtStatus LiOGLDrvExtensionQuery(const char *name)
{
    if (!name)
        return RL_OGLDRV_ABSENT;
    const char *text = reinterpret_cast<const char *>(glGetString(GL_EXTENSIONS));
    return RlOGLDrvExtensionInList(text, name) ? 0 : RL_OGLDRV_ABSENT;
}

LtStatus LiOGLDrvExtensionGetFunction(const char *name, LtFunc *out)
{
    if (!out)
        return RL_OGLDRV_BAD_ARGUMENT;
    *out = name ? reinterpret_cast<LtFunc>(eglGetProcAddress(name)) : nullptr;
    return *out ? 0 : RL_OGLDRV_ABSENT;
}
