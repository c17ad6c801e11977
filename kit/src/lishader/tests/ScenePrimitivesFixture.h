// Scenes of real primitives for the shading tests: primitives of a kind
// holding a material and texture space in their real properties,
// groups and instances holding their nested primitive list in property 292
// as the primitive model keeps it (a ring of generic references that the
// holder owns from then on), and the scene's ring that the stand-in
// LiPrimitiveListGet answers. The geometry module must be started; Clear
// lets everything go and runs before the kit terminates.
#pragma once

#include "FakeScenePrimitives.h"
#include "ligeom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

class ScenePrimitives
{
public:
    // A primitive of the kind (the low four bits of its flags), laid out by
    // the kind's default contents.
    LtPrimitive Primitive(LtNat32 kind, LtMaterial material = nullptr, LtShader space = nullptr)
    {
        LtPrimitive p = LiPrimitiveCreate(LiPrimTypeGetDefaultContents(kind), kind);
        EXPECT_NE(p, nullptr);
        if (!p)
            return nullptr;
        EXPECT_EQ(LiPrimitiveGetFlags(p) & 0xF, kind);
        primitives_.push_back(p);
        if (material) {
            EXPECT_EQ(LiPrimitiveSetMaterial(p, material), 0u);
        }
        if (space) {
            EXPECT_EQ(LiPrimitiveSetTextureSpace(p, space), 0u);
        }
        return p;
    }
    // A ring of the primitives in this order, known by its last node; freed
    // by Clear unless a holder takes it.
    RlGenericReference *Ring(std::vector<LtPrimitive> members)
    {
        RlGenericReference *ring = LiGenericListCreate(static_cast<LtNat32>(members.size()),
                                                       reinterpret_cast<void **>(members.data()));
        EXPECT_NE(ring, nullptr);
        if (ring)
            rings_.push_back(ring);
        return ring;
    }
    // The ring becomes the primitive's nested list; the primitive owns it.
    void Hold(LtPrimitive holder, RlGenericReference *ring)
    {
        LtData value{};
        value.type = LtTypeGenericPtr;
        value.value.ptr = ring;
        EXPECT_EQ(LiPrimitiveSetProperty(holder, LI_PROP_PRIM_PREFS, &value), 0u);
        std::erase(rings_, ring);
    }
    // A group (kind 9) or an instance (kind 10) over a new ring of the
    // members.
    LtPrimitive Holder(LtNat32 kind, std::vector<LtPrimitive> members, LtMaterial material = nullptr,
                       LtShader space = nullptr)
    {
        LtPrimitive p = Primitive(kind, material, space);
        if (p)
            Hold(p, Ring(std::move(members)));
        return p;
    }
    // The scene's primitive list: a new ring of the primitives.
    RlGenericReference *Scene(std::vector<LtPrimitive> list)
    {
        RlGenericReference *ring = Ring(std::move(list));
        FakeScenePrimitiveListSet(ring);
        return ring;
    }
    // Destroys every primitive made (a holder with its ring) and every ring
    // no holder took, newest first, and forgets the scene.
    void Clear()
    {
        FakeScenePrimitiveListSet(nullptr);
        for (RlGenericReference *r : rings_)
            LiGenericReferenceDestroy(r, nullptr);
        rings_.clear();
        for (auto p = primitives_.rbegin(); p != primitives_.rend(); ++p)
            EXPECT_EQ(LiPrimitiveDestroy(*p), 0u);
        primitives_.clear();
    }

private:
    std::vector<LtPrimitive> primitives_;
    std::vector<RlGenericReference *> rings_;
};
