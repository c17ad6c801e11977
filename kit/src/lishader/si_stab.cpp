// Named string tables: registration, the checked block reader and the
// process-wide list.
#include "si_stab.h"
#include "limemman.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace
{

constexpr LtStatus kBad = 0x20000012, kNoMemory = 0x20000006;
constexpr LtNat32 kModule = 5, kMessageDuplicate = 249, kMessageNoMemory = 248;
// The link word, the count and the name's offset.
constexpr size_t kHeaderBytes = 12;

// A registered table: the list link, then its block.
struct Node
{
    Node *next;
    size_t size;
    unsigned char *Block() { return reinterpret_cast<unsigned char *>(this + 1); }
};

// Tables are registered while shaders are set up, before rendering threads
// run, so the list takes no lock.
Node *g_tables = nullptr;

void Put32(unsigned char *at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

uint32_t Get32(const unsigned char *at)
{
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
           static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

// The end (one past its zero) of the string that starts at offset, or 0
// when no zero follows inside the block.
size_t StringEnd(const unsigned char *block, size_t size, size_t offset)
{
    const void *zero = std::memchr(block + offset, 0, size - offset);
    return zero ? static_cast<const unsigned char *>(zero) - block + 1 : 0;
}

void Post(LtStatus status, LtNat32 message)
{
    LiDiagnosticBegin(status, message, kModule);
    LiDiagnosticEnd();
}

void FreeAll()
{
    while (Node *n = g_tables) {
        g_tables = n->next;
        LiDeallocate(n);
    }
}

} // namespace

LtStatus RlStringTableBlockRead(const void *block, size_t size, RlStringTableView *view)
{
    if (!view)
        return kBad;
    *view = {};
    if (!block || size < kHeaderBytes + 1)
        return kBad;
    const auto *b = static_cast<const unsigned char *>(block);
    const uint32_t count = Get32(b + 4);
    // Each string takes its offset and at least its zero.
    if (count == 0 || count > (size - kHeaderBytes - 1) / 5)
        return kBad;
    size_t expected = kHeaderBytes + 4 * static_cast<size_t>(count);
    if (Get32(b + 8) != expected)
        return kBad;
    expected = StringEnd(b, size, expected);
    for (uint32_t i = 0; i < count; ++i) {
        if (expected == 0 || expected >= size || Get32(b + kHeaderBytes + 4 * i) != expected)
            return kBad;
        expected = StringEnd(b, size, expected);
    }
    if (expected != size)
        return kBad;
    *view = {count, reinterpret_cast<const char *>(b + Get32(b + 8)), b, size};
    return 0;
}

const char *RlStringTableViewString(const RlStringTableView *view, LtNat32 index)
{
    if (!view || !view->block || index >= view->count)
        return nullptr;
    return reinterpret_cast<const char *>(view->block + Get32(view->block + kHeaderBytes + 4 * index));
}

LtStatus RlStringTableFind(const char *name, const void **block, size_t *size)
{
    if (block)
        *block = nullptr;
    if (size)
        *size = 0;
    if (!name)
        return kBad;
    for (Node *n = g_tables; n; n = n->next) {
        const unsigned char *b = n->Block();
        if (std::strcmp(reinterpret_cast<const char *>(b + Get32(b + 8)), name) == 0) {
            if (block)
                *block = b;
            if (size)
                *size = n->size;
            return 0;
        }
    }
    return kBad;
}

LtStatus LiStringTableCreate(const char *name, LtNat32 count, const char *const *strings)
{
    if (count == 0 || !name || !strings)
        return 0;
    if (RlStringTableFind(name, nullptr, nullptr) == 0) {
        Post(kBad, kMessageDuplicate);
        return kBad;
    }
    size_t size = kHeaderBytes + 4 * static_cast<size_t>(count) + std::strlen(name) + 1;
    for (LtNat32 i = 0; i < count; ++i) {
        if (!strings[i])
            return kBad;
        size += std::strlen(strings[i]) + 1;
    }
    // Offsets are 32-bit words: a block they cannot address is refused as
    // one that cannot be allocated.
    Node *node = size <= std::numeric_limits<uint32_t>::max()
                     ? static_cast<Node *>(LiAllocate(sizeof(Node) + size))
                     : nullptr;
    if (!node) {
        Post(kNoMemory, kMessageNoMemory);
        return kNoMemory;
    }
    node->size = size;
    unsigned char *b = node->Block();
    Put32(b, 0);
    Put32(b + 4, count);
    size_t at = kHeaderBytes + 4 * static_cast<size_t>(count);
    auto copy = [&](const char *text) {
        const size_t length = std::strlen(text) + 1;
        std::memcpy(b + at, text, length);
        const size_t start = at;
        at += length;
        return static_cast<uint32_t>(start);
    };
    Put32(b + 8, copy(name));
    for (LtNat32 i = 0; i < count; ++i)
        Put32(b + kHeaderBytes + 4 * i, copy(strings[i]));
    node->next = g_tables;
    g_tables = node;
    return 0;
}

LtStatus LiStringTableRead(LtNat32, LtNat32)
{
    return 0;
}

char *RlStringDuplicate(const char *text)
{
    if (!text)
        return nullptr;
    const size_t length = std::strlen(text) + 1;
    auto *copy = static_cast<char *>(LiAllocate(length));
    if (copy)
        std::memcpy(copy, text, length);
    return copy;
}

LtStatus RlStringTableInitialise(void)
{
    FreeAll();
    return 0;
}

LtStatus RlStringTableTerminate(void)
{
    FreeAll();
    return 0;
}
