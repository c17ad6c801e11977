// ZurenderCustomCache: what the custom render keeps with one geometry
// reference between frames: the module's texture space of the geometry and
// the texture-coordinate arrays generated for it, newest first, each for one
// texture-coordinate set. The geometry reference owns the cache.
#pragma once

#include "paged/ZuglCacheNode.h"

class LcOwTextureSpace;

class ZurenderCustomCache : public ZuglCacheNode
{
public:
    // One generated array: components × vertices floats for one set.
    struct Array
    {
        Array *m_next = nullptr;
        float *m_data = nullptr;
        int m_components = 0;
        int m_vertices = 0;
        unsigned m_set = 0;
    };

    explicit ZurenderCustomCache(LcOwTextureSpace *space) : m_space(space) {}

    LcOwTextureSpace *GetTextureSpace() const { return m_space; }
    Array *GetArrays() const { return m_arrays; }
    // The array of set, or null.
    Array *Find(unsigned set) const;
    // A new array of components × vertices floats (zero) at the front;
    // null when there is no memory for it.
    Array *Add(unsigned set, int components, int vertices);
    void FreeArrays();

protected:
    ~ZurenderCustomCache() override;

private:
    LcOwTextureSpace *m_space = nullptr; // the Vistrel element's
    Array *m_arrays = nullptr;
};
