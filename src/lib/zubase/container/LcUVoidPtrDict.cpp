// Hash dictionary keyed by pointer, and its iterator.

#include "container/LcUVoidPtrDict.h"

#include "container/LcUDictOps.h"

// Forwards the work on entries to the LcUDictOps templates and keeps only the table pointer here.
// m_table may be null, and the members that dereference it themselves treat that as a dictionary
// with no entries and no buckets. Begin hands the table to an iterator, which owns a separate
// state object; a null state marks the iterator as invalid.
LcUVoidPtrDict::LcUVoidPtrDict() : m_table(LcUVoidPtrDictTable::Create()) {}

LcUVoidPtrDict::LcUVoidPtrDict(const LcUVoidPtrDict &other) : m_table(LcUDictOps::Copy(other.m_table)) {}

LcUVoidPtrDict &LcUVoidPtrDict::operator=(const LcUVoidPtrDict &other)
{
    LcUDictOps::Assign(m_table, other.m_table);
    return *this;
}

LcUVoidPtrDict::~LcUVoidPtrDict()
{
    LcUVoidPtrDictTable::Destroy(m_table);
}

int LcUVoidPtrDict::Enter(const void *key, void *value)
{
    return LcUDictOps::Enter(m_table, key, value);
}

void *&LcUVoidPtrDict::Enter(const void *key)
{
    return LcUDictOps::EnterSlot(m_table, key);
}

int LcUVoidPtrDict::Find(const void *key, void **value) const
{
    return LcUDictOps::Find(m_table, key, value);
}

void **LcUVoidPtrDict::Find(const void *key)
{
    return LcUDictOps::FindSlot(m_table, key);
}

int LcUVoidPtrDict::Remove(const void *key)
{
    // Both outputs are dropped, since the dictionary owns neither the key nor the value.
    const void *stored;
    void *value;
    return LcUDictOps::Remove(m_table, key, &stored, &value);
}

void *LcUVoidPtrDict::FindAndRemove(const void *key)
{
    const void *stored;
    // The result of Remove is ignored, so this null is what an absent key returns; an entry that
    // stored null looks the same to the caller.
    void *value = nullptr;
    LcUDictOps::Remove(m_table, key, &stored, &value);
    return value;
}

void LcUVoidPtrDict::RemoveAll()
{
    // The null argument stands where an owning dictionary passes its function for freeing keys.
    if (m_table)
        m_table->RemoveAll(nullptr);
}

int LcUVoidPtrDict::Size() const
{
    return m_table ? static_cast<int>(m_table->Count()) : 0;
}

void LcUVoidPtrDict::Swap(LcUVoidPtrDict &other)
{
    LcUVoidPtrDictTable *table = m_table;
    m_table = other.m_table;
    other.m_table = table;
}

LcUVoidPtrDictIt LcUVoidPtrDict::Begin() const
{
    return LcUVoidPtrDictIt(m_table);
}

unsigned LcUVoidPtrDict::GetBucketCount() const
{
    return m_table ? m_table->BucketCount() : 0;
}

LcUVoidPtrDictIt::LcUVoidPtrDictIt(const LcUVoidPtrDictTable *table) : m_state(LcUDictOps::Begin(table)) {}

LcUVoidPtrDictIt::LcUVoidPtrDictIt(const LcUVoidPtrDictIt &other)
    : m_state(LcUDictOps::CloneState(other.m_state))
{}

LcUVoidPtrDictIt &LcUVoidPtrDictIt::operator=(const LcUVoidPtrDictIt &other)
{
    if (this != &other) {
        // Cloned before the old state is deleted, so each iterator ends up with a state of its own
        // to delete.
        State *state = LcUDictOps::CloneState(other.m_state);
        delete m_state;
        m_state = state;
    }
    return *this;
}

LcUVoidPtrDictIt::~LcUVoidPtrDictIt()
{
    delete m_state;
}

void LcUVoidPtrDictIt::Swap(LcUVoidPtrDictIt &other)
{
    State *state = m_state;
    m_state = other.m_state;
    other.m_state = state;
}

void LcUVoidPtrDictIt::Next()
{
    LcUDictOps::Next(m_state);
}
