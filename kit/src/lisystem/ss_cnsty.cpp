// The built-in parameter constraint types the kit registers when it
// initialises: numeric ranges per component (1), lists of texts (3),
// enumerations with optional display names (2) and bit fields (4, a copy
// of 2 with its own check).
//
// Their texts go into a buffer of kRlConstraintTextSize bytes. Ranges of
// many components or long names would not fit, so every printer writes
// through a bounded sink that cuts the text with "…" at a character
// boundary instead of writing past the buffer.
#include "limemman.h"
#include "ss_cnstr.h"
#include "ss_state.h"

#include <cstdarg>
#include <cstring>

namespace
{

// Bounded text into a kRlConstraintTextSize buffer; a text that does not
// fit ends in "…" (UTF-8), never in a split character.
class TextSink
{
public:
    // Ends the text at once, so the buffer holds a valid empty string even if nothing is added.
    explicit TextSink(char *buffer) : m_buffer(buffer) { m_buffer[0] = 0; }
    // Appends formatted text at m_at, or cuts the whole text for good. The attribute counts the
    // hidden this as argument 1, which makes the format number 2.
    void Add(const char *format, ...) __attribute__((format(printf, 2, 3)))
    {
        // After a cut nothing more is added, so the ellipsis stays the last character even when a
        // later piece would be short.
        if (m_cut)
            return;
        va_list args;
        va_start(args, format);
        const size_t room = kRlConstraintTextSize - m_at;
        int n = std::vsnprintf(m_buffer + m_at, room, format, args);
        va_end(args);
        // vsnprintf returns the length without the terminator, so a length equal to the room is
        // already too long: with 10 bytes left, 9 characters fit and 10 lead to the cut.
        if (n >= 0 && static_cast<size_t>(n) < room) {
            m_at += static_cast<size_t>(n);
            return;
        }
        Cut();
    }

private:
    void Cut()
    {
        static const char kEllipsis[] = "\xE2\x80\xA6";
        // The array size includes the terminating zero, so this leaves exactly four bytes: three
        // for the ellipsis and one for the end of the text.
        size_t end = kRlConstraintTextSize - sizeof kEllipsis;
        // Bytes of the form 10xxxxxx continue a UTF-8 character. Stepping back to its first byte
        // makes the ellipsis replace the whole character; a two-byte character straddling the
        // position is dropped, not halved.
        while (end > 0 && (static_cast<unsigned char>(m_buffer[end]) & 0xC0) == 0x80)
            --end;
        std::memcpy(m_buffer + end, kEllipsis, sizeof kEllipsis);
        m_cut = true;
    }
    char *m_buffer;
    size_t m_at = 0;
    bool m_cut = false;
};

// Range (type 1): bounds per component, a minimum and a maximum each, in
// the base type (32-bit words for LtInt32 and LtNat32, doubles otherwise),
// and two presence flags per component.
struct RangeConstraint
{
    // Must stay the first member, because the functions cast between a pointer to the head and one
    // to the whole structure. The same holds for the other two structures.
    RlParamConstraint head;
    LtNat32 count;
    // Component i has its minimum at 2 * i and its maximum at 2 * i + 1, and flags uses the same
    // places. Three components thus need six entries in each array.
    void *bounds;
    LtNat32 baseType;
    LtBoolean *flags;
};

// Enumeration (2), bit field (4) and shader (5): values with optional names.
struct EnumConstraint
{
    RlParamConstraint head;
    LtNat32 count;
    LtNat32 *values;
    char **names;
};

// String list (3).
struct StringListConstraint
{
    RlParamConstraint head;
    LtNat32 count;
    char **texts;
};

// Used both for the component count of a new range and for the number of components a value brings
// to RangeCheck, so a type added here changes both together.
bool IsTriple(LtNat32 type)
{
    return type == LtTypeColour || type == LtTypeVector || type == LtTypePoint || type == 42 || type == 43;
}

// Must agree with the element types that RangeCheck and PrintBound read, since RangeCompare works
// out the length of the bounds array from it.
size_t BoundSize(LtNat32 baseType)
{
    return baseType == LtTypeInt32 || baseType == LtTypeNat32 ? 4 : 8;
}

// The n-th modify argument of the given type, or none.
const LtData *Arg(const LtData *const *args, int n, LtNat32 type)
{
    if (!args)
        return nullptr;
    // A null entry may be the end of the list, so nothing behind it is read: argument 2 is looked
    // at only if arguments 0 and 1 are present.
    for (int i = 0; i < n; ++i)
        if (!args[i])
            return nullptr;
    return args[n] && args[n]->type == type ? args[n] : nullptr;
}

// The count must be the one the array was stored with, so callers free the old texts before they
// change the count.
void FreeTexts(char **texts, LtNat32 count)
{
    if (!texts)
        return;
    for (LtNat32 i = 0; i < count; ++i)
        LiDeallocate(texts[i]);
    LiDeallocate(texts);
}

// Range.

RlParamConstraint *RangeCreate(LtNat32 dataType)
{
    switch (dataType) {
    case LtTypeInt32:
    case LtTypeNat32:
    case LtTypeFloat:
    case LtTypeDouble:
    case LtTypeColour:
    case LtTypeVector:
    case LtTypePoint:
    case 42:
    case 43:
        break;
    default:
        return nullptr;
    }
    auto *r = static_cast<RangeConstraint *>(LiAllocate(sizeof(RangeConstraint)));
    if (!r)
        return nullptr;
    // Null bounds and flags mean that no range has been set yet; the check, print and compare
    // functions test for that.
    std::memset(r, 0, sizeof *r);
    r->baseType = LiTypeGetBaseType(dataType);
    // A triple type is tied to three components from the start. For a scalar type 0 leaves the
    // count open until the first modify supplies it.
    r->count = IsTriple(dataType) ? 3 : 0;
    return &r->head;
}

void RangeDestroy(RlParamConstraint *c)
{
    auto *r = reinterpret_cast<RangeConstraint *>(c);
    LiDeallocate(r->bounds);
    LiDeallocate(r->flags);
    LiDeallocate(r);
}

// Takes a count, the bounds and the presence flags. The constraint keeps the two arrays themselves
// and later releases them with LiDeallocate, so the caller must hand over memory that suits it,
// with two entries per component, and give up ownership. All tests come before the release, so a
// refused call leaves the old range in force.
LtStatus RangeModify(RlParamConstraint *c, const LtData *const *args)
{
    auto *r = reinterpret_cast<RangeConstraint *>(c);
    const LtData *count = Arg(args, 0, LtTypeNat32);
    const LtData *bounds = Arg(args, 1, LtTypeGenericPtr);
    const LtData *flags = Arg(args, 2, 17);
    if (!count || !bounds || !flags || !bounds->value.ptr || !flags->value.ptr)
        return 0x20000012;
    // Once the count is not zero it can't change: a colour range refuses a count of 1, and a
    // scalar range set with 1 refuses 3 later.
    if (r->count != 0 && count->value.n32 != r->count)
        return 0x20000012;
    LiDeallocate(r->bounds);
    LiDeallocate(r->flags);
    r->count = count->value.n32;
    r->bounds = bounds->value.ptr;
    r->flags = static_cast<LtBoolean *>(flags->value.ptr);
    return 0;
}

// Tells whether a value can be read in the form the bounds have. Signed and unsigned words don't
// mix, because -1 read as unsigned would be 4294967295 and would pass a minimum of 0.
bool SuitsBase(LtNat32 base, LtNat32 value)
{
    switch (base) {
    case LtTypeFloat:
        return value == LtTypeFloat || value == LtTypeColour || value == LtTypeVector || value == LtTypePoint;
    case LtTypeDouble:
        return value == LtTypeDouble || value == 42 || value == 43;
    case LtTypeInt32:
    case LtTypeNat32:
        return value == base;
    default:
        return false;
    }
}

// The status says whether the value could be judged at all, and valid holds the verdict. A value
// out of range therefore gives status 0 with valid 0, while an unsuitable type or a range not yet
// set gives the error status.
LtStatus RangeCheck(RlParamConstraint *c, const LtData *value, int *valid)
{
    auto *r = reinterpret_cast<RangeConstraint *>(c);
    *valid = 0;
    // A value carries one component, or three for the triple types; a
    // range of more components than the value has cannot judge it.
    const LtNat32 components = IsTriple(value->type) ? 3 : 1;
    if (!SuitsBase(r->baseType, value->type) || r->count == 0 || r->count > components || !r->bounds ||
        !r->flags)
        return 0x20000012;
    *valid = 1;
    // Stops at the first component out of bounds. With bounds 0 to 1 on three components and the
    // value (0.5, 1.5, 0.2), component 1 exceeds entry 3 and component 2 is not looked at.
    for (LtNat32 i = 0; i < r->count && *valid; ++i) {
        const bool hasMin = r->flags[2 * i] != 0, hasMax = r->flags[2 * i + 1] != 0;
        if (r->baseType == LtTypeInt32) {
            const auto *b = static_cast<const int32_t *>(r->bounds);
            // Both bounds are inclusive, and a bound whose flag is off is not compared, whatever
            // number stands in its place.
            if ((hasMin && value->value.i32 < b[2 * i]) || (hasMax && value->value.i32 > b[2 * i + 1]))
                *valid = 0;
        } else if (r->baseType == LtTypeNat32) {
            const auto *b = static_cast<const uint32_t *>(r->bounds);
            if ((hasMin && value->value.n32 < b[2 * i]) || (hasMax && value->value.n32 > b[2 * i + 1]))
                *valid = 0;
        } else {
            const auto *b = static_cast<const double *>(r->bounds);
            const double v = value->value.v[i];
            // Written so that NaN fails both tests.
            if ((hasMin && !(v >= b[2 * i])) || (hasMax && !(v <= b[2 * i + 1])))
                *valid = 0;
        }
    }
    return 0;
}

// The position counts single bounds, not components: 2 * i for a minimum and 2 * i + 1 for a
// maximum. Doubles are printed with %g, to six significant digits, so 0.123456789 appears as
// 0.123457 and the text can't serve to restore a bound.
void PrintBound(TextSink &sink, const RangeConstraint *r, LtNat32 at)
{
    if (r->baseType == LtTypeInt32)
        sink.Add("%d", static_cast<const int32_t *>(r->bounds)[at]);
    else if (r->baseType == LtTypeNat32)
        sink.Add("%u", static_cast<const uint32_t *>(r->bounds)[at]);
    else
        sink.Add("%g", static_cast<const double *>(r->bounds)[at]);
}

// One component from 0 to 1 gives "[ 0, 1 ]". Several are joined by commas inside braces, and a
// bound whose flag is off appears as -inf or inf.
LtStatus RangePrint(RlParamConstraint *c, char *buffer)
{
    auto *r = reinterpret_cast<RangeConstraint *>(c);
    TextSink sink(buffer);
    // %g takes its decimal character from the locale, so this object must exist before the first
    // bound is printed and live until the last.
    RlCLocaleScope cLocale;
    if (r->count > 1)
        sink.Add("{ ");
    // A triple range that was never modified has a count of 3 but no arrays, hence the pointer
    // tests in the loop condition.
    for (LtNat32 i = 0; i < r->count && r->bounds && r->flags; ++i) {
        if (i)
            sink.Add(", ");
        sink.Add("[ ");
        if (r->flags[2 * i])
            PrintBound(sink, r, 2 * i);
        else
            sink.Add("-inf");
        sink.Add(", ");
        if (r->flags[2 * i + 1])
            PrintBound(sink, r, 2 * i + 1);
        else
            sink.Add("inf");
        sink.Add(" ]");
    }
    if (r->count > 1)
        sink.Add(" }");
    return 0;
}

// Codes 7 and 9 lend the constraint's own arrays. They stay its property and become invalid with
// the next successful modify or when the constraint is destroyed.
LtStatus RangeEnquire(RlParamConstraint *c, LtNat32 code, LtData *out)
{
    auto *r = reinterpret_cast<RangeConstraint *>(c);
    switch (code) {
    case 6:
        out->type = LtTypeNat32;
        out->value.n32 = r->count;
        return 0;
    case 7:
        out->type = LtTypeGenericPtr;
        out->value.ptr = r->bounds;
        return 0;
    case 8:
        out->type = LtTypeEnum;
        out->value.n32 = r->baseType;
        return 0;
    case 9:
        out->type = 17;
        out->value.ptr = r->flags;
        return 0;
    default:
        out->type = LtTypeNull;
        return 0x20000012;
    }
}

LtStatus RangeCompare(RlParamConstraint *a, RlParamConstraint *b, int *equal)
{
    auto *x = reinterpret_cast<RangeConstraint *>(a);
    auto *y = reinterpret_cast<RangeConstraint *>(b);
    *equal = 0;
    if (x->count != y->count || x->baseType != y->baseType)
        return 0;
    const size_t n = x->count;
    // Two ranges with no components have nothing to compare and are equal, whether or not they
    // have arrays.
    if (n == 0) {
        *equal = 1;
        return 0;
    }
    if (!x->bounds || !y->bounds || !x->flags || !y->flags)
        return 0;
    *equal = std::memcmp(x->flags, y->flags, 2 * n * sizeof(LtBoolean)) == 0 &&
             std::memcmp(x->bounds, y->bounds, 2 * n * BoundSize(x->baseType)) == 0;
    return 0;
}

// Enumeration and bit field.

RlParamConstraint *EnumCreate(LtNat32 dataType)
{
    if (dataType != LtTypeEnum && dataType != LtTypeBoolean && dataType != LtTypeBitfield &&
        dataType != LtTypeShader)
        return nullptr;
    auto *e = static_cast<EnumConstraint *>(LiAllocate(sizeof(EnumConstraint)));
    if (e)
        std::memset(e, 0, sizeof *e);
    return e ? &e->head : nullptr;
}

void EnumDestroy(RlParamConstraint *c)
{
    auto *e = reinterpret_cast<EnumConstraint *>(c);
    LiDeallocate(e->values);
    FreeTexts(e->names, e->count);
    LiDeallocate(e);
}

// Takes a count above zero, the values and optionally the names, and keeps the arrays it is given.
// Each name is later released singly and then the array, so each must be an allocation of its own.
LtStatus EnumModify(RlParamConstraint *c, const LtData *const *args)
{
    auto *e = reinterpret_cast<EnumConstraint *>(c);
    const LtData *count = Arg(args, 0, LtTypeNat32);
    const LtData *values = Arg(args, 1, LtTypeGenericPtr);
    if (!count || count->value.n32 == 0 || !values || !values->value.ptr)
        return 0x20000012;
    const LtData *names = Arg(args, 2, LtTypeGenericPtr);
    // Tells names left out from names of the wrong type: a null entry is accepted, anything but a
    // generic pointer is refused. args can be read directly here because the count was already
    // found in it.
    if (!names && args[2])
        return 0x20000012;
    LiDeallocate(e->values);
    // Has to come before the new count is stored, since the old array is as long as the old count.
    FreeTexts(e->names, e->count);
    e->count = count->value.n32;
    e->values = static_cast<LtNat32 *>(values->value.ptr);
    e->names = names ? static_cast<char **>(names->value.ptr) : nullptr;
    return 0;
}

// The type number is tested as well as the value, so a type cloned under a number other than 2 or
// 5 can't judge enumeration values with this function.
LtStatus EnumCheck(RlParamConstraint *c, const LtData *value, int *valid)
{
    auto *e = reinterpret_cast<EnumConstraint *>(c);
    const LtNat32 number = c->type->id;
    if (e->count && (number == kRlConstraintEnum || number == kRlConstraintShader) &&
        value->type == LtTypeEnum) {
        *valid = 0;
        for (LtNat32 i = 0; i < e->count; ++i)
            if (e->values[i] == value->value.n32)
                *valid = 1;
        return 0;
    }
    // A boolean is accepted whatever values are listed, even when the list is empty.
    if (value->type == LtTypeBoolean) {
        *valid = 1;
        return 0;
    }
    *valid = 0;
    return 0x20000012;
}

LtStatus BitfieldCheck(RlParamConstraint *c, const LtData *value, int *valid)
{
    auto *e = reinterpret_cast<EnumConstraint *>(c);
    *valid = 0;
    if (e->count == 0 || c->type->id != kRlConstraintBitfield || value->type != LtTypeBitfield)
        return 0x20000012;
    // A single value is a mask of permitted bits. With 0x0F, the value 0x05 leaves no bit outside
    // and is valid, 0x15 leaves 0x10 and is not, and 0 is valid.
    if (e->count == 1) {
        *valid = (value->value.n32 & ~e->values[0]) == 0;
        return 0;
    }
    // With several values the number must equal one of them as a whole: if 1 and 2 are listed, 3
    // is not valid, and 0 only if it is listed.
    for (LtNat32 i = 0; i < e->count; ++i)
        if (e->values[i] == value->value.n32)
            *valid = 1;
    return 0;
}

LtStatus EnumPrint(RlParamConstraint *c, char *buffer)
{
    auto *e = reinterpret_cast<EnumConstraint *>(c);
    TextSink sink(buffer);
    sink.Add("{ ");
    for (LtNat32 i = 0; i < e->count; ++i) {
        if (i)
            sink.Add(", ");
        // Names go through %s and not in as the format, so a percent sign in a name is printed as
        // it is. A null name leaves its place empty.
        if (e->names)
            sink.Add("%s", e->names[i] ? e->names[i] : "");
        else
            sink.Add("%u", e->values[i]);
    }
    sink.Add(" }");
    return 0;
}

// Code 8 gives the names here, but the base type in a range, so a caller must know the
// constraint's type before reading the answer. The arrays remain the constraint's own.
LtStatus EnumEnquire(RlParamConstraint *c, LtNat32 code, LtData *out)
{
    auto *e = reinterpret_cast<EnumConstraint *>(c);
    switch (code) {
    case 6:
        out->type = LtTypeNat32;
        out->value.n32 = e->count;
        return 0;
    case 7:
        out->type = LtTypeGenericPtr;
        out->value.ptr = e->values;
        return 0;
    case 8:
        out->type = LtTypeGenericPtr;
        out->value.ptr = e->names;
        return 0;
    default:
        out->type = LtTypeNull;
        return 0x20000012;
    }
}

// Values must match in number and order: 1, 2 differs from 2, 1. Names play no part, so two
// enumerations that only display differently are equal.
LtStatus EnumCompare(RlParamConstraint *a, RlParamConstraint *b, int *equal)
{
    auto *x = reinterpret_cast<EnumConstraint *>(a);
    auto *y = reinterpret_cast<EnumConstraint *>(b);
    *equal = x->count == y->count &&
             (x->count == 0 || std::memcmp(x->values, y->values, x->count * sizeof(LtNat32)) == 0);
    return 0;
}

// String list.

RlParamConstraint *StringCreate(LtNat32 dataType)
{
    if (dataType != LtTypeString)
        return nullptr;
    auto *s = static_cast<StringListConstraint *>(LiAllocate(sizeof(StringListConstraint)));
    if (s)
        std::memset(s, 0, sizeof *s);
    return s ? &s->head : nullptr;
}

void StringDestroy(RlParamConstraint *c)
{
    auto *s = reinterpret_cast<StringListConstraint *>(c);
    FreeTexts(s->texts, s->count);
    LiDeallocate(s);
}

// Works like EnumModify without the names: the arguments are tested first, then the old texts are
// freed by the old count, and the new array and its texts become the constraint's own.
LtStatus StringModify(RlParamConstraint *c, const LtData *const *args)
{
    auto *s = reinterpret_cast<StringListConstraint *>(c);
    const LtData *count = Arg(args, 0, LtTypeNat32);
    const LtData *texts = Arg(args, 1, LtTypeGenericPtr);
    if (!count || count->value.n32 == 0 || !texts || !texts->value.ptr)
        return 0x20000012;
    FreeTexts(s->texts, s->count);
    s->count = count->value.n32;
    s->texts = static_cast<char **>(texts->value.ptr);
    return 0;
}

LtStatus StringCheck(RlParamConstraint *c, const LtData *value, int *valid)
{
    auto *s = reinterpret_cast<StringListConstraint *>(c);
    *valid = 0;
    // A list of fewer than two texts gives the same status as a value of the wrong type, which
    // differs from status 0 with valid 0 for a text that is not in the list.
    if (s->count < 2 || c->type->id != kRlConstraintStringList || value->type != LtTypeString)
        return 0x20000012;
    // A null string matches nothing, so it is judged invalid without an error. Texts must match
    // exactly, including case.
    for (LtNat32 i = 0; i < s->count && value->value.str; ++i)
        if (s->texts[i] && std::strcmp(s->texts[i], value->value.str) == 0)
            *valid = 1;
    return 0;
}

LtStatus StringPrint(RlParamConstraint *c, char *buffer)
{
    auto *s = reinterpret_cast<StringListConstraint *>(c);
    TextSink sink(buffer);
    sink.Add("{ ");
    // Every text after the first brings its own comma, so the texts a and b give "{ 'a', 'b' }".
    for (LtNat32 i = 0; i < s->count; ++i)
        sink.Add(i ? ", '%s'" : "'%s'", s->texts[i] ? s->texts[i] : "");
    sink.Add(" }");
    return 0;
}

LtStatus StringEnquire(RlParamConstraint *c, LtNat32 code, LtData *out)
{
    auto *s = reinterpret_cast<StringListConstraint *>(c);
    switch (code) {
    case 6:
        out->type = LtTypeNat32;
        out->value.n32 = s->count;
        return 0;
    case 7:
        out->type = LtTypeGenericPtr;
        out->value.ptr = s->texts;
        return 0;
    default:
        out->type = LtTypeNull;
        return 0x20000012;
    }
}

// Order matters, and a null text equals only another null text, although StringPrint shows null
// and empty alike.
LtStatus StringCompare(RlParamConstraint *a, RlParamConstraint *b, int *equal)
{
    auto *x = reinterpret_cast<StringListConstraint *>(a);
    auto *y = reinterpret_cast<StringListConstraint *>(b);
    *equal = x->count == y->count;
    for (LtNat32 i = 0; *equal && i < x->count; ++i) {
        const char *p = x->texts[i], *q = y->texts[i];
        *equal = (!p && !q) || (p && q && std::strcmp(p, q) == 0);
    }
    return 0;
}

// The cast removes the signature, so the compiler can't tell whether a function suits its slot.
// ss_cnstr.cpp casts back by slot number before calling, and the call is only defined if that type
// is the function's real one.
template <typename F>
LtFunc Fn(F f)
{
    return reinterpret_cast<LtFunc>(f);
}

// Runs the whole sequence for one type, so no other type may be pending when it is called. Null
// entries are skipped, because a new record already has empty slots.
LtStatus Register(LtNat32 number, const LtFunc (&slots)[8])
{
    LtStatus status = LiParamConstraintTypeCreate(number);
    for (LtNat32 slot = 0; slot < 8 && status == 0; ++slot)
        if (slots[slot])
            status |= LiParamConstraintTypeSetFunc(slot, slots[slot]);
    return status | LiParamConstraintTypeCommit();
}

} // namespace

LtStatus RlParamConstraintTypesInitialise()
{
    // The collection comes into being with the first commit, so its presence means that types are
    // already registered, and a second call is refused.
    if (!g_rlState || g_rlState->constraintTypes)
        return 0x20000012;
    // The entries follow the slot numbers: check, convert, create, destroy, enquire, modify,
    // print, compare. Convert is empty in all three tables, so values reach the check functions
    // unconverted.
    const LtFunc range[8] = {Fn(RangeCheck),   nullptr,         Fn(RangeCreate), Fn(RangeDestroy),
                             Fn(RangeEnquire), Fn(RangeModify), Fn(RangePrint),  Fn(RangeCompare)};
    const LtFunc strings[8] = {Fn(StringCheck),   nullptr,          Fn(StringCreate), Fn(StringDestroy),
                               Fn(StringEnquire), Fn(StringModify), Fn(StringPrint),  Fn(StringCompare)};
    const LtFunc enums[8] = {Fn(EnumCheck),   nullptr,        Fn(EnumCreate), Fn(EnumDestroy),
                             Fn(EnumEnquire), Fn(EnumModify), Fn(EnumPrint),  Fn(EnumCompare)};
    LtStatus status = Register(kRlConstraintRange, range);
    status |= Register(kRlConstraintStringList, strings);
    status |= Register(kRlConstraintEnum, enums);
    // Cloning finds its source among the committed types, so the enumeration must be registered
    // before this line.
    LtStatus bitfield = LiParamConstraintTypeClone(kRlConstraintBitfield, kRlConstraintEnum);
    if (bitfield == 0)
        bitfield = LiParamConstraintTypeSetFunc(RlConstraintSlotCheck, Fn(BitfieldCheck));
    status |= bitfield | LiParamConstraintTypeCommit();
    return status;
}
