// The private block of the geometry store: its transform stack and the
// polygon tessellator's state (the GLU object, the pool of vertex records
// handed to it, the primitive kind it is emitting and the transform saved
// while it emits).
#pragma once

#include <new>
#include <vector>

#include "transform/LcLTransform3f.h"
#include "vector/LcLVec2f.h"
#include "vector/LcLUnitVec3f.h"

struct GLUtesselator;

// One polygon vertex, or one the tessellator made at a crossing.
struct LcOaTessVertex
{
    double m_pos[3];
    int m_index;
    unsigned m_color;
    LcLUnitVec3f m_normal;
    LcLVec2f m_tex_coord;
};

// Records come in blocks of kRecords, chained; every polygon reuses the
// blocks from the first on, so steady polygon input allocates nothing.
struct LcOaTessBlock
{
    static constexpr int kRecords = 32;
    LcOaTessBlock *m_next = nullptr;
    LcOaTessVertex m_records[kRecords];
};

struct LcOaGeometryImplPrivate
{
    ~LcOaGeometryImplPrivate() { FreePool(); }

    // The next free record, growing the chain when needed; null when memory
    // runs out.
    LcOaTessVertex *TakeRecord()
    {
        if (!m_current)
            return nullptr;
        if (m_used == LcOaTessBlock::kRecords) {
            if (!m_current->m_next) {
                m_current->m_next = new (std::nothrow) LcOaTessBlock;
                if (!m_current->m_next)
                    return nullptr;
                ++m_num_blocks;
            }
            m_current = m_current->m_next;
            m_used = 0;
        }
        return &m_current->m_records[m_used++];
    }
    void FreePool()
    {
        while (m_first) {
            LcOaTessBlock *next = m_first->m_next;
            delete m_first;
            m_first = next;
        }
        m_current = nullptr;
        m_used = 0;
        m_num_blocks = 0;
    }

    std::vector<LcLTransform3f> m_stack;
    GLUtesselator *m_tess = nullptr;
    LcOaTessBlock *m_first = nullptr;
    LcOaTessBlock *m_current = nullptr;
    int m_used = 0;
    int m_num_blocks = 0;
    unsigned m_prim_kind = 0;
    LcLTransform3f m_saved_transform;
};
