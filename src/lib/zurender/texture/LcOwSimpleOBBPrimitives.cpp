// Triangles of a geometry fed to an oriented-box builder.
#include "texture/LcOwSimpleOBBPrimitives.h"

LcLPos3f LcOwSimpleOBBPrimitives::Place(const ZuglSimpleVertex &v) const
{
    // Each coordinate is widened before the addition, so a small vertex offset survives a large
    // translation that single precision would round it into.
    return LcLPos3f(double(v.m_coord[0]) + m_translation[0], double(v.m_coord[1]) + m_translation[1],
                    double(v.m_coord[2]) + m_translation[2]);
}

void LcOwSimpleOBBPrimitives::Triangle(const ZuglSimpleVertex &a, const ZuglSimpleVertex &b,
                                       const ZuglSimpleVertex &c)
{
    // Any phase other than 1 feeds the second pass.
    if (m_phase == 1)
        m_builder->AddPhase1(Place(a), Place(b), Place(c));
    else
        m_builder->AddPhase2(Place(a), Place(b), Place(c));
}
