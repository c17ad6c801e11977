#pragma once
// LcOwSimpleOBBPrimitives: a primitive sink that feeds every triangle a
// geometry emits into an oriented-box builder, in double precision and
// moved by the translation of the fragment being fed (geometry stores its
// vertices relative to that offset). The builder works in two passes over
// the same triangles; the phase says which pass the triangles go to.

#include "box/LcOgOrientedBoxBuilder.h"
#include "geometry/ZuglSimplePrimitives.h"
#include "vector/LcLVec3f.h"

class LcOwSimpleOBBPrimitives : public ZuglSimplePrimitives
{
public:
    explicit LcOwSimpleOBBPrimitives(LcOgOrientedBoxBuilder *builder) : m_builder(builder) {}

    // 1 or 2: the builder pass that the next triangles feed.
    void SetPhase(int phase) { m_phase = phase; }
    void SetTranslation(const LcLVec3f &translation) { m_translation = translation; }

    void Triangle(const ZuglSimpleVertex &a, const ZuglSimpleVertex &b, const ZuglSimpleVertex &c) override;

private:
    LcLPos3f Place(const ZuglSimpleVertex &v) const;

    LcOgOrientedBoxBuilder *m_builder;
    int m_phase = 1;
    LcLVec3f m_translation{0.0, 0.0, 0.0};
};
