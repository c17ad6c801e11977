// Histories: collections of kind 0x1111 whose index 3 orders definitions by
// version, so the kit can tell which definition applies at a version and
// what changed there. A parameter history may also be bounded by an
// earliest and a latest version.
#include "ss_param.h"
#include "ss_state.h"

#include <cstring>

namespace
{

constexpr LtNat32 kHistoryKind = 0x1111;
// Both state flags are set here, so ValidVersion refuses this value and it can't be mistaken for a
// version a caller may ask for.
constexpr LtNat32 kEmptyVersion = 0xC00;
constexpr LtNat32 kVersionStateFlags = 0x400 | 0x800;

// Elements are read through this layout whatever their real type, so every definition put in a
// history must begin with these four fields in this order.
struct VersionedHeader
{
    uint32_t kind;
    uint32_t id;
    const char *name;
    uint32_t version;
};

uint32_t VersionOf(const void *e)
{
    return static_cast<const VersionedHeader *>(e)->version;
}

// The key is compared with one element. Comparing instead of subtracting keeps the order right for
// unsigned versions that are far apart.
int SearchByVersion(const LtData *key, const void *e)
{
    uint32_t v = VersionOf(e);
    return key->value.n32 < v ? -1 : key->value.n32 > v ? 1 : 0;
}

// The sort passes the addresses of element pointers, hence one more dereference than in
// SearchByVersion. Both must give the same ascending order, or searches in the index would miss.
int SortByVersion(const void *a, const void *b)
{
    uint32_t x = VersionOf(*static_cast<const void *const *>(a));
    uint32_t y = VersionOf(*static_cast<const void *const *>(b));
    return x < y ? -1 : x > y ? 1 : 0;
}

// Only the low 16 bits of the kind count. A null collection is not a history, so callers need no
// null test of their own.
bool IsHistory(const RlCollection *h)
{
    return h && (RlCollectionKind(h) & 0xFFFF) == kHistoryKind;
}

bool ValidVersion(LtNat32 v)
{
    return (v & kVersionStateFlags) == 0;
}

// The mode goes to the collection search unchanged. With mode -1 the element found may carry
// another version than the one asked for, which LiParameterHistoryChangeInVersion tests for.
LtStatus AtVersion(RlCollection *h, LtNat32 version, int mode, void **out, LtNat32 *position = nullptr)
{
    LtData key{};
    key.type = LtTypeNat32;
    key.value.n32 = version;
    LtNat32 at = 0;
    LtStatus status = LiCollectionSearchBy(h, 3, &key, mode, &at, out);
    if (position)
        *position = at;
    return status;
}

// An explicit bound wins over the elements, and a bound of 0 means that none is set. When there is
// no element either, the result stays kEmptyVersion and the status comes from the lookup.
LtStatus EndVersion(RlCollection *h, bool latest, LtNat32 *out)
{
    *out = kEmptyVersion;
    LtNat32 bound = *RlHistoryBound(h, latest);
    if (bound) {
        *out = bound;
        return 0;
    }
    void *element = nullptr;
    LtStatus status =
        latest ? LiHistoryGetLatestElement(h, &element) : LiHistoryGetEarliestElement(h, &element);
    if (element)
        *out = VersionOf(element);
    return status;
}

// The bound is stored only when a search at that version succeeds, so a failed call leaves the old
// one in force. Storing version 0 amounts to having no bound, as readers take 0 for unset.
LtStatus SetBound(RlCollection *h, LtNat32 version, bool latest)
{
    if (!IsHistory(h) || !ValidVersion(version))
        return 0x20000012;
    void *found = nullptr;
    LtStatus status = AtVersion(h, version, -1, &found);
    if (status == 0)
        *RlHistoryBound(h, latest) = version;
    return status;
}

// With a bound set, this is the definition found for the bound, whose own version may differ from
// it.
LtStatus EndDef(RlCollection *h, bool latest, RlParameter **out)
{
    if (out)
        *out = nullptr;
    if (!IsHistory(h) || !out)
        return 0x20000012;
    void *element = nullptr;
    LtStatus status;
    if (LtNat32 bound = *RlHistoryBound(h, latest))
        status = AtVersion(h, bound, -1, &element);
    else
        status = latest ? LiHistoryGetLatestElement(h, &element) : LiHistoryGetEarliestElement(h, &element);
    *out = static_cast<RlParameter *>(element);
    return status;
}

// Two null texts are equal, but null and an empty text are not.
bool SameText(const char *a, const char *b)
{
    return (!a && !b) || (a && b && std::strcmp(a, b) == 0);
}

} // namespace

RlCollection *LiHistoryCreate(void)
{
    RlCollection *h = RlCollectionCreateKind(kHistoryKind, "");
    if (!h)
        return nullptr;
    // The other functions reach elements by version through index 3, so a collection that can't
    // have it is destroyed rather than returned.
    if (LiCollectionCreateIndex(h, 3, SearchByVersion, SortByVersion, 0, nullptr, 0) != 0) {
        LiCollectionDestroy(h, nullptr);
        return nullptr;
    }
    return h;
}

LtStatus LiHistoryDestroy(RlCollection *h, LtCollectionElementFunc callback)
{
    return IsHistory(h) ? LiCollectionDestroy(h, callback) : 0x20000012;
}

LtStatus LiHistoryAddElement(RlCollection *h, void *element)
{
    // The mask ignores the lowest four bits, so kinds 0x1120 to 0x112F are accepted.
    if (!IsHistory(h) || !element || (static_cast<const VersionedHeader *>(element)->kind & 0xFFF0) != 0x1120)
        return 0x20000012;
    return LiCollectionAddElement(h, element);
}

LtStatus LiHistoryAddList(RlCollection *h, LtNat32 count, void **elements)
{
    if (!IsHistory(h) || count == 0)
        return 0x20000012;
    return LiCollectionAddList(h, count, elements);
}

LtStatus LiHistoryGetEarliestElement(RlCollection *h, void **out)
{
    if (out)
        *out = nullptr;
    if (!IsHistory(h))
        return 0x20000012;
    // Index 3 ascends by version, so position 0 holds the lowest one.
    return LiCollectionGetElement(h, 3, 0, out);
}

LtStatus LiHistoryGetLatestElement(RlCollection *h, void **out)
{
    if (out)
        *out = nullptr;
    if (!IsHistory(h))
        return 0x20000012;
    LtNat32 count = 0;
    if (LtStatus status = LiCollectionGetCount(h, 3, &count))
        return status;
    // An empty history asks for position -1, which reports as any position
    // outside the index does.
    return LiCollectionGetElement(h, 3, count - 1, out);
}

LtStatus LiHistoryGetElementAtVersion(RlCollection *h, LtNat32 version, int mode, void **out)
{
    if (out)
        *out = nullptr;
    if (!IsHistory(h) || !out || !ValidVersion(version))
        return 0x20000012;
    return AtVersion(h, version, mode, out);
}

RlCollection *LiParameterHistoryCreate(void)
{
    return LiHistoryCreate();
}

LtStatus LiParameterHistoryDestroy(RlCollection *h, LtCollectionElementFunc callback)
{
    return LiHistoryDestroy(h, callback);
}

LtStatus LiParameterHistoryAddVersion(RlCollection *h, RlParameter *parameter)
{
    return LiHistoryAddElement(h, parameter);
}

LtStatus LiParameterHistoryGetDefAtVersion(RlCollection *h, LtNat32 version, RlParameter **out)
{
    if (out)
        *out = nullptr;
    if (!IsHistory(h) || !out || !ValidVersion(version))
        return 0x20000012;
    // A bound of 0 leaves its side open. With bounds 10 and 20, version 5 is refused and version
    // 15 goes on to the search; the bounds themselves are allowed.
    LtNat32 earliest = *RlHistoryBound(h, false), latest = *RlHistoryBound(h, true);
    if ((earliest && version < earliest) || (latest && version > latest))
        return 0x20000012;
    void *element = nullptr;
    LtStatus status = AtVersion(h, version, -1, &element);
    *out = static_cast<RlParameter *>(element);
    return status;
}

LtStatus LiParameterHistorySetEarliestVersion(RlCollection *h, LtNat32 version)
{
    return SetBound(h, version, false);
}

LtStatus LiParameterHistorySetLatestVersion(RlCollection *h, LtNat32 version)
{
    return SetBound(h, version, true);
}

LtStatus LiParameterHistoryGetEarliestVersion(RlCollection *h, LtNat32 *out)
{
    if (!IsHistory(h) || !out)
        return 0x20000012;
    return EndVersion(h, false, out);
}

LtStatus LiParameterHistoryGetLatestVersion(RlCollection *h, LtNat32 *out)
{
    if (!IsHistory(h) || !out)
        return 0x20000012;
    return EndVersion(h, true, out);
}

LtStatus LiParameterHistoryGetEarliestDef(RlCollection *h, RlParameter **out)
{
    return EndDef(h, false, out);
}

LtStatus LiParameterHistoryGetLatestDef(RlCollection *h, RlParameter **out)
{
    return EndDef(h, true, out);
}

// The result is 0 for no change, 2 or 4 for the special cases below, or a sum of bits: 0x1 name,
// 0x8 type, 0x40 default value, 0x10 constraint4 and 0x20 constraint3. A new name together with a
// new default gives 0x41.
LtStatus LiParameterHistoryChangeInVersion(RlCollection *h, LtNat32 version, int *change)
{
    if (!IsHistory(h) || !change)
        return 0x20000012;
    *change = 0;
    LtNat32 earliest = 0;
    if (LtStatus status = EndVersion(h, false, &earliest))
        return status;
    if (version < earliest)
        return 0x20000012;
    void *found = nullptr;
    if (LtStatus status = AtVersion(h, version, -1, &found))
        return status;
    auto *def = static_cast<RlParameter *>(found);
    LtData bits{};
    // A failed enquiry is reported as change 2 with status 0, just like a definition that has bit
    // 0x8 set.
    if (LiParameterEnquire(def, 0, &bits) != 0 || (bits.value.n32 & 0x8)) {
        *change = 2;
        return 0;
    }
    // The definition that applies came in at another version, so nothing changed at this one.
    if (def->version != version)
        return 0;
    LtNat32 position = 0;
    LtStatus status = LiCollectionGetPosition(h, 3, def, &position);
    // The first definition has no predecessor to compare with, so it is reported as 4.
    if (status != 0 || position == 0) {
        if (status == 0)
            *change = 4;
        return status;
    }
    void *before = nullptr;
    if ((status = LiCollectionGetElement(h, 3, position - 1, &before)) != 0)
        return status;
    auto *previous = static_cast<RlParameter *>(before);
    if (!SameText(def->name, previous->name))
        *change |= 0x1;
    // Defaults and constraints are not compared across different types. The name bit survives, so
    // a new name and a new type give 0x9.
    if (def->type != previous->type) {
        *change |= 0x8;
        return 0;
    }
    int equal = 0;
    if (def->defaultValue || previous->defaultValue) {
        // A comparison that fails counts as a changed default.
        if (LiDataCompare(def->defaultValue, previous->defaultValue, &equal) != 0 || !equal)
            *change |= 0x40;
    }
    // Both constraints are compared even if the first comparison reports an error. The combined
    // status is returned with the bits found so far.
    LtStatus compared = RlParamConstraintCompare(def->constraint4, previous->constraint4, &equal);
    if (!equal)
        *change |= 0x10;
    compared |= RlParamConstraintCompare(def->constraint3, previous->constraint3, &equal);
    if (!equal)
        *change |= 0x20;
    return compared;
}
