#pragma once

// The hash table behind every dictionary of the base library: a bucket
// array of singly linked chains of three-word nodes (next, key, value).
// Key is the stored key type (const void *, const char * or
// const unsigned short *); Policy gives the key's hash and equality as two
// static functions. Nodes and the bucket array come from LcUMemory; the
// table object itself from the general heap.
//
// Bucket counts are taken from a fixed list of primes; a new table has 193
// buckets. Before an entry is entered the table grows when the entries + 1
// would exceed the buckets, so the load factor stays at or below one entry
// per bucket; it never shrinks. New nodes are linked at the front of their
// chain. The table knows nothing about key ownership: the owning
// dictionaries copy and free their keys around it.
template <class Key>
struct LcUDictNode
{
    LcUDictNode *m_next;
    Key m_key;
    void *m_value;
};

template <class Key, class Policy>
class LcUDictTable
{
public:
    typedef LcUDictNode<Key> Node;

    // A new empty table with 193 buckets, or null when the table object
    // cannot be had. A table whose first bucket array cannot be had starts
    // with none and gets one on the first Enter.
    static LcUDictTable *Create();
    // A copy with the same bucket count and every chain cloned in order
    // (keys are copied as pointers); null when any storage cannot be had.
    static LcUDictTable *Clone(const LcUDictTable &other);
    // Frees every node and the bucket array (never keys or values).
    static void Destroy(LcUDictTable *table);

    // Replaces this table's entries by copies of other's; 0 when storage
    // cannot be had (this table is then empty).
    int CopyFrom(const LcUDictTable &other);

    Node *Lookup(Key key) const;
    // Grows the table when needed, then finds key or links a new node for
    // it with a null value; *isNew says which. Null when no node can be
    // made (the table is unchanged apart from a possible growth).
    Node *Enter(Key key, int *isNew);
    // Unlinks key's node and hands it to the caller, who reads it and frees
    // it with FreeNode; null when key is absent.
    Node *Unlink(Key key);
    static void FreeNode(Node *node);
    // Frees every node; keeps the bucket array. When freeKey is given it is
    // called for every key after all nodes are freed.
    void RemoveAll(void (*freeKey)(Key));

    unsigned Count() const { return m_count; }
    unsigned BucketCount() const { return static_cast<unsigned>(m_end - m_begin); }

    // Walking: the first node in bucket order, and the node after node,
    // which lives in bucket *bucket (updated). Null at the end.
    Node *First(unsigned *bucket) const;
    Node *Next(const Node *node, unsigned *bucket) const;

    // The bucket count for n entries: the first listed prime not below n,
    // or the last prime.
    static unsigned BucketCountFor(unsigned n);

private:
    LcUDictTable();
    ~LcUDictTable();
    LcUDictTable(const LcUDictTable &) = delete;
    LcUDictTable &operator=(const LcUDictTable &) = delete;

    unsigned BucketOf(Key key) const { return Policy::Hash(key) % BucketCount(); }
    // Moves every node into a new bucket array of count buckets; 0 (and no
    // change) when that array cannot be had.
    int Rehash(unsigned count);
    static Node **AllocBuckets(unsigned count);
    static void FreeBuckets(Node **buckets, unsigned count);
    void FreeAllNodes();

    Policy m_policy;
    Node **m_begin;
    Node **m_end;
    Node **m_limit;
    unsigned m_count;
};

// Key policies of the three kinds of key. Text keys hash with
// LcUString::Hash / LcUWideString::Hash (case-sensitive; null hashes to 0)
// and compare with LcUString::Equal / LcUWideString::Equal (null equals only
// null, and differs from the empty text).
struct LcUDictPtrPolicy
{
    static unsigned Hash(const void *key);
    static int Equal(const void *a, const void *b) { return a == b; }
};
struct LcUDictStrPolicy
{
    static unsigned Hash(const char *key);
    static int Equal(const char *a, const char *b);
};
struct LcUDictWideStrPolicy
{
    static unsigned Hash(const unsigned short *key);
    static int Equal(const unsigned short *a, const unsigned short *b);
};

typedef LcUDictTable<const void *, LcUDictPtrPolicy> LcUVoidPtrDictTable;
typedef LcUDictTable<const char *, LcUDictStrPolicy> LcUStrVoidPtrDictTable;
typedef LcUDictTable<const unsigned short *, LcUDictWideStrPolicy> LcUWideStrVoidPtrDictTable;

extern template class LcUDictTable<const void *, LcUDictPtrPolicy>;
extern template class LcUDictTable<const char *, LcUDictStrPolicy>;
extern template class LcUDictTable<const unsigned short *, LcUDictWideStrPolicy>;

// Where the dictionaries keep an iterator's position.
template <class Table>
struct LcUDictItState
{
    const Table *m_table;
    typename Table::Node *m_node;
    unsigned m_bucket;
};
