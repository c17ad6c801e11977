/*
 * Defines OpenGL entry points under their own names, so calls that bind here are timed and some
 * counted before being passed on to the next definition of the same symbol. Direct calls arrive
 * through the macro-made functions, extension calls through wrappers handed out by
 * eglGetProcAddress. Both kinds feed one depth counter, so nested calls and push/pop brackets add
 * up to a single span of wall-clock time. The totals grow until Reset clears them.
 */
#include "PlantGLMeter.h"

#include <EGL/egl.h>
#include <GL/gl.h>
#include <dlfcn.h>

#include <chrono>
#include <cstring>

namespace
{

double s_seconds = 0.0;
long s_draw_calls = 0;
// Timed calls and brackets open now; only the outermost one is timed.
int s_depth = 0;
// Meaningful only while s_depth is above zero; each outermost Enter overwrites it.
double s_start = 0.0;

// The steady clock never runs backwards, so a difference of two readings can't be negative. A
// single reading means nothing by itself.
double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Enter()
{
    if (s_depth++ == 0)
        s_start = Now();
}

// Adds time only when the depth returns to zero. With a push at 10 ms, a draw from 12 to 15 ms and
// the pop done at 18 ms, the total grows by 8 ms, not 11.
void Leave()
{
    // A pop without a counted push is ignored. At a depth of -1 the next Enter would not see zero
    // and would leave s_start stale.
    if (s_depth <= 0)
        return;
    if (--s_depth == 0)
        s_seconds += Now() - s_start;
}

// Ties Enter and Leave to a scope, so the span ends after the forwarded call has returned.
struct Timed
{
    Timed() { Enter(); }
    ~Timed() { Leave(); }
};

// RTLD_NEXT starts the search after the object holding this code. A default lookup could find the
// wrapper itself, which would then call itself without end.
template <typename F>
F Real(const char *name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

typedef void (*GetQueryObjectuivProc)(GLuint, GLenum, GLuint *);
// Filled by eglGetProcAddress before it hands out the wrapper's address, so a caller who got the
// wrapper there finds the pointer set.
GetQueryObjectuivProc s_get_query_objectuiv = nullptr;

// Asking for a query's result makes llvmpipe finish the drawing queued
// before it: the wait is drawing time.
void TimedGetQueryObjectuiv(GLuint id, GLenum pname, GLuint *params)
{
    Timed meter;
    s_get_query_objectuiv(id, pname, params);
}

typedef void (*MultiDrawElementsProc)(GLenum, const GLsizei *, GLenum, const void *const *, GLsizei);
typedef void (*MultiDrawArraysProc)(GLenum, const GLint *, const GLsizei *, GLsizei);
MultiDrawElementsProc s_multi_draw_elements = nullptr;
MultiDrawArraysProc s_multi_draw_arrays = nullptr;

// A geometry's strips drawn in one call count as one draw call.
void CountedMultiDrawElements(GLenum mode, const GLsizei *counts, GLenum type, const void *const *indices,
                              GLsizei n)
{
    Timed meter;
    // Adds one whatever n is: 40 strips in one call still count as one.
    ++s_draw_calls;
    s_multi_draw_elements(mode, counts, type, indices, n);
}

void CountedMultiDrawArrays(GLenum mode, const GLint *firsts, const GLsizei *counts, GLsizei n)
{
    Timed meter;
    ++s_draw_calls;
    s_multi_draw_arrays(mode, firsts, counts, n);
}

} // namespace

namespace PlantGLMeter
{

// Time is added when the outermost span closes, so a reading taken inside an open bracket leaves
// that bracket out.
double Seconds()
{
    return s_seconds;
}

void Reset()
{
    s_seconds = 0.0;
    s_draw_calls = 0;
}

long DrawCalls()
{
    return s_draw_calls;
}

} // namespace PlantGLMeter

// The static lookup runs on the first call only, and ahead of the meter, so its cost stays out of
// this call's own span.
#define TIMED(name, params, args)                                                                            \
    extern "C" void name params                                                                              \
    {                                                                                                        \
        static auto real = Real<void(*) params>(#name);                                                      \
        Timed meter;                                                                                         \
        real args;                                                                                           \
    }

#define COUNTED(name, params, args)                                                                          \
    extern "C" void name params                                                                              \
    {                                                                                                        \
        static auto real = Real<void(*) params>(#name);                                                      \
        Timed meter;                                                                                         \
        ++s_draw_calls;                                                                                      \
        real args;                                                                                           \
    }

// Enter comes before the real push so that the push is timed too. No Timed object here: the span
// must outlive this function, until the matching pop.
#define OPENS(name, params, args)                                                                            \
    extern "C" void name params                                                                              \
    {                                                                                                        \
        static auto real = Real<void(*) params>(#name);                                                      \
        Enter();                                                                                             \
        real args;                                                                                           \
    }

// Leave follows the real pop to include its time. Matrix and attribute brackets share the depth,
// so they may nest in each other.
#define CLOSES(name, params, args)                                                                           \
    extern "C" void name params                                                                              \
    {                                                                                                        \
        static auto real = Real<void(*) params>(#name);                                                      \
        real args;                                                                                           \
        Leave();                                                                                             \
    }

COUNTED(glDrawElements, (GLenum m, GLsizei c, GLenum t, const void *i), (m, c, t, i))
COUNTED(glDrawArrays, (GLenum m, GLint f, GLsizei c), (m, f, c))
COUNTED(glBegin, (GLenum m), (m))
TIMED(glEnd, (), ())
TIMED(glClear, (GLbitfield mask), (mask))
TIMED(glFinish, (), ())
TIMED(glFlush, (), ())
OPENS(glPushMatrix, (), ())
CLOSES(glPopMatrix, (), ())
OPENS(glPushAttrib, (GLbitfield mask), (mask))
CLOSES(glPopAttrib, (), ())

// The query and multi-draw entry points are extensions, reached through the
// address the drawing layer asks EGL for: the result query is handed out
// timed, the multi-draws timed and counted.
extern "C" __eglMustCastToProperFunctionPointerType eglGetProcAddress(const char *name)
{
    typedef __eglMustCastToProperFunctionPointerType (*Proc)(const char *);
    static auto real = Real<Proc>("eglGetProcAddress");
    __eglMustCastToProperFunctionPointerType p = real(name);
    // A null result skips the wrappers and is returned as it is, so the caller can still tell that
    // the entry point is unavailable.
    if (p && name &&
        (!std::strcmp(name, "glGetQueryObjectuivARB") || !std::strcmp(name, "glGetQueryObjectuiv"))) {
        // Both spellings share this slot; the latest successful lookup decides which address the
        // wrapper calls.
        s_get_query_objectuiv = reinterpret_cast<GetQueryObjectuivProc>(p);
        return reinterpret_cast<__eglMustCastToProperFunctionPointerType>(&TimedGetQueryObjectuiv);
    }
    if (p && name &&
        (!std::strcmp(name, "glMultiDrawElementsEXT") || !std::strcmp(name, "glMultiDrawElements"))) {
        s_multi_draw_elements = reinterpret_cast<MultiDrawElementsProc>(p);
        return reinterpret_cast<__eglMustCastToProperFunctionPointerType>(&CountedMultiDrawElements);
    }
    if (p && name &&
        (!std::strcmp(name, "glMultiDrawArraysEXT") || !std::strcmp(name, "glMultiDrawArrays"))) {
        s_multi_draw_arrays = reinterpret_cast<MultiDrawArraysProc>(p);
        return reinterpret_cast<__eglMustCastToProperFunctionPointerType>(&CountedMultiDrawArrays);
    }
    return p;
}
