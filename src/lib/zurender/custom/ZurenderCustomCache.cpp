// ZurenderCustomCache: the generated texture-coordinate arrays of one
// geometry reference.

#include "custom/ZurenderCustomCache.h"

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
    Array *a = new Array;
    a->m_data = new float[(size_t)components * (size_t)vertices]();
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
        Array *next = m_arrays->m_next;
        delete[] m_arrays->m_data;
        delete m_arrays;
        m_arrays = next;
    }
}
