// The scene's lights as a script reaches them from the state object: a spot
// light made by the object factory and added to SceneLights lights the
// plant in the off-screen picture, lights taken from the collection answer
// 513 once the scene is replaced while factory lights carry on, and a
// colour put with a position is refused.
#include "LightTestKit.h"
#include "state/tkOpState.h"

namespace
{

using lighttest::GetI4;
using lighttest::GetObj;

constexpr DISPID kSceneLights = 0x60030004;

class SceneLightsByState : public lighttest::Review
{
protected:
    void SetUp() override
    {
        Review::SetUp();
        ASSERT_EQ(tkOpState::CreateInstance(&m_state), S_OK);
        m_state->Attach(m_kernel.get(), Locks().GetPermanent(), false);
    }
    void TearDown() override
    {
        static_cast<IDispatch *>(m_state)->Release();
        Review::TearDown();
    }
    IDispatch *State() { return static_cast<IDispatch *>(m_state); }

    tkOpState *m_state = nullptr;
};

TEST_F(SceneLightsByState, AFactorySpotLightAddedToTheSceneLightsThePlant)
{
    // The plant's own lights off, so only the added light shows.
    LcAuPtr<IDispatch> lights = GetObj(State(), kSceneLights);
    ASSERT_TRUE(lights);
    EXPECT_EQ(GetI4(lights.Get(), "Count"), 2);
    ASSERT_EQ(InvokeName(lights.Get(), "Clear", DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(Partition()->GetNumLights(), 0);
    const lighttest::Picture dark = Draw();

    const LcLBox3f box = Partition()->GetBoundingBox();
    const LcLPos3f &lo = box.GetMin(), &hi = box.GetMax();
    RunLua({{"state", State()}},
           "local spot = state:ObjectFactory(state:GetEnum('eObjectType_tkOaSpotLight'))\n"
           "assert(spot.ObjectName == 'tkOaSpotLight' and spot.tkOwn == true)\n"
           "spot.Position:SetValue(" +
               std::to_string((lo[0] + hi[0]) / 2) + ", " + std::to_string((lo[1] + hi[1]) / 2) + ", " +
               std::to_string(hi[2] * 4) +
               ")\n"
               "spot.Direction:SetValue(0, 0, -1)\n"
               "spot.DiffuseColor:SetValue(1, 1, 1)\n"
               "spot.Attenuation:SetValue(1, 0, 0)\n"
               "spot.CutoffAngle = 1.2\n"
               "local pos = state:ObjectFactory(2)\n"
               "assert(code_of(function() spot.AmbientColor = pos end) == '<<Tarnwick Error - Invalid "
               "object>>')\n"
               "state.SceneLights:Add(spot)\n"
               "assert(spot.tkOwn == false and state.SceneLights.Count == 1)\n");
    ASSERT_EQ(Partition()->GetNumLights(), 1);
    const lighttest::Picture lit = Draw();
    const int q = kSize / 4;
    EXPECT_GT(lit.Sum(q, q, 3 * q, 3 * q), dark.Sum(q, q, 3 * q, 3 * q));
    EXPECT_GT(lit.Sum(), dark.Sum());
}

TEST_F(SceneLightsByState, CollectionLightsAnswer513AfterAResetWhileFactoryLightsCarryOn)
{
    LcAuPtr<IDispatch> lights = GetObj(State(), "SceneLights");
    LcAuPtr<IDispatch> taken = lighttest::Item(lights.Get(), 1);
    CallResult made = InvokeName(State(), "ObjectFactory", DISPATCH_METHOD, {LcAuVariant::I4(22)});
    ASSERT_EQ(made.hr, S_OK);
    IDispatch *d = nullptr;
    ASSERT_EQ(made.value.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void **>(&d)), S_OK);
    LcAuPtr<IDispatch> point = LcAuPtr<IDispatch>::Adopt(d);

    ASSERT_EQ(Open() & 0xffc0, 0);

    EXPECT_EQ(InvokeName(taken.Get(), "IsEye", DISPATCH_PROPERTYGET).code, 513);
    EXPECT_EQ(InvokeName(lights.Get(), "Count", DISPATCH_PROPERTYGET).code, 513);
    EXPECT_EQ(InvokeName(point.Get(), "IsEye", DISPATCH_PROPERTYPUT, {lighttest::Bool(VARIANT_TRUE)}).hr,
              S_OK);
    EXPECT_EQ(InvokeName(point.Get(), "IsEye", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    // A new collection shows the new scene's lights and takes the light.
    LcAuPtr<IDispatch> fresh = GetObj(State(), kSceneLights);
    EXPECT_EQ(GetI4(fresh.Get(), "Count"), 2);
    ASSERT_EQ(InvokeName(fresh.Get(), "Add", DISPATCH_METHOD, {Dispatch(point.Get())}).hr, S_OK);
    EXPECT_EQ(Partition()->GetNumLights(), 3);
    EXPECT_EQ(Partition()->GetLight(2), tkOaPointLight::Unwrap(point.Get(), true));
}

} // namespace
