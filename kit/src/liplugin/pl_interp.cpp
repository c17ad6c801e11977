// The gate from the kit into interpreted shaders. Each call kind stands for
// one shader entry point or one data exchange; the kinds that run code call
// an interpreted function by number, which gets no arguments and whose
// status is answered, ORed with earlier statuses of the same call.
//
// The interpreter instance is instance value 0 of the shader instance data
// and the index table instance value 2. Kind and word numbers come from
// interpreted code and shader data, so every one is bounded before use.
#include "limemman.h"
#include "pl_interp.h"

#include <atomic>
#include <cstring>
#include <string>

namespace
{

constexpr LtStatus kBad = 0x20000012;

enum Op
{
    kCreate,
    kDestroy,
    kCallName,
    kCallNumber,
    kGlobalByName,
    kGlobalNumber,
    kGlobalByNumber,
    kGlobalGet,
    kGlobalSet,
    kExists,
    kOpCount
};
constexpr LtNat32 kOpCodes[kOpCount] = {0x9A0003, 0x9A0004, 0x9A0005, 0x9A0007, 0x9A000A,
                                        0x9A000B, 0x9A000C, 0x9A000F, 0x9A0010, 0x9A0012};

std::atomic<LtFunc> g_ops[kOpCount];

template <typename F>
F Get(Op op)
{
    return reinterpret_cast<F>(g_ops[op].load(std::memory_order_relaxed));
}

// Data items through the shader database.
LtStatus GetItem(void *data, LtNat32 kind, LtNat32 n, LtData *out)
{
    return RlShaderDataGetItem(data, kind, n, out);
}

LtStatus SetItem(void *data, LtNat32 kind, LtNat32 n, const LtData *value)
{
    return RlShaderDataSetItem(data, kind, n, value);
}

LtData Pointer(void *p)
{
    LtData d{};
    d.type = LtTypeGenericPtr;
    d.value.ptr = p;
    return d;
}

// Instance value n of the data as a pointer.
LtStatus InstanceValue(void *data, LtNat32 n, void **out)
{
    LtData d{};
    LtStatus status = GetItem(data, 4, n, &d);
    *out = status == 0 ? d.value.ptr : nullptr;
    return status;
}

// The interpreter instance of the data; a data block without one cannot run.
LtStatus Instance(void *data, void **instance)
{
    LtStatus status = InstanceValue(data, 0, instance);
    return status ? status : *instance ? 0 : kBad;
}

LtStatus CallNumber(void *instance, LtNat32 number)
{
    auto call = Get<LtVmCallNumberFunc>(kCallNumber);
    if (!call)
        return kBad;
    LtData result{};
    return call(instance, number, nullptr, 0, &result);
}

LtStatus CallName(void *instance, const char *name)
{
    auto call = Get<LtVmCallNameFunc>(kCallName);
    if (!call)
        return kBad;
    LtData result{};
    return call(instance, name, nullptr, 0, &result);
}

// Sets the global named name of instance to value.
LtStatus SetGlobal(void *instance, const char *name, const LtData &value)
{
    auto byName = Get<LtVmGlobalByNameFunc>(kGlobalByName);
    auto set = Get<LtVmGlobalSetFunc>(kGlobalSet);
    if (!byName || !set)
        return kBad;
    void *handle = nullptr;
    if (LtStatus status = byName(instance, name, &handle))
        return status;
    return set(handle, &value);
}

// Runs one function number of the instance kept in the data.
LtStatus RunNumber(void *data, LtNat32 number)
{
    void *instance = nullptr;
    if (LtStatus status = Instance(data, &instance))
        return status;
    return CallNumber(instance, number);
}

// Kind 0: shading callbacks. The vertex is optional (type null when absent).
LtStatus Evaluate(const LtData *a)
{
    void *data = a[2].value.ptr;
    void *instance = nullptr;
    if (LtStatus status = Instance(data, &instance))
        return status;
    LtStatus status = 0;
    if (a[3].type != LtTypeNull)
        status |= SetGlobal(instance, "$vertex", a[3]);
    status |= SetGlobal(instance, "$shader_globals", a[1]);
    auto exists = Get<LtVmFunctionExistsFunc>(kExists);
    const bool first = RlShaderDataGetStateWord(data) == 0 && exists && exists(instance, 1) != 0;
    return status | CallNumber(instance, first ? 1 : 0);
}

// The parameter's name with every blank replaced by an underscore, as the
// shading language spells globals.
std::string GlobalName(const char *name)
{
    std::string copy(name);
    for (char &c : copy)
        if (c == ' ')
            c = '_';
    return copy;
}

// Number of elements of a prototype collection argument; none when absent.
LtStatus Collection(_LtShaderPrototype *prototype, const char *name, RlCollection **out, LtNat32 *count)
{
    *out = nullptr;
    *count = 0;
    LtData d{};
    if (LiShaderPrototypeGetArg(prototype, name, nullptr, &d) != 0 || !d.value.ptr)
        return 0;
    *out = static_cast<RlCollection *>(d.value.ptr);
    return LiCollectionGetCount(*out, 0, count);
}

// Binds parameters and uniforms to globals; fills table (already -1).
LtStatus Bind(void *instance, RlCollection *parameters, LtNat32 n, RlCollection *uniforms, LtNat32 m,
              LtNat32 *table)
{
    auto number = Get<LtVmGlobalNumberFunc>(kGlobalNumber);
    auto byNumber = Get<LtVmGlobalByNumberFunc>(kGlobalByNumber);
    auto set = Get<LtVmGlobalSetFunc>(kGlobalSet);
    if (!number || !byNumber || !set)
        return kBad;
    LtStatus status = 0;
    for (LtNat32 i = 0; i < n; ++i) {
        void *element = nullptr;
        LtData flags{}, name{}, value{};
        LtStatus s = LiCollectionGetElement(parameters, 0, i, &element);
        if (s == 0)
            s = LiParameterEnquire(static_cast<RlParameter *>(element), 0, &flags);
        if (s == 0 && (flags.value.n32 & 0x8))
            continue;
        if (s == 0)
            s = LiParameterEnquire(static_cast<RlParameter *>(element), 2, &name);
        if (s == 0 && !name.value.str)
            s = kBad;
        if (s) {
            status |= s;
            break;
        }
        // A parameter the byte code declares no global for stays unbound.
        LtNat32 global = 0;
        void *handle = nullptr;
        if (number(instance, GlobalName(name.value.str).c_str(), &global) != 0 ||
            byNumber(instance, global, &handle) != 0)
            continue;
        s = LiParameterEnquire(static_cast<RlParameter *>(element), 5, &value);
        if (s == 0)
            s = set(handle, &value);
        if (s) {
            status |= s;
            break;
        }
        table[2 + i] = global;
    }
    for (LtNat32 i = 0; i < m; ++i) {
        void *element = nullptr;
        LtData name{};
        LtStatus s = LiCollectionGetElement(uniforms, 0, i, &element);
        if (s == 0)
            s = LiParameterEnquire(static_cast<RlParameter *>(element), 2, &name);
        if (s == 0 && !name.value.str)
            s = kBad;
        if (s) {
            status |= s;
            break;
        }
        LtNat32 global = 0;
        if (number(instance, name.value.str, &global) == 0)
            table[2 + n + i] = global;
    }
    return status;
}

// Kind 1: creates the instance, binds, and calls "$initialise". On any
// failure the instance and table are released here, since the caller gets
// null outputs and could not free them.
LtStatus Initialise(const void *code, const LtData *a, LtData *output)
{
    auto *prototype = static_cast<_LtShaderPrototype *>(a[0].value.ptr);
    auto create = Get<LtVmCreateFunc>(kCreate);
    auto destroy = Get<LtVmDestroyFunc>(kDestroy);
    if (!prototype || !destroy)
        return kBad;
    output[0] = Pointer(nullptr);
    output[1] = Pointer(nullptr);
    void *instance = nullptr;
    LtStatus status = create(code, &instance);
    if (status || !instance)
        return status ? status : kBad;

    RlCollection *parameters = nullptr, *uniforms = nullptr;
    LtNat32 n = 0, m = 0;
    LtNat32 *table = nullptr;
    status |= Collection(prototype, "RLD:parameters", &parameters, &n);
    if (status == 0)
        status |= Collection(prototype, "RLD:uniforms", &uniforms, &m);
    // The table's size comes from collection counts: bound it so that the
    // word count cannot wrap.
    if (status == 0 && (n > 0xFFFFF || m > 0xFFFFF))
        status |= kBad;
    if (status == 0 && n + m > 0) {
        table = static_cast<LtNat32 *>(LiAllocate((n + m + 2) * sizeof(LtNat32)));
        if (!table) {
            status |= 0x20000006;
        } else {
            for (LtNat32 i = 0; i < n + m + 2; ++i)
                table[i] = kRlUnbound;
            table[0] = n;
            table[1] = m;
            status |= Bind(instance, parameters, n, uniforms, m, table);
        }
    }
    status |= CallName(instance, "$initialise");
    if (status) {
        LiDeallocate(table);
        destroy(instance);
        return status;
    }
    output[0] = Pointer(instance);
    output[1] = Pointer(table);
    return 0;
}

// Kind 2: the data's flag words are shared with the global "$flags".
LtStatus Flags(void *data)
{
    void *instance = nullptr;
    LtData words{};
    LtStatus status = Instance(data, &instance);
    if (status == 0)
        status = GetItem(data, 5, 0, &words);
    if (status)
        return status;
    auto byName = Get<LtVmGlobalByNameFunc>(kGlobalByName);
    auto get = Get<LtVmGlobalGetFunc>(kGlobalGet);
    auto set = Get<LtVmGlobalSetFunc>(kGlobalSet);
    if (!byName || !get || !set)
        return kBad;
    void *handle = nullptr;
    if ((status = byName(instance, "$flags", &handle)) != 0)
        return status;
    LtData value{};
    status = get(handle, &value);
    auto *flagWords = static_cast<LtNat32 *>(words.value.ptr);
    if (status == 0 && value.type == LtTypeGenericPtr && value.value.ptr && flagWords &&
        value.value.ptr != flagWords)
        std::memcpy(flagWords, value.value.ptr, 8 * sizeof(LtNat32));
    if (status == 0)
        status = set(handle, &words);
    if (status)
        return status;
    return CallNumber(instance, 2);
}

// Kind 4: frees the index table, calls "$terminate", destroys the instance.
LtStatus Terminate(void *data)
{
    void *table = nullptr;
    void *instance = nullptr;
    LtStatus status = InstanceValue(data, 2, &table);
    if (status == 0)
        status = InstanceValue(data, 0, &instance);
    if (status)
        return status;
    if (table) {
        LiDeallocate(table);
        LtData none = Pointer(nullptr);
        status |= SetItem(data, 4, 2, &none);
    }
    if (!instance)
        return status | kBad;
    auto destroy = Get<LtVmDestroyFunc>(kDestroy);
    status |= CallName(instance, "$terminate");
    status |= destroy ? destroy(instance) : kBad;
    LtData none = Pointer(nullptr);
    SetItem(data, 4, 0, &none);
    return status;
}

// Kind 5: a flag word, set or read through a 32-bit value.
LtStatus Flag(const LtData *a)
{
    const LtNat32 word = a[2].value.n32;
    auto *value = static_cast<LtNat32 *>(a[3].value.ptr);
    if (word > 7 || !value)
        return kBad;
    if (a[1].value.n32) {
        LtData d{};
        d.type = LtTypeEnum;
        d.value.n32 = *value;
        return SetItem(a[0].value.ptr, 0, word, &d);
    }
    LtData d{};
    LtStatus status = GetItem(a[0].value.ptr, 0, word, &d);
    if (status == 0)
        *value = d.value.n32;
    return status;
}

// Kind 6: function 3, then every bound uniform's global back into the data.
LtStatus CopyUniforms(void *data)
{
    void *instance = nullptr;
    void *tableValue = nullptr;
    LtStatus status = Instance(data, &instance);
    if (status == 0)
        status = InstanceValue(data, 2, &tableValue);
    if (status)
        return status;
    if ((status = CallNumber(instance, 3)) != 0)
        return status;
    auto *table = static_cast<const LtNat32 *>(tableValue);
    if (!table)
        return 0;
    auto byNumber = Get<LtVmGlobalByNumberFunc>(kGlobalByNumber);
    auto get = Get<LtVmGlobalGetFunc>(kGlobalGet);
    if (!byNumber || !get)
        return kBad;
    const LtNat32 n = table[0], m = table[1];
    for (LtNat32 i = 0; i < m; ++i) {
        const LtNat32 global = table[n + 2 + i];
        if (global == kRlUnbound)
            continue;
        void *handle = nullptr;
        LtData value{};
        LtStatus s = byNumber(instance, global, &handle);
        if (s == 0)
            s = get(handle, &value);
        if (s == 0)
            s = SetItem(data, 2, i, &value);
        status |= s;
    }
    return status;
}

// Kind 8: the argument, and its global when the parameter is bound.
LtStatus SetArgument(const LtData *a)
{
    void *data = a[0].value.ptr;
    const LtNat32 n = a[1].value.n32;
    auto *value = static_cast<const LtData *>(a[2].value.ptr);
    if (!value)
        return kBad;
    LtStatus status = SetItem(data, 1, n, value);
    if (status)
        return status;
    void *instance = nullptr;
    void *tableValue = nullptr;
    if ((status = InstanceValue(data, 0, &instance)) != 0 ||
        (status = InstanceValue(data, 2, &tableValue)) != 0)
        return status;
    auto *table = static_cast<const LtNat32 *>(tableValue);
    // Only parameters the table covers can be bound.
    if (!table || n >= table[0] || table[2 + n] == kRlUnbound)
        return 0;
    auto byNumber = Get<LtVmGlobalByNumberFunc>(kGlobalByNumber);
    auto set = Get<LtVmGlobalSetFunc>(kGlobalSet);
    if (!byNumber || !set || !instance)
        return kBad;
    void *handle = nullptr;
    if ((status = byNumber(instance, table[2 + n], &handle)) != 0)
        return status;
    return set(handle, value);
}

} // namespace

void RlPlugInFetchInterpreter()
{
    for (int op = 0; op < kOpCount; ++op)
        g_ops[op].store(LiCallBackGet(kOpCodes[op]), std::memory_order_relaxed);
}

LtStatus LiRunTimeInterpCallFunction(const void *code, LtNat32 kind, const LtData *arguments, LtData *output)
{
    if (!code || kind > 12 || !arguments)
        return kBad;
    if (kind != 5 && kind != 7 && kind != 8 && !Get<LtVmCreateFunc>(kCreate))
        return kBad;
    if (kind == 1) {
        if (!output)
            return kBad;
        return Initialise(code, arguments, output);
    }
    // Every other kind works on shader instance data.
    void *data = arguments[kind == 0 ? 2 : 0].value.ptr;
    if (!data)
        return kBad;
    switch (kind) {
    case 0:
        return Evaluate(arguments);
    case 2:
        return Flags(data);
    case 3:
        return RunNumber(data, 6);
    case 4:
        return Terminate(data);
    case 5:
        return Flag(arguments);
    case 6:
        return CopyUniforms(data);
    case 7: {
        auto *value = static_cast<LtData *>(arguments[2].value.ptr);
        return value ? GetItem(data, 1, arguments[1].value.n32, value) : kBad;
    }
    case 8:
        return SetArgument(arguments);
    case 9:
        return RunNumber(data, 4);
    case 10:
        return RunNumber(data, 5);
    case 11:
        return RunNumber(data, 7);
    default: // 12
        return RunNumber(data, 8);
    }
}
