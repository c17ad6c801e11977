// The compiled-shader constructor: a shader's declaration made into a
// registered prototype. Three statuses are kept, for the names, the
// arguments and the uniforms; the prototype is created only when all three
// are clean, and the commit either registers it or reports the failure
// under the shader's name and discards it.
#include "st_cnstr.h"
#include "st_dict.h"
#include "limemman.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{

constexpr LtStatus kNoMemory = 0x20000006, kMissing = 0x20000012;
constexpr LtNat32 kNamesTag = 0x1120;
// A dictionary definition's flags become those of a shader's own argument.
constexpr LtNat32 kOwnArgument = 0x1, kKindBits = 0xF;

// The names record as the shader database reads it.
struct NameRecord
{
    uint32_t tag;
    uint32_t shaderClass;
    char *name;
    uint32_t version;
};

LtStatus FreeNameRecord(void *element, int)
{
    auto *record = static_cast<NameRecord *>(element);
    LiDeallocate(record->name);
    LiDeallocate(record);
    return 0;
}

// Definitions this constructor made (its own and its clones); the
// dictionary's shared ones belong to the dictionary.
LtStatus DestroyMade(void *element, int)
{
    LtData flags{};
    auto *p = static_cast<RlParameter *>(element);
    if (p && LiParameterEnquire(p, 0, &flags) == 0 && (flags.value.n32 & kOwnArgument))
        return LiParameterDestroy(p, 0);
    return 0;
}

char *CopyName(const char *name)
{
    auto *copy = static_cast<char *>(LiAllocate(std::strlen(name) + 1));
    if (copy)
        std::memcpy(copy, name, std::strlen(name) + 1);
    return copy;
}

RlCollection *NamesHistory(const RlStDeclaration &d, LtStatus &status)
{
    auto *record = static_cast<NameRecord *>(LiAllocate(sizeof(NameRecord)));
    if (!record) {
        status = kNoMemory;
        return nullptr;
    }
    *record = NameRecord{kNamesTag, d.shaderClass, CopyName(d.name), d.version};
    if (!record->name) {
        // A names record without its name would register a nameless
        // prototype: the copy failing fails the shader.
        LiDeallocate(record);
        status = kNoMemory;
        return nullptr;
    }
    RlCollection *history = LiHistoryCreate();
    if (!history) {
        FreeNameRecord(record, 0);
        status = kNoMemory;
        return nullptr;
    }
    status = LiHistoryAddElement(history, record);
    if (status)
        FreeNameRecord(record, 0);
    return history;
}

LtStatus MakeArgument(const RlStArgument &a, RlParameter **out)
{
    *out = nullptr;
    if (a.kind == RlStKind::Own) {
        const bool none = a.fallback.type == LtTypeNull;
        LtStatus status = LiParameterCreate(a.flags, none ? a.type : a.fallback.type, a.auxiliary, a.name,
                                            none ? nullptr : &a.fallback, a.version, a.id, out);
        if (status == 0 && a.limits)
            status |= RlStAttachRange(*out, 4, *a.limits);
        if (status == 0 && a.second)
            status |= RlStAttachRange(*out, 3, *a.second);
        if (status == 0 && !a.limitValues.empty())
            status |= RlStAttachValues(*out, 4, a.limitValues);
        if (status == 0 && !a.secondValues.empty())
            status |= RlStAttachValues(*out, 3, a.secondValues);
        return status;
    }
    RlParameter *found = nullptr;
    LiDataDictionaryFindDefinition(LiDataDictionaryGet(kRlSuperLiteDictionary), a.id, &found);
    if (!found)
        return kMissing;
    LtData version{}, flags{};
    if (a.kind == RlStKind::Dictionary) {
        if (LtStatus status = LiParameterEnquire(found, 6, &version))
            return status;
        if (version.value.n32 >= a.version) {
            *out = found;
            return 0;
        }
    }
    if (LtStatus status = LiParameterEnquire(found, 0, &flags))
        return status;
    const LtNat32 bits = (flags.value.n32 & ~kKindBits) | kOwnArgument;
    const LtData *fallback =
        a.kind == RlStKind::Clone && a.fallback.type != LtTypeNull ? &a.fallback : nullptr;
    const LtNat32 id = a.kind == RlStKind::Clone && a.newId ? a.newId : a.id;
    // A clone may take a name of its own (none keeps the dictionary's).
    const char *name = a.kind == RlStKind::Clone ? a.name : nullptr;
    return LiParameterClone(found, bits, name, fallback, a.version, id, out);
}

void DestroyArray(std::vector<RlParameter *> &made)
{
    for (RlParameter *p : made)
        if (p)
            DestroyMade(p, 0);
}

// Steps 2 to 5: the argument list and its histories; none of them when an
// argument failed (the definitions made so far are released then).
LtStatus Arguments(const RlStDeclaration &d, RlCollection **list, RlCollection **histories)
{
    *list = *histories = nullptr;
    if (d.arguments.empty())
        return 0;
    std::vector<RlParameter *> made(d.arguments.size(), nullptr);
    LtStatus status = 0;
    for (size_t i = 0; i < d.arguments.size(); ++i)
        status |= MakeArgument(d.arguments[i], &made[i]);
    if (status) {
        DestroyArray(made);
        return status;
    }
    const std::string name = d.name;
    if (!(*list = LiCollectionCreate((name + "_params").c_str()))) {
        DestroyArray(made);
        return kNoMemory;
    }
    status |=
        LiCollectionAddList(*list, static_cast<LtNat32>(made.size()), reinterpret_cast<void **>(made.data()));
    std::vector<RlCollection *> built;
    for (const RlStHistory &h : d.histories) {
        RlCollection *history = LiParameterHistoryCreate();
        if (!history) {
            status |= kNoMemory;
            continue;
        }
        built.push_back(history);
        // Newest first, stopping at the first that fails.
        for (size_t at : {h.newer, h.older, h.oldest}) {
            if (at == kRlStNoArgument)
                break;
            if (LtStatus added = LiParameterHistoryAddVersion(history, made[at])) {
                status |= added;
                break;
            }
        }
    }
    if (status == 0 && !built.empty()) {
        *histories = LiCollectionCreate((name + "_histories").c_str());
        status |= *histories ? LiCollectionAddList(*histories, static_cast<LtNat32>(built.size()),
                                                   reinterpret_cast<void **>(built.data()))
                             : kMissing;
    }
    if (status) {
        for (RlCollection *h : built)
            LiHistoryDestroy(h, nullptr);
        if (*histories)
            LiCollectionDestroy(*histories, nullptr);
        LiCollectionDestroy(*list, DestroyMade);
        *list = *histories = nullptr;
    }
    return status;
}

LtStatus DestroyUniform(void *element, int)
{
    return LiParameterDestroy(static_cast<RlParameter *>(element), 0);
}

// Step 6: the uniforms, numbered by position, without defaults.
LtStatus Uniforms(const RlStDeclaration &d, RlCollection **list)
{
    *list = nullptr;
    if (d.uniforms.empty())
        return 0;
    std::vector<RlParameter *> made(d.uniforms.size(), nullptr);
    LtStatus status = 0;
    for (size_t i = 0; i < d.uniforms.size(); ++i) {
        const RlStUniform &u = d.uniforms[i];
        const LtData *fallback = u.fallback.type != LtTypeNull ? &u.fallback : nullptr;
        status |= LiParameterCreate(u.flags, u.type, u.gpuType, u.name, fallback, 0, static_cast<LtNat32>(i),
                                    &made[i]);
    }
    if (status == 0 && !(*list = LiCollectionCreate((std::string(d.name) + "_uniforms").c_str())))
        status = kNoMemory;
    if (status == 0)
        status = LiCollectionAddList(*list, static_cast<LtNat32>(made.size()),
                                     reinterpret_cast<void **>(made.data()));
    if (status) {
        if (*list)
            LiCollectionDestroy(*list, nullptr);
        *list = nullptr;
        for (RlParameter *p : made)
            if (p)
                LiParameterDestroy(p, 0);
    }
    return status;
}

void SetEntry(LtNat32 code, LtFunc function)
{
    LtData value{};
    value.type = LtTypeFunc;
    value.value.func = function;
    LiShaderSetEntry(code, &value);
}

template <typename F>
LtFunc Func(F f)
{
    return reinterpret_cast<LtFunc>(f);
}

// Step 8, on the prototype under construction; these statuses are not
// collected, except that a GPU record that cannot be made fails the shader.
LtStatus Declare(const RlStDeclaration &d, LtShaderPrototype prototype)
{
    for (const char *global : d.globals)
        LiShaderUseGlobal(global);
    // The prototype copies the eight words into every new instance.
    LtData flags = RlDataPointer(d.defaultFlags);
    LiShaderPrototypeSetArg(prototype, "RLD:default flags", nullptr, &flags);
    if (d.defaultMode) {
        LtData mode = RlDataNat32(static_cast<LtNat32>(d.defaultMode), LtTypeInt32);
        LiShaderPrototypeSetArg(prototype, "RLD:default mode", nullptr, &mode);
    }
    if (d.lightData) {
        // The prototype copies the three words; instances of a light are
        // driven through the light methods, not evaluated.
        LtData light = RlDataPointer(d.lightData);
        LiShaderPrototypeSetArg(prototype, "RLD:light data", nullptr, &light);
    } else {
        SetEntry(2, Func(d.evaluate));
        SetEntry(3, Func(d.evaluateFull ? d.evaluateFull : d.evaluate));
    }
    SetEntry(14, Func(d.inverse));
    SetEntry(15, Func(d.autoSetup));
    SetEntry(4, Func(d.prepare));
    SetEntry(11, Func(d.prerender));
    SetEntry(13, Func(d.postrender));
    SetEntry(5, Func(d.setFlags));
    SetEntry(6, Func(d.release));
    for (const RlStConversion &c : d.conversions) {
        // The function and the version whose interface it belongs to.
        LtData pair[2] = {};
        pair[0].type = LtTypeFunc;
        pair[0].value.func = Func(c.function);
        pair[1] = RlDataNat32(c.version);
        LtData value{};
        value.type = LtTypeData;
        value.value.ptr = pair;
        LiShaderSetEntry(16, &value);
    }
    if (!d.gpuText)
        return 0;
    LtData text = RlDataPointer(d.gpuText);
    LiShaderPrototypeSetEntryCode(prototype, 3, 2, &text);
    // The shader database's GPU record, which the prototype frees with the
    // library names (the functions text is the shader's constant data).
    auto *record = static_cast<RlGpuProgram *>(LiAllocate(sizeof(RlGpuProgram)));
    if (!record)
        return kNoMemory;
    std::memset(record, 0, sizeof *record);
    record->program = const_cast<char *>(d.gpuFunctions);
    LtStatus status = 0;
    if (!d.gpuLibraries.empty()) {
        // A list that ends with a null entry.
        const size_t n = d.gpuLibraries.size();
        record->libraries = static_cast<char **>(LiAllocate((n + 1) * sizeof(char *)));
        if (record->libraries) {
            std::memset(record->libraries, 0, (n + 1) * sizeof(char *));
            for (size_t i = 0; i < n && status == 0; ++i) {
                record->libraries[i] = CopyName(d.gpuLibraries[i]);
                if (!record->libraries[i])
                    status = kNoMemory;
                else
                    record->libraryCount = static_cast<LtNat32>(i + 1);
            }
        } else {
            status = kNoMemory;
        }
    }
    LtData program = RlDataPointer(record);
    if (LiShaderPrototypeSetEntryCode(prototype, 17, 2, &program) != 0) {
        for (LtNat32 i = 0; record->libraries && i < record->libraryCount; ++i)
            LiDeallocate(record->libraries[i]);
        LiDeallocate(record->libraries);
        LiDeallocate(record);
    }
    return status;
}

} // namespace

LtStatus RlStConstruct(const RlStDeclaration &d)
{
    LtStatus a = 0, c = 0;
    RlCollection *names = NamesHistory(d, a);
    RlCollection *list = nullptr, *histories = nullptr, *uniforms = nullptr;
    a |= Arguments(d, &list, &histories);
    c = Uniforms(d, &uniforms);
    LtStatus s = a | c;
    // The prototype this constructor made, once the database holds it as
    // the one under construction (the slot may still hold an earlier one).
    LtShaderPrototype mine = nullptr;
    if (s == 0) {
        LtShaderPrototype before = RlShaderPrototypeGetPending();
        s |= LiShaderPrototypeCreate(d.shaderClass, names, list, histories, uniforms);
        LtShaderPrototype made = RlShaderPrototypeGetPending();
        if (made && made != before) {
            mine = made;
            names = list = histories = uniforms = nullptr;
            if (s == 0)
                s |= Declare(d, mine);
        } else if (s == 0) {
            // The database answered success but made no prototype (its
            // memory ran out on the way): nothing is registered.
            s = kNoMemory;
        }
    }
    // What no prototype took is this constructor's to release.
    if (histories) {
        LtNat32 count = 0;
        LiCollectionGetCount(histories, 0, &count);
        for (LtNat32 i = 0; i < count; ++i) {
            void *h = nullptr;
            if (LiCollectionGetElement(histories, 0, i, &h) == 0)
                LiHistoryDestroy(static_cast<RlCollection *>(h), nullptr);
        }
        LiCollectionDestroy(histories, nullptr);
    }
    if (list)
        LiCollectionDestroy(list, DestroyMade);
    if (uniforms)
        LiCollectionDestroy(uniforms, DestroyUniform);
    if (names)
        LiHistoryDestroy(names, FreeNameRecord);
    if (s != 0 && !mine) {
        // No prototype of this shader is under construction: report the
        // failure as the commit would, without discarding another's.
        LiDiagnosticBegin(s, 1251, 155);
        LiDiagnosticInt32(static_cast<int32_t>(s));
        LiDiagnosticString(d.name);
        LiDiagnosticString(RlShaderClassName(d.shaderClass) ? RlShaderClassName(d.shaderClass) : "???");
        LiDiagnosticEnd();
        return s;
    }
    return LiShaderPrototypeCommit(s);
}

namespace
{

// The limits of most factors and colours bound them below only, so an
// infinite value passes them; an infinite factor times a light term of 0
// would make the lit colour NaN. Values are taken within this bound: far
// beyond any factor a surface has, and small enough that its product with
// the light terms of a scene stays finite. NaN never passes the limits and
// reads as 0 here.
constexpr double kLargestValue = 1e30;

double Finite(double v)
{
    // Compared, not std::fmin and std::fmax, which are calls in every
    // shader's evaluate: NaN is handled first.
    if (std::isnan(v))
        return 0;
    return v < -kLargestValue ? -kLargestValue : v > kLargestValue ? kLargestValue : v;
}

} // namespace

double RlStReal(void *data, LtNat32 index)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStArgument, index, &v);
    return Finite(v.value.d);
}

void RlStColour(void *data, LtNat32 index, double *out)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStArgument, index, &v);
    for (int i = 0; i < 3; ++i)
        out[i] = Finite(v.value.v[i]);
}

void RlStSetReal(void *data, LtNat32 kind, LtNat32 index, double value)
{
    LtData v = RlDataReal(value, LtTypeFloat);
    RlShaderDataSetItem(data, kind, index, &v);
}

void RlStSetInt(void *data, LtNat32 index, LtInt32 value)
{
    LtData v{};
    v.type = LtTypeInt32;
    v.value.i32 = value;
    RlShaderDataSetItem(data, kRlStUniform, index, &v);
}

void RlStSetTriple(void *data, LtNat32 index, LtNat32 type, const double *value)
{
    LtData v{};
    v.type = type;
    for (int i = 0; i < (type == kRlStTypeHPoint ? 4 : 3); ++i)
        v.value.v[i] = value[i];
    RlShaderDataSetItem(data, kRlStUniform, index, &v);
}

void RlStSetFlagSet(void *data, LtNat32 set, LtNat32 value)
{
    LtData v = RlDataNat32(value, LtTypeBitfield);
    RlShaderDataSetItem(data, 0, set, &v);
}

LtNat32 RlStFlagSet(void *data, LtNat32 set)
{
    LtData v{};
    RlShaderDataGetItem(data, 0, set, &v);
    return v.value.n32;
}

LtInt32 RlStWholeExponent(double e)
{
    // Within this much of a whole number the shading state raises to the
    // integer power, which is exact and faster.
    constexpr double kWhole = 0.01;
    if (!std::isfinite(e) || std::fabs(e) > 2147483647.0)
        return 0;
    const double whole = std::trunc(e), fraction = e - whole;
    if (fraction < kWhole)
        return static_cast<LtInt32>(whole);
    if (1 - fraction < kWhole)
        return static_cast<LtInt32>(whole) + 1;
    return 0;
}

double RlStRoughnessExponent(double roughness)
{
    // Below this roughness the highlight is a point: the exponent is capped.
    constexpr double kSmallest = 0.001, kCap = 1000;
    return std::fabs(roughness) >= kSmallest ? 1 / roughness : kCap;
}

LtStatus RlStNothing(void *)
{
    return 0;
}

LtStatus RlStEvaluateNothing(LtShaderPrototype, RlShaderGlobals *, void *)
{
    return 0;
}
