// Parameters: the definition of one named, typed argument of a shader or
// other configurable object, with its default, two counted constraints and
// display texts per locale, set and read through the reserved argument
// names "RLD:locale name", "RLD:enum names" and "RLD:bitfield names".
#include "limemman.h"
#include "ss_param.h"
#include "ss_state.h"

#include <cstring>
#include <string>

namespace
{

// LiParameterCreate refuses a version with either of these bits set, for example 0x401.
// LiParameterClone goes through the same check.
constexpr LtNat32 kVersionStateFlags = 0x400 | 0x800;

// Null comes back both for null text and for a failed allocation, so callers that accept null text
// test the input first to tell the two apart.
char *CopyText(const char *text)
{
    if (!text)
        return nullptr;
    size_t n = std::strlen(text) + 1;
    auto *copy = static_cast<char *>(LiAllocate(n));
    if (copy)
        std::memcpy(copy, text, n);
    return copy;
}

// The low four bits of kind are ignored, so 0x1120 to 0x112F pass, as do values that differ above
// the low 16 bits.
bool IsParameter(const RlParameter *p)
{
    return p && (p->kind & 0xFFF0) == kRlParameterKind;
}

bool SameLocale(const char *a, const char *b)
{
    return (!a && !b) || (a && b && std::strcmp(a, b) == 0);
}

// Count is the number of entries that have been filled in, which can be less than the size of the
// array when LiParameterSetArg gives up halfway.
void FreeNames(char **names, LtNat32 count)
{
    if (!names)
        return;
    for (LtNat32 i = 0; i < count; ++i)
        LiDeallocate(names[i]);
    LiDeallocate(names);
}

// Takes an untyped pointer because LiParameterDestroy hands it to the reference ring as the
// callback that frees a record. AppendLocale also calls it directly for a record that never
// reached the ring.
void FreeLocale(void *data)
{
    auto *record = static_cast<RlParameterLocale *>(data);
    LiDeallocate(record->locale);
    LiDeallocate(record->displayName);
    FreeNames(record->names, record->count);
    LiDeallocate(record);
}

// The first locale record whose locale equals the given one (two null
// locales match when nullMatches), in order of creation.
RlParameterLocale *FindLocale(const RlParameter *p, const char *locale, bool nullMatches)
{
    if (!p->locales)
        return nullptr;
    // The parameter holds the last node, so its next node is the oldest record. The walk ends on
    // coming back to that node, and with a single record the body runs once.
    RlGenericReference *n = p->locales->next;
    do {
        auto *record = static_cast<RlParameterLocale *>(n->data);
        // A record without a locale can match only a null request, and then only if the caller
        // allows it. A named record never matches null.
        if (record->locale ? SameLocale(record->locale, locale) : (nullMatches && !locale))
            return record;
        n = n->next;
    } while (n != p->locales->next);
    return nullptr;
}

// Adds an empty record at the end of the ring. The ring is changed last, once both the record and
// its node exist, so a failure leaves the parameter as it was.
RlParameterLocale *AppendLocale(RlParameter *p, const char *locale)
{
    auto *record = static_cast<RlParameterLocale *>(LiAllocate(sizeof(RlParameterLocale)));
    if (!record)
        return nullptr;
    *record = RlParameterLocale{};
    if (locale && !(record->locale = CopyText(locale))) {
        LiDeallocate(record);
        return nullptr;
    }
    RlGenericReference *node = LiGenericReferenceCreate(record);
    if (!node) {
        FreeLocale(record);
        return nullptr;
    }
    p->locales = LiGenericReferenceAppend(p->locales, node);
    return record;
}

// Stores a default value (creation and override kind 5). A held text is
// freed when a value of another type replaces it, so no text is lost.
LtStatus StoreDefault(RlParameter *p, const LtData *value)
{
    if (!p->defaultValue) {
        p->defaultValue = static_cast<LtData *>(LiAllocate(sizeof(LtData)));
        if (!p->defaultValue)
            return 0x20000006;
        *p->defaultValue = LtData{};
    }
    LtData *held = p->defaultValue;
    // Text is the one kind of value that is duplicated. Other values are assigned as they are, so
    // a pointer or array inside them still refers to the caller's memory.
    if (value->type != LtTypeString) {
        if (held->type == LtTypeString)
            LiDeallocate(const_cast<char *>(held->value.str));
        *held = *value;
        return 0;
    }
    // Text may replace text or a null value, but not a value of another type: a held number gives
    // 0x20000012 and stays in place.
    if (held->type != LtTypeNull && held->type != LtTypeString)
        return 0x20000012;
    const char *old = held->type == LtTypeString ? held->value.str : nullptr;
    // The caller may pass back the very pointer that LiParameterEnquire code 5 gave out. It is
    // then already the held text, and nothing is copied or freed.
    if (value->value.str != old) {
        char *copy = nullptr;
        if (value->value.str && !(copy = CopyText(value->value.str)))
            return 0x20000006;
        // The old text goes only after the copy has succeeded, so running out of memory keeps the
        // previous default.
        LiDeallocate(const_cast<char *>(old));
        held->value.str = copy;
    }
    held->type = LtTypeString;
    return 0;
}

void ReleaseConstraint(RlParamConstraint *c)
{
    if (c)
        LiParamConstraintDestroy(c);
}

// Asks constraint4 for its count (code 6) and its values (code 7) and presents them as an array of
// the type the caller names. The elements pointer is passed on as the constraint gave it. A
// missing constraint, a zero count or null values give 0x20000012 and leave out unchanged.
LtStatus ConstraintValues(const RlParameter *p, LtNat32 arrayType, LtData *out)
{
    if (!p->constraint4)
        return 0x20000012;
    LtData count{}, values{};
    if (LiParamConstraintEnquire(p->constraint4, 6, &count) ||
        LiParamConstraintEnquire(p->constraint4, 7, &values))
        return 0x20000012;
    if (count.value.n32 == 0 || !values.value.ptr)
        return 0x20000012;
    out->type = arrayType;
    out->value.arr.count = count.value.n32;
    out->value.arr.elements = values.value.ptr;
    return 0;
}

// Only tests whether a non-empty name list exists. Here out is input: its string is the locale to
// look for, and null looks for the record without a locale.
LtStatus NameList(const RlParameter *p, const LtData *out)
{
    const RlParameterLocale *record = FindLocale(p, out->value.str, true);
    if (!record || !record->names || record->count == 0)
        return 0x20000012;
    return 0;
}

} // namespace

LtStatus LiParameterCreate(LtNat32 typeBits, LtNat32 type, LtNat32 flags, const char *name,
                           const LtData *defaultValue, LtNat32 version, LtNat32 uid, RlParameter **out)
{
    // Cleared before the arguments are checked, so the caller sees null after any failure.
    if (out)
        *out = nullptr;
    if (LiTypeGetTypeSize(type) == 0 || !name || (version & kVersionStateFlags) || !out)
        return 0x20000012;
    auto *p = static_cast<RlParameter *>(LiAllocate(sizeof(RlParameter)));
    if (!p)
        return 0x20000006;
    *p = RlParameter{};
    p->kind = kRlParameterKind;
    p->uid = uid;
    p->version = version;
    p->typeBits = typeBits;
    p->type = type;
    p->flags = flags;
    // The name is the first thing the record owns, so failing here frees just the record. From
    // then on LiParameterDestroy can undo the work, because the fields not yet filled are still
    // zero.
    if (!(p->name = CopyText(name))) {
        LiDeallocate(p);
        return 0x20000006;
    }
    if (defaultValue) {
        if (LtStatus status = StoreDefault(p, defaultValue)) {
            LiParameterDestroy(p, 0);
            return status;
        }
    }
    *out = p;
    return 0;
}

// A null name, a null default or a version of 0 means "take it from the source": version 0 on a
// source of version 3 gives 3. Default text is copied, so both parameters own theirs, while the
// constraints are shared by counting. Locale records and the archive object are not carried over.
LtStatus LiParameterClone(RlParameter *source, LtNat32 typeBits, const char *name, const LtData *defaultValue,
                          LtNat32 version, LtNat32 uid, RlParameter **out)
{
    if (out)
        *out = nullptr;
    if (!IsParameter(source) || !out)
        return 0x20000012;
    const LtData *useDefault = defaultValue ? defaultValue : source->defaultValue;
    LtStatus status = LiParameterCreate(typeBits, source->type, source->flags, name ? name : source->name,
                                        useDefault, version ? version : source->version, uid, out);
    if (status)
        return status;
    // Counted after creation has succeeded, so a failed clone leaves the source's constraints with
    // their old counts.
    RlParamConstraintRetain(source->constraint4);
    RlParamConstraintRetain(source->constraint3);
    (*out)->constraint4 = source->constraint4;
    (*out)->constraint3 = source->constraint3;
    return 0;
}

LtStatus LiParameterDestroy(RlParameter *p, int)
{
    if (!IsParameter(p))
        return 0x20000012;
    // Constraints may be shared with clones, so this parameter gives up its own hold on them. The
    // default, the locale records and the name belong to it alone and are freed.
    ReleaseConstraint(p->constraint4);
    ReleaseConstraint(p->constraint3);
    if (p->defaultValue) {
        if (p->defaultValue->type == LtTypeString)
            LiDeallocate(const_cast<char *>(p->defaultValue->value.str));
        LiDeallocate(p->defaultValue);
    }
    LiGenericReferenceDestroy(p->locales, FreeLocale);
    LiDeallocate(p->name);
    // The release function is looked up in the system state's table at this moment, so without a
    // state or an entry there the call is skipped.
    if (p->archiveObject && g_rlState) {
        if (auto release =
                reinterpret_cast<void *(*)(void *)>(g_rlState->archiveFunctions[RlArchiveFnObjectRelease]))
            release(p->archiveObject);
    }
    p->kind = 0;
    LiDeallocate(p);
    return 0;
}

// The kinds match the codes of LiParameterEnquire: 3 and 4 replace a constraint, 5 the default
// value. Other kinds are reported and refused.
LtStatus LiParameterOverride(RlParameter *p, LtNat32 kind, const LtData *value)
{
    if (!IsParameter(p) || !value)
        return 0x20000012;
    if (kind == 3 || kind == 4) {
        if (value->type != LtTypeGenericPtr)
            return 0x20000012;
        auto *replacement = static_cast<RlParamConstraint *>(value->value.ptr);
        RlParamConstraint *&slot = kind == 3 ? p->constraint3 : p->constraint4;
        // Counting the new one first keeps a constraint that replaces itself.
        RlParamConstraintRetain(replacement);
        ReleaseConstraint(slot);
        slot = replacement;
        return 0;
    }
    if (kind == 5) {
        // The value must have the transfer type of the parameter's type, which need not be that
        // type itself. The report gives number and name of the type received, then of the type
        // expected.
        const LtNat32 expected = LiTypeGetTransferType(p->type);
        if (value->type != expected) {
            LiDiagnosticBegin(0x20000012, 1263, 1);
            LiDiagnosticInt32(static_cast<int32_t>(value->type));
            LiDiagnosticString(LiTypeGetTypeName(value->type));
            LiDiagnosticInt32(static_cast<int32_t>(expected));
            LiDiagnosticString(LiTypeGetTypeName(expected));
            LiDiagnosticEnd();
            return 0x20000012;
        }
        return StoreDefault(p, value);
    }
    RlDiagnose(0x20000012, 1264, {static_cast<int32_t>(kind)});
    return 0x20000012;
}

// For codes 8, 10 and 12 out is also input: its string must hold the locale, or null, before the
// call. Names, texts and lists are returned as pointers to the parameter's own storage, so they
// last until it is changed or destroyed.
LtStatus LiParameterEnquire(RlParameter *p, LtNat32 code, LtData *out)
{
    if (!IsParameter(p) || !out)
        return 0x20000012;
    switch (code) {
    case 0:
        out->type = LtTypeBitfield;
        out->value.n32 = p->typeBits;
        return 0;
    case 1:
        out->type = LtTypeEnum;
        out->value.n32 = p->type;
        return 0;
    case 2:
        out->type = LtTypeString;
        out->value.str = p->name;
        return 0;
    case 3:
    case 4:
        out->type = LtTypeGenericPtr;
        out->value.ptr = code == 3 ? p->constraint3 : p->constraint4;
        return 0;
    case 5:
        // With no default stored, the answer is still a success: a zero value carrying the
        // parameter's type.
        if (p->defaultValue) {
            *out = *p->defaultValue;
        } else {
            *out = LtData{};
            out->type = p->type;
        }
        return 0;
    case 6:
        out->type = LtTypeNat32;
        out->value.n32 = p->version;
        return 0;
    case 7:
        out->type = LtTypeNat32;
        out->value.n32 = p->uid;
        return 0;
    case 8: {
        const char *locale = out->value.str;
        // Without a locale the answer is the parameter's own name, even when a record without a
        // locale holds a display name.
        if (!locale) {
            out->type = LtTypeString;
            out->value.str = p->name;
            return 0;
        }
        const RlParameterLocale *record = FindLocale(p, locale, false);
        if (!record || !record->displayName)
            return 0x20000012;
        out->type = LtTypeString;
        out->value.str = record->displayName;
        return 0;
    }
    // Codes 9 and 11 return the same constraint values and differ only in the array type put on
    // them.
    case 9:
        return ConstraintValues(p, 27, out);
    case 11:
        return ConstraintValues(p, 41, out);
    case 10:
    case 12: {
        if (NameList(p, out))
            return 0x20000012;
        // The locale is read from out again here, so this lookup has to come before out is
        // overwritten with the list. NameList has already made sure that the record exists.
        const RlParameterLocale *record = FindLocale(p, out->value.str, true);
        out->type = 32;
        out->value.arr.count = record->count;
        out->value.arr.elements = record->names;
        return 0;
    }
    case 22:
        out->type = LtTypeEnum;
        out->value.n32 = p->flags;
        return 0;
    default:
        RlDiagnose(0x20000012, 1265, {static_cast<int32_t>(code)});
        return 0x20000012;
    }
}

// Changes one locale's texts, creating its record when needed. Copies are completed before the old
// text or list is freed, so an allocation failure keeps what was there.
LtStatus LiParameterSetArg(RlParameter *p, const char *argName, const LtData *locale, const LtData *value)
{
    if (!IsParameter(p) || !argName || !value)
        return 0x20000012;
    const char *where = locale ? locale->value.str : nullptr;
    if (std::strcmp(argName, kRlArgLocaleName) == 0) {
        if (value->type != LtTypeString)
            return 0x20000012;
        if (!value->value.str)
            return 0x20000006;
        RlParameterLocale *record = FindLocale(p, where, true);
        // A display name without a locale can go only into a record that already exists. A name
        // list without a locale, by contrast, creates that record below.
        if (!record && !where)
            return 0x20000006;
        // Copied before AppendLocale runs, so a failed copy adds no empty record to the ring.
        char *copy = CopyText(value->value.str);
        if (!copy)
            return 0x20000006;
        if (!record && !(record = AppendLocale(p, where))) {
            LiDeallocate(copy);
            return 0x20000006;
        }
        LiDeallocate(record->displayName);
        record->displayName = copy;
        return 0;
    }
    // Both names lead to the same list in the record, so setting enumeration names replaces
    // bit-field names for that locale, and the reverse.
    if (std::strcmp(argName, kRlArgEnumNames) != 0 && std::strcmp(argName, kRlArgBitfieldNames) != 0)
        return 0x20000012;
    if (value->type != 32 || (value->value.arr.count && !value->value.arr.elements))
        return 0x20000012;
    const LtNat32 count = value->value.arr.count;
    // An empty list succeeds and changes nothing; it does not clear names set earlier.
    if (count == 0)
        return 0;
    auto *names = static_cast<char **>(LiAllocate(count * sizeof(char *)));
    if (!names)
        return 0x20000006;
    auto *given = static_cast<char *const *>(value->value.arr.elements);
    for (LtNat32 i = 0; i < count; ++i) {
        names[i] = nullptr;
        // A null entry is allowed and stays null in the copy.
        if (given[i] && !(names[i] = CopyText(given[i]))) {
            // Entries from i onwards hold no text yet. If copying entry 2 fails, entries 0 and 1
            // and the array are freed.
            FreeNames(names, i);
            return 0x20000006;
        }
    }
    RlParameterLocale *record = FindLocale(p, where, true);
    if (!record && !(record = AppendLocale(p, where))) {
        FreeNames(names, count);
        return 0x20000006;
    }
    FreeNames(record->names, record->count);
    record->names = names;
    record->count = count;
    return 0;
}

LtStatus LiParameterGetArg(RlParameter *p, const char *argName, const LtData *locale, LtData *out)
{
    if (!IsParameter(p) || !argName || !out)
        return 0x20000012;
    // Carries the locale into LiParameterEnquire and the answer back, so the caller's out stays
    // unchanged if the enquiry fails.
    LtData ask{};
    ask.type = LtTypeString;
    ask.value.str = locale ? locale->value.str : nullptr;
    if (std::strcmp(argName, kRlArgEnumNames) == 0 || std::strcmp(argName, kRlArgBitfieldNames) == 0) {
        LtStatus status = LiParameterEnquire(p, std::strcmp(argName, kRlArgEnumNames) == 0 ? 10 : 12, &ask);
        if (status == 0)
            *out = ask;
        return status;
    }
    if (std::strcmp(argName, kRlArgLocaleName) != 0)
        return 0x20000012;
    if (LtStatus status = LiParameterEnquire(p, 8, &ask))
        return status;
    // The capitalised copy lives in one buffer per thread until the next
    // such call on that thread.
    thread_local std::string buffer;
    buffer.assign(ask.value.str ? ask.value.str : "");
    // Works on the buffer, so the stored text keeps its spelling and code 8 still returns it
    // unchanged.
    RlStringCapitaliseWords(buffer.data(), nullptr);
    out->type = LtTypeString;
    out->value.str = buffer.c_str();
    return 0;
}
