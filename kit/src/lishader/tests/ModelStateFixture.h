// Model states over the shading module's own class callbacks, with the
// model states a test makes destroyed after it.
#pragma once

#include "FakeScenePrimitives.h"
#include "ShadingFixture.h"
#include "ligeom.h"
#include "sh_state.h"

#include <map>
#include <memory>
#include <vector>

struct _LtTransform;

// What a test primitive answers besides its material and texture space:
// its tag and transform, by the primitive (the test's stand-ins of the
// tag and transform calls read them; 0 and none for another primitive).
struct TestPrimitivePlacing
{
    LtNat32 tag;
    _LtTransform *transform;
};
inline std::map<_LtPrimitive *, TestPrimitivePlacing> &TestPrimitivePlacings()
{
    static std::map<_LtPrimitive *, TestPrimitivePlacing> placings;
    return placings;
}

// A polygon of the real primitive model holding the material and texture
// space in its real properties, with a tag and a transform; copies share
// it, and it goes with the last. The geometry module must be installed.
class TestPrimitive
{
public:
    TestPrimitive(LtNat32 t, _LtTransform *placed, LtMaterial m = nullptr, LtShader s = nullptr)
        : held_(std::make_shared<Held>())
    {
        held_->primitive =
            LiPrimitiveCreate(LiPrimTypeGetDefaultContents(LI_PRIM_TYPE_POLYGON), LI_PRIM_TYPE_POLYGON);
        EXPECT_NE(held_->primitive, nullptr);
        if (!held_->primitive)
            return;
        TestPrimitivePlacings()[held_->primitive] = {t, placed};
        if (m)
            SetMaterial(m);
        if (s) {
            EXPECT_EQ(LiPrimitiveSetTextureSpace(held_->primitive, s), 0u);
        }
    }
    void SetMaterial(LtMaterial m) { EXPECT_EQ(LiPrimitiveSetMaterial(held_->primitive, m), 0u); }
    _LtPrimitive *Primitive() const { return held_->primitive; }

private:
    struct Held
    {
        _LtPrimitive *primitive = nullptr;
        ~Held()
        {
            if (!primitive)
                return;
            TestPrimitivePlacings().erase(primitive);
            EXPECT_EQ(LiPrimitiveDestroy(primitive), 0u);
        }
    };
    std::shared_ptr<Held> held_;
};

// The render primitive list a full store takes: a ring of test
// primitives, or (when none is set) one entry without a primitive; and how
// often it was taken.
inline RlGenericReference *&TestRenderList()
{
    static RlGenericReference *ring = nullptr;
    return ring;
}
inline int &TestRenderListTaken()
{
    static int taken = 0;
    return taken;
}

class ModelStateShadingTest : public GeometryShadingTest
{
protected:
    void SetUp() override
    {
        ShadingTest::SetUp();
        TestRenderList() = nullptr;
    }
    void TearDown() override
    {
        ReleaseStates();
        ShadingTest::TearDown();
    }
    void ReleaseStates()
    {
        for (LtModelState s : states)
            LiModelStateDestroy(s);
        states.clear();
    }
    // A fresh state, destroyed after the test; Made with a class and a name
    // still makes a shader.
    using ShadingTest::Made;
    LtModelState Made()
    {
        LtModelState s = LiModelStateCreate();
        if (s)
            states.push_back(s);
        return s;
    }
    // A state stored (whole) from the live scene as it is now.
    LtModelState Stored()
    {
        LtModelState s = Made();
        EXPECT_NE(s, nullptr);
        EXPECT_EQ(LiModelStateStore(s, kRlSelectFull, nullptr), 0u);
        return s;
    }
    std::vector<LtModelState> states;
};
