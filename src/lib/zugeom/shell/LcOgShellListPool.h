// LcOgShellListPool: the process-wide pool of list nodes that the shell
// conversion's face, segment and loop lists are made of. Conversions run on
// several threads at once share only this pool, so every node taken or given
// back passes one lock. Nodes are recycled instead of going back to the heap;
// the spare nodes are freed when the component stops.
#pragma once

class LcOgShellListPool
{
public:
    struct Node
    {
        void *m_item;
        Node *m_next;
    };

    // A node holding item, or null when memory is exhausted.
    static Node *Alloc(void *item);
    static void Free(Node *node);

    // Component "LcOgShellListPool"; the first Initialise starts the error
    // service, the last Terminate frees the spare nodes.
    static void Initialise();
    static void Terminate();
    static int IsInitialised();

    // The number of spare nodes (for tests).
    static int GetSpareCount();
};

// A singly linked list of T* on pooled nodes, appended at its end and walked
// in order. It never owns the items.
template <class T>
class LcOgShellList
{
public:
    LcOgShellList() = default;
    LcOgShellList(const LcOgShellList &) = delete;
    LcOgShellList &operator=(const LcOgShellList &) = delete;
    ~LcOgShellList() { Clear(); }

    // 1, or 0 when no node could be had.
    int Append(T *item)
    {
        LcOgShellListPool::Node *n = LcOgShellListPool::Alloc(item);
        if (!n)
            return 0;
        if (m_tail)
            m_tail->m_next = n;
        else
            m_head = n;
        m_tail = n;
        ++m_size;
        return 1;
    }
    // Unlinks the first node holding item; 1 when one was found.
    int Remove(T *item)
    {
        LcOgShellListPool::Node *prev = nullptr;
        for (LcOgShellListPool::Node *n = m_head; n; prev = n, n = n->m_next) {
            if (n->m_item != item)
                continue;
            if (prev)
                prev->m_next = n->m_next;
            else
                m_head = n->m_next;
            if (m_tail == n)
                m_tail = prev;
            LcOgShellListPool::Free(n);
            --m_size;
            return 1;
        }
        return 0;
    }
    void Clear()
    {
        while (m_head) {
            LcOgShellListPool::Node *n = m_head;
            m_head = n->m_next;
            LcOgShellListPool::Free(n);
        }
        m_tail = nullptr;
        m_size = 0;
    }
    int Size() const { return m_size; }

    class Iterator
    {
    public:
        explicit Iterator(LcOgShellListPool::Node *n) : m_node(n) {}
        T *operator*() const { return static_cast<T *>(m_node->m_item); }
        Iterator &operator++()
        {
            m_node = m_node->m_next;
            return *this;
        }
        bool operator!=(const Iterator &o) const { return m_node != o.m_node; }

    private:
        LcOgShellListPool::Node *m_node;
    };
    Iterator begin() const { return Iterator(m_head); }
    Iterator end() const { return Iterator(nullptr); }

private:
    LcOgShellListPool::Node *m_head = nullptr;
    LcOgShellListPool::Node *m_tail = nullptr;
    int m_size = 0;
};
