// The registry of data object types and the encoding of one object: type
// code word, length word of a variable-size type, shared-pointer id, body
// and, for an object written or read whole, its checksum word. Shared
// objects are written once per stream; types that allow it (flag 8) defer
// objects nested past their depth limit, so long chains stay shallow.
#include "ob_vars.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <cstring>
#include <vector>
#include <tuple>
#include <zlib.h>

namespace
{

// Deepest nesting of objects in one stream, over all types: a damaged or
// hostile stream cannot recurse past it.
constexpr LtNat32 kMaxStreamDepth = 256;
// Largest uncompressed object a compressed one may claim, and zlib's best
// ratio, which bounds what a given number of compressed bytes can hold.
constexpr LtNat32 kMaxUncompressed = 256u << 20;
constexpr uint64_t kMaxInflateRatio = 1032;
constexpr LtNat32 kIdNone = 1;
constexpr LtNat32 kIdUnshared = 0xFFFFFFFFu;
// The string (narrow text) and typed-value types.
constexpr LtNat32 kStringType = 6, kTypedValueType = 25;
constexpr LtNat32 kIdDeferred = 0x80000000u;
void *const kFailedObject = reinterpret_cast<void *>(1);

struct Registry
{
    std::map<LtNat32, RlObjectType *> types;
    ~Registry()
    {
        for (auto &[number, type] : types)
            delete type;
    }
};

void DeclareBuiltIns(Registry &r);

// The registry is process-wide. It is made under this lock by the module's
// initialisation (afresh) or by the first use of a stream before it; its
// terminate frees it under the same lock.
std::mutex &RegistryLock()
{
    static std::mutex lock;
    return lock;
}

std::atomic<Registry *> g_registry{nullptr};

Registry &TheRegistry()
{
    Registry *r = g_registry.load(std::memory_order_acquire);
    if (r)
        return *r;
    std::lock_guard<std::mutex> hold(RegistryLock());
    r = g_registry.load(std::memory_order_relaxed);
    if (!r) {
        r = new Registry;
        DeclareBuiltIns(*r);
        g_registry.store(r, std::memory_order_release);
    }
    return *r;
}

// Whether a code names a shared object. In an array code the pointer flag
// belongs to the element type.
bool SharedCode(LtNat32 code)
{
    return (code & kObjectPointer) && !(code & kObjectArray);
}

// Whether the read function makes the object itself, at the place where
// the pointer goes: types of flags 4, and types without a size of their
// own (strings), for which there is nothing to allocate in advance.
bool ReaderMade(const RlObjectType *t)
{
    return t->flags == 4 || t->declaredSize == 0;
}

LtNat32 KeyNumber(LtNat32 code)
{
    return code & kObjectArray ? kObjectArray : code & 0xFFFFFF;
}

void *DefaultAllocate(LtNat32 size)
{
    if (size == 0)
        return nullptr;
    void *memory = LiAllocate(size);
    if (memory)
        std::memset(memory, 0, size);
    return memory;
}

void DefaultDeallocate(void *memory)
{
    LiDeallocate(memory);
}

RlObjectPointerTable &Pointers(RlObjectStream *s, RlObjectType *t)
{
    return s->pointers ? *s->pointers : t->pointers;
}

LtStatus WriteWord(void *object, RlObjectStream *s)
{
    LtNat32 v;
    std::memcpy(&v, object, 4);
    return RlObjectStreamWriteInt32(v, s);
}

LtStatus ReadWord(void *target, RlObjectStream *s)
{
    LtNat32 v = 0;
    LtStatus status = RlObjectStreamReadInt32(&v, s);
    if (status == 0)
        std::memcpy(target, &v, 4);
    return status;
}

LtStatus Write64(void *object, RlObjectStream *s)
{
    uint64_t v;
    std::memcpy(&v, object, 8);
    return RlObjectStreamWriteInt32(static_cast<LtNat32>(v >> 32), s) |
           RlObjectStreamWriteInt32(static_cast<LtNat32>(v), s);
}

LtStatus Read64(void *target, RlObjectStream *s)
{
    LtNat32 high = 0, low = 0;
    LtStatus status = RlObjectStreamReadInt32(&high, s);
    if (status == 0)
        status = RlObjectStreamReadInt32(&low, s);
    if (status != 0)
        return status;
    uint64_t v = uint64_t{high} << 32 | low;
    std::memcpy(target, &v, 8);
    return 0;
}

// A real is 8 bytes, unless the stream's header gave it 4: then it was
// stored as a float and is widened.
LtStatus ReadReal(void *target, RlObjectStream *s)
{
    if (s->realWidth != 4)
        return Read64(target, s);
    LtNat32 bits = 0;
    LtStatus status = RlObjectStreamReadInt32(&bits, s);
    if (status != 0)
        return status;
    float f;
    std::memcpy(&f, &bits, 4);
    double d = f;
    std::memcpy(target, &d, 8);
    return 0;
}

RlObjectType *Declare(Registry &r, LtNat32 code, LtNat32 version, LtNat32 memberCount, const LtNat32 *codes,
                      const LtNat32 *counts, const LtNat32 *offsets, const LtNat32 *since,
                      LtNat32 declaredSize, LtStatus *status)
{
    LtNat32 number = code & 0xFFFFFF;
    *status = 2;
    if (r.types.count(number) || (memberCount && (!codes || !counts || !offsets)))
        return nullptr;
    auto *t = new (std::nothrow) RlObjectType;
    if (!t)
        return nullptr;
    t->code = number;
    t->version = version;
    t->declaredSize = declaredSize;
    uint64_t packed = 0;
    for (LtNat32 i = 0; i < memberCount; ++i) {
        auto it = r.types.find(KeyNumber(codes[i]));
        if (it == r.types.end()) {
            delete t;
            return nullptr;
        }
        LtNat32 each = codes[i] & kObjectPointer ? 4 : it->second->packedSize;
        packed += uint64_t{each} * counts[i];
        t->members.push_back({codes[i], counts[i], offsets[i], since ? since[i] : 1, it->second});
    }
    bool variable = false;
    for (const RlObjectMember &m : t->members)
        variable |= !(m.code & kObjectPointer) && m.type->packedSize == 0;
    t->packedSize = memberCount == 0 ? declaredSize : variable || packed > 0xFFFFFFFFu ? 0 : LtNat32(packed);
    t->allocator = DefaultAllocate;
    t->deallocator = DefaultDeallocate;
    r.types[number] = t;
    *status = 0;
    return t;
}

void DeclareBuiltIns(Registry &r)
{
    LtStatus status;
    struct Simple
    {
        LtNat32 code, size;
        RlObjectSimpleWriteFunc write;
        RlObjectSimpleReadFunc read;
    };
    const Simple simple[] = {{1, 4, WriteWord, ReadWord}, {2, 4, WriteWord, ReadWord},
                             {3, 4, WriteWord, ReadWord}, {4, 8, Write64, ReadReal},
                             {5, 8, Write64, Read64},     {8, 4, WriteWord, ReadWord}};
    for (const Simple &s : simple) {
        RlObjectType *t = Declare(r, s.code, 1, 0, nullptr, nullptr, nullptr, nullptr, s.size, &status);
        if (t) {
            t->simpleWrite = s.write;
            t->simpleRead = s.read;
        }
    }
    struct Structure
    {
        LtNat32 code, member, count;
    };
    const Structure structures[] = {{9, 2, 1},  {10, 4, 3}, {11, 4, 3}, {12, 4, 3}, {13, 4, 6},
                                    {14, 5, 3}, {15, 5, 3}, {16, 4, 2}, {17, 4, 4}, {21, 4, 4},
                                    {18, 5, 4}, {20, 5, 4}, {19, 5, 16}};
    for (const Structure &s : structures) {
        const LtNat32 offset = 0, since = 1;
        LtNat32 size = s.count * (s.member == 2 ? 4 : 8);
        Declare(r, s.code, 1, 1, &s.member, &s.count, &offset, &since, size, &status);
    }
    size_t count = 0;
    const RlObjectCodecType *codecs = RlObjectCodecTypes(&count);
    for (size_t i = 0; i < count; ++i) {
        const RlObjectCodecType &c = codecs[i];
        RlObjectType *t =
            Declare(r, c.code, c.version, 0, nullptr, nullptr, nullptr, nullptr, c.declaredSize, &status);
        if (!t)
            continue;
        t->packedSize = c.packedSize;
        t->flags = c.flags;
        t->simpleWrite = c.simpleWrite;
        t->simpleRead = c.simpleRead;
        t->fullWrite = c.fullWrite;
        t->fullRead = c.fullRead;
        if (c.allocator)
            t->allocator = c.allocator;
        if (c.deallocator)
            t->deallocator = c.deallocator;
        t->reference = c.reference;
    }
}

void Diagnose(LtStatus status, LtNat32 message, LtNat32 number)
{
    LiDiagnosticBegin(status, message, 112);
    LiDiagnosticNat32(number);
    LiDiagnosticEnd();
}

LtNat32 Cursor(RlObjectStream *s)
{
    return s->position;
}

// Writes value into a length word already in the memory buffer, in stream
// byte order and through the permutation.
void Patch(RlObjectStream *s, LtNat32 at, LtNat32 value)
{
    if (!s->buffer || at + 4 > s->size)
        return;
    for (int i = 0; i < 4; ++i) {
        auto b = static_cast<unsigned char>(value >> (24 - 8 * i));
        s->buffer[at + i] = s->permute ? s->forward[b] : b;
    }
}

LtStatus FlushDeferred(RlObjectType *t, LtNat32 code, RlObjectStream *s, bool failed);

LtStatus WriteBody(RlObjectType *outer, RlObjectType *t, LtNat32 code, void *object, RlObjectStream *s)
{
    if (s->depth >= kMaxStreamDepth)
        return 2;
    ++s->depth;
    ++t->depth;
    if (t->depth > t->deepest)
        t->deepest = t->depth;
    LtStatus status = 0;
    if (t->simpleWrite) {
        status = t->simpleWrite(object, s);
    } else if (t->fullWrite) {
        status = t->fullWrite(outer ? outer->code : 0, code, object, s);
    } else {
        auto *base = static_cast<unsigned char *>(object);
        for (const RlObjectMember &m : t->members) {
            LtNat32 stride = m.code & kObjectPointer ? sizeof(void *) : m.type->declaredSize;
            for (LtNat32 i = 0; i < m.count && !(status & 2); ++i)
                status |= RlObjectWrite(t, m.code, base + m.offset + size_t{i} * stride, s);
        }
    }
    --t->depth;
    --s->depth;
    return status;
}

// One object without its type code word: length word of a variable-size
// type (before the id in coded form, after it in element form), the id of
// a shared object, then the body.
LtStatus WriteStruct(RlObjectType *outer, RlObjectType *t, LtNat32 code, bool coded, void *object,
                     RlObjectStream *s)
{
    bool variable = t->packedSize == 0;
    bool pointer = SharedCode(code);
    LtNat32 lengthAt = 0;
    bool hasLength = false;
    LtStatus status = 0;
    if (variable && coded) {
        lengthAt = Cursor(s);
        hasLength = true;
        status |= RlObjectStreamWriteInt32(pointer ? 4 : 0, s);
    }
    void *body = object;
    if (pointer) {
        void *p = nullptr;
        std::memcpy(&p, object, sizeof p);
        if (!p)
            return status | RlObjectStreamWriteInt32(kIdNone, s);
        // A type without a size of its own (a string) is written from the
        // place that holds the pointer, as its reader fills that place.
        body = t->declaredSize == 0 ? object : p;
        if (t->flags != 2) {
            RlObjectPointerTable &table = Pointers(s, t);
            auto key = std::make_pair(t->code, static_cast<const void *>(p));
            auto found = table.ids.find(key);
            if (found != table.ids.end()) {
                if (!t->forceBody)
                    return status | RlObjectStreamWriteInt32(found->second, s);
                t->forceBody = false;
                status |= RlObjectStreamWriteInt32(found->second | kIdDeferred, s);
            } else if (RlObjectState().shareOff) {
                status |= RlObjectStreamWriteInt32(kIdUnshared, s);
            } else {
                LtNat32 id = ++s->lastId;
                table.ids[key] = id;
                if ((t->flags & 8) && !(t->flags & 4) && t->depth > t->depthLimit) {
                    status |= RlObjectStreamWriteInt32(id | kIdDeferred, s);
                    s->deferred->push_back({outer, code & ~kObjectCompressed, p});
                    ++t->pending;
                    return status;
                }
                status |= RlObjectStreamWriteInt32(id, s);
            }
        }
    }
    if (variable && !coded) {
        lengthAt = Cursor(s);
        hasLength = true;
        status |= RlObjectStreamWriteInt32(0, s);
    }
    LtNat32 bodyStart = Cursor(s);
    status |= WriteBody(outer, t, code, body, s);
    if (status & 2)
        Diagnose(status, 1306, t->code);
    if (!s->deferred->empty() && t->depth == t->depthLimit && t->pending)
        status |= FlushDeferred(t, code & ~kObjectCompressed, s, status & 2);
    if (hasLength)
        Patch(s, lengthAt - s->objectStart, Cursor(s) - bodyStart);
    return status;
}

// The length word of a variable-size object, checked against what the
// stream can still hold.
LtStatus ReadLength(LtNat32 *length, RlObjectStream *s)
{
    LtStatus status = RlObjectStreamReadInt32(length, s);
    if (status != 0)
        return status;
    return *length > RlObjectStreamRemaining(s) ? 2 : 0;
}

// Keeps, while the stream skips, an object allocated for a pointer that an
// array or a plain structure holds: those holders never free what they
// point to, and the skip drops them, so the skip gives the object back
// once it is done. What a type's own reader holds is that reader's.
bool PlainHolder(const RlObjectType *outer)
{
    return outer && (outer->code == kObjectArray || (!outer->simpleRead && !outer->fullRead));
}

void NoteSkipMade(RlObjectType *outer, RlObjectType *t, void *object, RlObjectStream *s)
{
    if (s->skipping && s->skipMade && PlainHolder(outer) && t->deallocator)
        (*s->skipMade)[object] = t;
}

LtStatus ReadBody(RlObjectType *outer, RlObjectType *t, LtNat32 code, void *target, LtNat32 version,
                  RlObjectStream *s)
{
    if (s->depth >= kMaxStreamDepth)
        return 2;
    ++s->depth;
    ++t->depth;
    if (t->depth > t->deepest)
        t->deepest = t->depth;
    LtStatus status = 0;
    if (t->simpleRead) {
        status = t->simpleRead(target, s);
        // A typed value's text is its reader's allocation, which a plain
        // holder never frees: a skip gives it back as it does pointees.
        if (t->code == kTypedValueType && s->skipping && s->skipMade && PlainHolder(outer)) {
            const auto *value = static_cast<const LtData *>(target);
            if (value->type == LtTypeString && value->value.str)
                if (RlObjectType *text = RlObjectTypeFind(kStringType); text && text->deallocator)
                    (*s->skipMade)[const_cast<char *>(value->value.str)] = text;
        }
    } else if (t->fullRead) {
        status = t->fullRead(outer ? outer->code : 0, code, target, version, s);
    } else {
        auto *base = static_cast<unsigned char *>(target);
        for (const RlObjectMember &m : t->members) {
            if (m.since > version)
                continue;
            LtNat32 stride = m.code & kObjectPointer ? sizeof(void *) : m.type->declaredSize;
            for (LtNat32 i = 0; i < m.count && !(status & 2); ++i)
                status |= RlObjectRead(t, m.code, base + m.offset + size_t{i} * stride, s) & ~kObjectSkipped;
        }
    }
    --t->depth;
    --s->depth;
    return status;
}

LtStatus ReadStruct(RlObjectType *outer, RlObjectType *t, LtNat32 code, bool coded, LtNat32 storedLength,
                    LtNat32 storedVersion, void *target, RlObjectStream *s)
{
    LtStatus status = 0;
    bool pointer = SharedCode(code);
    if (coded && storedLength == 0 && (status = ReadLength(&storedLength, s)) != 0)
        return status;
    void *body = target;
    LtNat32 filedId = 0;
    // The id of an object the type's reader makes itself; kept here, as
    // that reader may read further such objects (an entity's data holding
    // other entities) before this one is made.
    LtNat32 pendingId = 0;
    RlObjectPointerTable &table = Pointers(s, t);
    if (pointer && t->flags != 2) {
        LtNat32 id = 0;
        if ((status = RlObjectStreamReadInt32(&id, s)) != 0)
            return status;
        if (id == kIdNone) {
            void *none = nullptr;
            std::memcpy(target, &none, sizeof none);
            return 0;
        }
        bool deferred = id != kIdUnshared && (id & kIdDeferred);
        if (deferred)
            id &= ~kIdDeferred;
        // Writers number shared objects from 2 (1 is none); 0 is damage, and
        // would be filed under the value that means "filed under no id", so a
        // failed object's entry would stay and hand out the freed object.
        if (id == 0) {
            void *none = nullptr;
            std::memcpy(target, &none, sizeof none);
            return 2;
        }
        void *found = nullptr;
        if (id != kIdUnshared) {
            auto it = table.objects.find(id);
            if (it != table.objects.end())
                found = it->second;
        }
        t->lastKnown = false;
        if (!found && ReaderMade(t)) {
            pendingId = id;
        } else if (!found) {
            void *object = t->allocator ? t->allocator(t->declaredSize) : nullptr;
            if (!object)
                return 0x20000006;
            NoteSkipMade(outer, t, object, s);
            std::memcpy(target, &object, sizeof object);
            t->lastMade = object;
            t->lastMadeId = 0;
            if (id != kIdUnshared) {
                ++s->lastId;
                table.objects[id] = object;
                filedId = id;
                t->lastMadeId = id;
            }
            if (deferred) {
                s->deferred->push_back({outer, code & ~kObjectCompressed, object});
                ++t->pending;
                return 0;
            }
            body = object;
        } else {
            t->lastKnown = true;
            // A writer defers only objects the module allocates, so a
            // deferred mention of an object its type's reader made is
            // damage: its body would be read into the object itself, as
            // if the object were the place that holds it.
            if (found == kFailedObject || (deferred && ReaderMade(t))) {
                void *none = nullptr;
                std::memcpy(target, &none, sizeof none);
                return 2;
            }
            // An object met again while skipping by a type's own reader
            // may be freed by what that reader makes; the skip leaves it
            // to that.
            if (s->skipping && s->skipMade && !PlainHolder(outer))
                s->skipMade->erase(found);
            void *handed = t->reference && !deferred && !s->skipping ? t->reference(found) : found;
            std::memcpy(target, &handed, sizeof handed);
            if (!deferred)
                return 0;
            body = found;
        }
    } else if (pointer) {
        void *object = t->allocator ? t->allocator(t->declaredSize) : nullptr;
        if (!object)
            return 0x20000006;
        NoteSkipMade(outer, t, object, s);
        std::memcpy(target, &object, sizeof object);
        body = object;
    }
    if (!coded && t->packedSize == 0 && (status = ReadLength(&storedLength, s)) != 0)
        return status;
    LtNat32 bodyStart = s->position;
    status |= ReadBody(outer, t, code, body, storedVersion, s);
    if (!s->deferred->empty() && t->depth == t->depthLimit && t->pending)
        status |= FlushDeferred(t, code & ~kObjectCompressed, s, status & 2);
    if (pointer && ReaderMade(t) && pendingId != 0 && pendingId != kIdUnshared && !(status & 2)) {
        void *made = nullptr;
        std::memcpy(&made, target, sizeof made);
        ++s->lastId;
        table.objects[pendingId] = made;
        filedId = pendingId;
    }
    if (status != 0) {
        if (filedId)
            table.objects[filedId] = kFailedObject;
        if (status != kObjectSkipped)
            Diagnose(status, 1210, t->code);
    }
    LtNat32 consumed = s->position - bodyStart;
    if (!(status & 2) && ((status & kObjectSkipped) || consumed < storedLength)) {
        if (consumed < storedLength)
            status |= RlObjectStreamSkip(s, storedLength - consumed);
        status |= kObjectSkipped;
    }
    return status;
}

// Writes or reads, in order, every deferred object of code; objects
// deferred meanwhile join the same loop. After a failure they are dropped.
LtStatus FlushDeferred(RlObjectType *t, LtNat32 code, RlObjectStream *s, bool failed)
{
    LtStatus status = 0;
    for (;;) {
        auto it = s->deferred->begin();
        while (it != s->deferred->end() && it->code != code)
            ++it;
        if (it == s->deferred->end())
            return status;
        RlObjectDeferred entry = *it;
        s->deferred->erase(it);
        if (t->pending)
            --t->pending;
        if (failed || (status & 2))
            continue;
        t->forceBody = true;
        ++t->depth;
        void *object = entry.object;
        status |= s->writing ? RlObjectWrite(entry.outer, entry.code, &object, s)
                             : RlObjectRead(entry.outer, entry.code, &object, s);
        --t->depth;
        t->forceBody = false;
    }
}

// Skips an object of a type this side does not know, from its stored size
// or its length word, with 4 more bytes for the id of a pointer code.
LtStatus SkipUnknown(LtNat32 code, RlObjectStream *s, LtNat32 extra)
{
    LtNat32 size = 0;
    if (RlObjectStreamGetTypeInfo(s, code, &size, nullptr) & 2)
        return 2;
    LtNat32 stored = 0;
    if (RlObjectReadTypeCode(&stored, false, s) != 0)
        return 2;
    if (size == 0 && ReadLength(&size, s) != 0)
        return 2;
    uint64_t total = uint64_t{size} + (SharedCode(code) ? 4 : 0) + extra;
    if (total > RlObjectStreamRemaining(s) || RlObjectStreamSkip(s, static_cast<LtNat32>(total)) != 0)
        return 2;
    return kObjectSkipped;
}

LtStatus CheckSum(LtStatus status, RlObjectStream *s)
{
    LtNat32 computed = s->sum;
    LtNat32 stored = 0;
    LtStatus got = RlObjectStreamReadInt32(&stored, s);
    if (status & 2)
        return status;
    if (got != 0)
        return status | 2;
    // Every object read whole has its checksum compared, also after an
    // earlier object of the stream was skipped: damage after a skip must
    // not pass unnoticed.
    if (!(status & kObjectSkipped) && stored != computed)
        status |= 2;
    return status;
}

} // namespace

std::vector<RlObjectTypeInfo> RlObjectRegistryList()
{
    std::vector<RlObjectTypeInfo> list;
    for (const auto &[number, t] : TheRegistry().types)
        list.push_back({number, t->version, t->packedSize});
    return list;
}

bool RlObjectRegistryInfo(LtNat32 number, LtNat32 *packedSize, LtNat32 *version, LtNat32 *flags)
{
    RlObjectType *t = RlObjectTypeFind(number);
    if (!t)
        return false;
    *packedSize = t->packedSize;
    *version = t->version;
    *flags = t->flags;
    return true;
}

void RlObjectRegistryClearPointers()
{
    Registry *r = g_registry.load(std::memory_order_acquire);
    if (!r)
        return;
    for (auto &[number, t] : r->types)
        t->pointers.Clear();
}

bool RlObjectStreamForget(RlObjectStream *s, RlObjectType *t, const void *object)
{
    bool pending = false;
    if (s->deferred) {
        for (auto it = s->deferred->begin(); it != s->deferred->end(); ++it) {
            if (it->object != object)
                continue;
            s->deferred->erase(it);
            if (t->pending)
                --t->pending;
            pending = true;
            break;
        }
    }
    auto &objects = Pointers(s, t).objects;
    if (object == t->lastMade) {
        // The object the type's last read made, filed under one id at most.
        t->lastMade = nullptr;
        if (t->lastMadeId == 0)
            return !pending;
        auto it = objects.find(t->lastMadeId);
        if (it != objects.end() && it->second == object) {
            it->second = kFailedObject;
            return !pending;
        }
    }
    for (auto &[id, filed] : objects)
        if (filed == object)
            filed = kFailedObject;
    return !pending;
}

RlObjectHolding RlObjectLastHolding(LtNat32 code, RlObjectStream *s)
{
    RlObjectHolding holding;
    RlObjectType *t = RlObjectTypeFind(code);
    if (!t || !s)
        return holding;
    holding.made = !t->lastKnown;
    holding.own = holding.made || (t->reference && !s->skipping);
    return holding;
}

void RlObjectStreamWithdraw(LtNat32 code, const void *object, RlObjectStream *s)
{
    RlObjectType *t = RlObjectTypeFind(code);
    if (t && s && object)
        RlObjectStreamForget(s, t, object);
}

RlObjectPointerTable *RlObjectTypePointers(LtNat32 number)
{
    RlObjectType *t = RlObjectTypeFind(number);
    return t ? &t->pointers : nullptr;
}

LtNat32 RlObjectRegistryCount()
{
    return static_cast<LtNat32>(TheRegistry().types.size());
}

// The module's start makes its registry afresh: one made before it, by a
// declaration or look-up while the module was not there (another module's
// start in a kit without it), holds types whose readers belong to modules
// that may since have ended, and would change every stream written.
void RlObjectRegistryInitialise()
{
    RlObjectRegistryTerminate();
    TheRegistry();
}

void RlObjectRegistryTerminate()
{
    std::lock_guard<std::mutex> hold(RegistryLock());
    delete g_registry.exchange(nullptr, std::memory_order_acq_rel);
    RlObjectState().shareOff = false;
}

LtStatus RlObjectTypeDeclare(LtNat32 code, LtNat32 version, LtNat32 memberCount, const LtNat32 *memberCodes,
                             const LtNat32 *memberCounts, const LtNat32 *memberOffsets,
                             const LtNat32 *memberSince, LtNat32 declaredSize)
{
    LtStatus status;
    Declare(TheRegistry(), code, version, memberCount, memberCodes, memberCounts, memberOffsets, memberSince,
            declaredSize, &status);
    return status;
}

RlObjectType *RlObjectTypeFind(LtNat32 number)
{
    Registry &r = TheRegistry();
    auto it = r.types.find(KeyNumber(number));
    return it == r.types.end() ? nullptr : it->second;
}

LtStatus RlObjectTypeSetAllocator(LtNat32 code, RlObjectAllocatorFunc allocator,
                                  RlObjectDeallocatorFunc deallocator)
{
    RlObjectType *t = RlObjectTypeFind(code);
    if (!t)
        return 2;
    t->allocator = allocator;
    t->deallocator = deallocator;
    return 0;
}

LtStatus RlObjectTypeSetWriteFunc(LtNat32 code, RlObjectFullWriteFunc full, RlObjectSimpleWriteFunc simple)
{
    RlObjectType *t = RlObjectTypeFind(code);
    if (!t)
        return 2;
    t->fullWrite = full;
    t->simpleWrite = simple;
    return 0;
}

LtStatus RlObjectTypeSetReadFunc(LtNat32 code, RlObjectFullReadFunc full, RlObjectSimpleReadFunc simple)
{
    RlObjectType *t = RlObjectTypeFind(code);
    if (!t)
        return 2;
    t->fullRead = full;
    t->simpleRead = simple;
    return 0;
}

LtStatus RlObjectTypeSetReference(LtNat32 code, RlObjectReferenceFunc reference)
{
    RlObjectType *t = RlObjectTypeFind(code);
    if (!t)
        return 2;
    t->reference = reference;
    return 0;
}

LtStatus RlObjectTypeSetDepthLimit(LtNat32 code, LtNat32 limit)
{
    RlObjectType *t = RlObjectTypeFind(code);
    if (!t)
        return 2;
    t->depthLimit = limit;
    return 0;
}

LtNat32 RlObjectTypeDeepest(LtNat32 code)
{
    RlObjectType *t = RlObjectTypeFind(code);
    if (!t)
        return 0;
    LtNat32 deepest = t->deepest;
    t->deepest = 0;
    return deepest;
}

void RlObjectSetSharing(bool on)
{
    RlObjectState().shareOff = !on;
}

LtStatus RlObjectWriteElement(RlObjectType *outer, RlObjectType *t, LtNat32 code, void *object,
                              RlObjectStream *s)
{
    if (!t || !s || !s->writing)
        return 2;
    return WriteStruct(outer, t, code & ~kObjectCompressed, false, object, s);
}

LtStatus RlObjectReadElement(RlObjectType *outer, RlObjectType *t, LtNat32 code, LtNat32 storedLength,
                             LtNat32 storedVersion, void *target, RlObjectStream *s)
{
    if (!t || !s || s->writing)
        return 2;
    return ReadStruct(outer, t, code & ~kObjectCompressed, false, storedLength, storedVersion, target, s);
}

LtStatus RlObjectWrite(RlObjectType *outer, LtNat32 code, void *object, RlObjectStream *s)
{
    RlObjectType *t = RlObjectTypeFind(code);
    if (!t || !s || !s->writing)
        return 2;
    if ((code & kObjectCompressed) && !s->compressing) {
        RlObjectStream *side = RlObjectStreamCreateSide(nullptr, 0, s);
        if (side) {
            side->permute = false;
            side->compressing = true;
            LtStatus status = WriteStruct(outer, t, code, true, object, side);
            unsigned char *packed = nullptr;
            LtNat32 packedLength = 0;
            if (!(status & 2))
                status |= LiDataObjectCompress(side->buffer, side->position, &packed, &packedLength);
            LtNat32 plain = side->position;
            RlObjectStreamCloseSide(side, true, s);
            if (!(status & 2)) {
                status |= RlObjectStreamWriteInt32(code | kObjectCompressed, s);
                status |= RlObjectStreamWriteInt32(packedLength, s);
                status |= RlObjectStreamWriteInt32(plain, s);
                status |= RlObjectStreamWrite(packed, packedLength, s);
                std::free(packed);
                return status;
            }
            std::free(packed);
        }
    }
    LtStatus status = RlObjectStreamWriteInt32(code & ~kObjectCompressed, s);
    return status | WriteStruct(outer, t, code & ~kObjectCompressed, true, object, s);
}

LtStatus RlObjectRead(RlObjectType *outer, LtNat32 code, void *target, RlObjectStream *s)
{
    if (!s || s->writing)
        return 2;
    code &= ~kObjectCompressed;
    RlObjectType *t = RlObjectTypeFind(code);
    LtNat32 storedSize = 0, storedVersion = 0;
    bool recorded = !(RlObjectStreamGetTypeInfo(s, code, &storedSize, &storedVersion) & 2);
    if (!t)
        return recorded ? SkipUnknown(code, s, 0) : 2;
    if (!recorded) {
        storedSize = t->packedSize;
        storedVersion = t->version;
    }
    LtNat32 stored = 0;
    if (RlObjectReadTypeCode(&stored, false, s) != 0)
        return 2;
    bool compressed = stored & kObjectCompressed;
    stored &= ~kObjectCompressed;
    bool same = code & kObjectArray && (code & 0xFFFFFF) != kObjectArray ? (stored & kObjectArray) != 0
                                                                         : stored == code;
    if (!same)
        return 2;
    if (!compressed)
        return ReadStruct(outer, t, code, true, storedSize, storedVersion, target, s);
    LtNat32 packedLength = 0, plain = 0;
    if (RlObjectStreamReadInt32(&packedLength, s) != 0 || RlObjectStreamReadInt32(&plain, s) != 0)
        return 2;
    if (packedLength > RlObjectStreamRemaining(s) || plain > kMaxUncompressed ||
        plain > uint64_t{packedLength} * kMaxInflateRatio)
        return 2;
    std::vector<unsigned char> packed(packedLength);
    if (RlObjectStreamRead(packed.data(), packedLength, s) != 0)
        return 2;
    auto *buffer = static_cast<unsigned char *>(std::malloc(plain ? plain : 1));
    if (!buffer)
        return 0x20000006;
    LtStatus status = LiDataObjectDecompress(packed.data(), packedLength, buffer, plain);
    if (status != 0) {
        std::free(buffer);
        return status;
    }
    RlObjectStream *side = RlObjectStreamCreateSide(buffer, plain, s);
    if (!side) {
        std::free(buffer);
        return 0x20000006;
    }
    side->permute = false;
    status = ReadStruct(outer, t, code, true, storedSize, storedVersion, target, side);
    RlObjectStreamCloseSide(side, true, s);
    return status;
}

LtStatus LiDataObjectWrite(LtNat32 code, void *object, RlObjectStream *s)
{
    if (!s || !s->writing || !RlObjectTypeFind(code))
        return 2;
    if (s->headerPending && !s->side && RlObjectStreamHeader(s) != 0)
        return 2;
    // The object goes into a memory side stream first, so that length
    // words can be filled in and the checksum taken over its stored bytes,
    // whatever the stream's backing.
    RlObjectStream *side = RlObjectStreamCreateSide(nullptr, 0, s);
    if (!side)
        return 0x20000006;
    side->permute = s->permute;
    side->compressing = s->compressing;
    LtStatus status = RlObjectWrite(nullptr, code, object, side);
    if (!(status & 2)) {
        bool permute = s->permute;
        s->permute = false;
        status |= RlObjectStreamWrite(side->buffer, side->position, s);
        s->permute = permute;
        status |= RlObjectStreamWriteInt32(RlObjectChecksum(side->buffer, side->position), s);
    }
    RlObjectStreamCloseSide(side, true, s);
    return status;
}

LtStatus LiDataObjectRead(LtNat32 code, void *target, RlObjectStream *s)
{
    if (!s || s->writing || !target || !RlObjectTypeFind(code))
        return 2;
    // A full object read inside another object's codec keeps its own
    // checksum without losing the enclosing object's.
    const bool nested = s->depth > 0;
    if (nested)
        s->enclosing.emplace_back(s->sum, s->count);
    RlObjectStreamResetChecksum(s);
    LtStatus status = CheckSum(RlObjectRead(nullptr, code, target, s), s);
    if (nested) {
        std::tie(s->sum, s->count) = s->enclosing.back();
        s->enclosing.pop_back();
    }
    if ((code & 0xFFFFFF) == 9 && !(status & 2))
        s->endSeen = true;
    if ((status & 2) && !(status & kObjectSkipped))
        return status;
    s->readStatus |= status;
    return status & ~kObjectSkipped;
}

namespace
{

// Frees an object read whole that the reader drops: an array's block of
// elements goes with the array.
void DropObject(RlObjectType *t, LtNat32 code, void *object)
{
    if (code & kObjectArray) {
        LiDataObjectDeallocateArray(static_cast<RlObjectArray *>(object));
    } else if (t->code == kTypedValueType) {
        // A typed value's text is its reader's allocation too.
        auto *value = static_cast<LtData *>(object);
        if (value->type == LtTypeString && value->value.str)
            if (RlObjectType *text = RlObjectTypeFind(kStringType); text && text->deallocator)
                text->deallocator(const_cast<char *>(value->value.str));
    }
    t->deallocator(object);
}

} // namespace

LtStatus LiDataObjectReadAny(LtNat32 *code, void **object, RlObjectStream *s)
{
    if (!s || s->writing || !code || !object)
        return 2;
    RlObjectStreamResetChecksum(s);
    LtNat32 peeked = 0;
    if (RlObjectReadTypeCode(&peeked, true, s) != 0) {
        s->readStatus |= 2;
        return 2;
    }
    *code = peeked & ~kObjectCompressed;
    RlObjectType *t = RlObjectTypeFind(*code);
    LtStatus status;
    if (!t) {
        // An object of a type this side does not know is skipped whole and
        // reported as skipped, so that a caller reading object by object
        // moves on to the next one.
        status = SkipUnknown(*code, s, 4);
        s->readStatus |= status;
        return status;
    }
    void *memory = nullptr;
    // Objects whose read function makes them (shaders, emission sets,
    // geometry) are read into the out place itself, as shared ones are.
    if (!SharedCode(*code) && !ReaderMade(t) && t->declaredSize && t->allocator) {
        memory = t->allocator(t->declaredSize);
        // An array starts empty, so that one whose read fails before its
        // elements has no block to give back.
        if (memory && (*code & kObjectArray))
            std::memset(memory, 0, t->declaredSize);
        if (memory)
            *object = memory;
    }
    status = CheckSum(RlObjectRead(nullptr, *code, memory ? memory : static_cast<void *>(object), s), s);
    if ((*code & 0xFFFFFF) == 9 && !(status & 2))
        s->endSeen = true;
    if ((status & 2) && memory) {
        if (t->deallocator)
            DropObject(t, *code, memory);
        *object = nullptr;
    }
    s->readStatus |= status;
    return status & ~kObjectSkipped;
}

LtStatus LiDataObjectWriteBytes(const void *bytes, LtNat32 length, RlObjectStream *s)
{
    return RlObjectStreamWrite(bytes, length, s);
}

LtStatus LiDataObjectReadBytes(void *buffer, LtNat32 length, RlObjectStream *s)
{
    return RlObjectStreamRead(buffer, length, s);
}

LtStatus LiDataObjectCompress(const void *bytes, LtNat32 length, unsigned char **out, LtNat32 *outLength)
{
    if (!out || !outLength || (!bytes && length))
        return 2;
    uLongf room = 12 + static_cast<uLongf>(length) + static_cast<uLongf>(length) / 50 + 1;
    room = std::max(room, compressBound(length));
    *out = static_cast<unsigned char *>(std::malloc(room));
    if (!*out)
        return 2;
    if (compress(*out, &room, static_cast<const Bytef *>(bytes), length) != Z_OK)
        return 2;
    *outLength = static_cast<LtNat32>(room);
    return 0;
}

LtStatus LiDataObjectDecompress(const void *bytes, LtNat32 length, void *destination, LtNat32 capacity)
{
    if (!bytes || !destination)
        return 2;
    uLongf got = capacity;
    if (uncompress(static_cast<Bytef *>(destination), &got, static_cast<const Bytef *>(bytes), length) !=
        Z_OK)
        return 2;
    return got == capacity ? 0 : 2;
}

LtNat32 LiDataObjectGetVersion(RlObjectStream *s, LtNat32 code)
{
    LtNat32 version = 0;
    if (!s || RlObjectStreamGetTypeInfo(s, code, nullptr, &version) & 2)
        return 0;
    return version;
}

LtStatus LiObjectSetFlags(LtNat32 code, LtNat32 flags)
{
    RlObjectType *t = RlObjectTypeFind(code);
    if (!t)
        return 2;
    t->flags = flags & ~16u;
    return 0;
}

LtNat32 LiObjectGetFlags(LtNat32 code)
{
    RlObjectType *t = RlObjectTypeFind(code);
    if (!t)
        return 0;
    return t->flags | (t->lastKnown ? 16 : 0);
}

LtStatus LiObjectSetCallBack(LtNat32 code, LtFunc readDone, LtFunc preWrite)
{
    RlObjectType *t = RlObjectTypeFind(code);
    if (!t)
        return 2;
    t->readDone = readDone;
    t->preWrite = preWrite;
    return 0;
}

LtStatus LiObjectGetCallBack(LtNat32 code, LtFunc *readDone, LtFunc *preWrite)
{
    RlObjectType *t = RlObjectTypeFind(code);
    if (!t || !readDone || !preWrite)
        return 2;
    *readDone = t->readDone;
    *preWrite = t->preWrite;
    return 0;
}

LtStatus LiObjectResetPointerTable(LtNat32 code, LtNat32 buckets)
{
    RlObjectType *t = RlObjectTypeFind(code);
    if (!t)
        return 2;
    t->pointers.Clear();
    t->pointers.ids.clear();
    t->pointers.objects.rehash(buckets ? buckets : 1999);
    return 0;
}

LtStatus RlObjectStreamWriteEnd(RlObjectStream *s)
{
    LtNat32 zero = 0;
    return LiDataObjectWrite(9, &zero, s);
}

// Reads and drops what remains before the end marker. Every object of a
// known type is read rather than skipped by its stored size, since a
// structure's stored size leaves out the code words of its members.
LtStatus RlObjectStreamSkipToEnd(RlObjectStream *s)
{
    if (!s || s->writing)
        return 2;
    LtStatus status = 0;
    // Shared objects that their type's reader makes (shaders, texts) or
    // that a reference function shares (a module's counted records): one
    // made here is the skip's to give back, once the skip is done; one met
    // again is not counted again (the stream is skipping), and may be gone
    // already when a failed read made it.
    std::vector<std::pair<RlObjectType *, void *>> made;
    // Objects that the arrays and plain structures dropped here point to.
    std::unordered_map<void *, RlObjectType *> pointees;
    s->skipping = true;
    s->skipMade = &pointees;
    while (!s->endSeen && s->readStatus != 2 && !(status & 2)) {
        LtNat32 code = 0;
        void *object = nullptr;
        LtStatus step = LiDataObjectReadAny(&code, &object, s);
        status |= step | (s->readStatus & kObjectSkipped);
        RlObjectType *t = RlObjectTypeFind(code);
        // Views too (copied when met again, except while skipping): the one
        // made here goes once the skip is done, like a reader's object.
        if (object && t && SharedCode(code) && t->reference && t->deallocator) {
            if (!t->lastKnown)
                made.emplace_back(t, object);
            continue;
        }
        // A shared text is the reader's allocation too; the stream may name
        // it again further on, so the one made here goes once the skip is
        // done.
        if (object && t && SharedCode(code) && (t->code == 6 || t->code == 7) && t->deallocator) {
            if (!t->lastKnown)
                made.emplace_back(t, object);
            continue;
        }
        // Strings (narrow and wide) have no size of their own but are still the reader's
        // allocation, and go like every other dropped object. A shared
        // object goes when it was made here rather than met again, and only
        // when meeting it again would not touch it (no reference function).
        const bool own = SharedCode(code)
                             ? t && !t->lastKnown && t->declaredSize && !ReaderMade(t) && !t->reference
                             : t && (t->declaredSize || t->code == 6 || t->code == 7);
        if (object && t && own && t->deallocator)
            DropObject(t, code, object);
    }
    s->skipping = false;
    s->skipMade = nullptr;
    for (auto &[object, t] : pointees)
        t->deallocator(object);
    for (auto &[t, object] : made)
        t->deallocator(object);
    return status;
}
