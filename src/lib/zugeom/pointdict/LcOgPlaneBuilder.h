// LcOgPlaneBuilder: fits a plane to a set of triangles in two passes.
//
// Phase 1 accumulates the area-weighted normal of the triangles; phase 2
// measures the extent of their vertices along that normal. The plane lies
// midway between the extreme vertices. Use: BeginPhase1, AddPhase1 for every
// triangle, EndPhase1, BeginPhase2, AddPhase2 for every triangle, then the
// getters; the phases can be repeated.
#pragma once

#include "plane/LcLPlane3f.h"
#include "vector/LcLPos3f.h"
#include "vector/LcLUnitVec3f.h"
#include "vector/LcLVec2f.h"

class LcUComponent;

class LcOgPlaneBuilder
{
public:
    // Leaves the members unset; the Begin calls initialise them.
    LcOgPlaneBuilder() {}

    void BeginPhase1();
    // Adds (b − a) × (c − a): counter-clockwise a, b, c face the viewer.
    void AddPhase1(const LcLPos3f &a, const LcLPos3f &b, const LcLPos3f &c);
    // 1 with the normalised accumulation; 0 with normal (0, 1, 0) when the
    // triangles have no area at all (or cancel out exactly).
    int EndPhase1();

    void BeginPhase2();
    void AddPhase2(const LcLPos3f &a, const LcLPos3f &b, const LcLPos3f &c);
    void EndPhase2() {}

    const LcLUnitVec3f &GetNormal() const { return m_normal; }
    // The least and the greatest distance along the normal; (1, 0) when no
    // vertex was added in phase 2.
    const LcLVec2f &GetBounds() const { return m_bounds; }
    double GetDistance() const { return (m_bounds[0] + m_bounds[1]) * 0.5; }
    LcLPlane3f GetPlane() const { return LcLPlane3f(m_normal, GetDistance()); }

    static int Initialise();
    static int Terminate();
    static int IsInitialised();

private:
    void AddVertex2(const LcLPos3f &p);

    double m_accum[3];
    LcLUnitVec3f m_normal;
    LcLVec2f m_bounds;

    static LcUComponent m_component;
};
