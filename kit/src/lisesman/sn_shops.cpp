// Operations on the shader index by entry number: listing a class's
// shaders, making a shader from an entry, reading and setting an argument
// with the conversions the index describes (enumeration values by entry,
// bit fields as lists of entries, file names through the session's search
// lists, lengths and their ranges in the session's units), labels,
// enquiries, and names mapped back to numbers. Result arrays live in the
// index and are overwritten by the next call of the same operation.
#include "sn_shidx.h"

#include "liitface.h"
#include "limemman.h"
#include "sn_api.h"
#include "sn_notfy.h"
#include "sn_sess.h"
#include "sn_strng.h"
#include "sn_utils.h"
#include "sn_vars.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <new>
#include <string>
#include <vector>

namespace
{

// Callers in this code test a status with "& 2" to see failure. kRefused and kNoMemory carry that
// bit, while kUnchanged does not, so an argument that already had the value set counts as success.
constexpr LtStatus kRefused = 0x20000012, kUnchanged = 0x8000000, kNoMemory = 0x20000006;
// Result sizes: shaders of a class, arguments of a shader, values of an
// enumeration, bit-field values.
constexpr size_t kMaxShaders = 256, kMaxArguments = 64, kMaxValues = 256, kMaxBits = 32;
// A unit factor this close to 1 means no scaling.
constexpr double kUnitTolerance = 0.00001;
// The interface range includes both ends. RlShaderIndexVerifyShader maps each class code inside it
// to kRenderStyleClass before it asks for a prototype, so 0x8C0002 and 0x8C000A both look up under
// 0x8C0001.
constexpr LtNat32 kRenderStyleClass = 0x8C0001, kFirstInterfaceClass = 0x8C0000,
                  kLastInterfaceClass = 0x8C000A;
// Search kinds of file-name arguments (the search list they look in).
constexpr LtNat32 kImageFiles = 0x40000, kPhotometricFiles = 0x80000, kRpcObjectFiles = 0x100000;
// File searches: an existing file through the lists, then the same with the
// application asked, all image types offered and the folder remembered.
constexpr LtNat32 kFindExisting = 0x10001, kFindOrAsk = 0x11A01;
// The parameter flag that marks an argument for unit scaling.
constexpr LtNat32 kParameterUnitMark = 0x80;
// Range bounds of LtFloat arguments smaller than this are left unscaled.
constexpr double kSmallestScaledBound = 0.00001;

// Buffers behind the pointers handed to callers. Separate vectors let a caller hold, say, a
// class's shaders while it enquires one shader's arguments. A pointer into a vector lasts until
// the operation that fills it runs again or RlShaderIndexOperationsFree is called.
struct Results
{
    std::vector<uint16_t> shaders, arguments, values, enquiry, bits;
    // Range bounds divided by the unit factor (queries 0x9B0005, 0x9B000A).
    std::vector<double> reals;
    // The last path a file search stored in an argument (UTF-8), which a
    // value in the session's encoding may point into.
    std::string located;
    // Number of the shader entry whose arguments the enquiry vector holds, 0 for none.
    // RlShaderEnquireByIndex compares against it to decide whether the list must be rebuilt.
    LtNat32 enquired = 0;
    LtNat32 enquiredClass = 0, enquiredFlags = 0;
};

Results g_results;

// Just the low 16 bits of an index select an entry, so 0x1024B and 0x24B name the same one.
// Callers must be ready for a null result.
RlShaderIndexEntry *Entry(LtNat32 index)
{
    return RlShaderIndexEntryGet(index & 0xFFFF);
}

// Gives null for a null shader and also when the parent is not a class entry, so callers can use
// the result as proof that the shader sits directly under a class.
RlShaderIndexEntry *ClassOf(const RlShaderIndexEntry *shader)
{
    RlShaderIndexEntry *c = shader ? RlShaderIndexEntryGet(shader->parent) : nullptr;
    return c && c->type == kRlShidxClass ? c : nullptr;
}

// The shader entry of a shader: its class entry, then its prototype's name.
RlShaderIndexEntry *EntryOfShader(LtShader shader)
{
    if (!shader)
        return nullptr;
    // Both the class and the name are needed for the lookup. The name alone would not do, since
    // the index files shaders under their class.
    const LtNat32 cls = RlSessionShaderGetClass(shader, nullptr, nullptr);
    const char *name = RlSessionShaderGetName(shader, nullptr);
    if (!cls || !name)
        return nullptr;
    if (RlShaderIndexEntry *entry = RlShaderIndexFindShader(cls, name))
        return entry;
    // Interface shaders share one prototype class; the index keeps each
    // under the interface class its shader names (a light studio under
    // 0x8C0007).
    if (cls == kRlShaderInterface)
        if (const LtNat32 interfaceClass = LiInterfaceGetClass(shader);
            interfaceClass && interfaceClass != cls)
            return RlShaderIndexFindShader(interfaceClass, name);
    return nullptr;
}

// The entry stays in the index with its number unchanged, so numbers that callers already hold
// keep their meaning. The flags alone take the shader out of use.
void DisableShader(RlShaderIndexEntry *s)
{
    s->flags |= kRlShidxInvalid | kRlShidxDisabled;
}

// Without a session record the factor is 1, which NoScaling then reads as no scaling at all, so
// lengths pass through as they are stored.
double UnitFactor(bool alternate)
{
    RlSessionRecord *r = RlSessionRecordOf(RlSessionCurrentEntity());
    if (!r)
        return 1.0;
    return alternate ? r->alternateUnitFactor : r->unitFactor;
}

// With the tolerance of 0.00001, a factor of 1.000005 counts as 1 and values stay bit for bit as
// they were, while 1.00002 is applied.
bool NoScaling(double factor)
{
    return std::fabs(factor - 1.0) < kUnitTolerance;
}

// The shader database's definition of a shader's argument, none when the
// database cannot say.
RlParameter *ParameterOf(LtShader shader, const char *name)
{
    // The database calls are tested as pointers before use, here and in the other operations, so
    // that the index still answers what it can from its own entries when one of them is unset.
    if (!shader || !name || !LiShaderGetShaderPrototype || !LiShaderArgFindFromName)
        return nullptr;
    return LiShaderArgFindFromName(LiShaderGetShaderPrototype(shader), name);
}

// Whether the shader database marks an argument for unit scaling.
bool ParameterMarked(LtShader shader, const char *name)
{
    RlParameter *p = ParameterOf(shader, name);
    LtData f{};
    // An argument unknown to the database, or one whose enquiry fails, counts as not marked.
    return p && LiParameterEnquire(p, 0, &f) == 0 && (f.value.n32 & kParameterUnitMark);
}

// Whether an argument is scaled, and by which factor; lights never are.
bool Scaled(const RlShaderIndexEntry *argument, LtShader shader, LtNat32 flags, double *factor)
{
    const RlShaderIndexEntry *s = RlShaderIndexEntryGet(argument->parent);
    const RlShaderIndexEntry *c = ClassOf(s);
    // Flag 0x008 asks for the stored value without scaling. On this return the factor is left
    // untouched, so callers set it to 1 beforehand.
    if ((flags & 0x008) || !c || c->number == kRlShidxLightClassEntry)
        return false;
    bool marked = false;
    // Flag 0x100 changes two things together: the alternate unit factor is used, and the mark
    // comes from the shader database. Without it the ordinary factor is used and the index entry's
    // own scale flag decides.
    if (flags & 0x100) {
        marked = ParameterMarked(shader, argument->name);
        *factor = UnitFactor(true);
    } else {
        marked = argument->flags & kRlShidxScale;
        *factor = UnitFactor(false);
    }
    return marked && !NoScaling(*factor);
}

// Changes the value in place. Setting an argument passes the factor itself and reading passes its
// reciprocal, so the two undo each other. Types without a case, such as texts and enumerations,
// pass through unchanged.
void Scale(LtData *value, double factor)
{
    switch (value->type) {
    case LtTypeFloat:
    // Float and double values share the double member of LtData, so one multiplication serves
    // both.
    case LtTypeDouble:
        value->value.d *= factor;
        break;
    case LtTypePoint:
    case 42:
        for (int i = 0; i < 3; ++i)
            value->value.v[i] *= factor;
        break;
    default:
        break;
    }
}

// The definition an enumeration or bit-field argument or a value names.
RlShaderIndexEntry *DefinitionOf(const RlShaderIndexEntry *e)
{
    if (!e)
        return nullptr;
    if (e->type == kRlShidxEnumDef)
        return const_cast<RlShaderIndexEntry *>(e);
    // A value belongs to the definition that is its parent. A parent of another type gives null,
    // so a stray value is not taken for a member of an enumeration.
    if (e->type == kRlShidxEnumValue || e->type == kRlShidxNamedValue) {
        RlShaderIndexEntry *d = RlShaderIndexEntryGet(e->parent);
        return d && d->type == kRlShidxEnumDef ? d : nullptr;
    }
    // An argument's data holds the number of another entry, which may be the definition itself or
    // one of its values, for instance a default. Either way the definition is reached.
    if (e->type == kRlShidxEnumArg || e->type == kRlShidxBitfieldArg) {
        RlShaderIndexEntry *named = RlShaderIndexEntryGet(e->data.value.n32);
        // An argument that names itself or another argument is turned away here. That leaves the
        // recursive call with entries it resolves directly, so it goes one level deep and cannot
        // loop.
        return named && named != e && named->type != kRlShidxEnumArg && named->type != kRlShidxBitfieldArg
                   ? DefinitionOf(named)
                   : nullptr;
    }
    return nullptr;
}

void Out(LtData *out, LtNat32 type, LtNat32 value)
{
    *out = LtData{};
    out->type = type;
    out->value.n32 = value;
}

// The text is not copied. Whoever owns it must keep it alive for as long as the receiver reads the
// value, which is why callers keep local strings or use the index's own names.
void OutText(LtData *out, const char *text)
{
    *out = LtData{};
    out->type = LtTypeString;
    out->value.str = text;
}

// The argument entry of an index, checked against the shader's own entry.
RlShaderIndexEntry *ArgumentOf(LtShader shader, LtNat32 index)
{
    RlShaderIndexEntry *a = Entry(index);
    if (!RlShaderIndexIsArgument(a))
        return nullptr;
    // With a null shader this ownership check is skipped, and questions that the index alone can
    // answer still work.
    if (shader) {
        RlShaderIndexEntry *s = EntryOfShader(shader);
        // An argument of another shader is refused even if both shaders have an argument of that
        // name, because entry numbers are particular to one shader.
        if (!s || a->parent != s->number)
            return nullptr;
    }
    return a;
}

} // namespace

void RlShaderIndexOperationsFree()
{
    // Assigning a fresh object releases the buffers, so pointers returned earlier become invalid.
    // It also resets the enquired number to 0, which makes the next enquiry rebuild its list.
    g_results = Results{};
}

// Compares an entry with a real shader created for the purpose, and disables arguments that do not
// fit. The result is false when the prototype cannot be found or created; both callers then
// disable the whole shader. Bad arguments alone do not make it false.
bool RlShaderIndexVerifyShader(RlShaderIndexEntry *shader, LtNat32 shaderClass)
{
    // The mark stands for a check still to be made. Clearing it first means the check is done
    // once, even when it fails.
    shader->flags &= ~kRlShidxMarked;
    LtShader probe = nullptr;
    // Class 0 skips the probe. The loop below then still resolves enumerations and bit fields, but
    // cannot compare types with a real shader.
    if (shaderClass) {
        // An index class of an interface (a radiosity refinement under
        // 0x8C0002) names shaders of the one interface prototype class.
        const LtNat32 prototypeClass =
            shaderClass >= kFirstInterfaceClass && shaderClass <= kLastInterfaceClass ? kRenderStyleClass
                                                                                      : shaderClass;
        // The prototype is looked up before a shader is created from it, and the creation comes
        // last in the condition, so no early return leaves a probe behind.
        if (!LiShaderPrototypeFindFromName || !LiShaderPrototypeFindFromName(prototypeClass, shader->name) ||
            !LiShaderCreate || !(probe = LiShaderCreate(prototypeClass, shader->name)))
            return false;
        // RlShaderClassGetIndices compares this field with the interface class its caller asks
        // for, so it must be filled in before the listing applies that filter.
        if (shaderClass == kRenderStyleClass)
            shader->interfaceClass = RlSessionShaderGetClass(probe, nullptr, nullptr) ? kRenderStyleClass : 0;
    }
    bool RlShaderIndexCheckArgs(RlShaderIndexEntry *, LtShader, bool);
    if (probe)
        RlShaderIndexCheckArgs(shader, probe, false);
    LtNat32 steps = 0;
    for (RlShaderIndexEntry *a = RlShaderIndexFirstEnabled(shader->firstChild, &steps); a;
         a = RlShaderIndexNextEnabled(a, &steps)) {
        // File names are left out of the comparison with the probe, so they are not disabled for a
        // type that differs.
        if (!RlShaderIndexIsArgument(a) || a->type == kRlShidxFileName)
            continue;
        // The low byte of an entry's type gives the kind of argument: 5 is an enumeration and 39 a
        // bit field. The full type can differ between arguments of the same kind.
        const LtNat32 low = a->type & 0xFF;
        if (low == 5 || low == 39) {
            RlShaderIndexEntry *d = DefinitionOf(a);
            if (!d) {
                RlShaderIndexMessage(3, "Shader \"%s\": (%u): Arg = \"%s\"\n   %s\n", shader->name,
                                     LtNat32(a->number), a->name,
                                     low == 5 ? "Enum-value is invalid" : "Bitfield-value is invalid");
                a->flags |= kRlShidxDisabled;
                continue;
            }
            // The argument takes over the definition's list of values as its own children. The
            // entries are shared, not copied, and their parent is still the definition.
            a->firstChild = d->firstChild;
            continue;
        }
        if (!probe)
            continue;
        LtData value{};
        // An argument the probe does not have is marked invalid and disabled without a message,
        // whereas a type that differs is reported and disabled only.
        if (LiShaderGetArg(probe, a->name, &value) != 0) {
            a->flags |= kRlShidxInvalid | kRlShidxDisabled;
        } else if (value.type != RlShaderIndexArgumentKitType(a->type) &&
                   !(a->type == 0x13A && value.type == 11) && !(a->type == 0x10B && value.type == 55)) {
            RlShaderIndexMessage(3, "Shader \"%s\": (%u): Arg = \"%s\"\n   %s\n", shader->name,
                                 LtNat32(a->number), a->name, "Type mis-match");
            a->flags |= kRlShidxDisabled;
        }
    }
    // The probe has to live until the loop has read its last argument.
    if (probe && LiShaderDestroy)
        LiShaderDestroy(probe);
    return true;
}

// An unknown class is not an error: the status is 0 with a count of 0 and a null list. On success
// the list points into the shared results and must be read before the next listing.
LtStatus RlShaderClassGetIndices(LtNat32 shaderClass, LtNat32 interfaceClass, LtNat32 *classFlags,
                                 LtNat32 *count, const uint16_t **indices)
{
    if (count)
        *count = 0;
    if (indices)
        *indices = nullptr;
    RlShaderIndexEntry *c = RlShaderIndexFindClass(shaderClass);
    if (!c)
        return 0;
    std::vector<uint16_t> &list = g_results.shaders;
    list.clear();
    // The class's mark is read once before the loop and cleared after it, so its shaders are
    // verified during the first listing. Later listings skip that cost unless the class is marked
    // again.
    const bool first = c->flags & kRlShidxMarked;
    LtNat32 steps = 0;
    for (RlShaderIndexEntry *s = RlShaderIndexFirstEnabled(c->firstChild, &steps); s;
         s = RlShaderIndexNextEnabled(s, &steps)) {
        if (s->type != kRlShidxShader)
            continue;
        // A shader that RlShaderEnquireByIndex has already verified has lost its mark and is not
        // probed again here.
        if (first && (s->flags & kRlShidxMarked) && !RlShaderIndexVerifyShader(s, c->code)) {
            DisableShader(s);
            continue;
        }
        // When the list is full the loop goes on rather than stopping, so shaders beyond the 256th
        // are still verified before the class loses its mark.
        if ((s->flags & kRlShidxHidden) || list.size() >= kMaxShaders)
            continue;
        // The filter applies to this one class, and an interface class of 0 asks for all of its
        // shaders.
        if (shaderClass == kRenderStyleClass && interfaceClass && s->interfaceClass != interfaceClass)
            continue;
        list.push_back(s->number);
    }
    c->flags &= ~kRlShidxMarked;
    if (classFlags)
        *classFlags = c->flags;
    if (count)
        *count = static_cast<LtNat32>(list.size());
    // An empty list is reported as a null pointer, so callers need not rely on what data() gives
    // for an empty vector.
    if (indices)
        *indices = list.empty() ? nullptr : list.data();
    return 0;
}

LtShader RlShaderIndexCreateShader(LtNat32 shaderClass, LtNat32 index)
{
    RlShaderIndexEntry *s = Entry(index);
    if (!s || s->type != kRlShidxShader || !LiShaderCreate)
        return nullptr;
    // Class 0 means the class the index holds for the shader. A class that is given is passed on
    // as it stands and is not compared with the index.
    if (!shaderClass) {
        RlShaderIndexEntry *c = ClassOf(s);
        if (!c)
            return nullptr;
        shaderClass = c->code;
    }
    return LiShaderCreate(shaderClass, s->name);
}

LtShader RlShaderCreateByIndex(LtNat32 shaderClass, LtNat32 index)
{
    return RlShaderIndexCreateShader(shaderClass, index);
}

// Entry number 0 stands for no entry, so it is returned for a null shader and for one the index
// does not know.
LtNat32 RlShaderGetIndex(LtShader shader)
{
    RlShaderIndexEntry *s = EntryOfShader(shader);
    return s ? s->number : 0;
}

LtNat32 RlShaderIndexGetClass(LtNat32 index)
{
    RlShaderIndexEntry *s = Entry(index);
    RlShaderIndexEntry *c = s && s->type == kRlShidxShader ? ClassOf(s) : nullptr;
    return c ? c->code : 0;
}

const char *RlShaderIndexGetName(LtNat32 index)
{
    RlShaderIndexEntry *e = Entry(index);
    return e ? e->name : nullptr;
}

const char *RlShaderIndexGetString(LtNat32 index)
{
    return RlShaderIndexEntryLabel(Entry(index));
}

// Tests the direct parent only: an argument is a member of its shader but not of that shader's
// class. A parent of 0 always gives false.
int RlShaderIndexIsMemberOf(LtNat32 parent, LtNat32 index)
{
    RlShaderIndexEntry *e = Entry(index);
    return e && parent && e->parent == (parent & 0xFFFF);
}

LtStatus RlShaderEnquireByIndex(LtNat32 index, LtNat32 *shaderClass, LtNat32 *flags, LtNat32 *count,
                                const uint16_t **arguments)
{
    RlShaderIndexEntry *s = Entry(index);
    RlShaderIndexEntry *c = s && s->type == kRlShidxShader ? ClassOf(s) : nullptr;
    if (!c)
        return kRefused;
    // Asking again about the same shader returns the list already built, so a second call need not
    // walk the arguments. A marked shader is verified and listed afresh even if it was the last
    // one asked about.
    if (g_results.enquired != s->number || (s->flags & kRlShidxMarked)) {
        if ((s->flags & kRlShidxMarked) && !RlShaderIndexVerifyShader(s, c->code)) {
            DisableShader(s);
            // Forgetting the last enquiry makes sure that a later call does not take the old list
            // for a current one.
            g_results.enquired = 0;
            return kRefused;
        }
        g_results.enquiry.clear();
        LtNat32 steps = 0;
        // Verification has to come before this walk, since it may disable arguments that would
        // otherwise be listed.
        for (RlShaderIndexEntry *a = RlShaderIndexFirstEnabled(s->firstChild, &steps); a;
             a = RlShaderIndexNextEnabled(a, &steps))
            if (RlShaderIndexIsArgument(a) && !(a->flags & kRlShidxHidden) &&
                g_results.enquiry.size() < kMaxArguments)
                g_results.enquiry.push_back(a->number);
        g_results.enquired = s->number;
    }
    if (shaderClass)
        *shaderClass = c->code;
    // Read after verification, so the caller sees the flags without the pending mark.
    if (flags)
        *flags = s->flags;
    if (count)
        *count = static_cast<LtNat32>(g_results.enquiry.size());
    if (arguments)
        *arguments = g_results.enquiry.empty() ? nullptr : g_results.enquiry.data();
    return 0;
}

// Lists the children behind an entry. A value or an argument leads to its definition's values,
// while a shader, a class or a definition lists its own children, so a shader's number yields its
// arguments here.
LtStatus RlShaderEnumGetIndices(LtNat32 index, LtNat32 *count, const uint16_t **values)
{
    if (count)
        *count = 0;
    if (values)
        *values = nullptr;
    RlShaderIndexEntry *e = Entry(index);
    if (!e)
        return kRefused;
    RlShaderIndexEntry *list = e;
    if (e->type == kRlShidxEnumValue || e->type == kRlShidxNamedValue || e->type == kRlShidxEnumArg ||
        e->type == kRlShidxBitfieldArg)
        list = DefinitionOf(e);
    else if (e->type != kRlShidxShader && e->type != kRlShidxClass && e->type != kRlShidxEnumDef)
        return kRefused;
    if (!list)
        return kRefused;
    // The limit depends on the entry asked about: a bit-field argument gives at most 32 values,
    // but asking for its definition by number allows 256.
    const bool bits = e->type == kRlShidxBitfieldArg;
    std::vector<uint16_t> &out = g_results.values;
    out.clear();
    const size_t cap = bits ? kMaxBits : kMaxValues;
    LtNat32 steps = 0;
    for (RlShaderIndexEntry *v = RlShaderIndexFirstEnabled(list->firstChild, &steps); v;
         v = RlShaderIndexNextEnabled(v, &steps))
        if (!(v->flags & kRlShidxHidden) && out.size() < cap)
            out.push_back(v->number);
    if (count)
        *count = static_cast<LtNat32>(out.size());
    if (values)
        *values = out.empty() ? nullptr : out.data();
    return 0;
}

LtNat32 RlShaderEnumFindValueByName(LtNat32 index, const char *name)
{
    RlShaderIndexEntry *e = Entry(index);
    if (!e || !name)
        return 0;
    // The same choice of list as in RlShaderEnumGetIndices, so a name is searched among the
    // entries that call would walk. Hidden entries are not filtered out here.
    RlShaderIndexEntry *list =
        e->type == kRlShidxShader || e->type == kRlShidxClass || e->type == kRlShidxEnumDef ? e
                                                                                            : DefinitionOf(e);
    RlShaderIndexEntry *v = RlShaderIndexFindChild(list, name);
    return v ? v->number : 0;
}

namespace
{

// Follows names down a root list: every given name must match.
LtNat32 Walk(LtNat32 root, const char *const *names, int depth, bool *complete)
{
    LtNat32 last = 0;
    LtNat32 list = root;
    *complete = true;
    for (int i = 0; i < depth; ++i) {
        // A null or empty name ends the path early and still counts as complete. A class and a
        // shader without an argument therefore give the shader's number, and an empty first name
        // gives 0.
        if (!names[i] || !*names[i])
            return last;
        LtNat32 steps = 0, match = 0;
        for (RlShaderIndexEntry *e = RlShaderIndexFirstEnabled(list, &steps); e;
             e = RlShaderIndexNextEnabled(e, &steps))
            if (e->name && std::strcmp(e->name, names[i]) == 0) {
                // The first entry with the name wins when a list holds duplicates.
                match = e->number;
                break;
            }
        if (!match) {
            *complete = false;
            return last;
        }
        last = match;
        // The next name is looked for among the children of this match, so the path goes down one
        // level for each name.
        list = RlShaderIndexEntryGet(match)->firstChild;
    }
    return last;
}

} // namespace

LtNat32 RlShaderStringGetIndex(const char *className, const char *shaderName, const char *argumentName)
{
    RlShaderIndexState *ix = RlShaderIndex();
    if (!ix)
        return 0;
    const char *names[3] = {className, shaderName, argumentName};
    bool complete = false;
    // Classes are tried first, so a name found on both sides gives the class entry. A path that
    // matches only in part gives nothing from that tree, not its deepest match.
    const LtNat32 found = Walk(ix->classRoot, names, 3, &complete);
    if (complete)
        return found;
    // Enumerations are two levels deep, definition and value, so the argument name plays no part
    // in this second walk.
    const LtNat32 value = Walk(ix->enumRoot, names, 2, &complete);
    return complete ? value : 0;
}

LtStatus RlShaderIndexQuery(LtNat32 index, LtNat32 query, LtData *out)
{
    // Answers questions about shader entries; other entries are refused. Questions about arguments
    // go to RlShaderQueryArgByIndex.
    RlShaderIndexEntry *s = Entry(index);
    if (!out || !s || s->type != kRlShidxShader)
        return kRefused;
    switch (query) {
    case 0x170021:
        OutText(out, RlShaderIndexEntryLabel(s));
        return 0;
    case 0x170022:
        OutText(out, s->name);
        return 0;
    case 0x170023:
        Out(out, LtTypeBitfield, s->flags);
        return 0;
    case 0x170024:
        Out(out, LtTypeEnum, RlShaderIndexGetClass(s->number));
        return 0;
    case 0x170025:
        Out(out, LtTypeNat32, s->number);
        return 0;
    case 0x170026:
    case 0x170027:
    case 0x170028: {
        LtNat32 count = 0;
        const uint16_t *arguments = nullptr;
        // The enquiry may have to verify the shader first, so even asking for the count can fail
        // here and can disable the shader.
        if (LtStatus status = RlShaderEnquireByIndex(s->number, nullptr, nullptr, &count, &arguments);
            status & 2)
            return status;
        if (query == 0x170026) {
            Out(out, LtTypeNat32, count);
        } else {
            *out = LtData{};
            out->type = 38;
            out->value.arr.count = count;
            // The cast only suits the type of the member. The array is the index's own enquiry
            // list, which callers must not write to and which the next enquiry about another
            // shader overwrites.
            out->value.arr.elements = const_cast<uint16_t *>(arguments);
        }
        return 0;
    }
    case 0x170029:
        Out(out, LtTypeEnum, s->interfaceClass);
        return 0;
    default:
        return kRefused;
    }
}

namespace
{

// The search kind of a shader entry's file-name arguments.
LtNat32 SearchKind(LtNat32 shaderEntry)
{
    return shaderEntry == kRlShidxGoniometric ? kPhotometricFiles
           : shaderEntry == kRlShidxRpcObject ? kRpcObjectFiles
                                              : kImageFiles;
}

// Whether a shader already holds what its file gives (the goniometric
// light's photometric "data", another shader's "image"), so that reading
// its file name need not look for the file again.
bool HoldsFileContent(LtShader shader, LtNat32 shaderEntry)
{
    // These shaders are reported as not holding their content, so reading their file name may
    // start a search every time.
    if (shaderEntry == kRlShidxRpcObject || shaderEntry == kRlShidxFixedCubeMap ||
        shaderEntry == kRlShidxInfiniteCubeMap)
        return false;
    LtData held{};
    const char *name = shaderEntry == kRlShidxGoniometric ? "data" : "image";
    // A failed read and a null value both count as not held.
    return LiShaderGetArg(shader, name, &held) == 0 && held.value.ptr;
}

bool LocatingArgFiles()
{
    return RlSessionGetFlags() & kRlUtilityLocateArgFiles;
}

// A text in UTF-8 as the session's encoding has it; none stays none.
std::string Utf8Of(const char *text, int mode)
{
    if (!text)
        return {};
    // Mode 3 means the text is in UTF-8 already, and mode 4 that it is in the session's encoding.
    // A failed conversion gives an empty string, which callers treat as having no usable name.
    const char *utf8 = mode == 3 ? text : RlSessionStringConvert(text, RlEncodingCurrent, RlEncodingUtf8);
    return utf8 ? std::string(utf8) : std::string();
}

// The flags each switch off or add one conversion: 0x001 gives the raw enumeration value, 0x002
// the raw bits, 0x004 a file name left in UTF-8, 0x008 a length without scaling, and 0x010 allows
// a file search.
LtStatus QueryValue(LtShader shader, RlShaderIndexEntry *a, LtNat32 flags, LtData *out)
{
    if (!shader || !LiShaderGetArg)
        return kRefused;
    LtData value{};
    if (LtStatus status = LiShaderGetArg(shader, a->name, &value); status & 2)
        return status;
    const LtNat32 low = a->type & 0xFF;
    if (a->type == kRlShidxEnumArg && !(flags & 0x001)) {
        RlShaderIndexEntry *d = DefinitionOf(a);
        if (!d)
            return kRefused;
        LtNat32 steps = 0;
        for (RlShaderIndexEntry *v = RlShaderIndexFirstEnabled(d->firstChild, &steps); v;
             v = RlShaderIndexNextEnabled(v, &steps)) {
            // An enumeration may be stored as text or as a number. Text is compared with the names
            // of named values, and a number with the codes of the others, so the two kinds never
            // match each other.
            const bool hit = value.type == LtTypeString
                                 ? v->type == kRlShidxNamedValue && value.value.str &&
                                       std::strcmp(v->name, value.value.str) == 0
                                 : v->type == kRlShidxEnumValue && v->code == value.value.n32;
            if (hit) {
                Out(out, LtTypeEnum, v->number);
                return 0;
            }
        }
        // A stored value that no enabled entry describes is refused, since there is no entry
        // number to return. Flag 0x001 still reads it.
        return kRefused;
    }
    if (low == 39 && !(flags & 0x002)) {
        RlShaderIndexEntry *d = DefinitionOf(a);
        if (!d)
            return kRefused;
        std::vector<uint16_t> &bits = g_results.bits;
        bits.clear();
        LtNat32 steps = 0;
        // An entry is listed when all of its bits are set, so overlapping entries can appear
        // together. A value of 5 with codes 1, 2, 4 and 5 lists 1, 4 and 5. A code of 0 is skipped
        // because it would match every value.
        for (RlShaderIndexEntry *v = RlShaderIndexFirstEnabled(d->firstChild, &steps); v;
             v = RlShaderIndexNextEnabled(v, &steps))
            if (v->type == kRlShidxEnumValue && v->code && (value.value.n32 & v->code) == v->code &&
                bits.size() < kMaxBits)
                bits.push_back(v->number);
        *out = LtData{};
        out->type = 38;
        out->value.arr.count = static_cast<LtNat32>(bits.size());
        out->value.arr.elements = bits.empty() ? nullptr : bits.data();
        return 0;
    }
    if (a->type == kRlShidxFileName) {
        // Converted for callers who work in the session's encoding. Flag 0x004, or a value that is
        // not a text, hands over what the shader returned.
        if (!(flags & 0x004) && value.type == LtTypeString && value.value.str)
            OutText(out, RlSessionStringConvert(value.value.str, RlEncodingUtf8, RlEncodingCurrent));
        else
            *out = value;
        // The value read stands whether or not its file is found.
        if ((flags & 0x010) && LocatingArgFiles() && !HoldsFileContent(shader, a->parent))
            RlShaderArgLocateFile(shader, a->name, out, (flags & 0x004) ? 3 : 4, SearchKind(a->parent));
        return 0;
    }
    double factor = 1.0;
    // The stored length is divided by the factor. With a factor of 0.0254, a stored 0.0508 is read
    // as 2, and RlShaderSetArgByIndex turns the 2 back into 0.0508.
    if (Scaled(a, shader, flags, &factor))
        Scale(&value, 1.0 / factor);
    *out = value;
    return 0;
}

LtStatus ParameterEnquire(LtShader shader, const RlShaderIndexEntry *a, LtNat32 query, LtData *out)
{
    return shader && LiShaderParameterEnquire ? LiShaderParameterEnquire(shader, a->name, query, out)
                                              : kRefused;
}

// Not a range constraint that can be scaled: the query goes on unscaled.
constexpr LtStatus kNotARange = 1;

// A scaled argument's range (parameter item 4 or 3) with its present
// bounds divided by the unit factor, in the index's buffer of reals.
LtStatus ScaledRange(LtShader shader, const RlShaderIndexEntry *a, LtNat32 item, double factor, LtData *out)
{
    // A failure or an unsuitable constraint gives kNotARange, and the caller then asks the
    // ordinary way. Running out of memory is the one real failure reported from here.
    RlParameter *p = ParameterOf(shader, a->name);
    LtData c{}, kind{}, count{}, base{}, bounds{}, present{};
    if (!p || LiParameterEnquire(p, item, &c) != 0 || !c.value.ptr)
        return kNotARange;
    auto *constraint = static_cast<RlParamConstraint *>(c.value.ptr);
    if (LiParamConstraintEnquire(constraint, 1, &kind) != 0 || kind.value.n32 != 1 ||
        LiParamConstraintEnquire(constraint, 6, &count) != 0 ||
        LiParamConstraintEnquire(constraint, 8, &base) != 0 ||
        (base.value.n32 != LtTypeFloat && base.value.n32 != LtTypeDouble) ||
        LiParamConstraintEnquire(constraint, 7, &bounds) != 0 || !bounds.value.ptr ||
        LiParamConstraintEnquire(constraint, 9, &present) != 0 || !present.value.ptr)
        return kNotARange;
    // Each range has a lower and an upper bound, so a count of 3 means six numbers and six
    // presence flags.
    const size_t n = 2 * size_t(count.value.n32);
    const auto *values = static_cast<const double *>(bounds.value.ptr);
    const auto *flags = static_cast<const LtBoolean *>(present.value.ptr);
    std::vector<double> &reals = g_results.reals;
    try {
        // Copied because the bounds belong to the shader database; dividing them in place would
        // alter the definition for everyone and again on each query.
        reals.assign(values, values + n);
    } catch (const std::bad_alloc &) {
        return kNoMemory;
    }
    // A bound that is not present is copied without being divided. With a factor of 0.0254 a bound
    // of 0.254 becomes 10, but a float bound of 0.000001 stays as it is, while a double bound of
    // that size is still divided.
    for (size_t i = 0; i < n; ++i)
        if (flags[i] && (base.value.n32 == LtTypeDouble || std::fabs(reals[i]) >= kSmallestScaledBound))
            reals[i] /= factor;
    *out = LtData{};
    out->type = LtTypeGenericPtr;
    out->value.ptr = reals.data();
    return 0;
}

} // namespace

LtStatus RlShaderQueryArgByIndex(LtShader shader, LtNat32 index, LtNat32 query, LtNat32 flags, LtData *out)
{
    RlShaderIndexEntry *a = ArgumentOf(shader, index);
    if (!a || !out)
        return kRefused;
    // Many cases below test this low byte, the kind of argument, rather than the full type.
    const LtNat32 low = a->type & 0xFF;
    switch (query) {
    case 0x9B0000:
        Out(out, LtTypeEnum, RlShaderIndexArgumentKitType(a->type));
        return 0;
    case 0x170001:
        *out = a->data;
        return 0;
    case 0x170002:
        return QueryValue(shader, a, flags, out);
    case 0x170003:
        Out(out, LtTypeNat32, a->link);
        return 0;
    case 0x170004:
        Out(out, LtTypeNat32, a->level);
        return 0;
    case 0x170005:
        Out(out, LtTypeNat32, a->style);
        return 0;
    case 0x170006:
        Out(out, LtTypeNat32, a->group);
        return 0;
    case 0x170007: {
        LtNat32 kind = 0;
        // Kinds 149 to 161 answer 1 whatever shader they belong to. Kind 7 answers 2, but only
        // when the shader's class lies from 0x50001 to 0x50004, and 0 otherwise.
        if (low >= 149 && low <= 161)
            kind = 1;
        else if (low == 7) {
            const LtNat32 cls = RlShaderIndexGetClass(a->parent);
            kind = cls >= 0x50001 && cls <= 0x50004 ? 2 : 0;
        }
        Out(out, LtTypeEnum, kind);
        return 0;
    }
    case 0x170008:
        // The class follows from the kind by its offset: 149 gives 0x50001, 151 gives 0x50003 and
        // 161 gives 0x5000D.
        Out(out, LtTypeEnum,
            a->type == 0x1A1           ? 0x440001
            : low >= 149 && low <= 161 ? 0x50000 + (low - 148)
            : low == 7                 ? 0x50001
                                       : 0);
        return 0;
    case 0x17000A: {
        LtNat32 f = a->flags;
        // Bit 0x10000 is added to the answer only and is not stored in the entry, since it comes
        // from the database and needs a shader to be asked.
        if (ParameterMarked(shader, a->name))
            f |= 0x10000;
        Out(out, LtTypeBitfield, f);
        return 0;
    }
    case 0x17000B:
        OutText(out, RlShaderIndexEntryLabel(a));
        return 0;
    case 0x17000C:
        OutText(out, a->name);
        return 0;
    case 0x17000D:
        // Kinds 179 to 188 map onto 0x8C0001 to 0x8C000A, the upper end being kLastInterfaceClass.
        Out(out, LtTypeEnum, low >= 179 && low <= 188 ? 0x8C0000 + (low - 178) : 0);
        return 0;
    case 0x9B0005:
    case 0x9B000A: {
        double factor = 1.0;
        if (Scaled(a, shader, flags, &factor)) {
            // The two queries read different constraints of the parameter, item 4 for 0x9B0005 and
            // item 3 for 0x9B000A, and are scaled in the same way.
            const LtStatus status = ScaledRange(shader, a, query == 0x9B0005 ? 4 : 3, factor, out);
            if (status != kNotARange)
                return status;
        }
        return ParameterEnquire(shader, a, query, out);
    }
    default:
        // Numbers with 0x17 in the upper half belong to the index, so an unknown one such as
        // 0x170009 is refused here. Other queries are passed on to the shader database.
        if ((query >> 16) == 0x17)
            return kRefused;
        return ParameterEnquire(shader, a, query, out);
    }
}

LtStatus RlShaderSetArgByIndex(LtShader shader, LtNat32 index, LtNat32 flags, const LtData *value)
{
    RlShaderIndexEntry *a = ArgumentOf(shader, index);
    if (!a || !shader || !value || !LiShaderGetArg || !LiShaderSetArg)
        return kRefused;
    // Kept for the comparison at the end, which avoids writing a value that is already there. If
    // the read fails this stays an empty value.
    LtData current{};
    LiShaderGetArg(shader, a->name, &current);
    // Locating a file may set the argument, which frees the text read.
    std::string currentText;
    if (current.type == LtTypeString && current.value.str) {
        currentText = current.value.str;
        current.value.str = currentText.c_str();
    }
    // Conversions work on a copy, so the caller's value is not changed. The UTF-8 string is
    // declared at this level because the copy may point into it until the argument is set.
    LtData v = *value;
    std::string utf8;
    const LtNat32 low = a->type & 0xFF;
    if (a->type == kRlShidxFileName) {
        const bool named = v.type == LtTypeString && v.value.str;
        const int mode = (flags & 0x004) ? 3 : 4;
        // The search runs when the session locates files, when no name was given, or when the name
        // comes out empty. Otherwise the name is stored without looking for the file.
        if (LocatingArgFiles() || !named || Utf8Of(v.value.str, mode).empty()) {
            const LtStatus located = RlShaderArgLocateFile(shader, a->name, &v, mode, SearchKind(a->parent));
            // Without a name the search did all there is to do.
            if (!named)
                return located;
        }
        if (v.value.str) {
            // The search may have replaced the name, and in mode 4 it returns it in the session's
            // encoding, so the conversion to UTF-8 comes after it.
            utf8 = Utf8Of(v.value.str, mode);
            OutText(&v, utf8.c_str());
        }
    } else if (a->type == kRlShidxEnumArg && !(flags & 0x001)) {
        // The value is an entry number, not an enumeration code. It must belong to the same
        // definition as the argument, which keeps a value of some other enumeration from being
        // stored under a code that happens to fit.
        RlShaderIndexEntry *e = Entry(v.value.n32);
        if (!e || e->parent == 0 || DefinitionOf(e) != DefinitionOf(a))
            return kRefused;
        if (e->type == kRlShidxEnumValue)
            Out(&v, LtTypeEnum, e->code);
        else if (e->type == kRlShidxNamedValue)
            OutText(&v, e->name);
        else
            return kRefused;
    } else if (low == 39 && !(flags & 0x002)) {
        // Expects an array of 16-bit entry numbers, the form in which QueryValue returns a bit
        // field, so a list read can be set again.
        if (v.type != 38 || (v.value.arr.count && !v.value.arr.elements))
            return kRefused;
        LtNat32 bits = 0;
        for (LtNat32 i = 0; i < v.value.arr.count; ++i) {
            RlShaderIndexEntry *e = Entry(static_cast<const uint16_t *>(v.value.arr.elements)[i]);
            if (!e || e->type != kRlShidxEnumValue)
                return kRefused;
            // Codes are combined, so entries with codes 1 and 4 store 5 and repeated entries do no
            // harm. An empty array stores 0, which clears the field.
            bits |= e->code;
        }
        Out(&v, LtTypeBitfield, bits);
    } else if (v.type == LtTypeNull) {
        // A null value asks the application to supply one. It receives a pointer to the working
        // copy and can fill it in; any answer but 1 abandons the call and leaves the argument as
        // it was.
        LtData arguments[4] = {RlDataPointer(&v), RlDataNat32(a->parent), RlDataNat32(a->number),
                               RlDataNat32(RlShaderIndexArgumentKitType(a->type))};
        if (RlSessionNotifyDispatch(nullptr, 11, 301, nullptr, arguments, 4) != 1)
            return kRefused;
    }
    double factor = 1.0;
    // Comes before the comparison because the current value is in the shader's units. Comparing
    // first would set a length of 2 against a stored 0.0508 and miss that they are equal.
    if (Scaled(a, shader, flags, &factor))
        Scale(&v, factor);
    int equal = 0;
    if (LiDataCompare(&v, &current, &equal) == 0 && equal)
        return kUnchanged;
    return LiShaderSetArg(shader, a->name, &v);
}

LtStatus RlShaderArgLocateFile(LtShader shader, const char *argument, LtData *value, int mode,
                               LtNat32 searchKind)
{
    if (!shader || !argument || !value || (mode != 3 && mode != 4) || !LiShaderSetArg || !LiShaderGetArg)
        return kRefused;
    if (!searchKind)
        searchKind = kImageFiles;
    const bool named = value->type == LtTypeString && value->value.str;
    const std::string name = named ? Utf8Of(value->value.str, mode) : std::string();
    // A name that is empty after conversion is left alone and reported as success, without asking
    // the application. A null name is different and does lead to a search.
    if (named && name.empty())
        return 0;
    // The name goes to the search in the session's encoding; the search
    // handles names with folders, "..", or absolute paths as it does for
    // every other file of the session.
    auto find = [&](LtNat32 request, LtNat32 *how, std::string *found) {
        const char *sessionName =
            named ? RlSessionStringConvert(name.c_str(), RlEncodingUtf8, RlEncodingCurrent) : nullptr;
        const char *path = nullptr;
        if (RlSessionFindFile(sessionName, request, how, nullptr, &path) & 2)
            return false;
        *found = Utf8Of(path, 4);
        return true;
    };
    LtNat32 how = 0;
    std::string found;
    // The matching pop must be reached whether or not a file is found, so the result is kept in a
    // variable and tested afterwards.
    RlSessionFileHooksPush(0);
    // A given name is first searched for among existing files, and the application is asked only
    // if that fails. Without a name the first search is skipped and the application is asked at
    // once.
    const bool hit = (named && find(searchKind | kFindExisting, &how, &found)) ||
                     find(searchKind | kFindOrAsk, &how, &found);
    RlSessionFileHooksPop();
    if (!hit) {
        // With no name and no file the argument is set to an empty text. A name that was given but
        // not found stays in the shader as it was.
        if (!named) {
            LtData empty{};
            OutText(&empty, "");
            LiShaderSetArg(shader, argument, &empty);
        }
        return kRefused;
    }
    // A name the search took as given, or one the session keeps as its
    // caller wrote it, stays as it is.
    if (!(how & 0x1) || (RlSessionGetFlags() & kRlUtilityKeepNamesAsGiven) || found.empty())
        return 0;
    LtData path{};
    OutText(&path, found.c_str());
    if (LtStatus status = LiShaderSetArg(shader, argument, &path); status & 2)
        return status;
    // The path is kept in the shared results because the local string ends with this call, while
    // the value returned in mode 4 may point into the text being converted.
    g_results.located = found;
    // Mode 4 returns the path in the session's encoding. Mode 3 reads the argument back, so the
    // value points at the shader's own text.
    if (mode == 4)
        OutText(value, RlSessionStringConvert(g_results.located.c_str(), RlEncodingUtf8, RlEncodingCurrent));
    else
        LiShaderGetArg(shader, argument, value);
    return 0;
}

LtStatus RlShaderArgCompareWithDefault(LtShader shader, LtNat32 index, LtNat32 flags, const LtData *value,
                                       int *equal)
{
    RlShaderIndexEntry *a = ArgumentOf(shader, index);
    if (!a || !equal || !shader || !LiShaderGetShaderPrototype || !LiShaderArgFindFromName)
        return kRefused;
    *equal = 0;
    RlParameter *p = LiShaderArgFindFromName(LiShaderGetShaderPrototype(shader), a->name);
    LtData fallback{}, current{};
    // Item 5 of a parameter is its default. Without one there is nothing to compare with, so the
    // call is refused and equal stays 0.
    if (!p || LiParameterEnquire(p, 5, &fallback) != 0)
        return kRefused;
    // A null value stands for the shader's present one, read through the ordinary query with the
    // same flags.
    if (!value) {
        if (LtStatus status = RlShaderQueryArgByIndex(shader, index, 0x170002, flags, &current); status & 2)
            return status;
        value = &current;
    }
    // The failure bit is cleared from the comparison's status, so a caller that tests it learns of
    // earlier refusals but not of a comparison that could not be made.
    return LiDataCompare(&fallback, value, equal) & ~LtStatus(2);
}

namespace
{

// Arguments whose values survive a change of shader, by class entry
// number (within one class), and the ones every change keeps.
const std::vector<const char *> &ClassCarried(LtNat32 classEntry)
{
    // The position in this table is the class's entry number, so the empty lists hold places and
    // must stay. Inserting a list would give every later class the arguments of its neighbour; the
    // last list belongs to entry 8.
    static const std::vector<const char *> kLists[] = {
        {},
        {"detail", "fuzz", "plank length", "plank width", "plank variation", "replication type", "strips",
         "offset", "groove width", "groove colour", "grain scale", "pattern scale"},
        {"roughness", "reflectance factor", "ambient factor", "diffuse factor", "specular factor",
         "mirror factor", "transmission factor", "translucency factor", "chrome factor", "environment factor",
         "fuzz"},
        {"fuzz"},
        {"detail"},
        {"origin", "axis direction", "centre point"},
        {},
        {},
        {"intensity",
         "location",
         "to",
         "colour temperature",
         "shadow resolution",
         "shadow quality",
         "shadow softness",
         "shadows",
         "shadow type",
         "shadow transparency",
         "shadow acceleration",
         "shadow tolerance",
         "intensity units",
         "scattering",
         "forwards",
         "fall off",
         "noise factor",
         "min lod",
         "max lod",
         "error bound"},
    };
    static const std::vector<const char *> kNone;
    // Class entries beyond the table carry nothing of their own, only the names that apply to any
    // change.
    return classEntry < std::size(kLists) ? kLists[classEntry] : kNone;
}

const char *const kAlwaysCarried[] = {"scale", "aspect ratio", "image", "file name"};
const char *const kSameClassCarried[] = {"colour", "softness"};

// A value read from a shader, its text copied so that it outlives the
// shader's change.
struct Carried
{
    // Points at the literals of the tables above, which last for the whole run, so the name needs
    // no copy.
    const char *name;
    LtData value;
    std::string text;
};

} // namespace

LtStatus RlShaderReplaceByIndex(LtShader shader, LtNat32 index, int sameClass)
{
    RlShaderIndexEntry *s = Entry(index);
    RlShaderIndexEntry *c = s && s->type == kRlShidxShader ? ClassOf(s) : nullptr;
    if (!c || !shader || !LiShaderCreate || !LiShaderReplace || !LiShaderGetArg || !LiShaderSetArg)
        return kRefused;
    // Compared with the class code in the index, before the shader is changed. It decides both
    // whether the change is allowed and how many arguments are carried over.
    const bool same = RlSessionShaderGetClass(shader, nullptr, nullptr) == c->code;
    if (sameClass && !same)
        return kRefused;
    // A sample of the new shader, used to find out which arguments it has before the real one is
    // changed.
    LtShader temporary = LiShaderCreate(c->code, s->name);
    if (!temporary)
        return kRefused;
    std::vector<const char *> names(std::begin(kAlwaysCarried), std::end(kAlwaysCarried));
    if (same) {
        names.insert(names.end(), std::begin(kSameClassCarried), std::end(kSameClassCarried));
        const std::vector<const char *> &own = ClassCarried(c->number);
        names.insert(names.end(), own.begin(), own.end());
    }
    std::vector<Carried> carried;
    for (const char *name : names) {
        LtData mine{}, theirs{};
        // An argument is carried only if both the old and the new shader have it. The sample's
        // value is not used; the read just shows that the argument exists.
        if (LiShaderGetArg(shader, name, &mine) != 0 || LiShaderGetArg(temporary, name, &theirs) != 0)
            continue;
        Carried k{name, mine, {}};
        if (mine.type == LtTypeString && mine.value.str)
            k.text = mine.value.str;
        // Values must be collected before the replacement, since the old shader's arguments are
        // gone afterwards.
        carried.push_back(std::move(k));
    }
    const LtStatus status = LiShaderReplace(shader, s->name);
    if (!(status & 2))
        for (Carried &k : carried) {
            // The pointer is set here rather than when the text was copied, because moving the
            // elements as the vector grows can move the characters of a short string.
            if (k.value.type == LtTypeString && k.value.value.str)
                k.value.value.str = k.text.c_str();
            // The status is ignored, so an argument the new shader rejects keeps its default and
            // the remaining ones are still carried over.
            LiShaderSetArg(shader, k.name, &k.value);
        }
    // The sample is no longer needed, whether or not the replacement succeeded. The status
    // returned is that of the replacement alone.
    if (LiShaderDestroy)
        LiShaderDestroy(temporary);
    return status;
}

LtNat32 RlShaderArgFindPartnerIndex(LtShader shader, LtNat32 index, LtData *partnerDefault)
{
    // A row that names a shader entry pairs those arguments on that shader
    // only, as the file searches of entries 587 and 1465 do.
    static const struct
    {
        const char *first, *second;
        LtNat32 entry;
    } kRows[] = {{"file name", "image", 0},
                 {"file name", "data", kRlShidxGoniometric},
                 {"file name", "rpc object", kRlShidxRpcObject}};
    RlShaderIndexEntry *a = ArgumentOf(shader, index);
    if (!a || !a->name)
        return 0;
    RlShaderIndexEntry *s = RlShaderIndexEntryGet(a->parent);
    const std::string name = a->name;
    // Rows are tried in order until one leads to an existing argument. On the goniometric shader,
    // "file name" first tries "image" and goes on to "data" if there is no such argument.
    for (const auto &row : kRows) {
        if (row.entry && row.entry != a->parent)
            continue;
        // The word is replaced inside the full name, so text around it is kept: "bump file name"
        // pairs with "bump image". The search works both ways, so either partner leads to the
        // other.
        std::string partner = name;
        if (size_t at = name.find(row.first); at != std::string::npos)
            partner.replace(at, std::strlen(row.first), row.second);
        else if (size_t at2 = name.find(row.second); at2 != std::string::npos)
            partner.replace(at2, std::strlen(row.second), row.first);
        else
            continue;
        RlShaderIndexEntry *p = RlShaderIndexFindChild(s, partner.c_str());
        if (!RlShaderIndexIsArgument(p))
            continue;
        // The default is cleared first, so it stays an empty value when the database does not know
        // the partner. It is not touched when no partner is found.
        if (partnerDefault) {
            *partnerDefault = LtData{};
            RlParameter *parameter =
                shader && LiShaderGetShaderPrototype && LiShaderArgFindFromName
                    ? LiShaderArgFindFromName(LiShaderGetShaderPrototype(shader), p->name)
                    : nullptr;
            if (parameter)
                LiParameterEnquire(parameter, 5, partnerDefault);
        }
        return p->number;
    }
    return 0;
}

// --- Public calls ------------------------------------------------------------

LtStatus LiShaderClassGetIndices(LtNat32 shaderClass, LtNat32 interfaceClass, LtNat32 *classFlags,
                                 LtNat32 *count, const uint16_t **indices)
{
    // The public calls open this scope before touching the index and give up if it is not granted.
    // It lasts until the function returns, so the inner call runs within it.
    RlSessionFuncScope lock(0x170501);
    if (!lock)
        return 0x40000082;
    if (!shaderClass)
        return kRefused;
    return RlShaderClassGetIndices(shaderClass, interfaceClass, classFlags, count, indices);
}

LtStatus LiShaderSetArgByIndex(LtShader shader, LtNat32 index, const LtData *value)
{
    RlSessionFuncScope lock(0x170503);
    if (!lock)
        return 0x40000082;
    // The low 16 bits are tested, not the whole index: 0x10000 is refused just like 0, because
    // both would select entry 0.
    if (!shader || !(index & 0xFFFF) || !value)
        return kRefused;
    // Flags of 0 mean full conversion: enumerations and bit fields by entry, file names in the
    // session's encoding and lengths in the session's ordinary units.
    return RlShaderSetArgByIndex(shader, index & 0xFFFF, 0, value);
}

LtStatus LiShaderQueryArgByIndex(LtShader shader, LtNat32 index, LtNat32 query, LtData *out)
{
    RlSessionFuncScope lock(0x170504);
    if (!lock)
        return 0x40000082;
    if (!shader || !(index & 0xFFFF) || !out)
        return kRefused;
    // Flags of 0 give the same conversions as the public set call, so a value read here can be
    // passed back to it. They also leave out 0x010, so reading a file name starts no search.
    return RlShaderQueryArgByIndex(shader, index & 0xFFFF, query, 0, out);
}

LtStatus LiShaderEnquireByIndex(LtNat32 index, LtNat32 *shaderClass, LtNat32 *flags, LtNat32 *count,
                                const uint16_t **arguments)
{
    RlSessionFuncScope lock(0x170506);
    if (!lock)
        return 0x40000082;
    if (!(index & 0xFFFF))
        return kRefused;
    // The argument list returned outlives the scope but is shared, so callers should copy it
    // before enquiring about another shader.
    return RlShaderEnquireByIndex(index & 0xFFFF, shaderClass, flags, count, arguments);
}

LtStatus LiShaderEnumGetIndices(LtNat32 index, LtNat32 *count, const uint16_t **values)
{
    RlSessionFuncScope lock(0x170508);
    if (!lock)
        return 0x40000082;
    if (!(index & 0xFFFF))
        return kRefused;
    return RlShaderEnumGetIndices(index & 0xFFFF, count, values);
}

const char *LiShaderIndexGetString(LtNat32 index)
{
    RlSessionFuncScope lock(0x170509);
    // A refused scope and an index of 0 both give null, as there is no status through which to
    // tell them apart.
    if (!lock || !(index & 0xFFFF))
        return nullptr;
    return RlShaderIndexGetString(index & 0xFFFF);
}

LtNat32 LiShaderStringGetIndex(const char *className, const char *shaderName, const char *argumentName)
{
    RlSessionFuncScope lock(0x17050A);
    // A null class name is refused here. An empty one passes but ends the walk at once, so the
    // result is 0 as well.
    if (!lock || !className)
        return 0;
    return RlShaderStringGetIndex(className, shaderName, argumentName) & 0xFFFF;
}
