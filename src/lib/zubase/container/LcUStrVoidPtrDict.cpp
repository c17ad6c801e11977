// Hash dictionary keyed by 8-bit text that owns copies of its keys.

#include "container/LcUStrVoidPtrDict.h"

#include "container/LcUDictOps.h"
#include "string/LcUString.h"

namespace
{
void FreeKey(const char *key)
{
    if (key)
        LcUString::Dealloc(const_cast<char *>(key));
}

// Enters key with a copy of its text; the node, or null when the node or
// the copy cannot be made (nothing is then entered).
LcUStrVoidPtrDictTable::Node *EnterOwned(LcUStrVoidPtrDictTable *&table, const char *key, int *isNew)
{
    LcUStrVoidPtrDictTable::Node *node = LcUDictOps::EnterNode(table, key, isNew);
    if (!node || !*isNew)
        return node;
    char *copy = LcUString::AllocAndCopy(key);
    if (key && !copy) {
        LcUStrVoidPtrDictTable::FreeNode(table->Unlink(key));
        *isNew = 0;
        return nullptr;
    }
    node->m_key = copy;
    return node;
}
} // namespace

LcUStrVoidPtrDict::~LcUStrVoidPtrDict()
{
    RemoveAll();
}

int LcUStrVoidPtrDict::Enter(const char *key, void *value)
{
    int isNew;
    LcUStrVoidPtrDictTable::Node *node = EnterOwned(m_dict.m_table, key, &isNew);
    if (!node)
        return -1;
    node->m_value = value;
    return isNew;
}

void *&LcUStrVoidPtrDict::Enter(const char *key)
{
    int isNew;
    LcUStrVoidPtrDictTable::Node *node = EnterOwned(m_dict.m_table, key, &isNew);
    return node ? node->m_value : LcUDictOps::ScratchSlot();
}

int LcUStrVoidPtrDict::Remove(const char *key)
{
    const char *stored;
    void *value;
    if (!LcUDictOps::Remove(m_dict.m_table, key, &stored, &value))
        return 0;
    FreeKey(stored);
    return 1;
}

void *LcUStrVoidPtrDict::FindAndRemove(const char *key)
{
    const char *stored;
    void *value = nullptr;
    if (LcUDictOps::Remove(m_dict.m_table, key, &stored, &value))
        FreeKey(stored);
    return value;
}

void LcUStrVoidPtrDict::RemoveAll()
{
    if (m_dict.m_table)
        m_dict.m_table->RemoveAll(FreeKey);
}
