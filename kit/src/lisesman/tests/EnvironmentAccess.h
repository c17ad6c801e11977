#pragma once
// What the environment entity tests read of an environment entity: its
// record, its shader and arguments, its variables, and the faces and bounds
// of its display ring. Included after the kit's headers and the stand-ins
// a test program uses, which declare the calls it makes.
#include <gtest/gtest.h>

#include <array>
#include <ios>
#include <string>
#include <vector>


struct EnvironmentAccess
{
    static RlEnvironmentRecord *Of(LtEntity e)
    {
        void *data = nullptr;
        RlEntityGetData(e, &data);
        return static_cast<RlEnvironmentRecord *>(data);
    }
    static LtShader ShaderOf(LtEntity e) { return RlShaderDescGetShader(Of(e)->description); }
    static LtData Arg(LtShader shader, const std::string &name)
    {
        LtData d{};
        LiShaderGetArg(shader, name.c_str(), &d);
        return d;
    }
    static LtStatus Set(LtEntity e, LtNat32 code, const LtData &value)
    {
        return LiEntitySetVariable(e, code, &value);
    }
    static LtData Get(LtEntity e, LtNat32 code)
    {
        LtData d{};
        EXPECT_EQ(LiEntityGetVariable(e, code, &d), 0u) << std::hex << code;
        return d;
    }
    // The display ring's copy, its primitives in ring order.
    static std::vector<LtPrimitive> Faces(LtReference *ring)
    {
        // A ring is known by its last node: the faces run from the node
        // after it.
        std::vector<LtPrimitive> out;
        for (LtReference *n = ring ? ring->next : nullptr; n;) {
            out.push_back(static_cast<LtPrimitive>(n->object));
            n = n == ring ? nullptr : n->next;
        }
        return out;
    }
    static std::array<double, 6> Bounds(LtReference *ring)
    {
        std::array<double, 6> b{};
        EXPECT_EQ(RlPrimitiveEntityGetBounds(ring, b.data()), 0u);
        return b;
    }
    static void ExpectBounds(const std::array<double, 6> &got, const std::array<double, 6> &want)
    {
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(got[i], want[i], 1e-12) << i;
    }
};

// The entities, images and current session a test makes, given back in
// reverse order of making by DestroyMade, which also checks that no
// environment record is left.
struct EnvironmentEntities : EnvironmentAccess
{
    LtEntity Make(const char *prototype, const char *name = "env")
    {
        LtEntity e = LiEntityCreateEnvironment(name, LiInterfaceCreate(0x8C000A, prototype));
        EXPECT_NE(e, nullptr) << prototype;
        made.push_back(e);
        return e;
    }
    // A current session whose current view shows the bounds.
    LtEntity UseView(const double bounds[6])
    {
        if (!m_session) {
            m_session = RlSessionCreate("session", nullptr);
            EXPECT_NE(m_session, nullptr);
            EXPECT_EQ(RlSessionSetCurrent(m_session), 0u);
        }
        LtEntity view = FakeSessionViewCreate("view", bounds);
        EXPECT_NE(view, nullptr);
        made.push_back(view);
        RlSessionRecordOf(m_session)->currentView = view;
        return view;
    }
    void DestroyMade()
    {
        if (m_session) {
            RlSessionRecordOf(m_session)->currentView = nullptr;
            RlSessionSetCurrent(nullptr);
        }
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            RlEntityDestroy(*it, 0x40000000);
        made.clear();
        if (m_session)
            RlEntityDestroy(m_session, 0x40000000);
        m_session = nullptr;
        for (LtImage image : images)
            LiImageDestroy(image);
        images.clear();
        EXPECT_EQ(RlEnvironmentRecordCount(), 0u);
    }
    LtEntity m_session = nullptr;
    std::vector<LtEntity> made;
    std::vector<LtImage> images;
};
