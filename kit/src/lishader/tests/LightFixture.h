// The shading kit with light shaders: the "spot", "sun" and "point" light
// constructors, lights bound to generic light records on the light list
// (the test's list, set as the one in force), and light groups of them on
// a group list, all given back by ReleaseLights. Also the members of a reference ring in order.
#pragma once

#include "ShadingFixture.h"

#include <vector>

// The members of a ring in the order they were appended.
inline std::vector<void *> RingMembers(RlGenericReference *list)
{
    std::vector<void *> found;
    if (!list)
        return found;
    RlGenericReference *n = list->next;
    do {
        found.push_back(n->data);
        n = n->next;
    } while (n != list->next);
    return found;
}

class LightShadingTest : public ShadingTest
{
protected:
    void ConstructLights()
    {
        const LtFunc reset = reinterpret_cast<LtFunc>(ResetNothing);
        for (const char *name : {"spot", "sun", "point"})
            ASSERT_EQ(FakeShaderConstruct({.shaderClass = 0x50008, .name = name, .entries = {{4, reset}}}),
                      0u);
    }
    void ReleaseLights()
    {
        LiLightListSet(nullptr);
        lightList = LiGenericReferenceDestroy(lightList, nullptr);
        LiLightGroupReferenceDestroy(groupList, 1);
        groupList = nullptr;
        for (LtGenericLight l : records)
            LiLightGenericLightDestroy(l);
        records.clear();
    }
    // A light shader with its record, on the light list.
    LtShader Light(const char *name, LtNat32 type, LtNat32 secondType = 0)
    {
        LtShader s = Made(0x50008, name);
        EXPECT_NE(s, nullptr);
        LtGenericLight l = LiLightGenericLightCreate(type, secondType);
        records.push_back(l);
        EXPECT_EQ(RlGenericLightBind(s, l), 0u);
        lightList = LiGenericReferenceAppend(lightList, LiGenericReferenceCreate(s));
        // The list is taken even when sorting the lights into the groups
        // finds one of a kind no group files.
        LiLightListSet(LightList());
        EXPECT_EQ(RlLightListCurrent(), LightList());
        return s;
    }
    // A group holding these lights, appended to the group list.
    LtLightGroup Group(std::vector<LtShader> lights)
    {
        LtLightGroup g = LiLightGroupCreate();
        EXPECT_NE(g, nullptr);
        RlGenericReference *ring = LiGenericListCreate(static_cast<LtNat32>(lights.size()),
                                                       reinterpret_cast<void **>(lights.data()));
        EXPECT_EQ(LiLightGroupAddLights(g, reinterpret_cast<LtShaderReference *>(ring)), 0u);
        LiGenericReferenceDestroy(ring, nullptr);
        groupList = LiLightGroupReferenceAppend(groupList, LiLightGroupReferenceCreate(g));
        return g;
    }

    LtShaderReference *LightList() { return reinterpret_cast<LtShaderReference *>(lightList); }

    RlGenericReference *lightList = nullptr;
    LtLightGroupReference *groupList = nullptr;
    std::vector<LtGenericLight> records;
};
