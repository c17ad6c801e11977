/*
 * Keeps pointers to elements in a kit hash table under their codes. Find is a single lookup, while
 * FindByName walks the table. First and Next share the one position the kit table keeps, so
 * FindByName, or a Remove that finds its element, disturbs a walk under way.
 */
#include "LcElementHashTable.h"

// Creation can fail and leave a null table; lookups then find nothing and Add answers 0x20000012.
LcElementHashTable::LcElementHashTable(LtNat32 buckets) : m_table(LiHashTableCreate(buckets)) {}

LcElementHashTable::~LcElementHashTable()
{
    LiHashTableDestroy(m_table);
}

LcElement *LcElementHashTable::Find(LtNat32 code) const
{
    return m_table ? static_cast<LcElement *>(LiHashTableExtractRecord(m_table, code)) : nullptr;
}

int32_t LcElementHashTable::FindByName(const char *name)
{
    for (LcElement *e = First(); e; e = Next())
        if (e->NameIs(name))
            return static_cast<int32_t>(e->Code());
    return NoCode();
}

LtStatus LcElementHashTable::Add(LcElement *element)
{
    if (!m_table || !element)
        return 0x20000012;
    if (Find(element->Code()))
        return 2;
    LtStatus status = LiHashTableStoreRecord(m_table, element->Code(), element);
    if (status == 0)
        ++m_count;
    return status;
}

LtStatus LcElementHashTable::Remove(LcElement *element)
{
    // The pointer is compared, not just the code, so another element stored under the same code
    // stays.
    if (!element || Find(element->Code()) != element)
        return 0;
    // The kit table has no removal: keep every other record and rebuild.
    RlHashTable *old = m_table;
    LtNat32 buckets = 0;
    LtNat32 key;
    void *data;
    for (int more = LiHashTableGetFirst(old, &key, &data); more; more = LiHashTableGetNext(old, &key, &data))
        ++buckets;
    // Three records give 11 buckets and forty give 40.
    RlHashTable *fresh = LiHashTableCreate(buckets < 11 ? 11 : buckets);
    if (!fresh)
        return 0x20000006;
    for (int more = LiHashTableGetFirst(old, &key, &data); more; more = LiHashTableGetNext(old, &key, &data))
        if (data != element && LiHashTableStoreRecord(fresh, key, data) != 0) {
            // The old table is still complete and in use here, so a failed rebuild loses nothing.
            LiHashTableDestroy(fresh);
            return 0x20000006;
        }
    LiHashTableDestroy(old);
    m_table = fresh;
    --m_count;
    return 0;
}

LcElement *LcElementHashTable::First()
{
    LtNat32 key;
    void *data = nullptr;
    return m_table && LiHashTableGetFirst(m_table, &key, &data) ? static_cast<LcElement *>(data) : nullptr;
}

LcElement *LcElementHashTable::Next()
{
    LtNat32 key;
    void *data = nullptr;
    return m_table && LiHashTableGetNext(m_table, &key, &data) ? static_cast<LcElement *>(data) : nullptr;
}
