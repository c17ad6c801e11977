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
#include "sn_store.h"
#include "sn_vars.h"

#include <bit>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace
{

constexpr LtStatus kBadArgument = 0x20000012;
constexpr LtStatus kNoMemory = 0x20000006;
constexpr LtNat32 kNodeFreeList = 0x170016;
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
    MaskNode *interned = nullptr;
    LtNat32 predefinedCount = kPredefined;
    MaskNode *predefined[kPredefined] = {};
    std::unordered_multimap<uint64_t, MaskNode *> byContent;
    std::unordered_set<const void *> handles;
};

MaskModule *g_masks = nullptr;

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
    if (g_masks->handles.count(mask))
        return reinterpret_cast<const MaskNode *>(mask);
    return g_masks->predefined[1];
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

// Reads the header, checks its word counts, then the words it announces.
LtStatus PackedRead(void *target, RlObjectStream *s)
{
    auto *p = static_cast<PackedObject *>(target);
    p->size = 0;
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
    if (!m->nodes) {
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
    return LiFreeListPurge(g_masks->nodes);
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
        PackedObject p{};
        LtStatus status = LiDataObjectRead(kRlMaskObjectKind, &p, s);
        if (status & 2)
            return status;
        if (p.size == 0)
            return kBadArgument;
        LtStatus made = RlEntityMaskFromPacked(p.words, p.size, mask);
        if (made & 2)
            return made;
        // Version 1 forms kept two old flags in group 0's seventh word.
        if (LiDataObjectGetVersion(s, kRlMaskObjectKind) == 1 && (p.words[0] & 0xFF) >= 7 &&
            (p.words[7] & 0x6)) {
            const LtNat32 added[2] = {1, 4};
            *mask = RlEntityMaskApply(*mask, kRlMaskUnion, 2, added);
        }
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
