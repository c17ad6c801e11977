/*
 * Keeps value records in a linked list in the order appended and frees the values nobody took.
 * Append copies a record into a new tail node, and FreeValues and the destructor release what is
 * left through FreeValue.
 */
#include "LcValueRing.h"
#include "LcTagIntBase.h"
#include "LcTagManager.h"

LcValueRing::~LcValueRing()
{
    // The values go first, since their records are reached through the nodes.
    FreeValues();
    for (Node *n = m_head; n;) {
        Node *next = n->next;
        LiDeallocate(n);
        n = next;
    }
}

LcValueRing::Node *LcValueRing::Append(const RlArchiveValue &record)
{
    auto *node = static_cast<Node *>(LiAllocate(sizeof(Node)));
    if (!node)
        return nullptr;
    node->record = record;
    node->next = nullptr;
    (m_last ? m_last->next : m_head) = node;
    m_last = node;
    ++m_count;
    return node;
}

void LcValueRing::FreeValue(RlArchiveValue &record)
{
    // A table-owned value is not freed, only its record cleared; a cleared record makes a second
    // call harmless.
    if (record.code != -1 && record.value && !(record.flags & RlArchiveValue::kTableOwned)) {
        LcTagManager *manager = RlArchiveTagManagerGet();
        LcTagIntBase *tag = manager ? manager->FindTag(static_cast<LtNat32>(record.code)) : nullptr;
        if (tag)
            tag->ValueFree(&record);
        else
            LiDeallocate(record.value);
    }
    record.code = -1;
    record.value = nullptr;
}

void LcValueRing::FreeValues(Node *after)
{
    for (Node *n = after ? after->next : m_head; n; n = n->next)
        FreeValue(n->record);
}
