// Shade contexts as the ring tests use them: cleared (so nothing is
// computed) and filled through the shade contexts' own setters, the ring
// members and the sample point carrying vertices of one real primitive, so
// that the vertex the point receives tells which members were interpolated
// with which weights.
#pragma once

#include "ge_model.h"
#include "ligeom.h"
#include "si_contx.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

// A cleared shade context holding the values given.
inline _LtShadeContext ClearedShadeContext()
{
    _LtShadeContext c{};
    LiShadeContextClear(&c);
    return c;
}

// A primitive whose member vertex k sits at (k + 1, (k + 1)², (k + 1)³):
// the positions are affinely independent, so an interpolation of them gives
// its weights back. Sample points get vertices of their own, set at a mark
// no interpolation of the members reaches. The geometry module must be
// installed.
class ProbeVertices
{
public:
    ProbeVertices() : m_primitive(LiPrimitiveCreate(LiPrimTypeGetDefaultContents(3), 3)) {}
    ~ProbeVertices()
    {
        if (m_primitive)
            LiPrimitiveDestroy(m_primitive);
    }
    ProbeVertices(const ProbeVertices &) = delete;
    ProbeVertices &operator=(const ProbeVertices &) = delete;

    static std::array<double, 3> At(size_t k)
    {
        const double x = double(k + 1);
        return {x, x * x, x * x * x};
    }
    static constexpr std::array<double, 3> kMark = {-7, -7, -7};

    // Gives the shade context member vertex k. The vertex is set on the
    // record itself: the setter would also mark the context's values for
    // recomputing from the vertex, and the ring tests give those values.
    void Carry(_LtShadeContext &c, size_t k)
    {
        while (m_members.size() <= k)
            m_members.push_back(Made(At(m_members.size())));
        LiShadeContextSetPrim(&c, m_primitive);
        c.Vert = m_members[k];
    }
    // Gives a sample point a vertex of its own, at the mark.
    void CarryPoint(_LtShadeContext &c)
    {
        LiShadeContextSetPrim(&c, m_primitive);
        c.Vert = Made(kMark);
    }
    // Where the point's vertex is now.
    static std::array<double, 3> Position(const _LtShadeContext &c)
    {
        std::array<double, 3> at = kMark;
        if (const double *p =
                c.Vert ? RlModelDoubles(static_cast<LtPrimitive>(c.Prim), c.Vert, LI_PROP_VERT_WORLD)
                       : nullptr)
            at = {p[0], p[1], p[2]};
        return at;
    }
    static bool Interpolated(const _LtShadeContext &c) { return Position(c) != kMark; }
    // The point's vertex is the members' interpolation with the weights,
    // or, with no members, untouched.
    static void Expect(const _LtShadeContext &c, const std::vector<size_t> &members,
                       const std::vector<double> &weights)
    {
        ASSERT_EQ(members.size(), weights.size());
        if (members.empty()) {
            EXPECT_FALSE(Interpolated(c));
            return;
        }
        std::array<double, 3> want{};
        for (size_t i = 0; i < members.size(); ++i)
            for (int k = 0; k < 3; ++k)
                want[k] += weights[i] * At(members[i])[k];
        const std::array<double, 3> got = Position(c);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(got[k], want[k], 1e-12) << k;
    }

private:
    void *Made(const std::array<double, 3> &at)
    {
        void *v = LiVertexCreate(m_primitive);
        EXPECT_NE(v, nullptr);
        if (!v)
            return nullptr;
        LtData position = RlDataPointer(at.data());
        EXPECT_EQ(LiVertexSetProperty(m_primitive, v, LI_PROP_VERT_WORLD, &position), 0u);
        // In the primitive's ring, so that the primitive frees it.
        EXPECT_EQ(RlVertexRingInsert(m_primitive, v), 0u);
        return v;
    }

    LtPrimitive m_primitive;
    std::vector<void *> m_members;
};

// A sample point at image coordinates (xo, yo), with a vertex of the probe
// (at the mark) or without one.
inline _LtShadeContext ProbePoint(ProbeVertices &probe, double xo, double yo, bool hasVertex)
{
    _LtShadeContext c = ClearedShadeContext();
    LiShadeContextSetXo(&c, xo);
    LiShadeContextSetYo(&c, yo);
    if (hasVertex)
        probe.CarryPoint(c);
    return c;
}

inline std::array<double, 3> NgOf(LtShadeContext c)
{
    std::array<double, 3> ng{};
    LiShadeContextGetNg(c, ng.data());
    return ng;
}
