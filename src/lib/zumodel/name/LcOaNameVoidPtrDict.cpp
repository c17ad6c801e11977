// Name-keyed dictionary: a chained hash table with prime bucket counts,
// keys compared by name equality, one reference held on every key.
#include "name/LcOaNameVoidPtrDict.h"

#include "name/LcOaName.h"

namespace
{

// Room for 100 entries: the table starts with 193 buckets.
const size_t kInitialBuckets = 193;

} // namespace

// Names that compare equal must hash alike, or the table would hold the same name twice. Null gets
// a fixed 0, in step with KeyEqual, which treats two nulls as equal.
size_t LcOaNameVoidPtrDict::KeyHash::operator()(const LcOaName *name) const
{
    return name ? name->Hash() : 0;
}

bool LcOaNameVoidPtrDict::KeyEqual::operator()(const LcOaName *a, const LcOaName *b) const
{
    // One pointer is equal to itself without comparing any text, and this also settles the case of
    // two nulls, so the next test has to reject just a single null.
    if (a == b)
        return true;
    return a && b && *a == *b;
}

LcOaNameVoidPtrDict::LcOaNameVoidPtrDict()
{
    m_table.rehash(kInitialBuckets);
}

// Copying the table copies key pointers alone, so the copy takes a reference of its own on each
// key; RemoveAll in the destructor gives it back.
LcOaNameVoidPtrDict::LcOaNameVoidPtrDict(const LcOaNameVoidPtrDict &other) : m_table(other.m_table)
{
    for (auto &entry : m_table)
        entry.first->Ref();
}

LcOaNameVoidPtrDict &LcOaNameVoidPtrDict::operator=(const LcOaNameVoidPtrDict &other)
{
    if (this == &other)
        return *this;
    // The new table is built and referenced before the old one is emptied, so a failed allocation
    // here leaves this dictionary as it was.
    Table copy(other.m_table);
    for (auto &entry : copy)
        entry.first->Ref();
    RemoveAll();
    m_table.swap(copy);
    return *this;
}

LcOaNameVoidPtrDict::~LcOaNameVoidPtrDict()
{
    RemoveAll();
}

int LcOaNameVoidPtrDict::Enter(LcOaName *name, void *value)
{
    if (!name)
        return 0;
    // When an equal key is stored, that key stays and the passed object gets no reference, so the
    // caller must not expect its own pointer back from FindKey.
    auto found = m_table.find(name);
    if (found != m_table.end()) {
        found->second = value;
        return 0;
    }
    name->Ref();
    m_table.emplace(name, value);
    return 1;
}

int LcOaNameVoidPtrDict::Find(const LcOaName *name, void **value) const
{
    if (!name)
        return 0;
    auto found = m_table.find(const_cast<LcOaName *>(name));
    if (found == m_table.end())
        return 0;
    if (value)
        *value = found->second;
    return 1;
}

LcOaName *LcOaNameVoidPtrDict::FindKey(const LcOaName *name) const
{
    if (!name)
        return nullptr;
    auto found = m_table.find(const_cast<LcOaName *>(name));
    return found == m_table.end() ? nullptr : found->first;
}

int LcOaNameVoidPtrDict::Remove(const LcOaName *name)
{
    if (!name)
        return 0;
    auto found = m_table.find(const_cast<LcOaName *>(name));
    if (found == m_table.end())
        return 0;
    // The key is taken out of the table before its reference is dropped, since Unref may destroy
    // it. The argument may be that very key, so it is not used after this.
    LcOaName *key = found->first;
    m_table.erase(found);
    key->Unref();
    return 1;
}

void LcOaNameVoidPtrDict::RemoveAll()
{
    // Swapping the entries out first leaves the dictionary empty and usable while Unref runs.
    Table old;
    old.swap(m_table);
    m_table.rehash(kInitialBuckets);
    for (auto &entry : old)
        entry.first->Unref();
}

LcOaNameVoidPtrDictIt LcOaNameVoidPtrDict::Begin() const
{
    return LcOaNameVoidPtrDictIt(this);
}
