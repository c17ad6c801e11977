// Refinement records in their other forms: the data object
// "RadiosityRefinement" (type 0x60001) of the kit's object streams, the
// older stream form without a setbits word, and the arguments of the
// "radiosity refinement" shader that applications edit criteria through.
// A stored record never carries its reference count.
#include "rp_refio.h"

#include "LcElementFrame.h"
#include "LcTagManager.h"
#include "liiomgr.h"
#include "liobject.h"
#include "lirlaio.h"
#include "lishaddb.h"
#include "rp_state.h"

#include <cstddef>
#include <iterator>

namespace
{

constexpr LtStatus kRefused = 0x40000012;
constexpr LtNat32 kObjectStreamModule = 112;
constexpr LtNat32 kRefinementObject = 0x60001;
// Version 2 adds the setbits word. StreamWrite and StreamRead both ask the stream for this type's
// version and take 1 or less as the older form.
constexpr LtNat32 kRefinementVersion = 2;
// The object stream's basic types: 32-bit words (2 and 3) and doubles (4).
constexpr LtNat32 kWord = 2, kEnumWord = 3, kDouble = 4;

typedef LtStatus (*ValueWriteFunc)(LtNat32 code, void *object, RlObjectStream *stream);
typedef LtStatus (*ValueReadFunc)(LtNat32 code, void *target, RlObjectStream *stream);
typedef LtNat32 (*VersionFunc)(RlObjectStream *stream, LtNat32 code);
typedef LtStatus (*DeclareFunc)(LtNat32, LtNat32, LtFunc, LtFunc, LtFunc, LtFunc);
typedef LtStatus (*SetFuncFunc)(LtNat32, LtNat32, LtFunc);

// Set while type 0x60001 is registered with the object stream; the
// module's initialise clears it.
bool g_registered = false;

// The stored fields after bits and setbits, in stream order.
struct Field
{
    // Handed to the stream's value function to say how the value at offset is stored, so it must
    // agree with the member's real type.
    LtNat32 code;
    size_t offset;
};
// The order is the stream format: writing and reading both walk this table, so moving or inserting
// an entry makes existing streams load into the wrong members. Seven doubles, seven words and one
// enumeration follow the leading bits.
const Field kFields[] = {
    {kDouble, offsetof(RlRadiosityRefinement, meshAccuracy)},
    {kDouble, offsetof(RlRadiosityRefinement, minArea)},
    {kDouble, offsetof(RlRadiosityRefinement, minAreaEps)},
    {kDouble, offsetof(RlRadiosityRefinement, maxArea)},
    {kDouble, offsetof(RlRadiosityRefinement, maxEdgeLength)},
    {kDouble, offsetof(RlRadiosityRefinement, maxElementArea)},
    {kDouble, offsetof(RlRadiosityRefinement, maxElementEdgeLength)},
    {kWord, offsetof(RlRadiosityRefinement, patches)},
    {kWord, offsetof(RlRadiosityRefinement, initialElements)},
    {kWord, offsetof(RlRadiosityRefinement, maxElements)},
    {kWord, offsetof(RlRadiosityRefinement, minSamples)},
    {kWord, offsetof(RlRadiosityRefinement, maxSamples)},
    {kWord, offsetof(RlRadiosityRefinement, quality)},
    {kWord, offsetof(RlRadiosityRefinement, minSamplesIndex)},
    {kEnumWord, offsetof(RlRadiosityRefinement, formFactorAccuracy)},
};

// The offset counts bytes from the start of the record and must come from offsetof; the caller
// casts the result to the member's type.
void *At(RlRadiosityRefinement *r, size_t offset)
{
    return reinterpret_cast<unsigned char *>(r) + offset;
}

LtStatus StreamWrite(void *object, RlObjectStream *stream)
{
    auto write = reinterpret_cast<ValueWriteFunc>(LiCallBackGet(0x700004));
    auto version = reinterpret_cast<VersionFunc>(LiCallBackGet(0x70001A));
    auto *r = static_cast<RlRadiosityRefinement *>(object);
    // The reading function is required here too, although only writing follows, so that a type
    // that could not be read back is never written.
    if (!write || !version || !LiCallBackGet(0x700005))
        return kRefused;
    if (!RlRadiosityRefinementIsLive(r))
        return 2;
    // A version-1 stream holds the older bits word alone, which its reader
    // converts: the record's bits and setbits go into that word, not the
    // bits word as it is (read back as an older word it would set
    // criteria the record never set).
    const bool older = version(stream, kRefinementObject) <= 1;
    // For example, bits 0x315 with no setbits becomes the older word 0x5000001: 0x1 stays 0x1, 0x4
    // becomes 0x1000000 and 0x10 becomes 0x4000000, while 0x100 and 0x200 have no row. Reading
    // starts from 0x315, so that record comes back unchanged.
    LtNat32 bits = older ? RlRadiosityRefinementToOldBits(r->bits, r->setbits) : r->bits;
    // A failed write does not stop the ones after it; the statuses are joined with OR, so a
    // failure bit from one of them still reaches the caller.
    LtStatus status = write(kWord, &bits, stream);
    if (!older)
        status |= write(kWord, &r->setbits, stream);
    for (const Field &f : kFields)
        status |= write(f.code, At(r, f.offset), stream);
    return status;
}

LtStatus StreamRead(void *target, RlObjectStream *stream)
{
    auto read = reinterpret_cast<ValueReadFunc>(LiCallBackGet(0x700005));
    auto version = reinterpret_cast<VersionFunc>(LiCallBackGet(0x70001A));
    auto *r = static_cast<RlRadiosityRefinement *>(target);
    if (!read || !version || !LiCallBackGet(0x700004))
        return kRefused;
    // The target has to be a live record already, such as StreamCreate gives; reading fills it and
    // does not make one.
    if (!RlRadiosityRefinementIsLive(r))
        return 2;
    // Read into a copy first: a stream cut short leaves the record as it
    // was made, and never its reference count or its released mark.
    RlRadiosityRefinement in = *r;
    LtStatus status = read(kWord, &in.bits, stream);
    // An older stream has no setbits word, so reading one here would shift every later field by a
    // word. The word just read is converted instead.
    if (version(stream, kRefinementObject) > 1) {
        status |= read(kWord, &in.setbits, stream);
    } else {
        LtNat32 bits = 0, setbits = 0;
        RlRadiosityRefinementFromOldBits(in.bits, &bits, &setbits);
        in.bits = bits;
        in.setbits = setbits;
    }
    for (const Field &f : kFields)
        status |= read(f.code, At(&in, f.offset), stream);
    // Only bit 0x2 counts as failure. With other status bits the record is still stored and the
    // bits are passed on to the caller.
    if (status & 2)
        return status;
    // The released mark lives in the same word as the stored bits, so it is masked out; otherwise
    // a stream could make a record that is in use look released.
    in.bits &= ~kRlRefReleased;
    in.references = r->references;
    *r = in;
    return status;
}

void *StreamCreate(LtNat32)
{
    return LiRadiosityRefinementCreate();
}

void StreamRelease(void *object)
{
    LiRadiosityRefinementDestroy(static_cast<RlRadiosityRefinement *>(object));
}

// Shares rather than copies: the same pointer comes back with one more reference, and null means
// that no reference was taken.
void *StreamAddReference(void *object)
{
    auto *r = static_cast<RlRadiosityRefinement *>(object);
    if (!RlRadiosityRefinementIsLive(r))
        return nullptr;
    RlRadiosityRefinementAddReference(r);
    return r;
}

// ---- The tag archive's "RadiosityRefinement" record -------------------------

constexpr LtNat32 kArchiveModule = 150;
// The same number as the object stream's type, but used as an archive tag; the two are tied
// together by the map entry that RlRadiosityRefinementArchiveRegister adds.
constexpr LtNat32 kRefinementTag = 0x60001;
constexpr LtStatus kDamaged = 2;

// The record's 17 fields in archive order: number, name, type, where.
struct ArchiveField
{
    const char *name;
    // The archive's type for the value. An LtTypeFloat entry still points at a double in the
    // record; the other types point at 32-bit words.
    LtNat32 type;
    size_t offset;
};
// An entry's place gives its attribute number, index plus one: "bits" is 1 and "ff_accu" is 17.
// Registering, writing and reading all count this way, so a reordered table no longer matches
// existing archives.
const ArchiveField kArchiveFields[] = {
    {"bits", LtTypeNat32, offsetof(RlRadiosityRefinement, bits)},
    {"setbits", LtTypeNat32, offsetof(RlRadiosityRefinement, setbits)},
    {"mesh_accu", LtTypeFloat, offsetof(RlRadiosityRefinement, meshAccuracy)},
    {"min_area", LtTypeFloat, offsetof(RlRadiosityRefinement, minArea)},
    {"min_area_eps", LtTypeFloat, offsetof(RlRadiosityRefinement, minAreaEps)},
    {"max_area", LtTypeFloat, offsetof(RlRadiosityRefinement, maxArea)},
    {"max_edge_len", LtTypeFloat, offsetof(RlRadiosityRefinement, maxEdgeLength)},
    {"max_elt_area", LtTypeFloat, offsetof(RlRadiosityRefinement, maxElementArea)},
    {"max_elt_edge_len", LtTypeFloat, offsetof(RlRadiosityRefinement, maxElementEdgeLength)},
    {"num_pats", LtTypeNat32, offsetof(RlRadiosityRefinement, patches)},
    {"init_elts", LtTypeNat32, offsetof(RlRadiosityRefinement, initialElements)},
    {"max_elts", LtTypeNat32, offsetof(RlRadiosityRefinement, maxElements)},
    {"min_samples", LtTypeNat32, offsetof(RlRadiosityRefinement, minSamples)},
    {"max_samples", LtTypeNat32, offsetof(RlRadiosityRefinement, maxSamples)},
    {"quality", LtTypeNat32, offsetof(RlRadiosityRefinement, quality)},
    {"min_samples_index", LtTypeNat32, offsetof(RlRadiosityRefinement, minSamplesIndex)},
    {"ff_accu", LtTypeEnum, offsetof(RlRadiosityRefinement, formFactorAccuracy)},
};

LtStatus ArchiveWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    auto *r = static_cast<RlRadiosityRefinement *>(value);
    if (!RlRadiosityRefinementIsLive(r))
        return kDamaged;
    LtStatus status = 0;
    // Unlike the stream writer, this stops at the first failing attribute, and then no element is
    // begun.
    for (LtNat32 i = 0; i < std::size(kArchiveFields) && !(status & 2); ++i) {
        const ArchiveField &f = kArchiveFields[i];
        const void *at = At(r, f.offset);
        LtData d = f.type == LtTypeFloat ? RlDataReal(*static_cast<const double *>(at), LtTypeFloat)
                                         : RlDataNat32(*static_cast<const LtNat32 *>(at), f.type);
        status |= RlArchiveAttributeSet(attributes, i + 1, &d, 0);
    }
    if (status & 2)
        return status;
    // The attributes go out with the start of the element, so they must all be set before this
    // call. The element itself has no content.
    status |= RlArchiveWriterBeginElement(writer, kRefinementTag, attributes);
    return status | RlArchiveWriterEndElement(writer, kRefinementTag);
}

// Makes a record from the default with the 17 fields read over it; a
// field missing or of another type fails the record (2), which is given
// back.
LtStatus ArchiveEnd(LcElementFrame *element, LtStatus status)
{
    if (status & 2)
        return status;
    RlRadiosityRefinement *r = LiRadiosityRefinementCreate();
    if (!r)
        return 0x40000006;
    // Fields are gathered in a copy of the new record, so members outside the table keep the
    // values they were created with.
    RlRadiosityRefinement in = *r;
    for (LtNat32 i = 0; i < std::size(kArchiveFields); ++i) {
        const ArchiveField &f = kArchiveFields[i];
        const LtData *d = RlArchiveElementGetAttribute(element, i + 1, 1);
        // The type must match exactly, because the table's type and not the datum's own decides
        // below which member of the value is read.
        if (!d || d->type != f.type) {
            LiRadiosityRefinementDestroy(r);
            return kDamaged;
        }
        if (f.type == LtTypeFloat)
            *static_cast<double *>(At(&in, f.offset)) = d->value.d;
        else
            *static_cast<LtNat32 *>(At(&in, f.offset)) = d->value.n32;
    }
    in.bits &= ~kRlRefReleased;
    in.references = r->references;
    *r = in;
    // On a zero status the element has the record and it must not be destroyed here. Any other
    // status, not just one with bit 0x2, means it was not taken, so it is destroyed.
    if (const LtStatus given = RlArchiveElementReturnValue(element, r)) {
        LiRadiosityRefinementDestroy(r);
        return given;
    }
    return status;
}

// Gives up the reference held by the archive value, then clears the pointer so that the value does
// not go on naming a record it no longer holds.
void ArchiveFree(RlArchiveValue *record)
{
    if (record && RlRadiosityRefinementIsLive(static_cast<RlRadiosityRefinement *>(record->value)))
        RlRadiosityRefinementRelease(static_cast<RlRadiosityRefinement *>(record->value));
    if (record)
        record->value = nullptr;
}

void *ArchiveShare(RlArchiveValue *record)
{
    return record ? StreamAddReference(record->value) : nullptr;
}

// The old bits word's bits that map to new bits and to setbits.
struct OldBit
{
    // In each row one of bits and setbits is zero: an older bit either switches on a value bit or
    // marks a criterion as set.
    LtNat32 old, bits, setbits;
};
// The first twelve rows give value bits, the other sixteen give set marks. No row gives setbits
// 0x4000, so that mark cannot be carried by the older word.
constexpr OldBit kOldBits[] = {
    {0x1, 0x1, 0},        {0x4, 0x2, 0},        {0x40, 0x800, 0},      {0x100, 0x1000, 0},
    {0x10000, 0x4000, 0}, {0x20000, 0x40, 0},   {0x100000, 0x2000, 0}, {0x400000, 0x80, 0},
    {0x1000000, 0x4, 0},  {0x2000000, 0x8, 0},  {0x4000000, 0x10, 0},  {0x8000000, 0x20, 0},
    {0x2, 0, 0x1},        {0x8, 0, 0x2},        {0x10, 0, 0x4},        {0x20, 0, 0x8},
    {0x80, 0, 0x10},      {0x200, 0, 0x20},     {0x400, 0, 0x40},      {0x800, 0, 0x80},
    {0x1000, 0, 0x100},   {0x2000, 0, 0x200},   {0x4000, 0, 0x400},    {0x8000, 0, 0x800},
    {0x40000, 0, 0x1000}, {0x80000, 0, 0x2000}, {0x800000, 0, 0x8000}, {0x10000000, 0, 0x10000},
};

// The shader's arguments and their criteria, in the order both
// conversions take them, with the "set criteria" bit of each.
struct ShaderArgument
{
    // Not always one shifted by the criterion number: 0x800 stands for criterion 10 and 0x20000
    // for 16. Always go through the table.
    LtNat32 bit;
    const char *name;
    LtNat32 criterion;
};
// Criteria 11 and 12 have no argument here, so neither conversion passes them on.
constexpr ShaderArgument kArguments[] = {
    {0x1, "adaptive meshing", 0},
    {0x2, "keep edges", 1},
    {0x4, "mesh accuracy", 2},
    {0x8, "minimum area", 3},
    {0x10, "maximum area", 4},
    {0x10000, "mesh bits", 15},
    {0x40, "initial elements", 6},
    {0x20, "num patches", 5},
    {0x2000, "maximum element area", 13},
    {0x80, "maximum elements", 7},
    {0x100, "minimum samples", 8},
    {0x200, "maximum samples", 9},
    {0x800, "FF accuracy", 10},
    {0x20000, "receive radiosity", 16},
    {0x40000, "bounce radiosity", 17},
    {0x80000, "double sided", 18},
    {0x8000, "remove area direct", 14},
};

// The type a criterion's value has in a record: the shader may store a
// word criterion under another word type (an enumeration as a plain
// word).
LtNat32 CriterionWordType(LtNat32 criterion, LtNat32 read)
{
    // For example, an "FF accuracy" stored as a plain LtTypeNat32 word is handed on as LtTypeEnum.
    // Criteria not listed keep the type that was read.
    switch (criterion) {
    case 10:
        return LtTypeEnum;
    case 15:
        return LtTypeBitfield;
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
        return LtTypeNat32;
    default:
        return read;
    }
}

} // namespace

void RlRadiosityRefinementFromOldBits(LtNat32 old, LtNat32 *bits, LtNat32 *setbits)
{
    // Older bits can only add to the default. For example, 0x6 gives bits 0x317 (0x4 adds 0x2) and
    // setbits 0x1 (from 0x2).
    LtNat32 b = 0x315, s = 0;
    for (const OldBit &o : kOldBits)
        if (old & o.old) {
            b |= o.bits;
            s |= o.setbits;
        }
    *bits = b;
    *setbits = s;
}

LtNat32 RlRadiosityRefinementToOldBits(LtNat32 bits, LtNat32 setbits)
{
    LtNat32 old = 0;
    // The tests for a nonzero mask are essential: a zero mask would match any record, and every
    // row would then switch its older bit on.
    for (const OldBit &o : kOldBits)
        if ((o.bits && (bits & o.bits) == o.bits) || (o.setbits && (setbits & o.setbits) == o.setbits))
            old |= o.old;
    return old;
}

LtStatus RlRadiosityRefinementRegister()
{
    if (g_registered || LiModuleIsInitialised(kObjectStreamModule, 0) != 0)
        return 0;
    auto declare = reinterpret_cast<DeclareFunc>(LiCallBackGet(0x950006));
    auto setFunc = reinterpret_cast<SetFuncFunc>(LiCallBackGet(0x950009));
    // A missing declare function is not an error. The flag stays clear, so a later call tries
    // again.
    if (!declare)
        return 0;
    LtStatus status = declare(kRefinementObject, kRefinementVersion, reinterpret_cast<LtFunc>(StreamWrite),
                              reinterpret_cast<LtFunc>(StreamRead), reinterpret_cast<LtFunc>(StreamCreate),
                              reinterpret_cast<LtFunc>(StreamRelease));
    if (status & 2)
        return status;
    // This function is optional: without it the type still counts as registered, only with no
    // add-reference function given. If the call fails, the flag stays clear and the next attempt
    // declares the type again.
    if (setFunc) {
        status |= setFunc(kRefinementObject, 5, reinterpret_cast<LtFunc>(StreamAddReference));
        if (status & 2)
            return status;
    }
    g_registered = true;
    return status;
}

LtStatus RlRadiosityRefinementArchiveRegister()
{
    if (LiModuleIsInitialised(kArchiveModule, 0) != 0)
        return 0;
    LtStatus status = 0;
    // The archive itself is asked, not a flag of this module, so a repeated call does not define
    // the tag twice.
    if (!RlArchiveTagFind(kRefinementTag)) {
        LcTagIntBase *tag =
            RlArchiveUserTagRegister(kRefinementTag, "RadiosityRefinement", nullptr, ArchiveEnd, ArchiveWrite,
                                     ArchiveFree, ArchiveShare, nullptr, nullptr);
        if (!tag)
            return 0x40000006;
        for (LtNat32 i = 0; i < std::size(kArchiveFields); ++i)
            status |= RlArchiveUserTagAddArg(tag, i + 1, kArchiveFields[i].name, kArchiveFields[i].type);
        if (status & 2)
            return 0x40000006;
    }
    // The archive's map of object kinds goes with its context, which a new
    // start of that module makes afresh.
    if (rlaio::RlArchiveTagForObjectKind(kRefinementObject) == -1 &&
        rlaio::RlArchiveTagMapAdd(static_cast<int32_t>(kRefinementTag), kRefinementObject))
        return 0x40000006;
    return status;
}

void RlRadiosityRefinementRegisterForget()
{
    // Nothing is withdrawn from the object stream; the next registration simply declares the type
    // afresh.
    g_registered = false;
}

LtStatus RlRadiosityRefinementFromShader(_LtShader *shader, RlRadiosityRefinement *record)
{
    if (!shader || !RlRadiosityRefinementIsLive(record))
        return kRefused;
    if (const LtStatus status = LiShaderReset(shader))
        return status;
    LtData set{};
    if (const LtStatus status = LiShaderGetArg(shader, "set criteria", &set))
        return status;
    // With no criterion set, all marks are cleared at once and the arguments are not read; the
    // record's values stay as they are.
    if (set.value.n32 == 0) {
        record->setbits = 0;
        return 0;
    }
    for (const ShaderArgument &a : kArguments) {
        LtStatus status = 0;
        if (set.value.n32 & a.bit) {
            LtData value{};
            status = LiShaderGetArg(shader, a.name, &value);
            if (!status) {
                // Reals and booleans keep their type; only word values are retyped, to what the
                // record expects for that criterion.
                if (value.type != LtTypeFloat && value.type != LtTypeDouble && value.type != LtTypeBoolean)
                    value.type = CriterionWordType(a.criterion, value.type);
                status = LiRadiosityRefinementSetCriterion(record, a.criterion, &value);
            }
        } else {
            // A clear bit actively unsets the criterion, so marks the record had before do not
            // survive for the arguments in the table.
            status = LiRadiosityRefinementUnSetCriterion(record, a.criterion);
        }
        // Any nonzero status ends the conversion, and criteria earlier in the table have already
        // been changed by then; nothing is rolled back.
        if (status)
            return status;
    }
    return 0;
}

LtStatus RlRadiosityRefinementToShader(RlRadiosityRefinement *record, _LtShader *shader)
{
    if (!shader || !RlRadiosityRefinementIsLive(record))
        return kRefused;
    LtNat32 set = 0;
    for (const ShaderArgument &a : kArguments) {
        // Criteria in another state are skipped: their shader arguments keep their old values, but
        // their bit stays clear in the mask, so reading back ignores those values.
        if (LiRadiosityRefinementCriterionState(record, a.criterion) != 1)
            continue;
        LtData value{};
        LtStatus status = LiRadiosityRefinementGetCriterion(record, a.criterion, &value);
        if (!status)
            status = LiShaderSetArg(shader, a.name, &value);
        if (status)
            return status;
        set |= a.bit;
    }
    // The mask goes in after all the values, so an earlier failure leaves the shader's previous
    // mask in place. With only criteria 0 and 5 set it is 0x1 | 0x20 = 0x21.
    const LtData criteria = RlDataNat32(set, LtTypeBitfield);
    return LiShaderSetArg(shader, "set criteria", &criteria) | LiShaderReset(shader);
}
