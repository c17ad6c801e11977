// LcOgFace: a face of a boundary representation: a surface it lies on (held),
// the loops that bound it (held, in the order added) and its sense relative
// to the surface's parameterisation (Du x Dv). No loop is marked as outer.
#pragma once

#include "container/LcUPtrVector.h"
#include "surface/LcOgSurface.h"

class ZugLoop;

class LcOgFace : public LcOgBase
{
public:
    LcOgFace() = default;
    LcOgFace(LcOgSurface *surface, LtOgSense sense);
    // A copy takes its own references to the surface and the loops (the loops
    // themselves are shared and keep pointing at their first face).
    LcOgFace(const LcOgFace &other);
    LcOgFace &operator=(const LcOgFace &other);
    ~LcOgFace() override;

    // Takes a reference to the new surface, then releases the old one.
    void SetSurface(LcOgSurface *surface);
    LcOgSurface *Surface() const { return m_surface; }
    // Takes a reference to the loop, makes this its face and appends it.
    void AddLoop(ZugLoop *loop);
    const LcUPtrVector<ZugLoop> &Loops() const { return m_loops; }
    LtOgSense Sense() const { return m_sense; }
    void SetSense(LtOgSense sense) { m_sense = sense; }

private:
    void ReleaseLoops();

    LcOgSurface *m_surface = nullptr;
    LcUPtrVector<ZugLoop> m_loops;
    LtOgSense m_sense = 1;
};
