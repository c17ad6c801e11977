// The run-time library cache and the program light kinds.
#include "og_gpulb.h"

#include "og_lmcall.h"

#include "limemman.h"
#include "lishaddb.h"
#include "lishader.h"
#include "si_slist.h"
#include "si_tex.h"

#include <cstring>
#include <map>
#include <vector>
#include <string>

namespace
{

// Turns shaders into the records a GPU program text is put together from: uniform lists, functions
// for slots and lights, and shared libraries. Function and library creation both take the shader's
// generator flags and text, then call RlOpenGLProgramParametersGet to copy its uniforms into owned
// records. Lights are first picked from a reference ring, then given one numbered function each.
// Libraries live in a cache hung on the renderer state, and texts hold only list nodes pointing
// into it, so those lists must go before RlOpenGLProgramLibrariesFree runs.
constexpr LtNat32 kLibraryClass = 0x6F0001;
constexpr LtStatus kNoLibrary = 0x102;

// A library and what it owns.
struct Made
{
    // The part that program texts point at. Its name and text are borrowed, the name from the
    // string below and the text from the shader's entry, so both members must live as long as this
    // one.
    RlOpenGLProgramLibrary library{};
    LtShader shader = nullptr;
    std::string name;
};
typedef std::map<std::string, Made *> Cache;

// Answers the cache kept in the renderer state, making it on first use when asked to. Null means
// no state, no cache yet, or no memory, and callers treat all three as having no libraries.
Cache *Libraries(bool make)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s)
        return nullptr;
    if (!s->programLibraries && make)
        s->programLibraries = new (std::nothrow) Cache;
    return static_cast<Cache *>(s->programLibraries);
}

// Copies the text with its end mark into LiAllocate memory, because FreeParameters hands names
// back through LiDeallocate. Null when memory runs out.
char *Owned(const std::string &text)
{
    auto *copy = static_cast<char *>(LiAllocate(text.size() + 1));
    if (copy)
        std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// Clears the output first, since RlOpenGLProgramParametersGet takes a non-null array as a request
// to refresh it. The fixed prefix and index mean a library uniform "scale" is known to the program
// as "lib_0scale".
LtStatus Parameters(LtShader shader, LtNat32 mask, RlOpenGLProgramParameter **out, LtNat32 *count)
{
    *out = nullptr;
    *count = 0;
    return RlOpenGLProgramParametersGet(shader, "lib_", 0, mask, true, count, out);
}

// Frees both names of each record and then the array. The Cg type is static text and must not be
// freed; a null list is accepted whatever the count.
void FreeParameters(RlOpenGLProgramParameter *list, LtNat32 count)
{
    for (LtNat32 i = 0; list && i < count; ++i) {
        LiDeallocate(list[i].name);
        LiDeallocate(list[i].uniformName);
    }
    LiDeallocate(list);
}

// Also serves a half-made library: the parameter list may still be null when Make gives up.
void Free(Made *m)
{
    FreeParameters(m->library.parameters, m->library.parameterCount);
    if (m->shader)
        LiShaderDestroy(m->shader);
    delete m;
}

// Makes the library shader, resets it, and takes its flags, text and uniforms. On failure nothing
// is left allocated, null is answered and *status tells why.
Made *Make(const std::string &name, LtStatus *status)
{
    LtShader shader = LiShaderCreate(kLibraryClass, name.c_str());
    if (!shader) {
        *status = kNoLibrary;
        return nullptr;
    }
    LiShaderReset(shader);
    auto *m = new (std::nothrow) Made;
    if (!m) {
        LiShaderDestroy(shader);
        *status = kRlGpuNoMemory;
        return nullptr;
    }
    m->shader = shader;
    m->name = name;
    // Points into the record's own string, which works because a Made stays at one heap address
    // and its name is not changed afterwards.
    m->library.name = m->name.c_str();
    LtNat32 flags = 0;
    LiShaderGetFlags(shader, 7, &flags);
    m->library.generatorFlags = flags;
    LtData text{};
    if (RlShaderGetOpenGLEntry(shader, 100, &text) == 0)
        m->library.text = static_cast<const char *>(text.value.ptr);
    *status = Parameters(shader, 0x200, &m->library.parameters, &m->library.parameterCount);
    // A status can come with a partly filled list, for instance when a uniform name could not be
    // allocated, so the whole record is released rather than just the shader.
    if (*status) {
        Free(m);
        return nullptr;
    }
    return m;
}

bool Listed(const RlOpenGLProgramText *t, const char *name)
{
    for (const RlOpenGLProgramLibraryNode *n = t->libraries; n; n = n->next)
        if (n->library && n->library->name && std::strcmp(n->library->name, name) == 0)
            return true;
    return false;
}

} // namespace

// Works in two ways, chosen by *array: null builds a new list, non-null refreshes the values of an
// existing one, so callers must clear the pointer before a first call. A new list may be handed
// over together with a non-zero status, and the caller then still has to free it.
LtStatus RlOpenGLProgramParametersGet(LtShader shader, const char *prefix, LtNat32 index, LtNat32 mask,
                                      bool prefixed, LtNat32 *count, RlOpenGLProgramParameter **array)
{
    if (!shader || !count || !array)
        return 2;
    if (*array) {
        // Refresh: the values read again.
        for (LtNat32 i = 0; i < *count; ++i) {
            LtData value{};
            // The stored argument position finds the uniform again. A value that can't be read
            // keeps its earlier contents, and names and Cg types are left alone.
            if (RlShaderUniformGetValue(shader, (*array)[i].position, &value) == 0)
                (*array)[i].value = value;
        }
        return 0;
    }
    *count = 0;
    RlParameter **uniforms = nullptr;
    LtNat32 n = 0;
    if (LtStatus status = RlShaderUniformsCollect(shader, mask, &uniforms, &n))
        return status;
    if (n == 0) {
        RlUniformListFree(uniforms);
        return 0;
    }
    auto *list = static_cast<RlOpenGLProgramParameter *>(LiAllocate(n * sizeof(RlOpenGLProgramParameter)));
    if (!list) {
        RlUniformListFree(uniforms);
        return kRlGpuNoMemory;
    }
    // Zeroed so that names not yet set are null for FreeParameters.
    std::memset(list, 0, n * sizeof(RlOpenGLProgramParameter));
    LtStatus status = 0;
    for (LtNat32 i = 0; i < n; ++i) {
        RlOpenGLProgramParameter &p = list[i];
        RlOpenGLProgramParameterDescribe(uniforms[i], p);
        LtData d{};
        const char *name = LiParameterEnquire(uniforms[i], 2, &d) == 0 && d.value.str ? d.value.str : "";
        p.name = Owned(name);
        if (prefixed) {
            // With prefix "spot", index 1 and uniform "size" this gives "spot1size"; the index
            // keeps two functions from the same kind of shader apart. A failed copy is reported
            // but the loop goes on, so the remaining records are still filled.
            p.uniformName = Owned(std::string(prefix ? prefix : "") + std::to_string(index) + name);
            if (!p.uniformName)
                status |= 0x20000006;
        }
        LtData value{};
        RlShaderUniformGetValue(shader, p.position, &value);
        p.value = value;
        // A texture uniform's target is its description's kind.
        LtNat32 target = 0;
        if (p.kind & 0x800) {
            const auto *info = static_cast<const RlTextureInfo *>(value.value.ptr);
            static constexpr LtNat32 kTargets[] = {0x0DE0, 0x0DE1, 0x806F, 0x8513, 0x84F5};
            // With no texture description, or a kind above 4, the target stays 0. The array has
            // exactly five entries, so the bound and the table must change together.
            if (info && info->kind < 5)
                target = kTargets[info->kind];
        }
        p.cgType = RlOpenGLCgTypeOf(p.kind, p.usage, value.type, target, 0);
    }
    RlUniformListFree(uniforms);
    *array = list;
    *count = n;
    return status;
}

// A null *out with status 0 is a normal result and means the slot has no function. With a non-zero
// status *out may still hold a function, which the caller must free.
LtStatus RlOpenGLProgramFunctionCreate(LtShader shader, LtNat32 instance, RlOpenGLProgramFunction **out)
{
    if (!out)
        return 2;
    *out = nullptr;
    const char *prototype = shader ? RlGLLmShaderName(shader) : nullptr;
    if (!shader || (prototype && std::strcmp(prototype, "none") == 0))
        return 0;
    LtData body{};
    if (RlShaderGetOpenGLEntry(shader, 2, &body) != 0 || !body.value.ptr)
        return 0;
    auto *f = static_cast<RlOpenGLProgramFunction *>(LiAllocate(sizeof(RlOpenGLProgramFunction)));
    if (!f)
        return kRlGpuNoMemory;
    // The zeroing matters beyond tidiness: a stray value in parameters would make
    // RlOpenGLProgramParametersGet refresh an array that doesn't exist.
    std::memset(f, 0, sizeof *f);
    f->name = RlOpenGLProgramFunctionName(shader);
    f->instance = instance;
    f->shader = shader;
    LiShaderGetFlags(shader, 7, &f->generatorFlags);
    // The body, like the helper below, is not copied; it stays the shader entry's text, and
    // RlOpenGLProgramFunctionFree leaves both alone.
    f->body = static_cast<const char *>(body.value.ptr);
    LtData helper{};
    if (RlShaderGetOpenGLEntry(shader, 100, &helper) == 0)
        f->helper = static_cast<const char *>(helper.value.ptr);
    const LtStatus status = RlOpenGLProgramParametersGet(shader, f->name ? f->name : "", instance, 0x200,
                                                         true, &f->parameterCount, &f->parameters);
    *out = f;
    return status;
}

LtStatus RlOpenGLProgramFunctionFree(RlOpenGLProgramFunction *f)
{
    if (!f)
        return 0;
    FreeParameters(f->parameters, f->parameterCount);
    LiDeallocate(f->name);
    LiDeallocate(f);
    return 0;
}

namespace
{

// The kinds that take a shadow-matrix record and count against the limit of three: distant, spot
// and sun.
bool Directed(LtInt32 kind)
{
    return kind == 1 || kind == 3 || kind == 5;
}

// The shaders of a ring, from its head (the node after the last).
std::vector<LtShader> Ring(LtShaderReference *list)
{
    // The list pointer names the last node, so the walk steps before it reads and stops once it
    // has read that node. A null list gives an empty vector.
    std::vector<LtShader> shaders;
    auto *ring = reinterpret_cast<RlGenericReference *>(list);
    if (!ring)
        return shaders;
    RlGenericReference *node = ring;
    do {
        node = node->next;
        shaders.push_back(static_cast<LtShader>(node->data));
    } while (node != ring);
    return shaders;
}

} // namespace

LtNat32 RlOpenGLProgramLightsSelect(LtShaderReference *list, LtShaderReference **selected, LtNat32 *directed)
{
    constexpr LtNat32 kMaxDirected = 3, kMaxLights = 6;
    LtNat32 taken = 0, takenDirected = 0;
    LtShaderReference *out = nullptr;
    for (LtShader light : Ring(list)) {
        if (taken >= kMaxLights)
            break;
        const LtInt32 kind = RlOpenGLProgramLightKind(light);
        // A directed light over the limit is passed over, but the walk goes on. From spot, spot,
        // sun, distant, point, ambient, eye the distant light is dropped, the other six are taken
        // and *directed is 3.
        if (kind < 0 || (Directed(kind) && takenDirected >= kMaxDirected))
            continue;
        if (LtShaderReference *node = LiShaderReferenceCreate(light)) {
            out = LiShaderReferenceAppend(out, node);
            ++taken;
            takenDirected += Directed(kind) ? 1 : 0;
        }
    }
    // Without a place to put the ring it is destroyed here, so a caller may ask for the counts
    // alone.
    if (selected)
        *selected = out;
    else if (out)
        LiShaderReferenceDestroy(out, 0);
    if (directed)
        *directed = takenDirected;
    return taken;
}

LtStatus RlOpenGLProgramLightFunctionsCreate(LtShaderReference *selected,
                                             RlOpenGLProgramFunction ***functions, LtNat32 *count,
                                             RlOpenGLProgramParameter **shadowMatrices, LtNat32 directed,
                                             LtNat32 *flags)
{
    if (!functions || !count)
        return 2;
    *functions = nullptr;
    *count = 0;
    if (shadowMatrices)
        *shadowMatrices = nullptr;
    const std::vector<LtShader> lights = Ring(selected);
    if (lights.empty())
        return 0;
    // Room for one function per light is an upper limit; *count tells how many were really made,
    // as some lights may yield none.
    auto *list = static_cast<RlOpenGLProgramFunction **>(LiAllocate(lights.size() * sizeof(void *)));
    RlOpenGLProgramParameter *matrices = nullptr;
    if (list && directed && shadowMatrices) {
        matrices =
            static_cast<RlOpenGLProgramParameter *>(LiAllocate(directed * sizeof(RlOpenGLProgramParameter)));
        // A directed light that yields no function takes no record, so records at the end may stay
        // unused; zeroing leaves their names null.
        if (matrices)
            std::memset(matrices, 0, directed * sizeof(RlOpenGLProgramParameter));
    }
    if (!list || (directed && shadowMatrices && !matrices)) {
        LiDeallocate(list);
        LiDeallocate(matrices);
        return kRlGpuNoMemory;
    }
    LtStatus status = 0;
    // Indexed by light kind, so it needs an entry for the highest kind RlOpenGLProgramLightKindOf
    // can answer, now 5. For point, goniometric, spot, point the instances are 0, 1, 0, 2,
    // provided each yields a function.
    LtNat32 perKind[6] = {}, made = 0, matrix = 0;
    for (LtShader light : lights) {
        const LtInt32 kind = RlOpenGLProgramLightKind(light);
        if (kind < 0)
            continue;
        LiShaderReset(light);
        RlOpenGLProgramFunction *f = nullptr;
        status |= RlOpenGLProgramFunctionCreate(light, perKind[kind], &f);
        if (!f)
            continue;
        // Listed before the status is looked at, so the caller can free it. Once any light has
        // failed, later functions are still listed but take no instance number, matrix record or
        // flags.
        list[made++] = f;
        if (status)
            continue;
        ++perKind[kind];
        if (Directed(kind) && matrices && matrix < directed) {
            RlOpenGLProgramParameter &m = matrices[matrix++];
            m.uniformName =
                Owned(std::string(f->name ? f->name : "") + std::to_string(f->instance) + "ShadowMatrix");
            m.kind = 0x1600;
            m.usage = 7;
            m.value.type = LtTypeShader;
            // The light itself is the record's value; RlOpenGLProgramLightsSet relies on this to
            // find the record when a light's shader is exchanged.
            m.value.value.ptr = light;
            m.location = -1;
            m.unit = -1;
        }
        if (flags)
            *flags |= f->generatorFlags;
    }
    *functions = list;
    *count = made;
    if (shadowMatrices)
        *shadowMatrices = matrices;
    return status;
}

LtInt32 RlOpenGLProgramLightKindOf(const char *name)
{
    static const struct
    {
        const char *name;
        LtInt32 kind;
    } kKinds[] = {{"ambient", 0}, {"distant", 1}, {"point", 2}, {"goniometric", 2},
                  {"spot", 3},    {"eye", 4},     {"sun", 5}};
    for (const auto &k : kKinds)
        if (name && std::strcmp(name, k.name) == 0)
            return k.kind;
    return -1;
}

LtInt32 RlOpenGLProgramLightKind(LtShader light)
{
    return RlOpenGLProgramLightKindOf(light ? RlGLLmShaderName(light) : nullptr);
}

LtStatus RlOpenGLProgramLibrariesAdd(RlOpenGLProgramText *t, const char *const *names)
{
    if (!t)
        return 2;
    Cache *cache = names ? Libraries(true) : nullptr;
    for (const char *const *name = names; cache && name && *name; ++name) {
        if (Listed(t, *name) || std::strcmp(*name, "RLD dump source") == 0)
            continue;
        // Looking the name up also creates an empty entry. If the library can't be made the entry
        // is erased, so the next text that names it tries again.
        Made *&made = (*cache)[*name];
        if (!made) {
            LtStatus status = 0;
            made = Make(*name, &status);
            if (!made) {
                cache->erase(*name);
                continue;
            }
        }
        auto *node =
            static_cast<RlOpenGLProgramLibraryNode *>(LiAllocate(sizeof(RlOpenGLProgramLibraryNode)));
        if (!node)
            return kRlGpuNoMemory;
        // Points into the cached record, which later additions to the map don't move. The node
        // belongs to the text, the library to the cache.
        node->library = &made->library;
        node->next = t->libraries;
        t->libraries = node;
        t->flags |= made->library.generatorFlags;
    }
    return 0;
}

void RlOpenGLProgramLibraryListFree(RlOpenGLProgramText *t)
{
    if (!t)
        return;
    while (RlOpenGLProgramLibraryNode *n = t->libraries) {
        t->libraries = n->next;
        LiDeallocate(n);
    }
}

LtStatus RlOpenGLProgramLibrariesFree()
{
    RlOpenGLState *s = RlOpenGLStateGet();
    Cache *cache = Libraries(false);
    if (!cache)
        return 0;
    // The libraries are freed here, while list nodes in texts may still refer to them by pointer;
    // call this only after those lists are gone.
    for (auto &[name, made] : *cache)
        if (made)
            Free(made);
    delete cache;
    s->programLibraries = nullptr;
    return 0;
}
