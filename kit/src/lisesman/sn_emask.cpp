// Entity masks: interning of packed flag sets, the predefined sets, set
// algebra with complements, the object-stream forms and the debug listing.
//
// A packed form is a header word (bits 0-7, 8-15 and 16-23 the word counts
// of group 0 (flags 0..255), group 1 (256..511) and group 2 (512..1023),
// bit 31 complement) followed by the words of the three groups with the
// trailing zero words of each group dropped, so one set has one packed
// form. Operations work on the unpacked form (33 words: the header, then
// 8, 8 and 16 words at fixed places). Interned nodes are also filed in a
// hash index by content and by address: an operation finds an equal node
// in constant time however many masks exist, and a handle that was never
// handed out is recognised instead of being read.
#include "sn_emask.h"

#include "liiomgr.h"
#include "liobject.h"
#include "sn_bind.h"
#include "sn_entty.h"
#include "sn_store.h"
#include "sn_updat.h"
#include "sn_vars.h"

#include <bit>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace
{

constexpr LtStatus kBadArgument = 0x20000012;
constexpr LtStatus kNoMemory = 0x20000006;
constexpr LtNat32 kNodeFreeList = 0x170016;
constexpr LtNat32 kListFreeList = 0x170014;
constexpr LtNat32 kComplement = 0x80000000u;
constexpr int kFlagCount = 1024;
// Unpacked words after the header: group 0 at 1..8, group 1 at 9..16,
// group 2 at 17..32.
constexpr int kUnpackedWords = 33;
constexpr int kGroupStart[3] = {1, 9, 17};
constexpr int kGroupWords[3] = {8, 8, 16};
constexpr int kPredefined = 6;
constexpr const char *kPredefinedNames[kPredefined] = {"All",       "None",          "Pre-Def-entities",
                                                       "All-flags", "User-entities", "All-entities"};

struct MaskNode
{
    LtNat32 *words; // the packed form, header first
    MaskNode *next;
    LtNat32 count;
};

struct Unpacked
{
    LtNat32 w[kUnpackedWords];
};

LtNat32 PackedSize(LtNat32 header)
{
    return 1 + (header & 0xFF) + ((header >> 8) & 0xFF) + ((header >> 16) & 0xFF);
}

uint64_t HashWords(const LtNat32 *words, LtNat32 size)
{
    uint64_t h = 1469598103934665603ull;
    for (LtNat32 i = 0; i < size; ++i) {
        h ^= words[i];
        h *= 1099511628211ull;
    }
    return h;
}

struct MaskModule
{
    RlFreeList *nodes = nullptr;
    RlFreeList *lists = nullptr;
    MaskNode *interned = nullptr;
    LtNat32 predefinedCount = kPredefined;
    MaskNode *predefined[kPredefined] = {};
    std::unordered_multimap<uint64_t, MaskNode *> byContent;
    std::unordered_set<const void *> handles;
};

MaskModule *g_masks = nullptr;
// Threads that each work in a tree of their own make and look up masks at
// once: the interned forms and the set of handles change under this lock.
// A node never changes once made, so what a lookup answers is read freely.
std::mutex g_internLock;

_LtEntityMask *HandleOf(const MaskNode *node)
{
    return reinterpret_cast<_LtEntityMask *>(const_cast<MaskNode *>(node));
}

uintptr_t Value(_LtEntityMask *mask)
{
    return reinterpret_cast<uintptr_t>(mask);
}

// The node of a handle; the None node for a handle never handed out.
const MaskNode *NodeOf(_LtEntityMask *mask)
{
    if (!g_masks)
        return nullptr;
    const uintptr_t v = Value(mask);
    if (v < kPredefined)
        return g_masks->predefined[v];
    bool known;
    {
        std::lock_guard<std::mutex> lock(g_internLock);
        known = g_masks->handles.count(mask) != 0;
    }
    return known ? reinterpret_cast<const MaskNode *>(mask) : g_masks->predefined[1];
}

void Unpack(const MaskNode *node, Unpacked *out)
{
    std::memset(out, 0, sizeof *out);
    if (!node)
        return;
    const LtNat32 header = node->words[0];
    out->w[0] = header & kComplement;
    const LtNat32 *p = node->words + 1;
    for (int g = 0; g < 3; ++g) {
        const LtNat32 n = (header >> (8 * g)) & 0xFF;
        for (LtNat32 i = 0; i < n; ++i)
            out->w[kGroupStart[g] + i] = *p++;
    }
}

// Packs into `out` (room for 33 words); answers the packed size.
LtNat32 Pack(const Unpacked &u, LtNat32 *out)
{
    LtNat32 header = u.w[0] & kComplement, size = 1;
    for (int g = 0; g < 3; ++g) {
        int last = kGroupWords[g];
        while (last > 0 && u.w[kGroupStart[g] + last - 1] == 0)
            --last;
        header |= LtNat32(last) << (8 * g);
        for (int i = 0; i < last; ++i)
            out[size++] = u.w[kGroupStart[g] + i];
    }
    out[0] = header;
    return size;
}

bool SameWords(const MaskNode *node, const LtNat32 *words, LtNat32 size)
{
    return PackedSize(node->words[0]) == size && std::memcmp(node->words, words, size * sizeof(LtNat32)) == 0;
}

void FreeNode(MaskNode *node)
{
    LiDeallocate(node->words);
    LiFreeListDeallocate(g_masks->nodes, node);
}

MaskNode *MakeNode(const LtNat32 *words, LtNat32 size)
{
    auto *node = static_cast<MaskNode *>(LiFreeListAllocate(g_masks->nodes));
    if (!node)
        return nullptr;
    node->words = static_cast<LtNat32 *>(LiAllocate(size * sizeof(LtNat32)));
    if (!node->words) {
        LiFreeListDeallocate(g_masks->nodes, node);
        return nullptr;
    }
    std::memcpy(node->words, words, size * sizeof(LtNat32));
    node->count = 0;
    for (LtNat32 i = 1; i < size; ++i)
        node->count += static_cast<LtNat32>(std::popcount(words[i]));
    node->next = nullptr;
    return node;
}

// The handle of a packed form: an interned equal form, None or All for no
// words, a predefined set, else a new node; 0 when none can be made.
_LtEntityMask *Intern(const LtNat32 *words, LtNat32 size)
{
    MaskModule *m = g_masks;
    if (!m)
        return nullptr;
    const uint64_t hash = HashWords(words, size);
    std::lock_guard<std::mutex> lock(g_internLock);
    auto range = m->byContent.equal_range(hash);
    for (auto it = range.first; it != range.second; ++it)
        if (SameWords(it->second, words, size))
            return HandleOf(it->second);
    if (size == 1)
        return (words[0] & kComplement) ? kRlMaskAll : kRlMaskNone;
    for (uintptr_t h = 2; h < kPredefined; ++h)
        if (SameWords(m->predefined[h], words, size))
            return reinterpret_cast<_LtEntityMask *>(h);
    MaskNode *node = MakeNode(words, size);
    if (!node)
        return nullptr;
    try {
        m->byContent.emplace(hash, node);
        m->handles.insert(node);
    } catch (...) {
        m->byContent.erase(hash);
        FreeNode(node);
        return nullptr;
    }
    node->next = m->interned;
    m->interned = node;
    return HandleOf(node);
}

_LtEntityMask *InternUnpacked(const Unpacked &u)
{
    LtNat32 packed[kUnpackedWords];
    const LtNat32 size = Pack(u, packed);
    return Intern(packed, size);
}

void SetFlag(Unpacked *u, LtNat32 flag)
{
    if (flag < LtNat32(kFlagCount))
        u->w[1 + flag / 32] |= 1u << (flag % 32);
}

// The operand of `count` listed flags (negative: their complement).
Unpacked Operand(int count, const LtNat32 *flags)
{
    Unpacked u{};
    LtNat32 n = count < 0 ? static_cast<LtNat32>(-static_cast<int64_t>(count)) : LtNat32(count);
    if (count < 0)
        u.w[0] = kComplement;
    if (flags)
        for (LtNat32 i = 0; i < n; ++i)
            SetFlag(&u, flags[i]);
    return u;
}

bool Within(const Unpacked &inner, const Unpacked &outer)
{
    for (int i = 1; i < kUnpackedWords; ++i)
        if (inner.w[i] & ~outer.w[i])
            return false;
    return true;
}

bool Disjoint(const Unpacked &a, const Unpacked &b)
{
    for (int i = 1; i < kUnpackedWords; ++i)
        if (a.w[i] & b.w[i])
            return false;
    return true;
}

// r = a op b word by word, with the result's complement bit.
template <typename F>
Unpacked Combine(const Unpacked &a, const Unpacked &b, bool complement, F op)
{
    Unpacked r{};
    r.w[0] = complement ? kComplement : 0;
    for (int i = 1; i < kUnpackedWords; ++i)
        r.w[i] = op(a.w[i], b.w[i]);
    return r;
}

_LtEntityMask *General(_LtEntityMask *mask, LtNat32 operation, const Unpacked &b)
{
    Unpacked a;
    Unpack(NodeOf(mask), &a);
    const bool ca = a.w[0] & kComplement, cb = b.w[0] & kComplement;
    auto orOp = [](LtNat32 x, LtNat32 y) { return x | y; };
    auto andOp = [](LtNat32 x, LtNat32 y) { return x & y; };
    auto minus = [](LtNat32 x, LtNat32 y) { return x & ~y; };
    auto minusRev = [](LtNat32 x, LtNat32 y) { return y & ~x; };
    switch (operation) {
    case kRlMaskUnion:
        if (!ca && !cb)
            return InternUnpacked(Combine(a, b, false, orOp));
        if (!ca)
            return InternUnpacked(Combine(a, b, true, minusRev)); // all but (B - A)
        if (!cb)
            return InternUnpacked(Combine(a, b, true, minus)); // all but (A - B)
        return InternUnpacked(Combine(a, b, true, andOp));
    case kRlMaskIntersection:
        if (!ca && !cb)
            return InternUnpacked(Combine(a, b, false, andOp));
        if (!ca)
            return InternUnpacked(Combine(a, b, false, minus));
        if (!cb)
            return InternUnpacked(Combine(a, b, false, minusRev));
        return InternUnpacked(Combine(a, b, true, orOp));
    case kRlMaskDifference:
        if (!ca && !cb)
            return InternUnpacked(Combine(a, b, false, minus));
        if (!ca)
            return InternUnpacked(Combine(a, b, false, andOp));
        if (!cb)
            return InternUnpacked(Combine(a, b, true, orOp));
        return InternUnpacked(Combine(a, b, false, minusRev));
    default: {
        bool holds = false;
        if (!ca && !cb)
            holds = Within(b, a);
        else if (ca && !cb)
            holds = Disjoint(a, b);
        else if (ca && cb)
            holds = Within(a, b);
        return holds ? mask : kRlMaskAll;
    }
    }
}

LtStatus WriteWord(LtNat32 value, void *stream)
{
    return LiDataObjectWrite(2, &value, static_cast<RlObjectStream *>(stream));
}

LtStatus ReadWord(LtNat32 *value, void *stream)
{
    *value = 0;
    return LiDataObjectRead(2, value, static_cast<RlObjectStream *>(stream));
}

// The object of kind 0x170005: the packed words and their number.
struct PackedObject
{
    LtNat32 words[kUnpackedWords];
    LtNat32 size;
};

LtStatus PackedWrite(void *object, RlObjectStream *s)
{
    auto *p = static_cast<PackedObject *>(object);
    LtStatus status = 0;
    for (LtNat32 i = 0; i < p->size && !(status & 2); ++i)
        status |= WriteWord(p->words[i], s);
    return status;
}

// Reads the header, checks its word counts, then the words it announces,
// and puts the interned mask into the target. The target holds a pointer
// only: a type without a size of its own is read into the place of one
// (the stream's skip to its end reads every object that way).
LtStatus PackedRead(void *target, RlObjectStream *s)
{
    *static_cast<_LtEntityMask **>(target) = kRlMaskAll;
    PackedObject packed{};
    PackedObject *p = &packed;
    LtStatus status = ReadWord(&p->words[0], s);
    if (status & 2)
        return status;
    const LtNat32 header = p->words[0];
    if ((header & 0xFF) > 8 || ((header >> 8) & 0xFF) > 8 || ((header >> 16) & 0xFF) > 16 ||
        (header & 0x7F000000u))
        return kBadArgument;
    const LtNat32 size = PackedSize(header);
    for (LtNat32 i = 1; i < size; ++i)
        if ((status |= ReadWord(&p->words[i], s)) & 2)
            return status;
    p->size = size;
    _LtEntityMask *mask = nullptr;
    if (LtStatus made = RlEntityMaskFromPacked(p->words, p->size, &mask); made & 2)
        return made;
    // Version 1 forms kept two old flags in group 0's seventh word.
    if (LiDataObjectGetVersion(s, kRlMaskObjectKind) == 1 && (p->words[0] & 0xFF) >= 7 &&
        (p->words[7] & 0x6)) {
        const LtNat32 added[2] = {1, 4};
        mask = RlEntityMaskApply(mask, kRlMaskUnion, 2, added);
    }
    *static_cast<_LtEntityMask **>(target) = mask;
    return status;
}

LtStatus Declare()
{
    if (RlObjectTypeFind(kRlMaskObjectKind))
        return 0;
    return LiObjectDeclare(kRlMaskObjectKind, 2, reinterpret_cast<LtObjectFunc>(PackedWrite),
                           reinterpret_cast<LtObjectFunc>(PackedRead), nullptr, nullptr);
}

// The unpacked form of every flag: a complement listing none.
bool IsAll(const Unpacked &u)
{
    if (!(u.w[0] & kComplement))
        return false;
    for (int i = 1; i < kUnpackedWords; ++i)
        if (u.w[i])
            return false;
    return true;
}

bool ValidHeader(LtNat32 header)
{
    return (header & 0xFF) <= 8 && ((header >> 8) & 0xFF) <= 8 && ((header >> 16) & 0xFF) <= 16 &&
           !(header & 0x7F000000u);
}

} // namespace

LtStatus RlEntityMaskInitialise()
{
    if (g_masks)
        return kBadArgument;
    auto *m = new (std::nothrow) MaskModule;
    if (!m)
        return kNoMemory;
    m->nodes = LiFreeListCreate(kNodeFreeList, sizeof(MaskNode));
    m->lists = LiFreeListCreate(kListFreeList, sizeof(RlEntityList));
    if (!m->nodes || !m->lists) {
        if (m->nodes)
            LiFreeListDestroy(m->nodes);
        if (m->lists)
            LiFreeListDestroy(m->lists);
        delete m;
        return kNoMemory;
    }
    g_masks = m;
    LtNat32 words[kUnpackedWords];
    auto make = [&](uintptr_t handle, LtNat32 header, LtNat32 ones) {
        words[0] = header;
        for (LtNat32 i = 1; i <= ones; ++i)
            words[i] = 0xFFFFFFFFu;
        m->predefined[handle] = MakeNode(words, ones + 1);
        return m->predefined[handle] != nullptr;
    };
    bool ok = make(1, 0, 0) && make(0, kComplement, 0) && make(2, 8, 8) && make(3, 0x800, 8) &&
              make(4, 0x80000, 8) && make(5, 8 | 0x80000, 16);
    if (!ok) {
        RlEntityMaskTerminate();
        return kNoMemory;
    }
    // Declared when the object stream is there; without it masks are only
    // kept in memory.
    Declare();
    return 0;
}

LtStatus RlEntityMaskPurge()
{
    if (!g_masks)
        return kBadArgument;
    return LiFreeListPurge(g_masks->nodes) | LiFreeListPurge(g_masks->lists);
}

LtStatus RlEntityMaskTerminate()
{
    MaskModule *m = g_masks;
    if (!m)
        return kBadArgument;
    for (MaskNode *n = m->interned; n;) {
        MaskNode *next = n->next;
        FreeNode(n);
        n = next;
    }
    for (MaskNode *&n : m->predefined)
        if (n) {
            FreeNode(n);
            n = nullptr;
        }
    LiFreeListDestroy(m->nodes);
    LiFreeListDestroy(m->lists);
    delete m;
    g_masks = nullptr;
    return 0;
}

_LtEntityMask *RlEntityMaskApply(_LtEntityMask *mask, LtNat32 operation, LtNat32 count, const LtNat32 *flags)
{
    if (!g_masks)
        return nullptr;
    const int n = static_cast<int>(count);
    const uintptr_t m = NodeOf(mask) == g_masks->predefined[1] ? 1 : Value(mask);
    if (m == 1)
        mask = kRlMaskNone;
    switch (operation) {
    case kRlMaskUnion:
        if (m == 0 || n == 0)
            return kRlMaskAll;
        if (m == 1)
            return InternUnpacked(Operand(n, flags));
        break;
    case kRlMaskIntersection:
        if (m == 0)
            return n == 0 ? kRlMaskAll : InternUnpacked(Operand(n, flags));
        if (n == 0)
            return mask;
        if (m == 1)
            return kRlMaskNone;
        break;
    case kRlMaskDifference:
        if (n == 0 || m == 1)
            return kRlMaskNone;
        if (m == 0) {
            Unpacked u = Operand(n, flags);
            u.w[0] ^= kComplement;
            return InternUnpacked(u);
        }
        break;
    default:
        if (m == 0 || m == 1 || n == 0)
            return kRlMaskAll;
        break;
    }
    return General(mask, operation, Operand(n, flags));
}

_LtEntityMask *RlEntityMaskOfFlags(_LtEntityMask *mask, LtNat32 operation, LtNat32 flag)
{
    return RlEntityMaskApply(mask, operation, 1, &flag);
}

_LtEntityMask *RlEntityMaskForFlag(LtNat32 flag)
{
    return RlEntityMaskOfFlags(kRlMaskAll, kRlMaskIntersection, flag);
}

int RlEntityMaskHasFlags(_LtEntityMask *mask, LtNat32 flag)
{
    if (mask == kRlMaskAll)
        return 1;
    if (!g_masks || NodeOf(mask) == g_masks->predefined[1])
        return 0;
    return RlEntityMaskOfFlags(mask, kRlMaskTest, flag) == mask ? 1 : 0;
}

LtNat32 RlEntityMaskCount(_LtEntityMask *mask, bool *complement)
{
    const MaskNode *node = NodeOf(mask);
    if (complement)
        *complement = node && (node->words[0] & kComplement);
    return node ? node->count : 0;
}

int RlEntityMaskGetFlags(_LtEntityMask *mask, LtNat32 *out)
{
    const uintptr_t v = Value(mask);
    const MaskNode *node = NodeOf(mask);
    if (v == 0 || v == 1 || !node || node == g_masks->predefined[1])
        return 0;
    const bool complement = node->words[0] & kComplement;
    if (!out)
        return static_cast<int>(node->count);
    Unpacked u;
    Unpack(node, &u);
    int written = 0;
    for (LtNat32 flag = 0; flag < LtNat32(kFlagCount); ++flag)
        if (u.w[1 + flag / 32] & (1u << (flag % 32)))
            out[written++] = flag;
    return complement ? -written : written;
}

LtStatus RlEntityMaskFromPacked(const LtNat32 *words, LtNat32 size, _LtEntityMask **out)
{
    if (!out || !words || size == 0 || !ValidHeader(words[0]) || PackedSize(words[0]) != size)
        return kBadArgument;
    // A stored form is packed again, so trailing zero words do not make a
    // second handle for the same set.
    Unpacked u{};
    u.w[0] = words[0] & kComplement;
    const LtNat32 *p = words + 1;
    for (int g = 0; g < 3; ++g) {
        const LtNat32 n = (words[0] >> (8 * g)) & 0xFF;
        for (LtNat32 i = 0; i < n; ++i)
            u.w[kGroupStart[g] + i] = *p++;
    }
    _LtEntityMask *mask = InternUnpacked(u);
    if (mask == kRlMaskAll && !IsAll(u))
        return kNoMemory;
    *out = mask;
    return 0;
}

LtStatus RlEntityMaskToValue(_LtEntityMask *mask, LtData *out)
{
    if (!out)
        return kBadArgument;
    const MaskNode *node = NodeOf(mask);
    if (!node)
        return kBadArgument;
    const LtNat32 size = PackedSize(node->words[0]);
    auto *copy = static_cast<LtNat32 *>(LiAllocate(size * sizeof(LtNat32)));
    if (!copy)
        return kNoMemory;
    std::memcpy(copy, node->words, size * sizeof(LtNat32));
    out->type = 41;
    out->value.arr.count = size;
    out->value.arr.elements = copy;
    return 0;
}

LtStatus RlEntityMaskFromValue(_LtEntityMask **out, const LtData *value)
{
    if (!out || !value || value->type != 41 || !value->value.arr.elements)
        return kBadArgument;
    return RlEntityMaskFromPacked(static_cast<const LtNat32 *>(value->value.arr.elements),
                                  value->value.arr.count, out);
}

LtStatus RlEntityMaskWrite(_LtEntityMask *mask, void *stream)
{
    const MaskNode *node = NodeOf(mask);
    if (!node || !stream)
        return kBadArgument;
    // Without a chosen older version the stream is written in the current
    // form, which readers take as version 3 or later.
    if (RlEntityArchiveVersion() == 0 || RlArchiveWriteVersionInRange(3, 0)) {
        PackedObject p{};
        p.size = PackedSize(node->words[0]);
        std::memcpy(p.words, node->words, p.size * sizeof(LtNat32));
        return LiDataObjectWrite(kRlMaskObjectKind, &p, static_cast<RlObjectStream *>(stream));
    }
    Unpacked u;
    Unpack(node, &u);
    return WriteWord(u.w[1], stream);
}

LtStatus RlEntityMaskRead(_LtEntityMask **mask, void *stream)
{
    if (!mask || !stream)
        return kBadArgument;
    auto *s = static_cast<RlObjectStream *>(stream);
    if (LiDataObjectGetVersion(s, 0x170002) >= 3) {
        _LtEntityMask *read = kRlMaskAll;
        LtStatus status = LiDataObjectRead(kRlMaskObjectKind, &read, s);
        if (status & 2)
            return status;
        *mask = read;
        return status;
    }
    LtNat32 word = 0;
    LtStatus status = ReadWord(&word, stream);
    if (status & 2)
        return status;
    LtNat32 flags[32];
    LtNat32 n = 0;
    for (LtNat32 b = 0; b < 32; ++b)
        if (word & (1u << b))
            flags[n++] = b;
    *mask = RlEntityMaskApply(kRlMaskAll, kRlMaskIntersection, n, flags);
    return status;
}

LtStatus RlEntityMaskDebugPrint(_LtEntityMask *mask)
{
    const uintptr_t v = Value(mask);
    if (v < kPredefined)
        return RlSessionTrace(nullptr, "Entity-Mask: %s\n", kPredefinedNames[v]);
    const MaskNode *node = NodeOf(mask);
    if (!node)
        return 0;
    const LtNat32 header = node->words[0];
    RlSessionTrace(nullptr, "Entity-Mask: %d %u %u %u %u\n", static_cast<int>(node->count), header & 0xFF,
                   (header >> 8) & 0xFF, (header >> 16) & 0xFF, (header & kComplement) ? 1u : 0u);
    Unpacked u;
    Unpack(node, &u);
    int onLine = 0;
    for (LtNat32 flag = 0; flag < LtNat32(kFlagCount); ++flag) {
        if (!(u.w[1 + flag / 32] & (1u << (flag % 32))))
            continue;
        RlSessionTrace(nullptr, " %4u", flag);
        if (++onLine == 16) {
            RlSessionTrace(nullptr, "\n");
            onLine = 0;
        }
    }
    return RlSessionTrace(nullptr, "\n");
}

// ---- Entity child lists ---------------------------------------------------
//
// Entities chain through their nodes' sibling links. A node is in a chain
// when it is the chain's first or has a previous sibling; the list keeps
// its last node too, so adding at either end and removing are constant
// time.

LcUnknownElement *RlArchiveObjectRelease(LcUnknownElement *element);

namespace
{

RlEntityNode *LiveNode(LtEntity entity)
{
    RlEntityNode *n = entity ? RlEntityNodeOf(entity) : nullptr;
    return n && n->body && n->applicationWord != kRlDestroyedWord ? n : nullptr;
}

// The class an entity counts as in a list: a link's own class, else the
// class of what it leads to.
LtNat32 ListClass(LtEntity entity)
{
    LtNat32 link = 0;
    const LtNat32 type = RlEntityGetType(entity, &link);
    return link ? link : type;
}

// Whether a node is in the list's chain. The tree clears a node's parent
// before it asks the container to let go of it, so a node without parent
// is judged by its links alone; one with a parent must share the chain's.
bool Chained(const RlEntityList *list, const RlEntityNode *n)
{
    if (!n || !list->first)
        return false;
    if (n == list->first)
        return true;
    if (!n->previousSibling || n->previousSibling->nextSibling != n)
        return false;
    return !n->parent || !list->first->parent || n->parent == list->first->parent;
}

void Unlink(RlEntityList *list, RlEntityNode *n)
{
    if (n == list->first)
        list->first = n->nextSibling;
    else
        n->previousSibling->nextSibling = n->nextSibling;
    if (n->nextSibling)
        n->nextSibling->previousSibling = n->previousSibling;
    if (n == list->last)
        list->last = n->previousSibling;
    n->previousSibling = n->nextSibling = nullptr;
    --list->count;
}

// Puts n before `before` (none: at the end).
void LinkBefore(RlEntityList *list, RlEntityNode *n, RlEntityNode *before)
{
    RlEntityNode *after = before ? before->previousSibling : list->last;
    n->previousSibling = after;
    n->nextSibling = before;
    if (after)
        after->nextSibling = n;
    else
        list->first = n;
    if (before)
        before->previousSibling = n;
    else
        list->last = n;
    ++list->count;
}

void ForgetClass(RlEntityList *list, LtNat32 cls)
{
    if (!(list->options & kRlListTyped))
        return;
    list->classes =
        list->count == 0 ? kRlMaskNone : RlEntityMaskOfFlags(list->classes, kRlMaskDifference, cls);
}

// Destroys one chained entity. Its container's child slot normally takes
// it out of the chain while it is destroyed; when nothing does (a list
// without a container, or one whose container is being destroyed itself)
// it is taken out here, from the neighbours noted before, so the chain
// never keeps a freed node.
LtStatus DestroyChained(RlEntityList *list, RlEntityNode *n, LtNat32 flags)
{
    const LtEntity handle = n->handle;
    const LtNat32 cls = ListClass(handle);
    RlEntityNode *before = n->previousSibling, *after = n->nextSibling;
    const LtStatus status = RlEntityDestroy(handle, flags);
    if (status & 2)
        return status;
    const bool still = before ? before->nextSibling == n : list->first == n;
    if (still) {
        if (before)
            before->nextSibling = after;
        else
            list->first = after;
        if (after)
            after->previousSibling = before;
        else
            list->last = before;
        --list->count;
        ForgetClass(list, cls);
        if (RlEntityNode *alive = RlEntityNodeOf(handle); alive == n)
            n->previousSibling = n->nextSibling = nullptr;
    }
    return status;
}

LtStatus DestroyAll(RlEntityList *list, LtNat32 flags)
{
    LtStatus status = 0;
    for (RlEntityNode *n = list->first; n;) {
        RlEntityNode *next = n->nextSibling;
        status |= DestroyChained(list, n, flags) & ~LtStatus(2);
        n = next;
    }
    return list->count ? 2 : (status & ~LtStatus(2));
}

LtNat32 g_readKeepBits = 0;

} // namespace

RlEntityList *RlEntityListCreate(LtNat32 options, _LtEntityMask *filter)
{
    if (!g_masks)
        return nullptr;
    auto *list = static_cast<RlEntityList *>(LiFreeListAllocate(g_masks->lists));
    if (!list)
        return nullptr;
    *list = RlEntityList{};
    list->filter = filter;
    list->options = options & 0xFFFF;
    list->classes = kRlMaskNone;
    return list;
}

LtStatus RlEntityListAdd(RlEntityList *list, LtEntity entity, LtEntity position, LtNat32 mode)
{
    RlEntityNode *n = LiveNode(entity);
    if (!list || !n)
        return kBadArgument;
    const bool typed = list->options & kRlListTyped, move = mode & 0x100000;
    if (!typed && entity == list->side)
        return 0;
    const bool chained = Chained(list, n);
    if (chained && !move)
        return kBadArgument;
    RlEntityNode *at = position ? LiveNode(position) : nullptr;
    if (position && (!at || at == n || !Chained(list, at)))
        return kBadArgument;
    // Only a typed list keeps one entity per class; an untyped one never
    // asks for the class.
    const LtNat32 cls = typed ? ListClass(entity) : 0;
    if (typed && RlEntityMaskHasFlags(list->classes, cls)) {
        for (RlEntityNode *c = list->first; c; c = c->nextSibling)
            if (c != n && ListClass(c->handle) == cls) {
                if (LtStatus status = DestroyChained(list, c, 1); status & 2)
                    return status;
                break;
            }
    }
    if (list->first && chained) {
        if (list->count == 1)
            return 0;
        Unlink(list, n);
        ForgetClass(list, cls);
    }
    RlEntityNode *reference = at ? at : (mode & 8) ? list->last : list->first;
    LinkBefore(list, n, !reference ? nullptr : (mode & 8) ? reference->nextSibling : reference);
    if (typed)
        list->classes = RlEntityMaskOfFlags(list->classes, kRlMaskUnion, cls);
    return 0;
}

LtStatus RlEntityListRemove(RlEntityList *list, LtEntity entity)
{
    if (!list || !entity)
        return kBadArgument;
    if (!(list->options & kRlListTyped) && entity == list->side) {
        list->side = nullptr;
        return 0;
    }
    RlEntityNode *n = RlEntityNodeOf(entity);
    if (!n || !Chained(list, n))
        return kBadArgument;
    const LtNat32 cls = (list->options & kRlListTyped) && LiveNode(entity) ? ListClass(entity) : 0;
    Unlink(list, n);
    ForgetClass(list, cls);
    return 0;
}

int RlEntityListCollect(RlEntityList *list, _LtEntityMask *filter, LtNat32 flags, LtEntityRef *out)
{
    if (!list || !out)
        return -1;
    int counter = 0;
    for (RlEntityNode *n = list->last; n; n = n->previousSibling)
        RlEntityChildListAdd(out, n->handle, filter, flags, &counter);
    if (!(list->options & kRlListTyped) && list->side)
        RlEntityChildListAdd(out, list->side, filter, flags, &counter);
    return counter;
}

LtStatus RlEntityListCopy(RlEntityList *list, LtNat32 flags, RlEntityList **out)
{
    if (!list || !out)
        return kBadArgument;
    *out = nullptr;
    RlEntityList *copy = RlEntityListCreate(list->options, list->filter);
    if (!copy)
        return kNoMemory;
    LtStatus status = 0;
    if (!(flags & 8))
        for (RlEntityNode *n = list->last; n; n = n->previousSibling)
            if (LtEntity made = RlEntityCopy(n->handle, nullptr, flags))
                status |= RlEntityListAdd(copy, made, nullptr, 0) & ~LtStatus(2);
    *out = copy;
    return status;
}

LtStatus RlEntityListDestroyEntities(RlEntityList *list, LtNat32 flags)
{
    return list ? DestroyAll(list, flags) : 0;
}

LtStatus RlEntityListDestroy(RlEntityList *list, LtNat32 flags)
{
    if (!list)
        return 0;
    if (DestroyAll(list, flags) & 2)
        return 2;
    if (list->archiveElement)
        RlArchiveObjectRelease(list->archiveElement);
    LiFreeListDeallocate(g_masks->lists, list);
    return 0;
}

LtStatus RlEntityListPurge(RlEntityNode *first, LtNat32 flags)
{
    LtStatus status = 0;
    for (RlEntityNode *n = first; n; n = n->nextSibling)
        status |= RlEntityPurge(n->handle, flags);
    return status;
}

bool RlEntityListContains(const RlEntityList *list, LtEntity entity)
{
    if (!list || !entity)
        return false;
    if (!(list->options & kRlListTyped) && entity == list->side)
        return true;
    return Chained(list, RlEntityNodeOf(entity));
}

bool RlEntityListAccepts(const RlEntityList *list, LtEntity entity, LtEntity position, LtNat32 mode)
{
    if (!list || !entity)
        return false;
    if (position) {
        RlEntityNode *at = RlEntityNodeOf(position);
        if (!list->first || !at || at->parent != list->first->parent)
            return false;
    }
    if (mode & 4)
        return true;
    if (!list->filter)
        return true;
    if (RlEntityMaskHasFlags(list->filter, 0) && RlEntityIsLeaf(entity))
        return true;
    return RlEntityPassesFilter(entity, list->filter);
}

bool RlEntityListIsEmpty(const RlEntityList *list)
{
    return !list || list->count == 0;
}

LtStatus RlEntityListSetFilter(RlEntityList *list, _LtEntityMask *mask)
{
    if (!list)
        return kBadArgument;
    list->filter = mask;
    return 0;
}

LtStatus RlEntityListGetFilter(const RlEntityList *list, _LtEntityMask **mask)
{
    if (!list || !mask)
        return kBadArgument;
    *mask = list->filter;
    return 0;
}

LtEntity RlEntityListFirst(const RlEntityList *list)
{
    return list && list->first ? list->first->handle : nullptr;
}

LtEntity RlEntityListNext(LtEntity entity)
{
    RlEntityNode *n = RlEntityNodeOf(entity);
    return n && n->nextSibling ? n->nextSibling->handle : nullptr;
}

LtStatus RlEntityListWrite(RlEntityList *list, void *stream)
{
    if (!list || !stream)
        return kBadArgument;
    const bool untyped = !(list->options & kRlListTyped);
    const LtNat32 version = RlEntityArchiveVersion();
    // Without a chosen older version the list is written in the current
    // form, the one readers expect from version 22 on.
    if (version == 0 || RlArchiveWriteVersionInRange(0, 0)) {
        LtStatus status = WriteWord(list->count, stream) | RlEntityMaskWrite(list->filter, stream) |
                          WriteWord(list->options, stream);
        for (RlEntityNode *n = list->last; n && !(status & 2); n = n->previousSibling)
            status |= RlEntityRefWrite(n->handle, stream);
        if (untyped && !(status & 2))
            status |= RlEntityRefWrite(list->side, stream);
        return status;
    }
    std::vector<LtEntity> kept;
    for (RlEntityNode *n = list->last; n; n = n->previousSibling)
        if (RlEntityClassWritableAtVersion(n->body->entityClass ? n->body->entityClass->number : 0, version))
            kept.push_back(n->handle);
    LtStatus status =
        WriteWord(static_cast<LtNat32>(kept.size()), stream) | RlEntityMaskWrite(list->filter, stream);
    if (version >= 22)
        status |= WriteWord(list->options, stream);
    for (LtEntity e : kept)
        if (!(status & 2))
            status |= RlEntityRefWrite(e, stream);
    if (version >= 22 && untyped && !(status & 2))
        status |= RlEntityRefWrite(list->side, stream);
    return status;
}

LtStatus RlEntityListRead(void *stream, RlEntityList **out)
{
    if (!stream || !out)
        return kBadArgument;
    *out = nullptr;
    const LtNat32 version = LiDataObjectGetVersion(static_cast<RlObjectStream *>(stream), 0x170002);
    LtNat32 count = 0, options = 0;
    _LtEntityMask *filter = nullptr;
    LtStatus status = ReadWord(&count, stream);
    if (!(status & 2))
        status |= RlEntityMaskRead(&filter, stream);
    if (!(status & 2) && version >= 22)
        status |= ReadWord(&options, stream);
    if (status & 2)
        return status;
    RlEntityList *list = RlEntityListCreate(options, filter);
    if (!list)
        return kNoMemory;
    const LtNat32 keepBits = g_readKeepBits;
    g_readKeepBits &= ~LtNat32(2);
    LtNat32 read = 0;
    // A reference that fails leaves the stream where nothing more can be
    // read from it: the loop ends there rather than trying `count` times.
    for (LtNat32 i = 0; i < count; ++i) {
        LtEntity entity = nullptr;
        const LtStatus one = RlEntityRefRead(&entity, stream);
        if (one & 2)
            break;
        if (entity && RlEntityListAdd(list, entity, nullptr, 0) == 0)
            ++read;
    }
    g_readKeepBits = keepBits;
    if (version >= 22 && !(list->options & kRlListTyped)) {
        LtEntity side = nullptr;
        const LtStatus one = RlEntityRefRead(&side, stream);
        if (one & 2) {
            DestroyAll(list, 0x80000001u);
            if (list->count == 0)
                RlEntityListDestroy(list, 0);
            return one;
        }
        if (side) {
            list->side = side;
            *out = list;
            return 0;
        }
    }
    if (count != 0 && read == 0 && !(keepBits & 0x3)) {
        RlEntityListDestroy(list, 0);
        return 0x20000002;
    }
    *out = list;
    return 0;
}

LtNat32 RlEntityListSetReadKeepBits(LtNat32 bits)
{
    const LtNat32 before = g_readKeepBits;
    g_readKeepBits = bits & 0x3;
    return before;
}

LtStatus RlEntityListDebugPrint(const RlEntityList *list, LtNat32 flags)
{
    if (!list)
        return 0;
    if (!(flags & 0x3000000))
        return RlSessionTrace(nullptr, " %u", list->count);
    RlSessionTrace(nullptr, "Children:  %u\n", list->count);
    RlEntityMaskDebugPrint(list->filter);
    const LtNat32 childFlags = (flags & 0x1000000) ? flags & ~LtNat32(0x1000000) : flags;
    for (RlEntityNode *n = list->first; n; n = n->nextSibling)
        RlEntityDebug(n->handle, childFlags);
    return 0;
}

int RlEntityListSetEntitySlot(RlEntityList *list, LtEntity entity, LtEntity position, LtNat32 mode)
{
    if (mode & 1) {
        if (mode & 0x10000)
            return RlEntityListContains(list, entity) ? 0 : 1;
        if (mode & 0x20000)
            return RlEntityListAccepts(list, entity, position, mode) ? 0 : 1;
        return (mode & 0x100000) ? 0 : 1;
    }
    if (mode & 0x10000)
        return RlEntityListRemove(list, entity) == 0 ? 0 : 1;
    if (mode & (0x20000 | 0x100000))
        return RlEntityListAdd(list, entity, position, mode) == 0 ? 0 : 1;
    return 1;
}

int RlEntityListChildrenSlot(RlEntityList *list, _LtEntityMask *filter, LtNat32 flags, LtEntityRef *out)
{
    return RlEntityListCollect(list, filter, flags, out);
}
