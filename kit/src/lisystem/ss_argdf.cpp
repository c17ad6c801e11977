// Argument definitions in the kit's tagged archives: the caller-defined
// tags through which a parameter travels ("ArgDef" with its "LocaleArgName",
// "LocaleNames" and constraint children) and the callbacks that write a
// parameter as an element tree and build one back from it.
//
// The archive's functions are the ones the system module fetched from the
// archive module (150) by callback number; without that module nothing is
// registered. Elements come from documents, so every attribute is checked
// for its type and size before use, a child outside an "ArgDef" is refused,
// and a definition that cannot be built frees everything read for it.
#include "LcTagIntValue.h"
#include "LcValueRing.h"
#include "limemman.h"
#include "ss_cnstr.h"
#include "ss_param.h"
#include "ss_state.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

// Writing and reading share numbered tags and attributes here: the write callbacks set attributes
// on an element and then begin it, and the read callbacks run at an element's start and end. A
// definition's start callback hangs a record on the element as its user data, the child elements'
// end callbacks look that record up through their parent and fill it, and the definition's end
// callback builds the parameter from it and hands it up. Children must therefore end before their
// parent does. Archive functions are fetched from shared state at each use, and the registration
// function at the end ties the callbacks to their tags.
struct LcElementFrame;
class LcWriter;
class LcTagAttributes;
class LcTagIntBase;
class LcUnknownElement;

namespace
{

constexpr LtNat32 kArgDef = 0x10001;
constexpr LtNat32 kLocaleArgName = 0x10010;
constexpr LtNat32 kLocaleNames = 0x10011;
// The first and last constraint codes bound the run that the table of constraint tags must fill;
// the assertion in RlArgDefRegisterTags uses them to check its length.
constexpr LtNat32 kFirstConstraintTag = 0x10002;
constexpr LtNat32 kConstraintString = 0x1000E;
constexpr LtNat32 kLastConstraintTag = 0x1000F;
constexpr LtNat32 kArgDefTagVersion = 0x07040000;
// Given to LiParameterCreate when an element carries no attribute 4.
constexpr LtNat32 kDefaultVersion = 0x07040300;
// A stored presence flag counts as set from this magnitude on.
constexpr double kFlagThreshold = 1e-6;

// These callback types are handed to the archive at registration, while the ones below are types
// its own functions are cast to. The cast in Archive is unchecked, so a signature changed here
// must match what the archive really uses.
typedef LtStatus (*BeginReadFn)(LcElementFrame *);
typedef LtStatus (*EndReadFn)(LcElementFrame *, LtStatus);
typedef LtStatus (*WriteFn)(LcWriter *, void *, LcTagAttributes *);
typedef void (*FreeValueFn)(RlArchiveValue *);
typedef void *(*ShareValueFn)(RlArchiveValue *);
typedef LtStatus (*ExchangeFn)(RlArchiveValue *, int, LcUnknownElement **);
typedef LtStatus (*OperationFn)(uintptr_t, uintptr_t, uintptr_t);

// The last argument decides ownership: 0 lets the element borrow the value's memory, 1 passes it
// over when the call succeeds.
typedef LtStatus (*AttributeSetFn)(LcTagAttributes *, LtNat32, const LtData *, int);
typedef LtStatus (*BeginElementFn)(LcWriter *, LtNat32, LcTagAttributes *);
typedef LtStatus (*EndElementFn)(LcWriter *, LtNat32);
// The last argument is 1 to look at an attribute and leave its memory with the element, and 0 to
// take that memory over.
typedef LtData *(*GetAttributeFn)(LcElementFrame *, LtNat32, int);
typedef intptr_t (*GetUserDataFn)(LcElementFrame *);
typedef LtStatus (*SetUserDataFn)(LcElementFrame *, intptr_t);
typedef LcElementFrame *(*GetParentFn)(LcElementFrame *);
typedef int32_t (*GetTagCodeFn)(LcElementFrame *);
typedef LcValueRing *(*GetValuesFn)(LcElementFrame *);
typedef LtStatus (*ReturnValueFn)(LcElementFrame *, void *);
typedef LcTagIntBase *(*TagFindFn)(LtNat32);
typedef LcTagIntBase *(*RegisterFn)(LtNat32, const char *, BeginReadFn, EndReadFn, WriteFn, FreeValueFn,
                                    ShareValueFn, ExchangeFn, OperationFn);
typedef LcTagIntBase *(*RegisterExFn)(LtNat32, const char *, LtNat32, BeginReadFn, EndReadFn, WriteFn,
                                      FreeValueFn, ShareValueFn, ExchangeFn, OperationFn);
typedef LtStatus (*AddArgFn)(LcTagIntBase *, LtNat32, const char *, LtNat32);
typedef LtStatus (*WriteByTagCodeFn)(LtNat32, LcWriter *, LtNat32, LtNat32, void *);
typedef int32_t (*TypeToTagCodeFn)(LtNat32);
typedef void *(*ObjectReleaseFn)(LcUnknownElement *);

// Looks the function up in the shared state on each call and gives null when there is no state.
// Callers test the result and turn null into status 2 or an empty answer. F must be the type that
// belongs to the chosen slot, since nothing checks it.
template <typename F>
F Archive(RlArchiveFunction which)
{
    return g_rlState ? reinterpret_cast<F>(g_rlState->archiveFunctions[which]) : nullptr;
}

// Values the child tags are written from.
struct LocaleTextValue
{
    const char *name;
    const char *locale;
};

struct LocaleNamesValue
{
    char **names;
    LtNat32 count;
    const char *locale;
};

struct ConstraintValue
{
    LtNat32 tag;
    // Either 3 or 4, naming the parameter's constraint3 or constraint4 field.
    LtNat32 slot;
    RlParamConstraint *constraint;
};

// What an "ArgDef" element gathers from its children while it is read.
struct ReadingRecord
{
    // Copied from attribute 1 when the element starts; it stays 0 if that attribute is absent.
    LtNat32 type = 0;
    struct Pair
    {
        char *name;
        char *locale;
    };
    struct List
    {
        char *locale;
        char **names;
        LtNat32 count;
    };
    std::vector<Pair> pairs;
    std::vector<List> lists;
    RlParamConstraint *constraint4 = nullptr;
    RlParamConstraint *constraint3 = nullptr;
};

// Frees count texts and then the array that held them, so the count must be the one the array was
// filled with.
void FreeTexts(char **texts, LtNat32 count)
{
    if (!texts)
        return;
    for (LtNat32 i = 0; i < count; ++i)
        LiDeallocate(texts[i]);
    LiDeallocate(texts);
}

void FreeRecord(ReadingRecord *record)
{
    if (!record)
        return;
    for (auto &pair : record->pairs) {
        LiDeallocate(pair.name);
        LiDeallocate(pair.locale);
    }
    for (auto &list : record->lists) {
        LiDeallocate(list.locale);
        FreeTexts(list.names, list.count);
    }
    if (record->constraint4)
        LiParamConstraintDestroy(record->constraint4);
    if (record->constraint3)
        LiParamConstraintDestroy(record->constraint3);
    delete record;
}

bool IsArrayType(LtNat32 type)
{
    switch (type) {
    case 23:
    case 24:
    case 25:
    case 26:
    case 27:
    case 30:
    case 32:
    case 37:
    case 38:
    case 41:
    case 47:
        return true;
    default:
        return false;
    }
}

// Frees what a value taken from the archive owns (texts and arrays).
void FreeValueContent(LtData &value)
{
    // The text array has to be tested before IsArrayType, which also accepts 32: the general
    // branch would free only the array and leak the texts in it.
    if (value.type == LtTypeString)
        LiDeallocate(const_cast<char *>(value.value.str));
    else if (value.type == 32)
        FreeTexts(static_cast<char **>(value.value.arr.elements), value.value.arr.count);
    else if (IsArrayType(value.type))
        LiDeallocate(value.value.arr.elements);
    // The reset makes a second call harmless. EndArgDef relies on this, as it clears an array
    // default early and calls here again after creating the parameter.
    value = LtData{};
}

// WriteArgDef leaves out defaults of these types, since an address means nothing outside the
// process that wrote it.
bool IsPointerType(LtNat32 type)
{
    return (type >= 11 && type <= 20) || type == 22 || type == 29 || type == 35 || type == 36 || type == 40 ||
           type == 46 || type == 50 || type == 51 || type == 52;
}

// The constraint tag that writes constraints of a parameter type, 0 none.
LtNat32 ConstraintTagFor(LtNat32 type)
{
    switch (type) {
    case LtTypeInt32:
        return 0x10002;
    case LtTypeNat32:
        return 0x10003;
    case LtTypeNat8:
        return 0x10004;
    case LtTypeFloat:
        return 0x10005;
    case LtTypeDouble:
        return 0x10006;
    case LtTypeColour:
        return 0x10007;
    case LtTypeVector:
        return 0x10009;
    case LtTypePoint:
        return 0x10008;
    // The double-based triples have tags of their own; without them a
    // range on such a parameter would be lost on every save.
    case 42:
        return 0x1000A;
    case 43:
        return 0x1000B;
    case LtTypeEnum:
        return 0x1000C;
    case LtTypeBitfield:
        return 0x1000D;
    case LtTypeString:
        return 0x1000E;
    case LtTypeShader:
        return 0x1000F;
    default:
        return 0;
    }
}

// One row drives both directions: the writer picks the element type of attribute 0 from it, and
// the reader checks the stored type and count against it before creating a constraint.
struct ConstraintTag
{
    LtNat32 code;
    const char *name;
    LtNat32 kitType;   // the data type a range is created for, 0 for lists
    LtNat32 arrayType; // the type of attribute 0
    // A range tag stores four values per component, so 1 means an array of 4 and 3 an array of 12.
    // List tags have 0 here and take their length from the array.
    LtNat32 components;
};

const ConstraintTag kConstraintTags[] = {
    {0x10002, "ConstraintInt32", LtTypeInt32, 23, 1},
    {0x10003, "ConstraintNat32", LtTypeNat32, 24, 1},
    // Bytes widen into a range over LtNat32, which the range type takes.
    {0x10004, "ConstraintNat8", LtTypeNat32, 47, 1},
    {0x10005, "ConstraintFloat", LtTypeFloat, 25, 1},
    {0x10006, "ConstraintDouble", LtTypeDouble, 26, 1},
    {0x10007, "ConstraintColour", LtTypeColour, 25, 3},
    {0x10008, "ConstraintPoint", LtTypePoint, 25, 3},
    {0x10009, "ConstraintVector", LtTypeVector, 25, 3},
    {0x1000A, "ConstraintDoublePoint", 42, 26, 3},
    {0x1000B, "ConstraintDoubleVector", 43, 26, 3},
    {0x1000C, "ConstraintEnum", 0, 27, 0},
    {0x1000D, "ConstraintBitfield", 0, 41, 0},
    {0x1000E, "ConstraintString", 0, 32, 0},
    {0x1000F, "ConstraintShader", 0, 27, 0},
};

const ConstraintTag *FindConstraintTag(LtNat32 code)
{
    for (const auto &tag : kConstraintTags)
        if (tag.code == code)
            return &tag;
    return nullptr;
}

// The tag must not be null. A kitType of 0 marks a list tag.
bool IsRangeTag(const ConstraintTag *tag)
{
    return tag->kitType != 0;
}

// Fills the 32-bit member whatever the type, so it suits only types kept in that member, such as
// the enum, bit field and LtNat32 values passed here.
LtData Number(LtNat32 type, LtNat32 value)
{
    LtData d{};
    d.type = type;
    d.value.n32 = value;
    return d;
}

// The text is borrowed, not copied, so it must outlive the call that the value is passed to.
LtData Text(const char *text)
{
    LtData d{};
    d.type = LtTypeString;
    d.value.str = text;
    return d;
}

LtData Array(LtNat32 type, LtNat32 count, void *elements)
{
    LtData d{};
    d.type = type;
    d.value.arr.count = count;
    d.value.arr.elements = elements;
    return d;
}

// Writing.

// Sets an attribute the element borrows (the value outlives the write).
LtStatus SetAttribute(LcTagAttributes *attributes, LtNat32 number, const LtData &value)
{
    auto set = Archive<AttributeSetFn>(RlArchiveFnAttributeSet);
    return set ? set(attributes, number, &value, 0) : 2;
}

// Hands the element an array built here, in kit memory, which the element
// then owns; freed here when the element refuses it.
template <typename T>
LtStatus GiveArray(LcTagAttributes *attributes, LtNat32 number, LtNat32 type, const std::vector<T> &values)
{
    auto set = Archive<AttributeSetFn>(RlArchiveFnAttributeSet);
    auto *copy = static_cast<T *>(LiAllocate(values.size() * sizeof(T)));
    // Two causes share this exit: a missing archive function gives 2, and a failed allocation
    // gives 0x20000006. The copy is released in either case.
    if (!set || !copy) {
        LiDeallocate(copy);
        return set ? 0x20000006 : 2;
    }
    std::memcpy(copy, values.data(), values.size() * sizeof(T));
    LtData d = Array(type, static_cast<LtNat32>(values.size()), copy);
    // The 1 passes ownership on success only. On any non-zero status the copy still belongs to
    // this function, hence the release below.
    LtStatus status = set(attributes, number, &d, 1);
    if (status)
        LiDeallocate(copy);
    return status;
}

LtStatus Begin(LcWriter *writer, LtNat32 code, LcTagAttributes *attributes)
{
    auto begin = Archive<BeginElementFn>(RlArchiveFnWriterBeginElement);
    return begin ? begin(writer, code, attributes) : 2;
}

LtStatus End(LcWriter *writer, LtNat32 code)
{
    auto end = Archive<EndElementFn>(RlArchiveFnWriterEndElement);
    return end ? end(writer, code) : 2;
}

LtStatus WriteChild(LtNat32 code, LcWriter *writer, void *value)
{
    auto write = Archive<WriteByTagCodeFn>(RlArchiveFnWriteByTagCode);
    return write ? write(code, writer, 0, 0, value) : 2;
}

// The range's bounds and flags as attribute 0 of the tag: every component's
// minimum and maximum, then every component's two presence flags.
LtStatus RangeAttribute(RlParamConstraint *c, const ConstraintTag *tag, LcTagAttributes *attributes)
{
    LtData count{}, flags{}, bounds{}, base{};
    LtStatus status = LiParamConstraintEnquire(c, 6, &count) | LiParamConstraintEnquire(c, 9, &flags) |
                      LiParamConstraintEnquire(c, 7, &bounds) | LiParamConstraintEnquire(c, 8, &base);
    // Bit 2 is the one that stops work throughout this code. It is also set in 0x20000006 and
    // 0x20000012, but not in 0x100 or 0x20000000, which are carried along in the result while work
    // goes on.
    if (status & 2)
        return status;
    const LtNat32 n = count.value.n32;
    const auto *present = static_cast<const LtBoolean *>(flags.value.ptr);
    // The count is compared with the tag's components because the reader accepts exactly four
    // values per component and refuses the array otherwise.
    if (n == 0 || n != tag->components || !present || !bounds.value.ptr)
        return 0x100;
    // With one component, a minimum of 5 and no maximum, the array becomes 5, 0, 1, 0: two bounds,
    // then their two flags. With three components, places 0 to 5 hold bounds and 6 to 11 hold
    // flags.
    std::vector<double> values(4 * n);
    for (LtNat32 i = 0; i < 2 * n; ++i) {
        double v;
        // The constraint's base type, not the tag's array type, tells how the bounds lie in
        // memory. A float range keeps them as doubles, so it shares the branch with double.
        if (base.value.n32 == LtTypeInt32)
            v = static_cast<const int32_t *>(bounds.value.ptr)[i];
        else if (base.value.n32 == LtTypeNat32)
            v = static_cast<const uint32_t *>(bounds.value.ptr)[i];
        else if (base.value.n32 == LtTypeFloat || base.value.n32 == LtTypeDouble)
            v = static_cast<const double *>(bounds.value.ptr)[i];
        else
            return 0x100;
        // An absent bound is written as 0, so that whatever its unused storage holds does not
        // reach the archive. Its flag of 0 keeps the reader from taking that 0 for a real limit.
        values[i] = present[i] ? v : 0;
        values[2 * n + i] = present[i] ? 1 : 0;
    }
    const LtNat32 total = 4 * n;
    switch (tag->arrayType) {
    case 23: {
        std::vector<int32_t> a(total);
        for (LtNat32 i = 0; i < total; ++i)
            a[i] = static_cast<int32_t>(values[i]);
        return GiveArray(attributes, 0, 23, a);
    }
    case 24: {
        std::vector<uint32_t> a(total);
        // Negative values become 0 before the cast, because converting a negative double to an
        // unsigned type is undefined in C++.
        for (LtNat32 i = 0; i < total; ++i)
            a[i] = values[i] < 0 ? 0 : static_cast<uint32_t>(values[i]);
        return GiveArray(attributes, 0, 24, a);
    }
    case 47: {
        std::vector<uint8_t> a(total);
        // Byte tags stand for ranges over LtNat32, whose bounds may not fit a byte. They are
        // clamped to 0 to 255, so a maximum of 300 is stored as 255; the flags are 0 or 1 and pass
        // unchanged.
        for (LtNat32 i = 0; i < total; ++i)
            a[i] = static_cast<uint8_t>(values[i] < 0 ? 0 : values[i] > 255 ? 255 : values[i]);
        return GiveArray(attributes, 0, 47, a);
    }
    default:
        // The remaining range tags use types 25 and 26, and both are filled with doubles.
        // ModifyRange reads them back as doubles in its default case.
        return GiveArray(attributes, 0, tag->arrayType, values);
    }
}

LtStatus WriteConstraint(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    auto *v = static_cast<ConstraintValue *>(value);
    const ConstraintTag *tag = v ? FindConstraintTag(v->tag) : nullptr;
    if (!tag || !v->constraint)
        return 0x20000012;
    LtStatus status = 0;
    // Slot 4 is left implicit, and EndConstraint assumes 4 when attribute 1 is absent. The two
    // defaults have to change together.
    if (v->slot != 4)
        status |= SetAttribute(attributes, 1, Number(LtTypeEnum, v->slot));
    if (IsRangeTag(tag)) {
        status |= RangeAttribute(v->constraint, tag, attributes);
    } else {
        LtData count{}, values{};
        status |= LiParamConstraintEnquire(v->constraint, 6, &count) |
                  LiParamConstraintEnquire(v->constraint, 7, &values);
        if (status & 2)
            return status;
        // A text list is stored as texts, an enumeration or bit field as
        // its values in the tag's own array type, so each reads back as the
        // constraint type it was.
        status |= SetAttribute(attributes, 0, Array(tag->arrayType, count.value.n32, values.value.ptr));
    }
    // The element is begun last because its attributes must all be set by the time they are passed
    // to the writer.
    return status | Begin(writer, tag->code, attributes);
}

// Whether a constraint's type suits the tag: ranges under the range tags,
// lists of values under the others.
bool Writable(RlParamConstraint *c, LtNat32 code)
{
    LtData type{}, count{};
    // Empty constraints are turned away here because EndConstraint refuses a list with no values,
    // and a range with no components has nothing to store.
    if (LiParamConstraintEnquire(c, 1, &type) != 0 || LiParamConstraintEnquire(c, 6, &count) != 0 ||
        count.value.n32 == 0)
        return false;
    const ConstraintTag *tag = FindConstraintTag(code);
    if (IsRangeTag(tag))
        return type.value.n32 == kRlConstraintRange;
    if (code == kConstraintString)
        return type.value.n32 == kRlConstraintStringList;
    return type.value.n32 == kRlConstraintEnum || type.value.n32 == kRlConstraintBitfield ||
           type.value.n32 == kRlConstraintShader;
}

// Locale records with a locale: the last one added first, then from the
// first on.
std::vector<RlParameterLocale *> LocalesInWrittenOrder(const RlParameter *p)
{
    std::vector<RlParameterLocale *> out;
    if (!p->locales)
        return out;
    auto add = [&](RlGenericReference *n) {
        auto *record = static_cast<RlParameterLocale *>(n->data);
        if (record->locale)
            out.push_back(record);
    };
    add(p->locales);
    // The last record was added above, so the walk starts after it and stops on coming round to it
    // again. A ring of one record skips the loop.
    for (RlGenericReference *n = p->locales->next; n != p->locales; n = n->next)
        add(n);
    return out;
}

LtStatus WriteArgDef(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    auto *p = static_cast<RlParameter *>(value);
    // The low four bits of kind are masked off, so they do not affect whether the value counts as
    // a parameter.
    if (!p || (p->kind & 0xFFF0) != kRlParameterKind)
        return 0x20000012;
    LtStatus status = SetAttribute(attributes, 11, Number(LtTypeBitfield, p->typeBits));
    status |= SetAttribute(attributes, 9, Number(LtTypeEnum, p->flags));
    status |= SetAttribute(attributes, 1, Number(LtTypeEnum, p->type));
    status |= SetAttribute(attributes, 2, Text(p->name));
    status |= SetAttribute(attributes, 3, Number(LtTypeNat32, p->uid));
    status |= SetAttribute(attributes, 4, Number(LtTypeNat32, p->version));
    if (status & 2)
        return status;
    status |= Begin(writer, kArgDef, attributes);
    if (status & 2)
        return status;
    // Without the lowest type bit the element is written with its attributes alone: no default,
    // locale texts or constraints follow.
    if (p->typeBits & 0x1) {
        if (p->defaultValue && !IsPointerType(p->type)) {
            auto tagFor = Archive<TypeToTagCodeFn>(RlArchiveFnTypeToTagCode);
            // The tag follows the default's own type, which can differ from the parameter's, as
            // when a double's default is held in its transfer type.
            int32_t code = tagFor ? tagFor(p->defaultValue->type) : -1;
            // A default with no tag marks the status as failed, but the remaining children and the
            // closing call still run, so the element that was begun is also ended.
            if (code == -1)
                status |= 0x2;
            else
                status |= WriteChild(static_cast<LtNat32>(code), writer, p->defaultValue);
        }
        const std::vector<RlParameterLocale *> locales = LocalesInWrittenOrder(p);
        // Only the parts a record has are written: an empty display name
        // would make the definition fail to read back.
        for (RlParameterLocale *record : locales) {
            if (!record->displayName)
                continue;
            LocaleTextValue text{record->displayName, record->locale};
            status |= WriteChild(kLocaleArgName, writer, &text);
        }
        for (RlParameterLocale *record : locales) {
            if (!record->names || record->count == 0)
                continue;
            LocaleNamesValue names{record->names, record->count, record->locale};
            status |= WriteChild(kLocaleNames, writer, &names);
        }
        const LtNat32 tag = ConstraintTagFor(p->type);
        const struct
        {
            LtNat32 slot;
            RlParamConstraint *constraint;
        } slots[] = {{4, p->constraint4}, {3, p->constraint3}};
        // A constraint that does not suit the tag is skipped and noted as 0x100, which lacks bit
        // 2, so the other slot and the end of the element are still written.
        for (const auto &s : slots) {
            if (!s.constraint || !tag)
                continue;
            if (!Writable(s.constraint, tag)) {
                status |= 0x100;
                continue;
            }
            ConstraintValue c{tag, s.slot, s.constraint};
            status |= WriteChild(tag, writer, &c);
        }
    }
    return status | End(writer, kArgDef);
}

LtStatus WriteLocaleArgName(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    auto *v = static_cast<LocaleTextValue *>(value);
    if (!v)
        return 0x20000012;
    LtStatus status = SetAttribute(attributes, 2, Text(v->name));
    status |= SetAttribute(attributes, 1, Text(v->locale));
    return status | Begin(writer, kLocaleArgName, attributes);
}

LtStatus WriteLocaleNames(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    auto *v = static_cast<LocaleNamesValue *>(value);
    if (!v)
        return 0x20000012;
    // The parameter's own name array is lent to the element, not copied, so it must stay unchanged
    // until the write is over.
    LtStatus status = SetAttribute(attributes, 2, Array(32, v->count, v->names));
    status |= SetAttribute(attributes, 1, Text(v->locale));
    return status | Begin(writer, kLocaleNames, attributes);
}

// Reading.

LtData *Attribute(LcElementFrame *element, LtNat32 number, int keep)
{
    auto get = Archive<GetAttributeFn>(RlArchiveFnElementGetAttribute);
    return get ? get(element, number, keep) : nullptr;
}

// A text attribute taken over (the caller frees it), none when absent or
// of another type.
char *TakeText(LcElementFrame *element, LtNat32 number)
{
    // The attribute is first looked at and taken only once its type is known to be text. One of
    // another type thus stays with the element, which goes on owning it.
    LtData *d = Attribute(element, number, 1);
    if (!d || d->type != LtTypeString || !d->value.str)
        return nullptr;
    d = Attribute(element, number, 0);
    return const_cast<char *>(d->value.str);
}

// The reading record of the "ArgDef" element around a child, none when the
// child stands elsewhere.
ReadingRecord *ParentRecord(LcElementFrame *element)
{
    auto parentOf = Archive<GetParentFn>(RlArchiveFnElementGetParent);
    auto codeOf = Archive<GetTagCodeFn>(RlArchiveFnElementGetTagCode);
    auto userData = Archive<GetUserDataFn>(RlArchiveFnElementGetUserData);
    if (!parentOf || !codeOf || !userData)
        return nullptr;
    LcElementFrame *parent = parentOf(element);
    // The tag code is checked before the user data is read, because only under an ArgDef does that
    // number hold a ReadingRecord pointer; under another element the cast would give a wild
    // pointer.
    if (!parent || codeOf(parent) != static_cast<int32_t>(kArgDef))
        return nullptr;
    return reinterpret_cast<ReadingRecord *>(userData(parent));
}

LtStatus BeginArgDef(LcElementFrame *element)
{
    // The archive calls this directly, so the allocation reports failure through null and a status
    // instead of an exception.
    auto *record = new (std::nothrow) ReadingRecord;
    if (!record)
        return 0x20000006;
    if (LtData *type = Attribute(element, 1, 1))
        record->type = type->value.n32;
    auto set = Archive<SetUserDataFn>(RlArchiveFnElementSetUserData);
    if (!set || set(element, reinterpret_cast<intptr_t>(record)) != 0) {
        // Nothing has been gathered yet, so a plain delete is enough and FreeRecord is not needed.
        delete record;
        return 2;
    }
    return 0;
}

LtStatus EndLocaleArgName(LcElementFrame *element, LtStatus status)
{
    if (status & 2)
        return status;
    // Both texts are taken before the parent is looked up, so each exit that does not store them
    // has to free them. Either may be null and is then stored as null.
    char *name = TakeText(element, 2);
    char *locale = TakeText(element, 1);
    ReadingRecord *record = ParentRecord(element);
    if (!record) {
        LiDeallocate(name);
        LiDeallocate(locale);
        return 2;
    }
    // The record owns the texts only once push_back has succeeded. If it throws, they are freed
    // here and the exception ends as a status instead of passing into the archive.
    try {
        record->pairs.push_back({name, locale});
    } catch (...) {
        LiDeallocate(name);
        LiDeallocate(locale);
        return 0x20000006;
    }
    return 0;
}

LtStatus EndLocaleNames(LcElementFrame *element, LtStatus status)
{
    if (status & 2)
        return status;
    // The parent is checked before anything is taken, so this early return has nothing to free.
    ReadingRecord *record = ParentRecord(element);
    if (!record)
        return 2;
    char *locale = TakeText(element, 1);
    char **names = nullptr;
    LtNat32 count = 0;
    LtData *list = Attribute(element, 2, 1);
    if (list && list->type == 32) {
        list = Attribute(element, 2, 0);
        names = static_cast<char **>(list->value.arr.elements);
        // The count is forced to 0 when there is no array, so that the pair always agrees for
        // FreeTexts and the later array value.
        count = names ? list->value.arr.count : 0;
    }
    try {
        record->lists.push_back({locale, names, count});
    } catch (...) {
        LiDeallocate(locale);
        FreeTexts(names, count);
        return 0x20000006;
    }
    return 0;
}

// Bounds and flags of a range from attribute 0's four values per
// component, as the range type keeps them.
LtStatus ModifyRange(RlParamConstraint *c, const ConstraintTag *tag, const LtData *values)
{
    // Base type 8 decides the layout to build, while the attribute's type decides how to read.
    // They differ for byte tags, where uint8_t input becomes LtNat32 bounds.
    LtData base{};
    LiParamConstraintEnquire(c, 8, &base);
    const LtNat32 n = tag->components;
    auto value = [&](LtNat32 i) -> double {
        switch (values->type) {
        case 23:
            return static_cast<const int32_t *>(values->value.arr.elements)[i];
        case 24:
            return static_cast<const uint32_t *>(values->value.arr.elements)[i];
        case 47:
            return static_cast<const uint8_t *>(values->value.arr.elements)[i];
        default:
            return static_cast<const double *>(values->value.arr.elements)[i];
        }
    };
    const bool words = base.value.n32 == LtTypeInt32 || base.value.n32 == LtTypeNat32;
    // There are two bounds per component, at 4 bytes for integer bases and 8 otherwise: 8 bytes
    // for one integer component, 48 for three float or double ones.
    void *bounds = LiAllocate(2 * n * (words ? 4 : 8));
    auto *flags = static_cast<LtBoolean *>(LiAllocate(2 * n * sizeof(LtBoolean)));
    if (!bounds || !flags) {
        LiDeallocate(bounds);
        LiDeallocate(flags);
        return 0x20000006;
    }
    for (LtNat32 i = 0; i < 2 * n; ++i) {
        const double v = value(i);
        if (base.value.n32 == LtTypeInt32)
            static_cast<int32_t *>(bounds)[i] = static_cast<int32_t>(v);
        else if (base.value.n32 == LtTypeNat32)
            static_cast<uint32_t *>(bounds)[i] = static_cast<uint32_t>(v);
        else
            static_cast<double *>(bounds)[i] = v;
        // Flags start after the 2 * n bounds. They come through as doubles whatever the array
        // type, so they are compared with a small threshold: 0 gives 0 and 1 gives 1.
        flags[i] = std::fabs(value(2 * n + i)) >= kFlagThreshold ? 1 : 0;
    }
    LtData count = Number(LtTypeNat32, n), b{}, f{};
    b.type = LtTypeGenericPtr;
    b.value.ptr = bounds;
    f.type = 17;
    f.value.ptr = flags;
    const LtData *args[] = {&count, &b, &f, nullptr};
    LtStatus status = LiParamConstraintModify(c, args);
    // On success the constraint keeps both blocks, so they are released only when it refuses them.
    // The attribute's own array was only read and stays with the element.
    if (status) {
        LiDeallocate(bounds);
        LiDeallocate(flags);
    }
    return status;
}

// The array is passed by pointer without a copy, so the caller must already have taken it from the
// element. On failure it remains the caller's to free.
LtStatus ModifyList(RlParamConstraint *c, const LtData *values)
{
    const LtNat32 count = values->value.arr.count;
    LtData n = Number(LtTypeNat32, count), v{};
    v.type = LtTypeGenericPtr;
    v.value.ptr = values->value.arr.elements;
    const LtData *args[] = {&n, &v, nullptr};
    return LiParamConstraintModify(c, args);
}

LtStatus EndConstraint(LcElementFrame *element, LtStatus status)
{
    if (status & 2)
        return status;
    auto codeOf = Archive<GetTagCodeFn>(RlArchiveFnElementGetTagCode);
    const ConstraintTag *tag = codeOf ? FindConstraintTag(static_cast<LtNat32>(codeOf(element))) : nullptr;
    ReadingRecord *record = ParentRecord(element);
    if (!tag || !record)
        return 2;
    LtNat32 slot = 4;
    if (LtData *given = Attribute(element, 1, 1))
        slot = given->value.n32;
    if (slot != 3 && slot != 4)
        return 0x20000012;
    LtData *values = Attribute(element, 0, 1);
    // A null array is accepted at this point only together with a count of 0, which the two count
    // checks below then refuse for ranges and lists alike.
    if (!values || values->type != tag->arrayType || (values->value.arr.count && !values->value.arr.elements))
        return 0x20000012;
    const LtNat32 count = values->value.arr.count;
    // This check is what lets ModifyRange index up to 4 * components - 1 without testing: a point
    // needs exactly 12 values, an integer range exactly 4.
    if (IsRangeTag(tag) && count != 4 * tag->components)
        return 0x20000012;
    if (!IsRangeTag(tag) && count == 0)
        return 0x20000012;
    RlParamConstraint *c;
    if (IsRangeTag(tag)) {
        c = LiParamConstraintCreate(tag->kitType, LiTypeGetDefaultConstraintType(tag->kitType));
    } else {
        // Texts make a string list; values a constraint of their base type.
        const LtNat32 base =
            tag->code == kConstraintString ? LtTypeString : LiTypeGetBaseType(tag->arrayType);
        c = LiParamConstraintCreate(base, LiTypeGetDefaultConstraintType(base));
    }
    if (!c)
        return 2;
    if (IsRangeTag(tag)) {
        status = ModifyRange(c, tag, values);
    } else {
        // The constraint takes over the attribute's array (and its texts).
        values = Attribute(element, 0, 0);
        status = ModifyList(c, values);
        if (status) {
            LtData lost = *values;
            FreeValueContent(lost);
        }
    }
    if (status) {
        LiParamConstraintDestroy(c);
        return status;
    }
    // This refers to the record's own field, so the assignment below stores into the record. A
    // second constraint for the same slot destroys the first and replaces it.
    RlParamConstraint *&held = slot == 3 ? record->constraint3 : record->constraint4;
    if (held)
        LiParamConstraintDestroy(held);
    held = c;
    return 0;
}

// The nameless value the children handed up, taken over; Null when none.
LtData TakeDefault(LcElementFrame *element)
{
    LtData taken{};
    auto valuesOf = Archive<GetValuesFn>(RlArchiveFnElementGetValues);
    LcValueRing *ring = valuesOf ? valuesOf(element) : nullptr;
    // The walk begins at the ring's head and stops at the first value that qualifies; later ones
    // are left in place.
    for (LcValueRing::Node *n = ring ? ring->Head() : nullptr; n; n = n->next) {
        // Only a value tag's record holds an LtData: the children may also
        // hand up images, shaders, views or elements kept unread, under
        // codes below the caller-defined ones too.
        if (n->record.code <= 0 || n->record.code >= 0x10000 || !n->record.value ||
            !RlArchiveIsValueTagCode(n->record.code))
            continue;
        auto *value = static_cast<LtData *>(n->record.value);
        taken = *value;
        LiDataDestroy(value);
        // Clearing the node keeps the ring from holding a pointer to the value just destroyed.
        n->record = RlArchiveValue{};
        break;
    }
    return taken;
}

LtStatus EndArgDef(LcElementFrame *element, LtStatus status)
{
    auto userData = Archive<GetUserDataFn>(RlArchiveFnElementGetUserData);
    auto *record = userData ? reinterpret_cast<ReadingRecord *>(userData(element)) : nullptr;
    // The element forgets the record before anything else happens, because each path from here
    // frees it and the element must not keep a stale pointer.
    if (auto set = Archive<SetUserDataFn>(RlArchiveFnElementSetUserData))
        set(element, 0);
    if ((status & 2) || !record) {
        FreeRecord(record);
        // A missing record is a failure even if the archive reported none: a status of 0 becomes
        // 2. Otherwise the failing status is passed on unchanged.
        return record ? status : (status | 2);
    }
    LtData *nameAttribute = Attribute(element, 2, 1);
    // The name stays in the element's memory and is only lent to LiParameterCreate, so it is not
    // freed here.
    const char *name =
        nameAttribute && nameAttribute->type == LtTypeString ? nameAttribute->value.str : nullptr;
    LtData *uid = Attribute(element, 3, 1);
    LtData *version = Attribute(element, 4, 1);
    LtData *flags = Attribute(element, 9, 1);
    LtData *typeBits = Attribute(element, 11, 1);
    LtNat32 type = record->type;
    LtData value = TakeDefault(element);
    LtStatus result = 0;
    // A parameter does not own an array default: one read cannot be kept.
    if (IsArrayType(value.type))
        FreeValueContent(value);
    // A default is kept in its type's transfer type (an LtDouble's as
    // LtFloat): only a value of neither type overrides the stored type.
    if (value.type != LtTypeNull && value.type != type && value.type != LiTypeGetTransferType(type)) {
        type = value.type;
        // This bit is returned at the very end to report the changed type. It does not contain bit
        // 2, so the definition still counts as read.
        result |= 0x20000000;
    }
    RlParameter *p = nullptr;
    // Absent attributes get fallbacks: type bits 1, flags 0, kDefaultVersion and uid 0. The 1 is
    // the same bit that makes WriteArgDef write children.
    status = LiParameterCreate(typeBits ? typeBits->value.n32 : 1, type, flags ? flags->value.n32 : 0, name,
                               value.type != LtTypeNull ? &value : nullptr,
                               version ? version->value.n32 : kDefaultVersion, uid ? uid->value.n32 : 0, &p);
    FreeValueContent(value);
    if (status) {
        FreeRecord(record);
        return status;
    }
    // The texts go back in the order the parameter had them: the writer
    // puts the last locale first.
    LtStatus last = 0;
    // Gives the positions 1 to count - 1 and then 0. Three texts stored as C, A, B are visited as
    // 1, 2, 0 and so set as A, B, C. One text gives just 0, and none gives an empty list.
    auto order = [](size_t count) {
        std::vector<size_t> at;
        for (size_t i = 1; i < count; ++i)
            at.push_back(i);
        if (count)
            at.push_back(0);
        return at;
    };
    for (size_t i : order(record->pairs.size())) {
        auto &pair = record->pairs[i];
        LtData locale = Text(pair.locale), text = Text(pair.name);
        last = LiParameterSetArg(p, kRlArgLocaleName, &locale, &text);
    }
    // This uses the type the parameter was created with, which may have come from its default
    // instead of the stored attribute.
    const char *listName = type == LtTypeBitfield ? kRlArgBitfieldNames : kRlArgEnumNames;
    for (size_t i : order(record->lists.size())) {
        auto &list = record->lists[i];
        LtData locale = Text(list.locale), names = Array(32, list.count, list.names);
        last = LiParameterSetArg(p, listName, &locale, &names);
    }
    if (last & 2) {
        LiParameterDestroy(p, 0);
        FreeRecord(record);
        return last;
    }
    const struct
    {
        LtNat32 kind;
        // Being a reference to the record's field, this lets the loop clear the record itself
        // through the table.
        RlParamConstraint *&held;
    } slots[] = {{3, record->constraint3}, {4, record->constraint4}};
    for (const auto &s : slots) {
        if (!s.held)
            continue;
        LtData c{};
        c.type = LtTypeGenericPtr;
        c.value.ptr = s.held;
        if (LtStatus installed = LiParameterOverride(p, s.kind, &c)) {
            // A refused constraint is still in the record and is freed with it, while one
            // installed earlier has been cleared there and belongs to the parameter being
            // destroyed.
            LiParameterDestroy(p, 0);
            FreeRecord(record);
            return installed;
        }
        // The parameter holds it now.
        s.held = nullptr;
    }
    FreeRecord(record);
    auto give = Archive<ReturnValueFn>(RlArchiveFnElementReturnValue);
    status = give ? give(element, p) : 2;
    // The parameter passes to the element only when the call returns 0. Otherwise, or when the
    // archive function is missing, it is still owned here and must be destroyed.
    if (status) {
        LiParameterDestroy(p, 0);
        return status;
    }
    return result;
}

// Clearing the value after destroying it lets the same record come through again without a second
// destroy.
void FreeArgDef(RlArchiveValue *record)
{
    if (record && record->value)
        LiParameterDestroy(static_cast<RlParameter *>(record->value), 0);
    if (record)
        record->value = nullptr;
}

// A definition met again through a back-reference gets a clone of its own,
// so no two records own one parameter.
void *ShareArgDef(RlArchiveValue *record)
{
    auto *p = record ? static_cast<RlParameter *>(record->value) : nullptr;
    RlParameter *copy = nullptr;
    // The clone keeps the original's type bits and uid. With no record or no value the call is
    // skipped and the null set above is returned.
    if (p)
        LiParameterClone(p, p->typeBits, nullptr, nullptr, 0, p->uid, &copy);
    return copy;
}

// With store 0 it hands out the object the parameter holds; otherwise it puts *kept in its place.
LtStatus ExchangeArgDef(RlArchiveValue *record, int store, LcUnknownElement **kept)
{
    auto *p = record ? static_cast<RlParameter *>(record->value) : nullptr;
    if (!p || !kept)
        return 0x20000012;
    if (!store) {
        *kept = static_cast<LcUnknownElement *>(p->archiveObject);
        return 0;
    }
    // The old object is released only if it differs from the new one. Storing the same object
    // again would otherwise release the very one that is kept.
    if (p->archiveObject && *kept != p->archiveObject) {
        if (auto release = Archive<ObjectReleaseFn>(RlArchiveFnObjectRelease))
            release(static_cast<LcUnknownElement *>(p->archiveObject));
    }
    p->archiveObject = *kept;
    return 0;
}

void FreeConstraintValue(RlArchiveValue *record)
{
    if (record && record->value)
        LiParamConstraintDestroy(static_cast<RlParamConstraint *>(record->value));
    if (record)
        record->value = nullptr;
}

} // namespace

LtStatus RlArgDefRegisterTags()
{
    auto find = Archive<TagFindFn>(RlArchiveFnTagFind);
    auto reg = Archive<RegisterFn>(RlArchiveFnUserTagRegister);
    auto regEx = Archive<RegisterExFn>(RlArchiveFnUserTagRegisterEx);
    auto addArg = Archive<AddArgFn>(RlArchiveFnUserTagAddArg);
    // A tag already found under kArgDef means registration has been done, so repeated calls return
    // 0 and change nothing. The same quiet result covers an archive module that is not ready.
    if (LiModuleIsInitialised(150, 0) != 0 || !find || !reg || !regEx || !addArg || find(kArgDef))
        return 0;
    LcTagIntBase *tag = regEx(kArgDef, "ArgDef", kArgDefTagVersion, BeginArgDef, EndArgDef, WriteArgDef,
                              FreeArgDef, ShareArgDef, ExchangeArgDef, nullptr);
    if (!tag)
        return 0x20000006;
    static const struct
    {
        LtNat32 number;
        const char *name;
        LtNat32 type;
    } kArgDefAttributes[] = {
        {1, "type", LtTypeEnum},        {2, "name", LtTypeString},         {3, "uid", LtTypeNat32},
        {4, "liversion", LtTypeNat32},  {5, "liobsolete", LtTypeNat32},    {6, "liscale", LtTypeFloat},
        {7, "liangle", LtTypeFloat},    {8, "liuses", LtTypeNat32},        {9, "liflags", LtTypeEnum},
        {10, "liextended", LtTypeEnum}, {11, "param_type", LtTypeBitfield}};
    LtStatus status = 0;
    // Numbers and types here must agree with those used in WriteArgDef, BeginArgDef and EndArgDef,
    // which address attributes by number and never by name.
    for (const auto &a : kArgDefAttributes)
        status |= addArg(tag, a.number, a.name, a.type);
    // The child tags have no begin callback: their attributes are read when the element ends,
    // straight into the parent's record.
    if (!(tag = reg(kLocaleArgName, "LocaleArgName", nullptr, EndLocaleArgName, WriteLocaleArgName, nullptr,
                    nullptr, nullptr, nullptr)))
        return 0x20000006;
    status |= addArg(tag, 2, "name", LtTypeString) | addArg(tag, 1, "locale", LtTypeString);
    if (!(tag = reg(kLocaleNames, "LocaleNames", nullptr, EndLocaleNames, WriteLocaleNames, nullptr, nullptr,
                    nullptr, nullptr)))
        return 0x20000006;
    status |= addArg(tag, 2, "names", 32) | addArg(tag, 1, "locale", LtTypeString);
    // All constraint tags share the same callbacks, which find their row again by tag code.
    // Attribute 0 is declared without a name and with the row's array type, the type EndConstraint
    // insists on.
    for (const auto &c : kConstraintTags) {
        if (!(tag = reg(c.code, c.name, nullptr, EndConstraint, WriteConstraint, FreeConstraintValue, nullptr,
                        nullptr, nullptr)))
            return 0x20000006;
        status |= addArg(tag, 1, "type", LtTypeEnum) | addArg(tag, 0, nullptr, c.arrayType);
    }
    // From 0x10002 to 0x1000F there are 14 codes, so the table must have 14 rows. Adding a tag
    // means moving kLastConstraintTag as well, or this stops the build.
    static_assert(sizeof kConstraintTags / sizeof kConstraintTags[0] ==
                  kLastConstraintTag - kFirstConstraintTag + 1);
    return status;
}
