// Hash dictionary keyed by wide text that owns copies of its keys.

#include "container/LcUWideStrVoidPtrDict.h"

#include "container/LcUDictOps.h"
#include "string/LcUWideString.h"

namespace
{
void FreeKey(const unsigned short *key)
{
    if (key)
        LcUWideString::Dealloc(const_cast<unsigned short *>(key));
}

// Enters key with a copy of its text; the node, or null when the node or
// the copy cannot be made (nothing is then entered).
LcUWideStrVoidPtrDictTable::Node *EnterOwned(LcUWideStrVoidPtrDictTable *&table, const unsigned short *key,
                                             int *isNew)
{
    LcUWideStrVoidPtrDictTable::Node *node = LcUDictOps::EnterNode(table, key, isNew);
    if (!node || !*isNew)
        return node;
    unsigned short *copy = LcUWideString::AllocAndCopy(key);
    if (key && !copy) {
        LcUWideStrVoidPtrDictTable::FreeNode(table->Unlink(key));
        *isNew = 0;
        return nullptr;
    }
    node->m_key = copy;
    return node;
}
} // namespace

LcUWideStrVoidPtrDict::~LcUWideStrVoidPtrDict()
{
    RemoveAll();
}

int LcUWideStrVoidPtrDict::Enter(const unsigned short *key, void *value)
{
    int isNew;
    LcUWideStrVoidPtrDictTable::Node *node = EnterOwned(m_dict.m_table, key, &isNew);
    if (!node)
        return -1;
    node->m_value = value;
    return isNew;
}

void *&LcUWideStrVoidPtrDict::Enter(const unsigned short *key)
{
    int isNew;
    LcUWideStrVoidPtrDictTable::Node *node = EnterOwned(m_dict.m_table, key, &isNew);
    return node ? node->m_value : LcUDictOps::ScratchSlot();
}

int LcUWideStrVoidPtrDict::Remove(const unsigned short *key)
{
    const unsigned short *stored;
    void *value;
    if (!LcUDictOps::Remove(m_dict.m_table, key, &stored, &value))
        return 0;
    FreeKey(stored);
    return 1;
}

void *LcUWideStrVoidPtrDict::FindAndRemove(const unsigned short *key)
{
    const unsigned short *stored;
    void *value = nullptr;
    if (LcUDictOps::Remove(m_dict.m_table, key, &stored, &value))
        FreeKey(stored);
    return value;
}

void LcUWideStrVoidPtrDict::RemoveAll()
{
    if (m_dict.m_table)
        m_dict.m_table->RemoveAll(FreeKey);
}
