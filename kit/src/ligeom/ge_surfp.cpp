// Surface property declarations: one table of 128 per class (face edges,
// face loops), automatic indexes from 20, and the callbacks of each
// declaration with their defaults.
#include "ge_surf.h"
#include "limemman.h"

#include <cstring>
#include <initializer_list>

namespace
{

// Automatic numbering starts here; a name can still claim a lower or higher index by carrying its
// own number.
constexpr LtNat32 kFirstAutomatic = 20;
// The messages of refused declarations (as for ordinary properties).
constexpr LtNat32 kMessageType = 358, kMessageCount = 359, kMessageIndex = 519, kMessageInUse = 520;
// The type of LtData values, which have no place in a block.
constexpr LtNat32 kTypeData = 28;
// The sizes in a declaration are 16 bits wide, so this bound is checked before they are narrowed.
// With 8-byte elements a count of 8191 passes (65528 bytes) and 8192 (65536 bytes) is refused.
constexpr LtNat32 kLargestSize = 0xFFFF;
// The callback codes of LiSurfPropertySetCallBack.
constexpr LtNat32 kCodeCopy = 22, kCodeInit = 23, kCodeSpare = 24, kCodeGet = 25, kCodeDestroy = 26,
                  kCodeChange = 27;

struct Table
{
    LtNat32 capacity;
    LtNat32 nextAuto;
    RlSurfPropertyDecl decls[kRlSurfCapacity];
    LtNat32 defaultMask[4];
};

// Indexed by class minus one. A null entry means the tables are not initialised, and both Find and
// Declare then answer nothing.
Table *g_tables[kRlSurfClassCount] = {};
// The word the default get answers a pointer to.
LtNat32 g_zeroWord = 0;

LtStatus DefaultInit(LtPrimitive, void *, LtNat32)
{
    return 0;
}

LtStatus DefaultDestroy(LtPrimitive, void *)
{
    return 0;
}

LtStatus DefaultGet(LtPrimitive, void *, LtData *out, LtNat32)
{
    if (!out)
        return kRlGeomRefused;
    // Callers receive a writable pointer to this shared word, so it is put back to zero before it
    // is handed out.
    g_zeroWord = 0;
    out->type = 13;
    out->value.ptr = &g_zeroWord;
    return 0;
}

// Init, destroy and get have a default function, so they can be called without a null test; copy,
// spare and change are null until one is set.
void SetDefaultCallBacks(RlSurfPropertyDecl &d)
{
    d.init = reinterpret_cast<LtFunc>(DefaultInit);
    d.destroy = reinterpret_cast<LtFunc>(DefaultDestroy);
    d.get = reinterpret_cast<LtFunc>(DefaultGet);
    d.copy = d.spare = d.change = nullptr;
}

// The integers go out before the class, so the arguments of an in-use refusal are index, then
// class. A null surfClass leaves the class out.
void Refuse(LtNat32 message, std::initializer_list<int32_t> ints, const LtNat32 *surfClass)
{
    LiDiagnosticBegin(kRlGeomRefused, message, kLiGeometryModule);
    for (int32_t v : ints)
        LiDiagnosticInt32(v);
    if (surfClass)
        LiDiagnosticNat32(*surfClass);
    LiDiagnosticEnd();
}

// An id is class * 256 + index: 276 (0x114) is class 1, index 20. Class 0 is rejected before it
// could index the tables at minus one.
RlSurfPropertyDecl *Find(LtNat32 id)
{
    const LtNat32 surfClass = (id >> 8) & 7, index = id & 0xFF;
    if (surfClass < 1 || surfClass > kRlSurfClassCount || index >= kRlSurfCapacity ||
        !g_tables[surfClass - 1])
        return nullptr;
    RlSurfPropertyDecl &d = g_tables[surfClass - 1]->decls[index];
    // The class was cut to three bits, so 0x914 also decodes to class 1, index 20. Comparing the
    // whole id rejects such aliases.
    return d.inUse && d.id == id ? &d : nullptr;
}

// Answers the new id, or 0 on refusal. A missing table, a null name and a failed allocation give 0
// without a diagnostic. All checks come before the slot is written, so a refusal leaves the slot
// as it was.
LtNat32 Declare(LtNat32 surfClass, const char *name, LtNat32 type, LtInt32 count)
{
    Table *table = g_tables[surfClass - 1];
    if (!table || !name)
        return 0;
    const LtNat32 elementSize = type == kTypeData ? 0 : RlPropertyElementSize(type);
    if (!elementSize) {
        Refuse(kMessageType, {static_cast<int32_t>(type)}, nullptr);
        return 0;
    }
    // No surface property joins a default set, so each needs storage; a
    // byte size beyond 16 bits cannot be placed by a layout.
    if (count <= 0 || uint64_t(count) * elementSize > kLargestSize) {
        Refuse(kMessageCount, {count}, nullptr);
        return 0;
    }
    LtNat32 number = 0;
    size_t nameLength = 0;
    if (!RlPropertyNameNumber(name, &number, &nameLength)) {
        Refuse(kMessageIndex, {}, &surfClass);
        return 0;
    }
    // Only the low 8 bits of the number count: 300 claims index 44, while 200 stays 200 and fails
    // the capacity test below.
    LtNat32 index = number & 0xFF;
    if (number == 0)
        index = table->nextAuto++ & 0xFF;
    if (index >= table->capacity) {
        Refuse(kMessageIndex, {}, &surfClass);
        return 0;
    }
    RlSurfPropertyDecl &d = table->decls[index];
    if (d.inUse) {
        Refuse(kMessageInUse, {static_cast<int32_t>(index)}, &surfClass);
        return 0;
    }
    // The slot owns its own copy of the name, without the number. It is allocated before inUse is
    // set, so a failure here leaves the slot free.
    char *copy = static_cast<char *>(LiAllocate(nameLength + 1));
    if (!copy)
        return 0;
    std::memcpy(copy, name, nameLength);
    copy[nameLength] = 0;
    d.inUse = 1;
    d.isDefault = 0;
    d.id = surfClass * 256 + index;
    d.name = copy;
    d.type = type;
    d.count = static_cast<LtNat32>(count);
    d.elementSize = static_cast<uint16_t>(elementSize);
    d.size = static_cast<uint16_t>(static_cast<LtNat32>(count) * elementSize);
    std::memset(d.ownMask, 0, sizeof d.ownMask);
    // One bit marks the property's place in a four-word mask: index 37 sets bit 5 of word 1.
    d.ownMask[index / 32] = 1u << (index % 32);
    SetDefaultCallBacks(d);
    return d.id;
}

} // namespace

LtStatus RlSurfPropertyTablesInitialise()
{
    if (g_tables[0])
        return kRlGeomRefused;
    for (Table *&t : g_tables) {
        t = static_cast<Table *>(LiAllocate(sizeof(Table)));
        if (!t) {
            // Frees the tables already made and skips the null ones, so initialisation can be
            // tried again.
            RlSurfPropertyTablesTerminate();
            return kRlGeomNoMemory;
        }
        std::memset(t, 0, sizeof *t);
        t->capacity = kRlSurfCapacity;
        t->nextAuto = kFirstAutomatic;
        for (RlSurfPropertyDecl &d : t->decls)
            SetDefaultCallBacks(d);
    }
    return 0;
}

// Names are freed before the table that holds them. Declarations and names handed out earlier
// dangle after this.
LtStatus RlSurfPropertyTablesTerminate()
{
    for (Table *&t : g_tables) {
        if (!t)
            continue;
        for (RlSurfPropertyDecl &d : t->decls)
            LiDeallocate(d.name);
        LiDeallocate(t);
        t = nullptr;
    }
    return 0;
}

const RlSurfPropertyDecl *RlSurfPropertyDeclared(LtNat32 id)
{
    return Find(id);
}

LtNat32 LiFaceEdgeDeclareSurfProperty(const char *name, LtNat32 type, LtInt32 count)
{
    return Declare(kRlSurfFaceEdge, name, type, count);
}

LtNat32 LiFaceLoopDeclareSurfProperty(const char *name, LtNat32 type, LtInt32 count)
{
    return Declare(kRlSurfFaceLoop, name, type, count);
}

// A null function restores the default for init, get and destroy, and clears copy, spare and
// change. An unknown id answers 2; an unknown code changes nothing and answers 0.
LtStatus LiSurfPropertySetCallBack(LtNat32 id, LtNat32 code, LtFunc function)
{
    RlSurfPropertyDecl *d = Find(id);
    if (!d)
        return 2;
    switch (code) {
    case kCodeCopy:
        d->copy = function;
        break;
    case kCodeInit:
        d->init = function ? function : reinterpret_cast<LtFunc>(DefaultInit);
        break;
    case kCodeSpare:
        d->spare = function;
        break;
    case kCodeGet:
        d->get = function ? function : reinterpret_cast<LtFunc>(DefaultGet);
        break;
    case kCodeDestroy:
        d->destroy = function ? function : reinterpret_cast<LtFunc>(DefaultDestroy);
        break;
    case kCodeChange:
        d->change = function;
        break;
    default:
        break;
    }
    return 0;
}

// Any output may be null. An unknown id still fills the outputs, with an empty name and zeros, and
// answers 2. The name stays owned by the table.
LtStatus LiSurfPropertyEnquire(LtNat32 id, const char **name, LtNat32 *type, LtInt32 *count, LtInt32 *size)
{
    const RlSurfPropertyDecl *d = Find(id);
    if (name)
        *name = d ? d->name : "";
    if (type)
        *type = d ? d->type : 0;
    if (count)
        *count = d ? static_cast<LtInt32>(d->count) : 0;
    if (size)
        *size = d ? d->size : 0;
    return d ? 0 : 2;
}
