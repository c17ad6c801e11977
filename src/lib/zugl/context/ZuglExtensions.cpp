// ZuglExtensions: whole-word extension tests and EGL entry-point look-up.
#include "context/ZuglExtensions.h"

#include <EGL/egl.h>
#include <GL/gl.h>

#include <cstring>

int ZuglExtensions::HasExtension(const char *list, const char *name)
{
    if (!list || !name || !*name)
        return 0;
    size_t length = std::strlen(name);
    for (const char *p = list; (p = std::strstr(p, name)) != nullptr; p += length) {
        // A match counts only between separators: a prefix of a longer name
        // ("..._query" in "..._query2") is another extension.
        int startsWord = p == list || p[-1] == ' ';
        int endsWord = p[length] == '\0' || p[length] == ' ';
        if (startsWord && endsWord)
            return 1;
    }
    return 0;
}

int ZuglExtensions::HasGLExtension(const char *name)
{
    return HasExtension(reinterpret_cast<const char *>(glGetString(GL_EXTENSIONS)), name);
}

void *ZuglExtensions::GetProcAddress(const char *name)
{
    if (!name || !*name)
        return nullptr;
    return reinterpret_cast<void *>(eglGetProcAddress(name));
}

void ZuglExtensions::GetGLVersion(int *major, int *minor)
{
    *major = 0;
    *minor = 0;
    const char *version = reinterpret_cast<const char *>(glGetString(GL_VERSION));
    if (!version)
        return;
    // "4.5 (Compatibility Profile) Mesa …": digits, a dot, digits.
    int a = 0, b = 0;
    const char *p = version;
    while (*p >= '0' && *p <= '9' && a < 1000)
        a = a * 10 + (*p++ - '0');
    if (*p != '.')
        return;
    ++p;
    while (*p >= '0' && *p <= '9' && b < 1000)
        b = b * 10 + (*p++ - '0');
    *major = a;
    *minor = b;
}
