// A plug-in library for the tests, built once per variant with the
// definitions below; each variant answers its questions from them and
// counts what the kit asks of it.
#include <cstdint>
#include <cstring>

#ifndef PLUGIN_CLASS
// Each default holds unless the build has already defined the name, so a variant defines only what
// differs.
#define PLUGIN_CLASS 6
#endif
#ifndef PLUGIN_TYPE
#define PLUGIN_TYPE 2
#endif
#ifndef PLUGIN_VERSION
#define PLUGIN_VERSION 1
#endif
#ifndef PLUGIN_REQUIRED
#define PLUGIN_REQUIRED 0x7040300
#endif
#ifndef PLUGIN_LEVEL
#define PLUGIN_LEVEL 0x1
#endif
#ifndef PLUGIN_MULTITHREAD
#define PLUGIN_MULTITHREAD 0
#endif
#ifndef PLUGIN_PRECISION
#define PLUGIN_PRECISION 8
#endif
#ifndef PLUGIN_INIT_RESULT
#define PLUGIN_INIT_RESULT 0
#endif
#ifndef PLUGIN_SESSION_RESULT
#define PLUGIN_SESSION_RESULT 0
#endif

namespace
{

// The kit's data value, laid out as the kit lays it out.
struct Value
{
    // The kit reads what LiPlugInDLLQuery writes through this struct, so size and offsets must
    // match its own. With 8-byte doubles aligned to 8, the union starts at offset 8 and the struct
    // takes 56 bytes.
    uint32_t type;
    union
    {
        uint32_t n32;
        void *ptr;
        void (*func)(void);
        double v[6];
    } value;
};

} // namespace

extern "C" {

// Default visibility exports the counters even from a library built with hidden symbols, so they
// can be looked up by name once it is loaded.
__attribute__((visibility("default"))) int TestPlugInInitialised = 0;
__attribute__((visibility("default"))) int TestPlugInDestroyed = 0;
__attribute__((visibility("default"))) int TestPlugInSessions = 0;

// Not exported: the kit gets it only as the answer to "RLD:destructor".
static uint32_t Destructor(void *)
{
    ++TestPlugInDestroyed;
    return 0;
}

#ifndef PLUGIN_NO_QUERY
__attribute__((visibility("default"))) uint32_t LiPlugInDLLQuery(void *, const char *name, uint32_t,
                                                                 Value *out)
{
    struct Row
    {
        const char *name;
        uint32_t type;
        uint32_t word;
    };
    // Each row is a question, the type of its answer and the number given. PLUGIN_CLASS_AS_TEXT
    // keeps the class number but labels it type 10 instead of 5, which makes a mistyped answer.
    static const Row kRows[] = {
#ifdef PLUGIN_CLASS_AS_TEXT
        {"RLD:class", 10, PLUGIN_CLASS},
#else
        {"RLD:class", 5, PLUGIN_CLASS},
#endif
        {"RLD:type", 5, PLUGIN_TYPE},
        {"RLD:version", 5, PLUGIN_VERSION},
        {"RLD:required version", 5, PLUGIN_REQUIRED},
        {"RLD:RLA enabled level", 39, PLUGIN_LEVEL},
        {"RLD:multithread support", 6, PLUGIN_MULTITHREAD},
        {"RLD:floating point precision", 2, PLUGIN_PRECISION},
    };
    // Zeroed first, since the rows set only 32 bits of the union, and an unknown question leaves
    // the value all zero.
    std::memset(out, 0, sizeof(Value));
    // Handled apart from the table, whose rows have no room for a function pointer.
    if (std::strcmp(name, "RLD:destructor") == 0) {
        out->type = 22;
        out->value.func = reinterpret_cast<void (*)(void)>(Destructor);
        return 0;
    }
    for (const Row &row : kRows)
        if (std::strcmp(row.name, name) == 0) {
            out->type = row.type;
            out->value.n32 = row.word;
            return 0;
        }
    return 0x20000102;
}
#endif

#ifdef PLUGIN_SHADER
// A compiled shader: the constructor defines and registers it through the
// tests' definition callback, and the kit's shader initialisation (plug-in
// callback 0x94000A) enters it in the session's shader index.
typedef void (*Function)(void);
typedef Function (*CallBackGet)(uint32_t code);
typedef uint32_t (*Define)(uint32_t shaderClass, const char *name, uint32_t version);
typedef uint32_t (*Constructor)(void);
typedef uint32_t (*ShaderInitialise)(Constructor constructor, uint32_t shaderClass, const char *name);

// The constructor takes no arguments, so the lookup function reaches it through this variable.
static CallBackGet g_get = nullptr;

static uint32_t Construct(void)
{
    auto define = reinterpret_cast<Define>(g_get(0xF90001));
    // The callback exists only where the tests have installed it; without it the constructor fails
    // and registers nothing.
    return define ? define(0x50001, PLUGIN_SHADER, PLUGIN_VERSION) : 0x20000012;
}

__attribute__((visibility("default"))) uint32_t LiPlugInDLLInitialise(void *, void (*get)(void),
                                                                      void (*)(void))
{
    ++TestPlugInInitialised;
    // Must be stored before the kit's initialisation is called, because that calls Construct(),
    // which reads it.
    g_get = reinterpret_cast<CallBackGet>(get);
    auto initialise = reinterpret_cast<ShaderInitialise>(g_get(0x94000A));
    return initialise ? initialise(Construct, 0x50001, PLUGIN_SHADER) : 0x20000012;
}
#elif !defined(PLUGIN_NO_INIT)
__attribute__((visibility("default"))) uint32_t LiPlugInDLLInitialise(void *, void (*)(void), void (*)(void))
{
    // Counted before the result is returned, so a variant that reports failure still shows that it
    // was called.
    ++TestPlugInInitialised;
    return PLUGIN_INIT_RESULT;
}
#endif

#ifdef PLUGIN_EXT
// Without PLUGIN_EXT the library does not have this function at all, which is different from
// returning an empty text.
__attribute__((visibility("default"))) const char *LiPlugInDLLImpFileExt(void)
{
    return PLUGIN_EXT;
}
#endif
#ifdef PLUGIN_DESC
__attribute__((visibility("default"))) const char *LiPlugInDLLImpFileDesc(void)
{
    return PLUGIN_DESC;
}
#endif
#ifdef PLUGIN_SESSION
__attribute__((visibility("default"))) uint32_t LiPlugInDLLImpSessionFromFile(void *, const char *)
{
    // Counts each session offered, whether the variant's result accepts it or not.
    ++TestPlugInSessions;
    return PLUGIN_SESSION_RESULT;
}
#endif
}
