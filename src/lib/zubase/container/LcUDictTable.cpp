// The hash table shared by all dictionaries, and the key policies.

#include "container/LcUDictTable.h"

#include <climits>
#include <cstdint>
#include <new>

#include "memory/LcUMemory.h"
#include "string/LcUString.h"
#include "string/LcUWideString.h"

namespace
{
// Every bucket count the tables use, ascending.
const unsigned kPrimes[28] = {53u,        97u,         193u,        389u,       769u,       1543u,
                              3079u,      6151u,       12289u,      24593u,     49157u,     98317u,
                              196613u,    393241u,     786433u,     1572869u,   3145739u,   6291469u,
                              12582917u,  25165843u,   50331653u,   100663319u, 201326611u, 402653189u,
                              805306457u, 1610612741u, 3221225473u, 4294967291u};

const unsigned kInitialBuckets = 193u;

// Entries are counted in a signed 32-bit Size(); the table refuses more.
const unsigned kMaxEntries = static_cast<unsigned>(INT_MAX);
} // namespace

unsigned LcUDictPtrPolicy::Hash(const void *key)
{
    return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(key));
}

unsigned LcUDictStrPolicy::Hash(const char *key)
{
    return LcUString::Hash(key);
}

int LcUDictStrPolicy::Equal(const char *a, const char *b)
{
    return LcUString::Equal(a, b);
}

unsigned LcUDictWideStrPolicy::Hash(const unsigned short *key)
{
    return LcUWideString::Hash(key);
}

int LcUDictWideStrPolicy::Equal(const unsigned short *a, const unsigned short *b)
{
    return LcUWideString::Equal(a, b);
}

template <class Key, class Policy>
unsigned LcUDictTable<Key, Policy>::BucketCountFor(unsigned n)
{
    for (unsigned prime : kPrimes)
        if (prime >= n)
            return prime;
    return kPrimes[27];
}

template <class Key, class Policy>
LcUDictTable<Key, Policy>::LcUDictTable() : m_begin(nullptr), m_end(nullptr), m_limit(nullptr), m_count(0)
{}

template <class Key, class Policy>
LcUDictTable<Key, Policy>::~LcUDictTable()
{
    FreeAllNodes();
    FreeBuckets(m_begin, BucketCount());
}

template <class Key, class Policy>
typename LcUDictTable<Key, Policy>::Node **LcUDictTable<Key, Policy>::AllocBuckets(unsigned count)
{
    // The memory manager takes 32-bit sizes: larger arrays cannot be had.
    unsigned long long bytes = static_cast<unsigned long long>(count) * sizeof(Node *);
    if (bytes == 0 || bytes > UINT_MAX)
        return nullptr;
    Node **buckets = static_cast<Node **>(LcUMemory::Alloc(static_cast<unsigned>(bytes), alignof(Node *)));
    if (buckets)
        for (unsigned i = 0; i < count; ++i)
            buckets[i] = nullptr;
    return buckets;
}

template <class Key, class Policy>
void LcUDictTable<Key, Policy>::FreeBuckets(Node **buckets, unsigned count)
{
    if (buckets)
        LcUMemory::Dealloc(buckets, static_cast<unsigned>(count * sizeof(Node *)), alignof(Node *));
}

template <class Key, class Policy>
void LcUDictTable<Key, Policy>::FreeNode(Node *node)
{
    LcUMemory::Dealloc(node, sizeof(Node), alignof(Node));
}

template <class Key, class Policy>
LcUDictTable<Key, Policy> *LcUDictTable<Key, Policy>::Create()
{
    LcUDictTable *table = new (std::nothrow) LcUDictTable;
    if (!table)
        return nullptr;
    table->m_begin = AllocBuckets(kInitialBuckets);
    if (table->m_begin)
        table->m_end = table->m_limit = table->m_begin + kInitialBuckets;
    return table;
}

template <class Key, class Policy>
void LcUDictTable<Key, Policy>::Destroy(LcUDictTable *table)
{
    delete table;
}

template <class Key, class Policy>
int LcUDictTable<Key, Policy>::CopyFrom(const LcUDictTable &other)
{
    FreeAllNodes();
    unsigned count = other.BucketCount();
    if (count != BucketCount()) {
        Node **buckets = count ? AllocBuckets(count) : nullptr;
        if (count && !buckets)
            return 0;
        FreeBuckets(m_begin, BucketCount());
        m_begin = buckets;
        m_end = m_limit = buckets + count;
    }
    for (unsigned b = 0; b < count; ++b) {
        // Clone the chain in its order.
        Node **link = &m_begin[b];
        for (const Node *from = other.m_begin[b]; from; from = from->m_next) {
            Node *node = static_cast<Node *>(LcUMemory::Alloc(sizeof(Node), alignof(Node)));
            if (!node) {
                FreeAllNodes();
                return 0;
            }
            node->m_next = nullptr;
            node->m_key = from->m_key;
            node->m_value = from->m_value;
            *link = node;
            link = &node->m_next;
            ++m_count;
        }
    }
    return 1;
}

template <class Key, class Policy>
LcUDictTable<Key, Policy> *LcUDictTable<Key, Policy>::Clone(const LcUDictTable &other)
{
    LcUDictTable *table = new (std::nothrow) LcUDictTable;
    if (!table)
        return nullptr;
    if (!table->CopyFrom(other)) {
        delete table;
        return nullptr;
    }
    return table;
}

template <class Key, class Policy>
void LcUDictTable<Key, Policy>::FreeAllNodes()
{
    for (Node **bucket = m_begin; bucket != m_end; ++bucket) {
        Node *node = *bucket;
        *bucket = nullptr;
        while (node) {
            Node *next = node->m_next;
            FreeNode(node);
            node = next;
        }
    }
    m_count = 0;
}

template <class Key, class Policy>
typename LcUDictTable<Key, Policy>::Node *LcUDictTable<Key, Policy>::Lookup(Key key) const
{
    if (m_begin == m_end)
        return nullptr;
    for (Node *node = m_begin[BucketOf(key)]; node; node = node->m_next)
        if (Policy::Equal(node->m_key, key))
            return node;
    return nullptr;
}

template <class Key, class Policy>
int LcUDictTable<Key, Policy>::Rehash(unsigned count)
{
    Node **buckets = AllocBuckets(count);
    if (!buckets)
        return 0;
    // Each old chain is emptied from its front and every node linked at the
    // front of its new bucket.
    for (Node **bucket = m_begin; bucket != m_end; ++bucket) {
        Node *node = *bucket;
        while (node) {
            Node *next = node->m_next;
            unsigned b = Policy::Hash(node->m_key) % count;
            node->m_next = buckets[b];
            buckets[b] = node;
            node = next;
        }
    }
    FreeBuckets(m_begin, BucketCount());
    m_begin = buckets;
    m_end = m_limit = buckets + count;
    return 1;
}

template <class Key, class Policy>
typename LcUDictTable<Key, Policy>::Node *LcUDictTable<Key, Policy>::Enter(Key key, int *isNew)
{
    *isNew = 0;
    if (m_count + 1 > BucketCount()) {
        unsigned count = BucketCountFor(m_count + 1);
        // When the larger array cannot be had the table keeps working with
        // longer chains; only a table without buckets cannot take entries.
        if (count != BucketCount() && !Rehash(count) && m_begin == m_end)
            return nullptr;
    }
    Node **bucket = &m_begin[BucketOf(key)];
    for (Node *node = *bucket; node; node = node->m_next)
        if (Policy::Equal(node->m_key, key))
            return node;
    if (m_count >= kMaxEntries)
        return nullptr;
    Node *node = static_cast<Node *>(LcUMemory::Alloc(sizeof(Node), alignof(Node)));
    if (!node)
        return nullptr;
    node->m_next = *bucket;
    node->m_key = key;
    node->m_value = nullptr;
    *bucket = node;
    ++m_count;
    *isNew = 1;
    return node;
}

template <class Key, class Policy>
typename LcUDictTable<Key, Policy>::Node *LcUDictTable<Key, Policy>::Unlink(Key key)
{
    if (m_begin == m_end)
        return nullptr;
    for (Node **link = &m_begin[BucketOf(key)]; *link; link = &(*link)->m_next) {
        Node *node = *link;
        if (Policy::Equal(node->m_key, key)) {
            *link = node->m_next;
            --m_count;
            return node;
        }
    }
    return nullptr;
}

template <class Key, class Policy>
void LcUDictTable<Key, Policy>::RemoveAll(void (*freeKey)(Key))
{
    if (!freeKey) {
        FreeAllNodes();
        return;
    }
    // Each key is freed after its node.
    for (Node **bucket = m_begin; bucket != m_end; ++bucket) {
        Node *node = *bucket;
        *bucket = nullptr;
        while (node) {
            Node *next = node->m_next;
            Key key = node->m_key;
            FreeNode(node);
            freeKey(key);
            node = next;
        }
    }
    m_count = 0;
}

template <class Key, class Policy>
typename LcUDictTable<Key, Policy>::Node *LcUDictTable<Key, Policy>::First(unsigned *bucket) const
{
    unsigned count = BucketCount();
    for (unsigned b = 0; b < count; ++b) {
        if (m_begin[b]) {
            *bucket = b;
            return m_begin[b];
        }
    }
    return nullptr;
}

template <class Key, class Policy>
typename LcUDictTable<Key, Policy>::Node *LcUDictTable<Key, Policy>::Next(const Node *node,
                                                                          unsigned *bucket) const
{
    if (node->m_next)
        return node->m_next;
    unsigned count = BucketCount();
    for (unsigned b = *bucket + 1; b < count; ++b) {
        if (m_begin[b]) {
            *bucket = b;
            return m_begin[b];
        }
    }
    return nullptr;
}

template class LcUDictTable<const void *, LcUDictPtrPolicy>;
template class LcUDictTable<const char *, LcUDictStrPolicy>;
template class LcUDictTable<const unsigned short *, LcUDictWideStrPolicy>;
