// ZurenderCustomCache: the generated texture-coordinate arrays of one
// geometry reference.

#include "custom/ZurenderCustomCache.h"

#include <new>

// Keeps generated float arrays in a singly linked list that this object owns. Add puts a zeroed
// array at the front, Find walks from there, so the newest array of a set is the one found, and
// FreeArrays empties the list, also on destruction. Pointers handed out last only until then.
ZurenderCustomCache::~ZurenderCustomCache()
{
    FreeArrays();
}

ZurenderCustomCache::Array *ZurenderCustomCache::Find(unsigned set) const
{
    for (Array *a = m_arrays; a; a = a->m_next)
        if (a->m_set == set)
            return a;
    return nullptr;
}

ZurenderCustomCache::Array *ZurenderCustomCache::Add(unsigned set, int components, int vertices)
{
    if (components <= 0 || vertices <= 0)
        return nullptr;
    Array *a = new (std::nothrow) Array;
    if (!a)
        return nullptr;
    // Widening before the product keeps 3 components of 1,000,000,000 vertices from overflowing
    // int. The trailing parentheses zero the floats.
    a->m_data = new (std::nothrow) float[(size_t)components * (size_t)vertices]();
    if (!a->m_data) {
        delete a;
        return nullptr;
    }
    a->m_components = components;
    a->m_vertices = vertices;
    a->m_set = set;
    a->m_next = m_arrays;
    m_arrays = a;
    return a;
}

void ZurenderCustomCache::FreeArrays()
{
    while (m_arrays) {
        // The link is read before its node is deleted.
        Array *next = m_arrays->m_next;
        delete[] m_arrays->m_data;
        delete m_arrays;
        m_arrays = next;
    }
}
