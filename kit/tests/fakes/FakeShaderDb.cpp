/*
 * Answers the shader database calls from memory: prototypes sit in one list, and shaders point
 * into it and hold just the values set on them. A prototype comes straight from FakeShaderDbAdd,
 * from the single pending definition that LiShaderPrototypeCreate opens and
 * LiShaderPrototypeCommit closes, or unregistered from FakeShaderPrototypeMake, which the archive
 * reader also uses. Lookups by class and name see registered prototypes only. The state lives in
 * function statics without locks, so calls must not overlap between threads. FakeShaderDbClear
 * frees the prototypes, so shaders must not be used after it.
 */
#include "FakeShaderDb.h"
#include "FakeRenderStyles.h"
#include "sn_light.h"
#include "sn_lower.h"
#include "sn_shidx.h"

#include "LcTagAttrValue.h"
#include "limemman.h"
#include "ss_entry.h"
#include "LcUnknownElement.h"
#include "LcElementFrame.h"
#include "LcTagManager.h"
#include "pl_interp.h"
#include "pl_shdb.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>

namespace
{

// Never destroyed, so that prototypes a program still has at exit (a fuzz
// target's) stay reachable rather than half freed.
std::vector<std::unique_ptr<_LtShaderPrototype>> &Prototypes()
{
    // The elements are unique_ptrs, so the raw pointers handed out stay good when the vector
    // grows; they end with FakeShaderDbClear.
    static auto *prototypes = new std::vector<std::unique_ptr<_LtShaderPrototype>>;
    return *prototypes;
}

// The search is given the element itself, while SortByName is given pointers to elements, in the
// manner of qsort, hence its extra dereference. Both compare item 2 of the definition, its name.
int SearchByName(const LtData *key, const void *element)
{
    LtData name{};
    LiParameterEnquire(static_cast<RlParameter *>(const_cast<void *>(element)), 2, &name);
    return std::strcmp(key->value.str, name.value.str);
}

int SortByName(const void *a, const void *b)
{
    LtData x{}, y{};
    LiParameterEnquire(*static_cast<RlParameter *const *>(a), 2, &x);
    LiParameterEnquire(*static_cast<RlParameter *const *>(b), 2, &y);
    return std::strcmp(x.value.str, y.value.str);
}

// Made on first need, and again after a clear, so that a shader from RlShaderUnknownCreate has a
// prototype to point at. It declares no arguments.
_LtShaderPrototype *Unknown()
{
    for (auto &p : Prototypes())
        if (p->registered && p->name == "unknown")
            return p.get();
    return FakeShaderDbAdd(0x50001, "unknown", 0x05060300, {});
}

RlParameter *Find(_LtShaderPrototype *prototype, const char *name)
{
    // owned holds the uniforms as well as the parameters, so either is found by name, and the
    // earliest added wins. LiShaderPrototypeCreate leaves owned empty, so nothing is found in a
    // prototype defined that way.
    for (RlParameter *p : prototype->owned) {
        LtData n{};
        LiParameterEnquire(p, 2, &n);
        if (n.value.str && std::strcmp(n.value.str, name) == 0)
            return p;
    }
    return nullptr;
}

void FreeValue(LtData &value)
{
    // A value of type 52 holds one reference to another shader, and freeing it gives that
    // reference back. Type 11 is a borrowed pointer and is left alone, matching Store, which keeps
    // it without a copy.
    if (value.type == 52 && value.value.ptr)
        LiShaderDestroy(static_cast<LtShader>(value.value.ptr));
    else if (value.type != 11)
        LcTagAttrValue::FreeData(value);
}

LtStatus Store(LtShader shader, const char *name, const LtData *value)
{
    LtData copy{};
    // Types 52 and 11 are kept as they come: for a 52 the shader takes over the caller's
    // reference, so a caller that wants to keep its own must count one more first, as LiShaderCopy
    // does.
    if (value->type == 52 || value->type == 11)
        copy = *value;
    else if (!LcTagAttrValue::CopyData(*value, copy))
        return 0x20000006;
    for (auto &a : shader->arguments)
        if (a.first == name) {
            // The new copy is made before the old value goes. LiShaderGetArg hands out values that
            // still share memory with the shader, so setting an argument to what was just read
            // from it would otherwise copy freed memory.
            FreeValue(a.second);
            a.second = copy;
            return 0;
        }
    shader->arguments.emplace_back(name, copy);
    return 0;
}

} // namespace

// Counts successful LiShaderCreate calls and never goes down. Copies and unknown shaders add to
// FakeShadersLive but not to this.
int &FakeShadersMade()
{
    static int made = 0;
    return made;
}

_LtShaderPrototype *FakeShaderDbAdd(LtNat32 shaderClass, const char *name, LtNat32 version,
                                    const std::vector<FakeParameter> &parameters,
                                    const std::vector<LtNat32> &history)
{
    // No check is made for an existing prototype of the same class and name; a lookup then returns
    // the one added first.
    auto prototype = std::make_unique<_LtShaderPrototype>();
    prototype->name = name;
    prototype->shaderClass = shaderClass;
    prototype->version = version;
    prototype->parameters = LiCollectionCreate("parameters");
    LiCollectionCreateIndex(prototype->parameters, 2, SearchByName, SortByName, 0, nullptr, 0);
    // Ids run on from the parameters into the history: two parameters get 1 and 2, and the first
    // history entry gets 3.
    LtNat32 uid = 1;
    for (const FakeParameter &f : parameters) {
        RlParameter *p = nullptr;
        // A fallback of type 0 means there is none, and the definition is created with a null one.
        if (LiParameterCreate(f.flags, f.type, 0, f.name, f.fallback.type ? &f.fallback : nullptr, 0x05060300,
                              uid++, &p) == 0) {
            LiCollectionAddElement(prototype->parameters, p);
            prototype->owned.push_back(p);
        }
    }
    prototype->history = LiHistoryCreate();
    // An empty history becomes a single entry for the prototype's own version. These entries are
    // parameters, not DefinedRecords, and stay out of owned because the history's own destroy
    // callback frees them.
    for (LtNat32 v : history.empty() ? std::vector<LtNat32>{version} : history) {
        RlParameter *entry = nullptr;
        if (LiParameterCreate(1, LtTypeInt32, 0, "version", nullptr, v, uid++, &entry) == 0)
            LiHistoryAddElement(prototype->history, entry);
    }
    Prototypes().push_back(std::move(prototype));
    return Prototypes().back().get();
}

void FakeShaderDbAddDefaults()
{
    auto real = [](double d) {
        LtData v{};
        v.type = LtTypeFloat;
        v.value.d = d;
        return v;
    };
    LtData white{};
    white.type = LtTypeColour;
    white.value.v[0] = white.value.v[1] = white.value.v[2] = 1;
    LtData none{};
    none.type = LtTypeGenericPtr;
    LtData no{};
    no.type = LtTypeBoolean;
    LtData empty{};
    empty.type = LtTypeString;
    empty.value.str = "";
    const std::vector<FakeParameter> factors = {{"ambient factor", LtTypeFloat, real(0.5)},
                                                {"diffuse factor", LtTypeFloat, real(0.5)},
                                                {"specular factor", LtTypeFloat, real(0.5)},
                                                {"roughness", LtTypeFloat, real(0.1)},
                                                {"specular colour", LtTypeColour, white}};
    FakeShaderDbAdd(0x50001, "plain", 0x05060300, {{"colour", LtTypeColour, white}});
    FakeShaderDbAdd(0x50002, "plastic", 0x05060300, factors);
    FakeShaderDbAdd(0x50002, "matte", 0x05060300, factors);
    // The same name under two classes makes two separate prototypes, since lookups match the class
    // as well.
    FakeShaderDbAdd(0x50003, "none", 0x05060300, {});
    FakeShaderDbAdd(0x50004, "none", 0x05060300, {});
    FakeShaderDbAdd(0x50005, "auto axis", 0x05060300, {{"scale", LtTypeFloat, real(1)}});
    FakeShaderDbAdd(0x50005, "st layout", 0x05060300,
                    {{"rotation", LtTypeFloat, real(0)}, {"s scale", LtTypeFloat, real(1)}});
    FakeShaderDbAdd(0x50005, "concatenate", 0x05060300, {});
    FakeShaderDbAdd(0x50008, "sun", 0x05060300,
                    {{"intensity", LtTypeFloat, real(1)},
                     {"time", LtTypeGenericPtr, none},
                     {"sky type", LtTypeGenericPtr, none}});
    FakeShaderDbAdd(0x50008, "goniometric", 0x05060300,
                    {{"intensity", LtTypeFloat, real(1)},
                     {"data", LtTypeGenericPtr, none},
                     {"free", LtTypeBoolean, no},
                     {"file name", LtTypeString, empty}});
}

void FakeShaderDbAddUniforms(_LtShaderPrototype *prototype, const std::vector<const char *> &names)
{
    // The collection is made at the first call, so a prototype without uniforms keeps a null one
    // and LiShaderPrototypeGetArg answers 2 for it.
    if (!prototype->uniforms)
        prototype->uniforms = LiCollectionCreate("uniforms");
    for (const char *name : names) {
        RlParameter *p = nullptr;
        if (LiParameterCreate(1, LtTypeDouble, 0, name, nullptr, 0x05060300, 1000, &p) == 0) {
            LiCollectionAddElement(prototype->uniforms, p);
            // Being in owned gets the uniform destroyed by FakeShaderDbClear, and also makes its
            // name one that LiShaderSetArg accepts and LiShaderEnquire lists.
            prototype->owned.push_back(p);
        }
    }
}

LtStatus LiShaderPrototypeGetArg(_LtShaderPrototype *prototype, const char *name, const LtData *, LtData *out)
{
    if (!prototype || !name || !out)
        return 0x12;
    if (std::strcmp(name, "RLD:name") == 0) {
        out->type = LtTypeString;
        // The text belongs to the prototype and is not copied for the caller, so it lasts no
        // longer than the prototype.
        out->value.str = prototype->name.c_str();
        return 0;
    }
    if (std::strcmp(name, "RLD:class") == 0) {
        out->type = LtTypeEnum;
        out->value.n32 = prototype->shaderClass;
        return 0;
    }
    RlCollection *collection = nullptr;
    if (std::strcmp(name, "RLD:parameters") == 0)
        collection = prototype->parameters;
    else if (std::strcmp(name, "RLD:uniforms") == 0)
        collection = prototype->uniforms;
    // An unknown name and a collection the prototype does not have both end here.
    if (!collection)
        return 2;
    out->type = LtTypeGenericPtr;
    out->value.ptr = collection;
    return 0;
}

LtStatus RlShaderDataGetItem(void *data, LtNat32 kind, LtNat32 n, LtData *out)
{
    auto *d = static_cast<FakeShaderData *>(data);
    if (!d || !out)
        return 0x12;
    // Kind 0 reads one of eight flag words, 1 and 2 an argument or uniform, 4 one of four instance
    // values. An index past the end gives 18: flag word 7 is the last, and 8 is refused.
    switch (kind) {
    case 0:
        if (n > 7)
            return 18;
        out->type = LtTypeEnum;
        out->value.n32 = d->flags[n];
        return 0;
    case 1:
    case 2: {
        auto &values = kind == 1 ? d->arguments : d->uniforms;
        if (n >= values.size())
            return 18;
        *out = values[n];
        return 0;
    }
    case 4:
        if (n > 3)
            return 18;
        *out = d->instance[n];
        return 0;
    case 5:
        if (n > 7)
            return 18;
        out->type = LtTypeGenericPtr;
        // Kind 5 gives the address of the flag word rather than its value, so the caller can write
        // through it into the shader data.
        out->value.ptr = &d->flags[n];
        return 0;
    default:
        return 18;
    }
}

LtStatus RlShaderDataSetItem(void *data, LtNat32 kind, LtNat32 n, const LtData *value)
{
    auto *d = static_cast<FakeShaderData *>(data);
    if (!d || !value)
        return 0x12;
    switch (kind) {
    case 0:
        if (n > 7)
            return 18;
        // The value's type is not looked at; n32 is taken as it is.
        d->flags[n] = value->value.n32;
        return 0;
    case 1:
    case 2: {
        auto &values = kind == 1 ? d->arguments : d->uniforms;
        if (n >= values.size())
            return 18;
        // Replaces an existing place only. The lists never grow here, so a test must size
        // arguments and uniforms beforehand.
        values[n] = *value;
        return 0;
    }
    case 4:
        if (n > 3)
            return 18;
        d->instance[n] = *value;
        return 0;
    default:
        return 18;
    }
}

LtNat32 RlShaderDataGetStateWord(void *data)
{
    return data ? static_cast<FakeShaderData *>(data)->state : 0;
}

// A defined prototype's history element: a collectible header whose name
// and record are kit memory.
struct DefinedRecord
{
    // Elements made as NameRecord in FakeShaderConstructors.cpp arrive here as untyped pointers,
    // so both structs must keep the same fields in the same order.
    uint32_t kind;
    uint32_t id;
    char *name;
    uint32_t version;
};

LtStatus FreeDefinedRecord(void *element, int)
{
    auto *record = static_cast<DefinedRecord *>(element);
    // The name goes first, because its pointer is read from the record that is freed next.
    LiDeallocate(record->name);
    LiDeallocate(record);
    return 0;
}

void FakeShaderDbClear()
{
    // The two kinds of prototype keep different things in their histories: DefinedRecords from
    // LiShaderPrototypeCreate, parameters from FakeShaderDbAdd. The defined flag picks the
    // callback that fits; the wrong one would free memory of another shape.
    for (auto &p : Prototypes()) {
        if (p->defined)
            LiHistoryDestroy(p->history, FreeDefinedRecord);
        else
            LiHistoryDestroy(p->history, [](void *element, int) {
                return LiParameterDestroy(static_cast<RlParameter *>(element), 0);
            });
        // No element callback is given for the collections, as their parameters are also in owned
        // and are destroyed once, in the loop below.
        LiCollectionDestroy(p->parameters, nullptr);
        if (p->uniforms)
            LiCollectionDestroy(p->uniforms, nullptr);
        for (RlParameter *q : p->owned)
            LiParameterDestroy(q, 0);
    }
    Prototypes().clear();
}

LtShaderPrototype LiShaderPrototypeFindFromName(LtNat32 shaderClass, const char *name)
{
    // A prototype that is not registered stays in the list but is not found here. A null name
    // finds nothing.
    for (auto &p : Prototypes())
        if (p->registered && p->shaderClass == shaderClass && name && p->name == name)
            return p.get();
    return nullptr;
}

LtStatus LiShaderPrototypeEnquire(LtShaderPrototype p, LtNat32 what, const LtData *, LtData *value)
{
    if (!p || !value)
        return 0x20000012;
    *value = {};
    // The value was cleared above, so an unanswered selector leaves it empty along with status 2.
    // Name, parameters and history are lent, not copied.
    switch (what) {
    case 0x9B0001:
        value->type = LtTypeString, value->value.str = p->name.c_str();
        return 0;
    case 0x9B0002:
        value->type = LtTypeEnum, value->value.n32 = p->shaderClass;
        return 0;
    case 0x9B0003:
        value->type = LtTypeEnum, value->value.n32 = p->version;
        return 0;
    case 0x9B0004:
        value->type = 11, value->value.ptr = p->parameters;
        return 0;
    case 0x9B0006:
        value->type = 11, value->value.ptr = p->history;
        return 0;
    default:
        return 2;
    }
}

LtStatus LiShaderPrototypeOverride(LtShaderPrototype p, LtNat32 what, const LtData *value)
{
    if (!p || !value || what != 0x9B0003)
        return 2;
    // Selector 0x9B0003, the version, is the only one that can be overridden. Each new version is
    // also noted in overrides, in order, for tests to look at.
    p->version = value->value.n32;
    p->overrides.push_back(p->version);
    return 0;
}

LtShader LiShaderCreate(LtNat32 shaderClass, const char *name)
{
    // The shader keeps a bare pointer to this prototype and no reference on it, so the prototype
    // must outlive the shader.
    LtShaderPrototype p = LiShaderPrototypeFindFromName(shaderClass, name);
    if (!p)
        return nullptr;
    auto *shader = new _LtShader;
    shader->prototype = p;
    ++FakeShadersLive();
    ++FakeShadersMade();
    return shader;
}

LtShader LiShaderCopy(LtShader shader)
{
    if (!shader)
        return nullptr;
    auto *copy = new _LtShader;
    copy->prototype = shader->prototype;
    copy->flags = shader->flags;
    ++FakeShadersLive();
    for (auto &a : shader->arguments) {
        // Store takes a nested shader's pointer without counting, so the copy's reference is
        // counted here. Without it, destroying both shaders would give back one reference too
        // many. The archive word is not copied, so it is released once, with the original.
        if (a.second.type == 52 && a.second.value.ptr)
            LiShaderIncrementReferenceCount(static_cast<LtShader>(a.second.value.ptr));
        Store(copy, a.first.c_str(), &a.second);
    }
    return copy;
}

LtStatus LiShaderDestroy(LtShader shader)
{
    if (!shader)
        return 0x20000012;
    // With two references the first call only lowers the count to one and answers 0; the second
    // frees the shader.
    if (--shader->references > 0)
        return 0;
    // A nested shader loses one reference here and may be destroyed in turn.
    for (auto &a : shader->arguments)
        FreeValue(a.second);
    RlArchiveUnknownElementRelease(static_cast<LcUnknownElement *>(shader->archiveWord));
    delete shader;
    --FakeShadersLive();
    return 0;
}

LtNat32 LiShaderIncrementReferenceCount(LtShader shader)
{
    return shader ? static_cast<LtNat32>(++shader->references) : 0;
}

LtStatus LiShaderGetArg(LtShader shader, const char *name, LtData *value)
{
    if (!shader || !name || !value)
        return 2;
    for (auto &a : shader->arguments)
        if (a.first == name) {
            *value = a.second;
            return 0;
        }
    // An argument that was never set is read from item 5 of its definition. In both cases the
    // result may share memory with its holder, so the caller must not free it.
    RlParameter *p = Find(shader->prototype, name);
    return p ? LiParameterEnquire(p, 5, value) : 2;
}

LtStatus LiShaderSetArg(LtShader shader, const char *name, const LtData *value)
{
    // Only names the prototype declares can be set. The value's type is not compared with the
    // definition's.
    if (!shader || !name || !value || !Find(shader->prototype, name))
        return 2;
    return Store(shader, name, value);
}

LtStatus LiShaderEnquire(LtShader shader, LtNat32 *shaderClass, const char **name, LtNat32 *count,
                         const char *const **names)
{
    if (!shader)
        return 18;
    *shaderClass = shader->prototype->shaderClass;
    *name = shader->prototype->name.c_str();
    // The list belongs to the shader and is rebuilt at each call, so a second enquiry of the same
    // shader ends the array from the first. It holds the declared names, whether set or not.
    shader->argumentNames.clear();
    for (RlParameter *p : shader->prototype->owned) {
        LtData n{};
        if (LiParameterEnquire(p, 2, &n) == 0 && n.value.str)
            shader->argumentNames.push_back(n.value.str);
    }
    *count = static_cast<LtNat32>(shader->argumentNames.size());
    *names = shader->argumentNames.data();
    return 0;
}

LtStatus LiShaderGetPrototypes(LtNat32 shaderClass, LtNat32 *count, const char *const **names)
{
    // One list serves all classes, so the names from one call must be used before the next call,
    // whatever its class.
    static std::vector<const char *> listed;
    if (!count || !names)
        return 0x20000012;
    listed.clear();
    for (auto &p : Prototypes())
        if (p->registered && p->shaderClass == shaderClass)
            listed.push_back(p->name.c_str());
    *count = static_cast<LtNat32>(listed.size());
    *names = listed.data();
    return 0;
}

RlParameter *LiShaderArgFindFromName(LtShaderPrototype prototype, const char *name)
{
    return prototype && name ? Find(prototype, name) : nullptr;
}

LtStatus LiShaderParameterEnquire(LtShader shader, const char *name, LtNat32 what, LtData *out)
{
    if (!shader || !name || !out) {
        if (out)
            *out = LtData{};
        return 18;
    }
    RlParameter *p = Find(shader->prototype, name);
    if (what == 0x9B0000)
        return p ? LiParameterEnquire(p, 1, out) : 18;
    // The constraint enquiries of the first (item 4) and second (item 3)
    // constraint: its kind, base type, count, presence flags and bounds.
    if (what < 0x9B0001 || what > 0x9B000A)
        return 18;
    // The ten selectors are two runs of five, one for each constraint. 0x9B0008 is in the second
    // run: row is 2, so the type is LtTypeNat32 and item 6 of the constraint is read.
    const bool second = what >= 0x9B0006;
    const LtNat32 row = what - (second ? 0x9B0006 : 0x9B0001);
    const LtNat32 types[5] = {LtTypeEnum, LtTypeEnum, LtTypeNat32, 17, LtTypeGenericPtr};
    const LtNat32 items[5] = {1, 8, 6, 9, 7};
    *out = LtData{};
    out->type = types[row];
    LtData c{};
    // A known argument without that constraint is no error: the status is 0 and the value a zero
    // of the row's type. An unknown argument gives 18.
    if (!p || LiParameterEnquire(p, second ? 3 : 4, &c) != 0 || !c.value.ptr)
        return p ? 0 : 18;
    auto *constraint = static_cast<RlParamConstraint *>(c.value.ptr);
    if (row == 0) {
        LtData kind{}, count{};
        LiParamConstraintEnquire(constraint, 1, &kind);
        LiParamConstraintEnquire(constraint, 6, &count);
        // Kind 1 is split by its count: a count of 1 gives 1, a count of 4 gives 2. Other kinds up
        // to 5 give 3, and higher ones give 0.
        out->value.n32 = kind.value.n32 == 1 ? (count.value.n32 <= 1 ? 1 : 2) : kind.value.n32 <= 5 ? 3 : 0;
        return 0;
    }
    return LiParamConstraintEnquire(constraint, items[row], out);
}

LtStatus LiShaderReplace(LtShader shader, const char *name)
{
    if (!shader || !name)
        return 18;
    // Looked up before anything is freed, so a name not found in the shader's own class leaves the
    // shader as it was. Callers' pointers to the shader stay good, and its flags and reference
    // count are kept.
    LtShaderPrototype p = LiShaderPrototypeFindFromName(shader->prototype->shaderClass, name);
    if (!p)
        return 18;
    for (auto &a : shader->arguments)
        FreeValue(a.second);
    shader->arguments.clear();
    shader->prototype = p;
    return 0;
}

LtStatus LiShaderCompare(LtShader a, LtShader b, LtNat32 *difference, const char *const **)
{
    if (!a || !b || !difference)
        return 18;
    *difference = a->prototype != b->prototype;
    // Different prototypes are already a difference, so no argument is read then; otherwise the
    // loop stops at the first one that differs.
    for (RlParameter *p : a->prototype->owned) {
        if (*difference)
            break;
        LtData n{}, x{}, y{};
        int equal = 0;
        LiParameterEnquire(p, 2, &n);
        // Read through LiShaderGetArg, so an argument left unset equals one set to the same value
        // as its default.
        if (LiShaderGetArg(a, n.value.str, &x) != 0 || LiShaderGetArg(b, n.value.str, &y) != 0)
            return 2;
        // Pointers and nested shaders are equal only if they are the same object. Two nested
        // shaders with equal arguments still count as different.
        if (x.type == LtTypeGenericPtr || x.type == 52)
            equal = x.type == y.type && x.value.ptr == y.value.ptr;
        else if (LiDataCompare(&x, &y, &equal) & 2)
            equal = 0;
        *difference = !equal;
    }
    return 0;
}

// Word 4 gives the flags and word 0 the wrap flags. Other words, and a null shader, read as 0 with
// a status of 0.
LtStatus LiShaderGetFlags(LtShader shader, LtNat32 word, LtNat32 *flags)
{
    *flags = !shader ? 0 : word == 4 ? shader->flags : word == 0 ? shader->wrapFlags : 0;
    return 0;
}

LtShaderPrototype LiShaderGetShaderPrototype(LtShader shader)
{
    return shader ? shader->prototype : nullptr;
}

void **RlShaderArchiveSlot(LtShader shader)
{
    // The caller gets the address and may store an element there; LiShaderDestroy releases
    // whatever the word holds at the end.
    return shader ? &shader->archiveWord : nullptr;
}

LtShader RlShaderUnknownCreate(LtNat32 shaderClass, LtNat32 version, const char *name, LtShader,
                               LtNat32 slots)
{
    auto *shader = new _LtShader;
    // The prototype is a shared one named "unknown"; the class, version and name asked for are
    // kept on the shader itself and answered by RlShaderUnknownGetInfo.
    shader->prototype = Unknown();
    shader->unknownClass = shaderClass;
    shader->unknownVersion = version;
    shader->unknownName = name ? name : "";
    shader->slots = slots;
    ++FakeShadersLive();
    return shader;
}

LtStatus RlShaderUnknownGetArg(LtShader shader, const char *name, LtData *value)
{
    if (!shader || !name || !value)
        return 2;
    for (auto &a : shader->arguments)
        if (a.first == name) {
            *value = a.second;
            return 0;
        }
    // There is no declared default to read, so an argument that was not set is an error.
    return 2;
}

LtStatus RlShaderUnknownSetArg(LtShader shader, const char *name, const LtData *value)
{
    if (!shader || !name || !value)
        return 2;
    bool present = false;
    for (auto &a : shader->arguments)
        present = present || a.first == name;
    // The slot limit applies to new names only. With two slots, a third name is refused with 2,
    // while either of the first two can still be replaced. Unlike LiShaderSetArg, no declaration
    // is asked for.
    if (!present && shader->arguments.size() >= shader->slots)
        return 2;
    return Store(shader, name, value);
}

LtStatus RlShaderUnknownGetInfo(LtShader shader, LtNat32 *shaderClass, LtNat32 *version, const char **name,
                                LtNat32 *count, const char *const **names)
{
    if (!shader)
        return 2;
    // The names point into the shader's own arguments, so the list must be used before the next
    // new argument, which can move them.
    shader->names.clear();
    for (auto &a : shader->arguments)
        shader->names.push_back(a.first.c_str());
    *shaderClass = shader->unknownClass;
    *version = shader->unknownVersion;
    *name = shader->unknownName.c_str();
    *count = static_cast<LtNat32>(shader->names.size());
    *names = shader->names.data();
    return 0;
}

// ---- Entry calls, predefined arguments and classes -------------------------------

// The entry calls are recorded in the render styles' call sequence.
LtStatus LiShaderReset(LtShader shader)
{
    return FakeShaderCalled(shader, "reset");
}

LtStatus LiShaderPrerender(LtShader shader)
{
    return FakeShaderCalled(shader, "prerender");
}

LtStatus LiShaderPostrender(LtShader shader)
{
    return FakeShaderCalled(shader, "postrender");
}

// A predefined argument is one the shader's prototype declares.
LtStatus LiShaderGetPredefinedArg(LtShader shader, const char *name, LtData *value, int *found)
{
    // Cleared before the other checks, so found reads 0 even when the call is refused. A missing
    // argument is not an error: the status is 0 and found tells.
    if (found)
        *found = 0;
    if (!shader || !name || !value || !found)
        return 0x12;
    *found = LiShaderGetArg(shader, name, value) == 0;
    return 0;
}

LtStatus LiShaderClassCreate(LtNat32 shaderClass, const char *name)
{
    char code[16];
    std::snprintf(code, sizeof code, "%X", shaderClass);
    // Recorded as the class in hex, a space and the name, so class 0x50001 named "a" becomes
    // "50001 a".
    FakeShaderClasses().push_back(std::string(code) + " " + name);
    return 0;
}

// ---- Prototype definition ------------------------------------------------------

namespace
{

std::unique_ptr<_LtShaderPrototype> &Pending()
{
    // One slot, so one definition can be open at a time. LiShaderPrototypeCreate fills it and
    // LiShaderPrototypeCommit empties it.
    static std::unique_ptr<_LtShaderPrototype> pending;
    return pending;
}

} // namespace

// A test sets this through the reference to make later commits fail. It holds until it is set back
// to 0.
LtStatus &FakeShaderCommitStatus()
{
    static LtStatus status = 0;
    return status;
}

// Takes over the history, and reads the prototype's name and version from its earliest record. The
// other collections are not kept. When the create is refused, the history is still the caller's.
LtStatus LiShaderPrototypeCreate(LtNat32 shaderClass, RlCollection *history, RlCollection *, RlCollection *,
                                 RlCollection *)
{
    void *earliest = nullptr;
    if (!history || LiHistoryGetEarliestElement(history, &earliest) != 0 || !earliest)
        return 0x20000012;
    auto *record = static_cast<DefinedRecord *>(earliest);
    auto prototype = std::make_unique<_LtShaderPrototype>();
    prototype->name = record->name ? record->name : "";
    prototype->shaderClass = shaderClass;
    prototype->version = record->version;
    prototype->history = history;
    prototype->parameters = LiCollectionCreate("parameters");
    prototype->defined = true;
    // A definition left open is closed with a failing status, so that its history and parameters
    // are freed; overwriting the slot alone would lose them.
    if (Pending())
        LiShaderPrototypeCommit(2);
    Pending() = std::move(prototype);
    return 0;
}

_LtShaderPrototype *RlShaderPrototypeGetPending(void)
{
    return Pending().get();
}

// A definition declares its arguments; a defined prototype takes a newer
// "RLD:version" (a plug-in shader merged into it).
LtStatus LiShaderPrototypeSetArg(_LtShaderPrototype *prototype, const char *name, const LtData *,
                                 const LtData *value)
{
    if (!prototype || !name || !value)
        return 0x20000012;
    // Anything but the pending prototype is treated as already defined, and there only
    // "RLD:version" may change. On the pending one, arguments are simply recorded in the order
    // given.
    if (prototype != Pending().get()) {
        if (std::strcmp(name, "RLD:version") != 0)
            return 0x20000012;
        prototype->version = value->value.n32;
        return 0;
    }
    prototype->prototypeArguments.emplace_back(name, *value);
    return 0;
}

LtStatus LiShaderUseGlobal(const char *name)
{
    if (!Pending() || !name)
        return 0x20000012;
    Pending()->globals.emplace_back(name);
    return 0;
}

LtStatus LiShaderSetEntry(LtNat32 entry, const LtData *function)
{
    if (!Pending() || !function || function->type != LtTypeFunc)
        return 0x20000012;
    // Setting the same entry twice keeps the later function.
    Pending()->entries[entry] = function->value.func;
    return 0;
}

LtStatus LiShaderPrototypeCommit(LtStatus status)
{
    // Taken out of the slot first, so nothing is pending afterwards whatever the outcome, and a
    // second commit in a row gives 0x20000012.
    std::unique_ptr<_LtShaderPrototype> prototype = std::move(Pending());
    if (!prototype)
        return 0x20000012;
    // The caller's failure comes first, then the one a test has set, and last a clash with a
    // registered prototype of the same class and name, which gives 2.
    if (status == 0)
        status = FakeShaderCommitStatus();
    if (status == 0 && LiShaderPrototypeFindFromName(prototype->shaderClass, prototype->name.c_str()))
        status = 2;
    if (status != 0) {
        // Here the prototype has not joined the list, so FakeShaderDbClear would never see its
        // history and parameters; they must be freed now.
        LiHistoryDestroy(prototype->history, FreeDefinedRecord);
        LiCollectionDestroy(prototype->parameters, nullptr);
        return status;
    }
    Prototypes().push_back(std::move(prototype));
    return 0;
}

// ---- Registration, entry codes and plug-in prototypes ------------------------

_LtShaderPrototype *FakeShaderPrototypeMake(LtNat32 shaderClass, const char *name, LtNat32 version,
                                            const std::map<std::pair<LtNat32, LtNat32>, LtNat32> &entries)
{
    // The prototype is in the list from the start, so FakeShaderDbClear frees it even if it is
    // never registered. The name must not be null, since it becomes a std::string.
    _LtShaderPrototype *p = FakeShaderDbAdd(shaderClass, name, version, {});
    p->registered = false;
    p->entryCodes = entries;
    return p;
}

int RlShaderPrototypeExists(LtNat32 shaderClass, const char *name)
{
    return LiShaderPrototypeFindFromName(shaderClass, name) ? 1 : 0;
}

// A second prototype of a registered class and name is refused.
LtStatus LiShaderPrototypeRegister(LtShaderPrototype prototype)
{
    if (!prototype)
        return 0x20000012;
    // A refused prototype stays in the list, unregistered, and can be tried again once the other
    // one is unregistered.
    if (prototype->registered ||
        LiShaderPrototypeFindFromName(prototype->shaderClass, prototype->name.c_str()))
        return 0x20000002;
    prototype->registered = true;
    return 0;
}

LtStatus LiShaderPrototypeUnregister(LtShaderPrototype prototype)
{
    if (!prototype || !prototype->registered)
        return 18;
    // This only hides the prototype from lookups. Shaders already made from it keep their pointer
    // and go on working.
    prototype->registered = false;
    return 0;
}

LtStatus LiShaderPrototypeGetEntryCode(LtShaderPrototype prototype, LtNat32 entry, LtNat32 kind,
                                       LtData *value)
{
    if (!prototype || !value || kind < 1 || kind > 3)
        return 0x20000012;
    *value = {};
    // A code that was never set is not an error: the status is 0 and the value stays empty, with
    // type 0.
    auto it = prototype->entryCodes.find({entry, kind});
    if (it != prototype->entryCodes.end()) {
        value->type = LtTypeNat32;
        value->value.n32 = it->second;
    }
    return 0;
}

LtStatus LiShaderPrototypeSetEntryCode(LtShaderPrototype prototype, LtNat32 entry, LtNat32 kind,
                                       const LtData *value)
{
    if (!prototype || !value || kind < 1 || kind > 3)
        return 0x20000012;
    // Type 0 removes the code, so the empty value that LiShaderPrototypeGetEntryCode gives for an
    // unset code can be passed back with the same meaning.
    if (value->type == 0)
        prototype->entryCodes.erase({entry, kind});
    else
        prototype->entryCodes[{entry, kind}] = value->value.n32;
    return 0;
}

// Adds and registers a prototype with one entry code, 0x301 for entry 3, kind 1. CallBacks hands
// it out as a plain LtFunc, so the receiver must cast it back to this signature before calling it.
LtStatus FakeShaderDbDefine(LtNat32 shaderClass, const char *name, LtNat32 version)
{
    if (!name)
        return 0x20000012;
    return LiShaderPrototypeRegister(FakeShaderPrototypeMake(shaderClass, name, version, {{{3, 1}, 0x301}}));
}

namespace
{

std::map<LtNat32, LtData> &Controls()
{
    // FakeShaderDbClear does not touch these, so a control set by one test is still set for the
    // next.
    static std::map<LtNat32, LtData> controls;
    return controls;
}

LtStatus ControlSet(LtNat32 code, const LtData *value)
{
    if (!value || (code != 0x9B0001 && code != 0x9B0004))
        return 0x20000012;
    Controls()[code] = *value;
    return 0;
}

LtStatus ControlGet(LtNat32 code, LtData *value)
{
    if (!value || (code != 0x9B0001 && code != 0x9B0004))
        return 0x20000012;
    // A control not set yet reads as zero of its own type: a bit field for 0x9B0001, a boolean for
    // 0x9B0004.
    auto it = Controls().find(code);
    *value =
        it != Controls().end() ? it->second : LtData{code == 0x9B0001 ? LtTypeBitfield : LtTypeBoolean, {}};
    return 0;
}

LtStatus CallBacks(int set, LtNat32 code, LtFunc *value)
{
    // The callback can be read but not replaced, so a set is refused whatever the code.
    if (set || !value || code != 0x9B0101)
        return 0x20000012;
    *value = reinterpret_cast<LtFunc>(FakeShaderDbDefine);
    return 0;
}

// Serves as both initialise and terminate, as neither has anything to do.
LtStatus Ready()
{
    return 0;
}

// ---- The "ShaderPrototype" element --------------------------------------------

constexpr LtNat32 kPrototypeTag = 0x9B0001;

// The map is ordered by entry and then kind, so equal codes give equal text. Entry 3, kind 1 with
// code 0x301 becomes "3.1=769"; no codes give empty text, which ParseEntries accepts.
std::string EntriesText(const _LtShaderPrototype *p)
{
    std::string text;
    char item[48];
    for (const auto &[key, code] : p->entryCodes) {
        // The longest item is a comma, three numbers of ten digits and two separators, 33
        // characters, which fits in the buffer.
        std::snprintf(item, sizeof item, "%s%u.%u=%u", text.empty() ? "" : ",", key.first, key.second, code);
        text += item;
    }
    return text;
}

// "entry.kind=code" items separated by commas; false for anything else.
bool ParseEntries(const char *text, std::map<std::pair<LtNat32, LtNat32>, LtNat32> *entries)
{
    const char *c = text;
    while (*c) {
        unsigned long values[3];
        for (int i = 0; i < 3; ++i) {
            // Checked by hand because strtoul would also accept leading blanks and signs.
            if (*c < '0' || *c > '9')
                return false;
            char *end = nullptr;
            values[i] = std::strtoul(c, &end, 10);
            // Where unsigned long is wider than 32 bits, this refuses numbers that the casts below
            // would cut short.
            if (values[i] > 0xFFFFFFFFul || end == c)
                return false;
            c = end;
            const char expected = i == 0 ? '.' : i == 1 ? '=' : ',';
            if (i < 2 && *c++ != expected)
                return false;
        }
        // Kinds run from 1 to 3, entries from 0 to 63, and a 65th item is refused. A repeated
        // entry and kind replaces the earlier code but still has to pass the limit.
        if (values[1] < 1 || values[1] > 3 || values[0] > 63 || entries->size() >= 64)
            return false;
        (*entries)[{static_cast<LtNat32>(values[0]), static_cast<LtNat32>(values[1])}] =
            static_cast<LtNat32>(values[2]);
        // A comma must be followed by another item, so "3.1=769," is refused. Any other character
        // left after the code fails the digit check on the next round.
        if (*c == ',' && *++c == '\0')
            return false;
    }
    return true;
}

// Writes one element with attributes and no content. The numbers 1 to 4 must agree with
// FakeShaderDbTagRegister and PrototypeEnd.
LtStatus PrototypeWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    auto *p = static_cast<_LtShaderPrototype *>(value);
    if (!p)
        return 0x20000012;
    // Kept in a named local because codes points into it until the element has been written.
    const std::string entries = EntriesText(p);
    LtData name{LtTypeString, {}}, cls{LtTypeEnum, {}}, version{LtTypeEnum, {}}, codes{LtTypeString, {}};
    name.value.str = p->name.c_str();
    cls.value.n32 = p->shaderClass;
    version.value.n32 = p->version;
    codes.value.str = entries.c_str();
    LtStatus status = RlArchiveAttributeSet(attributes, 1, &name, 0);
    status |= RlArchiveAttributeSet(attributes, 2, &cls, 0);
    status |= RlArchiveAttributeSet(attributes, 3, &version, 0);
    status |= RlArchiveAttributeSet(attributes, 4, &codes, 0);
    status |= RlArchiveWriterBeginElement(writer, kPrototypeTag, attributes);
    return status | RlArchiveWriterEndElement(writer, kPrototypeTag);
}

LtStatus PrototypeEnd(LcElementFrame *element, LtStatus status)
{
    // A failure already met while reading is passed on, and no prototype is made.
    if (status & 2)
        return status;
    const LtData *name = RlArchiveElementGetAttribute(element, 1, 1);
    const LtData *cls = RlArchiveElementGetAttribute(element, 2, 1);
    const LtData *version = RlArchiveElementGetAttribute(element, 3, 1);
    const LtData *codes = RlArchiveElementGetAttribute(element, 4, 1);
    std::map<std::pair<LtNat32, LtNat32>, LtNat32> entries;
    // Name, class and version are required with their exact types. The entries may be missing, but
    // if present they must parse. All this comes before the prototype is made, so a bad element
    // leaves nothing in the list.
    if (!name || name->type != LtTypeString || !name->value.str || !cls || cls->type != LtTypeEnum ||
        !version || version->type != LtTypeEnum ||
        (codes && (codes->type != LtTypeString || !codes->value.str)) ||
        (codes && !ParseEntries(codes->value.str, &entries)))
        return 2;
    // The prototype comes out unregistered, so lookups miss it until the receiver calls
    // LiShaderPrototypeRegister. The list owns it even though it is returned as the element's
    // value.
    _LtShaderPrototype *p =
        FakeShaderPrototypeMake(cls->value.n32, name->value.str, version->value.n32, entries);
    ++FakeShaderPrototypesRead();
    return RlArchiveElementReturnValue(element, p);
}

// The database keeps every prototype: a value left over is only let go.
void PrototypeLeft(RlArchiveValue *record)
{
    if (record)
        record->value = nullptr;
}

} // namespace

// Counts the prototypes made from archive elements; one made in code does not add to it.
int &FakeShaderPrototypesRead()
{
    static int read = 0;
    return read;
}

LtStatus FakeShaderDbTagRegister()
{
    // Module 150 must be initialised before the tag is registered; otherwise nothing is done and
    // the answer is 0x102.
    if (LiModuleIsInitialised(150, 0) != 0)
        return 0x102;
    // A repeated call finds the tag and answers 0, so each test can call this without tracking
    // whether another already did.
    if (RlArchiveTagFind(kPrototypeTag))
        return 0;
    LcTagIntBase *tag = RlArchiveUserTagRegister(kPrototypeTag, "ShaderPrototype", nullptr, PrototypeEnd,
                                                 PrototypeWrite, PrototypeLeft, nullptr, nullptr, nullptr);
    if (!tag)
        return 0x20000006;
    LtStatus status = RlArchiveUserTagAddArg(tag, 1, "name", LtTypeString);
    status |= RlArchiveUserTagAddArg(tag, 2, "class", LtTypeEnum);
    status |= RlArchiveUserTagAddArg(tag, 3, "version", LtTypeEnum);
    return status | RlArchiveUserTagAddArg(tag, 4, "entries", LtTypeString);
}

LtStatus FakeShaderDbEntry(LtNat32 query, LtData *answer)
{
    // Filled in anew for each query. The module answers as number 155 with interface version 8,
    // and its callBacks lead to FakeShaderDbDefine.
    RlModuleEntry entry{};
    entry.controlSet = ControlSet;
    entry.controlGet = ControlGet;
    entry.interfaceVersion = {LtTypeNat32, 8};
    entry.number = {LtTypeNat32, 155};
    entry.initialise = Ready;
    entry.terminate = Ready;
    entry.name = "lishaderdb";
    entry.callBacks = CallBacks;
    return RlModuleEntryAnswer(entry, query, answer);
}
