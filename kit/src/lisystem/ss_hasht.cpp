// Chained hash tables keyed by a 32-bit value; the bucket count is a prime
// chosen at creation and never grows by itself.
#include "limemman.h"
#include "ss_state.h"

#include <cstring>

namespace
{

struct Record
{
    LtNat32 key;
    void *data;
    Record *next;
};

// Tables can be created without these lists, but a new key can be stored only while g_records
// exists.
RlFreeList *g_headers = nullptr;
RlFreeList *g_records = nullptr;

} // namespace

// The two iteration fields are the cursor of LiHashTableGetFirst and LiHashTableGetNext. As it
// lives in the table, a table supports one walk at a time. The last field tells LiHashTableDestroy
// where the header came from.
struct RlHashTable
{
    LtNat32 buckets;
    Record **bucket;
    LtNat32 iterationBucket;
    Record *iterationRecord;
    bool fromList;
};

// The result is the first prime at or above the size, and at least 5. Size 8 becomes 9, which 3
// divides, so the answer is 11. The count stays odd, so trial division needs odd divisors only,
// and 64-bit arithmetic keeps d * d from wrapping.
LtNat32 RlHashTableBucketCount(LtNat32 size)
{
    uint64_t count = size < 5 ? 5 : size;
    if (count % 2 == 0)
        ++count;
    for (;;) {
        bool prime = true;
        for (uint64_t d = 3; d * d <= count; d += 2) {
            if (count % d == 0) {
                prime = false;
                break;
            }
        }
        if (prime)
            return static_cast<LtNat32>(count);
        count += 2;
    }
}

LtStatus RlHashTableStart()
{
    if (g_headers && g_records)
        return 0;
    g_headers = LiFreeListCreate(0x10006, sizeof(RlHashTable));
    g_records = LiFreeListCreate(0x10007, sizeof(Record));
    // The module starts with both lists or neither, so a failed start can be tried again.
    if (!g_headers || !g_records) {
        LiFreeListDestroy(g_headers);
        LiFreeListDestroy(g_records);
        g_headers = g_records = nullptr;
        return 0x20000006;
    }
    return 0;
}

LtStatus RlHashTableTerminate()
{
    if (!g_headers)
        return 0x40000082;
    // The bitwise or does not short-circuit, so both lists are destroyed even when one reports an
    // error.
    LtStatus status = LiFreeListDestroy(g_records) | LiFreeListDestroy(g_headers);
    g_headers = g_records = nullptr;
    return status;
}

LtNat32 RlHashTableBuckets(const RlHashTable *table)
{
    return table ? table->buckets : 0;
}

RlHashTable *LiHashTableCreate(LtNat32 size)
{
    LtNat32 buckets = RlHashTableBucketCount(size);
    bool fromList = g_headers != nullptr;
    auto *t = static_cast<RlHashTable *>(fromList ? LiFreeListAllocate(g_headers)
                                                  : LiAllocate(sizeof(RlHashTable)));
    if (!t)
        return nullptr;
    auto **bucket = static_cast<Record **>(LiAllocate(static_cast<size_t>(buckets) * sizeof(Record *)));
    if (!bucket) {
        // The header returns to whichever allocator supplied it. The cast gives both arms of the
        // conditional type void.
        fromList ? (void)LiFreeListDeallocate(g_headers, t) : LiDeallocate(t);
        return nullptr;
    }
    std::memset(bucket, 0, static_cast<size_t>(buckets) * sizeof(Record *));
    *t = RlHashTable{buckets, bucket, 0, nullptr, fromList};
    return t;
}

// A known key has its data replaced, and the old pointer is dropped without a callback. A new key
// goes to the head of its chain: with 7 buckets, keys 3 and 10 share bucket 3, and the one stored
// later is found first.
LtStatus LiHashTableStoreRecord(RlHashTable *table, LtNat32 key, void *data)
{
    Record *&head = table->bucket[key % table->buckets];
    for (Record *r = head; r; r = r->next) {
        if (r->key == key) {
            r->data = data;
            return 0;
        }
    }
    auto *r = static_cast<Record *>(g_records ? LiFreeListAllocate(g_records) : nullptr);
    if (!r)
        return 0x20000006;
    *r = Record{key, data, head};
    head = r;
    return 0;
}

// The record stays in the table. Null means either an absent key or one stored with null data.
void *LiHashTableExtractRecord(RlHashTable *table, LtNat32 key)
{
    for (Record *r = table->bucket[key % table->buckets]; r; r = r->next)
        if (r->key == key)
            return r->data;
    return nullptr;
}

// The chains are emptied but the bucket array stays usable. Data pointers are not released, as the
// table does not own them. The cursor is rewound because it could point to a freed record.
static void FreeRecords(RlHashTable *table)
{
    for (LtNat32 b = table->buckets; b-- > 0;) {
        for (Record *r = table->bucket[b]; r;) {
            Record *next = r->next;
            LiFreeListDeallocate(g_records, r);
            r = next;
        }
        table->bucket[b] = nullptr;
    }
    table->iterationBucket = 0;
    table->iterationRecord = nullptr;
}

LtStatus LiHashTableDestroy(RlHashTable *table)
{
    if (!table)
        return 0;
    FreeRecords(table);
    LiDeallocate(table->bucket);
    if (table->fromList)
        LiFreeListDeallocate(g_headers, table);
    else
        LiDeallocate(table);
    return 0;
}

// The size is compared with the real bucket count, so a table created for 8, which has 11 buckets,
// is emptied and kept for any size up to 11. A larger size replaces the table and changes the
// caller's pointer.
LtStatus LiHashTableReset(RlHashTable **table, LtNat32 size)
{
    if (!table)
        return 0;
    if (*table && (*table)->buckets >= size) {
        FreeRecords(*table);
        return 0;
    }
    LiHashTableDestroy(*table);
    *table = LiHashTableCreate(size);
    return 0;
}

int LiHashTableGetFirst(RlHashTable *table, LtNat32 *key, void **data)
{
    if (!table)
        return 0;
    table->iterationBucket = 0;
    table->iterationRecord = nullptr;
    return LiHashTableGetNext(table, key, data);
}

// The cursor names the last record returned, so that record must still exist at the next call. The
// walk follows its chain and then moves on to the next bucket that isn't empty.
int LiHashTableGetNext(RlHashTable *table, LtNat32 *key, void **data)
{
    if (!table)
        return 0;
    Record *r = nullptr;
    LtNat32 b = table->iterationBucket;
    if (table->iterationRecord) {
        r = table->iterationRecord->next;
        if (!r)
            ++b;
    }
    while (!r && b < table->buckets) {
        r = table->bucket[b];
        if (!r)
            ++b;
    }
    // At the end the cursor is parked past the last bucket, so further calls keep returning 0
    // instead of starting again.
    table->iterationBucket = r ? b : table->buckets;
    table->iterationRecord = r;
    if (!r)
        return 0;
    if (key)
        *key = r->key;
    if (data)
        *data = r->data;
    return 1;
}
