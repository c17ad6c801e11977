// Collections: pointers to collectible records kept in parallel indexes,
// index 0 in order of addition and every other index sorted by its key.
#include "ss_state.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace
{

// The common start of every record a collection can hold. Elements are stored as plain pointers
// and read through this structure, so each record type, RlParamConstraintType among them, must
// begin with the same four fields in the same order.
struct Header
{
    uint32_t kind;
    uint32_t id;
    const char *name;
    uint32_t version;
};

// The top hexadecimal digit of the low 16 bits marks a collectible record: 0x1200 gives 0x1000 and
// passes. The other tests below read the header more closely, and IsNamed and HasVersion don't
// test for null, so this one has to come first.
bool IsCollectible(const void *e)
{
    return e && (static_cast<const Header *>(e)->kind & 0xF000) == 0x1000;
}

// Kinds 0x1100 to 0x11FF have a name, which includes collections (0x1110); 0x1200 does not.
bool IsNamed(const void *e)
{
    return ((static_cast<const Header *>(e)->kind >> 8) & 0xFF) == 0x11;
}

// Kinds 0x1120 to 0x112F, a part of the named ones, also have a version.
bool HasVersion(const void *e)
{
    return (static_cast<const Header *>(e)->kind & 0xFFF0) == 0x1120;
}

bool IsCollectionKind(const void *e)
{
    return e && (static_cast<const Header *>(e)->kind & 0xFFF0) == 0x1110;
}

// One ordering of the elements, with the functions that define it. The search and sort functions
// must agree on the order, because LowerBound searches with one what Settle arranged with the
// other. The atomic flag makes the structure impossible to copy, so collections hold it by
// pointer.
struct Index
{
    LtCollectionSearchFunc search;
    LtCollectionSortFunc sort;
    LtNat32 number;
    bool unsorted;
    std::vector<void *> elements;
    // Elements were appended since the index was last sorted.
    std::atomic<bool> sortOwed = false;
};

LtNat32 g_serial = 0;

// This and SortPosition only fill the places of index 0, which is never marked for sorting;
// look-ups there take the key as a position.
int SearchPosition(const LtData *, const void *)
{
    return 0;
}

int SortPosition(const void *, const void *)
{
    return 0;
}

int SearchById(const LtData *key, const void *e)
{
    uint32_t id = static_cast<const Header *>(e)->id;
    // Compared and not subtracted, since an unsigned difference wraps: 1 - 4000000000 gives
    // 294967297, which would put 1 after the larger id.
    return key->value.n32 < id ? -1 : key->value.n32 > id ? 1 : 0;
}

// Receives the addresses of two element pointers, in the manner of qsort, hence the extra level of
// indirection that the search functions don't have.
int SortById(const void *a, const void *b)
{
    uint32_t x = (*static_cast<const Header *const *>(a))->id,
             y = (*static_cast<const Header *const *>(b))->id;
    return x < y ? -1 : x > y ? 1 : 0;
}

// A null name counts as empty here and in SortByName. Both must treat it alike, or the search
// would not fit the sorted order.
int SearchByName(const LtData *key, const void *e)
{
    const char *name = static_cast<const Header *>(e)->name;
    int c = std::strcmp(key->value.str ? key->value.str : "", name ? name : "");
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

int SortByName(const void *a, const void *b)
{
    const char *x = (*static_cast<const Header *const *>(a))->name;
    const char *y = (*static_cast<const Header *const *>(b))->name;
    return std::strcmp(x ? x : "", y ? y : "");
}

void Report(LtNat32 message, std::initializer_list<int32_t> ints, const char *text = nullptr,
            LtStatus status = 0x20000012)
{
    LiDiagnosticBegin(status, message, 1);
    if (text)
        LiDiagnosticString(text);
    for (int32_t v : ints)
        LiDiagnosticInt32(v);
    LiDiagnosticEnd();
}

} // namespace

// The header comes first, so a collection is itself collectible and can be an element of another
// one. The indexes belong to the collection, the elements only to whoever added them.
struct RlCollection
{
    Header header;
    // Index 0 holds the order of addition, 1 the ids, 2 the names and 3 is open to the caller. The
    // first two exist from creation on, the others may be null.
    Index *fixed[4];
    std::vector<Index *> further;
    // A parameter history's earliest and latest versions, 0 when not set.
    LtNat32 earliest = 0;
    LtNat32 latest = 0;
};

namespace
{

// Numbers 0 to 3 are the fixed places and 256 upwards are free for further indexes; 4 to 255 are
// refused.
bool ValidIndexNumber(LtNat32 n)
{
    return n < 4 || n >= 256;
}

Index *FindIndex(RlCollection *c, LtNat32 n)
{
    if (n < 4)
        return c->fixed[n];
    for (Index *i : c->further)
        if (i->number == n)
            return i;
    return nullptr;
}

// The lock of the sorts owed: the first look-ups after additions may come
// from several threads at once (render workers finding prototypes), which
// may all read an index but not sort it together.
std::mutex &SettleLock()
{
    static std::mutex lock;
    return lock;
}

// Sorts an index that had elements appended since its last use. Adding
// definitions one at a time (thousands at start-up) sorts once, at the
// first look-up, instead of re-sorting the whole array on every addition.
// One thread sorts; the others wait for it and then read the sorted index.
void Settle(Index *index)
{
    // The quick way out for an index already in order, without the lock. The acquire pairs with
    // the release store at the end, so a thread that sees false also sees the sorted elements.
    if (!index->sortOwed.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> guard(SettleLock());
    // Another thread may have sorted the index while this one waited for the lock. The lock makes
    // a relaxed load enough here.
    if (!index->sortOwed.load(std::memory_order_relaxed))
        return;
    LtCollectionSortFunc sort = index->sort;
    // Stable, so elements with equal keys stay in order of addition and a search finds the
    // earliest. The comparison passes the addresses of its arguments, as the sort functions
    // expect.
    std::stable_sort(index->elements.begin(), index->elements.end(),
                     [sort](void *a, void *b) { return sort(&a, &b) < 0; });
    index->sortOwed.store(false, std::memory_order_release);
}

// The index of a call, sorted, or null after the diagnostics a missing one
// gives.
Index *UseIndex(RlCollection *c, LtNat32 n, const char *operation)
{
    if (!ValidIndexNumber(n))
        return nullptr;
    Index *i = FindIndex(c, n);
    if (!i)
        Report(1252, {static_cast<int32_t>(n)}, operation);
    else
        Settle(i);
    return i;
}

// Adds at the end and only notes that a sort is owed. Index 0 never owes one, and a single element
// is in order by itself.
LtStatus Append(Index *index, LtNat32 count, void **elements)
{
    try {
        index->elements.insert(index->elements.end(), elements, elements + count);
    } catch (...) {
        return 0x20000006;
    }
    if (index->number != 0 && !index->unsorted && index->elements.size() > 1)
        index->sortOwed.store(true, std::memory_order_release);
    return 0;
}

Index *NewIndex(LtNat32 number, LtCollectionSearchFunc search, LtCollectionSortFunc sort)
{
    auto *i = new (std::nothrow) Index{search, sort, number, false, {}};
    return i;
}

// Deletes the indexes and the collection but no elements. It also serves a collection only half
// built, as deleting a null index does nothing.
void FreeCollection(RlCollection *c)
{
    for (Index *i : c->fixed)
        delete i;
    for (Index *i : c->further)
        delete i;
    delete c;
}

// Position of the first element equal to the key, or where it would go.
size_t LowerBound(const Index *index, const LtData *key, bool &found)
{
    // Halves the range until lo is the first element not below the key. With ids 2, 5, 5, 9 the
    // key 5 gives position 1, the first of the equals; the key 7 gives 3 with found false, and a
    // key above 9 gives 4, one past the end.
    size_t lo = 0, hi = index->elements.size();
    while (lo < hi) {
        size_t mid = lo + (hi - lo) / 2;
        if (index->search(key, index->elements[mid]) > 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    found = lo < index->elements.size() && index->search(key, index->elements[lo]) == 0;
    return lo;
}

// The key only sets where the search for the pointer begins. In index 0 it is a position; in a
// sorted index it leads to the first equal element, and the scan from there passes over others
// with the same key. A sorted index must be settled before a key is used.
LtStatus RemoveFrom(Index *index, void *element, const LtData *key)
{
    size_t start = 0;
    if (key) {
        if (index->number == 0) {
            if (key->type != LtTypeNat32)
                return 0x20000012;
            if (key->value.n32 >= index->elements.size()) {
                Report(1253, {static_cast<int32_t>(key->value.n32), 0,
                              static_cast<int32_t>(index->elements.size())});
                return 0x20000012;
            }
            start = key->value.n32;
        } else {
            bool found;
            start = LowerBound(index, key, found);
            if (!found)
                return 0x20000012;
        }
    }
    auto it = std::find(index->elements.begin() + static_cast<std::ptrdiff_t>(start), index->elements.end(),
                        element);
    if (it == index->elements.end())
        return 0x20000012;
    // Erasing keeps the order of the rest, so no new sort is owed.
    index->elements.erase(it);
    return 0;
}

} // namespace

RlCollection *LiCollectionCreate(const char *name)
{
    return RlCollectionCreateKind(0x1110, name);
}

// The name is kept as a pointer, so its text must outlive the collection. The kind must lie in
// 0x1110 to 0x111F, or the other collection calls will refuse the result.
RlCollection *RlCollectionCreateKind(LtNat32 kind, const char *name)
{
    auto *c = new (std::nothrow) RlCollection{};
    if (!c)
        return nullptr;
    c->header = Header{kind, g_serial++, name, 0};
    c->fixed[0] = NewIndex(0, SearchPosition, SortPosition);
    c->fixed[1] = NewIndex(1, SearchById, SortById);
    if (!c->fixed[0] || !c->fixed[1]) {
        FreeCollection(c);
        return nullptr;
    }
    return c;
}

// With a callback, elements go from the last added to the first, and nested collections are
// destroyed with the same callback. Without one the elements are left to the caller.
LtStatus LiCollectionDestroy(RlCollection *c, LtCollectionElementFunc callback)
{
    if (!IsCollectionKind(c))
        return 0x20000012;
    if (callback) {
        std::vector<void *> &all = c->fixed[0]->elements;
        while (!all.empty()) {
            void *e = all.back();
            LtStatus status = IsCollectionKind(e)
                                  ? LiCollectionDestroy(static_cast<RlCollection *>(e), callback)
                                  : callback(e, 0);
            // The element is taken out only after its callback succeeds. A failure leaves it last
            // in index 0 and the collection in being, so another call starts with it again.
            if (status)
                return status;
            all.pop_back();
        }
    }
    FreeCollection(c);
    return 0;
}

// The new index holds just the elements passed in, not those already in the collection, so a
// caller adding an index late must supply them. The index is attached last; a failure before that
// deletes it and leaves the collection unchanged.
LtStatus LiCollectionCreateIndex(RlCollection *c, LtNat32 n, LtCollectionSearchFunc search,
                                 LtCollectionSortFunc sort, LtNat32 count, void **elements, LtNat32 reserved)
{
    if (!IsCollectionKind(c))
        return 0x20000012;
    if (n != 0 && (!search || !sort)) {
        Report(1258, {}, nullptr, 0);
        return 0x20000012;
    }
    if (reserved)
        return 0x20000012;
    if (!ValidIndexNumber(n)) {
        Report(1259, {static_cast<int32_t>(n)});
        return 0x20000012;
    }
    if (FindIndex(c, n)) {
        Report(1260, {static_cast<int32_t>(n)});
        return 0x20000012;
    }
    Index *index = NewIndex(n, search, sort);
    if (!index) {
        Report(1261, {static_cast<int32_t>(n)}, nullptr, 0x20000006);
        return 0x20000006;
    }
    if (elements && count) {
        for (LtNat32 k = 0; k < count; ++k) {
            if (!IsCollectible(elements[k])) {
                Report(1262, {}, "LiCollectionCreateIndex");
                delete index;
                return 0x20000012;
            }
        }
        if (Append(index, count, elements)) {
            delete index;
            return 0x20000006;
        }
    }
    if (n < 4) {
        c->fixed[n] = index;
        return 0;
    }
    try {
        c->further.push_back(index);
    } catch (...) {
        delete index;
        return 0x20000006;
    }
    return 0;
}

LtStatus LiCollectionAddList(RlCollection *c, LtNat32 count, void **elements)
{
    if (!IsCollectionKind(c) || count == 0 || !elements)
        return 0x20000012;
    // All elements are tested before the first is added, so one bad record doesn't leave part of
    // the list behind.
    for (LtNat32 k = 0; k < count; ++k) {
        if (!IsCollectible(elements[k])) {
            Report(1262, {}, "LiCollectionAddList");
            return 0x20000012;
        }
    }
    // Must be read before the append to index 0, after which the collection is no longer empty.
    bool wasEmpty = c->fixed[0]->elements.empty();
    LtStatus status = Append(c->fixed[0], count, elements);
    status |= Append(c->fixed[1], count, elements);
    // The first element decides for the whole list, so named and unnamed records should not be
    // mixed in one call.
    if (IsNamed(elements[0])) {
        if (c->fixed[2])
            status |= Append(c->fixed[2], count, elements);
        else if (wasEmpty)
            status |= LiCollectionCreateIndex(c, 2, SearchByName, SortByName, count, elements, 0);
        else
            status |= 0x20000012;
    }
    if (HasVersion(elements[0]) && c->fixed[3])
        status |= Append(c->fixed[3], count, elements);
    for (Index *i : c->further)
        if (!i->unsorted)
            status |= Append(i, count, elements);
    return status;
}

LtStatus LiCollectionAddElement(RlCollection *c, void *element)
{
    return LiCollectionAddList(c, 1, &element);
}

LtStatus LiCollectionAddToIndex(RlCollection *, LtNat32, void *)
{
    return 0;
}

LtStatus LiCollectionRemoveElement(RlCollection *c, void *element)
{
    if (!IsCollectionKind(c) || !IsCollectible(element))
        return 0x20000012;
    // Index 0 holds every element, so a miss there means it is not in the collection and the
    // others are left alone. Their results are ignored, because an index made by
    // LiCollectionCreateIndex need not contain it.
    LtStatus status = RemoveFrom(c->fixed[0], element, nullptr);
    if (status)
        return status;
    for (int n = 1; n < 4; ++n)
        if (c->fixed[n])
            RemoveFrom(c->fixed[n], element, nullptr);
    for (Index *i : c->further)
        RemoveFrom(i, element, nullptr);
    return 0;
}

LtStatus LiCollectionRemoveFromIndex(RlCollection *c, LtNat32 n, void *element, const LtData *key)
{
    if (!IsCollectionKind(c) || !IsCollectible(element))
        return 0x20000012;
    Index *index = UseIndex(c, n, "LiCollectionRemoveFromIndex");
    if (!index)
        return 0x20000012;
    LtStatus status = RemoveFrom(index, element, key);
    if (status)
        Report(1256, {}, nullptr, status);
    return status;
}

// The position counts in the order of the chosen index. In a sorted index it can shift with any
// addition or removal, so it should not be kept.
LtStatus LiCollectionGetElement(RlCollection *c, LtNat32 n, LtNat32 position, void **out)
{
    if (out)
        *out = nullptr;
    if (!IsCollectionKind(c) || !out)
        return 0x20000012;
    Index *index = UseIndex(c, n, "LiCollectionGetElement");
    if (!index)
        return 0x20000012;
    if (position >= index->elements.size()) {
        Report(1253, {static_cast<int32_t>(position), static_cast<int32_t>(n),
                      static_cast<int32_t>(index->elements.size())});
        return 0x20000012;
    }
    *out = index->elements[position];
    return 0;
}

LtStatus LiCollectionGetCount(RlCollection *c, LtNat32 n, LtNat32 *out)
{
    if (out)
        *out = 0;
    if (!IsCollectionKind(c) || !out)
        return 0x20000012;
    Index *index = UseIndex(c, n, "LiCollectionGetCount");
    if (!index)
        return 0x20000012;
    *out = static_cast<LtNat32>(index->elements.size());
    return 0;
}

LtStatus LiCollectionGetPosition(RlCollection *c, LtNat32 n, void *element, LtNat32 *out)
{
    if (out)
        *out = 0;
    if (!IsCollectionKind(c) || !out || !IsCollectible(element))
        return 0x20000012;
    Index *index = UseIndex(c, n, "LiCollectionGetPosition");
    if (!index)
        return 0x20000012;
    auto it = std::find(index->elements.begin(), index->elements.end(), element);
    if (it == index->elements.end())
        return 0x20000012;
    *out = static_cast<LtNat32>(it - index->elements.begin());
    return 0;
}

// Finds an element by key; the mode decides what happens on a miss: 0 fails, -1 takes the
// neighbour below, 1 the one above. In index 0 the key is the position itself, the mode has no
// effect and position is not written.
LtStatus LiCollectionSearchBy(RlCollection *c, LtNat32 n, const LtData *key, int mode, LtNat32 *position,
                              void **element)
{
    if (element)
        *element = nullptr;
    if (!IsCollectionKind(c) || !key || !position || !element)
        return 0x20000012;
    Index *index = UseIndex(c, n, "LiCollectionSearchBy");
    if (!index)
        return 0x20000012;
    if (n == 0) {
        if (key->type != LtTypeNat32)
            return 0x20000012;
        if (key->value.n32 >= index->elements.size()) {
            Report(1253,
                   {static_cast<int32_t>(key->value.n32), 0, static_cast<int32_t>(index->elements.size())});
            return 0x20000012;
        }
        *element = index->elements[key->value.n32];
        return 0;
    }
    bool found;
    size_t at = LowerBound(index, key, found);
    if (found) {
        *position = static_cast<LtNat32>(at);
        *element = index->elements[at];
        return 0;
    }
    // With ids 2, 5, 5, 9 and the key 7, at is 3: mode -1 gives the 5 at position 2 and mode 1 the
    // 9 at position 3. A key below 2 has no lower neighbour and fails.
    if (mode == -1 && at > 0) {
        *position = static_cast<LtNat32>(at - 1);
        *element = index->elements[at - 1];
        return 0;
    }
    if (mode == 1 && at < index->elements.size()) {
        *position = static_cast<LtNat32>(at);
        *element = index->elements[at];
        return 0;
    }
    return 0x20000012;
}

namespace
{

// Declared ahead because Dump and DefaultPrinter call each other for nested collections.
void DefaultPrinter(FILE *file, const void *e);

LtStatus Dump(FILE *file, RlCollection *c, LtCollectionPrintFunc printer)
{
    LtStatus status = 0;
    if (std::fprintf(file, "%p, %u, %u, %s\n", static_cast<void *>(c), c->header.kind, c->header.id,
                     c->header.name ? c->header.name : "") < 0)
        status |= kStFailed;
    std::vector<Index *> all;
    for (Index *i : c->fixed)
        if (i)
            all.push_back(i);
    all.insert(all.end(), c->further.begin(), c->further.end());
    for (Index *i : all) {
        // Settled first, so each index is printed in its sorted order. Every index lists its
        // elements anew, so an element appears once for each index it is in.
        Settle(i);
        if (std::fprintf(file, "%p, %u, %u\n", static_cast<void *>(i), i->number,
                         static_cast<unsigned>(i->elements.size())) < 0)
            status |= 0x20000012;
        for (void *e : i->elements) {
            (printer ? printer : DefaultPrinter)(file, e);
            if (std::ferror(file))
                status |= 0x20000012;
        }
    }
    return status;
}

void DefaultPrinter(FILE *file, const void *e)
{
    // This test must come first, since the rest reads the header and a null pointer has none.
    if (!IsCollectible(e)) {
        std::fputs("INVALID ELEMENT\n", file);
        return;
    }
    if (IsCollectionKind(e)) {
        Dump(file, static_cast<RlCollection *>(const_cast<void *>(e)), nullptr);
        return;
    }
    const Header *h = static_cast<const Header *>(e);
    std::fprintf(file, "%p, %u, %u", e, h->kind, h->id);
    if (IsNamed(e))
        std::fprintf(file, ", %s", h->name ? h->name : "");
    if (HasVersion(e))
        std::fprintf(file, ", %u", h->version);
    std::fputs("\n", file);
}

} // namespace

LtStatus LiCollectionDump(FILE *file, RlCollection *c, LtCollectionPrintFunc printer)
{
    if (!file || !IsCollectionKind(c))
        return 0x20000012;
    return Dump(file, c, printer);
}

LtNat32 RlCollectionKind(const RlCollection *c)
{
    return c ? c->header.kind : 0;
}

// Gives the address of the field itself, so the caller can read and set the bound. It is valid as
// long as the collection, which must not be null.
LtNat32 *RlHistoryBound(RlCollection *c, bool latest)
{
    return latest ? &c->latest : &c->earliest;
}
