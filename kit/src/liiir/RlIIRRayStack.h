// The levels of the ray being shaded while the interactive image renderer
// captures or replays: a level is pushed for every primary pixel and every
// secondary ray, saving the current record, mode, node, parent and ray
// kind. Its room is fixed at the pass's set-up from the renderer's overall
// ray depth (twice the depth plus one, room for the primary level and
// every traced level). A push past that room is never stored: it is
// counted, the level reports itself as beyond the stack so the caller
// answers the ambient term instead of tracing, and the matching pop only
// takes the count down, so pushes and pops stay paired.
#pragma once

#include "lisystem.h"

#include <vector>

struct RlIIRSurfaceNode;

class RlIIRRayStack
{
public:
    struct Level
    {
        void *record = nullptr;
        LtNat32 mode = 0;
        RlIIRSurfaceNode *node = nullptr;
        RlIIRSurfaceNode *parent = nullptr;
        LtInt32 rayKind = -1;
    };

    // Makes room for 2 × (overallDepth + 1) levels and resets the state to
    // idle in `mode` (2 capture, 4 replay).
    LtStatus SetUp(LtNat32 overallDepth, LtNat32 mode);
    // Frees the levels.
    void Release();

    void Push(LtInt32 rayKind);
    void Pop();

    // True while the current level could not be saved: the caller answers
    // the ambient term and traces nothing further.
    bool Beyond() const { return m_refused > 0; }
    LtNat32 Depth() const { return m_depth; }
    LtNat32 Room() const { return static_cast<LtNat32>(m_levels.size()); }
    Level &Current() { return m_current; }

private:
    std::vector<Level> m_levels;
    LtNat32 m_used = 0;
    LtNat32 m_refused = 0;
    LtNat32 m_depth = 0;
    Level m_current;
};
