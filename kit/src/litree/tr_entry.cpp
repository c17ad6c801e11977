// The tree module's entry, its control and callback hand-out, the tree
// type table and the module's initialise, start and terminate steps.
#include "tr_state.h"

#include "limemman.h"
#include "ss_entry.h"

#include <cstring>
#include <new>

namespace
{

constexpr LtStatus kNoMemory = 0x40000006, kControlNoMemory = 0x20000006, kNotHere = 0x20000012;
constexpr LtNat32 kTypeList = 0x2F0002, kRecordList = 0x2F0001;

// Set by Initialise and cleared by Terminate. Every entry point tests it first, so a call outside
// that span is answered with a status or null instead of touching freed memory.
RlTreeState *g_state = nullptr;

// The built-in types, added in this order; the horse chestnut's picture
// is "hc_nut.rli".
const char *const kBuiltIn[][2] = {
    {"birch", "birch.rli"}, {"chestnut", "chestnut.rli"}, {"horsechestnut", "hc_nut.rli"},
    {"lime", "lime.rli"},   {"conifer", "conifer.rli"},   {"sapling", "sapling.rli"},
    {"beech", "beech.rli"}, {"sycamore", "sycamore.rli"}, {"xmastree", "xmastree.rli"},
};

// Releases what the entry owns, but not the entry itself: the caller still has to give that back
// to the types list.
void FreeType(RlTreeType *t)
{
    if (t->material)
        LiMaterialDestroy(t->material);
    LiDeallocate(t->name);
    LiDeallocate(t->image);
}

LtStatus ControlSet(LtNat32 code, const LtData *value)
{
    if (code != kRlTreeImagePath || !g_state)
        return 2;
    // The old path goes before the new value is looked at, so a null value, a value of another
    // type or a null string clears the path and still counts as success. The pointer is nulled at
    // once so that a failed copy leaves no path rather than a freed one.
    LiDeallocate(g_state->imagePath);
    g_state->imagePath = nullptr;
    if (!value || value->type != LtTypeString || !value->value.str)
        return 0;
    g_state->imagePath = RlTreeCopyString(value->value.str);
    return g_state->imagePath ? 0 : kControlNoMemory;
}

LtStatus ControlGet(LtNat32 code, LtData *value)
{
    if (code != kRlTreeImagePath || !g_state || !value)
        return 2;
    *value = RlDataText(g_state->imagePath);
    return 0;
}

// Hands out a function by its code. Replacing one is refused before the slot is touched, while an
// unknown code writes null to the slot and returns kNotHere. A null slot turns the call into a
// plain test of whether the code is known.
LtStatus CallBacks(int replace, LtNat32 code, LtFunc *slot)
{
    if (replace)
        return kNotHere;
    LtFunc f = nullptr;
    switch (code) {
    case 0x2F0400:
        f = reinterpret_cast<LtFunc>(LiSimpleTreeGetTypes);
        break;
    case 0x2F0401:
        f = reinterpret_cast<LtFunc>(LiSimpleTreeAdd);
        break;
    case 0x2F0402:
        f = reinterpret_cast<LtFunc>(LiPrimitiveCreateSimpleTree);
        break;
    default:
        break;
    }
    if (slot)
        *slot = f;
    return f ? 0 : kNotHere;
}

LtStatus Terminate(void);

LtStatus Initialise(void)
{
    // A second initialise without a terminate starts afresh, dropping types added since and the
    // image path.
    if (g_state)
        Terminate();
    g_state = new (std::nothrow) RlTreeState;
    if (!g_state)
        return kNoMemory;
    // Failures are gathered with OR and the remaining steps still run, so a nonzero status can
    // come back with the state alive and partly filled. That is why later code tests the types and
    // records lists before using them.
    LtStatus status = 0;
    g_state->types = LiFreeListCreate(kTypeList, sizeof(RlTreeType));
    if (!g_state->types)
        status |= 6;
    for (const auto &entry : kBuiltIn)
        if (g_state->types)
            status |= LiSimpleTreeAdd(entry[0], entry[1]);
    g_state->records = LiFreeListCreate(kRecordList, sizeof(RlTreeRecord));
    if (!g_state->records)
        status |= 6;
    status |= RlTreeClassCreate(g_state);
    // A prototype that failed is simply not there.
    rls_treemask_colour();
    return status;
}

LtStatus Start(void)
{
    if (!g_state)
        return 0;
    // The single | does not short-circuit, so both registrations run even when one fails. C++
    // leaves their order open, so neither may rely on the other having run.
    return RlTreeRegisterStubs() | RlTreeTagRegister(g_state);
}

LtStatus Terminate(void)
{
    if (!g_state)
        return 0;
    if (g_state->procClass)
        LiProceduralClassDestroy(g_state->procClass);
    if (g_state->records)
        LiFreeListDestroy(g_state->records);
    if (RlTreeType *newest = g_state->newest) {
        // The ring's newest entry points at the oldest, so the walk starts there and ends with the
        // newest. The next pointer is read before the entry is freed, because the entry's memory
        // may not be read afterwards.
        RlTreeType *t = newest->next;
        for (;;) {
            RlTreeType *next = t->next;
            FreeType(t);
            // Every entry goes back before the list goes, so the kit finds
            // none still allocated.
            LiFreeListDeallocate(g_state->types, t);
            if (t == newest)
                break;
            t = next;
        }
    }
    if (g_state->types)
        LiFreeListDestroy(g_state->types);
    LiDeallocate(g_state->names);
    LiDeallocate(g_state->imagePath);
    delete g_state;
    // From here RlTreeStateGet returns null, and a repeated terminate returns 0 at once.
    g_state = nullptr;
    return 0;
}

} // namespace

RlTreeState *RlTreeStateGet()
{
    return g_state;
}

char *RlTreeCopyString(const char *text)
{
    if (!text)
        return nullptr;
    // The length includes the closing zero, so "lime" takes 5 bytes.
    const size_t n = std::strlen(text) + 1;
    auto *copy = static_cast<char *>(LiAllocate(n));
    if (copy)
        std::memcpy(copy, text, n);
    return copy;
}

RlTreeType *RlTreeTypeFind(const char *name)
{
    if (!g_state || !g_state->newest || !name)
        return nullptr;
    // Compares the newest entry first, then goes from the oldest on. The test sits at the loop's
    // end because start and stop are the same entry; a ring of one is still compared once.
    RlTreeType *t = g_state->newest;
    do {
        if (std::strcmp(t->name, name) == 0)
            return t;
        t = t->next;
    } while (t != g_state->newest);
    return nullptr;
}

LtStatus LiEntryTree(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .controlSet = ControlSet,
        .controlGet = ControlGet,
        .interfaceVersion = {LtTypeInt32, 8},
        .number = {LtTypeNat32, kRlTreeModule},
        .initialise = Initialise,
        .name = "litree",
        .terminate = Terminate,
        .start = Start,
        .text = "KIVO 7.48.38 (release)   Built for intel\\nt4\\msoft60",
        .callBacks = CallBacks,
        .version = {LtTypeNat32, kRlTreeVersion},
        .tag = "dud_",
        // 7 October 2004, 06:27:44 UTC.
        .buildTime = {LtTypeNat32, 0x4164E1E0},
        .multithreaded = {LtTypeBoolean, 0},
    };
    if (!answer)
        return 0;
    return RlModuleEntryAnswer(kEntry, query, answer);
}

LtStatus LiSimpleTreeAdd(const char *type, const char *image)
{
    // Null arguments and a module that is not initialised give the same status as a lack of
    // memory, so callers cannot tell them apart by it.
    if (!g_state || !g_state->types || !type || !image)
        return kNoMemory;
    // A name is added once: a second add returns 2 and leaves the first entry's picture as it was.
    if (RlTreeTypeFind(type))
        return 2;
    auto *t = static_cast<RlTreeType *>(LiFreeListAllocate(g_state->types));
    if (!t)
        return kNoMemory;
    *t = RlTreeType{};
    t->name = RlTreeCopyString(type);
    t->image = RlTreeCopyString(image);
    // An entry joins the ring only with both strings in place, since RlTreeTypeFind compares names
    // without a null test.
    if (!t->name || !t->image) {
        LiDeallocate(t->name);
        LiDeallocate(t->image);
        LiFreeListDeallocate(g_state->types, t);
        return kNoMemory;
    }
    // In after the newest, which it becomes.
    if (RlTreeType *newest = g_state->newest) {
        // After birch alone, birch points to itself. Adding chestnut makes chestnut point to birch
        // and birch to chestnut, so newest->next is still the oldest.
        t->next = newest->next;
        newest->next = t;
    } else {
        t->next = t;
    }
    g_state->newest = t;
    return 0;
}

LtStatus LiSimpleTreeGetTypes(LtNat32 *count, char ***names)
{
    // Both results are cleared first, so a failing call never leaves the caller with old values.
    // Either pointer may be null.
    if (count)
        *count = 0;
    if (names)
        *names = nullptr;
    if (!g_state || !g_state->newest)
        return kNoMemory;
    LtNat32 n = 0;
    RlTreeType *t = g_state->newest;
    do {
        ++n;
        t = t->next;
    } while (t != g_state->newest);
    // The array is reused while it is large enough. With nine types it holds nine; after a tenth
    // is added, the next call frees it and makes a new one, so an array handed out earlier is no
    // longer valid then.
    if (n > g_state->namesCount || !g_state->names) {
        LiDeallocate(g_state->names);
        g_state->namesCount = 0;
        g_state->names = static_cast<char **>(LiAllocate(n * sizeof(char *)));
        if (!g_state->names)
            return kNoMemory;
        g_state->namesCount = n;
    }
    // The newest, then the others from the oldest on.
    t = g_state->newest;
    // The strings are the entries' own, not copies, and the array has no closing null, so the
    // count is needed to read it. With only the built-in types the order is xmastree, birch,
    // chestnut and so on to sycamore.
    for (LtNat32 i = 0; i < n; ++i, t = t->next)
        g_state->names[i] = t->name;
    if (count)
        *count = n;
    if (names)
        *names = g_state->names;
    return 0;
}
