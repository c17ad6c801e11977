// Pointer-sequence dictionary with owned attributes.

#include "dict/LcOgMultiDict.h"

#include <new>

#include "container/LcUVector.h"
#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "memory/LcUMemory.h"

namespace
{

// Maps sequences of pointers to pointer vectors through a chained hash table with a prime number
// of buckets. Enter finds or creates an entry and GetValue only looks one up, both by way of Hash
// and Find. Grow relinks entries without moving them, so a value pointer handed out earlier
// survives later calls of Enter. The destructor frees the entries, the buckets and the attached
// attributes.
constinit LcUComponent s_component;

// Must stay in ascending order, since NextPrime takes the first one that is large enough: 194
// gives 389.
const unsigned kPrimes[28] = {53u,        97u,         193u,        389u,       769u,       1543u,
                              3079u,      6151u,       12289u,      24593u,     49157u,     98317u,
                              196613u,    393241u,     786433u,     1572869u,   3145739u,   6291469u,
                              12582917u,  25165843u,   50331653u,   100663319u, 201326611u, 402653189u,
                              805306457u, 1610612741u, 3221225473u, 4294967291u};

unsigned NextPrime(unsigned n)
{
    for (unsigned p : kPrimes)
        if (p >= n)
            return p;
    return kPrimes[27];
}

} // namespace

int LcOgMultiDict::Initialise()
{
    if (s_component.Initialise("LcOgMultiDict", "LcOgMultiDict.cpp")) {
        LcUError::Initialise();
        LcUVector::Initialise();
    }
    return 1;
}

int LcOgMultiDict::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    // Shuts down in the reverse order of Initialise, and only once the component's own Terminate
    // reports success.
    LcUVector::Terminate();
    LcUError::Terminate();
    return 1;
}

int LcOgMultiDict::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOgMultiDict::GetComponent()
{
    return &s_component;
}

LcOgMultiDict::LcOgMultiDict()
{
    // If this allocation fails the dictionary has no buckets; Find then reports nothing and Enter
    // tries to grow again.
    Grow(193);
}

LcOgMultiDict::~LcOgMultiDict()
{
    for (unsigned b = 0; b < m_num_buckets; ++b) {
        for (Entry *e = m_buckets[b]; e;) {
            // Read before the entry is freed. Entries are built by placement new, so the
            // destructor call and the deallocation are separate steps.
            Entry *next = e->m_next;
            e->~Entry();
            LcUMemory::Dealloc(e, sizeof(Entry), alignof(Entry));
            e = next;
        }
    }
    if (m_buckets)
        LcUMemory::Dealloc(m_buckets, static_cast<unsigned>(sizeof(Entry *) * m_num_buckets),
                           alignof(Entry *));
    for (LcOgMultiDictAttrib *a = m_attribs; a;) {
        LcOgMultiDictAttrib *next = a->GetNext();
        delete a;
        a = next;
    }
}

unsigned LcOgMultiDict::Hash(const LcUVoidPtrVector &key)
{
    if (key.Empty())
        return 0;
    unsigned h = static_cast<unsigned>(reinterpret_cast<uintptr_t>(key[0]));
    // Rotating by 8 bits before each addition makes the order count: pointers 1, 2 hash to
    // 0x01000002, but 2, 1 to 0x02000001.
    for (int i = 1; i < key.Size(); ++i)
        h = static_cast<unsigned>(reinterpret_cast<uintptr_t>(key[i])) + ((h >> 8) | (h << 24));
    return h;
}

LcOgMultiDict::Entry *LcOgMultiDict::Find(const LcUVoidPtrVector &key, unsigned hash) const
{
    if (!m_num_buckets)
        return nullptr;
    for (Entry *e = m_buckets[hash % m_num_buckets]; e; e = e->m_next)
        if (e->m_key == key)
            return e;
    return nullptr;
}

int LcOgMultiDict::Grow(unsigned count)
{
    unsigned n = NextPrime(count);
    if (n <= m_num_buckets)
        return 1;
    // The bucket array's byte count must fit the memory manager's sizes.
    if (n > 0xffffffffu / sizeof(Entry *))
        return 0;
    // The new array is obtained before the old one is touched, so a failure leaves the table
    // usable.
    Entry **buckets =
        static_cast<Entry **>(LcUMemory::Alloc(static_cast<unsigned>(sizeof(Entry *) * n), alignof(Entry *)));
    if (!buckets)
        return 0;
    for (unsigned b = 0; b < n; ++b)
        buckets[b] = nullptr;
    for (unsigned b = 0; b < m_num_buckets; ++b) {
        for (Entry *e = m_buckets[b]; e;) {
            Entry *next = e->m_next;
            // The slot depends on the bucket count: hash 400 moves from slot 14 of 193 to slot 11
            // of 389.
            unsigned slot = Hash(e->m_key) % n;
            e->m_next = buckets[slot];
            buckets[slot] = e;
            e = next;
        }
    }
    if (m_buckets)
        LcUMemory::Dealloc(m_buckets, static_cast<unsigned>(sizeof(Entry *) * m_num_buckets),
                           alignof(Entry *));
    m_buckets = buckets;
    m_num_buckets = n;
    return 1;
}

LcUVoidPtrVector *LcOgMultiDict::Enter(const LcUVoidPtrVector &key)
{
    unsigned hash = Hash(key);
    if (Entry *e = Find(key, hash))
        return &e->m_value;
    unsigned wanted = static_cast<unsigned>(m_num_entries) + 1;
    // Keeps at most one entry per bucket on average. A failed growth is tolerated as long as
    // buckets exist, since chains may become longer.
    if (wanted > m_num_buckets)
        Grow(wanted);
    if (!m_num_buckets)
        return nullptr;
    void *block = LcUMemory::Alloc(sizeof(Entry), alignof(Entry));
    if (!block)
        return nullptr;
    Entry *e = new (block) Entry;
    e->m_key = key;
    // A size mismatch means the key was not fully copied. The entry is dropped before it is
    // linked, so the table and its count stay unchanged.
    if (e->m_key.Size() != key.Size()) {
        e->~Entry();
        LcUMemory::Dealloc(block, sizeof(Entry), alignof(Entry));
        return nullptr;
    }
    // Computed only now, because Grow may have changed the bucket count.
    unsigned slot = hash % m_num_buckets;
    e->m_next = m_buckets[slot];
    m_buckets[slot] = e;
    ++m_num_entries;
    return &e->m_value;
}

LcUVoidPtrVector *LcOgMultiDict::GetValue(const LcUVoidPtrVector &key) const
{
    Entry *e = Find(key, Hash(key));
    return e ? &e->m_value : nullptr;
}

void LcOgMultiDict::AddAttrib(LcOgMultiDictAttrib *attrib)
{
    if (!attrib)
        return;
    // The list takes ownership and the destructor deletes each attribute, so pass one made with
    // new, and only once.
    attrib->SetNext(m_attribs);
    m_attribs = attrib;
}
