// The kit's own class handlers: class 3 brings shader plug-ins in, class 6
// initialises library plug-ins of any other purpose. A library plug-in's
// initialisation is its exported LiPlugInDLLInitialise; a shader plug-in
// read from an archive carries a shader prototype, which is registered,
// merged into the registered one of its class and name while the kit
// starts, or offered to be kept as an archive afterwards.
#include "pl_interp.h"
#include "pl_shdb.h"
#include "pl_vars.h"
#include "sn_api.h"
#include "sn_notfy.h"
#include "sn_shidx.h"
#include "sn_strng.h"

#include <cstring>
#include <dlfcn.h>
#include <string>

using namespace plugin;

namespace
{

// Runs the library's own initialisation; a missing library or export is a
// failure (2).
LtStatus InitialiseLibrary(RlPlugIn *p, LtFunc argument1, LtFunc argument2)
{
    void *handle = reinterpret_cast<void *>(p->words[kHandle]);
    auto initialise =
        handle ? reinterpret_cast<LtPlugInInitialiseFunc>(dlsym(handle, "LiPlugInDLLInitialise")) : nullptr;
    if (!initialise)
        return 2;
    return initialise(p, argument1, argument2);
}

// A library whose initialisation failed is answered with that failure, so
// that the loader drops it rather than keep a half-initialised plug-in.
LtStatus Library(RlPlugIn *p, LtFunc argument1, LtFunc argument2, LtNat32 done, LtNat32 failed,
                 LtNat32 failedSeverity)
{
    LtStatus status = InitialiseLibrary(p, argument1, argument2);
    if (status == 0)
        Post(kSeverityInfo, done, {Text(NameOr(p, "Unknown"))});
    else
        Post(failedSeverity, failed, {Text(NameOr(p, "Unknown"))});
    return status;
}

LtStatus LibraryHandler(RlPlugIn *p, LtFunc argument1, LtFunc argument2)
{
    if (!p || p->words[kType] != 2)
        return 0x20000012;
    return Library(p, argument1, argument2, 1387, 1388, kSeverityError);
}

// The session functions, of the types they are handed out as.
typedef decltype(&RlShaderIndexRegisterPrototype) IndexAddFunc;
typedef decltype(&LiSessionNotify) NotifyFunc;
typedef decltype(&RlSessionStringFromMultiByte) ConvertFunc;
typedef decltype(&LiEntityCreatePlugIn) CreatePlugInFunc;
typedef decltype(&LiEntityDestroy) DestroyFunc;

constexpr LtNat32 kKitVersion = 0x7040300;

bool DatabaseThere()
{
    return LiShaderPrototypeEnquire && LiShaderPrototypeFindFromName;
}

// The name becomes a file name in the archive folder: a path separator,
// a parent step or a control character could place the file elsewhere or
// hide what it is.
bool SafeFileName(const char *name)
{
    if (!name || !*name || std::strstr(name, ".."))
        return false;
    for (const unsigned char *c = reinterpret_cast<const unsigned char *>(name); *c; ++c)
        if (*c == '/' || *c == '\\' || *c < 0x20 || *c == 0x7F)
            return false;
    return std::strlen(name) < 256;
}

// Offers the application to keep the plug-in shader as an archive in the
// archive folder; answer is what the application said (3 when it was not
// asked). The archive is written only when the application answers 2 and
// no file of that name is there.
LtStatus WriteArchive(RlPlugIn *p, LtShaderPrototype prototype, int *answer)
{
    // A shader that came from an archive is not offered to be kept again.
    if (State *s = Current(); s && s->reading)
        return 0;
    if (LtStatus missing = LiModuleIsInitialised(23, 0)) {
        Post(kSeverityWarning, 1366, {});
        return missing;
    }
    LtData name{};
    LtStatus status = LiShaderPrototypeEnquire(prototype, 0x9B0001, nullptr, &name);
    if (status & 2)
        return status;
    if (name.type != LtTypeString || !SafeFileName(name.value.str))
        return 0x20000012;
    auto notify = reinterpret_cast<NotifyFunc>(SessionFunction(0x170455));
    auto convert = reinterpret_cast<ConvertFunc>(SessionFunction(0x1704B1));
    auto create = reinterpret_cast<CreatePlugInFunc>(SessionFunction(0x17045E));
    auto destroy = reinterpret_cast<DestroyFunc>(SessionFunction(0x170429));
    if (!notify || !convert || !create || !destroy)
        return 0x20000012;
    const std::string text = name.value.str;
    const LtData arguments[2] = {RlDataText(convert(text.c_str())), RlDataText(text.c_str())};
    *answer = static_cast<int>(notify(nullptr, 4, 130, nullptr, 2, arguments));
    if (*answer != 2)
        return status;
    // Without a folder of the user's own nothing is written: the library
    // folder is not searched for a place to write.
    State *s = Current();
    if (!s || !s->archives)
        return 0x20000012;
    const std::string path = std::string(s->archives) + "/" + text + ".rla";
    LtEntity entity = create(convert(text.c_str()), p, nullptr);
    if (!entity)
        return 0x20000006;
    int existed = 0;
    LtStatus saved = WriteArchiveExclusive(entity, path, &existed);
    if (existed) {
        // An existing archive is never overwritten; nothing was written, so
        // the application is not told that it was.
        Post(kSeverityWarning, 1366, {Text(text.c_str())});
        *answer = 0;
    } else if (saved) {
        Post(kSeverityInfo, 1389, {Text(text.c_str()), Text(path.c_str())});
    }
    destroy(entity);
    // A failed save is answered, so that it is not reported as written.
    return status | (saved & 2 ? saved : 0);
}

// Registers the plug-in's prototype and enters it in the session's shader
// index (when the session manager has its shaders); after start the shader
// is offered to be kept as an archive.
LtStatus Register(RlPlugIn *p, LtShaderPrototype prototype)
{
    LtStatus status = LiShaderPrototypeRegister(prototype);
    if (status & 2)
        return status;
    if (LiModuleIsInitialised(23, 0) != 0 || !RlShaderPrototypeExists(0x8C0001, "light studio"))
        return status;
    auto add = reinterpret_cast<IndexAddFunc>(SessionFunction(0x1704B0));
    status = add ? add(prototype, 3) : 0x20000012;
    if (!(status & 2) && !LiSystemGetStarting()) {
        int answer = 3;
        status = WriteArchive(p, prototype, &answer);
    }
    return status;
}

LtStatus Entry(LtShaderPrototype prototype, LtNat32 entry, LtNat32 kind, LtData *code)
{
    *code = {};
    return LiShaderPrototypeGetEntryCode(prototype, entry, kind, code);
}

// A plug-in shader over the registered prototype of its class and name: a
// newer plug-in gives its evaluation entry to every entry of kind 1 and its
// version; entries of kinds 2 and 3 come from the plug-in unless the
// registered prototype is newer and has its own.
LtStatus Merge(LtShaderPrototype plugged)
{
    LtData shaderClass{}, name{};
    LtStatus status = LiShaderPrototypeEnquire(plugged, 0x9B0002, nullptr, &shaderClass);
    status |= LiShaderPrototypeEnquire(plugged, 0x9B0001, nullptr, &name);
    if (status & 2)
        return status;
    LtShaderPrototype registered = name.type == LtTypeString
                                       ? LiShaderPrototypeFindFromName(shaderClass.value.n32, name.value.str)
                                       : nullptr;
    if (!registered)
        return 0x20000012;
    LtData version{}, registeredVersion{};
    status = LiShaderPrototypeEnquire(plugged, 0x9B0003, nullptr, &version);
    if (!(status & 2))
        status = LiShaderPrototypeEnquire(registered, 0x9B0003, nullptr, &registeredVersion);
    if (status & 2)
        return status;
    const LtNat32 mine = version.value.n32, theirs = registeredVersion.value.n32;
    if (mine > theirs) {
        LtData code{};
        status = Entry(plugged, 3, 1, &code);
        if (!(status & 2) && code.value.ptr) {
            for (LtNat32 n : {2, 3, 4, 5, 6, 7, 8, 11, 13, 14, 15, 10, 9, 12})
                if (!(status & 2))
                    status |= LiShaderPrototypeSetEntryCode(registered, n, 1, &code);
            if (!(status & 2)) {
                const LtData newer = RlDataNat32(mine, LtTypeEnum);
                status |= LiShaderPrototypeSetArg(registered, "RLD:version", nullptr, &newer);
            }
        }
    } else {
        Post(kSeverityWarning, 1364, {Word(mine), Word(theirs)});
    }
    if (status & 2)
        return status;
    for (LtNat32 kind : {2, 3}) {
        bool has = false;
        for (LtNat32 n : {3, 2, 4}) {
            LtData code{};
            LtStatus read = Entry(registered, n, kind, &code);
            if (read & 2)
                return read;
            has = has || code.value.ptr;
        }
        status = 0;
        if (has && mine < theirs)
            continue;
        for (LtNat32 n : {3, 2, 4}) {
            LtData code{};
            if (!(Entry(plugged, n, kind, &code) & 2) && code.value.ptr)
                status |= LiShaderPrototypeSetEntryCode(registered, n, kind, &code);
        }
    }
    return status;
}

LtStatus Shader(RlPlugIn *p)
{
    auto prototype = reinterpret_cast<LtShaderPrototype>(p->words[kData]);
    if (!prototype || !DatabaseThere())
        return 0x20000012;
    LtData value{};
    std::string name;
    bool named = LiShaderPrototypeGetArg(prototype, "RLD:name", nullptr, &value) == 0 &&
                 value.type == LtTypeString && value.value.str;
    if (named)
        name = value.value.str;
    value = {};
    LiShaderPrototypeGetArg(prototype, "RLD:class", nullptr, &value);
    const LtNat32 shaderClass = value.value.n32;
    const bool registered = named && RlShaderPrototypeExists(shaderClass, name.c_str());
    const LtNat32 needed = static_cast<LtNat32>(p->words[kLevel]), kit = LiRLAEnabledLevel();
    const LtNat32 required = static_cast<LtNat32>(p->words[kRequired]);
    const bool featured = (needed & kit) != 0, recent = required <= kKitVersion;
    if (!featured || !recent || !named) {
        Post(kSeverityError, 1343, {Text(named ? name.c_str() : "NULL")});
        if (!featured)
            Post(kSeverityError, 1344, {Word(needed), Word(kit)});
        if (!recent)
            Post(kSeverityError, 1345, {Word(required), Word(LiVersionCurrent())});
        return 0x20000102;
    }
    if (!registered) {
        LtStatus status = Register(p, prototype);
        if (status & 2)
            return status;
        Post(kSeverityError, 1342, {Text(name.c_str())});
        return status;
    }
    if (LiSystemGetStarting()) {
        LtStatus status = Merge(prototype);
        Post(kSeverityError, status & 2 ? 1343 : 1342, {Text(name.c_str())});
        return status;
    }
    int answer = 3;
    LtStatus status = WriteArchive(p, prototype, &answer);
    if (!(status & 2) && answer != 2)
        return 0;
    Post(kSeverityError, status & 2 ? 1390 : 1346, {Text(name.c_str())});
    return status;
}

LtStatus ShaderHandler(RlPlugIn *p, LtFunc argument1, LtFunc argument2)
{
    if (!p)
        return 0x20000012;
    if (p->words[kType] == 2)
        return Library(p, argument1, argument2, 1342, 1343, kSeverityError);
    if (p->words[kType] != 3)
        return 0x20000012;
    return Shader(p);
}

LtStatus MakeHandler(State *state, LtNat32 plugInClass, LtNat32 tag, LtPlugInInitialiseFunc initialise)
{
    RlPlugInHandler *h = LiPlugInHandlerCreate();
    if (!h)
        return 0x20000006;
    h->words[kHClass] = plugInClass;
    h->words[kHLevel] = 0x1000000;
    h->words[kHVersion] = 0x7040300;
    h->words[kHRequired] = 0x7040300;
    h->words[kHTag] = tag;
    h->words[kHInitialise] = reinterpret_cast<uintptr_t>(initialise);
    RlGenericReference *node = LiGenericReferenceCreate(h);
    if (!node) {
        LiPlugInHandlerDestroy(h);
        return 0x20000006;
    }
    state->own = LiGenericReferenceAppend(state->own, node);
    return LiPlugInHandlerSet(h, plugInClass);
}

} // namespace

namespace plugin
{

LtStatus CreateOwnHandlers(State *state)
{
    LtStatus status = MakeHandler(state, 3, 0x9B0001, ShaderHandler);
    if (status & 2)
        return status;
    return MakeHandler(state, 6, 0xFFFFFFFFu, LibraryHandler);
}

} // namespace plugin

LtStatus LiPlugInShaderInitialise(LtShaderConstructorFunc constructor, LtNat32 shaderClass, const char *name)
{
    if (!constructor)
        return 0x20000012;
    constructor();
    if (!name || !LiShaderPrototypeFindFromName || !RlShaderPrototypeExists(shaderClass, name) ||
        !RlShaderPrototypeExists(0x8C0001, "light studio"))
        return 0;
    auto add = reinterpret_cast<IndexAddFunc>(SessionFunction(0x1704B0));
    if (!add)
        return 0;
    return add(LiShaderPrototypeFindFromName(shaderClass, name), 3);
}
