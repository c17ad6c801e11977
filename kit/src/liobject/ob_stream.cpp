// The object stream's record and byte operations: backings (memory, C
// file, caller functions), the permutation, the running checksum of read
// objects, the header, the type-code peek, skipping and side streams.
#include "ob_vars.h"

#include <cstdlib>
#include <cstring>

namespace
{

// Growth step and head room of memory streams.
constexpr LtNat32 kMemoryStep = 51200;
constexpr LtNat32 kMemoryRoom = 1024;
// What a length word from a caller source may claim: its length is
// unknown, so a bound keeps a damaged word from asking for gigabytes.
constexpr LtNat32 kCallerSourceCap = 256u << 20;

LtStatus DefaultSink(const void *bytes, LtNat32 length, void *handle)
{
    return std::fwrite(bytes, 1, length, static_cast<FILE *>(handle)) == length ? 0 : 2;
}

LtStatus DefaultSource(void *buffer, LtNat32 length, void *handle)
{
    auto *file = static_cast<FILE *>(handle);
    if (!buffer)
        return RlFileSkip(file, length);
    return std::fread(buffer, 1, length, file) == length ? 0 : 2;
}

// Adds bytes to a running checksum whose object has count bytes so far:
// each byte shifted left by its index modulo 24.
LtNat32 SumBytes(LtNat32 sum, LtNat32 count, const unsigned char *bytes, LtNat32 length)
{
    LtNat32 shift = count % 24;
    for (LtNat32 i = 0; i < length; ++i) {
        sum += LtNat32{bytes[i]} << shift;
        if (++shift == 24)
            shift = 0;
    }
    return sum;
}

void Identity(RlObjectStream *s)
{
    for (int i = 0; i < 256; ++i)
        s->forward[i] = s->inverse[i] = static_cast<unsigned char>(i);
}

LtStatus ReadWriteVersion(LtNat32 *version)
{
    LtData value{};
    if (LiControlGet(0x950002, &value) & 2)
        return 2;
    *version = value.value.n32;
    return 0;
}

LtStatus MemoryAppend(RlObjectStream *s, const unsigned char *bytes, LtNat32 length)
{
    if (!s->buffer) {
        s->buffer = static_cast<unsigned char *>(std::malloc(kMemoryStep));
        if (!s->buffer)
            return 2;
        s->ownsBuffer = true;
        s->capacity = kMemoryStep;
        s->cursor = s->position = 0;
    }
    if (uint64_t{s->cursor} + length + kMemoryRoom >= s->capacity) {
        uint64_t wanted = uint64_t{s->capacity} + length + kMemoryStep;
        if (wanted > 0xFFFFFFFFu)
            return 2;
        auto *grown = static_cast<unsigned char *>(std::realloc(s->buffer, wanted));
        if (!grown)
            return 2;
        s->buffer = grown;
        s->capacity = static_cast<LtNat32>(wanted);
    }
    std::memcpy(s->buffer + s->cursor, bytes, length);
    s->cursor += length;
    if (s->cursor > s->size)
        s->size = s->cursor;
    return 0;
}

} // namespace

LtStatus RlObjectCallBackSet(LtNat32 code, LtFunc function)
{
    RlObjectModuleState &st = RlObjectState();
    switch (code) {
    case 0x700001:
        st.sink = reinterpret_cast<RlObjectSinkFunc>(function);
        return 0;
    case 0x700002:
        st.source = reinterpret_cast<RlObjectSourceFunc>(function);
        return 0;
    case 0x700003:
        st.seedHook = reinterpret_cast<RlObjectSeedHookFunc>(function);
        return 0;
    default:
        return 2;
    }
}

LtFunc RlObjectCallBackGet(LtNat32 code)
{
    RlObjectModuleState &st = RlObjectState();
    switch (code) {
    case 0x700001:
        return reinterpret_cast<LtFunc>(st.sink ? st.sink : DefaultSink);
    case 0x700002:
        return reinterpret_cast<LtFunc>(st.source ? st.source : DefaultSource);
    case 0x700003:
        return reinterpret_cast<LtFunc>(st.seedHook);
    default:
        return nullptr;
    }
}

LtNat32 RlObjectChecksum(const unsigned char *bytes, size_t length)
{
    LtNat32 sum = kObjectChecksumSeed;
    for (size_t i = 0; i < length; ++i)
        sum += LtNat32{bytes[i]} << (i % 24);
    return sum;
}

RlObjectStream *RlObjectStreamCreate(LtNat32 modeFlags)
{
    LtNat32 mode = modeFlags & 0xF;
    if (mode != kObjectStreamRead && mode != kObjectStreamWrite)
        return nullptr;
    auto *s = new RlObjectStream;
    if (!s)
        return nullptr;
    s->writing = mode == kObjectStreamWrite;
    Identity(s);
    s->types = new (std::nothrow) std::map<LtNat32, RlObjectStoredType>;
    s->deferred = new (std::nothrow) std::deque<RlObjectDeferred>;
    s->marshal = new (std::nothrow) std::unordered_map<const void *, LtNat32>;
    RlObjectModuleState &st = RlObjectState();
    if (st.firstOpen) {
        s->pointers = new (std::nothrow) RlObjectPointerTable;
        s->ownPointers = true;
    }
    if (!s->types || !s->deferred || !s->marshal || (s->ownPointers && !s->pointers)) {
        delete s->types;
        delete s->deferred;
        delete s->marshal;
        delete s->pointers;
        delete s;
        return nullptr;
    }
    if (!st.firstOpen)
        st.firstOpen = s;
    ++st.openStreams;
    if (ReadWriteVersion(&s->writeVersion) & 2)
        s->writeVersion = 0x07040300;
    return s;
}

void RlObjectStreamDestroy(RlObjectStream *s)
{
    if (!s)
        return;
    if (!s->side) {
        // Deferred objects a damaged stream never completed no longer count
        // as pending for their types.
        if (s->deferred)
            for (const RlObjectDeferred &d : *s->deferred)
                if (RlObjectType *t = RlObjectTypeFind(d.code); t && t->pending)
                    --t->pending;
        delete s->types;
        delete s->deferred;
        delete s->marshal;
        if (s->ownPointers)
            delete s->pointers;
        RlObjectModuleState &st = RlObjectState();
        if (st.firstOpen == s) {
            RlObjectRegistryClearPointers();
            st.firstOpen = nullptr;
        }
        if (st.openStreams)
            --st.openStreams;
    }
    if (s->ownsBuffer)
        std::free(s->buffer);
    if (s->file && s->closeFile)
        std::fclose(s->file);
    delete s;
}

LtStatus RlObjectStreamSetMemory(RlObjectStream *s, unsigned char *bytes, LtNat32 length, bool ownBuffer)
{
    if (!s)
        return 2;
    s->memory = true;
    s->buffer = bytes;
    s->size = bytes ? length : 0;
    s->capacity = bytes ? length : 0;
    s->cursor = s->position = 0;
    s->ownsBuffer = bytes && ownBuffer;
    return 0;
}

LtStatus RlObjectStreamSetFile(RlObjectStream *s, FILE *file, bool closeFile)
{
    if (!s || !file)
        return 2;
    s->memory = false;
    s->file = file;
    s->closeFile = closeFile;
    return 0;
}

LtStatus RlObjectStreamSetCaller(RlObjectStream *s, void *handle)
{
    if (!s)
        return 2;
    s->memory = false;
    s->file = nullptr;
    s->handle = handle;
    return 0;
}

LtStatus RlObjectStreamWrite(const void *bytes, LtNat32 length, RlObjectStream *s)
{
    if (!s || !s->writing || (!bytes && length))
        return 2;
    if (length == 0)
        return 0;
    const auto *from = static_cast<const unsigned char *>(bytes);
    // The caller's bytes stay as they are: the permuted ones go through a
    // copy, on the stack for the words and short runs most writes are.
    unsigned char small[64];
    std::vector<unsigned char> large;
    if (s->permute) {
        unsigned char *copy = small;
        if (length > sizeof small) {
            large.resize(length);
            copy = large.data();
        }
        for (LtNat32 i = 0; i < length; ++i)
            copy[i] = s->forward[from[i]];
        from = copy;
    }
    LtStatus status;
    if (s->memory)
        status = MemoryAppend(s, from, length);
    else if (s->file)
        status = std::fwrite(from, 1, length, s->file) == length ? 0 : 2;
    else
        status = reinterpret_cast<RlObjectSinkFunc>(RlObjectCallBackGet(0x700001))(from, length, s->handle);
    if (status == 0)
        s->position += length;
    return status;
}

LtStatus RlObjectStreamRead(void *buffer, LtNat32 length, RlObjectStream *s)
{
    if (!s || s->writing || (!buffer && length))
        return 2;
    if (length == 0)
        return 0;
    auto *to = static_cast<unsigned char *>(buffer);
    LtStatus status;
    if (s->memory) {
        if (!s->buffer || length > s->size - s->cursor)
            return 2;
        std::memcpy(to, s->buffer + s->cursor, length);
        s->cursor += length;
        status = 0;
    } else if (s->file) {
        status = std::fread(to, 1, length, s->file) == length ? 0 : 2;
    } else {
        status = reinterpret_cast<RlObjectSourceFunc>(RlObjectCallBackGet(0x700002))(to, length, s->handle);
    }
    if (status != 0)
        return status;
    s->position += length;
    s->sum = SumBytes(s->sum, s->count, to, length);
    s->count += length;
    for (auto &[sum, count] : s->enclosing) {
        sum = SumBytes(sum, count, to, length);
        count += length;
    }
    if (s->permute)
        for (LtNat32 i = 0; i < length; ++i)
            to[i] = s->inverse[to[i]];
    return 0;
}

LtStatus RlObjectStreamWriteInt32(LtNat32 value, RlObjectStream *s)
{
    unsigned char b[4] = {static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
                          static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
    return RlObjectStreamWrite(b, 4, s);
}

LtStatus RlObjectStreamReadInt32(LtNat32 *value, RlObjectStream *s)
{
    unsigned char b[4];
    LtStatus status = RlObjectStreamRead(b, 4, s);
    if (status != 0)
        return status;
    *value = LtNat32{b[0]} << 24 | LtNat32{b[1]} << 16 | LtNat32{b[2]} << 8 | b[3];
    return 0;
}

LtStatus RlObjectStreamSkip(RlObjectStream *s, LtNat32 count)
{
    if (!s || s->writing)
        return 2;
    if (count == 0)
        return 0;
    // Bytes skipped inside an object still count towards the checksums
    // being kept, so they are read rather than passed over.
    if (s->count || !s->enclosing.empty()) {
        unsigned char scratch[4096];
        while (count) {
            const LtNat32 part = count < sizeof scratch ? count : static_cast<LtNat32>(sizeof scratch);
            if (LtStatus status = RlObjectStreamRead(scratch, part, s))
                return status;
            count -= part;
        }
        return 0;
    }
    LtStatus status;
    if (s->memory) {
        if (!s->buffer || count > s->size - s->cursor)
            return 2;
        s->cursor += count;
        status = 0;
    } else if (s->file) {
        status = RlFileSkip(s->file, count);
    } else {
        status =
            reinterpret_cast<RlObjectSourceFunc>(RlObjectCallBackGet(0x700002))(nullptr, count, s->handle);
    }
    if (status == 0)
        s->position += count;
    return status;
}

LtNat32 RlObjectStreamRemaining(RlObjectStream *s)
{
    if (!s)
        return 0;
    if (s->memory)
        return s->buffer ? s->size - s->cursor : 0;
    if (s->file) {
        long here = std::ftell(s->file);
        if (here < 0 || std::fseek(s->file, 0, SEEK_END) != 0)
            return 0;
        long end = std::ftell(s->file);
        std::fseek(s->file, here, SEEK_SET);
        if (end < here)
            return 0;
        uint64_t left = static_cast<uint64_t>(end - here);
        return left > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<LtNat32>(left);
    }
    return kCallerSourceCap;
}

LtStatus RlObjectStreamHeader(RlObjectStream *s)
{
    if (!s)
        return 2;
    if (s->side || !s->headerPending)
        return 0;
    RlObjectSeedHookFunc hook = RlObjectState().seedHook;
    LtNat32 *seeds = s->isaac.results;
    if (s->writing) {
        LtStatus status = RlObjectStreamWrite("LiOb", 4, s);
        for (LtNat32 word : s->header)
            status |= RlObjectStreamWriteInt32(word, s);
        RlObjectSeedWords(seeds);
        // The hook sees the words before they are stored, so a hook that
        // fixes them fixes the stored bytes too and a reader without the
        // hook still rebuilds the same permutation.
        if (hook)
            hook(s->header[0], seeds);
        for (int i = 0; i < 256; ++i)
            status |= RlObjectStreamWriteInt32(seeds[i], s);
        RlObjectPermutationBuild(seeds, s->forward, s->inverse);
        s->permute = s->header[2] == 1;
        std::vector<RlObjectTypeInfo> types = RlObjectRegistryList();
        status |= RlObjectStreamWriteInt32(static_cast<LtNat32>(types.size()), s);
        for (const RlObjectTypeInfo &t : types) {
            status |= RlObjectStreamWriteInt32(t.code, s);
            status |= RlObjectStreamWriteInt32(t.version, s);
            status |= RlObjectStreamWriteInt32(t.packedSize, s);
        }
        if (status & 2)
            return 2;
        s->headerPending = false;
        return 0;
    }
    char magic[4];
    if (RlObjectStreamRead(magic, 4, s) != 0 || std::memcmp(magic, "LiOb", 4) != 0)
        return 2;
    for (LtNat32 &word : s->header)
        if (RlObjectStreamReadInt32(&word, s) != 0)
            return 2;
    for (int i = 0; i < 256; ++i)
        if (RlObjectStreamReadInt32(&seeds[i], s) != 0)
            return 2;
    if (hook)
        hook(s->header[0], seeds);
    RlObjectPermutationBuild(seeds, s->forward, s->inverse);
    s->permute = s->header[2] == 1;
    LtNat32 n = 0;
    if (RlObjectStreamReadInt32(&n, s) != 0 || n > kObjectStreamMaxTypes)
        return 2;
    s->realWidth = 0;
    s->types->clear();
    for (LtNat32 i = 0; i < n; ++i) {
        LtNat32 code = 0, version = 0, packed = 0;
        if (RlObjectStreamReadInt32(&code, s) != 0 || RlObjectStreamReadInt32(&version, s) != 0 ||
            RlObjectStreamReadInt32(&packed, s) != 0)
            return 2;
        if (version > kObjectStreamMaxVersion)
            return 2;
        if ((code & 0xFFFFFF) == 4)
            s->realWidth = packed;
        if (version == 0)
            continue;
        (*s->types)[code & 0xFFFFFF] = {packed, version};
    }
    s->headerPending = false;
    return 0;
}

LtStatus RlObjectReadTypeCode(LtNat32 *code, bool peek, RlObjectStream *s)
{
    if (!s || !code)
        return 2;
    if (s->peeked) {
        *code = s->peekCode;
        if (!peek) {
            s->peeked = false;
            s->sum = s->peekSum;
            s->count = s->peekCount;
        }
        return 0;
    }
    LtStatus status = RlObjectStreamReadInt32(code, s);
    if (status != 0 || !peek)
        return status;
    s->peeked = true;
    s->peekCode = *code;
    s->peekSum = s->sum;
    s->peekCount = s->count;
    return 0;
}

void RlObjectStreamResetChecksum(RlObjectStream *s)
{
    s->sum = kObjectChecksumSeed;
    s->count = 0;
}

LtNat32 RlObjectStreamChecksum(RlObjectStream *s)
{
    return s->sum;
}

LtStatus RlObjectStreamNextType(LtNat32 *code, RlObjectStream *s)
{
    if (!s || !code)
        return 2;
    RlObjectStreamResetChecksum(s);
    LtStatus status = RlObjectReadTypeCode(code, true, s);
    *code &= ~0x2000000u;
    return status;
}

LtStatus RlObjectStreamGetTypeInfo(RlObjectStream *s, LtNat32 typeCode, LtNat32 *packedSize, LtNat32 *version)
{
    if (!s)
        return 2;
    LtNat32 number = typeCode & 0x800000 ? 0x800000 : typeCode & 0xFFFFFF;
    LtNat32 p = 0, v = 0, flags = 0;
    if (s->writing) {
        if (!RlObjectRegistryInfo(number, &p, &v, &flags))
            return 2;
    } else {
        auto it = s->types->find(number);
        if (it == s->types->end())
            return 2;
        p = it->second.packedSize;
        v = it->second.version;
    }
    if (packedSize)
        *packedSize = p;
    if (version)
        *version = v;
    return 0;
}

RlObjectStream *RlObjectStreamCreateSide(unsigned char *buffer, LtNat32 size, RlObjectStream *parent)
{
    if (!parent)
        return nullptr;
    auto *s = new RlObjectStream;
    if (!s)
        return nullptr;
    s->side = true;
    s->writing = parent->writing;
    s->pointers = parent->pointers;
    s->lastId = parent->lastId;
    s->pendingId = parent->pendingId;
    s->types = parent->types;
    s->deferred = parent->deferred;
    s->skipping = parent->skipping;
    s->skipMade = parent->skipMade;
    s->marshal = parent->marshal;
    s->writeVersion = parent->writeVersion;
    s->realWidth = parent->realWidth;
    // Nesting counts on across side streams, so objects compressed inside
    // compressed objects meet the same depth cap.
    s->depth = parent->depth;
    s->headerPending = false;
    s->permute = true;
    std::memcpy(s->forward, parent->forward, sizeof s->forward);
    std::memcpy(s->inverse, parent->inverse, sizeof s->inverse);
    if (buffer) {
        RlObjectStreamSetMemory(s, buffer, size, false);
    } else {
        s->buffer = static_cast<unsigned char *>(std::malloc(kMemoryStep));
        if (!s->buffer) {
            delete s;
            return nullptr;
        }
        s->ownsBuffer = true;
        s->capacity = kMemoryStep;
    }
    return s;
}

LtStatus RlObjectStreamCloseSide(RlObjectStream *side, bool freeBuffer, RlObjectStream *parent)
{
    if (!side || !side->side)
        return 2;
    if (parent) {
        parent->lastId = side->lastId;
        parent->pendingId = side->pendingId;
    }
    if (!freeBuffer)
        side->ownsBuffer = false;
    else if (!side->ownsBuffer)
        std::free(side->buffer);
    RlObjectStreamDestroy(side);
    return 0;
}

LtStatus RlObjectStreamClose(RlObjectStream *s, bool freeBuffer)
{
    if (!s)
        return 2;
    if (!freeBuffer)
        s->ownsBuffer = false;
    RlObjectStreamDestroy(s);
    return 0;
}

LtNat32 RlObjectStreamLength(RlObjectStream *s)
{
    return s ? s->position : 0;
}

unsigned char *RlObjectStreamBuffer(RlObjectStream *s)
{
    return s && s->memory ? s->buffer : nullptr;
}

LtStatus RlObjectStreamSetPermute(RlObjectStream *s, bool on)
{
    if (!s || !s->side)
        return 2;
    s->permute = on;
    return 0;
}

LtStatus RlObjectStreamReadStatus(RlObjectStream *s)
{
    return s ? s->readStatus : 2;
}

bool RlObjectStreamEndSeen(RlObjectStream *s)
{
    return s && s->endSeen;
}

const unsigned char *RlObjectStreamForward(RlObjectStream *s)
{
    return s->forward;
}
