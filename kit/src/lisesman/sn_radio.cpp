// The radiosity-reference (class 16) and radiosity-control (class 20)
// entity classes, and the radiosity class data: the module's calls, bound
// when the classes start, and the default and standard refinements.
//
// A radiosity-ref entity turns its interface shader's arguments into a
// refinement of the radiosity module. Each criterion is either given
// explicitly by its own argument (marked in the bit field of argument
// 1308) or derived from one of two quality levels, which the quality index
// (argument 1305) sets together or arguments 1307 and 1306 set one by one.
#include "sn_radio.h"

#include "LcElementFrame.h"
#include "LcTagManager.h"
#include "LcUnknownElement.h"
#include "LcValueRing.h"
#include "liitface.h"
#include "liobject.h"
#include "sn_class.h"
#include "sn_entty.h"
#include "sn_evars.h"
#include "sn_kept.h"
#include "sn_notfy.h"
#include "sn_store.h"
#include "sn_updat.h"
#include "sn_vars.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <type_traits>

// Implements two entity classes that wrap a shader description, and owns the table of calls into
// the radiosity module. Changes to a radiosity-ref entity go into its description first;
// Bookkeeping then records which criteria are explicit and which follow a level, and the next
// update has ApplyCriteria turn all of that into criterion values on the record's refinement. The
// radiosity-control class has no refinement and mostly hands requests on to its description. Both
// share templates for creating, copying, freeing and archiving their records, picked by record
// type. RlRadiosityClassInitialise has to run before RlRadiosityClassStart, which binds the
// module's calls and then builds the standard refinement by way of a temporary entity.
LtStatus RlArchiveWriteByTagCode(LtNat32 codeWord, LcWriter *writer, LtNat32 group, LtNat32 key, void *value);

namespace
{

constexpr LtNat32 kRefClass = 16, kControlClass = 20;
constexpr LtNat32 kRefList = 0x17002D, kControlList = 0x170031;
constexpr LtNat32 kRefTag = 0x17001C, kControlTag = 0x170021;
constexpr LtNat32 kRefInterface = 0x8C0002, kControlInterface = 0x8C0004;
constexpr LtNat32 kBodyType = 0x170002, kRefinementObject = 0x1060001;
// The refusal, memory and description codes contain bit 0x2, which the callers test as failure.
// kWarning does not, so a result that carries only the warning is still used.
constexpr LtStatus kRefused = 0x20000012, kNoMemory = 0x20000006, kWarning = 0x20000000,
                   kNoDescription = 0x20000022;
// Bits 16 to 19 of a variable or action code are request flags and are masked off before codes are
// compared: 0x1018001 is variable 0x1008001 with the ask-only flag. An ask-only request tells
// whether the code is known and changes nothing.
constexpr LtNat32 kAskOnly = 0x10000, kCallFlags = 0xF0000;
constexpr LtNat32 kQueryValue = 0x170002, kActionSetArg = 0x8009, kActionQueryArg = 0x800B;
// The description's flags of an action (0x300) with enumerations and bit
// fields given and read as their values (0x001, 0x002).
constexpr LtNat32 kRawValues = 0x303;
// Description arguments.
constexpr LtNat32 kQuality = 1305, kSecondLevel = 1306, kFirstLevel = 1307, kExplicit = 1308;
// Criterion flags.
constexpr LtNat32 kQualityDriven = 0x20000000, kFirstGiven = 0x4000, kSecondGiven = 0x400;
// The explicit bits a quality index, the second and the first level clear.
constexpr LtNat32 kQualityBits = 0x2B1D, kSecondBits = 0x200D, kFirstBits = 0xB10;
// Quality levels by quality index.
constexpr LtNat32 kFirstLevels[6] = {255, 3, 3, 4, 7, 1};
// Read together with the table above: index 2 gives first level 3 and second level 7, index 4
// gives 7 and 3. Index 0 holds 255, which lies past kFixedLevel and so selects the fixed values.
constexpr LtNat32 kSecondLevels[6] = {255, 3, 7, 5, 3, 1};
// Levels from this on take the fixed values.
constexpr LtNat32 kFixedLevel = 10;

// Which level a criterion follows: FromP the first level (argument 1307), FromQ the second
// (argument 1306), Unset neither. The masks above must agree with the table below: kFirstBits is
// the sum of the FromP bits (0x10, 0x100, 0x200, 0x800), kSecondBits that of the FromQ bits (0x1,
// 0x4, 0x8, 0x2000), and kQualityBits is both together.
enum Derivation
{
    FromP,
    FromQ,
    Unset
};

struct Criterion
{
    // The bit is the criterion's mark in argument 1308. It is 1 shifted by the number except for
    // criteria 10 and 14, which use 0x800 and 0x8000: 0x400 and 0x4000 are kSecondGiven and
    // kFirstGiven, and ApplyCriteria merges both sets of flags into one word. A new criterion
    // needs a bit that is free in both.
    LtNat32 number, argument, bit;
    Derivation from;
};

// In the order they are sent.
constexpr Criterion kCriteria[] = {
    {4, 1313, 0x10, FromP},     {8, 1319, 0x100, FromP},    {9, 1320, 0x200, FromP},
    {10, 1321, 0x800, FromP},   {13, 1317, 0x2000, FromQ},  {2, 1311, 0x4, FromQ},
    {3, 1312, 0x8, FromQ},      {0, 1309, 0x1, FromQ},      {15, 1314, 0x10000, Unset},
    {1, 1310, 0x2, Unset},      {5, 1316, 0x20, Unset},     {6, 1315, 0x40, Unset},
    {7, 1318, 0x80, Unset},     {16, 1407, 0x20000, Unset}, {17, 1408, 0x40000, Unset},
    {18, 1444, 0x80000, Unset}, {14, 1445, 0x8000, Unset},
};

// The state behind one radiosity-ref entity. NewRecord clears it with memset, so its members have
// to remain plain data, and the description has to stay first because DebugDescription reads it
// through the bare data pointer.
struct RefRecord
{
    LtShaderDesc description;
    // Null until the first update has prepared a shader; destroyed separately from the
    // description.
    LtShader prepared;
    // Made by the first successful preparation and kept for the record's lifetime; it belongs to
    // this record alone and is not carried over to copies.
    void *refinement;
    // Holds kQualityDriven, kFirstGiven and kSecondGiven, that is, where the levels come from. The
    // explicit marks of single criteria are kept in the description instead, in argument 1308.
    LtNat32 criterionFlags;
    LtNat32 radioFlags;
    LcUnknownElement *element;
};

// Also starts with its description, for the same reason as RefRecord, and goes through the same
// templates.
struct ControlRecord
{
    LtShaderDesc description;
    LtShader prepared;
    LtNat32 radioFlags;
    LcUnknownElement *element;
};

struct ClassState
{
    _LtEntityClass *refClass = nullptr, *controlClass = nullptr;
    // Filled in by RlEntityClassMake. The refs pointer doubles as the sign that the classes are
    // initialised: initialising again is refused while it is set, purging and terminating while it
    // is null.
    RlFreeList *refs = nullptr, *controls = nullptr;
    // Set once the module's calls have been fetched, so that a repeated start does not build the
    // refinements a second time.
    bool bound = false;
};

ClassState &State()
{
    static ClassState state;
    return state;
}

RlRadiosityCalls &Calls()
{
    return RlRadiosityClass().calls;
}

// The value a criterion takes from a quality level.
LtData Derived(LtNat32 criterion, LtNat32 level)
{
    // Both tables end at level 9. The cases that use them compare with kFixedLevel before
    // indexing, which matters because a level can be as high as 255.
    static const LtNat32 k9[10] = {1, 1, 1, 1, 3, 3, 4, 4, 6, 6}, k10[10] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 2};
    // Levels 1 to 9 step geometrically from the base towards the large value. Each ratio is close
    // to the tenth root of large divided by base, so the fixed value at level 10 continues the
    // curve without a jump. For criterion 4, level 0 gives 7.0, level 1 about 4.91, level 7 about
    // 0.58 and level 10 or more 0.2.
    const bool fixed = level == 0 || level >= kFixedLevel;
    auto power = [&](double base, double ratio, double large) {
        return RlDataReal(level == 0 ? base
                          : fixed    ? large
                                     : base * std::pow(ratio, static_cast<double>(level)),
                          LtTypeFloat);
    };
    switch (criterion) {
    case 4:
        return power(7.0, 0.7007985515957754, 0.2);
    case 8:
        return RlDataNat32(level < 4 ? 1 : 3, LtTypeNat32);
    case 9:
        return RlDataNat32(level >= kFixedLevel ? 9 : k9[level], LtTypeNat32);
    case 10:
        return RlDataNat32(level >= kFixedLevel ? 2 : k10[level], LtTypeEnum);
    case 13:
        return power(2.14, 0.8876667619343367, 0.65);
    case 2:
        return power(30.0, 1.0884229198901703, 70.0);
    case 3:
        return power(0.05, 0.6309573444801932, 0.0005);
    case 0:
        return RlDataNat32(level > 1 ? 1 : 0, LtTypeBoolean);
    default:
        // Criteria that follow no level have no derived value and get a zeroed one.
        return LtData{};
    }
}

// Sets one argument of the description with its value as a word.
LtStatus SetWord(LtEntity entity, LtShaderDesc description, LtNat32 argument, LtData *value)
{
    // Without the description call or a description this answers 2, which callers treat as
    // failure.
    if (!RlShaderDescQueryArg || !description)
        return 2;
    return RlShaderDescQueryArg(entity, description, argument, kQueryValue, kRawValues, value);
}

// The entity reads and writes the refinement arguments as words: in the
// shader index "mode" and "FF accuracy" are enumerations and "set
// criteria" and "mesh bits" bit fields, which an editor's action gives and
// takes as value-entry numbers; the refinement and the bookkeeping need
// the values.
LtStatus ReadArg(LtEntity entity, LtShaderDesc description, LtNat32 argument, LtData *out)
{
    *out = LtData{};
    if (!RlShaderDescGetArg || !description)
        return 2;
    return RlShaderDescGetArg(entity, description, argument, kQueryValue, kRawValues, out);
}

// Sends each criterion of the table to the refinement. An explicit argument comes first, then the
// value derived from the criterion's level, and failing both a zeroed value. Quality index 4 with
// nothing else given makes p 7 and q 3, so criterion 9 gets k9[7] = 4, criterion 10 gets 1 and
// criterion 8 gets 3.
LtStatus ApplyCriteria(LtEntity entity, RefRecord *r, void *refinement)
{
    LtStatus status = 0;
    // A working copy: the drops and additions below hold for this call and leave the record's
    // flags as they are.
    LtNat32 flags = r->criterionFlags;
    LtData v{};
    // If argument 1308 cannot be read, no criterion counts as explicit.
    if (ReadArg(entity, r->description, kExplicit, &v) == 0)
        flags |= v.value.n32;
    LtNat32 k = 0;
    if (flags & kQualityDriven) {
        // The index selects an entry in tables of six, so 6 or more must not get through; the
        // quality is then ignored for this call.
        if (ReadArg(entity, r->description, kQuality, &v) == 0 && v.value.n32 < 6)
            k = v.value.n32;
        else
            flags &= ~kQualityDriven;
    }
    // Finds one level. A level given by its own argument beats the one from the quality index.
    // With neither, or when the argument cannot be read, the flag ends up clear, and that flag,
    // not the returned 255, tells the loops below that there is no level.
    auto level = [&](LtNat32 given, LtNat32 argument, const LtNat32 *table) {
        LtNat32 l = 255;
        if (flags & given) {
            if (ReadArg(entity, r->description, argument, &v) == 0)
                l = v.value.n32;
            else
                flags &= ~given;
        } else if (flags & kQualityDriven) {
            flags |= given;
            l = table[k];
        }
        return l;
    };
    const LtNat32 p = level(kFirstGiven, kFirstLevel, kFirstLevels);
    // Sends one criterion even when it has no value, so that each call covers the whole table and
    // not just the criteria that changed.
    auto send = [&](const Criterion &c, LtNat32 l, bool known) {
        LtData value{};
        if (flags & c.bit) {
            const LtStatus read = ReadArg(entity, r->description, c.argument, &value);
            // A failed read is noted in the status and the zeroed value is sent; the other
            // criteria still follow, and the caller sees the failure at the end.
            if (read & 2) {
                status |= read;
                value = LtData{};
            }
        } else if (known) {
            value = Derived(c.number, l);
        }
        status |= Calls().setCriterion(RlRadiosityRefinementOf(refinement), c.number, &value);
    };
    for (const Criterion &c : kCriteria)
        if (c.from == FromP)
            send(c, p, (flags & kFirstGiven) != 0);
    const LtNat32 q = level(kSecondGiven, kSecondLevel, kSecondLevels);
    // The Unset criteria go out in this pass too. Their known argument is false, so they get a
    // value only through their explicit bit.
    for (const Criterion &c : kCriteria)
        if (c.from != FromP)
            send(c, q, c.from == FromQ && (flags & kSecondGiven));
    return status;
}

void DestroyShader(LtShader shader)
{
    if (shader && LiShaderDestroy)
        LiShaderDestroy(shader);
}

// The records of both classes begin with their description and prepared
// shader; a radiosity-ref record also owns its refinement.
RlFreeList *ListOf(const RefRecord *)
{
    // The parameter serves only to select the overload by type; NewRecord passes a null pointer,
    // so it must not be dereferenced.
    return State().refs;
}

RlFreeList *ListOf(const ControlRecord *)
{
    return State().controls;
}

void DropRefinement(RefRecord *r)
{
    // Only this record's own refinement is destroyed.
    if (r->refinement && Calls().refinementDestroy)
        Calls().refinementDestroy(RlRadiosityRefinementOf(r->refinement));
}

// A control record has no refinement; the empty overload lets FreeRecord serve both types.
void DropRefinement(ControlRecord *) {}

// What a copy keeps of its source besides the description.
void CopyFlags(RefRecord *to, const RefRecord *from)
{
    // The prepared shader, the refinement and the kept element are left out on purpose of
    // ownership: each has a single owner that frees it. The copy's stay null until its own update
    // makes them.
    to->criterionFlags = from->criterionFlags;
    to->radioFlags = from->radioFlags;
}

void CopyFlags(ControlRecord *to, const ControlRecord *from)
{
    to->radioFlags = from->radioFlags;
}

_LtEntityClass *ClassOf(const RefRecord *)
{
    return State().refClass;
}

_LtEntityClass *ClassOf(const ControlRecord *)
{
    return State().controlClass;
}

// A class registered over one of these takes its free list with it.
template <typename Record>
bool StillOurs()
{
    // Looks up the class now registered under the number and compares it with the one made here.
    // Before initialisation has finished the stored class is null, and the answer is then false as
    // well.
    const Record *none = nullptr;
    _LtEntityClass *c = ClassOf(none);
    return c && RlEntityClassFind(std::is_same_v<Record, RefRecord> ? kRefClass : kControlClass) == c;
}

template <typename Record>
Record *NewRecord(LtShaderDesc description)
{
    // The free list is touched only while the class is still registered, since it goes away with
    // the class.
    if (!StillOurs<Record>())
        return nullptr;
    auto *r = static_cast<Record *>(LiFreeListAllocate(ListOf(static_cast<Record *>(nullptr))));
    if (!r)
        return nullptr;
    // Cleared because FreeRecord, RefPrepare and the variable getters read a null pointer as not
    // there yet. When NewRecord returns null, the description still belongs to the caller.
    std::memset(r, 0, sizeof *r);
    r->description = description;
    return r;
}

// Releases everything the record owns and then gives its memory back to the list of its type, so
// the list call must come last. A null record is accepted and gives 0; the status returned is that
// of the description's destruction.
template <typename Record>
LtStatus FreeRecord(Record *r, LtNat32 flags)
{
    if (!r)
        return 0;
    LtStatus status = r->description && RlShaderDescDestroy ? RlShaderDescDestroy(r->description, flags) : 0;
    DestroyShader(r->prepared);
    DropRefinement(r);
    if (r->element)
        RlArchiveUnknownElementRelease(r->element);
    LiFreeListDeallocate(ListOf(r), r);
    return status;
}

RefRecord *NewRef(LtShaderDesc description)
{
    return NewRecord<RefRecord>(description);
}

ControlRecord *NewControl(LtShaderDesc description)
{
    return NewRecord<ControlRecord>(description);
}

LtStatus FreeRef(RefRecord *r, LtNat32 flags)
{
    return FreeRecord(r, flags);
}

LtStatus FreeControl(ControlRecord *r, LtNat32 flags)
{
    return FreeRecord(r, flags);
}

template <typename Record>
LtStatus FreeSlot(LtEntity, void *data, LtNat32 flags)
{
    return FreeRecord(static_cast<Record *>(data), flags);
}

// Copy slot: a record holding a copy of the description; the radiosity-ref
// class copies only while the module is there.
template <typename Record>
LtStatus CopySlot(LtEntity, void *data, LtEntity, LtNat32 flags, void **out)
{
    *out = nullptr;
    // The refusals come before anything is made, so they leave nothing to undo.
    auto *source = static_cast<Record *>(data);
    const bool needsModule = std::is_same_v<Record, RefRecord>;
    if (!source || (needsModule && !RlRadiosityPresent()) || !RlShaderDescCopy)
        return kRefused;
    LtShaderDesc copy = nullptr;
    if (LtStatus status = RlShaderDescCopy(source->description, flags, &copy); status & 2)
        return status;
    Record *r = NewRecord<Record>(copy);
    // The new description has no owner yet at this point, so it has to be destroyed here.
    if (!r) {
        RlShaderDescDestroy(copy, 0x40000001);
        return kNoMemory;
    }
    CopyFlags(r, source);
    *out = r;
    return 0;
}

// The body of both creators: the shader in a new description (destroyed
// when that fails), a record and the entity.
template <typename Record>
LtEntity CreateEntity(const char *name, LtShader shader, _LtEntityClass *entityClass)
{
    // Takes the shader over from the caller. If it cannot be put into a description it is
    // destroyed here; from then on only the description, and later the record, is released. The
    // caller must not use or free the shader after a null result.
    if (!shader)
        return nullptr;
    if (!RlRadiosityPresent() || !StillOurs<Record>() || !RlShaderDescCreate) {
        DestroyShader(shader);
        return nullptr;
    }
    LtShaderDesc description = RlShaderDescCreate(shader, 0);
    if (!description) {
        DestroyShader(shader);
        return nullptr;
    }
    Record *r = NewRecord<Record>(description);
    if (!r) {
        RlShaderDescDestroy(description, 0x40000001);
        return nullptr;
    }
    LtEntity e = RlEntityCreate(name, entityClass, r);
    // The record now owns the description, so freeing the record releases both.
    if (!e)
        FreeRecord(r, 0x40000001);
    return e;
}

LtStatus BadType(const LtData *value, LtNat32 expected, LtNat32 code)
{
    return RlEntityVariableBadType(value, expected, code) ? kRefused : 0;
}

// The variables both classes answer from their description and record,
// each under up to two codes (0: none), and the interface class they wrap.
enum SharedVariable
{
    // These values index the rows of the code tables below, so the order here and the row order
    // there must change together. The last one is the number of rows.
    kPreparedShader,
    kShaderClass,
    kInterfaceClass,
    kShaderIndex,
    kEditState,
    kRadioFlags,
    kSharedVariables
};

struct SharedVariables
{
    LtNat32 codes[kSharedVariables][2];
    LtNat32 interfaceClass;
};

constexpr SharedVariables kRefVariables = {{{0x41, 0},
                                            {0x47, 0x1000006},
                                            {0x4F, 0x100000B},
                                            {0x8045, 0x1008007},
                                            {0x8046, 0x1008008},
                                            {0x100C00A, 0}},
                                           kRefInterface};
constexpr SharedVariables kControlVariables = {{{0x41, 0x1400004},
                                                {0x47, 0x1400001},
                                                {0x4F, 0x1400006},
                                                {0x8045, 0x1408002},
                                                {0x8046, 0x1408003},
                                                {0x140C005, 0}},
                                               kControlInterface};

// Expects a code without request flags. The second column is compared only when it is nonzero, so
// an unused entry never matches. In the control table 0x8045 and 0x1408002 both find row 3, the
// shader index.
int SharedVariableOf(const SharedVariables &table, LtNat32 plain)
{
    for (int i = 0; i < kSharedVariables; ++i)
        if (table.codes[i][0] == plain || (table.codes[i][1] && table.codes[i][1] == plain))
            return i;
    return -1;
}

template <typename Record>
LtStatus SetSharedVariable(int which, LtEntity entity, Record *r, LtNat32 code, const LtData *value)
{
    // The prepared shader and the two class values can be read but not set, and this holds for
    // ask-only requests too.
    if (which != kShaderIndex && which != kEditState && which != kRadioFlags)
        return 2;
    // Answered before the record and the value are looked at, so asking works without either.
    if (code & kAskOnly)
        return 0;
    if (!r)
        return kRefused;
    const LtNat32 plain = code & ~kCallFlags;
    if (LtStatus status = BadType(value, which == kShaderIndex ? LtTypeNat32 : LtTypeBitfield, plain))
        return status;
    switch (which) {
    case kShaderIndex:
        // Only the low 16 bits of the index are used: 0x10002 sets index 2.
        return RlShaderDescSetIndex ? RlShaderDescSetIndex(entity, r->description, value->value.n32 & 0xFFFF)
                                    : 2;
    case kEditState:
        return RlShaderDescEdit ? RlShaderDescEdit(entity, r->description, value->value.n32) : 2;
    default:
        r->radioFlags = value->value.n32;
        return 0;
    }
}

// Either class's record.
template <typename Record>
LtStatus GetSharedVariable(int which, const SharedVariables &table, const Record *r, LtNat32 code,
                           LtData *out)
{
    // Each shared variable can be read in principle, so asking succeeds even while the prepared
    // shader is still missing; the actual read below is then refused.
    if (code & kAskOnly)
        return 0;
    if (!r || !out)
        return kRefused;
    const LtShaderDesc description = r->description;
    switch (which) {
    case kPreparedShader:
        if (!r->prepared)
            return kRefused;
        *out = LtData{};
        out->type = LtTypeShader;
        // This is the record's own pointer, not a copy, so the caller must not destroy it.
        out->value.ptr = r->prepared;
        return 0;
    case kShaderClass:
        *out = RlDataNat32(RlShaderDescGetClass ? RlShaderDescGetClass(description) : 0, LtTypeBitfield);
        return 0;
    case kInterfaceClass:
        *out = RlDataNat32(table.interfaceClass, LtTypeBitfield);
        return 0;
    case kShaderIndex:
        *out = RlDataNat32(RlShaderDescGetIndex ? RlShaderDescGetIndex(description) : 0, LtTypeNat32);
        return 0;
    case kEditState:
        *out = RlDataNat32(RlShaderDescEditState ? RlShaderDescEditState(description) : 0, LtTypeBitfield);
        return 0;
    default:
        *out = RlDataNat32(r->radioFlags, LtTypeBitfield);
        return 0;
    }
}

// ---- radiosity-ref slots --------------------------------------------------

LtStatus RefPrepare(LtEntity entity, RefRecord *r, LtNat32 *result)
{
    // The result starts at 1 and is set to 4 only after the criteria have been applied, so 4
    // stands for a complete preparation.
    if (result)
        *result = 1;
    if (!RlRadiosityPresent() || !Calls().refinementCreate || !RlShaderDescPrepare)
        return 2;
    // The pointer is taken out of the record for the length of the call and whatever the call
    // leaves is put back, on failure too. While the call runs, the prepared-shader variable is
    // refused instead of showing a shader that is being replaced.
    LtShader prepared = r->prepared;
    r->prepared = nullptr;
    // The description's shader is reset before it is prepared again.
    if (LiShaderReset && RlShaderDescGetShader)
        LiShaderReset(RlShaderDescGetShader(r->description));
    LtNat32 ignored = 0;
    const LtStatus status = RlShaderDescPrepare(r->description, &prepared, result ? result : &ignored);
    r->prepared = prepared;
    if (status & 2)
        return status;
    // Created once and then reused, so later updates change the same refinement and the pointer
    // read through variable 0x44 stays the same.
    if (!r->refinement && !(r->refinement = Calls().refinementCreate()))
        return kNoMemory;
    // This has to follow the preparation, as it fills the refinement made just above. Only a
    // failure is passed on; other bits of this status are dropped.
    if (LtStatus applied = ApplyCriteria(entity, r, r->refinement); applied & 2)
        return applied;
    if (result)
        *result = 4;
    return status;
}

LtStatus RefUpdate(LtEntity entity, void *data, LtNat32, LtNat32 *result)
{
    auto *r = static_cast<RefRecord *>(data);
    if (!r)
        return kRefused;
    return RefPrepare(entity, r, result);
}

// After an argument of the description changed: the quality arguments
// decide which criteria the levels give, a criterion's own argument makes
// it explicit.
LtStatus Bookkeeping(LtEntity entity, RefRecord *r, LtNat32 argument, const LtData *value)
{
    // The explicit marks as they were before the change; if they cannot be read, none are assumed.
    LtData e{};
    if (ReadArg(entity, r->description, kExplicit, &e) != 0)
        e.value.n32 = 0;
    LtNat32 bits = e.value.n32;
    switch (argument) {
    case kQuality: {
        // An editor gives the quality index as a value entry: the index
        // is read back as the value.
        LtData k{};
        // A nonzero index hands the eight level-driven criteria back to the quality, dropping
        // single levels and their explicit marks, while marks of the Unset criteria survive: 0x30
        // becomes 0x20. Index 0, or one that cannot be read, clears all marks and flags.
        if (value && ReadArg(entity, r->description, kQuality, &k) == 0 && k.value.n32) {
            r->criterionFlags = (r->criterionFlags & ~(kSecondGiven | kFirstGiven)) | kQualityDriven;
            bits &= ~kQualityBits;
        } else {
            r->criterionFlags = 0;
            bits = 0;
        }
        break;
    }
    case kSecondLevel:
        // Setting one level leaves kQualityDriven alone, so the other level can still come from
        // the quality index. Only the explicit marks of the criteria that follow this level are
        // cleared.
        r->criterionFlags |= kSecondGiven;
        bits &= ~kSecondBits;
        break;
    case kFirstLevel:
        r->criterionFlags |= kFirstGiven;
        bits &= ~kFirstBits;
        break;
    case kExplicit:
        // The caller has just written the explicit word itself, so there is nothing to derive from
        // it.
        return 0;
    default: {
        const Criterion *found = nullptr;
        // Maps the argument to its mark: setting 1319 adds 0x100, so criterion 8 is no longer
        // taken from the first level. An argument that is not in the table is refused.
        for (const Criterion &c : kCriteria)
            if (c.argument == argument)
                found = &c;
        if (!found)
            return kRefused;
        bits |= found->bit;
        break;
    }
    }
    // Bits already as they were are not written again: the description
    // would answer that nothing changed, though the argument set did.
    if (bits == e.value.n32)
        return 0;
    LtData written = RlDataNat32(bits, LtTypeBitfield);
    return SetWord(entity, r->description, kExplicit, &written);
}

LtStatus RefActionOn(LtEntity entity, RefRecord *r, LtNat32 action, void *arguments)
{
    if (!RlShaderDescAction)
        return 2;
    // The description acts first, and the marks are updated only when it succeeded; otherwise they
    // would describe a value that was never set.
    const LtStatus status = RlShaderDescAction(entity, r ? r->description : nullptr, action, arguments);
    const LtNat32 code = action & ~kCallFlags;
    auto *block = static_cast<RlShaderDescArgBlock *>(arguments);
    if ((status & 2) || !r || !block || (action & kAskOnly))
        return status;
    // A query action of kind kQueryValue can also write an argument, which is how SetWord does it,
    // so it needs the same follow-up as a plain set.
    if (code == kActionSetArg || (code == kActionQueryArg && block->kind == kQueryValue))
        return status | Bookkeeping(entity, r, block->number, block->value);
    return status;
}

LtStatus RefAction(LtEntity entity, void *data, LtNat32 action, LtData *arguments)
{
    return RefActionOn(entity, static_cast<RefRecord *>(data), action, arguments);
}

LtStatus RefSetVariable(LtEntity entity, void *data, LtNat32 code, const LtData *value)
{
    auto *r = static_cast<RefRecord *>(data);
    const LtNat32 plain = code & ~kCallFlags;
    // Tries the shared variables first; the three codes below are this class's own and stand for
    // description arguments.
    const int shared = SharedVariableOf(kRefVariables, plain);
    if (shared >= 0)
        return SetSharedVariable(shared, entity, r, code, value);
    LtNat32 argument = 0;
    switch (plain) {
    case 0x1008001:
        argument = kQuality;
        break;
    case 0x1008002:
        argument = kSecondLevel;
        break;
    case 0x1008003:
        argument = kFirstLevel;
        break;
    default:
        return 2;
    }
    if (code & kAskOnly)
        return 0;
    if (!r)
        return kRefused;
    // The quality index must come as an enumeration, the two levels as plain numbers.
    if (LtStatus status = BadType(value, argument == kQuality ? LtTypeEnum : LtTypeNat32, plain))
        return status;
    // The variables hold words, not the value entries an editor's action
    // gives.
    LtData v = *value;
    const LtStatus status = SetWord(entity, r->description, argument, &v);
    if (status & 2)
        return status;
    // Must come after the write: for the quality index, Bookkeeping reads the argument back from
    // the description.
    return status | Bookkeeping(entity, r, argument, &v);
}

LtStatus RefGetVariable(LtEntity entity, void *data, LtNat32 code, LtData *out)
{
    auto *r = static_cast<RefRecord *>(data);
    const LtNat32 plain = code & ~kCallFlags;
    const int shared = SharedVariableOf(kRefVariables, plain);
    if (shared >= 0)
        return GetSharedVariable(shared, kRefVariables, r, code, out);
    // The codes the switch below handles. Listing them lets an unknown code give 2 and an ask-only
    // request 0 before the record is needed. A new code has to be added both here and in the
    // switch, whose default case reads the first level.
    static const LtNat32 kKnown[] = {0x44, 0x1000005, 0x1004004, 0x1008001, 0x1008002, 0x1008003};
    if (std::find(std::begin(kKnown), std::end(kKnown), plain) == std::end(kKnown))
        return 2;
    if (code & kAskOnly)
        return 0;
    if (!r || !out)
        return kRefused;
    switch (plain) {
    case 0x44:
    case 0x1000005:
        // There is no refinement before the first update, so the read is refused until then.
        if (!r->refinement)
            return kRefused;
        *out = RlDataPointer(r->refinement);
        return 0;
    case 0x1004004: {
        LtData e{};
        // Joins the explicit marks and the level flags into one word, which works because no bit
        // of the criterion table is used by a flag.
        const LtNat32 bits = ReadArg(entity, r->description, kExplicit, &e) == 0 ? e.value.n32 : 0;
        *out = RlDataNat32(bits | r->criterionFlags, LtTypeBitfield);
        return 0;
    }
    case 0x1008001:
        return ReadArg(entity, r->description, kQuality, out);
    case 0x1008002:
        return ReadArg(entity, r->description, kSecondLevel, out);
    default:
        return ReadArg(entity, r->description, kFirstLevel, out);
    }
}

LtStatus DebugDescription(void *data, LtNat32 flags)
{
    // Both records begin with their description.
    auto *description = data ? *static_cast<LtShaderDesc *>(data) : nullptr;
    if (!description)
        return kRefused;
    return RlShaderDescDebugPrint ? RlShaderDescDebugPrint(description, flags) : 0;
}

// The packed quality word: second level, first level << 8, index << 16.
LtStatus PackedQuality(LtEntity entity, LtShaderDesc description, LtNat32 *packed)
{
    // An argument that cannot be read leaves its part 0 and its status in the result, while the
    // others are still packed. Second level 3, first level 7 and index 4 give 0x40703. The levels
    // are cut to 8 bits so that they cannot spill into their neighbours.
    LtData v{};
    LtStatus status = 0;
    *packed = 0;
    const LtNat32 arguments[3] = {kSecondLevel, kFirstLevel, kQuality};
    for (int i = 0; i < 3; ++i) {
        const LtStatus read = ReadArg(entity, description, arguments[i], &v);
        status |= read;
        if (!(read & 2))
            *packed |= (i == 2 ? v.value.n32 : v.value.n32 & 0xFF) << (8 * i);
    }
    return status;
}

// The version ranges match the tests in RefRead: description from 15, stored refinement up to 19,
// radio flags from 19. Version 19 therefore holds all three, and versions below 9 are refused.
LtStatus RefWrite(LtEntity entity, void *data, void *stream)
{
    auto *r = static_cast<RefRecord *>(data);
    auto *s = static_cast<RlObjectStream *>(stream);
    if (!r || !RlArchiveWriteVersionInRange(9, 0))
        return kRefused;
    LtStatus status = 0;
    if (RlArchiveWriteVersionInRange(15, 0))
        status |= RlShaderDescWrite ? RlShaderDescWrite(r->description, stream) : 2;
    status |= LiDataObjectWrite(2, &r->criterionFlags, s);
    LtNat32 packed = 0;
    status |= PackedQuality(entity, r->description, &packed);
    status |= LiDataObjectWrite(2, &packed, s);
    if (RlArchiveWriteVersionInRange(9, 19)) {
        LtNat32 result = 0;
        // The refinement is brought up to date first, because an entity that was never updated has
        // none to write.
        status |= RefPrepare(entity, r, &result);
        void *refinement = r->refinement;
        status |= LiDataObjectWrite(kRefinementObject, &refinement, s);
    }
    if (RlArchiveWriteVersionInRange(19, 0))
        status |= LiDataObjectWrite(2, &r->radioFlags, s);
    return status;
}

// A description made from a stored refinement, for streams that hold no
// description of their own.
LtShaderDesc DescriptionFromRefinement(void *refinement)
{
    // Lets the module write the refinement's values into a new interface shader and wraps that in
    // a description. On failure the shader is destroyed here; the refinement remains the caller's.
    if (!refinement || !Calls().fillInterface || !RlShaderDescCreate)
        return nullptr;
    LtShader shader = LiInterfaceCreate(kRefInterface, "radiosity refinement");
    if (!shader)
        return nullptr;
    LtShaderDesc description = nullptr;
    if (!(Calls().fillInterface(RlRadiosityRefinementOf(refinement), shader) & 2))
        description = RlShaderDescCreate(shader, 0);
    if (!description)
        DestroyShader(shader);
    return description;
}

LtStatus RefRead(LtEntity entity, void *stream, void **data)
{
    *data = nullptr;
    auto *s = static_cast<RlObjectStream *>(stream);
    const LtNat32 v = LiDataObjectGetVersion(s, kBodyType);
    LtShaderDesc description = nullptr;
    LtStatus status = 0;
    if (v >= 15 && ((status = RlShaderDescRead ? RlShaderDescRead(entity, stream, &description) : 2) & 2))
        return status;
    // The record is made even without a description, which streams below version 15 do not hold,
    // so that one call to FreeRef can clean up after any later failure.
    RefRecord *r = NewRef(description);
    if (!r) {
        if (description)
            RlShaderDescDestroy(description, 0x40000001);
        return kNoMemory;
    }
    LtNat32 packed = 0;
    status |= LiDataObjectRead(2, &r->criterionFlags, s);
    if (!(status & 2))
        status |= LiDataObjectRead(2, &packed, s);
    // Read for every version below 20, even when a description is already there, since the object
    // takes up room in the stream.
    if (!(status & 2) && v < 20) {
        void *refinement = nullptr;
        status |= LiDataObjectRead(kRefinementObject, &refinement, s);
        if (!(status & 2) && !r->description && !(r->description = DescriptionFromRefinement(refinement)))
            status |= kNoDescription;
        // The stored refinement only serves to rebuild a description. The entity makes its own at
        // its next update, so this one is destroyed whether it was used or not.
        if (refinement && Calls().refinementDestroy)
            Calls().refinementDestroy(RlRadiosityRefinementOf(refinement));
    }
    if (!(status & 2) && !r->description)
        status |= kNoDescription;
    // Comes after the refinement was read, because in older streams the description to be written
    // to exists only from there on.
    if (!(status & 2))
        status |= RlRadiosityRefSetQuality(entity, r->description, packed);
    if (!(status & 2) && v >= 19)
        status |= LiDataObjectRead(2, &r->radioFlags, s);
    if (status & 2) {
        FreeRef(r, 0x40000001);
        return status;
    }
    *data = r;
    // A skipped object is not reported as an outcome of the read, so its bit is taken out.
    return status & ~LtNat32(kObjectSkipped);
}

// ---- radiosity-control slots ----------------------------------------------

LtStatus ControlUpdate(LtEntity, void *data, LtNat32, LtNat32 *result)
{
    // Much like the first half of RefPrepare, but there is no refinement to fill, so the result is
    // what the preparation leaves there.
    auto *r = static_cast<ControlRecord *>(data);
    if (result)
        *result = 1;
    if (!r || !RlShaderDescPrepare)
        return kRefused;
    if (LiShaderReset && RlShaderDescGetShader)
        LiShaderReset(RlShaderDescGetShader(r->description));
    LtNat32 ignored = 0;
    return RlShaderDescPrepare(r->description, &r->prepared, result ? result : &ignored);
}

LtStatus ControlAction(LtEntity entity, void *data, LtNat32 action, LtData *arguments)
{
    auto *r = static_cast<ControlRecord *>(data);
    return RlShaderDescAction ? RlShaderDescAction(entity, r ? r->description : nullptr, action, arguments)
                              : 2;
}

// The children are the argument entities of the description: other
// radiosity-control entities that it matches to an argument.
int ControlSetEntity(LtEntity, void *data, LtEntity child, LtEntity, LtNat32 mode)
{
    // Answers 0 for yes or done and 1 for no. Bit 0x1 of the mode only asks whether the operation
    // would be accepted. With 0x10000 the child goes to the description under argument 0 without
    // needing a match; with 0x20000 it must match an argument. Any other mode gives 1.
    auto *r = static_cast<ControlRecord *>(data);
    if (!r || !r->description || !RlShaderDescMatchEntity || !RlShaderDescSetArgEntity)
        return 1;
    // A child of another class counts as match 0, the same as no match, so 0 can never stand for a
    // matching argument.
    const LtNat32 match =
        RlEntityIsOfType(child, kControlClass) ? RlShaderDescMatchEntity(r->description, child) & 0xFFFF : 0;
    if (mode & 0x1) {
        if (mode & 0x10000)
            return 0;
        return (mode & 0x20000) && match ? 0 : 1;
    }
    if (mode & 0x10000)
        return RlShaderDescSetArgEntity(r->description, 0, child) == 0 ? 0 : 1;
    if (mode & 0x20000)
        return match && RlShaderDescSetArgEntity(r->description, match, child) == 0 ? 0 : 1;
    return 1;
}

int ControlChildren(LtEntity, void *data, void *filter, LtNat32 flags, LtEntityRef *out)
{
    auto *r = static_cast<ControlRecord *>(data);
    *out = nullptr;
    // The output is already null here, so a caller that gets 0 children also gets an empty list.
    if (!r || !r->description || !RlShaderDescGetArgEntities)
        return 0;
    return RlShaderDescGetArgEntities(r->description, static_cast<_LtEntityMask *>(filter), flags, out);
}

LtStatus ControlSetVariable(LtEntity entity, void *data, LtNat32 code, const LtData *value)
{
    auto *r = static_cast<ControlRecord *>(data);
    const int shared = SharedVariableOf(kControlVariables, code & ~kCallFlags);
    // This class has no variables beyond the shared ones.
    if (shared < 0)
        return 2;
    return SetSharedVariable(shared, entity, r, code, value);
}

LtStatus ControlGetVariable(LtEntity, void *data, LtNat32 code, LtData *out)
{
    auto *r = static_cast<ControlRecord *>(data);
    const int shared = SharedVariableOf(kControlVariables, code & ~kCallFlags);
    if (shared < 0)
        return 2;
    return GetSharedVariable(shared, kControlVariables, r, code, out);
}

LtStatus ControlWrite(LtEntity, void *data, void *stream)
{
    auto *r = static_cast<ControlRecord *>(data);
    // Versions below 18 cannot hold this class. The stream form is the description followed by the
    // radio flags, without version steps in between.
    if (!r || !RlArchiveWriteVersionInRange(18, 0))
        return kRefused;
    LtStatus status = RlShaderDescWrite ? RlShaderDescWrite(r->description, stream) : 2;
    return status | LiDataObjectWrite(2, &r->radioFlags, static_cast<RlObjectStream *>(stream));
}

LtStatus ControlRead(LtEntity entity, void *stream, void **data)
{
    *data = nullptr;
    LtShaderDesc description = nullptr;
    LtStatus status = RlShaderDescRead ? RlShaderDescRead(entity, stream, &description) : 2;
    if (status & 2)
        return status;
    // A read that succeeds without giving a description counts as a failure, because the record
    // would have nothing to work on.
    if (!description)
        return 2;
    ControlRecord *r = NewControl(description);
    if (!r) {
        RlShaderDescDestroy(description, 0x40000001);
        return kNoMemory;
    }
    status |= LiDataObjectRead(2, &r->radioFlags, static_cast<RlObjectStream *>(stream));
    if (status & 2) {
        FreeControl(r, 0x40000001);
        return status;
    }
    *data = r;
    return status & ~LtNat32(kObjectSkipped);
}

// ---- Archive form ---------------------------------------------------------

template <typename Record>
Record *RecordOfNode(void *value)
{
    auto *n = static_cast<RlEntityNode *>(value);
    return n && n->body ? static_cast<Record *>(n->body->privateData) : nullptr;
}

// The archive form has no refinement: three attributes and the description as a child element are
// enough for the next update to rebuild it. The attributes are set before the element is begun.
LtStatus RefTagWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    auto *r = RecordOfNode<RefRecord>(value);
    if (!r)
        return kRefused;
    LtNat32 packed = 0;
    LtStatus status = PackedQuality(nullptr, r->description, &packed);
    const LtData radio = RlDataNat32(r->radioFlags, LtTypeBitfield),
                 criterion = RlDataNat32(r->criterionFlags, LtTypeBitfield),
                 quality = RlDataNat32(packed, LtTypeBitfield);
    status |= RlArchiveAttributeSet(attributes, 1, &radio, 0);
    status |= RlArchiveAttributeSet(attributes, 2, &criterion, 0);
    status |= RlArchiveAttributeSet(attributes, 3, &quality, 0);
    status |= RlArchiveWriterBeginElement(writer, kRefTag, attributes);
    status |= RlArchiveWriteByTagCode(kRlShaderDescTag, writer, 0, 0, r->description);
    return status | RlArchiveWriterEndElement(writer, kRefTag);
}

LtStatus ControlTagWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    auto *r = RecordOfNode<ControlRecord>(value);
    if (!r)
        return kRefused;
    const LtData radio = RlDataNat32(r->radioFlags, LtTypeBitfield);
    LtStatus status = RlArchiveAttributeSet(attributes, 1, &radio, 0);
    status |= RlArchiveWriterBeginElement(writer, kControlTag, attributes);
    status |= RlArchiveWriteByTagCode(kRlShaderDescTag, writer, 0, 0, r->description);
    return status | RlArchiveWriterEndElement(writer, kControlTag);
}

// The first description handed up, taken from the values; a null one sets
// status bit 0x2, a second one 0x20000000 (and stays); none gives 2.
LtShaderDesc TakeDescription(LcElementFrame *element, LtStatus *status)
{
    LtShaderDesc description = nullptr;
    bool seen = false;
    LcValueRing *ring = RlArchiveElementGetValues(element);
    for (LcValueRing::Node *v = ring ? ring->Head() : nullptr; v; v = v->next) {
        // Values with other tags stay in the ring and remain with the element.
        if (v->record.code != static_cast<int32_t>(kRlShaderDescTag))
            continue;
        if (seen) {
            *status |= kWarning;
            continue;
        }
        seen = true;
        if (!v->record.value)
            *status |= 2;
        description = static_cast<LtShaderDesc>(v->record.value);
        // Clearing the entry moves the description to the caller; otherwise both the element and
        // the record would hold it.
        v->record = RlArchiveValue{};
    }
    if (!seen)
        *status |= 2;
    return description;
}

// The attributes of each element: the radiosity-ref's three must all be
// there; a radiosity-control without its one keeps radio flags 0.
LtStatus TakeAttributes(LcElementFrame *element, RefRecord *r)
{
    // All three are tried even if one is missing. TagEnd then sees bit 0x2 and drops the record.
    LtStatus answer = 0;
    LtData *radio = RlArchiveElementGetAttribute(element, 1, 1);
    LtData *criterion = RlArchiveElementGetAttribute(element, 2, 1);
    LtData *quality = RlArchiveElementGetAttribute(element, 3, 1);
    if (radio)
        r->radioFlags = radio->value.n32;
    else
        answer |= 2;
    if (criterion)
        r->criterionFlags = criterion->value.n32;
    else
        answer |= 2;
    // Written straight into the description, so the criterion flags taken above stay as they were
    // stored.
    if (quality)
        answer |= RlRadiosityRefSetQuality(nullptr, r->description, quality->value.n32);
    else
        answer |= 2;
    return answer;
}

LtStatus TakeAttributes(LcElementFrame *element, ControlRecord *r)
{
    if (LtData *radio = RlArchiveElementGetAttribute(element, 1, 1))
        r->radioFlags = radio->value.n32;
    return 0;
}

template <typename Record>
LtStatus TagEnd(LcElementFrame *element, LtStatus status)
{
    if (status & 2)
        return status;
    LtStatus answer = 0;
    // From here the description belongs to this function until a record takes it, which is why
    // each exit below frees one or the other.
    LtShaderDesc description = TakeDescription(element, &answer);
    if (!description)
        return answer | 2;
    Record *r = NewRecord<Record>(description);
    if (!r) {
        RlShaderDescDestroy(description, 0x40000001);
        return kNoMemory;
    }
    answer |= TakeAttributes(element, r);
    // A second description, which gives exactly kWarning, does not stop the read; any other
    // nonzero status does.
    if (answer != 0 && answer != kWarning) {
        FreeRecord(r, 0x40000001);
        return answer;
    }
    // Here any nonzero answer means the element did not take the record, not just one with bit
    // 0x2.
    if (LtStatus given = RlArchiveElementReturnValue(element, r)) {
        FreeRecord(r, 0x40000001);
        return answer | given;
    }
    return answer;
}

template <typename Record>
void ValueFree(RlArchiveValue *record)
{
    FreeRecord(static_cast<Record *>(record->value), 0x40000001);
    record->value = nullptr;
}

LtStatus RegisterTags()
{
    // With module 150 not initialised there is nowhere to register the tags; that is not an error,
    // and the classes work without the archive form.
    if (LiModuleIsInitialised(150, 0) != 0)
        return 0;
    LtStatus status = 0;
    // Looked up first so that a repeated call does not register a tag twice. The argument numbers
    // are those the write handlers and TakeAttributes use.
    if (!RlArchiveTagFind(kControlTag)) {
        LcTagIntBase *tag = RlArchiveUserTagRegister(
            kControlTag, "RadiosityControlEntity", nullptr, TagEnd<ControlRecord>, ControlTagWrite,
            ValueFree<ControlRecord>, nullptr, RlKeptElementExchange<ControlRecord>, nullptr);
        if (!tag)
            return kNoMemory;
        status |= RlArchiveUserTagAddArg(tag, 1, "radio_flags", LtTypeBitfield);
    }
    if (!RlArchiveTagFind(kRefTag)) {
        LcTagIntBase *tag = RlArchiveUserTagRegister(kRefTag, "RadiosityRefEntity", nullptr,
                                                     TagEnd<RefRecord>, RefTagWrite, ValueFree<RefRecord>,
                                                     nullptr, RlKeptElementExchange<RefRecord>, nullptr);
        if (!tag)
            return kNoMemory;
        status |= RlArchiveUserTagAddArg(tag, 1, "radio_flags", LtTypeBitfield);
        status |= RlArchiveUserTagAddArg(tag, 2, "criterion_flags", LtTypeBitfield);
        status |= RlArchiveUserTagAddArg(tag, 3, "quality", LtTypeBitfield);
    }
    if (LtStatus state = RlRadiosityStateTagRegister(); state & 2)
        return kNoMemory;
    return status;
}

template <typename F>
LtFunc Fn(F f)
{
    // The slots hold functions of different signatures as one type. The cast is unchecked, so each
    // function must have the parameters its slot is called with.
    return reinterpret_cast<LtFunc>(f);
}

template <typename T>
T Bound(LtNat32 code)
{
    // The result is cast without any check, so the code and the type have to be matched by hand in
    // BindCalls.
    return reinterpret_cast<T>(LiCallBackGet(code));
}

void BindCalls()
{
    // Fills the table from the module's numbered callbacks. RlRadiosityClassStart checks the four
    // it needs right afterwards and builds no refinement if one is null.
    RlRadiosityCalls &c = Calls();
    c.getSolution = Bound<void *(*)()>(0x60001);
    c.refinementCreate = Bound<decltype(c.refinementCreate)>(0x60002);
    c.refinementCopy = Bound<decltype(c.refinementCopy)>(0x60003);
    c.refinementDestroy = Bound<decltype(c.refinementDestroy)>(0x60004);
    c.refinementDebug = Bound<decltype(c.refinementDebug)>(0x6000D);
    c.setCriterion = Bound<decltype(c.setCriterion)>(0x60005);
    c.unsetCriterion = Bound<decltype(c.unsetCriterion)>(0x60007);
    c.getCriterion = Bound<decltype(c.getCriterion)>(0x60006);
    c.criterionState = Bound<decltype(c.criterionState)>(0x60008);
    c.call1E = LiCallBackGet(0x6001E);
    c.fillInterface = Bound<decltype(c.fillInterface)>(0x6001F);
    c.primitiveSet = LiCallBackGet(0x60009);
    c.primitiveGet = LiCallBackGet(0x6000A);
    c.save = Bound<LtStatus (*)()>(0x6000B);
    c.restore = Bound<LtStatus (*)()>(0x6000C);
}

// The standard refinement: that of a quality-5 radiosity-ref entity.
void *MakeStandardRefinement()
{
    LtShader shader = LiInterfaceCreate(kRefInterface, "radiosity refinement");
    if (!shader)
        return nullptr;
    // The shader now belongs to the entity or, if creation failed, has already been destroyed, so
    // it is not freed here.
    LtEntity e = RlRadiosityRefEntityCreate(nullptr, shader);
    if (!e)
        return nullptr;
    void *copy = nullptr;
    const LtData five = RlDataNat32(5, LtTypeEnum);
    LtNat32 result = 0;
    auto *r = static_cast<RefRecord *>(
        RlEntityNodeOf(e) && RlEntityNodeOf(e)->body ? RlEntityNodeOf(e)->body->privateData : nullptr);
    // The index is set through the variable, not directly in the description, so that Bookkeeping
    // marks the entity as quality driven. Index 5 gives level 1 for both levels. The && chain
    // copies the refinement only if each step before it worked.
    if (r && !(RlEntitySetVariable(e, 0x1008001, &five) & 2) && !(RefPrepare(e, r, &result) & 2) &&
        r->refinement)
        copy = Calls().refinementCopy(RlRadiosityRefinementOf(r->refinement));
    // Destroys the entity's own refinement with it, so the copy has to be taken before this.
    RlEntityDestroy(e, 0x40000001);
    return copy;
}

} // namespace

RlRadiosityClassData &RlRadiosityClass()
{
    static RlRadiosityClassData data{};
    return data;
}

void *RlRadiosityDefaultRefinement()
{
    return RlRadiosityClass().defaultRefinement;
}

LtEntity RlRadiosityRefEntityCreate(const char *name, LtShader shader)
{
    return CreateEntity<RefRecord>(name, shader, State().refClass);
}

LtEntity RlRadiosityControlEntityCreate(const char *name, LtShader shader)
{
    return CreateEntity<ControlRecord>(name, shader, State().controlClass);
}

LtStatus RlRadiosityRefSetQuality(LtEntity entity, LtShaderDesc description, LtNat32 packed)
{
    // Unpacks the word that PackedQuality makes: 0x40703 gives second level 3, first level 7 and
    // index 4. It skips Bookkeeping on purpose of keeping stored flags: running it would reset the
    // criterion flags and explicit marks that came with the stored data.
    const struct
    {
        LtNat32 argument, type, value;
    } kSets[] = {{kSecondLevel, LtTypeNat32, packed & 0xFF},
                 {kFirstLevel, LtTypeNat32, (packed >> 8) & 0xFF},
                 {kQuality, LtTypeEnum, packed >> 16}};
    for (const auto &s : kSets) {
        LtData v = RlDataNat32(s.value, s.type);
        // The first failure ends the loop, and the arguments set before it keep their new values.
        if (LtStatus status = SetWord(entity, description, s.argument, &v); status & 2)
            return status;
    }
    return 0;
}

LtStatus RlRadiosityClassInitialise()
{
    ClassState &st = State();
    // A set list means the classes already exist; going on would replace them and lose their
    // state.
    if (st.refs)
        return kRefused;
    static const RlClassSlot refSlots[] = {
        {RlClassFree, Fn(FreeSlot<RefRecord>)},
        {RlClassCopy, Fn(CopySlot<RefRecord>)},
        {RlClassSetVariable, Fn(RefSetVariable)},
        {RlClassGetVariable, Fn(RefGetVariable)},
        {RlClassUpdate, Fn(RefUpdate)},
        {RlClassAction, Fn(RefAction)},
        {RlClassWrite, Fn(RefWrite)},
        {RlClassRead, Fn(RefRead)},
        {RlClassDebug, Fn(DebugDescription)},
    };
    _LtEntityClass *ref = RlEntityClassMake("radiosity-ref", kRefClass, refSlots, std::size(refSlots),
                                            kRefTag, kRefList, sizeof(RefRecord), &st.refs);
    if (!ref)
        return kNoMemory;
    RlRadiosityClassData &data = RlRadiosityClass();
    // Starts from an empty call table; the calls are bound later, by RlRadiosityClassStart.
    data.calls = RlRadiosityCalls{};
    data.current = nullptr;
    data.standardRefinement = data.defaultRefinement = data.refinementInUse = nullptr;
    static const RlClassSlot controlSlots[] = {
        {RlClassFree, Fn(FreeSlot<ControlRecord>)},
        {RlClassCopy, Fn(CopySlot<ControlRecord>)},
        {RlClassChildOperation, Fn(ControlSetEntity)},
        {RlClassChildren, Fn(ControlChildren)},
        {RlClassSetVariable, Fn(ControlSetVariable)},
        {RlClassGetVariable, Fn(ControlGetVariable)},
        {RlClassUpdate, Fn(ControlUpdate)},
        {RlClassAction, Fn(ControlAction)},
        {RlClassWrite, Fn(ControlWrite)},
        {RlClassRead, Fn(ControlRead)},
        {RlClassDebug, Fn(DebugDescription)},
    };
    _LtEntityClass *control =
        RlEntityClassMake("radiosity-control", kControlClass, controlSlots, std::size(controlSlots),
                          kControlTag, kControlList, sizeof(ControlRecord), &st.controls);
    if (!control) {
        // The first class is undone as well, so there are either two classes or none. The list
        // goes with its class, and clearing the pointer allows another attempt.
        st.refs = nullptr;
        RlEntityClassDestroy(ref);
        return kNoMemory;
    }
    // Only now does StillOurs answer true, so no record can be made before both classes exist.
    st.refClass = ref;
    st.controlClass = control;
    st.bound = false;
    data.generation = 0;
    data.initialised = true;
    // The classes are already in place when the tags are registered, whatever status this returns.
    return RegisterTags();
}

LtStatus RlRadiosityClassStart()
{
    ClassState &st = State();
    RlRadiosityClassData &data = RlRadiosityClass();
    // Without the radiosity module this is still a success; the solution calls and the refinement
    // in use are cleared so that nothing uses them.
    if (LiModuleIsInitialised(6, 0) != 0) {
        data.calls.getSolution = nullptr;
        data.calls.save = nullptr;
        data.refinementInUse = nullptr;
        return 0;
    }
    if (st.bound)
        return 0;
    BindCalls();
    st.bound = true;
    // If one of the needed calls is missing, the start succeeds without a standard or default
    // refinement, and both pointers stay null.
    if (!data.calls.refinementCreate || !data.calls.refinementCopy || !data.calls.refinementDestroy ||
        !data.calls.setCriterion)
        return 0;
    // Needs the calls bound above, since it creates, prepares and copies through them.
    data.standardRefinement = MakeStandardRefinement();
    data.defaultRefinement = data.calls.refinementCreate();
    // Both refinements are kept or neither: if one could not be made, the other is destroyed.
    if (!data.standardRefinement || !data.defaultRefinement) {
        if (data.standardRefinement)
            data.calls.refinementDestroy(RlRadiosityRefinementOf(data.standardRefinement));
        if (data.defaultRefinement)
            data.calls.refinementDestroy(RlRadiosityRefinementOf(data.defaultRefinement));
        data.standardRefinement = data.defaultRefinement = nullptr;
        return kNoMemory;
    }
    // Points to the standard refinement without owning it, so it is not destroyed separately.
    data.refinementInUse = data.standardRefinement;
    return 0;
}

LtStatus RlRadiosityClassPurge()
{
    ClassState &st = State();
    if (!st.refs)
        return kRefused;
    // If another class has taken over the number, the free list went with the old one and must not
    // be touched, so there is nothing to purge.
    if (RlEntityClassFind(kRefClass) != st.refClass)
        return 0;
    return LiFreeListPurge(st.refs);
}

LtStatus RlRadiosityClassTerminate()
{
    ClassState &st = State();
    RlRadiosityClassData &data = RlRadiosityClass();
    if (!st.refs)
        return kRefused;
    // The refinements have to go before the class data are reset, because the destroy call is kept
    // in those data.
    if (st.bound && data.calls.refinementDestroy) {
        if (data.defaultRefinement)
            data.calls.refinementDestroy(RlRadiosityRefinementOf(data.defaultRefinement));
        if (data.standardRefinement)
            data.calls.refinementDestroy(RlRadiosityRefinementOf(data.standardRefinement));
    }
    data = RlRadiosityClassData{};
    // The classes own their free lists and go with the registry.
    st = ClassState{};
    return 0;
}
