// The reflectance class registry: the table of a shading context, its
// growth for application classes, the thread copies, and the default
// methods that copy, free and compare the arguments of the built-in terms.
#include "sh_rclas.h"
#include "limemman.h"

#include <cmath>
#include <cstring>

namespace
{

// Keeps one table of class records per shading context, indexed by class id, and finds it through
// the calling thread's context on nearly every call. Initialising makes an empty table. Creating
// fills a slot, and the lookups, setters and destroy then work on the records it holds. A thread's
// context gets a duplicate with its own records, whose ownership is marked in a second context
// slot, and releasing that context frees it. The default data methods switch on the class id to
// know the layout of a term's arguments, so an id, its argument struct and the cases for it must
// stay in step.
constexpr LtStatus kBadArgument = 0x20000012, kNoMemory = 0x20000006, kCopyNoMemory = 0x40000006,
                   kUnknownClass = 0x40000012;
// Term arguments closer than this ask for the same light.
constexpr double kSameWithin = 0.0001;
// The messages of the class table: a built-in slot taken, an id that is
// not the next one, an id with no class, a missing argument.
constexpr LtNat32 kMessageSlotTaken = 1156, kMessageNotNextId = 1157, kMessageNoClass = 1158,
                  kMessageNullArgument = 1159;

// The number posted is a class id, except that callers reporting a null argument pass 1. The
// optional last string goes after it, inside the same begin and end pair.
void PostId(LtNat32 message, const char *function, LtNat32 id, const char *more = nullptr)
{
    LiDiagnosticBegin(kBadArgument, message, 5);
    LiDiagnosticString(function);
    LiDiagnosticInt32(static_cast<LtInt32>(id));
    if (more)
        LiDiagnosticString(more);
    LiDiagnosticEnd();
}

RlReflectanceClassTable *TableOf(const RlShadingContext *c)
{
    return c ? static_cast<RlReflectanceClassTable *>(c->reflectanceClassTable[0]) : nullptr;
}

// Every slot starts null, but count starts at 13, so the built-in ids are in range before their
// classes exist and the first id for an application is 13. The capacity must therefore be at least
// 13.
RlReflectanceClassTable *NewTable(LtNat32 capacity)
{
    auto *table = static_cast<RlReflectanceClassTable *>(LiAllocate(sizeof(RlReflectanceClassTable)));
    if (!table)
        return nullptr;
    table->classes = static_cast<RlReflectanceClass **>(LiAllocate(capacity * sizeof(RlReflectanceClass *)));
    if (!table->classes) {
        LiDeallocate(table);
        return nullptr;
    }
    // Null marks a free slot, and a partly filled table can be handed to FreeTable only because
    // the unused slots are null.
    std::memset(table->classes, 0, capacity * sizeof(RlReflectanceClass *));
    table->count = kRlBuiltInClassCount;
    table->capacity = capacity;
    return table;
}

// Frees the records and the table but not what a record's data points to; that stays with whoever
// set it.
void FreeTable(RlReflectanceClassTable *table)
{
    if (!table)
        return;
    // Walks the capacity rather than the count, so every slot that could hold a record is covered.
    for (LtNat32 i = 0; i < table->capacity; ++i)
        LiDeallocate(table->classes[i]);
    LiDeallocate(table->classes);
    LiDeallocate(table);
}

// Evaluate, thread begin and thread end stay null until LiReflectanceClassSetMethod fills them;
// the copy, free, compare and light-group methods get defaults.
RlReflectanceClass *NewClass(LtNat32 id)
{
    auto *k = static_cast<RlReflectanceClass *>(LiAllocate(sizeof(RlReflectanceClass)));
    if (!k)
        return nullptr;
    *k = {};
    k->id = id;
    k->methods[kRlMethodCopy] = reinterpret_cast<LtFunc>(RlReflectanceDataCopy);
    k->methods[kRlMethodFree] = reinterpret_cast<LtFunc>(RlReflectanceDataFree);
    k->methods[kRlMethodCompare] = reinterpret_cast<LtFunc>(RlReflectanceDataCompare);
    k->methods[kRlMethodGroupEvaluate] = reinterpret_cast<LtFunc>(RlLightGroupEvaluate);
    return k;
}

// A flat byte copy, so T must be trivially copyable. The block comes from LiAllocate, to match the
// LiDeallocate in RlReflectanceDataFree, and on failure the caller's pointer is left as it was.
template <class T>
LtStatus CopyOf(const void *data, void **copy)
{
    auto *made = static_cast<T *>(LiAllocate(sizeof(T)));
    if (!made)
        return kCopyNoMemory;
    std::memcpy(made, data, sizeof(T));
    *copy = made;
    return 0;
}

// An absolute tolerance, whatever the size of the values: exponents 20 and 20.00005 are the same,
// 20 and 20.0002 are not. A NaN is near nothing.
bool Near(double a, double b)
{
    return std::fabs(a - b) < kSameWithin;
}

// Whether two colours or vectors (three doubles each) lie kSameWithin or
// more apart; one missing and one present differ.
bool Apart(const double *a, const double *b)
{
    if (!a || !b)
        return a != b;
    double squared = 0;
    for (int i = 0; i < 3; ++i)
        squared += (a[i] - b[i]) * (a[i] - b[i]);
    // Written as a negated less-than so that a NaN distance counts as apart.
    return !(std::sqrt(squared) < kSameWithin);
}

// Compares the numbers pointed to, not the pointers; two nulls are equal, and one null differs
// from any present value.
bool RealsApart(const double *a, const double *b)
{
    if (!a || !b)
        return a != b;
    return !Near(*a, *b);
}

} // namespace

LtStatus RlReflectanceClassTableInitialise(void)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c)
        return kBadArgument;
    // A second call keeps the existing table and its classes, and still succeeds.
    if (TableOf(c))
        return 0;
    RlReflectanceClassTable *table = NewTable(kRlBuiltInClassCount);
    if (!table)
        return kNoMemory;
    c->reflectanceClassTable[0] = table;
    return 0;
}

LtStatus RlReflectanceClassTableTerminate(void)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c)
        return 0;
    FreeTable(TableOf(c));
    c->reflectanceClassTable[0] = nullptr;
    return 0;
}

// Gives the copy its own records with the methods and data pointers of this moment. A method or
// data value set later on the source record does not reach the copy, and the data pointed to is
// shared rather than duplicated.
LtStatus RlReflectanceClassTableDuplicate(const RlShadingContext *main, RlShadingContext *copy)
{
    if (!copy)
        return kBadArgument;
    // Cleared first, so that every early return leaves the copy without a table instead of with
    // the source's pointer.
    copy->reflectanceClassTable[0] = copy->reflectanceClassTable[1] = nullptr;
    const RlReflectanceClassTable *from = TableOf(main);
    if (!from)
        return 0;
    RlReflectanceClassTable *table = NewTable(from->capacity);
    if (!table)
        return kNoMemory;
    table->count = from->count;
    for (LtNat32 i = 0; i < from->capacity; ++i) {
        if (!from->classes[i])
            continue;
        table->classes[i] = static_cast<RlReflectanceClass *>(LiAllocate(sizeof(RlReflectanceClass)));
        if (!table->classes[i]) {
            FreeTable(table);
            return kNoMemory;
        }
        *table->classes[i] = *from->classes[i];
    }
    // Slot 1 marks the table as the thread's own, to be released with it.
    copy->reflectanceClassTable[0] = copy->reflectanceClassTable[1] = table;
    return 0;
}

LtStatus RlReflectanceClassTableRelease(RlShadingContext *copy)
{
    if (!copy)
        return 0;
    auto *own = static_cast<RlReflectanceClassTable *>(copy->reflectanceClassTable[1]);
    // A table is freed only when both slots name it, so one that was merely borrowed in slot 0 is
    // left alone.
    if (own && own == copy->reflectanceClassTable[0])
        FreeTable(own);
    copy->reflectanceClassTable[0] = copy->reflectanceClassTable[1] = nullptr;
    return 0;
}

// An id is accepted when it equals the count or names an emptied slot below it. With a count of
// 15, id 15 is new, id 14 works only if its class was destroyed, and id 16 is refused because it
// would leave a gap.
RlReflectanceClass *LiReflectanceClassCreate(LtNat32 id)
{
    RlReflectanceClassTable *table = TableOf(RlShadingContextGet());
    if (!table)
        return nullptr;
    if (id < kRlBuiltInClassCount && table->classes[id]) {
        PostId(kMessageSlotTaken, "LiReflectanceClassCreate", id);
        return nullptr;
    }
    if (id > table->count || (id < table->count && table->classes[id])) {
        PostId(kMessageNotNextId, "LiReflectanceClassCreate", id, "LiReflectanceClassGetNextId");
        return nullptr;
    }
    // Room is made only when the new id falls just past the last slot: id 13 grows a fresh table
    // from 13 to 18 slots, and id 18 grows it to 23. Only the array of pointers moves, so class
    // pointers already handed out stay valid.
    if (id == table->count && id == table->capacity) {
        const LtNat32 capacity = table->capacity + kRlReflectanceClassGrowth;
        auto *grown = static_cast<RlReflectanceClass **>(LiAllocate(capacity * sizeof(RlReflectanceClass *)));
        if (!grown)
            return nullptr;
        std::memset(grown, 0, capacity * sizeof(RlReflectanceClass *));
        std::memcpy(grown, table->classes, table->capacity * sizeof(RlReflectanceClass *));
        LiDeallocate(table->classes);
        table->classes = grown;
        table->capacity = capacity;
    }
    RlReflectanceClass *k = NewClass(id);
    if (!k)
        return nullptr;
    table->classes[id] = k;
    // Refilling an emptied slot must not move the next id.
    if (id == table->count)
        ++table->count;
    return k;
}

LtStatus LiReflectanceClassDestroy(RlReflectanceClass *k)
{
    if (!k) {
        PostId(kMessageNullArgument, "LiReflectanceClassDestroy", 1);
        return kBadArgument;
    }
    RlReflectanceClassTable *table = TableOf(RlShadingContextGet());
    // Only the record the table holds is freed: a term's working copy of a
    // class, or a thread's copy, handed in by mistake is refused.
    if (!table || k->id >= table->count || table->classes[k->id] != k) {
        PostId(kMessageNoClass, "LiReflectanceClassDestroy", k->id);
        return kBadArgument;
    }
    // The count stays as it is, so other ids keep their slots and this id can be created again.
    // The record's data is not freed.
    table->classes[k->id] = nullptr;
    LiDeallocate(k);
    return 0;
}

LtStatus LiReflectanceClassGetNextId(LtNat32 *id)
{
    if (!id) {
        PostId(kMessageNullArgument, "LiReflectanceClassGetNextId", 1);
        return kBadArgument;
    }
    RlReflectanceClassTable *table = TableOf(RlShadingContextGet());
    if (!table)
        return kBadArgument;
    *id = table->count;
    return 0;
}

RlReflectanceClass *LiReflectanceClassFindById(LtNat32 id)
{
    RlReflectanceClassTable *table = TableOf(RlShadingContextGet());
    if (!table || id >= table->count || !table->classes[id]) {
        PostId(kMessageNoClass, "LiReflectanceClassFindById", id);
        return nullptr;
    }
    return table->classes[id];
}

RlReflectanceClass *RlReflectanceClassGet(LtNat32 id)
{
    RlReflectanceClassTable *table = TableOf(RlShadingContextGet());
    return table && id < table->count ? table->classes[id] : nullptr;
}

// Uses the given class only for its id and works on the calling thread's record, so a pointer from
// another thread's table may be passed. A nonzero set stores the value, null included; the result
// is the data now held, or null when the thread has no such class.
void *LiReflectanceClassThreadData(RlReflectanceClass *k, void *value, LtNat32 set)
{
    if (!k) {
        PostId(kMessageNullArgument, "LiReflectanceClassThreadData", 1);
        return nullptr;
    }
    RlReflectanceClass *own = RlReflectanceClassGet(k->id);
    if (!own)
        return nullptr;
    if (set)
        own->data = value;
    return own->data;
}

LtFunc LiReflectanceClassGetMethod(RlReflectanceClass *k, LtNat32 method)
{
    return k && method < kRlMethodCount ? k->methods[method] : nullptr;
}

LtStatus LiReflectanceClassSetMethod(RlReflectanceClass *k, LtNat32 method, LtFunc function)
{
    if (!k || method >= kRlMethodCount)
        return kBadArgument;
    // A null function removes the method; the thread begin and end passes skip a class without
    // one.
    k->methods[method] = function;
    return 0;
}

// A null class also answers 0, which is a valid id, so the result alone does not tell the two
// apart.
LtNat32 LiReflectanceClassGetId(RlReflectanceClass *k)
{
    return k ? k->id : 0;
}

void *LiReflectanceClassGetData(RlReflectanceClass *k)
{
    return k ? k->data : nullptr;
}

LtStatus LiReflectanceClassSetData(RlReflectanceClass *k, void *data)
{
    if (!k)
        return kBadArgument;
    k->data = data;
    return 0;
}

// Success does not promise a copy: it stays null when the term has no data, and for ids outside
// the switch, such as application classes, which need a copy method of their own.
LtStatus RlReflectanceDataCopy(RlReflectanceClass *k, void **copy)
{
    if (!k || !copy)
        return kBadArgument;
    // The diffuse term has no arguments: the caller's value stands.
    if (k->id == 0)
        return 0;
    *copy = nullptr;
    if (!k->data)
        return 0;
    switch (k->id) {
    case 1:
    case 5:
        return CopyOf<RlExponentTermArgs>(k->data, copy);
    case 2:
    case 3:
        return CopyOf<RlSolidTermArgs>(k->data, copy);
    case 4:
        return CopyOf<RlConductorTermArgs>(k->data, copy);
    case 6:
        return CopyOf<RlSchlickTermArgs>(k->data, copy);
    case 7: {
        // The normal itself, not the pointer: the shader's storage of it
        // does not outlive the term call.
        const double *normal = static_cast<const RlNormalTermArgs *>(k->data)->normal;
        return normal ? CopyOf<double[3]>(normal, copy) : 0;
    }
    case 8:
        return CopyOf<RlNormalExponentTermArgs>(k->data, copy);
    case 11:
        return CopyOf<RlShadowTermArgs>(k->data, copy);
    default:
        return 0;
    }
}

LtStatus RlReflectanceDataFree(RlReflectanceClass *, void *copy)
{
    LiDeallocate(copy);
    return 0;
}

// The status and the answer are separate: an id without a case returns kUnknownClass with differ
// still 0, so the status must be read first. The null checks come before the switch and hold for
// every id.
LtStatus RlReflectanceDataCompare(RlReflectanceClass *k, void *a, void *b, LtNat32 *differ)
{
    if (!k || !differ)
        return kBadArgument;
    *differ = 0;
    if (!a || !b) {
        *differ = a != b ? 1 : 0;
        return 0;
    }
    bool apart = false;
    switch (k->id) {
    case 0:
        break;
    case 1:
    case 5:
        apart = !Near(static_cast<RlExponentTermArgs *>(a)->exponent,
                      static_cast<RlExponentTermArgs *>(b)->exponent);
        break;
    case 2:
    case 3: {
        const auto *x = static_cast<RlSolidTermArgs *>(a), *y = static_cast<RlSolidTermArgs *>(b);
        // These two are compared bit for bit, without the tolerance used for the other exponents,
        // so even the smallest change counts as different.
        apart = std::memcmp(&x->index, &y->index, sizeof(double)) != 0 ||
                std::memcmp(&x->exponent, &y->exponent, sizeof(double)) != 0;
        break;
    }
    case 4: {
        const auto *x = static_cast<RlConductorTermArgs *>(a), *y = static_cast<RlConductorTermArgs *>(b);
        apart = !Near(x->exponent, y->exponent) || Apart(x->n, y->n) || Apart(x->k, y->k);
        break;
    }
    case 6: {
        const auto *x = static_cast<RlSchlickTermArgs *>(a), *y = static_cast<RlSchlickTermArgs *>(b);
        apart = RealsApart(x->p, y->p) || RealsApart(x->q, y->q) || !Near(x->index, y->index) ||
                !Near(x->b, y->b) || !Near(x->roughness, y->roughness);
        break;
    }
    case 7:
        // The arguments here are the three doubles that RlReflectanceDataCopy makes for this id,
        // not an RlNormalTermArgs.
        apart = Apart(static_cast<const double *>(a), static_cast<const double *>(b));
        break;
    case 8: {
        const auto *x = static_cast<RlNormalExponentTermArgs *>(a),
                   *y = static_cast<RlNormalExponentTermArgs *>(b);
        apart = !Near(x->exponent, y->exponent) || Apart(x->normal, y->normal);
        break;
    }
    case 11: {
        const auto *x = static_cast<RlShadowTermArgs *>(a), *y = static_cast<RlShadowTermArgs *>(b);
        apart = x->mode != y->mode || x->level != y->level || x->mask != y->mask;
        break;
    }
    default:
        return kUnknownClass;
    }
    *differ = apart ? 1 : 0;
    return 0;
}

namespace
{

// A failing class does not stop the rest. The statuses are OR-ed, so nonzero means that at least
// one failed but may match no single code: 0x20000012 and 0x20000006 give 0x20000016.
LtStatus EveryClassMethod(LtNat32 method)
{
    RlReflectanceClassTable *table = TableOf(RlShadingContextGet());
    if (!table)
        return 0;
    LtStatus status = 0;
    for (LtNat32 i = 0; i < table->count; ++i)
        if (RlReflectanceClass *k = table->classes[i])
            if (auto f = reinterpret_cast<RlReflectanceThreadFunc>(k->methods[method]))
                status |= f(k);
    return status;
}

} // namespace

// Acts on the table of the calling thread's context, so it must run on the render thread itself,
// once that context has its table; without a table it does nothing and returns 0.
LtStatus RlReflectanceClassesThreadBegin(void)
{
    return EveryClassMethod(kRlMethodThreadBegin);
}

LtStatus RlReflectanceClassesThreadEnd(void)
{
    return EveryClassMethod(kRlMethodThreadEnd);
}
