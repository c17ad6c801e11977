#pragma once

// Operations common to the three dictionary classes, written once over
// their table type. A dictionary's table pointer is null only when the
// table object could not be had; such a dictionary reads as empty and makes
// a new table on its first Enter.

#include <new>

#include "container/LcUDictTable.h"

namespace LcUDictOps
{

// The slot handed out by Enter(key) when no entry can be made: it belongs
// to no dictionary and is reset to null on every use.
inline void *&ScratchSlot()
{
    static thread_local void *slot;
    slot = nullptr;
    return slot;
}

template <class Table>
inline Table *Copy(const Table *other)
{
    return other ? Table::Clone(*other) : Table::Create();
}

template <class Table>
inline void Assign(Table *&table, const Table *other)
{
    if (table == other)
        return;
    if (table)
        table->RemoveAll(nullptr);
    if (!other)
        return;
    if (!table) {
        table = Table::Clone(*other);
        return;
    }
    table->CopyFrom(*other);
}

// The node of key, made when absent; null when it cannot be made.
template <class Table, class Key>
inline typename Table::Node *EnterNode(Table *&table, Key key, int *isNew)
{
    *isNew = 0;
    if (!table)
        table = Table::Create();
    if (!table)
        return nullptr;
    return table->Enter(key, isNew);
}

template <class Table, class Key>
inline int Enter(Table *&table, Key key, void *value)
{
    int isNew;
    typename Table::Node *node = EnterNode(table, key, &isNew);
    if (!node)
        return -1;
    node->m_value = value;
    return isNew;
}

template <class Table, class Key>
inline void *&EnterSlot(Table *&table, Key key)
{
    int isNew;
    typename Table::Node *node = EnterNode(table, key, &isNew);
    return node ? node->m_value : ScratchSlot();
}

template <class Table, class Key>
inline int Find(const Table *table, Key key, void **value)
{
    typename Table::Node *node = table ? table->Lookup(key) : nullptr;
    if (!node)
        return 0;
    if (value)
        *value = node->m_value;
    return 1;
}

template <class Table, class Key>
inline void **FindSlot(Table *table, Key key)
{
    typename Table::Node *node = table ? table->Lookup(key) : nullptr;
    return node ? &node->m_value : nullptr;
}

// Unlinks key's entry: 1 with its key and value, or 0.
template <class Table, class Key>
inline int Remove(Table *table, Key key, Key *storedKey, void **value)
{
    typename Table::Node *node = table ? table->Unlink(key) : nullptr;
    if (!node)
        return 0;
    *storedKey = node->m_key;
    *value = node->m_value;
    Table::FreeNode(node);
    return 1;
}

// A new iterator state at the first entry, or null.
template <class Table>
inline LcUDictItState<Table> *Begin(const Table *table)
{
    if (!table)
        return nullptr;
    unsigned bucket = 0;
    typename Table::Node *node = table->First(&bucket);
    if (!node)
        return nullptr;
    LcUDictItState<Table> *state = new (std::nothrow) LcUDictItState<Table>;
    if (state) {
        state->m_table = table;
        state->m_node = node;
        state->m_bucket = bucket;
    }
    return state;
}

// Moves state on; frees it and nulls it after the last entry.
template <class Table>
inline void Next(LcUDictItState<Table> *&state)
{
    if (!state)
        return;
    state->m_node = state->m_table->Next(state->m_node, &state->m_bucket);
    if (!state->m_node) {
        delete state;
        state = nullptr;
    }
}

template <class Table>
inline LcUDictItState<Table> *CloneState(const LcUDictItState<Table> *state)
{
    if (!state)
        return nullptr;
    return new (std::nothrow) LcUDictItState<Table>(*state);
}

} // namespace LcUDictOps
