// A library with the Cg run time's 31 entry points, for the tests of when the
// renderer counts Cg as usable. Built in variants: defining
// FAKE_CG_OMIT_<name> leaves that entry point out; FAKE_CG_PROFILES lists the profiles it supports
// (a bit each: 1 fp30, 2 vp30, 4 arbfp1, 8 arbvp1); FAKE_CG_NO_CONTEXT
// makes context creation fail. It counts the contexts made and destroyed,
// and keeps a log, one line per call, of the programs compiled, loaded and
// bound, the profiles switched and every parameter set, which the tests
// read with fakeCgLog. A program's parameters are found only when their
// names occur in its text, as a compiler would keep them.
#ifndef FAKE_CG_PROFILES
#define FAKE_CG_PROFILES 15
#endif

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace
{
// Records what the renderer asks of Cg instead of compiling or drawing anything. Programs and
// parameters are heap objects handed out as opaque pointers; a program owns its parameters and
// deletes them in cgDestroyProgram. Failed compiles and null handles set g_error, which cgGetError
// returns and clears. The state lives in plain globals without locks, shared by all callers in the
// process, and clearing the log resets neither the counters, the pending error nor the entry
// chosen to fail.
int g_made = 0, g_destroyed = 0;
// Only its address matters: it is the one context handed out, and cgCreateProgram refuses any
// other.
char g_context = 0;

struct Program;
// The pointer back to the program lets a log line name the program's entry. A parameter dies with
// its program, so its handle must not be used afterwards.
struct Parameter
{
    Program *program;
    std::string name;
};
struct Program
{
    std::string entry, text;
    int profile;
    // One object per name looked up, so that repeated lookups return the same handle.
    std::map<std::string, Parameter *> parameters;
};

// g_listing keeps the text of the latest failed compile; a later success does not clear it.
std::string g_log, g_listing, g_failEntry;
// g_error has a single slot: a second error before cgGetError replaces the first. g_live rises
// with each program created and falls with each destroyed.
int g_error = 0, g_live = 0;

// Cg's codes: a compile error, an invalid parameter handle, an invalid
// program handle.
constexpr int kCompilerError = 1, kInvalidParameter = 2, kInvalidProgram = 4;
// LogValues refuses a null values pointer, so calls that carry no numbers pass this address with a
// count of 0.
constexpr double kNoValues = 0;

void Log(const std::string &line)
{
    g_log += line;
    g_log += '\n';
}

// The leading space lets callers append numbers directly: 0.5 becomes " 0.5". Nine significant
// digits are enough to tell any two floats apart.
std::string Number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, " %.9g", v);
    return text;
}

// Whether the name occurs in the text as a whole identifier.
bool Declares(const std::string &text, const char *name)
{
    // An empty name has n = 0, which ends the loop at once and is never found.
    const size_t n = std::strlen(name);
    // Setting bit 0x20 folds ASCII capitals onto small letters, so one range test covers both: 'A'
    // (0x41) becomes 'a' (0x61).
    auto word = [](char c) {
        return c == '_' || (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
    };
    // The search goes on one character further after a hit inside a longer identifier. In "Params2
    // Params" the hit at 0 is followed by '2' and rejected, and the one at 8 ends the text and
    // counts. The text is not parsed, so a name inside a Cg comment counts too.
    for (size_t at = text.find(name); n && at != std::string::npos; at = text.find(name, at + 1)) {
        const bool before = at == 0 || !word(text[at - 1]);
        const bool after = at + n >= text.size() || !word(text[at + n]);
        if (before && after)
            return true;
    }
    return false;
}

// Values are widened to double, so the float and double setters write lines of the same form, such
// as "set main Params 0.5 0.25". Digits can still differ: 0.1 logs as 0.100000001 from a float and
// as 0.1 from a double.
template <typename T>
void LogValues(const char *what, void *parameter, const T *values, int count)
{
    auto *p = static_cast<Parameter *>(parameter);
    // A null handle or array raises the error and leaves no log line. Any other pointer is taken
    // to be a live Parameter.
    if (!p || !values) {
        g_error = kInvalidParameter;
        return;
    }
    std::string line = std::string(what) + " " + p->program->entry + " " + p->name;
    for (int i = 0; i < count; ++i)
        line += Number(static_cast<double>(values[i]));
    Log(line);
}
} // namespace

// C linkage keeps the names unmangled and default visibility keeps them exported, so that they can
// be looked up by name.
#define FAKE_CG_EXPORT extern "C" __attribute__((visibility("default")))

FAKE_CG_EXPORT int fakeCgContextsMade()
{
    return g_made;
}

FAKE_CG_EXPORT int fakeCgContextsDestroyed()
{
    return g_destroyed;
}

// The pointer reaches into g_log and holds only until the next logged call or clear; copy the text
// to keep it.
FAKE_CG_EXPORT const char *fakeCgLog()
{
    return g_log.c_str();
}

FAKE_CG_EXPORT void fakeCgLogClear()
{
    g_log.clear();
}

// The compiles of programs with this entry fail from now on (none: all
// compile).
FAKE_CG_EXPORT void fakeCgFailEntry(const char *entry)
{
    // Holds one entry at a time, so each call replaces the last choice. The name is copied and
    // compared at the next compile; programs already made are unaffected.
    g_failEntry = entry ? entry : "";
}

FAKE_CG_EXPORT int fakeCgProgramsLive()
{
    return g_live;
}

// The text a program was compiled from.
FAKE_CG_EXPORT const char *fakeCgProgramText(void *program)
{
    // Valid until the program is destroyed.
    return program ? static_cast<Program *>(program)->text.c_str() : "";
}

#ifndef FAKE_CG_OMIT_cgCreateContext
// Counts only contexts really handed out; the variant without a context leaves g_made alone.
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
// Counts every call, whatever pointer it is given.
FAKE_CG_EXPORT void cgDestroyContext(void *)
{
    ++g_destroyed;
}
#endif

#ifndef FAKE_CG_OMIT_cgGLIsProfileSupported
FAKE_CG_EXPORT int cgGLIsProfileSupported(int profile)
{
    // Each profile number tests its own bit: with FAKE_CG_PROFILES 5, 6149 and 7000 answer 1 while
    // 6148 and 6150 answer 0.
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

#ifndef FAKE_CG_OMIT_cgCreateProgramFromFile
FAKE_CG_STUB(cgCreateProgramFromFile)
#endif
#ifndef FAKE_CG_OMIT_cgGetProgramString
FAKE_CG_STUB(cgGetProgramString)
#endif
#ifndef FAKE_CG_OMIT_cgGLGetTextureParameter
FAKE_CG_STUB(cgGLGetTextureParameter)
#endif
#ifndef FAKE_CG_OMIT_cgGLGetTextureEnum
FAKE_CG_STUB(cgGLGetTextureEnum)
#endif

#ifndef FAKE_CG_OMIT_cgGLEnableProfile
FAKE_CG_EXPORT void cgGLEnableProfile(int profile)
{
    // Number brings its own space, so profile 7000 logs "enable 7000".
    Log("enable" + Number(profile));
}
#endif
#ifndef FAKE_CG_OMIT_cgGLDisableProfile
FAKE_CG_EXPORT void cgGLDisableProfile(int profile)
{
    Log("disable" + Number(profile));
}
#endif
#ifndef FAKE_CG_OMIT_cgGLGetLatestProfile
// Fragment programs (9) get arbfp1 when it is supported, else fp30;
// vertex programs (8) arbvp1, else vp30.
FAKE_CG_EXPORT int cgGLGetLatestProfile(int kind)
{
    // The fallback is answered without testing its own bit: with FAKE_CG_PROFILES 2, kind 9 still
    // gives 6149, although cgGLIsProfileSupported answers 0 for it.
    if (kind == 9)
        return (FAKE_CG_PROFILES & 4) ? 7000 : 6149;
    if (kind == 8)
        return (FAKE_CG_PROFILES & 8) ? 6150 : 6148;
    return 6145;
}
#endif
#ifndef FAKE_CG_OMIT_cgCreateProgram
FAKE_CG_EXPORT void *cgCreateProgram(void *context, int kind, const char *text, int profile,
                                     const char *entry, const char **)
{
    // A std::string must not be built from a null pointer, so a null entry becomes an empty name.
    const std::string name = entry ? entry : "";
    // Logged before the checks, so a failed compile leaves its line too: the entry, the profile,
    // then the kind.
    Log("compile " + name + Number(profile) + Number(kind));
    // A foreign context, a null text and the entry chosen to fail all end in the same error and
    // listing, and no program is counted.
    if (context != &g_context || !text || name == g_failEntry) {
        g_error = kCompilerError;
        g_listing = "(1) : error C0000: syntax error in " + name;
        return nullptr;
    }
    ++g_live;
    // Copies the text, so the caller's buffer may go after the call. The compiler arguments are
    // ignored.
    return new Program{name, text, profile, {}};
}
#endif
#ifndef FAKE_CG_OMIT_cgDestroyProgram
FAKE_CG_EXPORT void cgDestroyProgram(void *program)
{
    auto *p = static_cast<Program *>(program);
    if (!p) {
        g_error = kInvalidProgram;
        return;
    }
    // Written before the delete, since the entry name belongs to the program.
    Log("destroy " + p->entry);
    for (auto &entry : p->parameters)
        delete entry.second;
    delete p;
    --g_live;
}
#endif
#ifndef FAKE_CG_OMIT_cgGLLoadProgram
FAKE_CG_EXPORT void cgGLLoadProgram(void *program)
{
    if (!program) {
        g_error = kInvalidProgram;
        return;
    }
    Log("load " + static_cast<Program *>(program)->entry);
}
#endif
#ifndef FAKE_CG_OMIT_cgGLBindProgram
FAKE_CG_EXPORT void cgGLBindProgram(void *program)
{
    if (!program) {
        g_error = kInvalidProgram;
        return;
    }
    Log("bind " + static_cast<Program *>(program)->entry);
}
#endif
#ifndef FAKE_CG_OMIT_cgGetNamedParameter
FAKE_CG_EXPORT void *cgGetNamedParameter(void *program, const char *name)
{
    auto *p = static_cast<Program *>(program);
    if (!p) {
        g_error = kInvalidProgram;
        return nullptr;
    }
    // A name the text lacks gives null without raising an error, unlike a null program.
    if (!name || !Declares(p->text, name))
        return nullptr;
    // The reference is to the map's own slot, which starts as null on the first lookup. Storing
    // the new object through it makes later lookups return the same handle.
    Parameter *&parameter = p->parameters[name];
    if (!parameter)
        parameter = new Parameter{p, name};
    return parameter;
}
#endif
#ifndef FAKE_CG_OMIT_cgGLSetParameter1fv
FAKE_CG_EXPORT void cgGLSetParameter1fv(void *parameter, const float *v)
{
    LogValues("set", parameter, v, 1);
}
#endif
#ifndef FAKE_CG_OMIT_cgGLSetParameter2fv
FAKE_CG_EXPORT void cgGLSetParameter2fv(void *parameter, const float *v)
{
    LogValues("set", parameter, v, 2);
}
#endif
#ifndef FAKE_CG_OMIT_cgGLSetParameter3fv
FAKE_CG_EXPORT void cgGLSetParameter3fv(void *parameter, const float *v)
{
    LogValues("set", parameter, v, 3);
}
#endif
#ifndef FAKE_CG_OMIT_cgGLSetParameter4fv
FAKE_CG_EXPORT void cgGLSetParameter4fv(void *parameter, const float *v)
{
    LogValues("set", parameter, v, 4);
}
#endif
#ifndef FAKE_CG_OMIT_cgGLSetMatrixParameterfr
FAKE_CG_EXPORT void cgGLSetMatrixParameterfr(void *parameter, const float *v)
{
    // The sixteen values appear in array order, with no transposing.
    LogValues("matrix", parameter, v, 16);
}
#endif
#ifndef FAKE_CG_OMIT_cgGLSetParameter1dv
FAKE_CG_EXPORT void cgGLSetParameter1dv(void *parameter, const double *v)
{
    LogValues("set", parameter, v, 1);
}
#endif
#ifndef FAKE_CG_OMIT_cgGLSetParameter2dv
FAKE_CG_EXPORT void cgGLSetParameter2dv(void *parameter, const double *v)
{
    LogValues("set", parameter, v, 2);
}
#endif
#ifndef FAKE_CG_OMIT_cgGLSetParameter3dv
FAKE_CG_EXPORT void cgGLSetParameter3dv(void *parameter, const double *v)
{
    LogValues("set", parameter, v, 3);
}
#endif
#ifndef FAKE_CG_OMIT_cgGLSetParameter4dv
FAKE_CG_EXPORT void cgGLSetParameter4dv(void *parameter, const double *v)
{
    LogValues("set", parameter, v, 4);
}
#endif
#ifndef FAKE_CG_OMIT_cgGLSetMatrixParameterdr
FAKE_CG_EXPORT void cgGLSetMatrixParameterdr(void *parameter, const double *v)
{
    LogValues("matrix", parameter, v, 16);
}
#endif
#ifndef FAKE_CG_OMIT_cgGLSetTextureParameter
FAKE_CG_EXPORT void cgGLSetTextureParameter(void *parameter, unsigned texture)
{
    // A double holds any 32-bit texture name exactly. Names of up to nine digits print in full;
    // 1000000000 would print as 1e+09.
    const double name = texture;
    LogValues("texture", parameter, &name, 1);
}
#endif
#ifndef FAKE_CG_OMIT_cgGLEnableTextureParameter
FAKE_CG_EXPORT void cgGLEnableTextureParameter(void *parameter)
{
    // With a count of 0 the line ends after the parameter's name.
    LogValues<double>("enable-texture", parameter, &kNoValues, 0);
}
#endif
#ifndef FAKE_CG_OMIT_cgGLDisableTextureParameter
FAKE_CG_EXPORT void cgGLDisableTextureParameter(void *parameter)
{
    LogValues<double>("disable-texture", parameter, &kNoValues, 0);
}
#endif
#ifndef FAKE_CG_OMIT_cgGetError
// The error raised since the last call, which the call clears.
FAKE_CG_EXPORT int cgGetError()
{
    // Copied before the reset, so a second call in a row answers 0.
    const int error = g_error;
    g_error = 0;
    return error;
}
#endif
#ifndef FAKE_CG_OMIT_cgGetErrorString
FAKE_CG_EXPORT const char *cgGetErrorString(int error)
{
    switch (error) {
    case 0:
        return "No error has occurred.";
    case kCompilerError:
        return "The compile returned an error.";
    case kInvalidParameter:
        return "Invalid parameter handle.";
    case kInvalidProgram:
        return "Invalid program handle.";
    default:
        return "Unknown error.";
    }
}
#endif
#ifndef FAKE_CG_OMIT_cgGetLastListing
// Null until a compile has failed. The pointer holds until the next failure rewrites the listing.
FAKE_CG_EXPORT const char *cgGetLastListing(void *)
{
    return g_listing.empty() ? nullptr : g_listing.c_str();
}
#endif
