#pragma once
// LcGenListHdlr: the framework's generic list, a circular doubly linked
// list of records kept in registration order. Nodes come from the kit
// allocator; a record is value-initialised when its node is added and
// destroyed with it. Removal while walking is safe for every node but the
// one being removed, so walkers take the next node first.
#include "limemman.h"

#include <new>

template <typename Record>
class LcGenListHdlr
{
public:
    struct Node
    {
        Node *next;
        Node *previous;
        Record record;
    };

    LcGenListHdlr() = default;
    ~LcGenListHdlr() { RemoveAll(); }
    LcGenListHdlr(const LcGenListHdlr &) = delete;
    LcGenListHdlr &operator=(const LcGenListHdlr &) = delete;

    // Appends a node with a fresh record; null when memory runs out.
    Node *Append()
    {
        void *block = LiAllocate(sizeof(Node));
        if (!block)
            return nullptr;
        Node *node = new (block) Node{nullptr, nullptr, Record{}};
        if (!m_head) {
            node->next = node->previous = node;
            m_head = node;
        } else {
            Node *last = m_head->previous;
            node->next = m_head;
            node->previous = last;
            last->next = node;
            m_head->previous = node;
        }
        ++m_count;
        return node;
    }

    // The first node whose record the predicate accepts, or null.
    template <typename Predicate>
    Node *Find(Predicate accept) const
    {
        Node *node = m_head;
        for (int i = 0; node && i < m_count; ++i, node = node->next)
            if (accept(node->record))
                return node;
        return nullptr;
    }

    // Unlinks and frees a node; false for null or an empty list.
    bool Remove(Node *node)
    {
        if (!node || !m_head)
            return false;
        if (node->next == node) {
            m_head = nullptr;
        } else {
            node->previous->next = node->next;
            node->next->previous = node->previous;
            if (m_head == node)
                m_head = node->next;
        }
        --m_count;
        node->~Node();
        LiDeallocate(node);
        return true;
    }

    void RemoveAll()
    {
        while (m_head)
            Remove(m_head);
    }

    int Count() const { return m_count; }
    Node *Head() const { return m_head; }
    // The node after node, or null once the walk is back at the head.
    Node *Next(const Node *node) const { return node && node->next != m_head ? node->next : nullptr; }

private:
    Node *m_head = nullptr;
    int m_count = 0;
};
