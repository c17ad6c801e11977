// Hash dictionary keyed by borrowed 8-bit text.

#include "container/LcUTempStrVoidPtrDict.h"

#include "container/LcUDictOps.h"

LcUTempStrVoidPtrDict::LcUTempStrVoidPtrDict() : m_table(LcUStrVoidPtrDictTable::Create()) {}

LcUTempStrVoidPtrDict::LcUTempStrVoidPtrDict(const LcUTempStrVoidPtrDict &other)
    : m_table(LcUDictOps::Copy(other.m_table))
{}

LcUTempStrVoidPtrDict &LcUTempStrVoidPtrDict::operator=(const LcUTempStrVoidPtrDict &other)
{
    LcUDictOps::Assign(m_table, other.m_table);
    return *this;
}

LcUTempStrVoidPtrDict::~LcUTempStrVoidPtrDict()
{
    LcUStrVoidPtrDictTable::Destroy(m_table);
}

int LcUTempStrVoidPtrDict::Enter(const char *key, void *value)
{
    return LcUDictOps::Enter(m_table, key, value);
}

void *&LcUTempStrVoidPtrDict::Enter(const char *key)
{
    return LcUDictOps::EnterSlot(m_table, key);
}

int LcUTempStrVoidPtrDict::Find(const char *key, void **value) const
{
    return LcUDictOps::Find(m_table, key, value);
}

void **LcUTempStrVoidPtrDict::Find(const char *key)
{
    return LcUDictOps::FindSlot(m_table, key);
}

int LcUTempStrVoidPtrDict::Remove(const char *key)
{
    const char *stored;
    void *value;
    return LcUDictOps::Remove(m_table, key, &stored, &value);
}

void *LcUTempStrVoidPtrDict::FindAndRemove(const char *key)
{
    const char *stored;
    void *value = nullptr;
    LcUDictOps::Remove(m_table, key, &stored, &value);
    return value;
}

void LcUTempStrVoidPtrDict::RemoveAll()
{
    if (m_table)
        m_table->RemoveAll(nullptr);
}

int LcUTempStrVoidPtrDict::Size() const
{
    return m_table ? static_cast<int>(m_table->Count()) : 0;
}

void LcUTempStrVoidPtrDict::Swap(LcUTempStrVoidPtrDict &other)
{
    LcUStrVoidPtrDictTable *table = m_table;
    m_table = other.m_table;
    other.m_table = table;
}

LcUStrVoidPtrDictIt LcUTempStrVoidPtrDict::Begin() const
{
    return LcUStrVoidPtrDictIt(m_table);
}

unsigned LcUTempStrVoidPtrDict::GetBucketCount() const
{
    return m_table ? m_table->BucketCount() : 0;
}
