/*
 * Writes kit values in binary form and reads them back; the type number is not stored, so the
 * reader has to be given the type that was written. Fixed types are plain words, bytes or reals,
 * while texts and arrays start with a 32-bit count. Reals and StoredElement describe the stored
 * layout for both directions, so Write and Read stay in step through them. Read goes through
 * ReadExact, which turns a short read into 2, and on failure it releases what it had allocated.
 */
#include "LcValueCodec.h"
#include "LcBinCodec.h"
#include "LcGrowBuffer.h"
#include "LcTagAttrValue.h"

#include <cstring>

namespace
{

// Bytes read at a time into a growing text or array.
constexpr LtNat32 kChunk = 65536;

// Reads exactly n bytes or fails with 2. A growable buffer hands back
// what is left when fewer bytes remain and calls that success, so its
// remainder is checked first; the pager fails a short read itself.
LtStatus ReadExact(LcReadBuffer *from, void *to, LtNat32 n)
{
    if (auto *buffer = dynamic_cast<LcGrowBuffer *>(from))
        if (buffer->Length() - buffer->ReadPosition() < n)
            return 2;
    return from->Read(to, n) == 0 ? 0 : 2;
}

// Narrows to 32 bits, so precision is lost: 0.1 comes back as 0.10000000149011612.
LtStatus PutSingle(LcWriteBuffer *to, double value)
{
    float single = static_cast<float>(value);
    uint32_t bits;
    std::memcpy(&bits, &single, 4);
    return LcBinCodec::Write32(to, bits);
}

// The high half goes first, and Double reads it in that order: 1.0 is written as the words
// 0x3FF00000 and 0.
LtStatus PutDouble(LcWriteBuffer *to, double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    LtStatus status = LcBinCodec::Write32(to, static_cast<uint32_t>(bits >> 32));
    return status | LcBinCodec::Write32(to, static_cast<uint32_t>(bits));
}

LtStatus Get32(LcReadBuffer *from, uint32_t &value)
{
    unsigned char b[4];
    if (ReadExact(from, b, 4) != 0)
        return 2;
    value = LcBinCodec::Get32(b);
    return 0;
}

double Single(const unsigned char *b)
{
    uint32_t bits = LcBinCodec::Get32(b);
    float single;
    std::memcpy(&single, &bits, 4);
    return single;
}

double Double(const unsigned char *b)
{
    uint64_t bits = uint64_t(LcBinCodec::Get32(b)) << 32 | LcBinCodec::Get32(b + 4);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

// Count of singles or doubles of the fixed multi-real types.
LtNat32 Reals(LtNat32 type, bool &doubles)
{
    // Only types 42 and 43 store doubles; the other multi-real types store singles although they
    // are doubles in memory.
    doubles = type == 42 || type == 43;
    switch (type) {
    case 7:
    case 8:
    case 9:
    case 42:
    case 43:
        return 3;
    case 31:
        return 4;
    case 44:
        return 6;
    default:
        return 0;
    }
}

// Stored bytes of one array element, 0 when the type is no array.
LtNat32 StoredElement(LtNat32 type)
{
    // These are sizes in the stream, not in memory: type 25 takes 4 bytes here but 8 once read,
    // which Read allows for.
    switch (type) {
    case 23:
    case 24:
    case 25:
    case 27:
    case 41:
        return 4;
    case 26:
        return 8;
    case 47:
        return 1;
    default:
        return 0;
    }
}

// Reads `count` stored elements, growing the stored bytes as they arrive.
LtStatus ReadStored(LcReadBuffer *from, LtNat32 count, LtNat32 size, unsigned char *&bytes)
{
    bytes = nullptr;
    // The product is taken in 64 bits so that it cannot wrap. Memory grows only as data arrives,
    // so a huge count in a short stream fails early without a huge allocation. A total of 200000
    // bytes gets blocks of 65536, 131072 and then 200000. A total of 0 succeeds and leaves `bytes`
    // null.
    uint64_t total = uint64_t(count) * size, have = 0, capacity = 0;
    while (have < total) {
        LtNat32 n = total - have < kChunk ? static_cast<LtNat32>(total - have) : kChunk;
        // Doubling is always enough: a block is at least one chunk unless capped at the total, and
        // a read never goes past the total.
        if (have + n > capacity) {
            uint64_t grown = capacity ? capacity * 2 : kChunk;
            if (grown > total)
                grown = total;
            auto *more = static_cast<unsigned char *>(LiAllocate(grown));
            if (!more) {
                LiDeallocate(bytes);
                bytes = nullptr;
                return 0x20000006;
            }
            if (have)
                std::memcpy(more, bytes, have);
            LiDeallocate(bytes);
            bytes = more;
            capacity = grown;
        }
        if (ReadExact(from, bytes + have, n) != 0) {
            LiDeallocate(bytes);
            bytes = nullptr;
            return 2;
        }
        have += n;
    }
    return 0;
}

LtStatus ReadText(LcReadBuffer *from, char *&text)
{
    text = nullptr;
    uint32_t length;
    if (Get32(from, length) != 0)
        return 2;
    if (length > LcValueCodec::kMaxCount)
        return 2;
    unsigned char *bytes = nullptr;
    if (LtStatus status = ReadStored(from, length, 1, bytes))
        return status;
    // The stored bytes carry no terminator, so they are copied into a block one byte longer. A
    // length of 0 gives an empty string, not null.
    text = static_cast<char *>(LiAllocate(length + 1));
    if (!text) {
        LiDeallocate(bytes);
        return 0x20000006;
    }
    if (length)
        std::memcpy(text, bytes, length);
    text[length] = 0;
    LiDeallocate(bytes);
    return 0;
}

} // namespace

// Has to list the types that Write and Read handle; a type added there must be added here too.
bool LcValueCodec::Encodable(LtNat32 type)
{
    bool doubles;
    return (type >= 1 && type <= 6) || type == 10 || type == 32 || type == 39 || type == 45 ||
           Reals(type, doubles) || StoredElement(type);
}

LtStatus LcValueCodec::Write(LcWriteBuffer *to, const LtData &value)
{
    bool doubles;
    if (LtNat32 reals = Reals(value.type, doubles)) {
        // Statuses are merged with "or": writing goes on after a failure, and a result other than
        // 0 says only that some write failed.
        LtStatus status = 0;
        for (LtNat32 i = 0; i < reals; ++i)
            status |= doubles ? PutDouble(to, value.value.v[i]) : PutSingle(to, value.value.v[i]);
        return status;
    }
    switch (value.type) {
    case 1:
    case 2:
    case 5:
    case 39:
        return LcBinCodec::Write32(to, value.value.n32);
    case 3:
        return PutSingle(to, value.value.d);
    case 4:
        return PutDouble(to, value.value.d);
    case 6:
        return LcBinCodec::Write8(to, value.value.n32 ? 1 : 0);
    case 45:
        return LcBinCodec::Write8(to, value.value.n8);
    case 10: {
        // A null text is stored with length 0, so it reads back as an empty string.
        const char *text = value.value.str ? value.value.str : "";
        return LcBinCodec::WriteString(to, text, static_cast<LtNat32>(std::strlen(text)));
    }
    case 32: {
        LtStatus status = LcBinCodec::Write32(to, value.value.arr.count);
        auto *const *texts = static_cast<char *const *>(value.value.arr.elements);
        for (uint32_t i = 0; i < value.value.arr.count; ++i) {
            const char *text = texts && texts[i] ? texts[i] : "";
            status |= LcBinCodec::WriteString(to, text, static_cast<LtNat32>(std::strlen(text)));
        }
        return status;
    }
    default:
        break;
    }
    // What is left must be an array type; otherwise 0x20000102 is returned with nothing written.
    LtNat32 size = StoredElement(value.type);
    if (!size)
        return 0x20000102;
    LtStatus status = LcBinCodec::Write32(to, value.value.arr.count);
    const void *elements = value.value.arr.elements;
    for (uint32_t i = 0; i < value.value.arr.count && elements; ++i) {
        switch (value.type) {
        case 25:
            status |= PutSingle(to, static_cast<const double *>(elements)[i]);
            break;
        case 26:
            status |= PutDouble(to, static_cast<const double *>(elements)[i]);
            break;
        case 47:
            status |= LcBinCodec::Write8(to, static_cast<const uint8_t *>(elements)[i]);
            break;
        default:
            // Signed and unsigned words share this path because only their 32 bits matter: -1 goes
            // out as 0xFFFFFFFF.
            status |= LcBinCodec::Write32(to, static_cast<const uint32_t *>(elements)[i]);
            break;
        }
    }
    return status;
}

LtStatus LcValueCodec::Read(LcReadBuffer *from, LtNat32 type, LtData &value)
{
    // Cleared first, so that an early failure leaves no stray pointer in the value.
    std::memset(&value, 0, sizeof value);
    value.type = type;
    // The largest fixed read takes 24 bytes, three doubles or six singles. A wider type added to
    // Reals must still fit.
    unsigned char b[48];
    bool doubles;
    if (LtNat32 reals = Reals(type, doubles)) {
        LtNat32 width = doubles ? 8 : 4;
        if (ReadExact(from, b, reals * width) != 0)
            return 2;
        for (LtNat32 i = 0; i < reals; ++i)
            value.value.v[i] = doubles ? Double(b + i * 8) : Single(b + i * 4);
        return 0;
    }
    switch (type) {
    case 1:
    case 2:
    case 5:
    case 39:
        return Get32(from, value.value.n32);
    case 3:
        if (ReadExact(from, b, 4) != 0)
            return 2;
        value.value.d = Single(b);
        return 0;
    case 4:
        if (ReadExact(from, b, 8) != 0)
            return 2;
        value.value.d = Double(b);
        return 0;
    case 6:
        if (ReadExact(from, b, 1) != 0)
            return 2;
        // The byte is kept as it came. Write stores only 0 or 1, but takes a value other than 0 as
        // true.
        value.value.n32 = b[0];
        return 0;
    case 45:
        if (ReadExact(from, b, 1) != 0)
            return 2;
        value.value.n8 = b[0];
        return 0;
    case 10: {
        // ReadText sets this to null before it can fail, so it is defined when stored below,
        // whatever the status.
        char *text;
        LtStatus status = ReadText(from, text);
        value.value.str = text;
        return status;
    }
    case 32: {
        uint32_t count;
        if (Get32(from, count) != 0 || count > kMaxCount)
            return 2;
        // Each text takes at least its 4-byte length: grow as they come.
        char **texts = nullptr;
        uint32_t capacity = 0;
        for (uint32_t i = 0; i < count; ++i) {
            // The pointer list grows 16, 32 and so on up to the count; for 40 texts it is 16, 32,
            // 40.
            if (i == capacity) {
                uint32_t grown = capacity ? capacity * 2 : 16;
                if (grown > count)
                    grown = count;
                auto **more = static_cast<char **>(LiAllocate(grown * sizeof(char *)));
                if (!more) {
                    value.value.arr = {i, texts};
                    LcTagAttrValue::FreeData(value);
                    return 0x20000006;
                }
                if (i)
                    std::memcpy(more, texts, i * sizeof(char *));
                LiDeallocate(texts);
                texts = more;
                capacity = grown;
            }
            LtStatus status = ReadText(from, texts[i]);
            if (status != 0) {
                // The count is set to the texts completed, so that FreeData does not reach the
                // unfilled entries: if the third text fails, i is 2 and two texts are freed.
                value.value.arr = {i, texts};
                LcTagAttrValue::FreeData(value);
                return status;
            }
        }
        value.value.arr = {count, texts};
        return 0;
    }
    default:
        break;
    }
    LtNat32 size = StoredElement(type);
    if (!size)
        return 0x20000102;
    uint32_t count;
    if (Get32(from, count) != 0 || count > kMaxCount)
        return 2;
    // The value is already cleared, so an empty array is a count of 0 with null elements.
    if (count == 0)
        return 0;
    unsigned char *stored;
    if (LtStatus status = ReadStored(from, count, size, stored))
        return status;
    // Singles widen to doubles in memory: 100 elements of type 25 take 400 stored bytes and 800
    // here. This is why the stored block cannot be handed over as it is.
    LtNat32 memorySize = type == 25 || type == 26 ? 8 : size;
    void *elements = LiAllocate(size_t(count) * memorySize);
    if (!elements) {
        LiDeallocate(stored);
        return 0x20000006;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const unsigned char *at = stored + size_t(i) * size;
        switch (type) {
        case 25:
            static_cast<double *>(elements)[i] = Single(at);
            break;
        case 26:
            static_cast<double *>(elements)[i] = Double(at);
            break;
        case 47:
            static_cast<uint8_t *>(elements)[i] = *at;
            break;
        default:
            static_cast<uint32_t *>(elements)[i] = LcBinCodec::Get32(at);
            break;
        }
    }
    LiDeallocate(stored);
    value.value.arr = {count, elements};
    return 0;
}

// Reads the value in full and drops it, since the length of a text or array is only known from the
// stream. After a failure there is nothing to free, as Read has already done so. A type without a
// stored form gives 0x20000102 and consumes nothing.
LtStatus LcValueCodec::Skip(LcReadBuffer *from, LtNat32 type)
{
    LtData value;
    LtStatus status = Read(from, type, value);
    if (status == 0)
        LcTagAttrValue::FreeData(value);
    return status;
}
